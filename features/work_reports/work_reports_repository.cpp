/*
 * Builds the request bodies of the module's actions and runs them as coroutines. The public
 * actions pass through the static helpers: listOf and send are built on call, which makes the
 * request and unwraps "data" from the answer. Reads return objects, while send drops the answer,
 * so saves and deliveries report success just by finishing without an exception. No state is kept
 * between calls, and the helpers take their arguments by value, so a running request does not
 * depend on the repository object or the caller's variables.
 */
#include "work_reports_repository.h"

#include "core/network/module_request.h"

namespace {

// Adds the file's three keys to a body that already holds its ids, so both kinds of upload name
// them alike. The content must arrive already encoded as base64; nothing is encoded here.
void putFile(Json &body, const QString &fileName, const QString &mimeType, const QString &base64)
{
    body["filename"] = json::ss(fileName);
    body["mime_type"] = json::ss(mimeType);
    body["content_base64"] = json::ss(base64);
}

} // namespace

// "data" goes out as an array whatever comes in: null or object answers become an empty array.
// Plan 7, assignment 12 and null answers give plan_id 7, assignment_id 12 and data [].
Json WorkReportsRepository::answersBody(qint64 planId, qint64 assignmentId, Json answers)
{
    Json body = Json::object();
    body["plan_id"] = planId;
    body["assignment_id"] = assignmentId;
    body["data"] = answers.is_array() ? std::move(answers) : Json::array();
    return body;
}

// Places the report's own fields beside the template id, at the top level of the body, rather than
// nesting them. Fields that are not an object are skipped, which leaves the template id and
// "data".
Json WorkReportsRepository::freeReportBody(qint64 templateId, const Json &fields, Json answers)
{
    Json body = Json::object();
    body["template_id"] = templateId;
    if (fields.is_object())
        for (const auto &[key, value] : fields.items())
            body[key] = value;
    // Set after the fields are copied, so a field that is itself named "data" cannot displace the
    // answers.
    body["data"] = answers.is_array() ? std::move(answers) : Json::array();
    return body;
}

// Gives the path on its own. The requests below do not go through it: call hands the module key
// and the action separately to requestModuleAction.
QString WorkReportsRepository::actionPath(const QString &moduleKey, const QString &action)
{
    return path_encoding::moduleQueryPath(moduleKey, action, {});
}

// The common end of the actions here. The parameters are values because the coroutine may suspend,
// and references to a caller's temporaries would dangle by the time it resumes. There is no catch,
// so a failed request reaches whoever awaits the task.
QCoro::Task<Json> WorkReportsRepository::call(SessionData session, QString method, QString moduleKey,
                                              QString action, std::optional<Json> body,
                                              std::optional<QString> operationId)
{
    auto request = requestModuleAction(std::move(session), std::move(method), std::move(moduleKey),
                                       std::move(action), {}, std::move(body), std::move(operationId));
    const Json answer = co_await std::move(request);
    // The pointer refers to the local answer, so the object is copied into the result before that
    // answer goes away with the coroutine.
    const Json *data = json::member(answer, "data");
    if (data && data->is_object())
        co_return Json(*data);
    // An answer without a "data" object still counts as success. Callers receive {} and cannot
    // tell it from an object that was really empty.
    co_return Json::object();
}

// Since call yields {} when "data" is not an object, the lookup of the key then runs on an empty
// object instead of failing on another type.
QCoro::Task<std::vector<Json>> WorkReportsRepository::listOf(SessionData session, QString moduleKey, QString action,
                                                             std::string key)
{
    auto request = call(std::move(session), QStringLiteral("GET"), std::move(moduleKey), std::move(action));
    const Json data = co_await std::move(request);
    co_return json::objectsOf(data, key);
}

// Awaits the request just for its completion or its exception; the returned data is discarded.
QCoro::Task<> WorkReportsRepository::send(SessionData session, QString moduleKey, QString action, Json body,
                                          std::optional<QString> operationId)
{
    auto request = call(std::move(session), QStringLiteral("POST"), std::move(moduleKey), std::move(action),
                        std::move(body), std::move(operationId));
    co_await std::move(request);
}

