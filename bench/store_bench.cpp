// Cached collections through the real encrypted storage against plain file I/O of the same bytes,
// and an outbox replay against the fake CRM on loopback. Prints figures and ratios.
//
//   store_bench [rounds]

#include "core/network/crm_api.h"
#include "core/services/cached_collection_store.h"
#include "core/services/mutation_outbox.h"
#include "core/services/platform/encrypted_file_storage.h"
#include "tests/core/services/fixed_key_provider.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// Measures what the project's storage layers cost over bare files and bare requests. main runs
// collections and then replay, which share nothing but the helpers here: each builds its own
// encrypted storage in a temporary directory. collections writes one generated list through the
// store, reads the stored text back, and times that text and the JSON work around it on both
// sides. replay fills an outbox, sends it to a fake server and then sends plain requests for
// comparison. The checks in both end in qFatal, so a run that lost data stops before it prints its
// results.
constexpr int taskCount = 5000;
// Both the loop bound and the divisor of the per-entry figures, and the count that the replay
// check expects.
constexpr int outboxEntries = 200;

// The content depends on the index alone, so runs store the same data. For i = 7 the status is
// "pending" (7 % 3 is 1), the progress 3.0 + 7 / 4.0 = 4.75 and the due day 17. Due days run from
// 10 to 27, which is why they need no zero padding.
std::vector<Json> taskLikeObjects()
{
    std::vector<Json> items;
    items.reserve(taskCount);
    for (int i = 0; i < taskCount; ++i) {
        items.push_back(Json{
            {"id", i + 1},
            {"title", "Revisar la instalación del cliente " + std::to_string(i)},
            {"description",
             std::string("Llamar antes de ir; llevar el presupuesto firmado y las piezas de repuesto. ") +
                 "Comprobar la caldera, el termostato y la presión del circuito. Nota " +
                 std::to_string(i * 7)},
            {"status", i % 3 ? "pending" : "in_progress"},
            {"priority", i % 4},
            {"progress", 3.0 + (i % 10) / 4.0},
            {"due_at", "2024-03-" + std::to_string(10 + i % 18) + "T09:30:00Z"},
            {"created_at", "2024-02-01T08:00:00.000Z"},
            {"client", {{"id", 1000 + i % 300}, {"name", "Cliente Número " + std::to_string(i % 300)}}},
            {"assignees",
             Json::array({{{"id", 7}, {"name", "Ana Peña"}}, {{"id", 9}, {"name", "Luis Gómez"}}})},
            {"tags", Json::array({"mantenimiento", "urgente"})},
        });
    }
    return items;
}

// The address is a parameter because replay needs the session to point at its fake server, while
// collections uses it just as part of the stored key.
SessionData benchSession(const QString &crmUrl)
{
    SessionData s;
    s.destinationId = QStringLiteral("bench");
    s.crmUrl = crmUrl;
    s.email = QStringLiteral("ana@x.es");
    s.accessToken = QStringLiteral("token");
    s.userId = 7;
    s.capabilities = Json{{"notes", {{"create", true}}}};
    return s;
}

/// Median milliseconds of `rounds` runs.
double medianMs(int rounds, const std::function<void()> &run)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        // A new timer for each run, started right before it, so filling the vector and sorting
        // stay out of the figures.
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // Needs at least one round, since an empty vector has no element 0. Nine rounds give index 4,
    // the true middle; an even count gives the upper of the two middle values, so four rounds give
    // index 2, the third smallest.
    return times[times.size() / 2];
}

// QSaveFile writes to a temporary file and renames it on commit, so the plain side also pays for
// replacing a file atomically. A short write counts as a failure, as does a failed commit.
void plainWrite(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        qFatal("plain write failed");
}

QByteArray plainRead(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("plain read failed");
    return file.readAll();
}

