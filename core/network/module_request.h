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

/// One call of a server-defined module's action through `CrmApi::requestJson`: the decoded
/// answer whole (each module reads "data" its own way). Failures pass through unchanged.
[[nodiscard]] QCoro::Task<Json> requestModuleAction(SessionData session, QString method, QString moduleKey,
                                                    QString action, ModuleQuery query = {},
                                                    std::optional<Json> body = std::nullopt);
