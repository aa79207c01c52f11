#include "settings_preferences.h"

#include "owner_only_files.h"
#include "storage_exception.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QSettings>
#include <QUrl>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <qcoro/qcorosignal.h>

namespace {

QString escapedKey(const QString &key)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(key, "_-.~"));
}

const QString writeFailure = QStringLiteral("No se pudieron guardar las preferencias del dispositivo.");

// On the writer's thread: the changes into the file, synced to the disk.
bool writeChanges(QSettings &settings, const QHash<QString, std::optional<QVariant>> &changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (it.value())
            settings.setValue(it.key(), *it.value());
        else
            settings.remove(it.key());
    }
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void settle(const std::shared_ptr<QPromise<bool>> &promise, bool written)
{
    if (!promise)
        return;
    promise->addResult(written);
    promise->finish();
}

// Through a watcher's signal: QCoro's own awaiter of a future resumes nothing here (g++ 12).
QCoro::Task<> awaitWrite(QFuture<bool> written)
{
    if (!written.isFinished()) {
        QFutureWatcher<bool> watcher;
        watcher.setFuture(written);
        co_await qCoro(&watcher, &QFutureWatcherBase::finished);
    }
    if (!written.result())
        throw StorageException(writeFailure);
}

} // namespace

// The writer runs on a plain thread woken by a condition, not on an event loop: the last write
// must still happen when the preferences go after the application (a static owner).
struct SettingsPreferences::Writer
{
    explicit Writer(QString filePath) : path(std::move(filePath)), thread([this] { run(); }) {}

    ~Writer()
    {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        thread.join();
    }

    void add(const Changes &changes, std::shared_ptr<QPromise<bool>> promise)
    {
        {
            const std::lock_guard lock(mutex);
            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                pending.insert(it.key(), it.value());
            promises.push_back(std::move(promise));
        }
        wake.notify_one();
    }

    void run()
    {
        // Made here, so that it belongs to this thread and only this thread touches it.
        QSettings settings(path, QSettings::IniFormat);
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !pending.isEmpty(); });
            if (pending.isEmpty())
                return;
            const Changes changes = std::exchange(pending, {});
            const std::vector<std::shared_ptr<QPromise<bool>>> settled = std::exchange(promises, {});
            lock.unlock();
            const bool written = writeChanges(settings, changes);
            for (const auto &promise : settled)
                settle(promise, written);
            lock.lock();
        }
    }

    const QString path;
    std::mutex mutex;
    std::condition_variable wake;
    /// What the next write takes: the changes handed over while one was under way, merged.
    Changes pending;
    std::vector<std::shared_ptr<QPromise<bool>>> promises;
    bool stopping = false;
    std::thread thread;
};

SettingsPreferences::SettingsPreferences(const QString &filePath) : m_path(filePath)
{
    // The drafts and the keys that name the user are the user's alone: the file is made
    // owner-only before anything is written, and every later save keeps its mode.
    owner_only::makePath(QFileInfo(filePath).absolutePath());
    owner_only::makeFile(filePath);
    const QSettings settings(filePath, QSettings::IniFormat);
    for (const QString &key : settings.allKeys())
        m_values.insert(key, settings.value(key));
    m_writer = std::make_unique<Writer>(filePath);
}

SettingsPreferences::~SettingsPreferences()
{
    finish();
}

void SettingsPreferences::finish()
{
    // What still waits is written after the write under way, and before the app goes on.
    handOver();
    m_writer.reset();
}

QFuture<bool> SettingsPreferences::change(const QString &key, std::optional<QVariant> value)
{
    if (value)
        m_values.insert(key, *value);
    else
        m_values.remove(key);
    m_waiting.insert(key, std::move(value));
    if (!m_next) {
        m_next = std::make_shared<QPromise<bool>>();
        m_next->start();
        if (!m_writer) {
            QFuture<bool> written = m_next->future();
            handOver();
            return written;
        }
        // Changes made in the same turn of the event loop (a draft's title and content) go
        // over together.
        QMetaObject::invokeMethod(&m_turn, [this] { handOver(); }, Qt::QueuedConnection);
    }
    return m_next->future();
}

void SettingsPreferences::handOver()
{
    if (!m_next)
        return;
    if (m_writer) {
        m_writer->add(std::exchange(m_waiting, {}), std::exchange(m_next, nullptr));
        return;
    }
    QSettings settings(m_path, QSettings::IniFormat);
    const bool written = writeChanges(settings, std::exchange(m_waiting, {}));
    settle(std::exchange(m_next, nullptr), written);
}

QCoro::Task<std::optional<QString>> SettingsPreferences::getString(QString key)
{
    const auto found = m_values.constFind(escapedKey(key));
    if (found == m_values.cend())
        co_return std::nullopt;
    co_return found->toString();
}

QCoro::Task<> SettingsPreferences::setString(QString key, QString value)
{
    return awaitWrite(change(escapedKey(key), QVariant(value)));
}

QCoro::Task<std::optional<qint64>> SettingsPreferences::getInt(QString key)
{
    const auto found = m_values.constFind(escapedKey(key));
    if (found == m_values.cend())
        co_return std::nullopt;
    bool ok = false;
    const qint64 number = found->toLongLong(&ok);
    if (!ok)
        co_return std::nullopt;
    co_return number;
}

QCoro::Task<> SettingsPreferences::setInt(QString key, qint64 value)
{
    return awaitWrite(change(escapedKey(key), QVariant(value)));
}

QCoro::Task<> SettingsPreferences::remove(QString key)
{
    return awaitWrite(change(escapedKey(key), std::nullopt));
}

QCoro::Task<bool> SettingsPreferences::containsKey(QString key)
{
    co_return m_values.contains(escapedKey(key));
}
