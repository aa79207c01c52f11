/*
 * Supplies what the vehicle-capture tests share: the module and session that screens are built
 * from, and readers for what the fake CRM recorded. Modules are made from "id:METHOD" strings and
 * go through StaffMobileModule::fromJson, so a test can allow the whole list or leave one
 * operation out. On the reading side, requestsTo() picks one test's requests by its base path, and
 * sent() strips the operation id so that bodies of different requests can be compared.
 */
#pragma once

#include "core/models/json.h"
#include "core/models/session_data.h"
#include "core/models/staff_mobile_module.h"
#include "tests/support/fake_crm.h"

#include <QStringList>
#include <QUrl>

#include <vector>

namespace vehicle_capture_test {

inline const QString base = QStringLiteral("/staff/modules/captacion/");

inline QString path(const char *action)
{
    return base + QString::fromLatin1(action);
}

/// Every operation of the module, as "id:METHOD".
inline QStringList allOperations()
{
    return {QStringLiteral("board:GET"),
            QStringLiteral("detail:GET"),
            QStringLiteral("new_schema:GET"),
            QStringLiteral("activity_schema:GET"),
            QStringLiteral("duplicate_check:POST"),
            QStringLiteral("duplicate_confirm:POST"),
            QStringLiteral("create:POST"),
            QStringLiteral("update_status:POST"),
            QStringLiteral("claim:POST"),
            QStringLiteral("transfer_request:POST"),
            QStringLiteral("contact_create:POST"),
            QStringLiteral("followup_create:POST"),
            QStringLiteral("followup_complete:POST")};
}

/// A vehicle-capture module allowing `operations` ("detail:GET" …).
inline StaffMobileModule moduleWith(const QStringList &operations = allOperations())
{
    // The text before the first colon is the id and the rest is the one method: "detail:GET"
    // becomes {"id":"detail","methods":["GET"]}.
    Json list = Json::array();
    for (const QString &operation : operations)
        list.push_back(Json{{"id", json::ss(operation.section(QLatin1Char(':'), 0, 0))},
                            {"methods", Json::array({json::ss(operation.section(QLatin1Char(':'), 1))})}});
    return StaffMobileModule::fromJson(Json{{"slug", "captacion"},
                                            {"title", "Captación"},
                                            {"screen_type", "vehicle_capture_v1"},
                                            {"operations", list}});
}

/// Every operation but `left`.
inline StaffMobileModule moduleWithout(const QString &left)
{
    QStringList operations = allOperations();
    // Compares whole strings, so `left` needs its method too: "claim:POST" takes the operation
    // out, while "claim" alone would leave the list as it was.
    operations.removeAll(left);
    return moduleWith(operations);
}

inline SessionData sessionAt(const QString &crmUrl)
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = crmUrl;
    s.email = QStringLiteral("ana@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("staff");
    return s;
}

/// A body without the operation id the API client adds.
inline Json sent(const test_support::RecordedRequest &request)
{
    // A request without a JSON body counts as an empty object, and erasing an absent key does
    // nothing.
    Json body = request.json.value_or(Json::object());
    body.erase("client_operation_id");
    return body;
}

inline Json parsed(std::string_view text)
{
    return json::parse(text).value();
}

/// The requests of one test (under `crmUrl`) to `apiPath`, query left aside.
inline std::vector<test_support::RecordedRequest> requestsTo(const test_support::FakeCrm &fake,
                                                             const QString &crmUrl, const QString &apiPath)
{
    // The closing slash keeps tests apart: a base ending in /t1 gives a prefix ending in /t1/,
    // which a target under /t10/ does not start with.
    const QByteArray prefix = QUrl(crmUrl).path().toUtf8() + '/';
    // An empty `apiPath` takes whatever was requested under the prefix.
    std::vector<test_support::RecordedRequest> mine;
    for (const test_support::RecordedRequest &request : fake.requests())
        if (request.target.startsWith(prefix) &&
            (apiPath.isEmpty() || request.apiPath.section(QLatin1Char('?'), 0, 0) == apiPath))
            mine.push_back(request);
    return mine;
}

} // namespace vehicle_capture_test
