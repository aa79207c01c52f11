#pragma once

#include "chat_models.h"
#include "core/models/session_data.h"

#include <qcoro/qcorotask.h>

/// The staff chat's requests, all under "/staff/talvora/". No device copy and no queue: every
/// call goes to the server, and its failures reach the caller as the API client raised them.
/// The chat reads its answers from the top level, the reference's "data" excepted. Stateless.
class ChatRepository
{
public:
    /// The channels (and any topics) of the bootstrap call.
    [[nodiscard]] QCoro::Task<ChatSnapshot> snapshot(SessionData session) const;
    /// The topics (and any channels) of one channel.
    [[nodiscard]] QCoro::Task<ChatSnapshot> snapshot(SessionData session, qint64 channelId) const;
    /// One topic with its messages; fails when the answer holds no "topic" object.
    [[nodiscard]] QCoro::Task<ChatConversation> topic(SessionData session, qint64 topicId) const;
    /// Posts `text` as it is (the screen trims it) and gives the message the server made.
    /// `operationId` is the send's idempotency key (see `SubmissionOperationId`), as for `createTopic`.
    [[nodiscard]] QCoro::Task<ChatMessage> sendMessage(SessionData session, QString text, qint64 topicId,
                                                       QString operationId) const;
    /// The mentioned entity's record, under the answer's "data".
    [[nodiscard]] QCoro::Task<Json> reference(SessionData session, ChatReference reference) const;
    /// Opens a topic titled `title` (sent as it is) in a channel.
    [[nodiscard]] QCoro::Task<ChatTopic> createTopic(SessionData session, qint64 channelId, QString title,
                                                     QString operationId) const;

    [[nodiscard]] static QString messagesPath(qint64 topicId);
    [[nodiscard]] static Json messageBody(const QString &text);
    [[nodiscard]] static QString topicsPath();
    [[nodiscard]] static Json topicBody(qint64 channelId, const QString &title);

    /// The path of a reference: its type comes from the server, so it goes in as one encoded segment.
    [[nodiscard]] static QString referencePath(const ChatReference &reference);
};
