#pragma once

#include "core/models/session_data.h"
#include "ticket.h"

#include <qcoro/qcorotask.h>

#include <vector>

/// The tenant's support tickets, read-only; no device copy. Stateless.
class TicketsRepository
{
public:
    /// The path of the list.
    [[nodiscard]] static QString listPath() { return QStringLiteral("/staff/tickets?limit=100"); }

    /// The tickets under the answer's top-level "items", in the answer's order, without those
    /// lacking a positive id; none when "items" is no list. Failures propagate as they came.
    [[nodiscard]] QCoro::Task<std::vector<Ticket>> list(SessionData session) const;
};
