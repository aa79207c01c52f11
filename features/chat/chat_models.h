#pragma once

#include "core/models/json.h"

#include <QString>

#include <vector>

/// One chat channel as listed by the chat's bootstrap call.
struct ChatChannel
{
    qint64 id = 0;
    /// "Canal" when the server gave none.
    QString name = QStringLiteral("Canal");
    QString slug;
    /// "team", "client", "ai", "ops" … ("team" when the server gave none).
    QString channelKind = QStringLiteral("team");
    qint64 unreadCount = 0;
    /// Only the JSON true under "permissions"."can_create_topic" allows it.
    bool canCreateTopic = false;

    [[nodiscard]] static ChatChannel fromJson(const Json &object);
    friend bool operator==(const ChatChannel &, const ChatChannel &) = default;
};

/// One topic (conversation) of a channel.
struct ChatTopic
{
    qint64 id = 0;
    /// "Conversación" when the server gave none.
    QString title = QStringLiteral("Conversación");
    /// "open" when the server gave none.
    QString status = QStringLiteral("open");
    qint64 unreadCount = 0;
    /// Only the JSON true under "permissions"."can_post" allows it.
    bool canPost = false;

    [[nodiscard]] static ChatTopic fromJson(const Json &object);
    friend bool operator==(const ChatTopic &, const ChatTopic &) = default;
};

/// A CRM entity a message mentions (a task, a note, a budget, an agenda event …).
struct ChatReference
{
    QString entityType;
    qint64 entityId = 0;
    /// "label", or "entity_label" when "label" is missing or null.
    QString entityLabel;

    /// The label shown: `entityLabel`, else a word for the entity's type.
    [[nodiscard]] QString label() const;

    [[nodiscard]] static ChatReference fromJson(const Json &object);
    friend bool operator==(const ChatReference &, const ChatReference &) = default;
};

/// One message of a topic.
struct ChatMessage
{
    QString bodyText;
    /// 0 when the message names no author.
    qint64 actorId = 0;
    /// "Usuario" when the message names no author.
    QString actorName = QStringLiteral("Usuario");
    /// The entities mentioned, in order; mentions of people and mentions without a type or a
    /// positive id are left out.
    std::vector<ChatReference> references;

    [[nodiscard]] static ChatMessage fromJson(const Json &object);
    friend bool operator==(const ChatMessage &, const ChatMessage &) = default;
};

/// What the bootstrap and channel calls answer: both lists, in the order received.
struct ChatSnapshot
{
    std::vector<ChatChannel> channels;
    std::vector<ChatTopic> topics;
};

/// One topic with its messages, in the order received.
struct ChatConversation
{
    ChatTopic topic;
    std::vector<ChatMessage> messages;
};

namespace chat_json {
/// The object elements of a list value, in order; no element is dropped for its id and
/// nothing is sorted. Any other value gives none.
[[nodiscard]] std::vector<Json> items(const Json &value);
} // namespace chat_json
