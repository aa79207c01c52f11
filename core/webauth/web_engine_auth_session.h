#pragma once

#include "core/services/platform/web_auth_session.h"

#include <QPointer>
#include <QQmlEngine>

#include <chrono>
#include <memory>
#include <stdexcept>

/// How long the identity window waits for the flow to end.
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

/// The web-authentication session of the desktop: an in-app Qt WebEngine window per flow.
/// `registerWebAuthScheme()` must have run before the application object was created.
class WebEngineAuthSession : public WebAuthSession
{
public:
    /// Windows are created in `engine`; in an engine of the session's own when none is given.
    explicit WebEngineAuthSession(WebAuthSettings settings = {}, QQmlEngine *engine = nullptr);
    ~WebEngineAuthSession() override;

    /// Throws WebAuthAddressRefused, without opening anything, for an address that is not
    /// https; WebAuthCancelled when the window is closed or the time runs out.
    [[nodiscard]] QCoro::Task<QUrl> authenticate(QUrl authorizeUrl, QString callbackScheme) override;

    /// The QML window of a flow.
    [[nodiscard]] static QUrl windowSource();

private:
    QQmlEngine *engine();

    WebAuthSettings m_settings;
    QPointer<QQmlEngine> m_engine;
    std::unique_ptr<QQmlEngine> m_ownEngine;
};
