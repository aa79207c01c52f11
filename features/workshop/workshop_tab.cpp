/*
 * Drives the workshop board: it loads the dashboard answer, turns it into counters and order rows,
 * and opens the order and reception screens. First load, retry, filter change, pull to refresh and
 * closed screen all go through `reload`, which takes a ticket from `m_board` so that only the
 * current load fills the board. Scope and search are stored before a load starts, because `reload`
 * reads them from the members. The tab may be destroyed during a wait, so the coroutines check a
 * `QPointer` before they touch it again.
 */
#include "workshop_tab.h"
#include "qml_pages/vantelia_workshop.h"

#include "workshop_order_screen.h"
#include "workshop_reception_screen.h"

#include <QStringList>

namespace {

// Labels are decoded as UTF-8 and keys as Latin-1, so a key should stay plain ASCII.
struct CounterSpec
{
    const char *key;
    const char *label;
};

// Each key serves twice: it names the member of "counters" in the answer and is the scope a tap
// selects. A key without a match in `scopeSpecs` would select a scope that has no chip.
constexpr CounterSpec counterSpecs[] = {
    {"active", "Activas"},        {"waiting_parts", "Piezas"},   {"ready_delivery", "Entrega"},
    {"due_today", "Hoy"},         {"unassigned", "Sin asignar"}, {"overdue", "Vencidas"},
};

constexpr CounterSpec scopeSpecs[] = {
    {"active", "Todas"},          {"waiting_parts", "Piezas"},   {"ready_delivery", "Listas"},
    {"due_today", "Entrega hoy"}, {"unassigned", "Sin asignar"}, {"overdue", "Vencidas"},
};

/// A member's text form trimmed; empty when missing.
QString trimmedText(const Json &row, std::string_view key)
{
    return json::textOf(row, key).trimmed();
}

} // namespace

// --- WorkshopOrderRow

const RowRoles<WorkshopOrderRow> &WorkshopOrderRow::roles()
{
    // Listed in the same order as the `Role` enum of `WorkshopOrderListModel`; keep the two in
    // step. `position` has no role, as it only serves as the row's key.
    static const RowRoles<WorkshopOrderRow> table{
        fieldRole("orderId", &WorkshopOrderRow::orderId),
        fieldRole("title", &WorkshopOrderRow::title),
        fieldRole("subtitle", &WorkshopOrderRow::subtitle),
        fieldRole("priorityLabel", &WorkshopOrderRow::priorityLabel),
        fieldRole("pendingParts", &WorkshopOrderRow::pendingParts),
    };
    return table;
}

WorkshopOrderRow WorkshopOrderRow::fromJson(const Json &row, int position)
{
    WorkshopOrderRow card;
    card.orderId = workshop::wholeNumber(row, "id");
    card.position = position;
    card.title = workshop::textOr(row, "plate", QStringLiteral("Vehículo")) + QStringLiteral(" · ") +
                 json::textOf(row, "client_name");
    // Blank parts are dropped before joining, so no separator is doubled: "Lista" and "Furgoneta"
    // without a promised delivery give "Lista · Furgoneta".
    QStringList parts;
    for (const char *key : {"status_label", "vehicle_label", "promised_delivery_at"}) {
        // Left out when blank, shown as received otherwise.
        if (!trimmedText(row, key).isEmpty())
            parts << json::textOf(row, key);
    }
    card.subtitle = parts.join(QStringLiteral(" · "));
    card.priorityLabel = json::textOf(row, "priority_label");
    // The parsed number decides whether the text appears, but the text itself is the one received:
    // 2 gives "2 piezas", while 0 or a missing count leaves it empty.
    if (workshop::wholeNumber(row, "pending_parts_count") > 0)
        card.pendingParts = json::textOf(row, "pending_parts_count") + QStringLiteral(" piezas");
    return card;
}

// --- WorkshopTab

WorkshopTab::WorkshopTab(AppContext context, const SectionContext &section, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(section.session), m_tasks(new ScreenTasks(this)),
      m_orders(new WorkshopOrderListModel(this)), m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    // Without a link, or with an empty "moduleKey" argument, the member's default key stays in
    // use.
    if (SectionLink *link = section.link) {
        const QString key = link->argument(QStringLiteral("moduleKey")).toString();
        if (!key.isEmpty())
            m_moduleKey = key;
        m_module = link->module();
        // A module reload may change what the staff member may do here.
        connect(link, &SectionLink::moduleChanged, this, [this, link] {
            // The copy is replaced before the signal, because whoever reads the rights again on
            // `rightsChanged` gets them from `m_module`.
            m_module = link->module();
            Q_EMIT rightsChanged();
        });
    }
    // Launched last, since the request needs the module key settled above.
    m_tasks->launch([this] { return reload(); });
}

WorkshopTab::~WorkshopTab() = default;

QUrl WorkshopTab::pageSource()
{
    return qml_pages::workshop::WorkshopTabPage();
}

