#include "owner_only_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace owner_only {
namespace {

constexpr QFile::Permissions folderMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions fileMode = QFile::ReadOwner | QFile::WriteOwner;

} // namespace

bool makePath(const QString &folder)
{
#ifdef Q_OS_UNIX
    // Each missing level is made with its mode (the umask can only take more away) and then set
    // to it, so no level is ever open to others, not even for a moment.
    const QString absolute = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList missing;
    QString level = absolute;
    while (!QFileInfo::exists(level)) {
        missing.prepend(level);
        const QString parent = QFileInfo(level).path();
        if (parent == level)
            break;
        level = parent;
    }
    for (const QString &each : missing) {
        if (!QDir().mkdir(each, folderMode) && !QFileInfo(each).isDir())
            return false;
        QFile::setPermissions(each, folderMode);
    }
    return QFileInfo(absolute).isDir();
#else
    return QDir().mkpath(folder);
#endif
}

bool makeFolder(const QString &folder)
{
    if (!makePath(folder))
        return false;
#ifdef Q_OS_UNIX
    return QFile::setPermissions(folder, folderMode);
#else
    return true;
#endif
}

bool makeFile(const QString &file)
{
#ifdef Q_OS_UNIX
    QFile made(file);
    if (!made.exists() && !made.open(QIODevice::WriteOnly | QIODevice::Append, fileMode))
        return false;
    made.close();
    return QFile::setPermissions(file, fileMode);
#else
    Q_UNUSED(file)
    return true;
#endif
}

} // namespace owner_only
