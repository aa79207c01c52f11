/*
 * Loads, creates and edits notes over the CRM API, with a device copy to read from and an outbox
 * for creations made without a connection. A load decodes the server's rows, stores those rows,
 * then puts the waiting creations in front; when the server cannot be reached, the same merge runs
 * on the stored rows. A creation that cannot reach the server is queued with the body and
 * operation id of the failed attempt. Edits have no such second path, so their failures go to the
 * caller.
 */
#include "notes_repository.h"

#include "core/network/crm_api.h"
#include "core/network/crm_api_exception.h"

namespace {

// Decides whether `load` and `create` may go on offline. Other kinds of failure are rethrown
// there, so a request the server refused is neither hidden behind old data nor queued.
bool unreachable(const CrmApiException &e)
{
    return e.kind() == CrmApiErrorKind::network || e.kind() == CrmApiErrorKind::timeout;
}

/// The rows of a list answer: "items" whenever it is there and not null, else "data".
std::vector<Json> maps(const Json &answer)
{
    // Only a missing or null "items" gives way to "data". An empty "items" array still wins, so
    // the result is then no rows even if "data" has some.
    const Json *items = json::member(answer, "items");
    const Json *list = items && !items->is_null() ? items : json::member(answer, "data");
    if (!list || !list->is_array())
        return {};
    return json::objects(*list);
}

std::vector<Note> decode(const std::vector<Json> &rows)
{
    std::vector<Note> notes;
    for (const Json &row : rows) {
        Note note = Note::fromJson(row);
        // `Note::fromJson` reads a missing id as 0, the id that pending notes carry, so rows
        // without a positive id are dropped.
        if (note.id > 0)
            notes.push_back(std::move(note));
    }
    return notes;
}

QString bodyText(const Json &body, const char *key, const QString &fallback)
{
    return json::optionalTextOf(body, key).value_or(fallback);
}

/// The creations waiting in the outbox as pending notes, held ones included, before `notes`.
QCoro::Task<std::vector<Note>> mergePending(MutationOutbox outbox, SessionData session,
                                            std::vector<Note> notes)
{
    const std::vector<PendingMutation> entries = co_await outbox.list(session);
    std::vector<Note> merged;
    for (const PendingMutation &entry : entries) {
        // Method and route together mark a note creation; entries for other routes, such as queued
        // tasks, are passed over.
        if (entry.method != QLatin1String("POST") || entry.route != NotesRepository::createRoute())
            continue;
        // These keys must stay the ones `createBody` writes, or a waiting note would show the
        // fallback texts.
        merged.push_back(Note::pending(bodyText(entry.body, "title", QStringLiteral("Nota sin título")),
                                       bodyText(entry.body, "content", QString()),
                                       bodyText(entry.body, "category", QStringLiteral("General")),
                                       entry.localState()));
    }
    merged.insert(merged.end(), std::make_move_iterator(notes.begin()), std::make_move_iterator(notes.end()));
    co_return merged;
}

} // namespace

NotesRepository::NotesRepository(CachedCollectionStore cache, MutationOutbox outbox)
    : m_cache(std::move(cache)), m_outbox(std::move(outbox))
{}

QCoro::Task<CachedCollectionLoad<Note>> NotesRepository::load(SessionData session) const
{
    // Copies: the task may outlive a repository made for one call.
    const CachedCollectionStore cache = m_cache;
    const MutationOutbox outbox = m_outbox;
    // The handler only sets this flag, because C++ does not allow `co_await` inside a catch block;
    // the offline work follows after it.
    bool fallBack = false;
    try {
        const Json answer = co_await CrmApi::requestJson(session, QStringLiteral("GET"), listPath());
        std::vector<Json> rows = maps(answer);
        std::vector<Note> notes = decode(rows);
        // The undecoded rows are stored, and before the merge, so pending creations do not enter
        // the device copy. Decoding has to come first, as the rows are moved away here.
        co_await cache.write(session, collectionName(), std::move(rows));
        auto merging = mergePending(outbox, session, std::move(notes));
        CachedCollectionLoad<Note> load;
        load.items = co_await std::move(merging);
        co_return load;
    } catch (const CrmApiException &e) {
        if (!unreachable(e))
            throw;
        fallBack = true;
    }
    Q_ASSERT(fallBack);
    const std::optional<CachedCollectionSnapshot> copy =
        co_await cache.readSnapshot(session, collectionName());
    // Without a device copy this stays empty and the load holds just the pending creations, still
    // marked as coming from the cache.
    std::vector<Note> kept;
    if (copy)
        kept = decode(copy->items);
    // Bound first: g++ 12 frees a conditional's temporary twice inside a co_await expression.
    auto merging = mergePending(outbox, session, std::move(kept));
    CachedCollectionLoad<Note> load;
    load.fromCache = true;
    load.items = co_await std::move(merging);
    if (copy)
        load.savedAt = copy->savedAt;
    co_return load;
}

