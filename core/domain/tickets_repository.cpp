/*
 * Requests the ticket list and turns its items into `Ticket` values; the 0 that `Ticket::fromJson`
 * puts for a missing id gets the item dropped.
 */
#include "tickets_repository.h"

#include "core/network/crm_api.h"

QCoro::Task<std::vector<Ticket>> TicketsRepository::list(SessionData session) const
{
    const Json answer = co_await CrmApi::requestJson(std::move(session), QStringLiteral("GET"), listPath());
    std::vector<Ticket> tickets;
    for (const Json &item : json::objectsOf(answer, "items")) {
        Ticket ticket = Ticket::fromJson(item);
        if (ticket.id > 0)
            tickets.push_back(std::move(ticket));
    }
    co_return tickets;
}
