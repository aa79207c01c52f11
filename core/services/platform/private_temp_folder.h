#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

#include <memory>

class QTemporaryDir;

/// The app's own folder inside the temporary directory, for files handed to other applications
/// (a shared PDF, a photo just taken). Only the user can enter it: it is made with mode 0700,
/// and a folder of that name that is a symbolic link, belongs to someone else or lets others in
/// is never used; a fresh temporary folder of the app's own stands in for it until the object
/// goes (and takes that folder with it).
class PrivateTempFolder
{
public:
    /// The folder `name` inside `base`.
    explicit PrivateTempFolder(QString base = QDir::tempPath(), QString name = defaultName());
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder &) = delete;
    PrivateTempFolder &operator=(const PrivateTempFolder &) = delete;

    /// "vantelia-" and the user's id: one folder per user of the machine.
    [[nodiscard]] static QString defaultName();

    /// The folder to write in, made when missing and checked on every call (the system may clear
    /// the temporary directory meanwhile). Empty when not even a fresh folder could be made.
    [[nodiscard]] QString path();
    /// Whether the named folder was refused and a fresh one stands in for it.
    [[nodiscard]] bool usesStandIn() const { return m_standIn != nullptr; }

    /// Removes every file written so far (a session's shared PDFs and photos when it ends); the
    /// folders stay. A folder that was refused is not touched.
    void removeFiles();
    /// `removeFiles`, and the stand-in folders that earlier runs of this user left behind: what
    /// earlier runs left, at start.
    void removeLeftovers();

    /// Writes `bytes` as the file `fileName` in `folder`, replacing an earlier file of that name
    /// only once everything is on disk; readable by the user alone. The full path; empty when
    /// the name is not a plain file name or the file could not be written. Blocking: callers
    /// run it on a worker thread.
    [[nodiscard]] static QString writeAtomically(const QString &folder, const QString &fileName,
                                                 const QByteArray &bytes);
    /// A plain file name: not empty, no folder separators, not "." or "..".
    [[nodiscard]] static bool isPlainFileName(const QString &fileName);

private:
    QString m_base;
    QString m_name;
    std::unique_ptr<QTemporaryDir> m_standIn;
};
