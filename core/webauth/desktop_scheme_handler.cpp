#include "desktop_scheme_handler.h"

#include "core/services/platform/owner_only_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace desktop_scheme_handler {
namespace {

const QByteArray mimeType = QByteArrayLiteral("x-scheme-handler/vantelia");
const QByteArray defaultsSection = QByteArrayLiteral("[Default Applications]");

QString folderOf(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // The XDG base-directory rules ignore relative paths.
    return !value.isEmpty() && QDir::isAbsolutePath(value) ? value : QDir::homePath() + fallback;
}

/// The program as one argument of an Exec key; none when it cannot be written down. Quoted
/// only when it must be: the plain xdg-open splits Exec at blanks and never unquotes.
std::optional<QByteArray> execArgument(const QString &program)
{
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
    bool quote = false;
    for (const QChar c : program) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return std::nullopt;
        quote = quote || reserved.contains(c);
    }
    QString argument = program;
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    if (quote) {
        QString quoted;
        for (const QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        // The string escape of desktop files comes on top of the quoting.
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        argument = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    return argument.toUtf8();
}

std::optional<QByteArray> readAll(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Folders made here are the user's alone, as the desktop's base folders ask; so is a file made
// here. A file that was there keeps its mode: the save takes it over.
bool writeAll(const QString &path, const QByteArray &content)
{
    if (!owner_only::makePath(QFileInfo(path).absolutePath()))
        return false;
    const bool existed = QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!existed && !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return false;
    return file.write(content) == content.size() && file.commit();
}

/// The key of a "key=value" line, without blanks around it.
QByteArray keyOf(const QByteArray &line)
{
    const qsizetype equals = line.indexOf('=');
    return equals < 0 ? QByteArray() : line.left(equals).trimmed();
}

} // namespace

Folders Folders::ofUser()
{
    return {folderOf("XDG_DATA_HOME", QStringLiteral("/.local/share")),
            folderOf("XDG_CONFIG_HOME", QStringLiteral("/.config"))};
}

QString entryName()
{
    return QStringLiteral("vantelia.desktop");
}

QByteArray desktopEntry(const QString &program)
{
    const std::optional<QByteArray> exec = execArgument(program);
    if (!exec)
        return {};
    return QByteArrayLiteral("[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Vantelia\n"
                             "Exec=") +
           *exec +
           QByteArrayLiteral(" %u\n"
                             "Terminal=false\n"
                             "NoDisplay=true\n"
                             "MimeType=") +
           mimeType + QByteArrayLiteral(";\n");
}

QByteArray withDefaultHandler(const QByteArray &mimeapps)
{
    const QByteArray entry = mimeType + '=' + entryName().toUtf8();
    QList<QByteArray> lines = mimeapps.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    qsizetype section = -1;
    qsizetype sectionEnd = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (section < 0 && line == defaultsSection) {
            section = i;
        } else if (section >= 0 && line.startsWith('[')) {
            sectionEnd = i;
            break;
        }
    }
    if (section < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QByteArray());
        lines.append(defaultsSection);
        lines.append(entry);
    } else {
        // The first line for the scheme becomes ours; any further one goes.
        qsizetype kept = -1;
        for (qsizetype i = sectionEnd - 1; i > section; --i) {
            if (keyOf(lines[i]) != mimeType)
                continue;
            if (kept >= 0) {
                lines.removeAt(kept);
                --sectionEnd;
            }
            kept = i;
        }
        if (kept >= 0) {
            lines[kept] = entry;
        } else {
            // After the section's last line that is not blank.
            qsizetype at = sectionEnd;
            while (at - 1 > section && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, entry);
        }
    }
    return lines.join('\n') + '\n';
}

Outcome install(const QString &program, const Folders &folders)
{
    const QByteArray entry = desktopEntry(program);
    if (entry.isEmpty())
        return Outcome::failed;
    const QString entryPath = folders.dataHome + QStringLiteral("/applications/") + entryName();
    const QString mimeappsPath = folders.configHome + QStringLiteral("/mimeapps.list");

    bool wrote = false;
    const std::optional<QByteArray> currentEntry = readAll(entryPath);
    if (!currentEntry)
        return Outcome::failed;
    if (*currentEntry != entry) {
        if (!writeAll(entryPath, entry))
            return Outcome::failed;
        wrote = true;
    }
    const std::optional<QByteArray> mimeapps = readAll(mimeappsPath);
    if (!mimeapps)
        return Outcome::failed;
    const QByteArray updated = withDefaultHandler(*mimeapps);
    if (updated != *mimeapps) {
        if (!writeAll(mimeappsPath, updated))
            return Outcome::failed;
        wrote = true;
    }
    return wrote ? Outcome::written : Outcome::unchanged;
}

} // namespace desktop_scheme_handler
