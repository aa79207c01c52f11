#include "private_temp_folder.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

#ifdef Q_OS_UNIX
// The folder is made when missing; then it must be a real folder (not a link to one) of this
// user that nobody else may enter or list. The temporary directory is sticky, so once checked
// nobody else can swap it.
bool isTrustedFolder(const QString &path, bool make = true)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status = {};
    if (::lstat(native.constData(), &status) != 0) {
        if (errno != ENOENT || !make)
            return false;
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        if (::lstat(native.constData(), &status) != 0)
            return false;
    }
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 0077) == 0 &&
           (status.st_mode & 0700) == 0700;
}

// A folder of this user, not a link: one that the sticky temporary directory lets nobody else
// swap, whatever its mode.
bool isOwnFolder(const QString &path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid();
}
#else
// Elsewhere the temporary directory already belongs to the user.
bool isTrustedFolder(const QString &path, bool make = true)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return false;
    return info.isDir() || (make && QDir().mkpath(path));
}

bool isOwnFolder(const QString &path)
{
    const QFileInfo info(path);
    return !info.isSymLink() && info.isDir();
}
#endif

// Everything inside `folder`; links are removed, never followed.
void empty(const QString &folder)
{
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

} // namespace

PrivateTempFolder::PrivateTempFolder(QString base, QString name)
    : m_base(std::move(base)), m_name(std::move(name))
{}

PrivateTempFolder::~PrivateTempFolder() = default;

QString PrivateTempFolder::defaultName()
{
#ifdef Q_OS_UNIX
    return QStringLiteral("vantelia-%1").arg(::geteuid());
#else
    return QStringLiteral("vantelia");
#endif
}

QString PrivateTempFolder::path()
{
    if (!m_standIn) {
        const QString named = QDir(m_base).filePath(m_name);
        if (isTrustedFolder(named))
            return named;
    } else if (m_standIn->isValid() && QFileInfo(m_standIn->path()).isDir()) {
        return m_standIn->path();
    }
    // A fresh folder with a name nobody could have guessed, made for this user only.
    auto standIn = std::make_unique<QTemporaryDir>(QDir(m_base).filePath(m_name + QStringLiteral("-XXXXXX")));
    if (!standIn->isValid() || !QFile::setPermissions(standIn->path(), ownerOnly))
        return {};
    m_standIn = std::move(standIn);
    return m_standIn->path();
}

void PrivateTempFolder::removeFiles()
{
    const QString named = QDir(m_base).filePath(m_name);
    if (isTrustedFolder(named, false))
        empty(named);
    if (m_standIn && m_standIn->isValid())
        empty(m_standIn->path());
}

void PrivateTempFolder::removeLeftovers()
{
    removeFiles();
    // Stand-ins are removed with their object; a run that did not end well left its own.
    const QString own = m_standIn ? QFileInfo(m_standIn->path()).fileName() : QString();
    QDirIterator standIns(m_base, {m_name + QStringLiteral("-??????")},
                          QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (standIns.hasNext()) {
        const QString path = standIns.next();
        if (standIns.fileName() != own && isOwnFolder(path))
            QDir(path).removeRecursively();
    }
}

bool PrivateTempFolder::isPlainFileName(const QString &fileName)
{
    return !fileName.isEmpty() && fileName != QLatin1String(".") && fileName != QLatin1String("..") &&
           !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\')) &&
           !fileName.contains(QChar(0));
}

QString PrivateTempFolder::writeAtomically(const QString &folder, const QString &fileName,
                                           const QByteArray &bytes)
{
    if (folder.isEmpty() || !isPlainFileName(fileName))
        return {};
    const QString target = QDir(folder).filePath(fileName);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    if (file.write(bytes) != bytes.size() || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        file.cancelWriting();
        return {};
    }
    // commit() flushes and syncs the new file before it takes the name.
    if (!file.commit())
        return {};
    return target;
}
