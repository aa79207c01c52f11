#pragma once

#include "core/models/session_data.h"
#include "core/services/platform/preferences.h"

#include <QString>

#include <memory>
#include <optional>

/// A draft of the note editor as it was typed.
struct NoteDraft
{
    QString title;
    QString content;

    friend bool operator==(const NoteDraft &, const NoteDraft &) = default;
};

/// The note editor's drafts in the device's preferences: at most one per scope ("new", or
/// "edit_" and the note's id) and session, so a draft never lands in another user's or another
/// server's note of the same id. Each call reaches the preferences when it is made, so the calls
/// on one scope take effect in the order they were made: a late write never outlives a `clear`
/// issued after it. Saves come at every keystroke; the preferences coalesce their writes.
class NoteDraftStore
{
public:
    NoteDraftStore(std::shared_ptr<Preferences> preferences, const SessionData &session);

    /// The scope of a new note's editor, or of the editor of note `noteId`.
    [[nodiscard]] static QString scopeFor(std::optional<qint64> noteId);
    /// The preference keys of a scope's title and content for a session.
    [[nodiscard]] static QString titleKey(const SessionData &session, const QString &scope);
    [[nodiscard]] static QString contentKey(const SessionData &session, const QString &scope);

    /// The draft; a missing key reads as an empty text. Failures of the preferences propagate.
    [[nodiscard]] QCoro::Task<NoteDraft> load(QString scope) const;
    /// Writes both texts exactly as typed.
    [[nodiscard]] QCoro::Task<> save(QString scope, QString title, QString content) const;
    /// Removes both keys.
    [[nodiscard]] QCoro::Task<> clear(QString scope) const;

private:
    [[nodiscard]] QString prefix(const QString &scope) const;

    std::shared_ptr<Preferences> m_preferences;
    QString m_identity;
};
