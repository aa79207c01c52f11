#pragma once

#include "core/models/json.h"
#include "core/models/session_data.h"
#include "platform/clock.h"
#include "platform/secure_storage.h"

#include <QDateTime>
#include <QHash>

#include <functional>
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

/// A list's last good copy read straight into values of its own type.
template <typename T> struct CachedCollectionDecoded
{
    std::vector<T> items;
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
    /// The snapshot's objects turned into values by `decode`, in order, leaving out those it turns
    /// down. A stored copy is parsed and decoded in parts at once on worker threads, so a list of
    /// thousands neither waits on one core nor holds the calling thread; `decode` must therefore
    /// touch nothing but the object it is given.
    template <typename T>
    [[nodiscard]] QCoro::Task<std::optional<CachedCollectionDecoded<T>>>
    readDecoded(SessionData session, QString collection, std::function<std::optional<T>(const Json &)> decode) const
    {
        auto parts = std::make_shared<std::vector<std::vector<T>>>();
        auto read = readParts(
            std::move(session), std::move(collection), [parts](size_t count) { parts->assign(count, {}); },
            [parts, decode](size_t part, const std::vector<Json> &objects) {
                std::vector<T> &values = (*parts)[part];
                values.reserve(objects.size());
                for (const Json &object : objects) {
                    if (!object.is_object())
                        continue;
                    if (std::optional<T> value = decode(object))
                        values.push_back(std::move(*value));
                }
            });
        return joined<T>(std::move(read), std::move(parts));
    }

    /// Called once with how many parts a stored copy is read in, before any part; called again
    /// (and the parts read again) when a quick read has to give way to a whole one.
    using PartsStart = std::function<void(size_t parts)>;
    /// Called once per part with its elements, on the worker thread that parsed it.
    using PartTaken = std::function<void(size_t part, const std::vector<Json> &elements)>;

private:
    [[nodiscard]] static QString key(const SessionData &session, const QString &collection);
    // The work holds its own references, so a task outlives the store object that started it.
    static QCoro::Task<> writeStored(std::shared_ptr<SecureStorage> storage, QString key, QDateTime savedAt,
                                     std::shared_ptr<const std::vector<Json>> items);
    static QCoro::Task<std::optional<CachedCollectionSnapshot>>
    readStored(std::shared_ptr<SecureStorage> storage, QString key);

    /// The saved time (itself optional) once every part was taken; none when there is no usable copy.
    [[nodiscard]] QCoro::Task<std::optional<std::optional<QDateTime>>> readParts(SessionData session, QString collection,
                                                                               PartsStart start, PartTaken take) const;
    static QCoro::Task<std::optional<std::optional<QDateTime>>>
    readStoredParts(std::shared_ptr<SecureStorage> storage, QString key, PartsStart start, PartTaken take);
    template <typename T>
    static QCoro::Task<std::optional<CachedCollectionDecoded<T>>>
    joined(QCoro::Task<std::optional<std::optional<QDateTime>>> read, std::shared_ptr<std::vector<std::vector<T>>> parts)
    {
        const std::optional<std::optional<QDateTime>> savedAt = co_await std::move(read);
        if (!savedAt)
            co_return std::nullopt;
        CachedCollectionDecoded<T> decoded;
        decoded.savedAt = *savedAt;
        size_t total = 0;
        for (const std::vector<T> &part : *parts)
            total += part.size();
        decoded.items.reserve(total);
        for (std::vector<T> &part : *parts)
            std::move(part.begin(), part.end(), std::back_inserter(decoded.items));
        co_return decoded;
    }

    std::shared_ptr<SecureStorage> m_storage;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<CollectionMemoryCache> m_memory;
};
