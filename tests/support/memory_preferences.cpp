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
    co_await pause();
    check(failReads);
    const auto it = values.constFind(key);
    co_return it == values.constEnd() ? std::nullopt : std::optional<QString>(it->toString());
}

QCoro::Task<> MemoryPreferences::setString(QString key, QString value)
{
    co_await pause();
    check(failWrites);
    values.insert(key, value);
    ++writeCount;
}

QCoro::Task<std::optional<qint64>> MemoryPreferences::getInt(QString key)
{
    co_await pause();
    check(failReads);
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        co_return std::nullopt;
    bool ok = false;
    const qint64 value = it->toLongLong(&ok);
    co_return ok ? std::optional<qint64>(value) : std::nullopt;
}

QCoro::Task<> MemoryPreferences::setInt(QString key, qint64 value)
{
    co_await pause();
    check(failWrites);
    values.insert(key, value);
    ++writeCount;
}

QCoro::Task<> MemoryPreferences::remove(QString key)
{
    co_await pause();
    check(failWrites);
    values.remove(key);
}

QCoro::Task<bool> MemoryPreferences::containsKey(QString key)
{
    co_await pause();
    check(failReads);
    co_return values.contains(key);
}

} // namespace test_support
