#include "cached_collection_store.h"

#include "core/models/iso_date_time.h"
#include "keyed_locks.h"
#include "mutation_outbox.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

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

// Where the elements of the "items" list lie in a stored text, found in one pass that also
// counts nesting as the depth-capped reader does.
struct StoredLayout
{
    bool tooDeep = false;
    /// The list's elements lie between these offsets (after its "[" and at its "]").
    size_t itemsBegin = 0;
    size_t itemsEnd = 0;
    /// The commas between the list's elements.
    std::vector<size_t> separators;
    int itemsLists = 0;
};

StoredLayout storedLayout(std::string_view text)
{
    StoredLayout layout;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    size_t stringBegin = 0;
    std::string_view lastString;
    bool itemsValueNext = false;
    bool inItems = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"') {
                inString = false;
                if (depth == 1)
                    lastString = text.substr(stringBegin, i - stringBegin);
            }
            continue;
        }
        if (itemsValueNext && c != ' ' && c != '\n' && c != '\r' && c != '\t') {
            itemsValueNext = false;
            if (c == '[' && depth == 1) {
                inItems = true;
                ++layout.itemsLists;
                layout.itemsBegin = i + 1;
            }
        }
        switch (c) {
        case '"':
            inString = true;
            stringBegin = i + 1;
            break;
        case ':':
            if (depth == 1 && lastString == "items")
                itemsValueNext = true;
            lastString = {};
            break;
        case ',':
            if (inItems && depth == 2)
                layout.separators.push_back(i);
            break;
        case '{':
        case '[':
            if (++depth > json::maxDepth) {
                layout.tooDeep = true;
                return layout;
            }
            break;
        case '}':
        case ']':
            if (inItems && depth == 2) {
                inItems = false;
                layout.itemsEnd = i;
            }
            --depth;
            break;
        default:
            break;
        }
    }
    return layout;
}

// The whole text read at once: the way for any text not in the usual form.
std::optional<std::optional<QDateTime>> parseWhole(const QByteArray &text, const CachedCollectionStore::PartsStart &start,
                                                   const CachedCollectionStore::PartTaken &take)
{
    std::optional<CachedCollectionSnapshot> snapshot = decode(text);
    if (!snapshot)
        return std::nullopt;
    start(1);
    take(0, snapshot->items);
    return snapshot->savedAt;
}

// The list's elements from `from` to `to` as one list of their own; false when they are no
// valid list.
bool parsePart(std::string_view text, size_t from, size_t to, size_t part, const CachedCollectionStore::PartTaken &take)
{
    // A part holds one element at least: an empty one stands for a stray comma ("[1,]", "[1,,2]").
    if (text.substr(from, to - from).find_first_not_of(" \n\r\t") == std::string_view::npos)
        return false;
    std::string list;
    list.reserve(to - from + 2);
    list += '[';
    list.append(text.substr(from, to - from));
    list += ']';
    Json elements = Json::parse(list, nullptr, /*allow_exceptions=*/false);
    if (elements.is_discarded() || !elements.is_array())
        return false;
    take(part, elements.get_ref<const Json::array_t &>());
    return true;
}

