#include "tests/support/stall_watch.h"

#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace test_support {

using namespace std::chrono_literals;

StallWatch::StallWatch(std::chrono::milliseconds limit) : m_limit(limit)
{
    QObject::connect(&m_beat, &QTimer::timeout, [this] { ++m_beats; });
    m_beat.start(50);
    m_thread = std::thread([this] { watch(); });
}

StallWatch::~StallWatch()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_done.notify_one();
    m_thread.join();
}

void StallWatch::watch()
{
    int seen = -1;
    auto since = std::chrono::steady_clock::now();
    std::unique_lock lock(m_mutex);
    while (!m_done.wait_for(lock, 100ms, [this] { return m_stop; })) {
        const int now = m_beats.load();
        if (now != seen) {
            seen = now;
            since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since > m_limit) {
            std::fputs("FAIL: the event loop stopped turning\n", stderr);
            std::abort();
        }
    }
}

QString flingToEndAndBack(QObject *list)
{
    // The desktop's default top speed would need hundreds of flicks a way.
    list->setProperty("maximumFlickVelocity", 20000);
    list->setProperty("flickDeceleration", 20000);
    const StallWatch watch(20s);
    for (const bool down : {true, false}) {
        const char *end = down ? "atYEnd" : "atYBeginning";
        for (int flick = 0; flick < 100 && !list->property(end).toBool(); ++flick) {
            QMetaObject::invokeMethod(list, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, down ? -20000.0 : 20000.0));
            // A flick advances by frames, and a loaded machine draws few of them; the watch above
            // is what tells a list that stopped the event loop.
            if (!QTest::qWaitFor([list] { return !list->property("moving").toBool(); }, 30000))
                return QStringLiteral("a flick did not end");
        }
        if (!list->property(end).toBool())
            return down ? QStringLiteral("the end was not reached") : QStringLiteral("the start was not reached");
    }
    return {};
}

} // namespace test_support
