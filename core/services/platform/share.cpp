#include "share.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace {

void copyToClipboard(const QString &text)
{
    // Without a GUI application (a tool, a test of the core) there is no clipboard to fill.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr)
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QByteArray mailField(const QString &value)
{
    // Mail bodies break lines as CRLF; every delimiter of the address is escaped.
    QString lines = value;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return QUrl::toPercentEncoding(lines);
}

} // namespace

DesktopShare::DesktopShare(std::shared_ptr<UrlLauncher> mail, std::shared_ptr<PrivateTempFolder> folder)
    : m_mail(std::move(mail)), m_folder(std::move(folder))
{}

QUrl DesktopShare::mailAddress(const ShareMessage &message)
{
    const QByteArray subjectOnly = QByteArrayLiteral("mailto:?subject=") + mailField(message.subject);
    QByteArray full = subjectOnly;
    if (!message.text.isEmpty())
        full += QByteArrayLiteral("&body=") + mailField(message.text);
    return QUrl::fromEncoded(full.size() <= mailAddressLimit ? full : subjectOnly, QUrl::StrictMode);
}

QCoro::Task<ShareOutcome> DesktopShare::shareText(ShareMessage message)
{
    if (!message.text.isEmpty())
        copyToClipboard(message.text);
    if (message.subject.trimmed().isEmpty() || !m_mail)
        co_return ShareOutcome::copiedToClipboard;
    // A mail program that did not open leaves the text on the clipboard alone.
    auto mailing = m_mail->openChecked(mailAddress(message));
    const bool mailed = co_await std::move(mailing);
    co_return mailed ? ShareOutcome::presented : ShareOutcome::copiedToClipboard;
}

QCoro::Task<> DesktopShare::shareFiles(QStringList paths, ShareMessage message)
{
    Q_UNUSED(message) // a desktop application opens the file alone; there is nowhere for the text
    for (const QString &path : std::as_const(paths)) {
        const QFileInfo file(path);
        // Only documents: a desktop launcher handed to xdg-open could start a program.
        if (!file.isFile() || file.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0)
            throw ShareException(ShareException::openFailedText());
        auto opening = openFile(QUrl::fromLocalFile(file.absoluteFilePath()));
        if (!co_await std::move(opening))
            throw ShareException(ShareException::openFailedText());
    }
    co_return;
}

QCoro::Task<QString> DesktopShare::writeFile(QString fileName, QByteArray bytes)
{
    if (!PrivateTempFolder::isPlainFileName(fileName))
        throw ShareException(ShareException::writeFailedText());
    const QString folder = m_folder->path();
    if (folder.isEmpty())
        throw ShareException(ShareException::writeFailedText());
    // A PDF of several megabytes is written and synced off the UI thread.
    QFuture<QString> writing = QtConcurrent::run(
        [folder, fileName, bytes] { return PrivateTempFolder::writeAtomically(folder, fileName, bytes); });
    const QString written = co_await writing;
    if (written.isEmpty())
        throw ShareException(ShareException::writeFailedText());
    co_return written;
}

QCoro::Task<bool> DesktopShare::openFile(QUrl file)
{
    return desktop_opener::open(std::move(file));
}
