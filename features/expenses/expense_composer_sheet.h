#pragma once

#include "core/domain/expenses_repository.h"
#include "core/domain/finance_composer_repository.h"
#include "core/network/submission_operation_id.h"
#include "core/presentation/app_context.h"
#include "core/presentation/mobile_mutation_runner.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "core/widgets/form_drop_down.h"
#include "core/widgets/form_text_field.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

/// The fixed texts of the expense composer and its line cards.
struct ExpenseComposerLabels
{
    Q_GADGET
    QML_VALUE_TYPE(expenseComposerLabels)
    Q_PROPERTY(QString linesHeading MEMBER linesHeading CONSTANT)
    Q_PROPERTY(QString addLine MEMBER addLine CONSTANT)
    Q_PROPERTY(QString hint MEMBER hint CONSTANT)
    Q_PROPERTY(QString extraLine MEMBER extraLine CONSTANT)
    Q_PROPERTY(QString removeLine MEMBER removeLine CONSTANT)
    Q_PROPERTY(QString retry MEMBER retry CONSTANT)
    Q_PROPERTY(QString savingLabel MEMBER savingLabel CONSTANT)

public:
    QString linesHeading = QStringLiteral("Líneas de gasto");
    QString addLine = QStringLiteral("Añadir línea");
    QString hint = QStringLiteral(
        "La primera línea se edita arriba. Cada línea adicional puede tener su propia categoría e importe.");
    QString extraLine = QStringLiteral("Línea adicional");
    QString removeLine = QStringLiteral("Eliminar línea");
    QString retry = QStringLiteral("Reintentar");
    QString savingLabel = QStringLiteral("Guardando...");
};

/// One additional line of the composer: a title, an amount and a category of its own. Its texts
/// live here, not in the card showing it, so removing another line loses nothing typed.
class ExpenseExtraLine : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the expense composer")
    Q_PROPERTY(FormTextFieldModel *titleField READ titleField CONSTANT)
    Q_PROPERTY(FormTextFieldModel *amountField READ amountField CONSTANT)
    /// The composer's category options; shows nothing when the line's category is not offered.
    Q_PROPERTY(FormDropDownModel *categoryField READ categoryField CONSTANT)

public:
    /// A line from an object: "title" (empty when missing), "category" ("General" when
    /// missing), "amount" read with a point (0 when missing or unreadable).
    static ExpenseExtraLine *fromMap(const Json &object, QObject *parent);
    static ExpenseExtraLine *fromLine(const ExpenseLine &line, QObject *parent);

    [[nodiscard]] FormTextFieldModel *titleField() const { return m_title; }
    [[nodiscard]] FormTextFieldModel *amountField() const { return m_amount; }
    [[nodiscard]] FormDropDownModel *categoryField() const { return m_categoryField; }
    [[nodiscard]] QString category() const { return m_category; }

    void setCategoryOptions(QList<ChoiceOption> options);

    /// A title that is not blank and an amount above 0 ("," read as ".").
    [[nodiscard]] bool isValid() const;
    /// The line as the server takes it: title, category, amount, currency.
    [[nodiscard]] Json toJson() const;

private:
    ExpenseExtraLine(const QString &title, const QString &category, double amount, QObject *parent);

    FormTextFieldModel *m_title;
    FormTextFieldModel *m_amount;
    FormDropDownModel *m_categoryField;
    QString m_category;
};

/// The additional lines of the composer, in order. Role: `line` (the `ExpenseExtraLine`).
class ExpenseExtraLineListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the expense composer")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { LineRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_lines.size()); }
    [[nodiscard]] ExpenseExtraLine *at(int row) const { return m_lines.at(std::size_t(row)); }
    [[nodiscard]] const std::vector<ExpenseExtraLine *> &lines() const { return m_lines; }

    /// Takes the lines over (they become its children).
    void append(std::vector<ExpenseExtraLine *> lines);
    /// Removes the line and releases it.
    void remove(const ExpenseExtraLine *line);

Q_SIGNALS:
    void countChanged();

private:
    std::vector<ExpenseExtraLine *> m_lines;
};

/// The expense composer (a bottom sheet) on the server's "expense" form: a new expense or an
/// edit of one, with its category, amount, day, client or prospect, notes and additional lines.
/// Invalid input is refused silently. It closes with the saved expense or without a value.
class ExpenseComposerSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the expenses section")
    /// The form's load: spinner, "Reintentar", or the form.
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY schemaChanged)
    /// "Editar gasto" when editing, else the form's title.
    Q_PROPERTY(QString heading READ heading NOTIFY schemaChanged)
    Q_PROPERTY(FormTextFieldModel *titleField READ titleField CONSTANT)
    Q_PROPERTY(FormDropDownModel *categoryField READ categoryField CONSTANT)
    Q_PROPERTY(FormTextFieldModel *amountField READ amountField CONSTANT)
    Q_PROPERTY(QString dateTitle READ dateTitle NOTIFY schemaChanged)
    /// The expense's day ("05/03/2024").
    Q_PROPERTY(QString dateText READ dateText NOTIFY dateChanged)
    Q_PROPERTY(FormDropDownModel *clientField READ clientField CONSTANT)
    Q_PROPERTY(FormDropDownModel *prospectField READ prospectField CONSTANT)
    Q_PROPERTY(FormTextFieldModel *notesField READ notesField CONSTANT)
    Q_PROPERTY(ExpenseExtraLineListModel *lines READ lines CONSTANT)
    /// "Añadir línea" is offered (creating only).
    Q_PROPERTY(bool canAddLines READ canAddLines CONSTANT)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY schemaChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(ExpenseComposerLabels labels READ labels CONSTANT)

