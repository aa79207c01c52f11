/*
 * Turns a contact's budgets into coloured text rows and runs the coroutines that load, create and
 * open them. The constructor launches load(), which fills m_budgets and sets m_settled and
 * m_failed; create() and open() launch the other two through m_tasks. The signal budgetsChanged
 * has two listeners: the QML bindings, and addBudget() when a creation finishes before the load.
 * Code that touches members after a co_await first checks a QPointer, because the card can be
 * destroyed while it is suspended.
 */
#include "entity_budgets.h"

#include "core/presentation/money_text.h"
#include "core/presentation/next_signal.h"
#include "core/theme/status_colors.h"

#include <QPointer>

namespace {
// Caps the rows, the count in more() and the row numbers openBudget() accepts, so the three stay
// in step.
constexpr std::size_t shownBudgets = 4;
}

namespace profile_budget_texts {

// The lower-cased copy serves only for comparing: an unknown "Viewed" comes back as "Viewed", not
// "viewed".
QString statusLabel(const QString &status)
{
    const QString code = status.toLower();
    if (code == QLatin1String("draft"))
        return QStringLiteral("Borrador");
    if (code == QLatin1String("sent"))
        return QStringLiteral("Enviado");
    if (code == QLatin1String("accepted"))
        return QStringLiteral("Aceptado");
    if (code == QLatin1String("rejected"))
        return QStringLiteral("Rechazado");
    if (code == QLatin1String("pending_sync") || code == QLatin1String("pendiente_sincronizacion"))
        return QStringLiteral("Pendiente de sincronización");
    if (status.isEmpty())
        return QStringLiteral("Sin estado");
    return status;
}

// Matches parts of the code rather than whole words, so "accepted" and "aceptado" are both green
// and "cancelled" is red, though statusLabel() has no label for the last two and returns them as
// received.
QColor statusColor(const QString &status)
{
    const QString code = status.toLower();
    if (code.contains(QLatin1String("accepted")) || code.contains(QLatin1String("acept")))
        return status_colors::green();
    if (code.contains(QLatin1String("reject")) || code.contains(QLatin1String("cancel")))
        return status_colors::red();
    return status_colors::amber();
}

QString money(const Budget &budget)
{
    // Trimmed first, so a currency made of blanks also falls back to EUR.
    const QString currency = budget.currency.trimmed();
    return moneyText(budget.total, currency.isEmpty() ? QStringLiteral("EUR") : currency, DecimalSeparator::point);
}

} // namespace profile_budget_texts

// The repository is built from m_context, not from the parameter, which has already been moved
// from; m_context therefore has to stay declared before m_repository.
EntityBudgets::EntityBudgets(AppContext context, SessionData session, qint64 contactId, QString kindWord,
                             QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)), m_contactId(contactId),
      m_kindWord(std::move(kindWord)), m_repository(m_context.secureStorage, m_context.clock),
      m_tasks(new ScreenTasks(this))
{
    m_tasks->launch([this] { return load(); });
}

EntityBudgets::~EntityBudgets() = default;

// Complements prospectId(): exactly one of the two holds the contact's id, and any word other than
// "prospecto" counts as a client.
std::optional<qint64> EntityBudgets::clientId() const
{
    return m_kindWord == QLatin1String("prospecto") ? std::nullopt : std::optional(m_contactId);
}

std::optional<qint64> EntityBudgets::prospectId() const
{
    return m_kindWord == QLatin1String("prospecto") ? std::optional(m_contactId) : std::nullopt;
}

QList<ProfileBudgetRow> EntityBudgets::shownRows() const
{
    QList<ProfileBudgetRow> rows;
    for (std::size_t i = 0; i < m_budgets.size() && i < shownBudgets; ++i) {
        const Budget &budget = m_budgets[i];
        // A row opens only when its budget is not a local one and has a positive id, the same test
        // openBudget() repeats.
        rows.append({budget.title,
                     profile_budget_texts::statusLabel(budget.status) + QStringLiteral(" · ") +
                         profile_budget_texts::money(budget),
                     profile_budget_texts::statusColor(budget.status), !budget.localState && budget.id > 0});
    }
    return rows;
}

QVariantList EntityBudgets::rowList() const
{
    QVariantList list;
    for (const ProfileBudgetRow &row : shownRows())
        list.append(QVariant::fromValue(row));
    return list;
}

QString EntityBudgets::more() const
{
    // Also keeps the unsigned subtraction below from wrapping; with six budgets the text is "+ 2
    // presupuestos más".
    if (m_budgets.size() <= shownBudgets)
        return {};
    return QStringLiteral("+ ") + QString::number(m_budgets.size() - shownBudgets) +
           QStringLiteral(" presupuestos más");
}

QCoro::Task<> EntityBudgets::load()
{
    const QPointer<EntityBudgets> self(this);
    std::optional<std::vector<Budget>> loaded;
    try {
        loaded = co_await m_repository.list(m_session, clientId(), prospectId());
    } catch (...) {
        // Shown as no budgets to a user who may add one, hidden from anyone else.
    }
    if (!self)
        co_return;
    // Set after a failure too, so the loading state ends. Both flags must be in place before the
    // signal, since addBudget() reads m_failed as soon as it wakes.
    m_settled = true;
    m_failed = !loaded;
    if (loaded)
        m_budgets = std::move(*loaded);
    Q_EMIT budgetsChanged();
}

void EntityBudgets::create()
{
    m_tasks->launch([this] { return addBudget(); });
}

void EntityBudgets::open(int row)
{
    m_tasks->launch([this, row] { return openBudget(row); });
}

QCoro::Task<> EntityBudgets::addBudget()
{
    if (!canCreate() || !m_context.sheets)
        co_return;
    const QPointer<EntityBudgets> self(this);
    auto shown = m_context.sheets->show<Budget>(
        m_context.routes.budgetCreateSheet(m_session, clientId(), prospectId()));
    std::optional<Budget> created = co_await std::move(shown);
    if (!self || !created)
        co_return;
    // Inserting before the load has settled would lose the new budget, because load() replaces the
    // whole list.
    if (!m_settled) {
        auto settled = nextSignal(self, &EntityBudgets::budgetsChanged);
        if (!co_await std::move(settled))
            co_return;
    }
    // The card's own load failed: waiting for it fails too, and the card stays as it was.
    if (m_failed)
        co_return;
    m_budgets.insert(m_budgets.begin(), std::move(*created));
    Q_EMIT budgetsChanged();
}

QCoro::Task<> EntityBudgets::openBudget(int row)
{
    // Row numbers come from QML, so they are checked against both the list and the visible limit.
    if (row < 0 || row >= int(m_budgets.size()) || std::size_t(row) >= shownBudgets || !m_context.sheets ||
        !m_context.routes.budgetDetail)
        co_return;
    // This reference is used only before the co_await; while the sheet is open, a creation may
    // insert into the vector and invalidate it.
    const Budget &budget = m_budgets[std::size_t(row)];
    if (budget.localState || budget.id <= 0)
        co_return;
    auto shown = m_context.sheets->showForResult(m_context.routes.budgetDetail(m_session, budget.id, canWrite()));
    // What the sheet closes with changes nothing here: the card does not reload.
    const std::optional<std::any> closed = co_await std::move(shown);
    static_cast<void>(closed);
}
