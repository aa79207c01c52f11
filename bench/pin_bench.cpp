// Cost of the device PIN: 20 verifications and 20 set-ups with the production number of hash
// passes, each awaited from the event loop, with the longest pause of that loop meanwhile (how
// long the UI would have frozen).
#include "core/services/app_lock_store.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/sync_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace test_support;

namespace {

// Sorts its own copy, so the caller's samples keep their order. With an even count it takes the
// upper of the two middle values: for 20 runs index 10, the eleventh smallest.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Ticks every millisecond and keeps the longest gap between two ticks.
class LoopWatch
{
public:
    LoopWatch()
    {
        m_timer.setInterval(1);
        // restart() returns the milliseconds since the previous tick and starts the next gap in
        // the same call, so no time falls between two gaps.
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_sinceTick.restart()); });
    }
    void start()
    {
        // One watch serves all runs of a report, so the longest gap of the run before must be
        // cleared here.
        m_longest = 0;
        m_sinceTick.start();
        m_timer.start();
    }
    qint64 stop()
    {
        m_timer.stop();
        // The gap still open counts too. If the loop is blocked for 80 ms right up to the end, no
        // tick has recorded it: m_longest is still small and elapsed() supplies the 80.
        return std::max(m_longest, m_sinceTick.elapsed());
    }

private:
    // Fires only while the thread's event loop turns, which is why a late tick shows how long the
    // loop was held up.
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

template <typename T> void report(const char *what, int runs, T &&once)
{
    std::vector<double> durations;
    std::vector<double> stalls;
    LoopWatch watch;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        // The watch starts before the timer and stops after the duration is read, so its own cost
        // stays out of the measured time.
        watch.start();
        timer.start();
        once();
        durations.push_back(double(timer.nsecsElapsed()) / 1e6);
        stalls.push_back(double(watch.stop()));
    }
    std::printf(
        "%-10s median %.1f ms (min %.1f, max %.1f); longest event-loop pause: median %.0f ms, max %.0f ms\n",
        what, median(durations), *std::min_element(durations.begin(), durations.end()),
        *std::max_element(durations.begin(), durations.end()), median(stalls),
        *std::max_element(stalls.begin(), stalls.end()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    auto storage = std::make_shared<MemorySecureStorage>();
    auto clock = std::make_shared<SystemClock>();
    const AppLockStore store(storage, clock);
    std::printf("PIN hash: %d SHA-256 passes, %d runs each\n", AppLockSettings().hashPasses, runs);

    // Sets the PIN that the verifications below check, outside any timing.
    syncWait(store.configure(QStringLiteral("bench"), QStringLiteral("246810")));
    report("verify", runs, [&] {
        if (!syncWait(store.verify(QStringLiteral("bench"), QStringLiteral("246810"))).unlocked)
            std::abort();
    });
    // Sets the same PIN for the same id each time, so every run does the same work.
    report("configure", runs,
           [&] { syncWait(store.configure(QStringLiteral("bench"), QStringLiteral("246810"))); });
    return 0;
}
