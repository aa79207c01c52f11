/*
 * Runs each sign-in as a coroutine that pairs a WebAuthFlow with a QML window, sleeps until the
 * flow is done and then releases both. The flow decides how the sign-in ends; this code turns its
 * result into a returned address or an exception.
 */
#include "web_engine_auth_session.h"

#include "web_auth_flow.h"

#include <QQmlComponent>
#include <QQuickWindow>

#include <qcoro/qcorosignal.h>

namespace {

bool isOpenable(const QUrl &url)
{
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty();
}

} // namespace

WebEngineAuthSession::WebEngineAuthSession(WebAuthSettings settings, QQmlEngine *engine)
    : m_settings(settings), m_engine(engine)
{}

WebEngineAuthSession::~WebEngineAuthSession() = default;

QUrl WebEngineAuthSession::windowSource()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Vantelia/Core/WebAuth/WebAuthWindow.qml"));
}

QQmlEngine *WebEngineAuthSession::engine()
{
    // The pointer is also null once a given engine has been destroyed, and the session then falls
    // back to its own.
    if (!m_engine) {
        m_ownEngine = std::make_unique<QQmlEngine>();
        m_ownEngine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_engine = m_ownEngine.get();
    }
    return m_engine;
}

QCoro::Task<QUrl> WebEngineAuthSession::authenticate(QUrl authorizeUrl, QString callbackScheme)
{
    // Only the provider's https page may be opened: the address comes from the server.
    if (!isOpenable(authorizeUrl))
        throw WebAuthAddressRefused();

    auto *flow = new WebAuthFlow(authorizeUrl, std::move(callbackScheme), m_settings.timeout);
    QQmlComponent component(engine(), windowSource());
    QObject *created =
        component.createWithInitialProperties({{QStringLiteral("flow"), QVariant::fromValue(flow)}});
    // Tracked weakly, since the window may be destroyed during the wait.
    const QPointer<QQuickWindow> window = qobject_cast<QQuickWindow *>(created);
    if (!window) {
        // The component may have built something that is not a window; when it built nothing,
        // deleting null does nothing.
        delete created;
        delete flow;
        throw std::runtime_error("the identity window could not be created");
    }
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    flow->start();
    window->show();
    window->requestActivate();

    // done() comes only once, so waiting for it after the flow has ended would never resume.
    if (!flow->isDone())
        co_await qCoro(flow, &WebAuthFlow::done);
    const std::optional<QUrl> result = flow->result();
    if (window) {
        window->hide();
        window->deleteLater();
    }
    // Deferred because this code may be running inside the flow's own done() signal.
    flow->deleteLater();
    if (!result)
        throw WebAuthCancelled();
    co_return *result;
}
