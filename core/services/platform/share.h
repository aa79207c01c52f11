#pragma once

#include "core/services/platform/private_temp_folder.h"
#include "core/services/platform/url_launcher.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>
#include <stdexcept>

/// What goes with a share: the text itself, the subject a mail takes and the heading of the
/// share sheet. Any of them may be empty.
struct ShareMessage
{
    QString text;
    QString subject;
    QString title;
};

/// How a shared text reached the user.
enum class ShareOutcome {
    /// A share sheet or a mail message opened with it (it is also on the clipboard on Linux).
    presented,
    /// Only copied to the clipboard: the screen may say so.
    copiedToClipboard,
};

/// A share that failed; its text is for the user.
class ShareException : public std::runtime_error
{
public:
    explicit ShareException(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {}
    [[nodiscard]] const QString &message() const { return m_message; }

    /// The file to share could not be written.
    [[nodiscard]] static QString writeFailedText()
    {
        return QStringLiteral("No se pudo guardar el archivo para compartir.");
    }
    /// The file to share is gone or nothing could open it.
    [[nodiscard]] static QString openFailedText()
    {
        return QStringLiteral("No se pudo abrir el archivo para compartirlo.");
    }

private:
    QString m_message;
};

/// The platform's share sheet for texts and files, and the private folder the shared files are
/// written to first.
class Share
{
public:
    virtual ~Share() = default;

    /// Shares a text.
    [[nodiscard]] virtual QCoro::Task<ShareOutcome> shareText(ShareMessage message) = 0;
    /// What a screen says of a text that went to the clipboard alone.
    [[nodiscard]] static QString copiedToClipboardText() { return QStringLiteral("Copiado al portapapeles."); }
    /// Shares files already on disk (as a rule written by `writeFile`), with `message` beside
    /// them. Throws ShareException when a file is missing or cannot be handed on.
    [[nodiscard]] virtual QCoro::Task<> shareFiles(QStringList paths, ShareMessage message) = 0;
    /// Writes `bytes` as `fileName` into the private folder, replacing an earlier file of that
    /// name, and gives its path. Throws ShareException when `fileName` is not a plain file name
    /// or the file cannot be written.
    [[nodiscard]] virtual QCoro::Task<QString> writeFile(QString fileName, QByteArray bytes) = 0;
};

/// The desktop without a share sheet: a text goes to the clipboard and, when it has a subject,
/// into a new mail message of the default mail program; a file opens in the application the
/// desktop has for it (xdg-open on Linux).
class DesktopShare : public Share
{
public:
    /// The mail message is opened through `mail`; files are written into `folder`.
    explicit DesktopShare(std::shared_ptr<UrlLauncher> mail,
                          std::shared_ptr<PrivateTempFolder> folder = std::make_shared<PrivateTempFolder>());

    [[nodiscard]] QCoro::Task<ShareOutcome> shareText(ShareMessage message) override;
    [[nodiscard]] QCoro::Task<> shareFiles(QStringList paths, ShareMessage message) override;
    [[nodiscard]] QCoro::Task<QString> writeFile(QString fileName, QByteArray bytes) override;

    /// The mailto: address of a message: its subject, and its text as the body unless the
    /// address would grow past what mail programs and command lines take (the text is on the
    /// clipboard then).
    [[nodiscard]] static QUrl mailAddress(const ShareMessage &message);
    /// The longest mailto: address handed on, in encoded bytes.
    static constexpr qsizetype mailAddressLimit = 32 * 1024;

protected:
    /// Opens a local file in its default application; false when none took it.
    [[nodiscard]] virtual QCoro::Task<bool> openFile(QUrl file);

private:
    std::shared_ptr<UrlLauncher> m_mail;
    std::shared_ptr<PrivateTempFolder> m_folder;
};
