#pragma once

#include "core/domain/finance_composer_repository.h"
#include "core/network/submission_operation_id.h"
#include "core/presentation/app_context.h"
#include "core/presentation/mobile_mutation_runner.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "core/services/budgets_repository.h"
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

/// The fixed texts of the budget editor and its line cards.
struct BudgetEditorLabels
{
    Q_GADGET
    QML_VALUE_TYPE(budgetEditorLabels)
    Q_PROPERTY(QString lineHeading MEMBER lineHeading CONSTANT)
    Q_PROPERTY(QString conceptLabel MEMBER conceptLabel CONSTANT)
    Q_PROPERTY(QString quantity MEMBER quantity CONSTANT)
    Q_PROPERTY(QString unitPrice MEMBER unitPrice CONSTANT)
    Q_PROPERTY(QString tax MEMBER tax CONSTANT)
    Q_PROPERTY(QString discount MEMBER discount CONSTANT)
    Q_PROPERTY(QString addLine MEMBER addLine CONSTANT)
    Q_PROPERTY(QString retry MEMBER retry CONSTANT)
    Q_PROPERTY(QString savingLabel MEMBER savingLabel CONSTANT)

public:
    QString lineHeading = QStringLiteral("Línea");
    QString conceptLabel = QStringLiteral("Concepto");
    QString quantity = QStringLiteral("Cantidad");
    QString unitPrice = QStringLiteral("Precio sin IVA");
    QString tax = QStringLiteral("IVA");
    QString discount = QStringLiteral("Descuento %");
    QString addLine = QStringLiteral("Añadir línea");
    QString retry = QStringLiteral("Reintentar");
    QString savingLabel = QStringLiteral("Guardando...");
};

/// One editable line of the budget editor. Its texts live here, not in the card showing it,
/// so a card the list recycles loses nothing typed.
class BudgetLineDraft : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the budget editor")
    Q_PROPERTY(FormTextFieldModel *conceptField READ conceptField CONSTANT)
    Q_PROPERTY(FormTextFieldModel *quantityField READ quantityField CONSTANT)
    Q_PROPERTY(FormTextFieldModel *priceField READ priceField CONSTANT)
    Q_PROPERTY(FormTextFieldModel *discountField READ discountField CONSTANT)
    /// The tax rates as "21 %"; shows nothing when the line's rate is not offered.
    Q_PROPERTY(FormDropDownModel *taxField READ taxField CONSTANT)

public:
    /// A line from the values of an object ("concept", "qty", "unit_price", "tax_percent",
    /// "line_discount_pct"): quantity 1 and the rest 0 when missing or unreadable.
    static BudgetLineDraft *fromMap(const Json &object, const std::vector<double> &taxRates, QObject *parent);
    static BudgetLineDraft *fromBudgetLine(const BudgetLine &line, const std::vector<double> &taxRates,
                                           QObject *parent);

    [[nodiscard]] FormTextFieldModel *conceptField() const { return m_concept; }
    [[nodiscard]] FormTextFieldModel *quantityField() const { return m_quantity; }
    [[nodiscard]] FormTextFieldModel *priceField() const { return m_price; }
    [[nodiscard]] FormTextFieldModel *discountField() const { return m_discount; }
    [[nodiscard]] FormDropDownModel *taxField() const { return m_tax; }
    [[nodiscard]] double taxPercent() const { return m_taxPercent; }

    /// The rates the tax choice offers; the line keeps its own rate whatever they are.
    void setTaxRates(const std::vector<double> &rates);

    /// A concept that is not blank, a quantity above 0 and a unit price of 0 or more.
    [[nodiscard]] bool isValid() const;
    /// The line as the server takes it, in its key order, numbers as JSON numbers.
    [[nodiscard]] Json toJson() const;

private:
    BudgetLineDraft(QString conceptText, double quantity, double unitPrice, double taxPercent, double discount,
                    const std::vector<double> &taxRates, QObject *parent);

    FormTextFieldModel *m_concept;
    FormTextFieldModel *m_quantity;
    FormTextFieldModel *m_price;
    FormTextFieldModel *m_discount;
    FormDropDownModel *m_tax;
    double m_taxPercent = 0;
    std::vector<double> m_rates;
};

/// The line drafts of the editor, in order. Role: `draft` (the `BudgetLineDraft`).
class BudgetLineDraftListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the budget editor")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { DraftRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_drafts.size()); }
    [[nodiscard]] BudgetLineDraft *at(int row) const { return m_drafts.at(std::size_t(row)); }
    [[nodiscard]] const std::vector<BudgetLineDraft *> &drafts() const { return m_drafts; }

    /// Takes the draft over (it becomes its child).
    void append(BudgetLineDraft *draft);
    void appendAll(std::vector<BudgetLineDraft *> drafts);
    /// Removes the row; its draft stays its child until the list goes.
    void remove(int row);

Q_SIGNALS:
    void countChanged();

private:
    std::vector<BudgetLineDraft *> m_drafts;
};

