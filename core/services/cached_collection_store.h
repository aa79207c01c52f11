#pragma once

#include "core/models/json.h"
#include "core/models/session_data.h"
#include "platform/clock.h"
#include "platform/secure_storage.h"

#include <QDateTime>
#include <QHash>

#include <memory>
#include <optional>
#include <vector>

/// The last good copy of one list: its raw objects and when it was saved (local time).
struct CachedCollectionSnapshot
{
    std::vector<Json> items;
    std::optional<QDateTime> savedAt = std::nullopt;
};

/// A list as a repository reports it, with whether it came from the device copy.
template <typename T> struct CachedCollectionLoad
{
    std::vector<T> items;
    bool fromCache = false;
    /// The device copy's time when `fromCache`; absent otherwise and when no copy existed.
    std::optional<QDateTime> savedAt = std::nullopt;
};

/// The in-memory copies by storage key. One instance lives for the whole process and is never
/// cleared; a store handed another instance behaves as after a restart.
class CollectionMemoryCache
{
public:
    [[nodiscard]] static std::shared_ptr<CollectionMemoryCache> processWide();

    /// One list as held in memory: shared, never changed after `put`, so a write still turning
    /// it into stored text on another thread reads it safely while a newer copy replaces it.
    struct Entry
    {
        std::shared_ptr<const std::vector<Json>> items;
        std::optional<QDateTime> savedAt;
    };

    [[nodiscard]] const Entry *find(const QString &key) const;
    void put(const QString &key, Entry entry);

private:
    QHash<QString, Entry> m_snapshots;
};

/// Last good copies of lists per session identity, in memory and in secure storage. Storage
/// failures never reach the caller: a failed write keeps the memory copy, a failed read is none.
class CachedCollectionStore
{
public:
    CachedCollectionStore(
        std::shared_ptr<SecureStorage> storage, std::shared_ptr<Clock> clock,
        std::shared_ptr<CollectionMemoryCache> memory = CollectionMemoryCache::processWide());

    /// Sets the memory copy at once, then writes the stored copy (silently giving up on failure).
    /// The text is made and sealed on another thread: a list of thousands never stalls the view.
    [[nodiscard]] QCoro::Task<> write(SessionData session, QString collection, std::vector<Json> items) const;
    /// The memory copy, else the stored one; none when neither exists or the stored one is unusable.
    [[nodiscard]] QCoro::Task<std::optional<CachedCollectionSnapshot>> readSnapshot(SessionData session,
                                                                                    QString collection) const;
    /// The snapshot's items, or an empty list.
    [[nodiscard]] QCoro::Task<std::vector<Json>> read(SessionData session, QString collection) const;

private:
    [[nodiscard]] static QString key(const SessionData &session, const QString &collection);
    // The work holds its own references, so a task outlives the store object that started it.
    static QCoro::Task<> writeStored(std::shared_ptr<SecureStorage> storage, QString key, QDateTime savedAt,
                                     std::shared_ptr<const std::vector<Json>> items);
    static QCoro::Task<std::optional<CachedCollectionSnapshot>>
    readStored(std::shared_ptr<SecureStorage> storage, QString key);

    std::shared_ptr<SecureStorage> m_storage;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<CollectionMemoryCache> m_memory;
};