QCoro::Task<std::vector<Json>> WorkReportsRepository::dashboard(SessionData session, QString moduleKey) const
{
    return listOf(std::move(session), std::move(moduleKey), QStringLiteral("dashboard"), "items");
}

// A read sent as POST, with the plan id in the body. The result may be {}, so a caller has to
// check for the members it needs.
QCoro::Task<Json> WorkReportsRepository::task(SessionData session, QString moduleKey, qint64 planId) const
{
    Json body = Json::object();
    body["plan_id"] = planId;
    return call(std::move(session), QStringLiteral("POST"), std::move(moduleKey), QStringLiteral("task"),
                std::move(body));
}

QCoro::Task<std::vector<Json>> WorkReportsRepository::freeTemplates(SessionData session, QString moduleKey) const
{
    return listOf(std::move(session), std::move(moduleKey), QStringLiteral("free_templates"), "templates");
}

QCoro::Task<std::vector<Json>> WorkReportsRepository::freeReports(SessionData session, QString moduleKey) const
{
    return listOf(std::move(session), std::move(moduleKey), QStringLiteral("free_reports"), "reports");
}

// Passes no operation id, unlike a delivery: the default of send leaves it unset, so a draft goes
// out without an idempotency key.
QCoro::Task<> WorkReportsRepository::saveDraft(SessionData session, QString moduleKey, qint64 planId,
                                               qint64 assignmentId, Json answers) const
{
    return send(std::move(session), std::move(moduleKey), QStringLiteral("save_draft"),
                answersBody(planId, assignmentId, std::move(answers)));
}

// The operation id comes from the caller and is forwarded as it is. A retry of the same delivery
// must bring the same id, since none is created or remembered here.
QCoro::Task<> WorkReportsRepository::submitDelivery(SessionData session, QString moduleKey, qint64 planId,
                                                    qint64 assignmentId, Json answers,
                                                    QString operationId) const
{
    return send(std::move(session), std::move(moduleKey), QStringLiteral("submit_delivery"),
                answersBody(planId, assignmentId, std::move(answers)), std::move(operationId));
}

Json WorkReportsRepository::attachmentBody(qint64 planId, qint64 assignmentId, const QString &fileName,
                                           const QString &mimeType, const QString &base64)
{
    Json body = Json::object();
    body["plan_id"] = planId;
    body["assignment_id"] = assignmentId;
    putFile(body, fileName, mimeType, base64);
    return body;
}

Json WorkReportsRepository::freeAttachmentBody(qint64 templateId, const QString &fileName,
                                               const QString &mimeType, const QString &base64)
{
    Json body = Json::object();
    body["template_id"] = templateId;
    putFile(body, fileName, mimeType, base64);
    return body;
}

// Not a coroutine itself: the body is built from the strings before the task is returned, so the
// references taken by attachmentBody end within this call. The caller gets the server's data
// object back, which send would have dropped.
QCoro::Task<Json> WorkReportsRepository::uploadAttachment(SessionData session, QString moduleKey,
                                                          qint64 planId, qint64 assignmentId,
                                                          QString fileName, QString mimeType, QString base64,
                                                          QString operationId) const
{
    return call(std::move(session), QStringLiteral("POST"), std::move(moduleKey),
                QStringLiteral("upload_attachment"),
                attachmentBody(planId, assignmentId, fileName, mimeType, base64), std::move(operationId));
}

QCoro::Task<Json> WorkReportsRepository::uploadFreeAttachment(SessionData session, QString moduleKey,
                                                              qint64 templateId, QString fileName,
                                                              QString mimeType, QString base64,
                                                              QString operationId) const
{
    return call(std::move(session), QStringLiteral("POST"), std::move(moduleKey),
                QStringLiteral("upload_free_attachment"),
                freeAttachmentBody(templateId, fileName, mimeType, base64), std::move(operationId));
}

// The fields are only read while the body is built, whereas the answers are moved into it.
QCoro::Task<> WorkReportsRepository::submitFreeReport(SessionData session, QString moduleKey,
                                                      qint64 templateId, Json fields, Json answers,
                                                      QString operationId) const
{
    return send(std::move(session), std::move(moduleKey), QStringLiteral("submit_free_report"),
                freeReportBody(templateId, fields, std::move(answers)), std::move(operationId));
}
