#pragma once

#include <QByteArray>
#include <QString>

/// Makes a program the Linux desktop's handler of "vantelia:" addresses for this user, so that
/// the browser's callback of a Google sign-in reaches the app: a desktop entry in the user's
/// applications folder and the scheme's default in the user's mimeapps.list (what
/// `xdg-mime default` writes). Each file is written only when missing or different.
namespace desktop_scheme_handler {

/// The user's XDG folders: $XDG_DATA_HOME and $XDG_CONFIG_HOME, else ~/.local/share and ~/.config.
struct Folders
{
    QString dataHome;
    QString configHome;

    [[nodiscard]] static Folders ofUser();
};

enum class Outcome {
    unchanged, ///< both files already said so
    written,   ///< a file was written
    failed,    ///< a file could not be written (or the program's path cannot be written down)
};

/// The desktop entry's file name.
[[nodiscard]] QString entryName();
/// The desktop entry that starts `program` with the address.
[[nodiscard]] QByteArray desktopEntry(const QString &program);
/// `mimeapps` with the entry as the scheme's default application, everything else kept.
[[nodiscard]] QByteArray withDefaultHandler(const QByteArray &mimeapps);

/// Writes what is missing or different.
Outcome install(const QString &program, const Folders &folders = Folders::ofUser());

} // namespace desktop_scheme_handler
