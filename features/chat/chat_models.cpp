/*
 * Builds the chat's value types from server JSON, filling gaps with defaults; a channel or topic
 * is kept even when its id falls back to 0. `ChatMessage::fromJson` goes deepest: it passes the
 * mentions through `chat_json::items` and `ChatReference::fromJson`, then filters what comes out.
 * Rights are read through `permission`, which denies unless told otherwise.
 */
#include "chat_models.h"

namespace {

/// A right is granted only by the JSON true inside the object "permissions"; the text "true",
/// 1 or a missing object grant nothing.
bool permission(const Json &object, std::string_view key)
{
    const Json *permissions = json::member(object, "permissions");
    // The tests run left to right: the pointer is checked before it is used, and `isTrue` is asked
    // only about an object.
    return permissions && permissions->is_object() && json::isTrue(*permissions, key);
}

} // namespace

namespace chat_json {

std::vector<Json> items(const Json &value)
{
    return value.is_array() ? json::objects(value) : std::vector<Json>{};
}

} // namespace chat_json

ChatChannel ChatChannel::fromJson(const Json &object)
{
    ChatChannel channel;
    channel.id = json::integerOf(object, "id", 0);
    // The default replaces only an absent value; an empty text that `optionalTextOf` returns would
    // stay empty.
    channel.name = json::optionalTextOf(object, "name").value_or(QStringLiteral("Canal"));
    channel.slug = json::textOf(object, "slug");
    channel.channelKind = json::optionalTextOf(object, "channel_kind").value_or(QStringLiteral("team"));
    channel.unreadCount = json::integerOf(object, "unread_count", 0);
    channel.canCreateTopic = permission(object, "can_create_topic");
    return channel;
}

ChatTopic ChatTopic::fromJson(const Json &object)
{
    ChatTopic topic;
    topic.id = json::integerOf(object, "id", 0);
    topic.title = json::optionalTextOf(object, "title").value_or(QStringLiteral("Conversación"));
    topic.status = json::optionalTextOf(object, "status").value_or(QStringLiteral("open"));
    topic.unreadCount = json::integerOf(object, "unread_count", 0);
    topic.canPost = permission(object, "can_post");
    return topic;
}

QString ChatReference::label() const
{
    // The server's label wins over the type. A "budget" with an empty label reads "Presupuesto",
    // and a type not listed below reads "Referencia".
    if (!entityLabel.isEmpty())
        return entityLabel;
    if (entityType == QLatin1String("task"))
        return QStringLiteral("Tarea");
    if (entityType == QLatin1String("note"))
        return QStringLiteral("Nota");
    if (entityType == QLatin1String("budget"))
        return QStringLiteral("Presupuesto");
    if (entityType == QLatin1String("calendar_event"))
        return QStringLiteral("Agenda");
    return QStringLiteral("Referencia");
}

ChatReference ChatReference::fromJson(const Json &object)
{
    ChatReference reference;
    reference.entityType = json::textOf(object, "entity_type");
    reference.entityId = json::integerOf(object, "entity_id", 0);
    reference.entityLabel =
        json::optionalTextOf(object, "label").value_or(json::textOf(object, "entity_label"));
    return reference;
}

ChatMessage ChatMessage::fromJson(const Json &object)
{
    ChatMessage message;
    message.bodyText = json::textOf(object, "body_text");
    const Json *actor = json::member(object, "actor");
    // Without an actor object the struct's defaults stand: id 0 and "Usuario". An actor that lacks
    // only a name keeps its own id beside "Usuario".
    if (actor && actor->is_object()) {
        message.actorId = json::integerOf(*actor, "id", 0);
        message.actorName = json::optionalTextOf(*actor, "name").value_or(QStringLiteral("Usuario"));
    }
    if (const Json *mentions = json::member(object, "mentions")) {
        for (const Json &mention : chat_json::items(*mentions)) {
            // Parsing comes first because gaps show up as id 0 or an empty type, which the test
            // below then catches. A "task" with id 7 is kept; a "user" with id 7 or a "task" with
            // id 0 is dropped. The type and id later form the request path in
            // `ChatRepository::referencePath`, so both must be usable.
            ChatReference reference = ChatReference::fromJson(mention);
            // People are mentioned too; only entities become references.
            if (reference.entityId > 0 && !reference.entityType.isEmpty() &&
                reference.entityType != QLatin1String("user"))
                message.references.push_back(std::move(reference));
        }
    }
    return message;
}
