#include "system_browser_auth_session.h"

#include "core/presentation/one_shot_result.h"
#include "web_auth_wait_dialog.h"

#include <QTimer>

namespace {

bool isOpenable(const QUrl &url)
{
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty();
}

/// Ends the wait without a result once the dialog is gone, whoever closed it.
QCoro::Task<> endWhenClosed(QPointer<DialogHost> dialogs, WebAuthWaitDialog *dialog,
                            std::shared_ptr<OneShotResult> outcome)
{
    auto shown = dialogs->showForResult({SystemBrowserAuthSession::dialogSource(), dialog, true});
    co_await std::move(shown);
    outcome->complete();
}

} // namespace

SystemBrowserAuthSession::SystemBrowserAuthSession(std::shared_ptr<UrlLauncher> launcher, DialogHost *dialogs,
                                                   std::shared_ptr<WebAuthCallbackInbox> inbox,
                                                   WebAuthSettings settings)
    : m_launcher(std::move(launcher)), m_dialogs(dialogs), m_inbox(std::move(inbox)), m_settings(settings)
{}

SystemBrowserAuthSession::~SystemBrowserAuthSession()
{
    endWaiting();
}

void SystemBrowserAuthSession::endWaiting()
{
    if (m_dialogs && m_waitingDialog)
        m_dialogs->close(m_waitingDialog);
    if (const std::shared_ptr<OneShotResult> waiting = m_waiting.lock())
        waiting->complete();
}

QUrl SystemBrowserAuthSession::dialogSource()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Vantelia/Core/WebAuth/WebAuthWaitDialog.qml"));
}

QCoro::Task<QUrl> SystemBrowserAuthSession::authenticate(QUrl authorizeUrl, WebAuthCallback callback)
{
    // Only the provider's https page may be opened: the address comes from the server.
    if (!isOpenable(authorizeUrl))
        throw WebAuthAddressRefused();
    endWaiting();

    // After the wait only these copies are used: the session may be gone by then.
    const std::shared_ptr<WebAuthCallbackInbox> inbox = m_inbox;
    const QPointer<DialogHost> dialogs = m_dialogs;
    auto outcome = std::make_shared<OneShotResult>();
    m_waiting = outcome;

    std::optional<quint64> ticket;
    if (inbox) {
        // Any page or program may open an address of the scheme: only this sign-in's own answer
        // ends the wait, anything else is dropped and the wait goes on.
        ticket = inbox->wait([outcome, callback](const QUrl &address) {
            if (callback.matches(address))
                outcome->complete(std::any(address));
        });
    }
    if (!m_launcher || !m_launcher->open(authorizeUrl)) {
        if (ticket)
            inbox->stopWaiting(*ticket);
        throw WebAuthBrowserUnavailable();
    }

    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, outcome.get(), [outcome] { outcome->complete(); });
    limit.start(m_settings.timeout);

    QPointer<WebAuthWaitDialog> dialog;
    if (dialogs) {
        dialog = new WebAuthWaitDialog();
        m_waitingDialog = dialog;
        QObject::connect(dialog, &WebAuthWaitDialog::cancelled, outcome.get(), [outcome] { outcome->complete(); });
        // Ends by itself once the dialog closes; nothing waits for it.
        static_cast<void>(endWhenClosed(dialogs, dialog, outcome));
    }

    auto waiting = OneShotResult::wait(outcome);
    const std::optional<std::any> result = co_await std::move(waiting);
    if (ticket)
        inbox->stopWaiting(*ticket);
    if (dialogs && dialog)
        dialogs->close(dialog);
    if (!result)
        throw WebAuthCancelled();
    co_return std::any_cast<QUrl>(*result);
}
