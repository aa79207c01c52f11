/*
 * Turns the repository's tickets into coloured rows for QML and opens the detail of a tapped one.
 * The constructor, the pull gesture and retry() all lead to reload(), which takes a ticket from
 * m_load, awaits the repository and drops the answer if that ticket is no longer current. The rows
 * and the load state change together before the last ticketsChanged, since empty() is worked out
 * from both. openAt() then reads from the model that reload() filled.
 */
#include "tickets_tab.h"
#include "qml_pages/vantelia_tickets.h"

#include "core/theme/status_colors.h"

#include <QPointer>

namespace ticket_colors {

// The order of the tests decides when a code matches several: "pendiente_urgente" contains "pend"
// and gives amber before "urgent" is tried. The fragments cover several endings, so "cerrado" and
// "CERRADA" are both green.
QColor statusColor(const QString &code)
{
    const QString c = code.toLower();
    if (c.contains(QLatin1String("cerr")) || c.contains(QLatin1String("resuelt")))
        return status_colors::green();
    if (c.contains(QLatin1String("esper")) || c.contains(QLatin1String("pend")))
        return status_colors::amber();
    if (c.contains(QLatin1String("urgent")))
        return status_colors::red();
    return status_colors::blue();
}

QColor priorityColor(const QString &code)
{
    const QString c = code.toLower();
    if (c.contains(QLatin1String("alta")) || c.contains(QLatin1String("high")))
        return status_colors::red();
    if (c.contains(QLatin1String("media")) || c.contains(QLatin1String("medium")))
        return status_colors::amber();
    // An empty code or one such as "baja" matches neither test and ends here.
    return status_colors::green();
}

} // namespace ticket_colors

// --- TicketRow

const RowRoles<TicketRow> &TicketRow::roles()
{
    // Lifts a reader of a Ticket to a reader of a row that returns a QVariant, so colours and the
    // "shows" flags are worked out from the ticket when a role is read, not stored in the row.
    const auto of = [](auto read) {
        return [read](const TicketRow &row) { return QVariant::fromValue(read(row.ticket)); };
    };
    // Built once, on the first call. The entries stand in the same order as TicketListModel::Role;
    // keep the two in step.
    static const RowRoles<TicketRow> table{
        {"ticketId", of([](const Ticket &t) { return t.id; })},
        {"title", of([](const Ticket &t) { return t.title; })},
        {"number", of([](const Ticket &t) { return QStringLiteral("#") + QString::number(t.id); })},
        {"statusLabel", of([](const Ticket &t) { return t.statusLabel; })},
        {"statusColor", of([](const Ticket &t) { return ticket_colors::statusColor(t.status); })},
        {"priorityLabel", of([](const Ticket &t) { return t.priorityLabel; })},
        {"priorityColor", of([](const Ticket &t) { return ticket_colors::priorityColor(t.priority); })},
        {"clientName", of([](const Ticket &t) { return t.clientName.value_or(QString()); })},
        {"showsStatus", of([](const Ticket &t) { return !t.statusLabel.trimmed().isEmpty(); })},
        {"showsPriority", of([](const Ticket &t) { return !t.priorityLabel.trimmed().isEmpty(); })},
        {"showsClient", of([](const Ticket &t) { return !t.clientName.value_or(QString()).trimmed().isEmpty(); })},
    };
    return table;
}

// --- TicketsTab

TicketsTab::TicketsTab(AppContext context, const SectionContext &section, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(section.session), m_tasks(new ScreenTasks(this)),
      m_tickets(new TicketListModel(this)), m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    m_tasks->launch([&] { return reload(); });
}

TicketsTab::~TicketsTab() = default;

QUrl TicketsTab::pageSource()
{
    return qml_pages::tickets::TicketsTabPage();
}

TicketsTabLabels TicketsTab::labels()
{
    TicketsTabLabels labels;
    labels.clientColor = status_colors::blue();
    return labels;
}

QCoro::Task<> TicketsTab::reload()
{
    const QPointer<TicketsTab> self(this);
    const auto ticket = m_load.begin();
    // Announces the load that has just begun, before the wait, so that bindings read the new
    // snapshot.
    Q_EMIT ticketsChanged();
    std::optional<std::vector<Ticket>> tickets;
    try {
        tickets = co_await m_repository.list(m_session);
    } catch (...) {
        // Every failure looks the same here: "Reintentar" alone.
    }
    // The guard is tested first: if the section was destroyed during the wait, m_load is gone too.
    if (!self || !m_load.isCurrent(ticket))
        co_return;
    // An empty list still counts as an answer; only an exception leaves the optional without a
    // value.
    if (tickets) {
        std::vector<TicketRow> rows;
        rows.reserve(tickets->size());
        for (Ticket &shown : *tickets)
            rows.push_back({std::move(shown)});
        m_tickets->setRows(std::move(rows));
        m_load.finish(ticket, true);
    } else {
        // The rows of an earlier load stay in the model; only the load state changes.
        m_load.fail(ticket, QString());
    }
    Q_EMIT ticketsChanged();
}

void TicketsTab::retry()
{
    m_tasks->launch([&] { return reload(); });
}

void TicketsTab::openAt(int row)
{
    if (row < 0 || row >= m_tickets->rowCount() || !m_context.routes.recordDetail || !m_context.navigator)
        return;
    // A copy, so that what follows does not depend on the model keeping this row.
    const Ticket tapped = m_tickets->rowAt(row).ticket;
    const QString id = QString::number(tapped.id);
    // Hands the detail what the card already knows. A ticket without a client gives a JSON null,
    // not an empty text.
    Json initial = {{"id", tapped.id},
                    {"title", json::ss(tapped.title)},
                    {"status", json::ss(tapped.status)},
                    {"priority", json::ss(tapped.priority)},
                    {"client_name", tapped.clientName ? Json(json::ss(*tapped.clientName)) : Json()}};
    try {
        m_context.navigator->open(m_context.routes.recordDetail(m_session, QStringLiteral("/staff/tickets/") + id,
                                                                QStringLiteral("Ticket #") + id,
                                                                QStringLiteral("confirmation_number"),
                                                                std::move(initial)));
    } catch (const std::exception &) {
        // A screen that cannot be built leaves the list as it is.
    }
}