/// The budget editor (a bottom sheet) on the server's "budget" form: a new draft, or an edit of
/// one, with its client or prospect, validity, notes, lines and conditions. It closes with the
/// saved budget (the server's, or the placeholder of a creation queued offline) or without a
/// value.
class BudgetCreateSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the budgets section and the profiles")
    /// The form's load: spinner, "Reintentar", or the form.
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY schemaChanged)
    /// The form's title for a new budget, "Editar presupuesto" when editing.
    Q_PROPERTY(QString heading READ heading NOTIFY schemaChanged)
    Q_PROPERTY(FormTextFieldModel *titleField READ titleField CONSTANT)
    Q_PROPERTY(FormDropDownModel *clientField READ clientField CONSTANT)
    Q_PROPERTY(FormDropDownModel *prospectField READ prospectField CONSTANT)
    Q_PROPERTY(QString validityLabel READ validityLabel NOTIFY schemaChanged)
    /// The validity day ("01/03/2025").
    Q_PROPERTY(QString validityText READ validityText NOTIFY validityChanged)
    Q_PROPERTY(FormTextFieldModel *descriptionField READ descriptionField CONSTANT)
    Q_PROPERTY(QString itemsLabel READ itemsLabel NOTIFY schemaChanged)
    Q_PROPERTY(BudgetLineDraftListModel *lines READ lines CONSTANT)
    /// More than one line: each card has its delete icon.
    Q_PROPERTY(bool linesRemovable READ linesRemovable NOTIFY linesChanged)
    Q_PROPERTY(FormTextFieldModel *footerField READ footerField CONSTANT)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY schemaChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(BudgetEditorLabels labels READ labels CONSTANT)

public:
    BudgetCreateSheet(AppContext context, SessionData session, BudgetsRepository repository,
                      std::optional<qint64> initialClientId = std::nullopt,
                      std::optional<qint64> initialProspectId = std::nullopt,
                      std::optional<Budget> budget = std::nullopt, QObject *parent = nullptr);
    ~BudgetCreateSheet() override;

    [[nodiscard]] static QUrl source();
    /// The sheet as the sheet host shows it (`show<Budget>`); the host owns the model.
    [[nodiscard]] static ModalRequest request(const AppContext &context, SessionData session,
                                              std::optional<qint64> initialClientId,
                                              std::optional<qint64> initialProspectId,
                                              std::optional<Budget> budget = std::nullopt);

    /// The first and last days the validity picker offers.
    [[nodiscard]] static QDate firstDay() { return QDate(2020, 1, 1); }
    [[nodiscard]] static QDate lastDay() { return QDate(2100, 1, 1); }

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_schema.snapshot(); }
    [[nodiscard]] QString heading() const;
    [[nodiscard]] FormTextFieldModel *titleField() const { return m_title; }
    [[nodiscard]] FormDropDownModel *clientField() const { return m_client; }
    [[nodiscard]] FormDropDownModel *prospectField() const { return m_prospect; }
    [[nodiscard]] QString validityLabel() const;
    [[nodiscard]] QString validityText() const;
    [[nodiscard]] FormTextFieldModel *descriptionField() const { return m_description; }
    [[nodiscard]] QString itemsLabel() const;
    [[nodiscard]] BudgetLineDraftListModel *lines() const { return m_lines; }
    [[nodiscard]] bool linesRemovable() const { return m_lines->count() > 1; }
    [[nodiscard]] FormTextFieldModel *footerField() const { return m_footer; }
    [[nodiscard]] QString submitLabel() const;
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] static BudgetEditorLabels labels() { return {}; }

    [[nodiscard]] const std::optional<qint64> &clientId() const { return m_clientId; }
    [[nodiscard]] const std::optional<qint64> &prospectId() const { return m_prospectId; }
    [[nodiscard]] const QDateTime &validUntil() const { return m_validUntil; }
    [[nodiscard]] const std::optional<FinanceComposerSchema> &schema() const { return m_schema.value(); }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    [[nodiscard]] MobileMutationRunner *runner() const { return m_runner; }

    /// Loads the "budget" form (again); ends when that load ends.
    QCoro::Task<> load();
    /// Saves when the title and every line are valid; silent otherwise.
    QCoro::Task<> save();
    QCoro::Task<> pickValidityDay();

    /// "Reintentar".
    Q_INVOKABLE void retry();
    /// "Añadir línea": a line from the form's default one.
    Q_INVOKABLE void addLine();
    /// The delete icon of a card (only offered with more than one line).
    Q_INVOKABLE void removeLine(int row);
    Q_INVOKABLE void pickValidity();
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void schemaChanged();
    void validityChanged();
    void linesChanged();
    void savingChanged();

private:
    void takeLabels();
    void takeSchema();
    void showChoices();
    void chooseClient(const QString &value);
    void chooseProspect(const QString &value);
    void setSaving(bool saving);
    [[nodiscard]] QString fieldLabel(const QString &key, const QString &fallback) const;
    [[nodiscard]] Json defaultItem() const;
    [[nodiscard]] std::vector<double> taxRates() const;

    AppContext m_context;
    SessionData m_session;
    BudgetsRepository m_repository;
    SubmissionOperationId m_submission;
    FinanceComposerRepository m_composer;
    std::optional<Budget> m_budget;
    ScreenTasks *m_tasks;
    MobileMutationRunner *m_runner;
    FormTextFieldModel *m_title;
    FormTextFieldModel *m_description;
    FormTextFieldModel *m_footer;
    FormDropDownModel *m_client;
    FormDropDownModel *m_prospect;
    BudgetLineDraftListModel *m_lines;
    PendingLoad<FinanceComposerSchema> m_schema;
    std::optional<qint64> m_clientId;
    std::optional<qint64> m_prospectId;
    QDateTime m_validUntil;
    bool m_saving = false;
};
