#pragma once

#include "core/models/json.h"
#include "core/models/session_data.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

/// The time-clock module's actions on the tenant's server. Stateless; every answer is the
/// action's "data" object, or an empty object when the answer has none. `CrmApiException`s
/// pass through unchanged.
class FichadorRepository
{
public:
    /// GET "dashboard": state, today, history, requests, profile, month, shifts, compliance.
    [[nodiscard]] QCoro::Task<Json> dashboard(SessionData session, QString moduleKey) const;
    /// POST "clock" with {"clock_type", "timezone"}. For the three creations `operationId` is the
    /// idempotency key (see `SubmissionOperationId`).
    [[nodiscard]] QCoro::Task<Json> clock(SessionData session, Json body, QString moduleKey,
                                          QString operationId) const;
    /// POST "incident_create" with {"incident_type", "incident_date", "details"}.
    [[nodiscard]] QCoro::Task<Json> createIncident(SessionData session, Json body, QString moduleKey,
                                                   QString operationId) const;
    /// POST "absence_create" with {"absence_type", "start_date", "end_date", "notes"}.
    [[nodiscard]] QCoro::Task<Json> createAbsence(SessionData session, Json body, QString moduleKey,
                                                  QString operationId) const;
    /// The path of the module's `action`.
    [[nodiscard]] static QString actionPath(const QString &moduleKey, const QString &action);
    /// GET "report": the daily closings of the last 30 days.
    [[nodiscard]] QCoro::Task<Json> report(SessionData session, QString moduleKey) const;
    /// POST "records" with {"from", "until", "limit": 200}; days as year-month-day.
    [[nodiscard]] QCoro::Task<Json> records(SessionData session, QString from, QString moduleKey,
                                            QString until) const;

private:
    [[nodiscard]] static QCoro::Task<Json> call(SessionData session, QString method, QString moduleKey,
                                                QString action, std::optional<Json> body = std::nullopt,
                                                std::optional<QString> operationId = std::nullopt);
};
