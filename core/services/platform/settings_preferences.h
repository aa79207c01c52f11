#pragma once

#include "preferences.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QThread>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;
template <typename T> class QPromise;

/// Preferences in an INI file. Key texts are escaped, since QSettings reads "/" as a group.
///
/// Reads and changes are served at once from a copy in memory; the file is written on a thread
/// of its own, since a write ends with a sync to the disk that can take tens of milliseconds
/// (a keystroke that saves a draft must not wait for it). At most one write is under way; the
/// changes made meanwhile, however many, go together in the next one. A change's task ends
/// when a write that holds it is on the disk, and fails as before when that write fails.
/// Destroying the preferences writes what is still waiting before it returns.
class SettingsPreferences : public Preferences
{
public:
    explicit SettingsPreferences(const QString &filePath);
    ~SettingsPreferences() override;

    [[nodiscard]] QCoro::Task<std::optional<QString>> getString(QString key) override;
    [[nodiscard]] QCoro::Task<> setString(QString key, QString value) override;
    [[nodiscard]] QCoro::Task<std::optional<qint64>> getInt(QString key) override;
    [[nodiscard]] QCoro::Task<> setInt(QString key, qint64 value) override;
    [[nodiscard]] QCoro::Task<> remove(QString key) override;
    [[nodiscard]] QCoro::Task<bool> containsKey(QString key) override;

private:
    using Changes = QHash<QString, std::optional<QVariant>>;

    /// Keeps `value` (none: the key goes) and gives the outcome of the write that will hold it.
    QFuture<bool> change(const QString &key, std::optional<QVariant> value);
    /// Hands the waiting changes to the writer thread.
    void startWrite();

    /// The file's values with every change made since, written or not.
    QHash<QString, QVariant> m_values;
    /// Changes no write has taken yet, and the outcome of the write that will.
    Changes m_waiting;
    std::shared_ptr<QPromise<bool>> m_next;
    /// A write was asked for or is under way; the next starts when it ends.
    bool m_writing = false;
    QThread m_thread;
    /// Lives on `m_thread` and is only used there once the values are read.
    QSettings *m_settings;
    /// The writer's answers arrive on the thread that made the preferences.
    QObject m_answers;
};
