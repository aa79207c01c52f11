#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWindow;
class WebAuthCallbackInbox;

/// One running app per user. The first start listens on a local socket that only the same user
/// can open; a later start hands it its `vantelia:` address (the desktop's callback of a browser
/// sign-in), or without one asks it to come to the front, and ends. A later start tells nothing
/// to a socket of another user (on Windows, a pipe whose server runs as another user), and on
/// Windows the running app hears nothing from a client of another user.
class AppInstanceChannel : public QObject
{
    Q_OBJECT
public:
    /// How a start went on.
    enum class Claim {
        /// No instance ran: this one listens now (or, when the socket cannot be used, runs alone).
        first,
        /// A running instance took the start over.
        handedOver,
        /// An instance took the connection but did not answer.
        unanswered,
    };

    /// The socket's name for this user and app; its folder is the user's runtime folder on
    /// Linux when there is one, else the temporary folder.
    [[nodiscard]] static QString defaultName();
    /// The first argument that is an address of the "vantelia" scheme.
    [[nodiscard]] static std::optional<QUrl> callbackArgument(const QStringList &arguments);

    explicit AppInstanceChannel(QString name = defaultName(), QObject *parent = nullptr);
    ~AppInstanceChannel() override;

    /// Hands `callback` (or, without one, the request to come to the front) to the running
    /// instance, else starts listening for later starts. Waits at most `timeout` for an answer.
    Claim claim(const std::optional<QUrl> &callback,
                std::chrono::milliseconds timeout = std::chrono::seconds(3));
    [[nodiscard]] bool isListening() const { return m_server.isListening(); }
    [[nodiscard]] QString name() const { return m_name; }
    /// The socket's full path (Unix) or pipe name (Windows) while listening.
    [[nodiscard]] QString serverPath() const { return m_server.fullServerName(); }

    /// The longest message a later start may send.
    static constexpr qsizetype maxMessageSize = 8 * 1024;

Q_SIGNALS:
    /// A later start handed over an address of the "vantelia" scheme.
    void callbackReceived(QUrl callback);
    /// A later start asks for the window; after every hand-over, with or without an address.
    void raiseRequested();

private:
    enum class HandOver { handedOver, noInstance, foreign, unanswered };

    HandOver handOver(const QByteArray &message, std::chrono::milliseconds timeout) const;
    void accept();

    QString m_name;
    QLocalServer m_server;
};

/// Later starts reach the running app: their addresses go to `inbox` (the sign-in that waits,
/// if any), and `raise` brings the window to the front after every hand-over.
void serveLaterStarts(AppInstanceChannel &channel, std::shared_ptr<WebAuthCallbackInbox> inbox,
                      std::function<void()> raise);

/// Shows the window, restored when minimised, above the others and active.
void raiseWindow(QWindow *window);