QCoro::Task<std::vector<Note>> NotesRepository::list(SessionData session) const
{
    // Going through `load` means that a plain list also refreshes the device copy and can fall
    // back on it.
    auto loading = load(std::move(session));
    CachedCollectionLoad<Note> loaded = co_await std::move(loading);
    co_return std::move(loaded.items);
}

Json NotesRepository::createBody(const QString &title, const QString &content,
                                 const std::vector<qint64> &assigneeIds, std::optional<qint64> clientId,
                                 std::optional<qint64> prospectId)
{
    // Starts as an array so that a note shared with nobody sends an empty list.
    Json ids = Json::array();
    for (const qint64 id : assigneeIds)
        ids.push_back(id);
    Json body = {{"title", json::ss(title)},
                 {"content", json::ss(content)},
                 {"category", "General"},
                 {"assignee_ids", std::move(ids)}};
    // An id of 0 or below counts as no link, and its key is left out of the body.
    if (clientId && *clientId > 0)
        body["client_id"] = *clientId;
    if (prospectId && *prospectId > 0)
        body["prospect_id"] = *prospectId;
    return body;
}

QCoro::Task<Note> NotesRepository::create(SessionData session, QString title, QString content,
                                          std::vector<qint64> assigneeIds, std::optional<qint64> clientId,
                                          std::optional<qint64> prospectId, QString operationId) const
{
    const MutationOutbox outbox = m_outbox;
    // Built once, so the queued entry repeats exactly what the online attempt sent.
    const Json body = createBody(title, content, assigneeIds, clientId, prospectId);
    // One id for the online attempt and the queued entry: a replay of a creation the server did
    // commit is then seen as a repeat, not a second note.
    if (operationId.isEmpty())
        operationId = CrmApi::newClientOperationId();
    bool queue = false;
    try {
        const Json answer =
            co_await CrmApi::requestJson(session, QStringLiteral("POST"), createRoute(), body, operationId);
        const Json *data = json::member(answer, "data");
        // This exception is caught by the handler below, but its kind is not one `unreachable`
        // accepts, so it is rethrown and nothing is queued: the server did answer.
        if (!data || !data->is_object())
            throw CrmApiException(QStringLiteral("El CRM no devolvió la nota creada."),
                                  CrmApiErrorKind::invalidResponse);
        co_return Note::fromJson(*data);
    } catch (const CrmApiException &e) {
        if (!unreachable(e))
            throw;
        queue = true;
    }
    Q_ASSERT(queue);
    const PendingMutation entry = co_await outbox.enqueue(session, body, createRoute(), operationId);
    // The category repeats the fixed one in `createBody`, so the note looks the same when a later
    // load rebuilds it from the outbox.
    co_return Note::pending(title, content, QStringLiteral("General"), entry.localState());
}

QCoro::Task<Json> NotesRepository::update(SessionData session, Note note) const
{
    Json ids = Json::array();
    for (const NoteAssignee &assignee : note.assignees) {
        // An id of 0 is what an assignee read without an id gets; ids 4, 0 and 9 are sent as 4 and
        // 9.
        if (assignee.id > 0)
            ids.push_back(assignee.id);
    }
    const Json body = {{"title", json::ss(note.title)},
                       {"content", json::ss(note.content)},
                       {"category", json::ss(note.category)},
                       {"assignee_ids", std::move(ids)}};
    co_return co_await CrmApi::requestJson(std::move(session), QStringLiteral("PUT"),
                                           QStringLiteral("/staff/notes/") + QString::number(note.id), body);
}
