#pragma once

#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

namespace test_support {

/// Aborts the test program, with a FAIL line, when the event loop stops turning while the
/// thread that made the watch burns `limit` of processor time: a hang fails at once, where it
/// happened, instead of the whole test program timing out later. Processor time, not wall time,
/// so that a machine busy with other work, which gives the loop little of its time, is not taken
/// for a loop that spins without turning.
class StallWatch
{
public:
    explicit StallWatch(std::chrono::milliseconds limit);
    ~StallWatch();
    StallWatch(const StallWatch &) = delete;
    StallWatch &operator=(const StallWatch &) = delete;

private:
    void watch();

    std::chrono::milliseconds m_limit;
    clockid_t m_loopClock{};
    QTimer m_beat;
    std::atomic<int> m_beats{0};
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_stop = false;
    std::thread m_thread;
};

/// Flings the vertical `list` at a hard thumb's speed to its end and back, under a StallWatch of
/// 20 s of processor time, its animations moved one frame's time a frame; what went wrong, or
/// nothing. A slow machine only makes it take longer.
[[nodiscard]] QString flingToEndAndBack(QObject *list);

} // namespace test_support
