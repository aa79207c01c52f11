#pragma once

#include "core/models/json.h"
#include "core/models/session_data.h"
#include "core/models/staff_mobile_module.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

/// The records of a server-defined module, read and written straight on the server (no device
/// copy, no outbox). Stateless.
class GenericModuleRepository
{
public:
    /// The module's records in the server's order; none without a list or when its operation
    /// does not allow GET (then no request is made). Failures propagate.
    [[nodiscard]] QCoro::Task<std::vector<Json>> list(SessionData session, StaffMobileModule module) const;
    /// Sends `values` with the save operation's method; the saved record, or an empty object
    /// when the answer holds none. A module without a usable save operation fails with
    /// `invalidResponse` before any request. `operationId` is the change's idempotency key (see
    /// `SubmissionOperationId`).
    [[nodiscard]] QCoro::Task<Json> save(SessionData session, StaffMobileModule module, Json values,
                                         QString operationId) const;
    /// Where `save` sends; empty for a module without a form.
    [[nodiscard]] static QString savePath(const StaffMobileModule &module);

    /// The failure text of a module whose save operation gives no method.
    [[nodiscard]] static QString invalidContractMessage()
    {
        return QStringLiteral("El módulo móvil no tiene un contrato válido para esta acción.");
    }

private:
    /// One call of an operation; the answer's "data" object, else the whole answer.
    [[nodiscard]] static QCoro::Task<Json> call(SessionData session, QString method, QString slug,
                                                QString operation, std::optional<Json> body = std::nullopt,
                                                std::optional<QString> operationId = std::nullopt);
};

namespace generic_module {

/// The display text of one record value: a JSON real whole without decimals and otherwise
/// rounded to two ("5.0" shows 5, 5.256 shows 5.26); anything else as `UiText::value` shows it.
[[nodiscard]] QString displayValue(const Json &value, const QString &key);
/// The record's value under `key`; null when it has none.
[[nodiscard]] const Json &valueOf(const Json &record, const QString &key);

} // namespace generic_module
