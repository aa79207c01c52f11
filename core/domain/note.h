#pragma once

#include "core/models/json.h"
#include "core/services/mutation_outbox.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

/// A person a note is shared with.
struct NoteAssignee
{
    qint64 id = 0;
    /// "Usuario" when the server gave none.
    QString name;

    [[nodiscard]] static NoteAssignee fromJson(const Json &object);

    friend bool operator==(const NoteAssignee &, const NoteAssignee &) = default;
};

/// A staff note: a title and a body, with its category and the people it is shared with.
/// Every text is read through its text form; the defaults stand only for a missing or null value.
struct Note
{
    /// The server's id; 0 for a note whose creation still waits in the outbox.
    qint64 id = 0;
    /// "Nota sin título" when the server gave none; an empty title stays empty.
    QString title;
    QString content;
    /// "General" unless the server says otherwise.
    QString category = QStringLiteral("General");
    std::vector<NoteAssignee> assignees;
    /// Only on a note whose creation waits in the outbox.
    std::optional<LocalMutationState> localState = std::nullopt;

    [[nodiscard]] static Note fromJson(const Json &object);
    /// A note whose creation waits in the outbox: id 0 and nobody shared with.
    [[nodiscard]] static Note pending(QString title, QString content, QString category,
                                      LocalMutationState state);

    /// The text of its pill: the waiting state of a pending note, else the category.
    [[nodiscard]] QString pillText() const;

    friend bool operator==(const Note &, const Note &) = default;
};

/// A note's accent colour: red for "urgente" or "importante", amber for "idea" or "proyecto"
/// (tested in that order on the lower-cased category), else one of three by the id.
[[nodiscard]] QColor noteColor(const QString &category, qint64 id);