void collections(int rounds)
{
    // Removes the directory with its files when the function returns, so it has to outlive the
    // storage calls below.
    QTemporaryDir dir;
    auto storage = std::make_shared<EncryptedFileStorage>(dir.path() + QStringLiteral("/secure"),
                                                          std::make_shared<FixedKeyProvider>());
    auto clock = std::make_shared<SystemClock>();
    const SessionData session = benchSession(QStringLiteral("https://bench.vantelia.cloud"));
    const std::vector<Json> items = taskLikeObjects();
    const QString collection = QStringLiteral("tasks");

    // The stored text, to give the plain files exactly the same bytes.
    syncWait(CachedCollectionStore(storage, clock, std::make_shared<CollectionMemoryCache>())
                 .write(session, collection, items));
    // Rebuilds by hand the key under which the store has just saved the list. Prefix, collection
    // name and the order of the identity parts must match the store's own, because the read below
    // dereferences its result straight away.
    const QString storedKey =
        QStringLiteral("collection_v2_tasks_") +
        MutationOutbox::identityText({session.destinationId, session.audience,
                                      QString::number(session.userId), session.crmUrl, session.email});
    const QString text = *syncWait(storage->read(storedKey));
    // Used for the size in the heading. Megabytes are decimal here: 2,500,000 bytes print as 2.50
    // MB.
    const QByteArray bytes = text.toUtf8();
    const QString plainPath = dir.path() + QStringLiteral("/plain.json");
    std::printf("collection: %d objects, %.2f MB of JSON, %d rounds (medians)\n", taskCount,
                double(bytes.size()) / 1e6, rounds);

    // Storage alone: the same text through the encrypted store and through plain files.
    const double encryptedWrite = medianMs(rounds, [&] { syncWait(storage->write(storedKey, text)); });
    // Comparing lengths keeps a truncated read from passing as a fast one. Both sides compare
    // QString lengths, thus UTF-16 units and not bytes.
    const double encryptedRead = medianMs(rounds, [&] {
        if (syncWait(storage->read(storedKey))->size() != text.size())
            qFatal("encrypted read differs");
    });
    // The conversion to UTF-8 is inside the timed run on purpose: the encrypted storage is handed
    // a QString as well, not ready-made bytes.
    const double plainWriteMs = medianMs(rounds, [&] { plainWrite(plainPath, text.toUtf8()); });
    const double plainReadMs = medianMs(rounds, [&] {
        if (QString::fromUtf8(plainRead(plainPath)).size() != text.size())
            qFatal("plain read differs");
    });

    // The whole store (JSON encoding and decoding included) against plain files doing the same JSON work.
    const double storeWrite = medianMs(rounds, [&] {
        syncWait(CachedCollectionStore(storage, clock, std::make_shared<CollectionMemoryCache>())
                     .write(session, collection, items));
    });
    // A fresh memory cache in each run keeps the snapshot from being served out of memory, so the
    // read has to go to the storage. It reads what the write runs above left there.
    const double storeRead = medianMs(rounds, [&] {
        const auto snapshot =
            syncWait(CachedCollectionStore(storage, clock, std::make_shared<CollectionMemoryCache>())
                         .readSnapshot(session, collection));
        if (!snapshot || snapshot->items.size() != items.size())
            qFatal("store read differs");
    });
    // Building the document copies the whole list, and that copy is part of the measured time. It
    // overwrites the plain file of the earlier runs, and the read below depends on finding this
    // JSON object there.
    const double plainJsonWrite = medianMs(rounds, [&] {
        Json document = Json::object();
        document["saved_at"] = "2024-03-05T08:05:00.000Z";
        document["items"] = items;
        plainWrite(plainPath, QByteArray::fromStdString(document.dump()));
    });
    // Parses with the project's own json::parse and not with nlohmann directly, and takes the text
    // through a QString first.
    const double plainJsonRead = medianMs(rounds, [&] {
        const std::optional<Json> document = json::parse(QString::fromUtf8(plainRead(plainPath)));
        if (!document || json::objectsOf(*document, "items").size() != items.size())
            qFatal("plain JSON read differs");
    });

    // One store is kept for all the runs here, unlike above, so its cache survives between them.
    // The untimed write fills it before the first read.
    const CachedCollectionStore warm(storage, clock, std::make_shared<CollectionMemoryCache>());
    syncWait(warm.write(session, collection, items));
    const double memoryRead = medianMs(rounds, [&] { syncWait(warm.readSnapshot(session, collection)); });

    // Ratios are encrypted over plain, so above 1 means slower: 12 ms against 8 ms prints 1.50.
    std::printf("  same bytes   encrypted write %7.2f ms  plain write %7.2f ms  ratio %.2f\n", encryptedWrite,
                plainWriteMs, encryptedWrite / plainWriteMs);
    std::printf("               encrypted read  %7.2f ms  plain read  %7.2f ms  ratio %.2f\n", encryptedRead,
                plainReadMs, encryptedRead / plainReadMs);
    // A round trip is the sum of the write median and the read median, not a median of timed round
    // trips.
    std::printf("               round trip      %7.2f ms  plain       %7.2f ms  ratio %.2f (goal <= 2)\n",
                encryptedWrite + encryptedRead, plainWriteMs + plainReadMs,
                (encryptedWrite + encryptedRead) / (plainWriteMs + plainReadMs));
    std::printf("  with JSON    store write     %7.2f ms  plain+JSON  %7.2f ms  ratio %.2f\n", storeWrite,
                plainJsonWrite, storeWrite / plainJsonWrite);
    std::printf("               store read      %7.2f ms  plain+JSON  %7.2f ms  ratio %.2f\n", storeRead,
                plainJsonRead, storeRead / plainJsonRead);
    std::printf("               round trip      %7.2f ms  plain+JSON  %7.2f ms  ratio %.2f\n",
                storeWrite + storeRead, plainJsonWrite + plainJsonRead,
                (storeWrite + storeRead) / (plainJsonWrite + plainJsonRead));
    std::printf("  memory hit   readSnapshot    %7.3f ms (copy of %d objects)\n", memoryRead, taskCount);
}

