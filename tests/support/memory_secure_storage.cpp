/*
 * Keeps secrets in a map and fails or delays on request. Each operation waits first, then checks
 * for failure and only then touches the map, so whatever a test changes during the delay still
 * decides the result.
 */
#include "memory_secure_storage.h"

#include "core/services/platform/storage_exception.h"

#include <qcoro/qcorotimer.h>

namespace test_support {

QCoro::Task<> MemorySecureStorage::pause()
{
    if (delay.count() > 0)
        co_await QCoro::sleepFor(delay);
}

void MemorySecureStorage::check(bool fail, const QString &key) const
{
    // A listed key fails whatever the flag says, so one entry can break while the others work.
    if (fail || failingKeys.contains(key))
        throw StorageException(QStringLiteral("Fallo simulado del almacenamiento seguro."));
}

QCoro::Task<std::optional<QString>> MemorySecureStorage::read(QString key)
{
    co_await pause();
    check(failReads, key);
    // Looked up after the wait, so the iterator is not held across a suspension.
    const auto it = values.constFind(key);
    co_return it == values.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<> MemorySecureStorage::write(QString key, QString value)
{
    co_await pause();
    check(failWrites, key);
    values.insert(key, value);
    ++writeCount;
}

QCoro::Task<> MemorySecureStorage::remove(QString key)
{
    co_await pause();
    check(failRemoves, key);
    values.remove(key);
}

QCoro::Task<bool> MemorySecureStorage::contains(QString key)
{
    co_await pause();
    check(failReads, key);
    co_return values.contains(key);
}

} // namespace test_support
