#include "cached_collection_store.h"

#include "core/models/iso_date_time.h"
#include "keyed_locks.h"
#include "mutation_outbox.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace {

std::optional<CachedCollectionSnapshot> decode(const QByteArray &text)
{
    std::optional<Json> value = json::parse(std::string_view(text.constData(), size_t(text.size())));
    if (!value || !value->is_object())
        return std::nullopt;
    const auto items = value->find("items");
    if (items == value->end() || !items->is_array())
        return std::nullopt;
    CachedCollectionSnapshot snapshot;
    if (const std::optional<IsoDateTime> saved = IsoDateTime::parse(json::textOf(*value, "saved_at")))
        snapshot.savedAt = saved->toDateTime().toLocalTime();
    // Moved out of the parsed document rather than copied: lists can hold thousands of objects.
    snapshot.items.reserve(items->size());
    for (Json &item : *items) {
        if (item.is_object())
            snapshot.items.push_back(std::move(item));
    }
    return snapshot;
}

QByteArray encode(const QDateTime &savedAt, const std::vector<Json> &items)
{
    // Written piece by piece: the list can be large, and copying it into one document first
    // would double the work.
    std::string text = "{\"saved_at\":";
    text += Json(json::ss(savedAt.toUTC().toString(Qt::ISODateWithMs))).dump();
    text += ",\"items\":[";
    bool first = true;
    for (const Json &item : items) {
        if (!first)
            text += ',';
        first = false;
        text += item.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    text += "]}";
    return QByteArray::fromStdString(text);
}

QCoro::Task<std::optional<CachedCollectionSnapshot>> alreadyFound(CachedCollectionSnapshot snapshot)
{
    co_return snapshot;
}

QCoro::Task<std::vector<Json>> itemsOf(QCoro::Task<std::optional<CachedCollectionSnapshot>> pending)
{
    std::optional<CachedCollectionSnapshot> found = co_await std::move(pending);
    co_return found ? std::move(found->items) : std::vector<Json>{};
}

} // namespace

std::shared_ptr<CollectionMemoryCache> CollectionMemoryCache::processWide()
{
    static const std::shared_ptr<CollectionMemoryCache> cache = std::make_shared<CollectionMemoryCache>();
    return cache;
}

const CollectionMemoryCache::Entry *CollectionMemoryCache::find(const QString &key) const
{
    const auto it = m_snapshots.constFind(key);
    return it == m_snapshots.constEnd() ? nullptr : &*it;
}

void CollectionMemoryCache::put(const QString &key, Entry entry)
{
    m_snapshots.insert(key, std::move(entry));
}

CachedCollectionStore::CachedCollectionStore(std::shared_ptr<SecureStorage> storage,
                                             std::shared_ptr<Clock> clock,
                                             std::shared_ptr<CollectionMemoryCache> memory)
    : m_storage(std::move(storage)), m_clock(std::move(clock)), m_memory(std::move(memory))
{}

QString CachedCollectionStore::key(const SessionData &session, const QString &collection)
{
    return QStringLiteral("collection_v2_") + collection + QLatin1Char('_') +
           MutationOutbox::identityText({session.destinationId, session.audience,
                                         QString::number(session.userId), session.crmUrl.trimmed().toLower(),
                                         session.email.trimmed().toLower()});
}

QCoro::Task<> CachedCollectionStore::write(SessionData session, QString collection,
                                           std::vector<Json> items) const
{
    const QString storageKey = key(session, collection);
    const QDateTime now = m_clock->now().toLocalTime();
    auto shared = std::make_shared<const std::vector<Json>>(std::move(items));
    m_memory->put(storageKey, {shared, now});
    return writeStored(m_storage, storageKey, now, std::move(shared));
}

QCoro::Task<> CachedCollectionStore::writeStored(std::shared_ptr<SecureStorage> storage, QString key,
                                                 QDateTime savedAt,
                                                 std::shared_ptr<const std::vector<Json>> items)
{
    // Stored writes of one key go out in call order, so storage ends with what memory holds.
    const auto guard = co_await KeyedLocks::shared().lock(key);
    QFuture<QByteArray> encoding = QtConcurrent::run([savedAt, items] {
        try {
            return encode(savedAt, *items);
        } catch (...) {
            // Left unstored; the memory copy still serves this run.
            return QByteArray();
        }
    });
    QByteArray text = co_await encoding;
    if (text.isEmpty())
        co_return;
    try {
        co_await storage->writeUtf8(key, std::move(text));
    } catch (...) {
        // The memory copy serves this run; the stored copy stays as it was.
    }
}

QCoro::Task<std::optional<CachedCollectionSnapshot>>
CachedCollectionStore::readSnapshot(SessionData session, QString collection) const
{
    const QString storageKey = key(session, collection);
    if (const CollectionMemoryCache::Entry *entry = m_memory->find(storageKey)) {
        // Answered at once: a memory hit never waits for storage.
        return alreadyFound({*entry->items, entry->savedAt});
    }
    return readStored(m_storage, storageKey);
}

QCoro::Task<std::optional<CachedCollectionSnapshot>>
CachedCollectionStore::readStored(std::shared_ptr<SecureStorage> storage, QString key)
{
    std::optional<QByteArray> text;
    try {
        text = co_await storage->readUtf8(key);
    } catch (...) {
        co_return std::nullopt;
    }
    if (!text || text->isEmpty())
        co_return std::nullopt;
    co_return decode(*text);
}

QCoro::Task<std::vector<Json>> CachedCollectionStore::read(SessionData session, QString collection) const
{
    return itemsOf(readSnapshot(std::move(session), std::move(collection)));
}
