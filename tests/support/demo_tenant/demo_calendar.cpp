/*
 * Answers agenda list, detail and creation requests with JSON held in memory. The samples are
 * rebuilt around the current time on each read, while posted events are kept in m_created and
 * joined to them, so list and detail work from the same items. An id is written "event:7" inside
 * an item and "event/7" in a path.
 */
#include "demo_calendar.h"

#include <QRegularExpression>

namespace test_support {

namespace {

/// Local time without a zone, as the tenant writes it.
std::string at(const QDateTime &now, int days, int hour, int minute)
{
    const QDateTime value(now.date().addDays(days), QTime(hour, minute), Qt::LocalTime);
    return value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
}

// The kind is null or an object with one pair, whose key names the field to set: {"event_type",
// "call"} fills event_type. A null kind or an absent start leaves its key out instead of writing
// null.
Json item(const char *id, const char *title, Json kind, std::optional<std::string> start, const char *place)
{
    Json entry = Json::object();
    entry["id"] = id;
    entry["title"] = title;
    if (!kind.is_null())
        entry[kind.begin().key()] = kind.begin().value();
    if (start)
        entry["start_at"] = *start;
    entry["location"] = place;
    return entry;
}

} // namespace

DemoCalendar::DemoCalendar(std::function<QDateTime()> now) : m_now(std::move(now)) {}

std::vector<Json> DemoCalendar::items() const
{
    // Read once, so the samples share one day even if midnight passes while the list is built.
    const QDateTime now = m_now();
    std::vector<Json> list{
        item("task:15", "Enviar la oferta revisada a Ferretería López", Json{{"type", "task"}}, at(now, -1, 17, 0),
             "Oficina"),
        item("event:7", "Reunión de seguimiento con Panadería Sol", Json{{"type", "Reunión"}}, at(now, 0, 9, 5),
             "Avenida de la Paz 3, Getafe"),
        item("event:8", "Llamada al proveedor de tóner", Json{{"event_type", "call"}}, at(now, 1, 11, 30), ""),
        item("event:9", "Cita en el taller de Talleres Soria", Json{{"type", "booking"}}, at(now, 2, 16, 0),
             "Polígono Sur, nave 4"),
        item("event:10", "Formación interna del CRM", Json(), at(now, 5, 10, 0), "Sala de reuniones"),
        item("task:16", "Revisar el inventario del almacén", Json{{"type", "tarea"}}, std::nullopt, "Almacén"),
    };
    list.insert(list.end(), m_created.begin(), m_created.end());
    return list;
}

const Json *DemoCalendar::find(const QString &id, const std::vector<Json> &items) const
{
    for (const Json &entry : items) {
        if (json::textOf(entry, "id") == id)
            return &entry;
    }
    return nullptr;
}

std::optional<FakeResponse> DemoCalendar::answer(const RecordedRequest &request)
{
    const QString path = request.apiPath;
    // The question mark is required, but the query is not read: any date range gets the full list.
    if (request.method == "GET" && path.startsWith(QLatin1String("/staff/calendar?")))
        return FakeResponse::json(Json{{"items", items()}});
    if (request.method == "POST" && path == QLatin1String("/staff/calendar")) {
        if (!request.json || json::textOf(*request.json, "title").trimmed().isEmpty())
            return FakeResponse::json(Json{{"message", "El título es obligatorio."}}, 422);
        Json created = *request.json;
        created.erase("client_operation_id");
        // Replaces any id the body sent. The counter starts at 40, so the first created event is
        // event:41, clear of the samples.
        created["id"] = "event:" + std::to_string(++m_lastEvent);
        m_created.push_back(created);
        return FakeResponse::json(Json{{"data", created}}, 201);
    }
    static const QRegularExpression detail(
        QRegularExpression::anchoredPattern(QStringLiteral("/staff/calendar/(task|event)/(\\d{1,9})")));
    const QRegularExpressionMatch match = detail.match(path);
    if (request.method != "GET" || !match.hasMatch())
        return std::nullopt;
    // Kept in a named variable because find() returns a pointer into this vector.
    const std::vector<Json> all = items();
    const Json *found = find(match.captured(1) + QLatin1Char(':') + match.captured(2), all);
    if (!found)
        return FakeResponse::json(Json{{"message", "Registro no encontrado."}}, 404);
    Json record = *found;
    record["description"] = "Elemento de la agenda de demostración.";
    return FakeResponse::json(Json{{"data", record}});
}

} // namespace test_support
