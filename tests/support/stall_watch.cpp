#include "tests/support/stall_watch.h"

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

} // namespace test_support
