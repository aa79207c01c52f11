#include "app_instance_channel.h"

#include "web_auth_callback_inbox.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <QWindow>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include "pipe_peer_user.h"
#endif

namespace {

const QByteArray raiseMessage = QByteArrayLiteral("raise");
const QByteArray openPrefix = QByteArrayLiteral("open ");
const QByteArray answer = QByteArrayLiteral("ok\n");
/// A later start that says nothing is let go after this.
constexpr std::chrono::seconds connectionLimit{5};

bool isCallback(const QUrl &url)
{
    return url.isValid() && url.scheme().compare(QLatin1String("vantelia"), Qt::CaseInsensitive) == 0;
}

#if defined(Q_OS_UNIX)
/// A folder of this user that nobody else may enter.
bool isPrivateFolder(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}
#endif

} // namespace

QString AppInstanceChannel::defaultName()
{
#if defined(Q_OS_UNIX)
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = !runtime.isEmpty() && isPrivateFolder(runtime) ? runtime : QDir::tempPath();
    return folder + QStringLiteral("/vantelia-%1.socket").arg(::geteuid());
#else
    // A pipe name, which is seen machine-wide: the user's name, hashed so that any character
    // may appear in it.
    const QByteArray user =
        (qEnvironmentVariable("USERDOMAIN") + QLatin1Char('\\') + qEnvironmentVariable("USERNAME")).toUtf8();
    return QStringLiteral("vantelia-") +
           QString::fromLatin1(QCryptographicHash::hash(user, QCryptographicHash::Sha256).toHex().left(32));
#endif
}

std::optional<QUrl> AppInstanceChannel::callbackArgument(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        const QUrl url(argument, QUrl::TolerantMode);
        if (isCallback(url))
            return url;
    }
    return std::nullopt;
}

AppInstanceChannel::AppInstanceChannel(QString name, QObject *parent) : QObject(parent), m_name(std::move(name))
{
    // Only this user may connect (the socket file's or the pipe's permissions).
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &AppInstanceChannel::accept);
}

AppInstanceChannel::~AppInstanceChannel() = default;

AppInstanceChannel::Claim AppInstanceChannel::claim(const std::optional<QUrl> &callback,
                                                    std::chrono::milliseconds timeout)
{
    if (m_server.isListening())
        return Claim::first;
    const QByteArray message = callback ? openPrefix + callback->toEncoded(QUrl::FullyEncoded) : raiseMessage;
#if defined(Q_OS_UNIX)
    // Two starts at the same moment must not both take the name (the second would unlink the
    // first one's socket).
    QLockFile lock(m_name + QStringLiteral(".lock"));
    lock.tryLock(int(timeout.count()));
#endif
    switch (handOver(message, timeout)) {
    case HandOver::handedOver:
        return Claim::handedOver;
    case HandOver::unanswered:
        return Claim::unanswered;
    case HandOver::foreign:
        // Someone else's file holds the name: this instance runs on its own.
        return Claim::first;
    case HandOver::noInstance:
        break;
    }
    // A socket left by an instance that ended without closing it.
    QLocalServer::removeServer(m_name);
    m_server.listen(m_name);
    return Claim::first;
}

AppInstanceChannel::HandOver AppInstanceChannel::handOver(const QByteArray &message,
                                                          std::chrono::milliseconds timeout) const
{
#if defined(Q_OS_UNIX)
    // Only a socket of this user is told anything: another user's socket under the same name
    // would read the callback address.
    struct stat info = {};
    if (::lstat(QFile::encodeName(m_name).constData(), &info) != 0)
        return HandOver::noInstance;
    if (!S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid())
        return HandOver::foreign;
#endif
    const QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return HandOver::noInstance;
#if defined(Q_OS_WIN)
    // The pipe's name can be computed: another user who created it first is told nothing.
    if (!pipe_peer::belongsToUser(reinterpret_cast<HANDLE>(socket.socketDescriptor()), pipe_peer::End::server))
        return HandOver::foreign;
#endif
    socket.write(message + '\n');
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return HandOver::unanswered;
    QByteArray reply;
    while (!reply.contains('\n') && reply.size() < answer.size()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        reply += socket.readAll();
    }
    return reply == answer ? HandOver::handedOver : HandOver::unanswered;
}

void AppInstanceChannel::accept()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
#if defined(Q_OS_WIN)
        // Only a start of this user hands anything over, whatever the pipe's permissions let in.
        if (!pipe_peer::belongsToUser(reinterpret_cast<HANDLE>(socket->socketDescriptor()),
                                      pipe_peer::End::client)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
#endif
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(connectionLimit, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maxMessageSize)
                    socket->abort();
                return;
            }
            QByteArray line = socket->readLine(maxMessageSize + 2);
            if (!line.endsWith('\n')) {
                socket->abort();
                return;
            }
            line.chop(1);
            std::optional<QUrl> callback;
            if (line.startsWith(openPrefix)) {
                const QUrl url = QUrl::fromEncoded(line.mid(openPrefix.size()), QUrl::StrictMode);
                if (!isCallback(url)) {
                    socket->abort();
                    return;
                }
                callback = url;
            } else if (line != raiseMessage) {
                socket->abort();
                return;
            }
            // The later start may end before the address is acted on.
            socket->write(answer);
            socket->disconnectFromServer();
            if (callback)
                Q_EMIT callbackReceived(*callback);
            Q_EMIT raiseRequested();
        });
    }
}

void serveLaterStarts(AppInstanceChannel &channel, std::shared_ptr<WebAuthCallbackInbox> inbox,
                      std::function<void()> raise)
{
    QObject::connect(&channel, &AppInstanceChannel::callbackReceived, &channel,
                     [inbox](const QUrl &callback) { inbox->deliver(callback); });
    QObject::connect(&channel, &AppInstanceChannel::raiseRequested, &channel, [raise] {
        if (raise)
            raise();
    });
}

void raiseWindow(QWindow *window)
{
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}
