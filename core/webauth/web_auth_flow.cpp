/*
 * Brings the callback navigation, the cancel and the timeout together in finish(), which stores
 * one result and signals it. The timer runs only from start(), while navigations are judged from
 * construction on.
 */
#include "web_auth_flow.h"

#include <QWebEngineNavigationRequest>

WebAuthFlow::WebAuthFlow(QUrl authorizeUrl, QString callbackScheme, std::chrono::milliseconds timeout,
                         QObject *parent)
    : QObject(parent), m_authorizeUrl(std::move(authorizeUrl)), m_callbackScheme(std::move(callbackScheme))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(timeout);
    connect(&m_timer, &QTimer::timeout, this, [this] { finish(std::nullopt); });
}

void WebAuthFlow::start()
{
    if (!m_done)
        m_timer.start();
}

void WebAuthFlow::handleNavigation(QObject *object)
{
    auto *request = qobject_cast<QWebEngineNavigationRequest *>(object);
    if (request == nullptr)
        return;
    // Once the flow has ended the page loads nothing more.
    if (m_done) {
        request->reject();
        return;
    }
    const QUrl url = request->url();
    if (url.scheme().compare(m_callbackScheme, Qt::CaseInsensitive) != 0) {
        request->accept();
        return;
    }
    // The callback is the flow's answer, not a page to show.
    request->reject();
    finish(url);
}

void WebAuthFlow::cancel()
{
    finish(std::nullopt);
}

void WebAuthFlow::finish(std::optional<QUrl> result)
{
    // The first ending wins: a cancel that follows the callback leaves the stored address as it
    // is.
    if (m_done)
        return;
    m_done = true;
    m_timer.stop();
    // Stored before the signal, because whoever is woken by done() reads result() straight away.
    m_result = std::move(result);
    Q_EMIT done();
}