void replay()
{
    FakeCrm fake;
    // Has to come before the first request, as it sets the transport that CrmApi uses for the sync
    // and for the direct requests alike.
    CrmApi::configure({FakeCrm::transport(), {}, 500ms});
    fake.on("POST", QStringLiteral("/staff/notes"), FakeResponse::json({{"data", {{"id", 1}}}}, 201));

    QTemporaryDir dir;
    auto storage = std::make_shared<EncryptedFileStorage>(dir.path() + QStringLiteral("/secure"),
                                                          std::make_shared<FixedKeyProvider>());
    const MutationOutbox outbox(storage, std::make_shared<SystemClock>());
    const SessionData session = benchSession(fake.baseUrl());

    QElapsedTimer timer;
    timer.start();
    // Waits for each entry to be stored before adding the next, so the figure is the cost of
    // one-by-one queueing. Each entry gets an operation id of its own.
    for (int i = 0; i < outboxEntries; ++i) {
        syncWait(outbox.enqueue(session,
                                Json{{"title", "Nota " + std::to_string(i)},
                                     {"content", "Texto de la nota pendiente de enviar al CRM."},
                                     {"category", "general"}},
                                QStringLiteral("/staff/notes"), CrmApi::newClientOperationId()));
    }
    const double enqueueMs = double(timer.nsecsElapsed()) / 1e6;

    timer.restart();
    // The whole replay is one wait, hence the explicit limit of 60 s, far above the goal of 2 s.
    const int handled = syncWait(outbox.sync(session), 60s);
    const double replayMs = double(timer.nsecsElapsed()) / 1e6;
    // Three views of the same result: what sync reports, what the server received and what is left
    // in the outbox. An entry sent twice, for example, would show as 201 requests even if sync
    // reported 200.
    if (handled != outboxEntries || fake.requests().size() != size_t(outboxEntries) ||
        !syncWait(outbox.list(session)).empty())
        qFatal("replay did not send every entry once");

    // The floor: the same requests sent one after another, with no outbox around them.
    fake.reset();
    // Registers the route again after the reset, so the direct requests get the same answer as the
    // replay did.
    fake.on("POST", QStringLiteral("/staff/notes"), FakeResponse::json({{"data", {{"id", 1}}}}, 201));
    timer.restart();
    for (int i = 0; i < outboxEntries; ++i) {
        syncWait(CrmApi::requestJson(session, QStringLiteral("POST"), QStringLiteral("/staff/notes"),
                                     Json{{"title", "Nota " + std::to_string(i)}}));
    }
    const double requestsMs = double(timer.nsecsElapsed()) / 1e6;

    // What one step of a replay costs in storage: rewriting a list of about 100 entries.
    const QString listKey = QStringLiteral("bench_list");
    // ASCII characters take one byte each in UTF-8, so this is 60,000 bytes in the plain file, the
    // 60 KB of the printed line.
    const QString listText = QString(60000, QLatin1Char('x'));
    const QString listPath = dir.path() + QStringLiteral("/plain_list");
    // A fixed 21 runs, whatever the rounds argument says; the median is then the 11th smallest
    // time.
    const double encryptedListWrite = medianMs(21, [&] { syncWait(storage->write(listKey, listText)); });
    const double plainListWrite = medianMs(21, [&] { plainWrite(listPath, listText.toUtf8()); });

    std::printf("outbox: %d entries on the encrypted storage, fake CRM over HTTPS on loopback\n",
                outboxEntries);
    std::printf("  enqueue all  %7.1f ms (%.2f ms each)\n", enqueueMs, enqueueMs / outboxEntries);
    std::printf("  replay all   %7.1f ms (%.2f ms each; goal < 2000 ms)\n", replayMs,
                replayMs / outboxEntries);
    // The added cost is the difference shared out: 900 ms of replay against 500 ms of requests
    // gives 400 / 200 = 2.00 ms an entry. Noise can make it negative.
    std::printf("  requests alone %5.1f ms (%.2f ms each): the outbox adds %.2f ms an entry\n", requestsMs,
                requestsMs / outboxEntries, (replayMs - requestsMs) / outboxEntries);
    std::printf("  one 60 KB list write: encrypted %.2f ms, plain QSaveFile %.2f ms\n", encryptedListWrite,
                plainListWrite);
}

} // namespace

// The application object comes first because the waits and the network code need Qt's event loop.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // toInt gives 0 for text that is no number, so "abc", "0" and "-3" all become one round. That
    // keeps medianMs from ever indexing an empty vector.
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 9;
    collections(rounds);
    replay();
    return 0;
}