public:
    ExpenseComposerSheet(AppContext context, SessionData session, ExpensesRepository repository,
                         std::optional<Expense> expense, QObject *parent = nullptr);
    ~ExpenseComposerSheet() override;

    [[nodiscard]] static QUrl source();
    /// The sheet as the sheet host shows it (`show<Expense>`); the host owns the model.
    [[nodiscard]] static ModalRequest request(const AppContext &context, SessionData session,
                                              ExpensesRepository repository, std::optional<Expense> expense);

    /// The first and last days the date picker offers.
    [[nodiscard]] static QDate firstDay() { return QDate(2020, 1, 1); }
    [[nodiscard]] static QDate lastDay() { return QDate(2100, 1, 1); }
    /// An amount as the edit starts from it: two decimals when they hold it exactly ("12.50"),
    /// else the shortest text that reads back as the same number, so an unchanged save sends
    /// what the server holds.
    [[nodiscard]] static QString amountText(double value);

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_schema.snapshot(); }
    [[nodiscard]] QString heading() const;
    [[nodiscard]] FormTextFieldModel *titleField() const { return m_title; }
    [[nodiscard]] FormDropDownModel *categoryField() const { return m_categoryField; }
    [[nodiscard]] FormTextFieldModel *amountField() const { return m_amount; }
    [[nodiscard]] QString dateTitle() const;
    [[nodiscard]] QString dateText() const;
    [[nodiscard]] FormDropDownModel *clientField() const { return m_client; }
    [[nodiscard]] FormDropDownModel *prospectField() const { return m_prospect; }
    [[nodiscard]] FormTextFieldModel *notesField() const { return m_notes; }
    [[nodiscard]] ExpenseExtraLineListModel *lines() const { return m_lines; }
    [[nodiscard]] bool canAddLines() const { return !m_expense.has_value(); }
    [[nodiscard]] QString submitLabel() const;
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] static ExpenseComposerLabels labels() { return {}; }

    [[nodiscard]] const std::optional<QString> &category() const { return m_category; }
    [[nodiscard]] const std::optional<qint64> &clientId() const { return m_clientId; }
    [[nodiscard]] const std::optional<qint64> &prospectId() const { return m_prospectId; }
    [[nodiscard]] const QDateTime &date() const { return m_date; }
    [[nodiscard]] const std::optional<FinanceComposerSchema> &schema() const { return m_schema.value(); }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// Loads the "expense" form (again); ends when that load ends.
    QCoro::Task<> load();
    /// Saves when everything is valid; silent otherwise.
    QCoro::Task<> save();
    QCoro::Task<> pickDay();

    /// "Reintentar".
    Q_INVOKABLE void retry();
    /// "Añadir línea": a line from the form's default one.
    Q_INVOKABLE void addLine();
    /// A card's remove icon.
    Q_INVOKABLE void removeLine(ExpenseExtraLine *line);
    Q_INVOKABLE void pickDate();
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void schemaChanged();
    void dateChanged();
    void savingChanged();

private:
    void takeSchema();
    void showChoices();
    void chooseClient(const QString &value);
    void chooseProspect(const QString &value);
    void setSaving(bool saving);
    [[nodiscard]] QString fieldLabel(const QString &key, const QString &fallback) const;
    [[nodiscard]] QList<ChoiceOption> categoryOptions() const;

    AppContext m_context;
    SessionData m_session;
    ExpensesRepository m_repository;
    SubmissionOperationId m_submission;
    FinanceComposerRepository m_composer;
    std::optional<Expense> m_expense;
    ScreenTasks *m_tasks;
    MobileMutationRunner *m_runner;
    FormTextFieldModel *m_title;
    FormDropDownModel *m_categoryField;
    FormTextFieldModel *m_amount;
    FormDropDownModel *m_client;
    FormDropDownModel *m_prospect;
    FormTextFieldModel *m_notes;
    ExpenseExtraLineListModel *m_lines;
    PendingLoad<FinanceComposerSchema> m_schema;
    std::optional<QString> m_category;
    std::optional<qint64> m_clientId;
    std::optional<qint64> m_prospectId;
    QDateTime m_date;
    bool m_saving = false;
};
