#pragma once

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

/// View-model of one identity window: the address it opens and the watch for the callback.
/// It ends once: with the first navigation to the callback scheme (which never loads), or
/// without a result when the window is closed or the time runs out.
class WebAuthFlow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by WebEngineAuthSession")
    /// The identity provider's address.
    Q_PROPERTY(QUrl authorizeUrl READ authorizeUrl CONSTANT)
    /// The window's title.
    Q_PROPERTY(QString title READ title CONSTANT)

public:
    WebAuthFlow(QUrl authorizeUrl, QString callbackScheme, std::chrono::milliseconds timeout,
                QObject *parent = nullptr);

    [[nodiscard]] QUrl authorizeUrl() const { return m_authorizeUrl; }
    [[nodiscard]] static QString title() { return QStringLiteral("Acceso con Google"); }
    [[nodiscard]] bool isDone() const { return m_done; }
    /// The callback address; none when the flow ended without one.
    [[nodiscard]] std::optional<QUrl> result() const { return m_result; }

    /// Starts the time limit.
    void start();
    /// Every navigation request of the window's page (a QWebEngineNavigationRequest).
    Q_INVOKABLE void handleNavigation(QObject *request);
    /// The window was closed.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    /// The flow has ended; emitted once.
    void done();

private:
    void finish(std::optional<QUrl> result);

    QUrl m_authorizeUrl;
    QString m_callbackScheme;
    QTimer m_timer;
    std::optional<QUrl> m_result;
    bool m_done = false;
};
