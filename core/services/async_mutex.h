#pragma once

#include <coroutine>
#include <deque>

/// A first-come first-served lock for coroutines on one thread. A waiter is resumed from the
/// event loop, never inside the releasing coroutine.
class AsyncMutex
{
public:
    class Guard
    {
    public:
        explicit Guard(AsyncMutex *mutex) : m_mutex(mutex) {}
        Guard(Guard &&other) noexcept : m_mutex(other.m_mutex) { other.m_mutex = nullptr; }
        Guard &operator=(Guard &&) = delete;
        Guard(const Guard &) = delete;
        ~Guard()
        {
            if (m_mutex)
                m_mutex->unlock();
        }

    private:
        AsyncMutex *m_mutex;
    };

    AsyncMutex() = default;
    AsyncMutex(const AsyncMutex &) = delete;
    AsyncMutex &operator=(const AsyncMutex &) = delete;

    /// `co_await mutex.lock()` gives a Guard that holds the lock until destroyed.
    [[nodiscard]] auto lock()
    {
        struct Awaiter {
            AsyncMutex *mutex;
            bool await_ready()
            {
                if (mutex->m_locked)
                    return false;
                mutex->m_locked = true;
                return true;
            }
            void await_suspend(std::coroutine_handle<> handle) { mutex->m_waiters.push_back(handle); }
            Guard await_resume() { return Guard(mutex); }
        };
        return Awaiter{this};
    }

    [[nodiscard]] bool isLocked() const { return m_locked; }

private:
    void unlock();

    bool m_locked = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};
