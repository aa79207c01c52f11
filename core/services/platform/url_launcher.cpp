/*
 * Filters addresses by scheme and hands the accepted ones to the desktop. The public calls check
 * first and then go through a virtual hook, so a subclass only decides how an address is launched,
 * not which one. The checked path ends in desktop_opener::open, which on Linux starts xdg-open and
 * suspends on Verdict until the process ends, fails to start or outlasts the patience. That opener
 * applies no scheme filter itself, which is what lets it take local files.
 */
#include "url_launcher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <optional>

bool UrlLauncher::isAllowed(const QUrl &url)
{
    if (!url.isValid())
        return false;
    // An address without a scheme, such as a relative one, has an empty scheme here and is refused
    // too.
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
    // Never suspends: a launcher with only a plain launch gets its answer wrapped in a finished
    // task.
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

namespace {

/// Waits for a started opener: true when it ends well, or when it still runs after `patience`
/// (it runs its application in the foreground); false when it cannot start or ends otherwise.
class Verdict
{
public:
    Verdict(QProcess *process, std::chrono::milliseconds patience) : m_process(process), m_patience(patience) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // Held by shared pointer because resuming can end the coroutine and destroy this awaiter,
        // while the lambdas connected to the process still look at the state.
        auto state = std::make_shared<std::optional<bool>>();
        m_state = state;
        const auto settle = [state, waiting](bool opened) {
            // The first event decides and later ones are dropped, since resuming a coroutine twice
            // is undefined behaviour. With a patience of 3 s, an exit with code 3 after 1 s gives
            // false; a process still running at 3 s gives true, and its later exit changes
            // nothing.
            if (state->has_value())
                return;
            *state = opened;
            waiting.resume();
        };
        QObject::connect(m_process, &QProcess::finished, m_process,
                         [settle](int code, QProcess::ExitStatus status) {
                             settle(status == QProcess::NormalExit && code == 0);
                         });
        QObject::connect(m_process, &QProcess::errorOccurred, m_process, [settle](QProcess::ProcessError error) {
            // Other errors are left alone: a crash, for one, is followed by finished, whose exit
            // status settles it as false.
            if (error == QProcess::FailedToStart)
                settle(false);
        });
        QTimer::singleShot(m_patience, m_process, [settle] { settle(true); });
    }
    bool await_resume() const { return m_state && m_state->value_or(true); }

private:
    QProcess *m_process;
    std::chrono::milliseconds m_patience;
    std::shared_ptr<std::optional<bool>> m_state;
};

} // namespace

QCoro::Task<bool> open(QUrl url, std::chrono::milliseconds patience)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS) && !defined(Q_OS_ANDROID)
    // The process outlives this wait when the application runs in its foreground; it goes
    // when it ends. One argument, no shell: the address cannot become an option or a command.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            process->deleteLater();
    });
    const QPointer<QProcess> guard(process);
    process->start(QStringLiteral("xdg-open"), {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)},
                   QIODevice::ReadOnly);
    // A start that failed at once has already emitted its error, before Verdict could connect.
    // Waiting then would never resume, because the pending deleteLater destroys the process and
    // the timer bound to it.
    if (!guard || guard->state() == QProcess::NotRunning)
        co_return false;
    const bool opened = co_await Verdict(process, patience);
    co_return opened;
#else
    co_return QDesktopServices::openUrl(url);
#endif
}

} // namespace desktop_opener
