#include "keyed_locks.h"

KeyedLocks::Guard::Guard(KeyedLocks *owner, QString key, std::shared_ptr<AsyncMutex> mutex,
                         AsyncMutex::Guard inner)
    : m_owner(owner), m_key(std::move(key)), m_mutex(std::move(mutex)), m_inner(std::move(inner))
{}

KeyedLocks::Guard::Guard(Guard &&other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr)), m_key(std::move(other.m_key)),
      m_mutex(std::move(other.m_mutex)), m_inner(std::move(other.m_inner))
{
    other.m_inner.reset();
}

KeyedLocks::Guard::~Guard()
{
    if (!m_owner)
        return;
    // Unlock first: a waiter takes the lock over and keeps the mutex alive with its own reference.
    m_inner.reset();
    m_mutex.reset();
    m_owner->release(m_key);
}

KeyedLocks::Awaiter::Awaiter(KeyedLocks *owner, QString key, std::shared_ptr<AsyncMutex> mutex)
    : m_owner(owner), m_key(std::move(key)), m_mutex(std::move(mutex)), m_inner(m_mutex->lock())
{}

KeyedLocks &KeyedLocks::shared()
{
    static KeyedLocks locks;
    return locks;
}

KeyedLocks::Awaiter KeyedLocks::lock(const QString &key)
{
    std::shared_ptr<AsyncMutex> &slot = m_mutexes[key];
    if (!slot)
        slot = std::make_shared<AsyncMutex>();
    return Awaiter(this, key, slot);
}

void KeyedLocks::release(const QString &key)
{
    const auto it = m_mutexes.find(key);
    // Only the registry's own reference left: nobody holds or waits for this key.
    if (it != m_mutexes.end() && it.value().use_count() == 1 && !it.value()->isLocked())
        m_mutexes.erase(it);
}
