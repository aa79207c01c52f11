#include "tests/support/stall_watch.h"

#include <QAnimationDriver>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace test_support {

using namespace std::chrono_literals;

namespace {

std::chrono::nanoseconds processorTime(clockid_t clock)
{
    timespec now{};
    if (clock_gettime(clock, &now) != 0)
        return {};
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

StallWatch::StallWatch(std::chrono::milliseconds limit) : m_limit(limit)
{
    // The clock of this thread, the one whose event loop is watched, read from the watcher.
    if (pthread_getcpuclockid(pthread_self(), &m_loopClock) != 0)
        m_loopClock = CLOCK_PROCESS_CPUTIME_ID;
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
    auto since = processorTime(m_loopClock);
    std::unique_lock lock(m_mutex);
    while (!m_done.wait_for(lock, 100ms, [this] { return m_stop; })) {
        const int now = m_beats.load();
        const auto used = processorTime(m_loopClock);
        if (now != seen) {
            seen = now;
            since = used;
        } else if (used - since > m_limit) {
            std::fputs("FAIL: the event loop stopped turning\n", stderr);
            std::abort();
        }
    }
}

namespace {

/// The animation clock of the fling: it moves by one frame's time only when told. Under Xvfb on
/// a busy machine the render loop's own clock can stop for good in Qt 6.4 (the list stays
/// "moving" and still, whatever asks for frames), which is no fault of a card; and a flick then
/// takes the same number of frames however slow the machine is.
class SteppedAnimationDriver : public QAnimationDriver
{
public:
    void step()
    {
        m_elapsed += 16;
        advance();
    }
    [[nodiscard]] qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
};

} // namespace

QString flingToEndAndBack(QObject *list)
{
    auto *view = qobject_cast<QQuickItem *>(list);
    QQuickWindow *window = view ? view->window() : nullptr;
    if (!window)
        return QStringLiteral("the list is not on a window");
    // The desktop's default top speed would need hundreds of flicks a way.
    list->setProperty("maximumFlickVelocity", 20000);
    list->setProperty("flickDeceleration", 20000);
    std::atomic<int> frames = 0;
    const QMetaObject::Connection counting =
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&frames] { ++frames; }, Qt::DirectConnection);
    SteppedAnimationDriver clock;
    clock.install();
    const StallWatch watch(20s);
    // One frame's time, then that frame (polish, where the list fills and empties itself, and
    // drawing); asked for again when none came. The give-up time only keeps the run inside the
    // test's own time limit.
    const auto nextFrame = [&] {
        clock.step();
        const int before = frames;
        window->update();
        QElapsedTimer waited;
        waited.start();
        return QTest::qWaitFor(
            [&] {
                if (frames != before)
                    return true;
                if (waited.elapsed() > 1000) {
                    window->update();
                    waited.restart();
                }
                return false;
            },
            60000);
    };
    // A flick at this speed ends in about a second: 60 frames.
    constexpr int flickFrames = 600;
    QString failure;
    for (const bool down : {true, false}) {
        const char *end = down ? "atYEnd" : "atYBeginning";
        for (int flick = 0; flick < 100 && !list->property(end).toBool() && failure.isEmpty(); ++flick) {
            QMetaObject::invokeMethod(list, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, down ? -20000.0 : 20000.0));
            int frame = 0;
            int still = 0;
            qreal lastY = list->property("contentY").toReal();
            for (; frame < flickFrames && list->property("moving").toBool(); ++frame) {
                if (!nextFrame()) {
                    failure = QStringLiteral("no frame came for a minute");
                    break;
                }
                // Qt 6.4's flickable can keep saying it moves after its animation stopped moving
                // it (seen on a busy machine); a list that stood still for half a second is done.
                const qreal y = list->property("contentY").toReal();
                still = y == lastY ? still + 1 : 0;
                lastY = y;
                if (still >= 30) {
                    // and it takes the next flick only once it moved again: a step of a finger.
                    QMetaObject::invokeMethod(list, "cancelFlick");
                    const qreal top = list->property("originY").toReal();
                    const qreal bottom = top + list->property("contentHeight").toReal() - view->height();
                    list->setProperty("contentY", std::clamp(y + (down ? 1 : -1) * view->height() / 2, top,
                                                             std::max(top, bottom)));
                    break;
                }
            }
            if (failure.isEmpty() && frame == flickFrames)
                failure = QStringLiteral("a flick did not end");
        }
        if (failure.isEmpty() && !list->property(end).toBool())
            failure = down ? QStringLiteral("the end was not reached") : QStringLiteral("the start was not reached");
    }
    clock.uninstall();
    QObject::disconnect(counting);
    return failure;
}

} // namespace test_support
