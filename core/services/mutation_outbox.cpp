/*
 * Keeps unsent requests as one JSON list per session identity in secure storage and replays them
 * against the server. The public methods hand their arguments by value to static coroutines. A
 * list operation takes the identity's lock, loads the whole list and, when something has to
 * change, writes it back whole, so no list survives in memory between calls. `syncIn` holds a
 * second lock for the whole replay and calls those operations one at a time, which leaves the list
 * lock free while a request is out. Loading can fall back to a legacy key, and saving completes
 * that move.
 */
#include "mutation_outbox.h"

#include "core/models/iso_date_time.h"
#include "core/network/crm_api.h"
#include "keyed_locks.h"
#include "platform/storage_exception.h"

#include <QSet>

#include <algorithm>

namespace {

const QString staffAudience = QStringLiteral("staff");
// The closing slash is part of the test in `syncIn`: "/staff/x" passes, while "/staffing" and a
// bare "/staff" do not.
const QString staffScope = QStringLiteral("/staff/");
const QString outOfScopeError = QStringLiteral("Operación fuera del ámbito staff.");

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

std::optional<QString> LocalMutationState::shownError(const std::optional<QString> &error)
{
    if (!error)
        return std::nullopt;
    // Simplifying comes before measuring, so line breaks and runs of spaces do not use up the
    // limit. A text of 180 units is returned whole; one of 200 becomes its first 180 plus "…", or
    // its first 179 when unit 180 opens a surrogate pair.
    QString text = error->simplified();
    if (text.isEmpty())
        return std::nullopt;
    if (text.size() <= LocalMutationState::maxShownErrorLength)
        return text;
    qsizetype cut = LocalMutationState::maxShownErrorLength;
    // Never split a character that takes two UTF-16 units.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QStringLiteral("…");
}

namespace {

struct Decoded
{
    std::vector<PendingMutation> entries;
    bool lossy = false; ///< the text held something that did not make it into `entries`
};

// Skips what it cannot use instead of failing, and reports the loss through `lossy` so that `save`
// can copy the original text aside before overwriting it. An array holding the number 5 and one
// valid object gives one entry with `lossy` set; text that is no JSON array gives none, also with
// `lossy` set.
Decoded decode(const QString &text)
{
    Decoded result;
    const std::optional<Json> value = json::parse(text);
    if (!value || !value->is_array()) {
        result.lossy = true;
        return result;
    }
    for (const Json &element : *value) {
        if (!element.is_object()) {
            result.lossy = true;
            continue;
        }
        PendingMutation entry = PendingMutation::fromJson(element);
        // Without an id an entry could be neither matched nor discarded, and without a route it
        // could not be sent. Other odd values are replaced by defaults in `fromJson` and do not
        // count as loss.
        if (entry.operationId.isEmpty() || entry.route.isEmpty()) {
            result.lossy = true;
            continue;
        }
        result.entries.push_back(std::move(entry));
    }
    return result;
}

// An empty list is still written as an array, not as blank text. `load` relies on this: an emptied
// current key keeps it from turning to the legacy key again.
QString encode(const std::vector<PendingMutation> &entries)
{
    Json list = Json::array();
    for (const PendingMutation &entry : entries)
        list.push_back(entry.toJson());
    return json::dump(list);
}

bool isBlank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

} // namespace

QString LocalMutationState::description(const Clock &clock, const QTimeZone &zone) const
{
    // Both dates are taken in `zone` before they are compared, so "today" follows the viewer's
    // calendar and not UTC. For example, 23:30 UTC on 5 March 2024 in Madrid reads "06/03/2024 a
    // las 00:30", or "hoy a las 00:30" while it is still 6 March there.
    const QDateTime local = createdAt.toTimeZone(zone);
    const QString time = twoDigits(local.time().hour()) + QLatin1Char(':') + twoDigits(local.time().minute());
    const QDate date = local.date();
    const QString when = date == clock.now().toTimeZone(zone).date()
                             ? QStringLiteral("hoy a las ") + time
                             : twoDigits(date.day()) + QLatin1Char('/') + twoDigits(date.month()) +
                                   QLatin1Char('/') + QString::number(date.year()) +
                                   QStringLiteral(" a las ") + time;
    QString text =
        QStringLiteral("Guardado localmente ") + when +
        (requiresReview
             ? QStringLiteral(". Revisa el error en Sincronización; puedes descartar allí este cambio local.")
             : QStringLiteral(". Se enviará al recuperar conexión."));
    if (const std::optional<QString> error = LocalMutationState::shownError(lastError))
        text += QLatin1Char('\n') + *error;
    return text;
}

Json PendingMutation::toJson() const
{
    Json object = Json::object();
    object["operation_id"] = json::ss(operationId);
    object["method"] = json::ss(method);
    object["route"] = json::ss(route);
    object["body"] = body;
    // Stored in UTC with milliseconds, so the instant does not depend on the zone the device is in
    // when it is read back.
    object["created_at"] = json::ss(createdAt.toUTC().toString(Qt::ISODateWithMs));
    object["attempts"] = attempts;
    object["last_error"] = lastError ? Json(json::ss(*lastError)) : Json(nullptr);
    object["requires_review"] = requiresReview;
    return object;
}

PendingMutation PendingMutation::fromJson(const Json &object)
{
    PendingMutation entry;
    entry.operationId = json::textOf(object, "operation_id");
    const std::optional<QString> method = json::optionalTextOf(object, "method");
    entry.method = method && !method->isEmpty() ? *method : QStringLiteral("POST");
    entry.route = json::textOf(object, "route");
    const Json *body = json::member(object, "body");
    // `body` is always an object after reading: a missing one, or an array or plain value, becomes
    // an empty object.
    entry.body = body && body->is_object() ? *body : Json::object();
    const std::optional<IsoDateTime> created = IsoDateTime::parse(json::textOf(object, "created_at"));
    entry.createdAt = created ? created->toDateTime() : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    entry.attempts = json::integerOf(object, "attempts");
    entry.lastError = json::optionalTextOf(object, "last_error");
    entry.requiresReview = json::isTrue(object, "requires_review");
    return entry;
}

LocalMutationState PendingMutation::localState() const
{
    return {createdAt, lastError, requiresReview};
}

/// What one identity's storage holds, as read under its lock.
struct MutationOutbox::Stored
{
    std::vector<PendingMutation> entries;
    std::optional<QString> raw; ///< the text under the key, when there is any
    bool lossy = false;         ///< `raw` did not decode whole
    bool fromLegacy = false;    ///< `entries` come from the legacy key and are still to be moved
    // `save` needs the original legacy text to copy it aside when `legacyLossy` is set, because
    // the legacy key is removed afterwards.
    QString legacyRaw;
    bool legacyLossy = false;
};

MutationOutbox::MutationOutbox(std::shared_ptr<SecureStorage> storage, std::shared_ptr<Clock> clock)
    : m_storage(std::move(storage)), m_clock(std::move(clock))
{}

QString MutationOutbox::identityText(const QStringList &parts)
{
    return QString::fromLatin1(parts.join(QLatin1Char('|'))
                                   .toUtf8()
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString MutationOutbox::sessionIdentity(const SessionData &session)
{
    return identityText({session.destinationId, session.crmUrl, session.audience, QString::number(session.userId),
                         session.email});
}

// The destination, audience and user id are part of this key but not of the legacy one, so
// sessions that differ only in those have separate current lists and share one legacy list.
QString MutationOutbox::key(const SessionData &session)
{
    return QStringLiteral("outbox_v2_") + sessionIdentity(session);
}

QString MutationOutbox::legacyKey(const SessionData &session)
{
    return QStringLiteral("outbox_v1_") + identityText({session.crmUrl, session.email});
}

QString MutationOutbox::lockKey(const SessionData &session)
{
    // A staff identity may move the legacy list, which other destinations of the same address and
    // e-mail share: those identities take the legacy key's lock, which covers both keys.
    return session.audience == staffAudience ? legacyKey(session) : key(session);
}

QString MutationOutbox::recoveryKey(const QString &key, int index)
{
    return key + QStringLiteral(".corrupt") +
           (index > 1 ? QLatin1Char('.') + QString::number(index) : QString());
}

// The caller must hold the lock of `lockKey(session)` from here until its `save` has ended;
// otherwise another operation could write in between and have its change overwritten. Loading
// itself writes nothing: it only marks in the result what `save` still has to move or copy aside.
QCoro::Task<MutationOutbox::Stored> MutationOutbox::load(Storage storage, SessionData session)
{
    Stored stored;
    stored.raw = co_await storage->read(key(session));
    // Any text that is not blank settles the matter, even an empty list or one that does not
    // decode. The legacy key is read only while the current key holds nothing, so entries already
    // moved and then discarded do not come back from a legacy list whose removal failed.
    if (!isBlank(stored.raw)) {
        Decoded decoded = decode(*stored.raw);
        stored.entries = std::move(decoded.entries);
        stored.lossy = decoded.lossy;
        co_return stored;
    }
    if (session.audience != staffAudience)
        co_return stored;
    const std::optional<QString> legacy = co_await storage->read(legacyKey(session));
    if (isBlank(legacy))
        co_return stored;
    Decoded decoded = decode(*legacy);
    // A legacy list that reads as empty stays where it is, untouched.
    if (decoded.entries.empty())
        co_return stored;
    stored.entries = std::move(decoded.entries);
    stored.fromLegacy = true;
    stored.legacyRaw = *legacy;
    stored.legacyLossy = decoded.lossy;
    co_return stored;
}

// Looks for the first free recovery key, or one that already holds this same text. If ".corrupt"
// holds another text, ".corrupt.2" is tried next; finding `raw` there ends the search, so
// repeating an interrupted save makes no second copy.
QCoro::Task<> MutationOutbox::keepAside(Storage storage, QString key, QString raw)
{
    for (int index = 1;; ++index) {
        const QString aside = recoveryKey(key, index);
        const std::optional<QString> existing = co_await storage->read(aside);
        if (existing == raw)
            co_return;
        if (!existing) {
            co_await storage->write(aside, raw);
            co_return;
        }
    }
}

// The order of steps keeps the data on a crash or a storage exception: the undecodable original is
// copied first, then the new list is written, and the legacy key goes last. Stopping halfway may
// leave a duplicate in storage, but no entry is dropped before its new place has been written.
QCoro::Task<> MutationOutbox::save(Storage storage, SessionData session, std::vector<PendingMutation> entries,
                                   Stored from)
{
    const QString target = key(session);
    if (from.lossy && from.raw)
        co_await keepAside(storage, target, *from.raw);
    co_await storage->write(target, encode(entries));
    if (from.fromLegacy) {
        const QString legacy = legacyKey(session);
        if (from.legacyLossy)
            co_await keepAside(storage, legacy, from.legacyRaw);
        co_await storage->remove(legacy);
    }
}

QCoro::Task<PendingMutation> MutationOutbox::enqueue(SessionData session, Json body, QString route,
                                                     QString operationId) const
{
    PendingMutation entry;
    // Trimming only decides whether the id is blank. An id with spaces around it is queued exactly
    // as given, and `discard` has to be called with that same text, because ids are compared
    // exactly.
    entry.operationId = operationId.trimmed().isEmpty() ? CrmApi::newClientOperationId() : operationId;
    entry.method = QStringLiteral("POST");
    entry.route = std::move(route);
    entry.body = std::move(body);
    entry.createdAt = m_clock->now().toUTC();
    return enqueueIn(m_storage, std::move(session), std::move(entry));
}

QCoro::Task<PendingMutation> MutationOutbox::enqueueIn(Storage storage, SessionData session,
                                                       PendingMutation entry)
{
    const auto guard = co_await KeyedLocks::shared().lock(lockKey(session));
    Stored stored = co_await load(storage, session);
    // The entry already queued wins, with its own body, attempts and error, and nothing is
    // written. A legacy list found on this path is left for a later operation to move.
    for (const PendingMutation &queued : stored.entries) {
        if (queued.operationId == entry.operationId)
            co_return queued;
    }
    std::vector<PendingMutation> entries = stored.entries;
    entries.push_back(entry);
    co_await save(storage, session, std::move(entries), std::move(stored));
    co_return entry;
}

QCoro::Task<std::vector<PendingMutation>> MutationOutbox::list(SessionData session) const
{
    return listIn(m_storage, std::move(session));
}

QCoro::Task<std::vector<PendingMutation>> MutationOutbox::listIn(Storage storage, SessionData session)
{
    const auto guard = co_await KeyedLocks::shared().lock(lockKey(session));
    Stored stored = co_await load(storage, session);
    // A separate copy, because `stored` is moved into `save` and the entries are returned even
    // when that save throws.
    std::vector<PendingMutation> entries = stored.entries;
    if (stored.fromLegacy) {
        // A move that fails is tried again next time; the entries are still stored and shown.
        try {
            co_await save(storage, session, entries, std::move(stored));
        } catch (const StorageException &) {
        }
    }
    co_return entries;
}

QCoro::Task<std::vector<PendingMutation>> MutationOutbox::remove(Storage storage, SessionData session,
                                                                 QString operationId)
{
    const auto guard = co_await KeyedLocks::shared().lock(lockKey(session));
    Stored stored = co_await load(storage, session);
    std::vector<PendingMutation> entries;
    for (const PendingMutation &entry : stored.entries) {
        if (entry.operationId != operationId)
            entries.push_back(entry);
    }
    // With no match there is nothing to write, unless the list came from the legacy key: then it
    // is saved anyway, which completes the move.
    if (entries.size() == stored.entries.size() && !stored.fromLegacy)
        co_return entries;
    co_await save(storage, session, entries, std::move(stored));
    co_return entries;
}

QCoro::Task<std::vector<PendingMutation>> MutationOutbox::replace(Storage storage, SessionData session,
                                                                  PendingMutation entry)
{
    const auto guard = co_await KeyedLocks::shared().lock(lockKey(session));
    Stored stored = co_await load(storage, session);
    std::vector<PendingMutation> entries = stored.entries;
    bool found = false;
    // Goes through the whole list without stopping at the first match, so repeated ids all receive
    // the same new state.
    for (PendingMutation &queued : entries) {
        if (queued.operationId == entry.operationId) {
            queued = entry;
            found = true;
        }
    }
    // An entry discarded meanwhile stays gone.
    if (!found && !stored.fromLegacy)
        co_return entries;
    co_await save(storage, session, entries, std::move(stored));
    co_return entries;
}

QCoro::Task<> MutationOutbox::discard(SessionData session, QString operationId) const
{
    return discardIn(m_storage, std::move(session), std::move(operationId));
}

QCoro::Task<> MutationOutbox::discardIn(Storage storage, SessionData session, QString operationId)
{
    if (operationId.trimmed().isEmpty())
        co_return;
    co_await remove(storage, std::move(session), std::move(operationId));
}

QCoro::Task<int> MutationOutbox::sync(SessionData session) const
{
    return syncIn(m_storage, std::move(session));
}

QCoro::Task<int> MutationOutbox::syncIn(Storage storage, SessionData session)
{
    // Other sessions get 0 without taking a lock, touching storage or sending anything.
    if (session.audience != staffAudience || !session.hasCapabilities())
        co_return 0;
    // One replay per identity at a time; enqueue and discard only wait for single list writes.
    const auto replaying = co_await KeyedLocks::shared().lock(key(session) + QStringLiteral("#sync"));

    // `listIn` takes and frees the list lock inside the replay lock. The order must stay this way
    // round: an operation holding the list lock that waited for the replay lock could deadlock
    // with a running replay.
    const std::vector<PendingMutation> queued = co_await listIn(storage, session);
    // The list as last read or written. Between a write and the next entry's send nothing else
    // runs, so this is as fresh as reading again: an entry discarded meanwhile is not sent.
    std::vector<PendingMutation> stored = queued;
    // A stored list may repeat an id. `remove` drops every entry with that id and `replace`
    // overwrites each, so one send settles them all and later repeats are skipped.
    QSet<QString> seen;
    int handled = 0;
    for (const PendingMutation &next : queued) {
        if (seen.contains(next.operationId))
            continue;
        seen.insert(next.operationId);
        const auto found = std::find_if(stored.begin(), stored.end(), [&](const PendingMutation &candidate) {
            return candidate.operationId == next.operationId;
        });
        if (found == stored.end() || found->requiresReview)
            continue;
        // A copy, since `stored` is reassigned below and that invalidates `found`.
        const PendingMutation entry = *found;

        PendingMutation updated = entry;
        // Such an entry is never sent. It is marked for review, so later replays pass over it, and
        // it counts as handled.
        if (!entry.route.startsWith(staffScope)) {
            updated.attempts += 1;
            updated.lastError = outOfScopeError;
            updated.requiresReview = true;
            stored = co_await replace(storage, session, updated);
            ++handled;
            continue;
        }

        // The exception is carried out of the handler because C++ does not allow `co_await` inside
        // a catch block, and the branches below have to await storage.
        std::optional<CrmApiException> failure;
        try {
            auto request =
                CrmApi::requestJson(session, entry.method, entry.route, entry.body, entry.operationId);
            co_await std::move(request);
        } catch (const CrmApiException &error) {
            failure = error;
        }
        // The entry leaves the list only after its request has succeeded. A crash between the two
        // leaves it queued, and it goes out again under the same operation id.
        if (!failure) {
            stored = co_await remove(storage, session, entry.operationId);
            ++handled;
            continue;
        }
        // Without a connection the remaining entries would fare no better, so the replay stops.
        // This entry keeps its attempts and error unchanged and is not counted: a success, then a
        // 422, then a timeout return 2.
        if (failure->kind() == CrmApiErrorKind::network || failure->kind() == CrmApiErrorKind::timeout)
            co_return handled;

        const std::optional<int> status = failure->statusCode();
        updated.attempts += 1;
        // Failures with another status, such as 500, or with no status at all leave
        // `requiresReview` false. The replay moves on to the next entry, and this one is tried
        // again by the next `sync`.
        updated.lastError = failure->message();
        // An expired token is no fault of the entry: it goes out again after the next sign-in.
        updated.requiresReview = status == 403 || status == 409 || status == 422;
        stored = co_await replace(storage, session, updated);
        ++handled;
        // The remaining entries would go out with the same session, so the replay ends here.
        // Unlike a lost connection, this attempt has been recorded and counted.
        if (status == 401)
            co_return handled;
    }
    co_return handled;
}
