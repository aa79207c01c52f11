#pragma once

#include "async_mutex.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

/// One first-come first-served coroutine lock per key text, created on first use and dropped
/// when nobody holds or waits for it. Serialises read-modify-writes of one stored value.
class KeyedLocks
{
public:
    /// Holds the key's lock until destroyed.
    class Guard
    {
    public:
        Guard(KeyedLocks *owner, QString key, std::shared_ptr<AsyncMutex> mutex, AsyncMutex::Guard inner);
        Guard(Guard &&other) noexcept;
        Guard &operator=(Guard &&) = delete;
        Guard(const Guard &) = delete;
        ~Guard();

    private:
        KeyedLocks *m_owner;
        QString m_key;
        std::shared_ptr<AsyncMutex> m_mutex;
        std::optional<AsyncMutex::Guard> m_inner;
    };

    /// What `lock` gives to `co_await`.
    class Awaiter
    {
    public:
        Awaiter(KeyedLocks *owner, QString key, std::shared_ptr<AsyncMutex> mutex);
        bool await_ready() { return m_inner.await_ready(); }
        void await_suspend(std::coroutine_handle<> handle) { m_inner.await_suspend(handle); }
        Guard await_resume() { return Guard(m_owner, m_key, m_mutex, m_inner.await_resume()); }

    private:
        using Inner = decltype(std::declval<AsyncMutex &>().lock());
        KeyedLocks *m_owner;
        QString m_key;
        std::shared_ptr<AsyncMutex> m_mutex;
        Inner m_inner;
    };

    KeyedLocks() = default;
    KeyedLocks(const KeyedLocks &) = delete;
    KeyedLocks &operator=(const KeyedLocks &) = delete;

    /// The registry every store of the process shares, so two store objects over one key agree.
    [[nodiscard]] static KeyedLocks &shared();

    /// `co_await locks.lock(key)` gives a Guard once every earlier holder of the key is done.
    [[nodiscard]] Awaiter lock(const QString &key);

    /// Keys with a lock held or awaited.
    [[nodiscard]] qsizetype activeKeys() const { return m_mutexes.size(); }

private:
    void release(const QString &key);

    QHash<QString, std::shared_ptr<AsyncMutex>> m_mutexes;
};
