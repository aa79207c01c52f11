/*
 * Sends the chat's requests and turns their answers into the chat's types. Each call builds its
 * path under `root`, awaits `CrmApi::requestJson` and parses the answer. Lists may be missing and
 * then come out empty, but a single object that a call depends on goes through `requiredObject`,
 * which throws. The two `snapshot` calls share `snapshotOf`, since their answers are read the same
 * way.
 */
#include "chat_repository.h"

#include "core/network/crm_api.h"
#include "core/network/crm_api_exception.h"
#include "core/network/path_encoding.h"

namespace {

const QString root = QStringLiteral("/staff/talvora");

ChatSnapshot snapshotOf(const Json &answer)
{
    ChatSnapshot snapshot;
    if (const Json *channels = json::member(answer, "channels")) {
        for (const Json &item : chat_json::items(*channels))
            snapshot.channels.push_back(ChatChannel::fromJson(item));
    }
    if (const Json *topics = json::member(answer, "topics")) {
        for (const Json &item : chat_json::items(*topics))
            snapshot.topics.push_back(ChatTopic::fromJson(item));
    }
    return snapshot;
}

/// The answer's object under `key`; an invalid answer with `message` when there is none.
const Json &requiredObject(const Json &answer, std::string_view key, const char *message)
{
    // The result refers into `answer`, so the caller must keep that value alive while using it; a
    // temporary would leave the reference dangling.
    const Json *value = json::member(answer, key);
    if (!value || !value->is_object())
        throw CrmApiException(QString::fromUtf8(message), CrmApiErrorKind::invalidResponse);
    return *value;
}

// These are UTF-8 bytes, which `requiredObject` decodes with `fromUtf8`; a Latin-1 conversion
// would garble "ó".
const char noConversation[] = "El CRM no devolvió la conversación de Talvora.";
const char noMessage[] = "El CRM no devolvió el mensaje de Talvora.";
const char noReference[] = "El CRM no devolvió la referencia.";
const char noCreatedTopic[] = "El CRM no devolvió la conversación creada.";

} // namespace

// Bodies are built outside the coroutines: g++ 12 refuses string literals in braced JSON there.
Json ChatRepository::messageBody(const QString &text)
{
    return Json{{"message", json::ss(text)}};
}

Json ChatRepository::topicBody(qint64 channelId, const QString &title)
{
    // Channel 5 with the title "Pedidos" gives {"channel_id": 5, "title": "Pedidos"}.
    return Json{{"channel_id", channelId}, {"title", json::ss(title)}};
}

QString ChatRepository::messagesPath(qint64 topicId)
{
    // Topic 12 gives "/staff/talvora/topics/12/messages".
    return root + QStringLiteral("/topics/") + QString::number(topicId) + QStringLiteral("/messages");
}

QString ChatRepository::topicsPath()
{
    return root + QStringLiteral("/topics");
}

QCoro::Task<ChatSnapshot> ChatRepository::snapshot(SessionData session) const
{
    // The session is a by-value parameter, so the coroutine owns its copy across the suspension
    // and can move it on, this being its last use.
    const Json answer = co_await CrmApi::requestJson(std::move(session), QStringLiteral("GET"),
                                                     root + QStringLiteral("/bootstrap"));
    co_return snapshotOf(answer);
}

QCoro::Task<ChatSnapshot> ChatRepository::snapshot(SessionData session, qint64 channelId) const
{
    const QString path = root + QStringLiteral("/channels/") + QString::number(channelId) + QStringLiteral("/topics");
    const Json answer = co_await CrmApi::requestJson(std::move(session), QStringLiteral("GET"), path);
    co_return snapshotOf(answer);
}

QCoro::Task<ChatConversation> ChatRepository::topic(SessionData session, qint64 topicId) const
{
    const QString path = root + QStringLiteral("/topics/") + QString::number(topicId);
    const Json answer = co_await CrmApi::requestJson(std::move(session), QStringLiteral("GET"), path);
    ChatConversation conversation;
    // The topic is required and read first, so an answer without it throws before any message is
    // parsed. A missing "messages" list just gives an empty conversation.
    conversation.topic =
        ChatTopic::fromJson(requiredObject(answer, "topic", noConversation));
    if (const Json *messages = json::member(answer, "messages")) {
        for (const Json &item : chat_json::items(*messages))
            conversation.messages.push_back(ChatMessage::fromJson(item));
    }
    co_return conversation;
}

QCoro::Task<ChatMessage> ChatRepository::sendMessage(SessionData session, QString text, qint64 topicId,
                                                     QString operationId) const
{
    // `operationId` is passed on as received and none is made here, so a repeat of the same send
    // must bring the same id to be recognised as one.
    const Json answer = co_await CrmApi::requestJson(std::move(session), QStringLiteral("POST"),
                                                     messagesPath(topicId), messageBody(text), operationId);
    co_return ChatMessage::fromJson(requiredObject(answer, "message", noMessage));
}

QString ChatRepository::referencePath(const ChatReference &reference)
{
    // Encoding keeps a "/" inside the type from adding a path segment. The id is a number and
    // needs none.
    return root + QStringLiteral("/references/") + path_encoding::encodePathSegment(reference.entityType) +
           QLatin1Char('/') + QString::number(reference.entityId);
}

QCoro::Task<Json> ChatRepository::reference(SessionData session, ChatReference reference) const
{
    const Json answer =
        co_await CrmApi::requestJson(std::move(session), QStringLiteral("GET"), referencePath(reference));
    // The record is copied out because `requiredObject` refers into `answer`, which is destroyed
    // when this coroutine ends.
    co_return Json(requiredObject(answer, "data", noReference));
}

QCoro::Task<ChatTopic> ChatRepository::createTopic(SessionData session, qint64 channelId, QString title,
                                                   QString operationId) const
{
    const Json answer = co_await CrmApi::requestJson(std::move(session), QStringLiteral("POST"), topicsPath(),
                                                     topicBody(channelId, title), operationId);
    // By this point the server has answered the POST, so an exception for a missing "topic" does
    // not prove that no topic was created.
    co_return ChatTopic::fromJson(requiredObject(answer, "topic", noCreatedTopic));
}
