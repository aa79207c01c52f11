/*
 * Keeps preferences in a map and fails or delays on request. Each operation checks its failure
 * flag, then reads or changes the map, and waits last. As a QCoro task runs at once up to its
 * first suspension, the effect is in place when the call returns, even if nobody has awaited the
 * task yet. A simulated failure reaches the caller when the task is awaited.
 */
#include "memory_preferences.h"

#include "core/services/platform/storage_exception.h"

#include <qcoro/qcorotimer.h>

namespace test_support {

QCoro::Task<> MemoryPreferences::pause()
{
    if (delay.count() > 0)
        co_await QCoro::sleepFor(delay);
}

void MemoryPreferences::check(bool fail) const
{
    if (fail)
        throw StorageException(QStringLiteral("Fallo simulado de las preferencias."));
}

QCoro::Task<std::optional<QString>> MemoryPreferences::getString(QString key)
{
    check(failReads);
    const auto it = values.constFind(key);
    // Copied before the wait, since a change to the map meanwhile could alter the answer or
    // invalidate the iterator.
    const std::optional<QString> value =
        it == values.constEnd() ? std::nullopt : std::optional<QString>(it->toString());
    co_await pause();
    co_return value;
}

QCoro::Task<> MemoryPreferences::setString(QString key, QString value)
{
    check(failWrites);
    values.insert(key, value);
    ++writeCount;
    co_await pause();
}

QCoro::Task<std::optional<qint64>> MemoryPreferences::getInt(QString key)
{
    check(failReads);
    const auto it = values.constFind(key);
    std::optional<qint64> number;
    if (it != values.constEnd()) {
        bool ok = false;
        // A stored "12" reads as 12, while "abc" gives no value rather than 0.
        const qint64 value = it->toLongLong(&ok);
        if (ok)
            number = value;
    }
    co_await pause();
    co_return number;
}

QCoro::Task<> MemoryPreferences::setInt(QString key, qint64 value)
{
    check(failWrites);
    values.insert(key, value);
    ++writeCount;
    co_await pause();
}

QCoro::Task<> MemoryPreferences::remove(QString key)
{
    check(failWrites);
    values.remove(key);
    co_await pause();
}

QCoro::Task<bool> MemoryPreferences::containsKey(QString key)
{
    check(failReads);
    const bool found = values.contains(key);
    co_await pause();
    co_return found;
}

} // namespace test_support
