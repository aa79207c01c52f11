#pragma once

#include "core/models/session_data.h"
#include "core/presentation/app_context.h"
#include "core/presentation/screen_tasks.h"
#include "core/services/budget.h"
#include "core/services/budgets_repository.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

/// One budget row of a profile: document icon colour, title, status and amount.
struct ProfileBudgetRow
{
    Q_GADGET
    QML_VALUE_TYPE(profileBudgetRow)
    Q_PROPERTY(QString title MEMBER title)
    /// The status label, " · " and the amount.
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QColor color MEMBER color)
    /// A tap opens it (not a creation still in the outbox).
    Q_PROPERTY(bool opens MEMBER opens)

public:
    QString title;
    QString subtitle;
    QColor color;
    bool opens = false;
};

/// How the profile's budgets card writes a budget.
namespace profile_budget_texts {
/// The label of a status code, compared lower-cased; unknown codes as received, "Sin estado"
/// for none.
[[nodiscard]] QString statusLabel(const QString &status);
/// Accepted green, rejected or cancelled red, anything else amber.
[[nodiscard]] QColor statusColor(const QString &status);
/// The total with two decimals after a point, a blank and the currency ("EUR" without one).
[[nodiscard]] QString money(const Budget &budget);
} // namespace profile_budget_texts

/// The budgets of a client or a prospect on its profile: the first four, opened in the budget
/// detail sheet, and a new one created bound to the contact. Loaded once; a creation from here
/// puts the new budget first without asking the server again.
class EntityBudgets : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the record detail screen")
    Q_PROPERTY(bool loading READ loading NOTIFY budgetsChanged)
    /// Whether the card shows at all (not after a failed load without the write right).
    Q_PROPERTY(bool shown READ shown NOTIFY budgetsChanged)
    /// The add button shows.
    Q_PROPERTY(bool canCreate READ canCreate CONSTANT)
    /// "No hay presupuestos vinculados." shows.
    Q_PROPERTY(bool empty READ empty NOTIFY budgetsChanged)
    /// The `ProfileBudgetRow`s shown.
    Q_PROPERTY(QVariantList rows READ rowList NOTIFY budgetsChanged)
    /// "+ N presupuestos más"; empty with four budgets or fewer.
    Q_PROPERTY(QString more READ more NOTIFY budgetsChanged)

public:
    /// `kindWord` is "cliente" or "prospecto".
    EntityBudgets(AppContext context, SessionData session, qint64 contactId, QString kindWord,
                  QObject *parent = nullptr);
    ~EntityBudgets() override;

    [[nodiscard]] bool loading() const { return !m_settled; }
    [[nodiscard]] bool shown() const { return !m_failed || canWrite(); }
    [[nodiscard]] bool canWrite() const { return m_session.can("proposals", "write"); }
    [[nodiscard]] bool canCreate() const { return canWrite() && bool(m_context.routes.budgetCreateSheet); }
    [[nodiscard]] bool empty() const { return m_settled && m_budgets.empty(); }
    [[nodiscard]] const std::vector<Budget> &budgets() const { return m_budgets; }
    [[nodiscard]] QList<ProfileBudgetRow> shownRows() const;
    [[nodiscard]] QVariantList rowList() const;
    [[nodiscard]] QString more() const;
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// The contact's budgets; ends when loaded.
    QCoro::Task<> load();
    /// The budget editor bound to the contact, then the new budget first; ends when done.
    QCoro::Task<> addBudget();
    /// The detail sheet of the budget in row `row`; ends when it closes.
    QCoro::Task<> openBudget(int row);

    /// The add button.
    Q_INVOKABLE void create();
    /// A tapped row.
    Q_INVOKABLE void open(int row);

Q_SIGNALS:
    void budgetsChanged();

private:
    [[nodiscard]] std::optional<qint64> clientId() const;
    [[nodiscard]] std::optional<qint64> prospectId() const;

    AppContext m_context;
    SessionData m_session;
    qint64 m_contactId;
    QString m_kindWord;
    BudgetsRepository m_repository;
    ScreenTasks *m_tasks;
    bool m_settled = false;
    bool m_failed = false;
    std::vector<Budget> m_budgets;
};
