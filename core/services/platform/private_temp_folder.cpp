#include "private_temp_folder.h"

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
bool isTrustedFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status = {};
    if (::lstat(native.constData(), &status) != 0) {
        if (errno != ENOENT)
            return false;
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        if (::lstat(native.constData(), &status) != 0)
            return false;
    }
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 0077) == 0 &&
           (status.st_mode & 0700) == 0700;
}
#else
// Elsewhere the temporary directory already belongs to the user.
bool isTrustedFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return false;
    return info.isDir() || QDir().mkpath(path);
}
#endif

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
