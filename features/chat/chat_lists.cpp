/*
 * Flattens chat channels, topics and messages into rows that QML lists read by role name.
 * `channelEntry` and `topicEntry` both build a `ChatEntryRow`, so the same list model can show
 * either; each `roles()` table then says how a role's value is taken from its row.
 */
#include "chat_lists.h"

const RowRoles<ChatEntryRow> &ChatEntryRow::roles()
{
    // The entries stand in the order of `ChatEntryListModel::Role`; keep the two in step when
    // adding a role.
    static const RowRoles<ChatEntryRow> table{
        fieldRole("entryId", &ChatEntryRow::id),
        fieldRole("icon", &ChatEntryRow::icon),
        fieldRole("title", &ChatEntryRow::title),
        fieldRole("subtitle", &ChatEntryRow::subtitle),
        fieldRole("count", &ChatEntryRow::count),
        {"countText", [](const ChatEntryRow &row) { return QVariant(QString::number(row.count)); }},
        {"showsCount", [](const ChatEntryRow &row) { return QVariant(row.count >= 1); }},
    };
    return table;
}

QString channelTag(const ChatChannel &channel)
{
    return QStringLiteral("# ") + (channel.slug.isEmpty() ? channel.name : channel.slug);
}

ChatEntryRow channelEntry(const ChatChannel &channel)
{
    // "team" and unknown kinds keep this icon; the matches below are exact, case included.
    QString icon = QStringLiteral("tag");
    if (channel.channelKind == QLatin1String("client"))
        icon = QStringLiteral("groups");
    else if (channel.channelKind == QLatin1String("ai"))
        icon = QStringLiteral("auto_awesome");
    else if (channel.channelKind == QLatin1String("ops"))
        icon = QStringLiteral("hub");
    // The fields are filled by position, so swapping two of the three texts would still compile.
    return {channel.id, icon, channelTag(channel), channel.name, channel.unreadCount};
}

ChatEntryRow topicEntry(const ChatTopic &topic)
{
    const QString status =
        topic.status == QLatin1String("resolved") ? QStringLiteral("Resuelto") : QStringLiteral("Abierto");
    return {topic.id, QStringLiteral("topic"), topic.title, status, topic.unreadCount};
}

const RowRoles<ChatMessageRow> &ChatMessageRow::roles()
{
    static const RowRoles<ChatMessageRow> table{
        {"bodyText", [](const ChatMessageRow &row) { return QVariant(row.message.bodyText); }},
        {"actorName", [](const ChatMessageRow &row) { return QVariant(row.message.actorName); }},
        fieldRole("own", &ChatMessageRow::own),
        {"references",
         [](const ChatMessageRow &row) {
             // `label()` falls back to a word for the type, so a reference without a label still
             // gives its chip a text.
             QVariantList labels;
             for (const ChatReference &reference : row.message.references)
                 labels.append(reference.label());
             return QVariant(labels);
         }},
    };
    return table;
}
