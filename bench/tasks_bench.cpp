// The tasks section with 5,000 tasks: the device copy read from the real encrypted storage (the
// memory copy cold) to the visible list with its chip counts, against parsing the same bytes
// with nlohmann alone; a filter or sort change; and the longest pause of the event loop while
// the device copy of 5,000 tasks is written. Prints figures and ratios.
//
//   tasks_bench [rounds]

#include "core/network/crm_api.h"
#include "core/presentation/section_screen.h"
#include "core/services/cached_collection_store.h"
#include "core/services/platform/encrypted_file_storage.h"
#include "features/tasks/tasks_tab.h"
#include "tests/core/services/fixed_key_provider.h"
#include "core/network/http_transport.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// Times the tasks view-model and its storage without a window. main installs a transport that
// fails, makes one encrypted storage and one generated list, and hands both to coldLoads and then
// writeStall. coldLoads seeds a device copy, times a TasksTab from construction until its
// workspace is there, and then repeats the steps of that load apart. writeStall runs the event
// loop with a fast ticker while a store writes the list. The transport must be in place before the
// first tab is built, or the tab would not fall back to the seeded copy.
constexpr int taskCount = 5000;

/// No network at all: every request fails at once as a refused connection would.
class NoNetwork : public HttpTransport
{
public:
    // Throws inside a coroutine, so the exception is kept in the returned task and reaches the
    // caller at its co_await, not at the call itself.
    QCoro::Task<HttpResponse> send(HttpRequest, HttpLimits) override
    {
        throw HttpTransportException(HttpTransportException::Kind::socket);
        // Is never reached, but must stay: a co_return in the body is what makes this function a
        // coroutine.
        co_return HttpResponse{};
    }
};

