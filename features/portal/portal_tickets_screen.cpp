/*
 * Lists the client's tickets and opens the compose and detail screens from them. `reload` fetches
 * the tickets, wraps them as rows for `m_tickets` and keeps the loading or failed state in
 * `m_load`. `compose` waits for the pushed screen's answer and reloads only when it is true. The
 * label functions turn server codes into the Spanish texts shown here and in the detail's
 * subtitle.
 */
#include "portal_tickets_screen.h"
#include "qml_pages/vantelia_portal.h"

#include "core/network/crm_api_exception.h"
#include "portal_ticket_compose_screen.h"
#include "portal_ticket_detail_screen.h"

#include <QPointer>

namespace portal_ticket_labels {

// "open", an empty code and codes not listed here all read as "Abierto", so a new server status
// appears as open until it gets a branch.
QString status(const QString &code)
{
    if (code == QLatin1String("answered_staff"))
        return QStringLiteral("Respondido");
    if (code == QLatin1String("answered_customer"))
        return QStringLiteral("Enviado por ti");
    if (code == QLatin1String("closed"))
        return QStringLiteral("Cerrado");
    return QStringLiteral("Abierto");
}

QString priority(const QString &code)
{
    if (code == QLatin1String("urgent"))
        return QStringLiteral("Urgente");
    if (code == QLatin1String("high"))
        return QStringLiteral("Alta");
    if (code == QLatin1String("low"))
        return QStringLiteral("Baja");
    return QStringLiteral("Normal");
}

// "closed" with "high" gives "Estado: Cerrado · Prioridad: Alta".
QString summary(const QString &statusCode, const QString &priorityCode)
{
    return QStringLiteral("Estado: ") + status(statusCode) + QStringLiteral(" · Prioridad: ") +
           priority(priorityCode);
}

} // namespace portal_ticket_labels

const RowRoles<PortalTicketRow> &PortalTicketRow::roles()
{
    // Built once, on the first call, and shared by reference afterwards. The summary is composed
    // whenever it is read, so the rows keep the raw codes.
    static const RowRoles<PortalTicketRow> table{
        {"ticketId", [](const PortalTicketRow &row) { return QVariant::fromValue(row.ticket.id); }},
        {"title", [](const PortalTicketRow &row) { return QVariant(row.ticket.title); }},
        {"summary",
         [](const PortalTicketRow &row) {
             return QVariant(portal_ticket_labels::summary(row.ticket.status, row.ticket.priority));
         }},
    };
    return table;
}

PortalTicketsScreen::PortalTicketsScreen(AppContext context, SessionData session, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)),
      m_tasks(new ScreenTasks(this)), m_tickets(new PortalTicketListModel(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    refresh();
}

PortalTicketsScreen::~PortalTicketsScreen() = default;

QUrl PortalTicketsScreen::pageSource()
{
    return qml_pages::portal::PortalTicketsPage();
}

QCoro::Task<> PortalTicketsScreen::reload()
{
    const QPointer<PortalTicketsScreen> self(this);
    // Identifies this load; a later `reload` makes it stale, and a late answer is then ignored
    // below.
    const auto ticket = m_load.begin();
    Q_EMIT ticketsChanged();
    std::optional<std::vector<PortalTicket>> tickets;
    QString failure;
    try {
        tickets = co_await m_repository.tickets(m_session);
    } catch (const CrmApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = loadFailureText();
    }
    if (!self || !m_load.isCurrent(ticket))
        co_return;
    // An empty list is still a success: the optional holds a vector without elements, and the
    // model is cleared. On failure the optional stays empty and the model keeps its earlier rows.
    if (tickets) {
        std::vector<PortalTicketRow> rows;
        rows.reserve(tickets->size());
        for (PortalTicket &listed : *tickets)
            rows.push_back({std::move(listed)});
        m_tickets->setRows(std::move(rows));
        // Only a flag is stored, as the rows themselves live in `m_tickets`. They are set first so
        // that listeners to `ticketsChanged` find them in place.
        m_load.finish(ticket, true);
    } else {
        m_load.fail(ticket, failure);
    }
    Q_EMIT ticketsChanged();
}

QCoro::Task<> PortalTicketsScreen::compose()
{
    // Checked before the screen is created, as it gets no parent here and would have nobody to
    // show it.
    if (!m_context.navigator)
        co_return;
    const QPointer<PortalTicketsScreen> self(this);
    auto shown = m_context.navigator->push<bool>(
        {PortalTicketComposeScreen::pageSource(), new PortalTicketComposeScreen(m_context, m_session)});
    // Suspends until the compose screen closes. Its `goBack` gives no answer, so the optional is
    // empty and counts as false; this screen may also be gone by then, hence the `self` test.
    const std::optional<bool> created = co_await std::move(shown);
    // Back answers nothing and changes nothing.
    if (self && created.value_or(false))
        co_await reload();
}

void PortalTicketsScreen::refresh()
{
    m_tasks->launch([this] { return reload(); });
}

void PortalTicketsScreen::newTicket()
{
    m_tasks->launch([this] { return compose(); });
}

// Rejects a row outside the model, such as -1 or 3 in a list of three. The detail screen gets its
// own copy of the ticket, so a later reload of the list cannot change which ticket it shows.
void PortalTicketsScreen::openAt(int row)
{
    if (row < 0 || row >= m_tickets->rowCount() || !m_context.navigator)
        return;
    m_context.navigator->open(
        {PortalTicketDetailScreen::pageSource(),
         new PortalTicketDetailScreen(m_context, m_session, m_tickets->rowAt(row).ticket)});
}

void PortalTicketsScreen::goBack()
{
    if (m_context.navigator)
        m_context.navigator->close(this);
}
