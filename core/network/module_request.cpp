#include "module_request.h"

#include "crm_api.h"
#include "path_encoding.h"

namespace path_encoding {

QString moduleQueryPath(const QString &moduleKey, const QString &action, const ModuleQuery &query)
{
    QString path = moduleRequestPath(moduleKey, action);
    QChar separator = QLatin1Char('?');
    for (const auto &[key, value] : query) {
        path += separator + formEncode(key) + QLatin1Char('=') + formEncode(value);
        separator = QLatin1Char('&');
    }
    return path;
}

} // namespace path_encoding

QCoro::Task<Json> requestModuleAction(SessionData session, QString method, QString moduleKey, QString action,
                                      ModuleQuery query, std::optional<Json> body)
{
    const QString path = path_encoding::moduleQueryPath(moduleKey, action, query);
    auto request = CrmApi::requestJson(std::move(session), std::move(method), path, std::move(body));
    co_return co_await std::move(request);
}
