/*
 * Keeps records of several kinds in memory and answers REST requests on them. answer() splits off
 * the query, has kindOf() pick the kind with the longest matching path, checks the body, and hands
 * over to onCollection(), onRecord() or onAction() by the number of path parts left. The hooks in
 * a kind's description shape its lists, new records, edits and actions, while the store numbers
 * new records and adds the operation id to the answers of changes. A kind must be added before its
 * requests arrive, since other paths get no answer.
 */
#include "demo_record_store.h"

namespace test_support {

namespace {

const std::string operationKey = "client_operation_id";

FakeResponse message(int status, const char *text)
{
    return FakeResponse::json(Json{{"message", text}}, status);
}

/// A change's answer, with the operation id it came with beside the data, as the tenant echoes it.
FakeResponse changed(Json answer, const QString &operationId, int status = 200)
{
    if (!operationId.isEmpty())
        answer[operationKey] = json::ss(operationId);
    return FakeResponse::json(answer, status);
}

// Eighteen digits always fit a qint64, so toLongLong() cannot overflow in the callers. A sign, a
// blank or an empty text fails here and finds no record; "007" passes and means 7.
bool isDecimal(const QString &text)
{
    return !text.isEmpty() && text.size() <= 18 && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

/// The body's fields that a record takes: everything but its id and the operation id.
std::vector<std::pair<std::string, Json>> recordFields(const Json &body)
{
    std::vector<std::pair<std::string, Json>> fields;
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (it.key() != "id" && it.key() != operationKey)
            fields.emplace_back(it.key(), it.value());
    }
    return fields;
}

} // namespace

Json DemoKind::inData(const std::vector<Json> &records, const QUrlQuery &)
{
    return Json{{"data", Json(records)}};
}

Json DemoKind::inDataItems(const std::vector<Json> &records, const QUrlQuery &)
{
    return Json{{"data", {{"items", Json(records)}}}};
}

Json DemoKind::inItems(const std::vector<Json> &records, const QUrlQuery &)
{
    return Json{{"items", Json(records)}};
}

void DemoRecordStore::add(DemoKind kind)
{
    std::erase_if(m_kinds, [&](const Kind &known) {
        return known.description.audience == kind.audience && known.description.name == kind.name;
    });
    Kind added;
    // The records move out before the description does, which leaves one live list, Kind::records.
    // With the two moves swapped, kind.records would no longer hold the samples.
    added.records = std::move(kind.records);
    added.description = std::move(kind);
    // New ids continue from the highest sample id, not from the count: six samples numbered 12
    // down to 7 make the next record 13.
    for (const Json &record : added.records)
        added.lastId = std::max(added.lastId, json::integerOf(record, "id"));
    m_kinds.push_back(std::move(added));
}

std::vector<Json> DemoRecordStore::records(const QString &audience, const QString &name) const
{
    for (const Kind &kind : m_kinds) {
        if (kind.description.audience == audience && kind.description.name == name)
            return kind.records;
    }
    return {};
}

bool DemoRecordStore::change(const QString &audience, const QString &name, qint64 id,
                             const std::function<void(Json &)> &edit)
{
    for (Kind &kind : m_kinds) {
        if (kind.description.audience != audience || kind.description.name != name)
            continue;
        for (Json &record : kind.records) {
            if (json::integerOf(record, "id") == id) {
                edit(record);
                return true;
            }
        }
    }
    return false;
}

QString DemoRecordStore::operationIdOf(const RecordedRequest &request)
{
    const QString header = QString::fromUtf8(request.header("Idempotency-Key")).trimmed();
    // The header wins over the body. A header of blanks trims to empty and gives way to the body;
    // when there is no JSON object either, that empty text is the answer.
    if (!header.isEmpty() || !request.json || !request.json->is_object())
        return header;
    return json::textOf(*request.json, operationKey).trimmed();
}

DemoRecordStore::Kind *DemoRecordStore::kindOf(const QString &path, QStringList *rest)
{
    Kind *found = nullptr;
    qsizetype foundLength = 0;
    for (Kind &kind : m_kinds) {
        const QString prefix =
            QLatin1Char('/') + kind.description.audience + QLatin1Char('/') + kind.description.name;
        // The longest prefix wins whatever the order of registration: "/staff/forms/1/submissions"
        // fits both "forms" and "forms/1/submissions" and goes to the second. A skipped kind
        // leaves *rest alone, so it belongs to the kind returned.
        if (prefix.size() <= foundLength || !path.startsWith(prefix))
            continue;
        // "/staff/tasks/5/complete" leaves "5" and "complete". A trailing slash, as in
        // "/staff/tasks/", leaves one empty part, which is handled as a record id and not as the
        // collection.
        if (path.size() == prefix.size()) {
            *rest = {};
        } else if (path[prefix.size()] == QLatin1Char('/')) {
            *rest = path.mid(prefix.size() + 1).split(QLatin1Char('/'));
        } else {
            continue; // "/staff/tasksx" is not "/staff/tasks"
        }
        found = &kind;
        foundLength = prefix.size();
    }
    return found;
}

std::optional<FakeResponse> DemoRecordStore::answer(const RecordedRequest &request)
{
    const QString path = request.apiPath.section(QLatin1Char('?'), 0, 0);
    const QUrlQuery query(request.apiPath.section(QLatin1Char('?'), 1));
    QStringList rest;
    Kind *kind = kindOf(path, &rest);
    // Deeper paths ("/staff/tasks/5/complete") are actions of their own, not the record's.
    if (!kind || rest.size() > 2 || (rest.size() == 2 && !kind->description.action))
        return std::nullopt;

    const QByteArray method = request.method.toUpper();
    const bool change = method != "GET" && method != "HEAD";
    const QString operationId = change ? operationIdOf(request) : QString();

    // A blank body counts as an empty object, so a DELETE or an action can come without one. A
    // body that is not a JSON object is refused before a handler can change anything.
    Json body = Json::object();
    if (!request.body.trimmed().isEmpty()) {
        if (!request.json || !request.json->is_object())
            return message(400, "La solicitud no es válida.");
        body = *request.json;
    }
    FakeResponse response = rest.isEmpty()     ? onCollection(*kind, method, query, body, operationId)
                            : rest.size() == 1 ? onRecord(*kind, method, rest.front(), body, operationId)
                                               : onAction(*kind, method, rest, body, operationId);
    return response;
}

FakeResponse DemoRecordStore::onCollection(Kind &kind, const QByteArray &method, const QUrlQuery &query,
                                           const Json &body, const QString &operationId)
{
    if (method == "GET")
        return FakeResponse::json(kind.description.list(kind.records, query));
    if (method != "POST")
        return message(405, "Método no permitido.");

    // The id and the operation id are removed here, so newRecord does not see them, and again
    // below, so its result cannot replace the id given by the store. A body with "id": 99 still
    // gets the next number.
    Json fields = Json::object();
    for (auto &[key, value] : recordFields(body))
        fields[key] = value;
    if (kind.description.newRecord)
        fields = kind.description.newRecord(fields);
    // The counter only grows, so the id of a deleted record is not given out again.
    Json record{{"id", ++kind.lastId}};
    for (auto &[key, value] : recordFields(fields))
        record[key] = value;
    kind.records.push_back(record);
    return changed(Json{{"data", record}}, operationId, 201);
}

FakeResponse DemoRecordStore::onRecord(Kind &kind, const QByteArray &method, const QString &idText,
                                       const Json &body, const QString &operationId)
{
    const auto found = isDecimal(idText) ? std::find_if(kind.records.begin(), kind.records.end(),
                                                        [id = idText.toLongLong()](const Json &record) {
                                                            return json::integerOf(record, "id") == id;
                                                        })
                                         : kind.records.end();
    // The method is judged before the search result, so an unsupported one gets 405 even when the
    // record does not exist.
    if (method != "GET" && method != "PUT" && method != "PATCH" && method != "DELETE")
        return message(405, "Método no permitido.");
    if (found == kind.records.end())
        return message(404, "Registro no encontrado.");

    if (method == "GET")
        return FakeResponse::json(Json{{"data", *found}});
    if (method == "DELETE") {
        // The erase invalidates found, so the answer is a message and not the record.
        kind.records.erase(found);
        return changed(Json{{"message", "Registro eliminado."}}, operationId);
    }
    // The app's forms send the fields they edit: PUT and PATCH both change only those.
    Json fields = Json::object();
    for (auto &[key, value] : recordFields(body))
        fields[key] = value;
    // changedFields reworks the sent fields before the merge, and edited sees the whole record
    // after it. Fields that were not sent keep their values, and the merge cannot touch the id.
    if (kind.description.changedFields)
        fields = kind.description.changedFields(fields);
    for (auto &[key, value] : recordFields(fields))
        (*found)[key] = value;
    if (kind.description.edited)
        kind.description.edited(*found);
    return changed(Json{{"data", *found}}, operationId);
}

FakeResponse DemoRecordStore::onAction(Kind &kind, const QByteArray &method, const QStringList &rest,
                                       const Json &body, const QString &operationId)
{
    const QString &idText = rest.front();
    const auto found = isDecimal(idText) ? std::find_if(kind.records.begin(), kind.records.end(),
                                                        [id = idText.toLongLong()](const Json &record) {
                                                            return json::integerOf(record, "id") == id;
                                                        })
                                         : kind.records.end();
    if (found == kind.records.end())
        return message(404, "Registro no encontrado.");
    // The action gets the stored record itself, so its changes last. It also judges the method:
    // there is no 405 here, and an action that returns none ends as a 404.
    std::optional<Json> answer = kind.description.action(*found, rest.at(1), method, body);
    if (!answer)
        return message(404, "Ruta no encontrada");
    return changed(std::move(*answer), operationId);
}

} // namespace test_support
