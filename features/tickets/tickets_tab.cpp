#include "tickets_tab.h"
#include "qml_pages/vantelia_tickets.h"

#include "core/theme/status_colors.h"

#include <QPointer>

namespace ticket_colors {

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
    return status_colors::green();
}

} // namespace ticket_colors

// --- TicketListModel

void TicketListModel::setTickets(std::vector<Ticket> tickets)
{
    beginResetModel();
    m_tickets = std::move(tickets);
    endResetModel();
}

int TicketListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_tickets.size());
}

QVariant TicketListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_tickets.size()))
        return {};
    const Ticket &ticket = m_tickets[std::size_t(index.row())];
    switch (role) {
    case IdRole:
        return ticket.id;
    case TitleRole:
        return ticket.title;
    case NumberRole:
        return QStringLiteral("#") + QString::number(ticket.id);
    case StatusLabelRole:
        return ticket.statusLabel;
    case StatusColorRole:
        return ticket_colors::statusColor(ticket.status);
    case PriorityLabelRole:
        return ticket.priorityLabel;
    case PriorityColorRole:
        return ticket_colors::priorityColor(ticket.priority);
    case ClientNameRole:
        return ticket.clientName.value_or(QString());
    case ShowsStatusRole:
        return !ticket.statusLabel.trimmed().isEmpty();
    case ShowsPriorityRole:
        return !ticket.priorityLabel.trimmed().isEmpty();
    case ShowsClientRole:
        return !ticket.clientName.value_or(QString()).trimmed().isEmpty();
    default:
        return {};
    }
}

QHash<int, QByteArray> TicketListModel::roleNames() const
{
    return {{IdRole, "ticketId"},
            {TitleRole, "title"},
            {NumberRole, "number"},
            {StatusLabelRole, "statusLabel"},
            {StatusColorRole, "statusColor"},
            {PriorityLabelRole, "priorityLabel"},
            {PriorityColorRole, "priorityColor"},
            {ClientNameRole, "clientName"},
            {ShowsStatusRole, "showsStatus"},
            {ShowsPriorityRole, "showsPriority"},
            {ShowsClientRole, "showsClient"}};
}

// --- TicketsTab

TicketsTab::TicketsTab(AppContext context, const SectionContext &section, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(section.session), m_tasks(new ScreenTasks(this)),
      m_tickets(new TicketListModel(this)), m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    m_tasks->launch(reload());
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
    Q_EMIT ticketsChanged();
    std::optional<std::vector<Ticket>> tickets;
    try {
        tickets = co_await m_repository.list(m_session);
    } catch (...) {
        // Every failure looks the same here: "Reintentar" alone.
    }
    if (!self || !m_load.isCurrent(ticket))
        co_return;
    if (tickets) {
        m_tickets->setTickets(std::move(*tickets));
        m_load.finish(ticket, true);
    } else {
        m_load.fail(ticket, QString());
    }
    Q_EMIT ticketsChanged();
}

void TicketsTab::retry()
{
    m_tasks->launch(reload());
}

void TicketsTab::openAt(int row)
{
    const std::vector<Ticket> &tickets = m_tickets->tickets();
    if (row < 0 || row >= int(tickets.size()) || !m_context.routes.recordDetail || !m_context.navigator)
        return;
    const Ticket &tapped = tickets[std::size_t(row)];
    const QString id = QString::number(tapped.id);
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