bool WorkshopTab::allows(const QString &operation, const QString &method) const
{
    // Without a module nothing is allowed, so both rights are false for a tab that has no link.
    return m_module && m_module->allows(operation, method);
}

QVariantList WorkshopTab::counters() const
{
    QVariantList list;
    // The tiles follow the table, not the answer. `m_counters` starts as an empty object, so
    // before the first load each tile shows "0".
    for (const CounterSpec &spec : counterSpecs) {
        const Json *value = json::member(m_counters, spec.key);
        WorkshopCounter counter{QString::fromUtf8(spec.label), value ? json::text(*value) : QStringLiteral("0"),
                                QString::fromLatin1(spec.key)};
        // A null counter is as good as a missing one.
        if (value && value->is_null())
            counter.value = QStringLiteral("0");
        list.append(QVariant::fromValue(counter));
    }
    return list;
}

QVariantList WorkshopTab::scopes()
{
    QList<ChoiceOption> options;
    for (const CounterSpec &spec : scopeSpecs)
        options.append(ChoiceOption{QString::fromLatin1(spec.key), QString::fromUtf8(spec.label), {}});
    return choiceOptionList(options);
}

QCoro::Task<> WorkshopTab::reload()
{
    const QPointer<WorkshopTab> self(this);
    // Taken before the wait, so that a slow answer for an earlier scope no longer matches once a
    // newer load has begun, and is dropped below.
    const auto ticket = m_board.begin();
    Q_EMIT boardChanged();
    std::optional<Json> data;
    try {
        auto request = m_repository.dashboard(m_session, m_moduleKey, m_search, m_scope);
        data = co_await std::move(request);
    } catch (const std::exception &) {
        // The board shows its own sentence for every failure.
    }
    // `self` is tested first, because `m_board` is a member and must not be read once the tab is
    // gone.
    if (!self || !m_board.isCurrent(ticket))
        co_return;
    if (data) {
        // The rows are in place before the load is finished and announced, as `empty` combines the
        // load's state with the row count.
        show(*data);
        m_board.finish(ticket, true);
    } else {
        // A failure leaves the counters and rows of the last good load untouched.
        m_board.fail(ticket, QString());
    }
    Q_EMIT boardChanged();
}

void WorkshopTab::show(const Json &data)
{
    m_counters = json::objectAt(data, "counters");
    // Missing or non-array "items" leave `rows` empty, which clears the model instead of keeping
    // old cards.
    const Json *items = json::member(data, "items");
    std::vector<WorkshopOrderRow> rows;
    if (items && items->is_array()) {
        rows.reserve(items->size());
        int position = 0;
        for (const Json &item : *items) {
            // Only objects use up a position: in a list of object, 5, object the cards get 0 and
            // 1.
            if (item.is_object())
                rows.push_back(WorkshopOrderRow::fromJson(item, position++));
        }
    }
    m_orders->setRows(std::move(rows));
}

void WorkshopTab::retry()
{
    m_tasks->launch([this] { return reload(); });
}

void WorkshopTab::changeScope(const QString &scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    Q_EMIT filterChanged();
    m_tasks->launch([this] { return reload(); });
}

void WorkshopTab::submitSearch(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == m_search)
        return;
    m_search = trimmed;
    Q_EMIT filterChanged();
    m_tasks->launch([this] { return reload(); });
}

QCoro::Task<> WorkshopTab::openOrder(int row)
{
    const QPointer<WorkshopTab> self(this);
    // The bounds are checked before `rowAt` is used. The order's id is then copied out, since a
    // reload may replace the rows while the order is open.
    if (!canOpenOrders() || !m_context.navigator || row < 0 || row >= m_orders->rowCount())
        co_return;
    auto *screen = new WorkshopOrderScreen(m_context, m_session, m_moduleKey, m_orders->rowAt(row).orderId, m_module);
    auto pushed = m_context.navigator->pushForResult({WorkshopOrderScreen::pageSource(), screen});
    co_await std::move(pushed);
    if (!self)
        co_return;
    auto again = reload();
    co_await std::move(again);
}

QCoro::Task<> WorkshopTab::openReception()
{
    const QPointer<WorkshopTab> self(this);
    if (!canCreateReception() || !m_context.navigator)
        co_return;
    auto *screen = new WorkshopReceptionScreen(m_context, m_session, m_moduleKey);
    auto pushed = m_context.navigator->pushForResult({WorkshopReceptionScreen::pageSource(), screen});
    co_await std::move(pushed);
    if (!self)
        co_return;
    auto again = reload();
    co_await std::move(again);
}

void WorkshopTab::openOrderAt(int row)
{
    // The lambda is not a coroutine: `openOrder` copies `row` into its own frame, so the captures
    // are not needed after the call.
    m_tasks->launch([this, row] { return openOrder(row); });
}

void WorkshopTab::newReception()
{
    m_tasks->launch([this] { return openReception(); });
}
