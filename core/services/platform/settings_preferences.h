#pragma once

#include "preferences.h"

#include <QFuture>
#include <QHash>
#include <QObject>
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
/// `finish` (or destroying the preferences) writes what is still waiting and ends the writer's
/// thread before it returns, with or without an event loop or an application left; changes made
/// after it are written at once, on the caller's thread. The app finishes its preferences at its
/// end, not whenever their last owner happens to go: a coroutine that never resumes keeps its
/// owners alive past the end of the program. The file (and any folder made for it) is the
/// user's alone on Linux, whatever the umask.
class SettingsPreferences : public Preferences
{
public:
    explicit SettingsPreferences(const QString &filePath);
    ~SettingsPreferences() override;

    /// Writes what waits and ends the writer; once is enough, again does nothing.
    void finish();

    [[nodiscard]] QCoro::Task<std::optional<QString>> getString(QString key) override;
    [[nodiscard]] QCoro::Task<> setString(QString key, QString value) override;
    [[nodiscard]] QCoro::Task<std::optional<qint64>> getInt(QString key) override;
    [[nodiscard]] QCoro::Task<> setInt(QString key, qint64 value) override;
    [[nodiscard]] QCoro::Task<> remove(QString key) override;
    [[nodiscard]] QCoro::Task<bool> containsKey(QString key) override;

private:
    using Changes = QHash<QString, std::optional<QVariant>>;
    struct Writer;

    /// Keeps `value` (none: the key goes) and gives the outcome of the write that will hold it.
    QFuture<bool> change(const QString &key, std::optional<QVariant> value);
    /// Hands the waiting changes to the writer, or writes them itself once it has finished.
    void handOver();

    const QString m_path;
    /// The file's values with every change made since, written or not.
    QHash<QString, QVariant> m_values;
    /// Changes of this turn of the event loop, not yet handed over, and the outcome of the
    /// write that will hold them.
    Changes m_waiting;
    std::shared_ptr<QPromise<bool>> m_next;
    /// The writer's thread and what it shares with this one; none once finished.
    std::unique_ptr<Writer> m_writer;
    /// Carries the hand-over to the end of the turn; gone with the preferences.
    QObject m_turn;
};
