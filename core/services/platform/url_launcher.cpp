#include "url_launcher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QProcess>

#include <qcoro/qcoroprocess.h>

bool UrlLauncher::isAllowed(const QUrl &url)
{
    if (!url.isValid())
        return false;
    static const QStringList schemes = {QStringLiteral("https"), QStringLiteral("http"),
                                        QStringLiteral("mailto"), QStringLiteral("tel"),
                                        QStringLiteral("sms")};
    return schemes.contains(url.scheme().toLower());
}

bool UrlLauncher::open(const QUrl &url)
{
    return isAllowed(url) && launch(url);
}

QCoro::Task<bool> UrlLauncher::openChecked(QUrl url)
{
    if (!isAllowed(url))
        co_return false;
    auto launching = launchChecked(std::move(url));
    const bool opened = co_await std::move(launching);
    co_return opened;
}

QCoro::Task<bool> UrlLauncher::launchChecked(QUrl url)
{
    co_return launch(url);
}

bool DesktopUrlLauncher::launch(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

QCoro::Task<bool> DesktopUrlLauncher::launchChecked(QUrl url)
{
    auto opening = desktop_opener::open(std::move(url));
    const bool opened = co_await std::move(opening);
    co_return opened;
}

namespace desktop_opener {

QCoro::Task<bool> open(QUrl url, std::chrono::milliseconds patience)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS) && !defined(Q_OS_ANDROID)
    // The process outlives this wait when the application runs in its foreground; it goes
    // when it ends. One argument, no shell: the address cannot become an option or a command.
    QPointer<QProcess> process = new QProcess(QCoreApplication::instance());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    const QString target = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
    auto starting = qCoro(process.data()).start(QStringLiteral("xdg-open"), {target});
    const bool started = co_await std::move(starting);
    if (!process)
        co_return false;
    if (!started) {
        process->deleteLater();
        co_return false;
    }
    auto waiting = qCoro(process.data()).waitForFinished(patience);
    const bool finished = co_await std::move(waiting);
    if (!process)
        co_return false;
    if (!finished)
        co_return true;
    co_return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
#else
    co_return QDesktopServices::openUrl(url);
#endif
}

} // namespace desktop_opener
