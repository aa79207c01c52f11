/*
 * Builds notes from the server's JSON and from creations still waiting in the outbox. Both paths
 * fill the same struct, and `localState` is what makes the pill show a waiting state instead of
 * the category. The accent colour is worked out apart from that, from words in the category first
 * and from the id when none of them match.
 */
#include "note.h"

#include "core/theme/status_colors.h"

#include <cstdlib>

NoteAssignee NoteAssignee::fromJson(const Json &object)
{
    NoteAssignee assignee;
    assignee.id = json::integerOf(object, "id", 0);
    assignee.name = json::optionalTextOf(object, "name").value_or(QStringLiteral("Usuario"));
    return assignee;
}

Note Note::fromJson(const Json &object)
{
    Note note;
    note.id = json::integerOf(object, "id", 0);
    note.title = json::optionalTextOf(object, "title").value_or(QStringLiteral("Nota sin título"));
    note.content = json::textOf(object, "content");
    note.category = json::optionalTextOf(object, "category").value_or(QStringLiteral("General"));
    // A missing "assignees", or one that is not an array, leaves the list empty and the note is
    // still read.
    if (const Json *assignees = json::member(object, "assignees"); assignees && assignees->is_array()) {
        for (const Json &assignee : json::objects(*assignees))
            note.assignees.push_back(NoteAssignee::fromJson(assignee));
    }
    return note;
}

Note Note::pending(QString title, QString content, QString category, LocalMutationState state)
{
    Note note;
    note.title = std::move(title);
    note.content = std::move(content);
    note.category = std::move(category);
    note.localState = std::move(state);
    return note;
}

QString Note::pillText() const
{
    if (localState)
        return localState->requiresReview ? QStringLiteral("Revisión necesaria")
                                          : QStringLiteral("Pendiente de envío");
    return category;
}

QColor noteColor(const QString &category, qint64 id)
{
    const QString c = category.toLower();
    // The order decides mixed categories: "Proyecto urgente" is red, as this test comes first.
    if (c.contains(QLatin1String("urgente")) || c.contains(QLatin1String("importante")))
        return status_colors::red();
    if (c.contains(QLatin1String("idea")) || c.contains(QLatin1String("proyecto")))
        return status_colors::amber();
    static const QRgb cycle[] = {status_colors::blueRgb, status_colors::greenRgb, 0xFFBF9DE8};
    // The absolute value of the lowest id would overflow; its remainder is taken first.
    const qint64 position = std::llabs(id % 3);
    // Id 7 leaves 1 and gives green; id -5 leaves -2, so position 2 and the third colour.
    return QColor::fromRgb(cycle[position]);
}
