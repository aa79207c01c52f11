#pragma once

#include "core/presentation/modal_host.h"
#include "core/services/platform/url_launcher.h"
#include "core/services/platform/web_auth_session.h"
#include "web_auth_callback_inbox.h"

#include <QPointer>

#include <chrono>
#include <memory>
#include <stdexcept>

class OneShotResult;

/// How long a browser sign-in waits for its callback.
struct WebAuthSettings
{
    std::chrono::milliseconds timeout{std::chrono::minutes(5)};
};

/// An authorisation address that is not https: nothing was opened.
class WebAuthAddressRefused : public std::runtime_error
{
public:
    WebAuthAddressRefused() : std::runtime_error("the authorisation address is not https") {}
};

/// No browser took the authorisation address.
class WebAuthBrowserUnavailable : public std::runtime_error
{
public:
    WebAuthBrowserUnavailable() : std::runtime_error("no browser opened the authorisation address") {}
};

/// Google sign-in in the user's own browser (identity providers refuse embedded ones): the
/// authorisation address goes to the default browser, and the flow ends when the desktop hands
/// the app an address of the callback scheme, which reaches the session through the inbox.
/// Meanwhile a small dialog over the screens says so and offers "Cancelar". Only the address
/// leaves the app; whatever the sign-in keeps to finish the exchange stays with its caller.
class SystemBrowserAuthSession : public WebAuthSession
{
public:
    /// `dialogs` shows the waiting dialog (none without one).
    SystemBrowserAuthSession(std::shared_ptr<UrlLauncher> launcher, DialogHost *dialogs,
                             std::shared_ptr<WebAuthCallbackInbox> inbox, WebAuthSettings settings = {});
    /// A sign-in that still waits ends as cancelled.
    ~SystemBrowserAuthSession() override;

    /// The first address that arrives and `callback` matches; others change nothing. Throws
    /// WebAuthAddressRefused for an address that is not https, WebAuthBrowserUnavailable when
    /// nothing opened it, and WebAuthCancelled on "Cancelar", when the dialog is closed or the
    /// time runs out. A new sign-in ends one that still waits, as cancelled.
    [[nodiscard]] QCoro::Task<QUrl> authenticate(QUrl authorizeUrl, WebAuthCallback callback) override;

    /// The waiting dialog's QML component.
    [[nodiscard]] static QUrl dialogSource();

private:
    std::shared_ptr<UrlLauncher> m_launcher;
    QPointer<DialogHost> m_dialogs;
    std::shared_ptr<WebAuthCallbackInbox> m_inbox;
    WebAuthSettings m_settings;
    std::weak_ptr<OneShotResult> m_waiting;
    QPointer<QObject> m_waitingDialog;

    /// Ends the sign-in that waits, its dialog at once (closing a dialog closes those over it).
    void endWaiting();
};
