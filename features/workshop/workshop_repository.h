#pragma once

#include "core/models/json.h"
#include "core/models/session_data.h"
#include "core/network/module_request.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

/// One option of a server-given choice: a value that is never empty and its label.
using WorkshopOption = ModuleOption;

/// How the workshop's screens read answers.
namespace workshop {

/// A list's object elements in order; anything else gives an empty list.
[[nodiscard]] std::vector<Json> maps(const Json &value);
/// A list's object elements as options: "value" as text, "label" else "value" as text; an
/// option without a value is dropped. Anything else gives an empty list.
[[nodiscard]] std::vector<WorkshopOption> optionMaps(const Json &value);
/// A member as the workshop reads whole numbers: its text form as a decimal integer, 0 when it
/// is missing or does not parse ("3.0" gives 0).
[[nodiscard]] qint64 wholeNumber(const Json &object, std::string_view key);
/// A member's text form, or `fallback` when it is missing or null (an empty text stays empty).
[[nodiscard]] QString textOr(const Json &object, std::string_view key, const QString &fallback);

} // namespace workshop

/// The workshop module's actions on the tenant's server ("/staff/modules/" + key + "/" +
/// action). Stateless. Every answer is its "data" when that is an object, else the whole
/// answer; `CrmApiException`s pass through unchanged.
class WorkshopRepository
{
public:
    /// GET "dashboard": "scope", then "q" (the search trimmed) when that is not empty.
    [[nodiscard]] QCoro::Task<Json> dashboard(SessionData session, QString moduleKey, QString search,
                                              QString scope) const;
    /// GET "order" with "id".
    [[nodiscard]] QCoro::Task<Json> order(SessionData session, QString moduleKey, qint64 orderId) const;
    /// POST "update_status" {"id", "status", "expected_status"}.
    [[nodiscard]] QCoro::Task<Json> updateStatus(SessionData session, QString moduleKey, qint64 orderId,
                                                 QString status, QString expectedStatus) const;
    /// POST "update_planning" {"id", "priority", "assigned_user_id", "promised_delivery_at"
    /// [, "expected_updated_at"]}.
    [[nodiscard]] QCoro::Task<Json> updatePlanning(SessionData session, QString moduleKey, qint64 orderId,
                                                   QString priority, qint64 assignedUserId, QString promisedDelivery,
                                                   std::optional<QString> expectedUpdatedAt) const;
    /// POST "add_note" {"id", "title", "description", "is_public": false}.
    [[nodiscard]] QCoro::Task<Json> addNote(SessionData session, QString moduleKey, qint64 orderId,
                                            QString title, QString description, QString operationId) const;
    /// POST "update_part_supply" {"id", "part_id", "supply_status", "expected_at", "supply_notes"}.
    [[nodiscard]] QCoro::Task<Json> updatePartSupply(SessionData session, QString moduleKey, qint64 orderId,
                                                     qint64 partId, QString supplyStatus,
                                                     std::optional<QString> expectedAt,
                                                     std::optional<QString> supplyNotes) const;
    /// GET "reception_options", with "q" only for a search that is not blank.
    [[nodiscard]] QCoro::Task<Json> receptionOptions(SessionData session, QString moduleKey,
                                                     QString search = {}) const;
    /// POST "create_reception" with the reception screen's body. `operationId` is the creation's
    /// idempotency key (see `SubmissionOperationId`), as for `addNote`.
    [[nodiscard]] QCoro::Task<Json> createReception(SessionData session, QString moduleKey, Json body,
                                                    QString operationId) const;
    /// The path of a change `action` of the module.
    [[nodiscard]] static QString actionPath(const QString &moduleKey, const QString &action);

    /// The request bodies, in their keys' order.
    [[nodiscard]] static Json statusBody(qint64 orderId, const QString &status, const QString &expectedStatus);
    [[nodiscard]] static Json planningBody(qint64 orderId, const QString &priority, qint64 assignedUserId,
                                           const QString &promisedDelivery,
                                           const std::optional<QString> &expectedUpdatedAt);
    [[nodiscard]] static Json noteBody(qint64 orderId, const QString &title, const QString &description);
    [[nodiscard]] static Json partSupplyBody(qint64 orderId, qint64 partId, const QString &supplyStatus,
                                             const std::optional<QString> &expectedAt,
                                             const std::optional<QString> &supplyNotes);

private:
    [[nodiscard]] static QCoro::Task<Json> call(SessionData session, QString method, QString moduleKey,
                                                QString action, ModuleQuery query = {},
                                                std::optional<Json> body = std::nullopt,
                                                std::optional<QString> operationId = std::nullopt);
};