// Deterministic data that spreads the tasks over the values a filter or sort looks at. Status and
// priority both follow i % 4, so a status goes with one fixed priority and covers 1,250 tasks; the
// step follows i % 3.
std::vector<Json> taskObjects()
{
    static const char *const priorities[] = {"alta", "media", "baja", "normal"};
    static const char *const statuses[] = {"por_hacer", "en_progreso", "review", "realizada"};
    std::vector<Json> items;
    items.reserve(taskCount);
    for (int i = 0; i < taskCount; ++i) {
        // Days run from 1 to 28 and are zero padded below: i = 8 gives "2026-12-09", i = 27 gives
        // "2026-12-28" and i = 28 starts again at "2026-12-01".
        const int day = 1 + i % 28;
        items.push_back(Json{
            {"id", i + 1},
            {"title", "Revisar la instalación del cliente " + std::to_string(i)},
            {"description", "<p>Llamar antes de ir; llevar el presupuesto firmado.</p><p>Nota " +
                                std::to_string(i * 7) + "</p>"},
            {"status", statuses[i % 4]},
            {"priority", priorities[i % 4]},
            {"start_at", "2026-12-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "T08:00:00Z"},
            {"due_at", "2026-12-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "T18:30:00Z"},
            {"created_at", "2026-11-01T08:00:00.000Z"},
            {"step_id", 10 + i % 3},
            {"step_name", i % 3 == 0 ? "Pendiente" : i % 3 == 1 ? "En curso" : "Revisión"},
            {"labels", Json::array({{{"name", "Mantenimiento"}, {"color", "#1E88E5"}},
                                    {{"name", "Urgente"}, {"color", "e53935"}}})},
            {"assignees", Json::array({{{"id", 7}, {"name", "Ana Martín"}}, {{"id", 9}, {"name", "Luis Romero"}}})},
        });
    }
    return items;
}

// The round number goes into the address, which is part of the stored key. coldLoads passes 0 and
// up, writeStall 1000 and up, so with fewer than a thousand rounds the two do not touch each
// other's copies.
SessionData benchSession(int round)
{
    SessionData s;
    s.destinationId = QStringLiteral("bench");
    // One identity per round: each round's device copy is read cold.
    s.crmUrl = QStringLiteral("https://bench%1.vantelia.cloud").arg(round);
    s.email = QStringLiteral("ana@x.es");
    s.accessToken = QStringLiteral("token");
    s.userId = 7;
    s.capabilities = Json{{"tasks", {{"read", true}, {"create", true}, {"complete", true}}}};
    return s;
}

// Works from nanoseconds because elapsed() gives whole milliseconds, too coarse for a filter
// change.
double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Takes the vector by value, so sorting leaves the caller's samples in order. Needs at least one
// value; with an even count it takes the upper middle one, so 42 samples give index 21.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Tests the condition before running the loop, so a condition that already holds costs nothing. A
// wait that exceeds 20 s ends the program.
void waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 20000)
            qFatal("the bench waited too long");
        // Handles pending events for up to 5 ms and returns early when there are none. It does not
        // sleep, so the condition is tested again at once and the timings gain little from the
        // waiting itself.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

void coldLoads(int rounds, const std::shared_ptr<SecureStorage> &storage, const std::vector<Json> &items)
{
    // The given date lies inside the generated range of 1 to 28 December, so there are due dates
    // before, on and after it. Day 16 comes up for i % 28 == 15, which is 179 of the 5,000 tasks.
    TestAppContext app(QDateTime(QDate(2026, 12, 16), QTime(9, 0), Qt::LocalTime));
    // Has to happen before a tab is built from this context, so that the tab reads from the
    // storage seeded below.
    app.context.secureStorage = storage;
    std::vector<double> loads;
    std::vector<double> parses;
    std::vector<double> changes;
    std::vector<double> phases[4];
    for (int round = 0; round < rounds; ++round) {
        const SessionData session = benchSession(round);
        // Written through a store of its own, so the process-wide memory copy stays cold.
        syncWait(CachedCollectionStore(storage, app.clock, std::make_shared<CollectionMemoryCache>())
                     .write(session, QStringLiteral("tasks"), items));

        // The section keeps a plain pointer to this link. It lives until the end of the round,
        // after the tab has been deleted.
        SectionLink link(SectionLink::Arguments{{QStringLiteral("canCreate"), true},
                                                {QStringLiteral("canComplete"), true}},
                         std::nullopt, nullptr);
        SectionContext section;
        section.session = session;
        section.key = QStringLiteral("tasks");
        section.screen = QStringLiteral("TasksTab");
        section.link = &link;

        // Started before the constructor, so building the tab counts as part of the load.
        QElapsedTimer timer;
        timer.start();
        auto *tab = new TasksTab(app.context, section);
        waitUntil([tab] { return tab->workspace().has_value(); });
        // Asked for inside the timed span, as the chip counts belong to what the figure promises.
        const QVariantList chips = tab->filterOptions();
        loads.push_back(msSince(timer));
        // Guards the figure: a load that did not come from the device copy, or that shows fewer
        // tasks, would not be the case measured here.
        if (!tab->fromCache() || tab->workspace()->tasks.size() != size_t(taskCount) || chips.size() != 4)
            qFatal("the device copy was not shown whole");

        // The same stored bytes, opened and parsed by nlohmann alone.
        const QString key = QStringLiteral("collection_v2_tasks_") +
                            MutationOutbox::identityText({session.destinationId, session.audience,
                                                          QString::number(session.userId),
                                                          session.crmUrl.toLower(), session.email});
        // Read before the timer restarts, so opening the storage is not charged to the parser.
        const QByteArray bytes = *syncWait(storage->readUtf8(key));
        timer.restart();
        const Json parsed = Json::parse(bytes.constData(), bytes.constData() + bytes.size());
        parses.push_back(msSince(timer));
        if (parsed.at("items").size() != size_t(taskCount))
            qFatal("the stored copy is not whole");

        // The cold load's steps, one by one.
        timer.restart();
        // Reads the same key once more, this time with the clock running, to get the share of the
        // storage alone.
        const std::optional<QByteArray> sealed = syncWait(storage->readUtf8(key));
        phases[0].push_back(msSince(timer));
        timer.restart();
        // The view points into the bytes held by sealed, which therefore has to stay alive until
        // the parse is over.
        std::optional<Json> ours = json::parse(std::string_view(sealed->constData(), size_t(sealed->size())));
        phases[1].push_back(msSince(timer));
        timer.restart();
        std::vector<Task> decoded;
        // The vector has no reserve, so its growth is part of this step's time.
        for (const Json &item : ours->at("items"))
            decoded.push_back(Task::fromJson(item));
        phases[2].push_back(msSince(timer));

        timer.restart();
        tab->setView(QStringLiteral("list")); // works every visible row out again
        phases[3].push_back(msSince(timer));

        // Each filter differs from the one before, so no call repeats the filter just set. With
        // the two sorts below a round adds 6 samples, 42 at the default 7 rounds.
        for (const char *filter : {"today", "overdue", "completed", "pending"}) {
            timer.restart();
            tab->setFilter(QString::fromLatin1(filter));
            changes.push_back(msSince(timer));
        }
        for (const char *sort : {"priority", "dueDate"}) {
            timer.restart();
            tab->setSort(QString::fromLatin1(sort));
            changes.push_back(msSince(timer));
        }
        // The tab goes before the link and the section it was built with leave scope, and before
        // the next round makes its own.
        delete tab;
        app.settle();
    }
    const double load = median(loads);
    const double parse = median(parses);
    std::printf("cold device copy to visible list with chip counts: %.1f ms (goal < 100 ms)\n", load);
    // The ratio is load over parse: 60 ms against 30 ms prints 2.00x. The load covers storage,
    // decoding and view work too, hence a goal above 1.
    std::printf("nlohmann parse of the same bytes:                 %.1f ms  -> ratio %.2fx (goal <= 3x)\n", parse,
                load / parse);
    // These steps are timed in separate passes after the load, so their medians need not add up to
    // the load figure.
    std::printf("  of which: storage read and open %.1f ms, parse (depth-capped reader) %.1f ms, tasks read %.1f ms, "
                "visible rows worked out %.1f ms\n",
                median(phases[0]), median(phases[1]), median(phases[2]), median(phases[3]));
    std::printf("filter or sort change: median %.2f ms, worst %.2f ms (goal < 16 ms)\n", median(changes),
                *std::max_element(changes.begin(), changes.end()));
}

void writeStall(int rounds, const std::shared_ptr<SecureStorage> &storage, const std::vector<Json> &items)
{
    auto clock = std::make_shared<SystemClock>();
    std::vector<double> pauses;
    std::vector<double> totals;
    for (int round = 0; round < rounds; ++round) {
        CachedCollectionStore store(storage, clock, std::make_shared<CollectionMemoryCache>());
        // Copied before the clocks start and moved into the write later, so copying 5,000 objects
        // does not show up in the measurements.
        std::vector<Json> copy = items;
        QElapsedTimer sinceTick;
        double longest = 0;
        QTimer ticker;
        // Qt's default coarse timers may be off by some percent of the interval; a precise one
        // aims at the millisecond.
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            // A tick records the time since the one before it. Ticks at 1, 2 and 14 ms give gaps
            // of 1 and 12 ms, and 12 is kept. An idle loop thus shows about 1 ms, not 0.
            longest = std::max(longest, msSince(sinceTick));
            sinceTick.restart();
        });
        bool finished = false;
        QElapsedTimer total;
        ticker.start();
        // Must run before the loop gets going, as the first tick already reads this clock.
        sinceTick.start();
        total.start();
        // Started from inside the loop, as a view-model starts it.
        QTimer::singleShot(0, [&] {
            longest = std::max(longest, msSince(sinceTick));
            // The lambda captures nothing and takes session and list by value, so they live in the
            // coroutine's frame across its suspensions; captures would die with the temporary
            // lambda. Store and flag are references and have to outlive the write.
            [](CachedCollectionStore &s, SessionData session, std::vector<Json> list, bool &done) -> QCoro::Task<> {
                auto write = s.write(std::move(session), QStringLiteral("tasks"), std::move(list));
                co_await std::move(write);
                done = true;
            }(store, benchSession(1000 + round), std::move(copy), finished);
            sinceTick.restart();
        });
        // Also keeps this round's locals alive: the coroutine refers to the store and the flag
        // until it sets that flag.
        waitUntil([&] { return finished; });
        totals.push_back(msSince(total));
        ticker.stop();
        pauses.push_back(longest);
    }
    // What the write used to do on the calling thread: the list turned into text.
    QElapsedTimer timer;
    timer.start();
    std::string text;
    // The texts are joined without separators, so the result is no valid document; the time it
    // takes is all that is used.
    for (const Json &item : items)
        text += item.dump();
    const double dump = msSince(timer);
    std::printf("device copy of %d tasks written: %.1f ms to finish; longest event-loop pause %.2f ms "
                "(worst of %d: %.2f ms; goal <= 16 ms); turning it into text alone takes %.1f ms\n",
                taskCount, median(totals), median(pauses), rounds,
                *std::max_element(pauses.begin(), pauses.end()), dump);
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform plugin when constructed. A
    // value already set from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // atoi gives 0 for text that is no number, and max lifts that to 1, because median and
    // max_element need at least one sample.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    // No network: every load falls back to the device copy at once.
    CrmApi::configure({std::make_shared<NoNetwork>(), {2000ms, 2000ms}, 2ms});

    QTemporaryDir dir;
    auto storage = std::make_shared<EncryptedFileStorage>(dir.path() + QStringLiteral("/secure"),
                                                          std::make_shared<FixedKeyProvider>());
    const std::vector<Json> items = taskObjects();
    std::printf("%d tasks, %d rounds (medians)\n", taskCount, rounds);
    coldLoads(rounds, storage, items);
    writeStall(rounds, storage, items);
    return 0;
}
