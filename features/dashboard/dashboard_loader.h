#pragma once

#include "core/models/session_data.h"
#include "core/network/crm_api_exception.h"
#include "core/services/platform/clock.h"
#include "core/services/platform/secure_storage.h"
#include "dashboard_data.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

/// Reads what the dashboard shows: every list the session may read, all at once, and the
/// tenant's name, city and logo. Stateless.
class DashboardLoader
{
public:
    DashboardLoader(std::shared_ptr<SecureStorage> storage, std::shared_ptr<Clock> clock);

    [[nodiscard]] static QString calendarPath() { return QStringLiteral("/staff/calendar?range=today_7d"); }

    /// The seven lists, each requested only with its read right. A list that cannot be reached
    /// for now (no connection, time-out, 408, 429, 5xx) reads as empty; any other failure of
    /// any list fails the whole load, after all of them ended.
    [[nodiscard]] QCoro::Task<DashboardData> load(SessionData session) const;
    /// Today's and the next seven days' agenda rows: the objects under "items"; nothing kept.
    [[nodiscard]] static QCoro::Task<std::vector<Json>> loadCalendar(SessionData session);
    /// The tenant from the profile, with the session's name and logo standing in for what it
    /// lacks. Never fails.
    [[nodiscard]] static QCoro::Task<DashboardTenant> loadTenant(SessionData session);
    /// The tenant when the profile cannot be read.
    [[nodiscard]] static DashboardTenant fallbackTenant(const SessionData &session);

    /// The load's result, or `fallback` when it failed for now (`CrmApiException::isTransient`).
    template <typename T> static QCoro::Task<T> withOfflineFallback(QCoro::Task<T> load, T fallback)
    {
        std::optional<T> result;
        try {
            result = co_await std::move(load);
        } catch (const CrmApiException &failure) {
            if (!failure.isTransient())
                throw;
        }
        if (!result)
            co_return fallback;
        T value = std::move(*result);
        co_return value;
    }

private:
    std::shared_ptr<SecureStorage> m_storage;
    std::shared_ptr<Clock> m_clock;
};
