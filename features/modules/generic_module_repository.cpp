/*
 * Maps a module's list and save operations onto CRM requests, and reads and formats the values
 * that come back. list() and save() both go through call(), which builds the path and unwraps the
 * answer; each then looks for its rows or record in what is left. The coroutines take their
 * arguments by value, so they do not depend on the caller's objects while suspended.
 */
#include "generic_module_repository.h"

#include "core/network/crm_api.h"
#include "core/network/crm_api_exception.h"
#include "core/network/path_encoding.h"
#include "core/presentation/ui_text.h"

#include <cmath>

namespace {

/// The object under "first", else under "second" when "first" is missing or null.
const Json *firstPresent(const Json &answer, std::string_view first, std::string_view second)
{
    const Json *value = json::member(answer, first);
    if (!value || value->is_null())
        value = json::member(answer, second);
    // May be a null pointer or point to a JSON null, so callers test both the pointer and the
    // type.
    return value;
}

} // namespace

namespace generic_module {

// The result refers into `record`, which must outlive it; a missing key gives a shared static null
// instead.
const Json &valueOf(const Json &record, const QString &key)
{
    static const Json none;
    const Json *value = json::member(record, json::ss(key));
    return value ? *value : none;
}

QString displayValue(const Json &value, const QString &key)
{
    // Only floating-point JSON is formatted here: 3.0 shows as "3" and 2.5 as "2.50". Integers and
    // other types go to UiText.
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isfinite(number) && number == std::trunc(number))
            return QString::number(number, 'f', 0);
        return QString::number(number, 'f', 2);
    }
    return UiText::value(key, value);
}

} // namespace generic_module

QCoro::Task<Json> GenericModuleRepository::call(SessionData session, QString method, QString slug,
                                                QString operation, std::optional<Json> body,
                                                std::optional<QString> operationId)
{
    const QString path = path_encoding::moduleRequestPath(slug, operation);
    auto request = CrmApi::requestJson(std::move(session), std::move(method), path, std::move(body),
                                       std::move(operationId));
    Json answer = co_await std::move(request);
    // {"data": {"items": []}} is reduced to the inner object, while {"data": []} stays whole,
    // which is why list() also looks under "data".
    if (const Json *data = json::member(answer, "data"); data && data->is_object())
        co_return Json(*data);
    co_return answer;
}

QCoro::Task<std::vector<Json>> GenericModuleRepository::list(SessionData session, StaffMobileModule module) const
{
    // Without a list or the right to GET, no request is made and the result is empty rather than
    // an error.
    if (!module.list || !module.allows(module.list->operation, QStringLiteral("GET")))
        co_return std::vector<Json>{};
    auto request = call(std::move(session), QStringLiteral("GET"), module.slug, module.list->operation);
    const Json result = co_await std::move(request);
    const Json *rows = firstPresent(result, "items", "data");
    if (!rows || !rows->is_array())
        co_return std::vector<Json>{};
    co_return json::objects(*rows);
}

QString GenericModuleRepository::savePath(const StaffMobileModule &module)
{
    // The same path that call() builds for a save, so the submission is tied to the real request.
    return module.form ? path_encoding::moduleRequestPath(module.slug, module.form->saveOperation)
                       : QString();
}

QCoro::Task<Json> GenericModuleRepository::save(SessionData session, StaffMobileModule module, Json values,
                                                QString operationId) const
{
    const std::optional<QString> method =
        module.form ? module.methodFor(module.form->saveOperation) : std::optional<QString>();
    // No request is sent in this case; the exception reaches the caller when it awaits the task.
    if (!method)
        throw CrmApiException(invalidContractMessage(), CrmApiErrorKind::invalidResponse);
    auto request = call(std::move(session), *method, module.slug, module.form->saveOperation,
                        std::move(values), std::move(operationId));
    const Json result = co_await std::move(request);
    const Json *saved = firstPresent(result, "item", "data");
    // An answer without a record still counts as saved and yields an empty object.
    if (saved && saved->is_object())
        co_return Json(*saved);
    co_return Json::object();
}
