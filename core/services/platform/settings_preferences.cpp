#include "settings_preferences.h"

#include "storage_exception.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QSettings>
#include <QUrl>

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

SettingsPreferences::SettingsPreferences(const QString &filePath)
    : m_settings(new QSettings(filePath, QSettings::IniFormat))
{
    for (const QString &key : m_settings->allKeys())
        m_values.insert(key, m_settings->value(key));
    m_thread.setObjectName(QStringLiteral("preferences"));
    m_settings->moveToThread(&m_thread);
    m_thread.start();
}

SettingsPreferences::~SettingsPreferences()
{
    // What still waits is written after the write under way, and before the app goes on.
    QSettings *settings = m_settings;
    QThread *thread = &m_thread;
    QMetaObject::invokeMethod(
        settings,
        [settings, thread, changes = std::exchange(m_waiting, {}), promise = std::exchange(m_next, nullptr)] {
            settle(promise, changes.isEmpty() || writeChanges(*settings, changes));
            delete settings;
            thread->quit();
        },
        Qt::QueuedConnection);
    m_thread.wait();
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
    }
    const QFuture<bool> written = m_next->future();
    if (!m_writing) {
        m_writing = true;
        // Changes made in the same turn of the event loop (a draft's title and content) share
        // one write.
        QMetaObject::invokeMethod(&m_answers, [this] { startWrite(); }, Qt::QueuedConnection);
    }
    return written;
}

void SettingsPreferences::startWrite()
{
    if (m_waiting.isEmpty()) {
        m_writing = false;
        return;
    }
    QSettings *settings = m_settings;
    QObject *answers = &m_answers;
    QMetaObject::invokeMethod(
        settings,
        [this, settings, answers, changes = std::exchange(m_waiting, {}), promise = std::exchange(m_next, nullptr)] {
            settle(promise, writeChanges(*settings, changes));
            // Back on the preferences' thread, which the destructor keeps alive until this ran.
            QMetaObject::invokeMethod(answers, [this] { startWrite(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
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
