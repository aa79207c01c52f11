#pragma once

#include "core/domain/expenses_repository.h"
#include "core/presentation/app_context.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"

#include <QColor>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <vector>

/// One line of the detail.
struct ExpenseLineRow
{
    int position = 0;
    QString title;
    QString category;
    /// Money text in the line's own currency.
    QString amount;

    [[nodiscard]] int key() const { return position; }
    static const RowRoles<ExpenseLineRow> &roles();
    bool operator==(const ExpenseLineRow &) const = default;
};

/// The lines of the detail. Roles: `title`, `category`, `amount`.
class ExpenseLineListModel : public VANTELIA_ROW_LIST_MODEL(ExpenseLineRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its sheet")

public:
    enum Role { TitleRole = firstRole, CategoryRole, AmountRole };
    using RowListModel::RowListModel;
};

/// The detail sheet of an expense: it loads the expense once per opening, then shows its
/// contact, notes, lines and their total. It closes with the expense shown ("Editar gasto") or
/// with nothing.
class ExpenseDetailSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the expenses section")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY expenseChanged)
    Q_PROPERTY(QString failureMessage READ failureMessage CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY expenseChanged)
    /// Category, " · " and the date label.
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY expenseChanged)
    /// The client's or the prospect's name; empty: no chip.
    Q_PROPERTY(QString contact READ contact NOTIFY expenseChanged)
    /// Trimmed; empty: not shown.
    Q_PROPERTY(QString description READ description NOTIFY expenseChanged)
    Q_PROPERTY(ExpenseLineListModel *lines READ lines CONSTANT)
    /// The sum of the lines shown, in the expense's currency.
    Q_PROPERTY(QString total READ total NOTIFY expenseChanged)
    Q_PROPERTY(QColor totalColor READ totalColor CONSTANT)
    /// "Editar gasto" is offered.
    Q_PROPERTY(bool editVisible READ editVisible NOTIFY expenseChanged)

public:
    ExpenseDetailSheet(AppContext context, SessionData session, Expense listed, bool canEdit,
                       QObject *parent = nullptr);
    ~ExpenseDetailSheet() override;

    [[nodiscard]] static QUrl source();
    /// The sheet as the sheet host shows it (`show<Expense>`); the host owns the model.
    [[nodiscard]] static ModalRequest request(AppContext context, SessionData session, Expense listed,
                                              bool canEdit);

    /// The lines the detail shows: the expense's own, or one made of the expense itself.
    [[nodiscard]] static std::vector<ExpenseLine> shownLines(const Expense &expense);

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_load.snapshot(); }
    [[nodiscard]] static QString failureMessage() { return QStringLiteral("No se pudo cargar el gasto."); }
    [[nodiscard]] const std::optional<Expense> &expense() const { return m_load.value(); }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QString contact() const;
    [[nodiscard]] QString description() const;
    [[nodiscard]] ExpenseLineListModel *lines() const { return m_lines; }
    [[nodiscard]] QString total() const;
    [[nodiscard]] static QColor totalColor();
    [[nodiscard]] bool editVisible() const { return m_canEdit && expense().has_value(); }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// Requests the expense (again); ends when that request ends.
    QCoro::Task<> load();

    /// "Reintentar".
    Q_INVOKABLE void retry();
    /// "Editar gasto": closes with the expense shown.
    Q_INVOKABLE void editExpense();

Q_SIGNALS:
    void expenseChanged();

private:
    void showLines();

    AppContext m_context;
    SessionData m_session;
    Expense m_listed;
    bool m_canEdit;
    ExpensesRepository m_repository;
    ScreenTasks *m_tasks;
    ExpenseLineListModel *m_lines;
    PendingLoad<Expense> m_load;
};
