/*
 * Builds the path of a module action, sends the request through `CrmApi` and reads the JSON
 * answer. `requestModuleData` rests on `requestModuleAction`, which gets its path from
 * `moduleQueryPath`; `moduleOptions` works apart, on a list already received. No state is kept
 * between calls, and nothing is caught here, so a failure reaches whoever awaits the task.
 */
#include "module_request.h"

#include "crm_api.h"
#include "path_encoding.h"

namespace path_encoding {

QString moduleQueryPath(const QString &moduleKey, const QString &action, const ModuleQuery &query)
{
    QString path = moduleRequestPath(moduleKey, action);
    // Becomes "&" after the first pair: ("q", "a b"), ("n", "1&2") give "?q=a+b&n=1%262". Repeated
    // keys are all sent.
    QChar separator = QLatin1Char('?');
    for (const auto &[key, value] : query) {
        path += separator + formEncode(key) + QLatin1Char('=') + formEncode(value);
        separator = QLatin1Char('&');
    }
    return path;
}

} // namespace path_encoding

// Parameters are taken by value so that the coroutine's frame owns them while it is suspended.
QCoro::Task<Json> requestModuleAction(SessionData session, QString method, QString moduleKey, QString action,
                                      ModuleQuery query, std::optional<Json> body,
                                      std::optional<QString> operationId)
{
    const QString path = path_encoding::moduleQueryPath(moduleKey, action, query);
    auto request = CrmApi::requestJson(std::move(session), std::move(method), path, std::move(body),
                                       std::move(operationId));
    co_return co_await std::move(request);
}

QCoro::Task<Json> requestModuleData(SessionData session, QString method, QString moduleKey, QString action,
                                    ModuleQuery query, std::optional<Json> body,
                                    std::optional<QString> operationId)
{
    auto request =
        requestModuleAction(std::move(session), std::move(method), std::move(moduleKey), std::move(action),
                            std::move(query), std::move(body), std::move(operationId));
    Json answer = co_await std::move(request);
    const Json *data = json::member(answer, "data");
    // {"data":{"id":5}} gives {"id":5}, but {"data":[5]} comes back whole, "data" key included.
    if (data && data->is_object())
        co_return Json(*data);
    co_return answer;
}

std::vector<ModuleOption> moduleOptions(const Json &list)
{
    std::vector<ModuleOption> options;
    for (const Json &element : json::objects(list)) {
        ModuleOption option;
        option.value = json::textOf(element, "value");
        // Checked before the label is read, so a label alone makes no option; duplicate values
        // stay.
        if (option.value.isEmpty())
            continue;
        option.label = json::optionalTextOf(element, "label").value_or(option.value);
        options.push_back(std::move(option));
    }
    return options;
}
