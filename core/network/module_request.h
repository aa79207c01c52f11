#pragma once

#include "core/models/json.h"
#include "core/models/session_data.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>
#include <vector>

/// The query of a module action: text pairs, sent in the order they were put in.
using ModuleQuery = std::vector<std::pair<QString, QString>>;

namespace path_encoding {

/// `moduleRequestPath` followed by "?" and the pairs as key "=" value, both form-encoded,
/// joined by "&"; no "?" when the query has no pairs.
[[nodiscard]] QString moduleQueryPath(const QString &moduleKey, const QString &action, const ModuleQuery &query);

} // namespace path_encoding

/// One choice a module's answer offers: the value sent back and the label shown.
struct ModuleOption
{
    QString value;
    QString label;

    friend bool operator==(const ModuleOption &, const ModuleOption &) = default;
};

/// The object elements of a list as options: "value" as text, "label" as text or else the
/// value; an element without a value is dropped, and so is anything that is no list.
[[nodiscard]] std::vector<ModuleOption> moduleOptions(const Json &list);

/// One call of a server-defined module's action through `CrmApi::requestJson`: the decoded
/// answer whole (each module reads "data" its own way). Failures pass through unchanged.
/// A change carries `operationId` as its operation id when given.
[[nodiscard]] QCoro::Task<Json> requestModuleAction(SessionData session, QString method, QString moduleKey,
                                                    QString action, ModuleQuery query = {},
                                                    std::optional<Json> body = std::nullopt,
                                                    std::optional<QString> operationId = std::nullopt);

/// `requestModuleAction`, then the answer's "data" when it is an object, else the answer whole
/// (how the workshop and the vehicle capture read their actions).
[[nodiscard]] QCoro::Task<Json> requestModuleData(SessionData session, QString method, QString moduleKey,
                                                  QString action, ModuleQuery query = {},
                                                  std::optional<Json> body = std::nullopt,
                                                  std::optional<QString> operationId = std::nullopt);
