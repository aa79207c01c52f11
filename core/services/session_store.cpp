/*
 * Stores each destination's session as JSON under its own secure key. A load that finds nothing
 * usable there falls back to the legacy keys, rewrites what it finds under the destination's key
 * and then deletes the old entries. Clearing also drops the app lock record, under a lock shared
 * across the process.
 */
#include "session_store.h"

#include "keyed_locks.h"

SessionStore::SessionStore(std::shared_ptr<SecureStorage> secure, std::shared_ptr<Preferences> preferences)
    : m_secure(std::move(secure)), m_preferences(std::move(preferences))
{
}

QString SessionStore::secureKey(const QString &destinationId)
{
    return QStringLiteral("brivanta_mobile_session_v3_") + destinationId;
}

QString SessionStore::appLockKey(const QString &destinationId)
{
    return QStringLiteral("brivanta_mobile_app_lock_v1_") + destinationId;
}

std::optional<SessionData> SessionStore::decode(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    const std::optional<Json> value = json::parse(*text);
    if (!value || !value->is_object())
        return std::nullopt;
    // Text that parses as JSON but does not form a session counts as no session, so load goes on
    // to the legacy keys instead of failing.
    try {
        return SessionData::fromJson(*value);
    } catch (const SessionFormatException &) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<SessionData>> SessionStore::load(QString destinationId) const
{
    const SessionStore store = *this; // the wait may outlive this object
    if (auto session = decode(co_await store.m_secure->read(secureKey(destinationId))))
        co_return session;

    const QString legacyPreference = QString::fromLatin1(legacyPreferenceKey);
    std::optional<QString> legacy;
    // An existing preference wins even when its text turns out unusable; the legacy secure key is
    // read only when the preference is absent.
    if (co_await store.m_preferences->containsKey(legacyPreference))
        legacy = co_await store.m_preferences->getString(legacyPreference);
    else
        legacy = co_await store.m_secure->read(QString::fromLatin1(legacySecureKey));

    std::optional<SessionData> session = decode(legacy);
    if (!session)
        co_return std::nullopt;

    // The legacy keys name no destination, so the session goes to whichever one asks first. The id
    // must be set before saving, because save derives the key from it.
    SessionData moved = session->copyWith({.destinationId = destinationId});
    // Written before the old entries are removed: if the write throws, the legacy session is still
    // there for the next load.
    co_await store.save(moved);
    co_await store.m_preferences->remove(legacyPreference);
    co_await store.m_secure->remove(QString::fromLatin1(legacySecureKey));
    co_return moved;
}

QCoro::Task<> SessionStore::save(SessionData session) const
{
    co_await m_secure->write(secureKey(session.destinationId), json::dump(session.toJson()));
}

QCoro::Task<> SessionStore::clear(QString destinationId) const
{
    const SessionStore store = *this; // the wait may outlive this object
    co_await store.m_secure->remove(secureKey(destinationId));
    {
        // The PIN store changes this record under the same lock; a check in flight must not
        // write it back after it is gone.
        const KeyedLocks::Guard guard = co_await KeyedLocks::shared().lock(appLockKey(destinationId));
        co_await store.m_secure->remove(appLockKey(destinationId));
    }
    co_await store.m_preferences->remove(QString::fromLatin1(legacyPreferenceKey));
}
