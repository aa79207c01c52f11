#pragma once

#include "core/models/session_data.h"
#include "core/services/cached_collection_store.h"
#include "core/services/mutation_outbox.h"
#include "note.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

/// The staff's notes: the list with its device copy "notes", creations that wait in the outbox
/// without a connection, and edits (online only). Stateless; screens construct it freely.
class NotesRepository
{
public:
    NotesRepository(CachedCollectionStore cache, MutationOutbox outbox);

    [[nodiscard]] static QString listPath() { return QStringLiteral("/staff/notes?limit=100"); }
    [[nodiscard]] static QString createRoute() { return QStringLiteral("/staff/notes"); }
    [[nodiscard]] static QString collectionName() { return QStringLiteral("notes"); }

    /// The notes, pending creations first. The device copy stands in only when the list cannot be
    /// reached (no connection, time-out); every other failure propagates.
    [[nodiscard]] QCoro::Task<CachedCollectionLoad<Note>> load(SessionData session) const;
    /// The items of `load`.
    [[nodiscard]] QCoro::Task<std::vector<Note>> list(SessionData session) const;
    /// The created note, or a pending one (nobody shared with) when the creation was queued. The
    /// online attempt and the queued entry carry `operationId` (see `SubmissionOperationId`), a
    /// new one when it is empty.
    [[nodiscard]] QCoro::Task<Note> create(SessionData session, QString title, QString content,
                                           std::vector<qint64> assigneeIds = {},
                                           std::optional<qint64> clientId = std::nullopt,
                                           std::optional<qint64> prospectId = std::nullopt,
                                           QString operationId = {}) const;
    /// The creation's body.
    [[nodiscard]] static Json createBody(const QString &title, const QString &content,
                                         const std::vector<qint64> &assigneeIds,
                                         std::optional<qint64> clientId, std::optional<qint64> prospectId);
    /// Sends the note's title, content, category and the ids of its assignees above 0; the answer
    /// as decoded. Nothing is queued.
    [[nodiscard]] QCoro::Task<Json> update(SessionData session, Note note) const;

private:
    CachedCollectionStore m_cache;
    MutationOutbox m_outbox;
};