// Reads a stored text in parts at once: the list of items is cut between elements, each run
// parsed and handed over on a worker, and the rest of the text parsed with the list left
// empty. Any doubt (another form, a part that does not parse) gives way to the whole read,
// so the answer is always the one the whole text gives.
std::optional<std::optional<QDateTime>> parseStored(const QByteArray &text, const CachedCollectionStore::PartsStart &start,
                                                    const CachedCollectionStore::PartTaken &take)
{
    const std::string_view view(text.constData(), size_t(text.size()));
    const StoredLayout layout = storedLayout(view);
    if (layout.tooDeep)
        return std::nullopt;
    if (layout.itemsLists != 1 || layout.itemsEnd < layout.itemsBegin)
        return parseWhole(text, start, take);

    std::string rest;
    rest.reserve(view.size() - (layout.itemsEnd - layout.itemsBegin));
    rest.append(view.substr(0, layout.itemsBegin));
    rest.append(view.substr(layout.itemsEnd));
    const Json head = Json::parse(rest, nullptr, /*allow_exceptions=*/false);
    const Json *emptied = json::member(head, "items");
    if (head.is_discarded() || !emptied || !emptied->is_array() || !emptied->empty())
        return parseWhole(text, start, take);
    std::optional<QDateTime> savedAt;
    if (const std::optional<IsoDateTime> saved = IsoDateTime::parse(json::textOf(head, "saved_at")))
        savedAt = saved->toDateTime().toLocalTime();

    const std::string_view items = view.substr(layout.itemsBegin, layout.itemsEnd - layout.itemsBegin);
    if (items.find_first_not_of(" \n\r\t") == std::string_view::npos) {
        start(0);
        return savedAt;
    }
    // A few hundred elements a part at least: below that a worker costs more than it saves.
    const size_t elements = layout.separators.size() + 1;
    const size_t parts = std::clamp<size_t>(elements / 256, 1, size_t(std::max(1, QThread::idealThreadCount())));
    std::vector<size_t> bounds{layout.itemsBegin};
    for (size_t p = 1; p < parts; ++p) {
        const size_t target = layout.itemsBegin + (layout.itemsEnd - layout.itemsBegin) * p / parts;
        const auto at = std::lower_bound(layout.separators.begin(), layout.separators.end(), target);
        if (at != layout.separators.end() && *at > bounds.back())
            bounds.push_back(*at);
    }
    bounds.push_back(layout.itemsEnd);
    const size_t count = bounds.size() - 1;
    start(count);
    const auto run = [&](size_t part) {
        // After the first part each starts past the comma that ends the one before.
        const size_t from = part == 0 ? bounds[0] : bounds[part] + 1;
        try {
            return parsePart(view, from, bounds[part + 1], part, take);
        } catch (...) {
            return false;
        }
    };
    std::vector<QFuture<bool>> others;
    for (size_t part = 1; part < count; ++part)
        others.push_back(QtConcurrent::run(run, part));
    bool whole = run(0);
    // A part no worker has started yet is run here while waiting for it.
    for (QFuture<bool> &other : others)
        whole = other.result() && whole;
    if (!whole)
        return parseWhole(text, start, take);
    return savedAt;
}

QCoro::Task<std::optional<std::optional<QDateTime>>> alreadyParsed(std::optional<QDateTime> savedAt)
{
    co_return std::optional<std::optional<QDateTime>>(savedAt);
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

QCoro::Task<std::optional<std::optional<QDateTime>>>
CachedCollectionStore::readParts(SessionData session, QString collection, PartsStart start, PartTaken take) const
{
    const QString storageKey = key(session, collection);
    if (const CollectionMemoryCache::Entry *entry = m_memory->find(storageKey)) {
        // Answered at once: a memory hit never waits for storage.
        start(1);
        take(0, *entry->items);
        return alreadyParsed(entry->savedAt);
    }
    return readStoredParts(m_storage, storageKey, std::move(start), std::move(take));
}

QCoro::Task<std::optional<std::optional<QDateTime>>>
CachedCollectionStore::readStoredParts(std::shared_ptr<SecureStorage> storage, QString key, PartsStart start,
                                       PartTaken take)
{
    std::optional<QByteArray> text;
    try {
        text = co_await storage->readUtf8(key);
    } catch (...) {
        co_return std::nullopt;
    }
    if (!text || text->isEmpty())
        co_return std::nullopt;
    // Parsed, decoded and let go of off the calling thread: the parsed objects never reach it.
    QFuture<std::optional<std::optional<QDateTime>>> parsing =
        QtConcurrent::run([text = std::move(*text), start, take]() -> std::optional<std::optional<QDateTime>> {
            try {
                return parseStored(text, start, take);
            } catch (...) {
                return std::nullopt;
            }
        });
    co_return co_await parsing;
}
