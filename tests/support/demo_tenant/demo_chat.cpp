/*
 * Plays the chat backend from two in-memory lists, channels and topics, where each topic holds its
 * channel's id and its own messages. answer() cuts the path into segments and serves the reads
 * itself, while POST requests go to post(), which adds to the same topics that later reads return.
 * The permissions written into the sample JSON are also what post() enforces, so changing a flag
 * changes both what the app is told and what it may do. The channels stay as the constructor sets
 * them.
 */
#include "demo_chat.h"

#include "demo_record_store.h"

namespace test_support {

namespace {

Json channelJson(qint64 id, const char *name, const char *slug, const char *kind, int unread, bool canCreate)
{
    return Json{{"id", id},
                {"name", name},
                {"slug", slug},
                {"channel_kind", kind},
                {"unread_count", unread},
                {"permissions", {{"can_create_topic", canCreate}}}};
}

// post() reads the permissions with at(), which throws on a missing key, so a topic built any
// other way must carry them too.
Json topicJson(qint64 id, const char *title, const char *status, int unread, bool canPost)
{
    return Json{{"id", id},
                {"title", title},
                {"status", status},
                {"unread_count", unread},
                {"permissions", {{"can_post", canPost}}}};
}

// Without a label the key is left out, not set to null. Both forms occur in the samples: the
// mention of task 12 has a label, that of budget 14 has none.
Json mention(const char *type, qint64 id, const char *label = nullptr)
{
    Json value{{"entity_type", type}, {"entity_id", id}};
    if (label)
        value["label"] = label;
    return value;
}

Json message(qint64 actorId, const char *actorName, const char *body, Json mentions = Json::array())
{
    return Json{{"body_text", body}, {"actor", {{"id", actorId}, {"name", actorName}}}, {"mentions", mentions}};
}

/// The records a mention may open, by "type/id".
const QHash<QString, Json> &references()
{
    // Built on the first call and returned by reference, so iterators from separate calls belong
    // to the same hash. People have no entry: user/2 is mentioned in topic 11, but asking for it
    // gives 404.
    static const QHash<QString, Json> records{
        {QStringLiteral("task/12"),
         Json{{"id", 12},
              {"title", "Llamar a Talleres Soria"},
              {"description", "Confirmar la fecha de la visita técnica y el acceso al local."}}},
        {QStringLiteral("note/5"),
         Json{{"id", 5}, {"title", "Acta de la reunión de obra"}, {"content", "Se acuerda empezar por la cocina.\n"
                                                                             "Material pedido el lunes."}}},
        {QStringLiteral("budget/14"),
         Json{{"id", 14}, {"name", "Presupuesto 2026-014 · Reforma del local"},
              {"notes", "Pendiente de la firma del cliente."}}},
        {QStringLiteral("calendar_event/3"), Json{{"id", 3}, {"title", "Visita a Getafe (jueves 9:00)"}}},
        // A record without a title or text: the summary shows the chip's label alone.
        {QStringLiteral("task/13"), Json{{"id", 13}}},
    };
    return records;
}

} // namespace

DemoChat::DemoChat()
{
    // The unread counts are fixed numbers that agree with the topics below and must be kept so by
    // hand: channel 4 shows 5, from 3 in topic 41 and 2 in topic 42.
    m_channels = {
        channelJson(1, "Equipo de oficina", "equipo", "team", 2, true),
        channelJson(2, "Clientes", "clientes", "client", 0, true),
        channelJson(3, "Asistente Talvora", "", "ai", 1, false),
        channelJson(4, "Operaciones de campo", "operaciones", "ops", 5, true),
    };
    // An entry is the topic's JSON, the id of its channel and its messages, oldest first. An id
    // that matches no channel above would keep the topic out of the channel lists. Topic 31
    // refuses posts; 21 and 42 start without messages.
    m_topics = {
        {topicJson(11, "#obra Reforma del local de Soria", "open", 2, true), 1,
         {message(2, "Luis Romero", "Buenos días, ¿tenemos ya el presupuesto de la reforma?"),
          message(1, "Ana Martín", "Sí, está en la ficha. Te paso también la llamada pendiente.",
                  Json::array({mention("budget", 14), mention("task", 12, "Llamar a Talleres Soria"),
                               mention("user", 2, "Luis Romero")})),
          message(7, "Marta Gil", "Dejo el acta de la reunión por aquí.", Json::array({mention("note", 5)})),
          message(2, "Luis Romero", "Perfecto, lo apunto para la visita del jueves.",
                  Json::array({mention("calendar_event", 3), mention("task", 13)}))}},
        {topicJson(12, "Vacaciones de agosto", "resolved", 0, true), 1,
         {message(1, "Ana Martín", "Cuadrante cerrado, gracias a todos.")}},
        {topicJson(21, "#cliente Farmacia Centro: renovación", "open", 0, true), 2, {}},
        {topicJson(31, "Resumen semanal automático", "open", 1, false), 3,
         {message(0, "Talvora", "Esta semana: 4 tareas vencidas y 2 presupuestos pendientes de firma.",
                  Json::array({mention("budget", 14)}))}},
        {topicJson(41, "Ruta del martes", "open", 3, true), 4,
         {message(7, "Marta Gil", "El furgón sale a las 8 desde el almacén."),
          message(1, "Ana Martín", "Recibido.")}},
        {topicJson(42, "Incidencia en Getafe", "resolved", 2, true), 4, {}},
    };
    // New topics count on from here: the first gets id 101, clear of the sample ids 11 to 42.
    m_lastTopicId = 100;
}

Json DemoChat::channelsJson() const
{
    Json channels = Json::array();
    for (const Json &channel : m_channels)
        channels.push_back(channel);
    return channels;
}

const Json *DemoChat::channel(qint64 id) const
{
    for (const Json &channel : m_channels) {
        if (channel.at("id") == id)
            return &channel;
    }
    return nullptr;
}

// The pointer leads into m_topics, and adding a topic there can invalidate it, so use it before
// any push_back on that list.
DemoChat::Topic *DemoChat::topic(qint64 id)
{
    for (Topic &topic : m_topics) {
        if (topic.topic.at("id") == id)
            return &topic;
    }
    return nullptr;
}

std::optional<FakeResponse> DemoChat::answer(const RecordedRequest &request, qint64 userId, const QString &userName)
{
    const QString prefix = QStringLiteral("/staff/talvora/");
    const QString path = request.apiPath.section(QLatin1Char('?'), 0, 0);
    if (!path.startsWith(prefix))
        return std::nullopt;
    // The path "/staff/talvora/channels/1/topics" gives channels, 1 and topics. The routes below
    // check the number of segments before they index them.
    const QStringList parts = path.mid(prefix.size()).split(QLatin1Char('/'));
    const auto missing = [] { return FakeResponse::json(Json{{"message", "Ruta de Talvora no encontrada."}}, 404); };
    if (request.method == "POST") {
        // A request without JSON becomes an empty object, so it meets the ordinary refusals in
        // post() instead of reading an absent value.
        return post(parts, request.json.value_or(Json::object()), userId, userName);
    }
    if (request.method != "GET")
        return missing();
    // Bootstrap sends an empty topics array; the topics come channel by channel from the next
    // route.
    if (parts == QStringList{QStringLiteral("bootstrap")})
        return FakeResponse::json(Json{{"channels", channelsJson()}, {"topics", Json::array()}});
    if (parts.size() == 3 && parts[0] == QLatin1String("channels") && parts[2] == QLatin1String("topics")) {
        // Text that is no number converts to 0, an id no channel has, so it ends in the same 404
        // as an unknown channel.
        const qint64 id = parts[1].toLongLong();
        if (!channel(id))
            return missing();
        Json topics = Json::array();
        for (const Topic &topic : m_topics) {
            if (topic.channelId == id)
                topics.push_back(topic.topic);
        }
        return FakeResponse::json(Json{{"channel", *channel(id)}, {"topics", topics}});
    }
    if (parts.size() == 2 && parts[0] == QLatin1String("topics")) {
        Topic *found = topic(parts[1].toLongLong());
        if (!found)
            return missing();
        Json messages = Json::array();
        for (const Json &message : found->messages)
            messages.push_back(message);
        return FakeResponse::json(Json{{"topic", found->topic}, {"messages", messages}});
    }
    if (parts.size() == 3 && parts[0] == QLatin1String("references")) {
        // Looked up as text, without conversion to a number: task and 12 give the key task/12,
        // while 012 would find nothing.
        const auto record = references().constFind(parts[1] + QLatin1Char('/') + parts[2]);
        if (record == references().constEnd())
            return FakeResponse::json(Json{{"message", "La referencia ya no existe."}}, 404);
        return FakeResponse::json(Json{{"data", *record}});
    }
    return missing();
}

// Both creations check in the same order: the target exists (404), it allows the action (403), the
// trimmed text is not empty (422). An empty message to topic 31 therefore gets 403, not 422.
// Nothing is stored until the checks have passed.
FakeResponse DemoChat::post(const QStringList &parts, const Json &body, qint64 userId, const QString &userName)
{
    if (parts.size() == 3 && parts[0] == QLatin1String("topics") && parts[2] == QLatin1String("messages")) {
        Topic *found = topic(parts[1].toLongLong());
        if (!found)
            return FakeResponse::json(Json{{"message", "La conversación ya no existe."}}, 404);
        if (!json::isTrue(found->topic.at("permissions"), "can_post"))
            return FakeResponse::json(Json{{"message", "No puedes publicar en esta conversación."}}, 403);
        const QString text = json::textOf(body, "message").trimmed();
        if (text.isEmpty())
            return FakeResponse::json(Json{{"message", "El mensaje está vacío."}}, 422);
        // The author is the signed-in user passed by the caller, not taken from the body. Mentions
        // in the body are not read.
        Json sent{{"body_text", json::ss(text)},
                  {"actor", {{"id", userId}, {"name", json::ss(userName)}}},
                  {"mentions", Json::array()}};
        // Goes into the stored topic through the pointer, so the next read shows it last; the
        // unread counts do not change.
        found->messages.push_back(sent);
        return FakeResponse::json(Json{{"message", sent}}, 201);
    }
    if (parts == QStringList{QStringLiteral("topics")}) {
        // A body without channel_id falls back to 0, which matches no channel.
        const Json *into = channel(json::integerOf(body, "channel_id", 0));
        if (!into)
            return FakeResponse::json(Json{{"message", "El canal no existe."}}, 404);
        if (!json::isTrue(into->at("permissions"), "can_create_topic"))
            return FakeResponse::json(Json{{"message", "No puedes abrir temas en este canal."}}, 403);
        const QString title = json::textOf(body, "title").trimmed();
        if (title.isEmpty())
            return FakeResponse::json(Json{{"message", "Indica un asunto."}}, 422);
        // Starts without messages but open to posting, so a first message can follow at once. The
        // title is set afterwards because topicJson takes a C string.
        Topic created{topicJson(++m_lastTopicId, "", "open", 0, true), into->at("id").get<qint64>(), {}};
        created.topic["title"] = json::ss(title);
        m_topics.push_back(created);
        return FakeResponse::json(Json{{"topic", created.topic}}, 201);
    }
    return FakeResponse::json(Json{{"message", "Ruta de Talvora no encontrada."}}, 404);
}

} // namespace test_support
