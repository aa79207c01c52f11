#pragma once

#include "chat_models.h"
#include "core/presentation/row_list_model.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// One card of the channel or topic list.
struct ChatEntryRow
{
    qint64 id = 0;
    QString icon;
    QString title;
    QString subtitle;
    qint64 count = 0;

    [[nodiscard]] qint64 key() const { return id; }
    static const RowRoles<ChatEntryRow> &roles();
    bool operator==(const ChatEntryRow &) const = default;
};

/// The cards of a channel or topic list. Roles: `entryId`, `icon`, `title`, `subtitle`,
/// `count`, `countText` and `showsCount` (a count below 1 shows a chevron instead).
class ChatEntryListModel : public VANTELIA_ROW_LIST_MODEL(ChatEntryRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role { IdRole = firstRole, IconRole, TitleRole, SubtitleRole, CountRole, CountTextRole, ShowsCountRole };

    using RowListModel::RowListModel;
};

/// The card of a channel: its icon by kind, "# " and its slug (its name when the slug is
/// empty), its name below and its unread count.
[[nodiscard]] ChatEntryRow channelEntry(const ChatChannel &channel);
/// The card of a topic: its title, "Resuelto" or "Abierto" and its unread count.
[[nodiscard]] ChatEntryRow topicEntry(const ChatTopic &topic);
/// "# " and the slug, or the name when the slug is empty.
[[nodiscard]] QString channelTag(const ChatChannel &channel);

/// One bubble of a conversation; rows are told apart by their place.
struct ChatMessageRow
{
    int index = 0;
    ChatMessage message;
    bool own = false;

    [[nodiscard]] int key() const { return index; }
    static const RowRoles<ChatMessageRow> &roles();
    bool operator==(const ChatMessageRow &) const = default;
};

/// The bubbles of a conversation. Roles: `bodyText`, `actorName`, `own` (the user's own, drawn
/// at the right without the name) and `references` (a list of labels, one chip each).
class ChatMessageListModel : public VANTELIA_ROW_LIST_MODEL(ChatMessageRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role { BodyTextRole = firstRole, ActorNameRole, OwnRole, ReferencesRole };

    using RowListModel::RowListModel;
};

/// The chat's fixed texts and colours.
struct ChatLabels
{
    Q_GADGET
    QML_VALUE_TYPE(chatLabels)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString noChannels MEMBER noChannels CONSTANT)
    Q_PROPERTY(QString noTopics MEMBER noTopics CONSTANT)
    Q_PROPERTY(QString noMessages MEMBER noMessages CONSTANT)
    Q_PROPERTY(QString noPermission MEMBER noPermission CONSTANT)
    Q_PROPERTY(QString composerHint MEMBER composerHint CONSTANT)
    Q_PROPERTY(QString send MEMBER send CONSTANT)
    Q_PROPERTY(QString newTopic MEMBER newTopic CONSTANT)
    /// The blue of icons, counts and authors' names.
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT)
    /// The fill of the user's own bubbles.
    Q_PROPERTY(QColor ownBubble MEMBER ownBubble CONSTANT)

public:
    QString title = QStringLiteral("Chat");
    QString subtitle = QStringLiteral("Canales y conversaciones operativas.");
    QString noChannels = QStringLiteral("No hay canales disponibles para esta cuenta.");
    QString noTopics = QStringLiteral("No hay conversaciones abiertas en este canal.");
    QString noMessages = QStringLiteral("Aún no hay mensajes en esta conversación.");
    QString noPermission = QStringLiteral("No tienes permiso para publicar en esta conversación.");
    QString composerHint = QStringLiteral("Escribe un mensaje");
    QString send = QStringLiteral("Enviar");
    QString newTopic = QStringLiteral("Nuevo tema");
    QColor accent = QColor(0x72, 0xB7, 0xD3);
    QColor ownBubble = QColor(0x04, 0x13, 0x2D);
};
