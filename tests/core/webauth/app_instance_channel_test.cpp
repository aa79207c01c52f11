/*
 * Checks how a second start of the app finds the first one over a local socket, hands it a
 * callback address or a plain request to come forward, and then knows that it may end. The first
 * claim on a name listens there; a later claim connects, sends one line and waits for an answer.
 * The tests play the parts around this by hand: a leftover socket file, a listener that says
 * nothing, a socket of another user and a client sending malformed lines. Both ends need a running
 * event loop, so a claim that expects an answer from this process runs in a second thread.
 */
#include "core/webauth/app_instance_channel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(std::optional<QUrl>)

namespace {

constexpr uid_t otherUser = 65534; // nobody

/// A later start in a thread of its own, since its hand-over blocks until the first answers.
AppInstanceChannel::Claim claimElsewhere(const QString &name, const std::optional<QUrl> &callback,
                                         std::chrono::milliseconds timeout = 3s)
{
    // Written by the worker thread and read here after that thread has finished, so it needs no
    // lock.
    AppInstanceChannel::Claim claim = AppInstanceChannel::Claim::first;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        AppInstanceChannel later(name);
        claim = later.claim(callback, timeout);
    }));
    thread->start();
    // The first instance lives in this thread and can answer only while events are processed. A
    // plain wait() would block it, and the claim would run into its timeout.
    while (!thread->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    thread->wait();
    return claim;
}

// Looks at the entry itself without following a link; 0 stands for one that cannot be examined and
// fails S_ISSOCK.
mode_t modeOf(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

/// In a child process running as another user: the errno of connecting to the socket (0 when
/// it connected).
int connectAsAnotherUser(const QString &path)
{
    // Encoded before the fork, so the child is left with little more than system calls.
    const QByteArray native = QFile::encodeName(path);
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first, because after setuid the process no longer has the right to change
        // it. Exit code 100 marks a failed switch and cannot be mistaken for EACCES, which is 13
        // on Linux.
        if (setgid(otherUser) != 0 || setuid(otherUser) != 0)
            _exit(100);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, native.constData(), sizeof(address.sun_path));
        const int result = connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        // Ends the child at once, without running the exit handlers and destructors it inherited
        // from the test process. An exit status keeps 8 bits, enough for the errno expected here.
        _exit(result == 0 ? 0 : errno);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal gives -1, which matches neither success nor an errno.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

/// The single-instance channel over real local sockets in temporary folders.
class AppInstanceChannelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void callbackArgument_data();
    void callbackArgument();
    void laterStartHandsOver_data();
    void laterStartHandsOver();
    void staleSocketIsTakenOver();
    void socketIsTheUsersAlone();
    void foreignSocketIsNeverTold();
    void silentInstanceIsUnanswered();
    void refusesWhatIsNoHandOver_data();
    void refusesWhatIsNoHandOver();
    void nameFollowsThePrivateRuntimeFolder();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_name;
};

void AppInstanceChannelTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // A full path, which QLocalServer uses as it stands; a bare name would be placed in the
    // system's temporary directory.
    m_name = m_folder->filePath(QStringLiteral("vantelia-test.socket"));
}

void AppInstanceChannelTest::callbackArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<std::optional<QUrl>>("expected");
    const QString callback = QStringLiteral("vantelia://callback?intent=abc&code=4/0Ab%2B");
    QTest::newRow("none") << QStringList() << std::optional<QUrl>();
    QTest::newRow("the address") << QStringList{callback} << std::optional<QUrl>(QUrl(callback));
    QTest::newRow("among others, first one wins")
        << QStringList{QStringLiteral("--flag"), QStringLiteral("https://x.example/"), callback,
                       QStringLiteral("vantelia://callback?intent=second")}
        << std::optional<QUrl>(QUrl(callback));
    // Schemes are compared without regard to case, and no // is required after the colon.
    QTest::newRow("scheme in capitals") << QStringList{QStringLiteral("VANTELIA:callback")}
                                        << std::optional<QUrl>(QUrl(QStringLiteral("VANTELIA:callback")));
    // Without a colon the bare word is no address, and the two arguments are not joined to make
    // one.
    QTest::newRow("no scheme") << QStringList{QStringLiteral("vantelia"), QStringLiteral("callback?intent=a")}
                               << std::optional<QUrl>();
}

void AppInstanceChannelTest::callbackArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(std::optional<QUrl>, expected);
    QCOMPARE(AppInstanceChannel::callbackArgument(arguments), expected);
}

void AppInstanceChannelTest::laterStartHandsOver_data()
{
    QTest::addColumn<std::optional<QUrl>>("callback");
    QTest::newRow("with an address")
        << std::optional<QUrl>(QUrl(QStringLiteral("vantelia://callback?intent=a-b_c&code=x%2Fy&state=%C3%A1")));
    QTest::newRow("a plain start") << std::optional<QUrl>();
}

void AppInstanceChannelTest::laterStartHandsOver()
{
    QFETCH(std::optional<QUrl>, callback);
    AppInstanceChannel first(m_name);
    QCOMPARE(first.claim(std::nullopt), AppInstanceChannel::Claim::first);
    QVERIFY(first.isListening());
    // The spies are attached before the later start runs, so no signal can be missed.
    QSignalSpy received(&first, &AppInstanceChannel::callbackReceived);
    QSignalSpy raised(&first, &AppInstanceChannel::raiseRequested);

    QCOMPARE(claimElsewhere(m_name, callback), AppInstanceChannel::Claim::handedOver);
    QTRY_COMPARE(raised.count(), 1);
    // Read without polling once the raise has been seen, so the callback signal must not come
    // after the raise signal. A plain start raises the window and delivers no address.
    QCOMPARE(received.count(), callback ? 1 : 0);
    // Compared in encoded form, because %2F and a plain slash mean different things in a query and
    // a decoded comparison could hide the change.
    if (callback)
        QCOMPARE(received.first().first().toUrl().toEncoded(), callback->toEncoded());
    // Claiming again changes nothing for the one that listens.
    QCOMPARE(first.claim(std::nullopt), AppInstanceChannel::Claim::first);
}

void AppInstanceChannelTest::staleSocketIsTakenOver()
{
    // A socket file whose instance ended without removing it.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(m_name).constData(), sizeof(address.sun_path));
    QCOMPARE(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    // Closing the descriptor does not remove the file, so the path now names a socket nobody
    // listens on and connecting to it is refused.
    close(fd);
    QVERIFY(S_ISSOCK(modeOf(m_name)));

    AppInstanceChannel first(m_name);
    QCOMPARE(first.claim(QUrl(QStringLiteral("vantelia://callback?intent=a"))), AppInstanceChannel::Claim::first);
    QVERIFY(first.isListening());
    // Shows that the socket taken over really works: a later start reaches it and gets its answer.
    QCOMPARE(claimElsewhere(m_name, std::nullopt), AppInstanceChannel::Claim::handedOver);
}

void AppInstanceChannelTest::socketIsTheUsersAlone()
{
    // A folder anyone may pass through: only the socket's own permissions keep others out.
    QVERIFY(QFile::setPermissions(m_folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                                        QFileDevice::ExeOther));
    AppInstanceChannel first(m_name);
    QCOMPARE(first.claim(std::nullopt), AppInstanceChannel::Claim::first);
    const mode_t mode = modeOf(first.serverPath());
    QVERIFY(S_ISSOCK(mode));
    // No permission bit for group or others. On Linux connecting takes write permission on the
    // socket file, so this is what keeps other users out.
    QCOMPARE(mode & 077, mode_t(0));
    struct stat info = {};
    QCOMPARE(::lstat(QFile::encodeName(m_name).constData(), &info), 0);
    QCOMPARE(info.st_uid, ::geteuid());

    if (::geteuid() != 0)
        QSKIP("switching to another user needs root");
    QSignalSpy raised(&first, &AppInstanceChannel::raiseRequested);
    // The folder lets others pass, so EACCES has to come from the socket itself and not from the
    // path leading to it.
    QCOMPARE(connectAsAnotherUser(m_name), EACCES);
    // Runs the event loop for a moment, so that a connection which did get through would have time
    // to raise its signal.
    QTest::qWait(100);
    QCOMPARE(raised.count(), 0);
}

void AppInstanceChannelTest::foreignSocketIsNeverTold()
{
    if (::geteuid() != 0)
        QSKIP("a socket of another user needs root");
    // Another user's program listening under the app's name must not read the callback.
    QLocalServer squatter;
    QVERIFY(squatter.listen(m_name));
    // The listener stays in this process and just the file's owner changes, so the refusal has to
    // rest on who owns the socket file.
    QCOMPARE(::chown(QFile::encodeName(m_name).constData(), otherUser, otherUser), 0);
    QSignalSpy connected(&squatter, &QLocalServer::newConnection);

    AppInstanceChannel later(m_name);
    // The answer is first and not handedOver, so the app starts normally and the address stays
    // with it.
    QCOMPARE(later.claim(QUrl(QStringLiteral("vantelia://callback?intent=secret"))),
             AppInstanceChannel::Claim::first);
    QTest::qWait(100);
    QCOMPARE(connected.count(), 0);
    // The name is taken: the app runs on its own.
    QVERIFY(!later.isListening());
}

void AppInstanceChannelTest::silentInstanceIsUnanswered()
{
    QLocalServer silent;
    // Makes the socket private to the user, so it passes for the user's own instance and the claim
    // goes on to connect.
    silent.setSocketOptions(QLocalServer::UserAccessOption);
    QVERIFY(silent.listen(m_name));
    // The connection is made but no reply follows, so the claim gives up after 300 ms. This
    // outcome is kept apart from first, since another instance does hold the name.
    QCOMPARE(claimElsewhere(m_name, std::nullopt, 300ms), AppInstanceChannel::Claim::unanswered);
}

void AppInstanceChannelTest::refusesWhatIsNoHandOver_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("another scheme") << QByteArray("open https://evil.example/?intent=a\n");
    QTest::newRow("no address") << QByteArray("open \n");
    QTest::newRow("unknown request") << QByteArray("quit\n");
    // The scheme is right and the filler alone has maxMessageSize bytes, so the text before it
    // pushes the line over the limit. Length is the reason for refusal.
    QTest::newRow("too long") << QByteArray("open vantelia://callback?intent=") +
                                     QByteArray(AppInstanceChannel::maxMessageSize, 'a') + "\n";
}

void AppInstanceChannelTest::refusesWhatIsNoHandOver()
{
    QFETCH(QByteArray, message);
    AppInstanceChannel first(m_name);
    QCOMPARE(first.claim(std::nullopt), AppInstanceChannel::Claim::first);
    QSignalSpy received(&first, &AppInstanceChannel::callbackReceived);
    QSignalSpy raised(&first, &AppInstanceChannel::raiseRequested);

    QLocalSocket client;
    client.connectToServer(m_name);
    QTRY_COMPARE(client.state(), QLocalSocket::ConnectedState);
    client.write(message);
    // The listener itself must hang up on a bad line; the client does nothing to close the
    // connection.
    QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
    QVERIFY(!client.readAll().contains("ok"));
    QCOMPARE(received.count(), 0);
    QCOMPARE(raised.count(), 0);
}

void AppInstanceChannelTest::nameFollowsThePrivateRuntimeFolder()
{
    // The variable belongs to the whole process, so it is saved here and put back at the end.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const QString user = QString::number(::geteuid());
    // Sets the folder to 0700, the state in which it is accepted as the place for the socket.
    QVERIFY(QFile::setPermissions(m_folder->path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_folder->path()));
    QCOMPARE(AppInstanceChannel::defaultName(), m_folder->filePath(QStringLiteral("vantelia-%1.socket").arg(user)));
    // A runtime folder that others may enter is not used.
    QVERIFY(QFile::setPermissions(m_folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner | QFileDevice::ExeOther));
    // The one added bit, passage for others, is enough to fall back to the temporary directory.
    // The user id in the name keeps users apart there, since they share that directory.
    QCOMPARE(AppInstanceChannel::defaultName(), QDir::tempPath() + QStringLiteral("/vantelia-%1.socket").arg(user));
    qputenv("XDG_RUNTIME_DIR", saved);
}

// Local sockets need an event loop but no GUI.
QTEST_GUILESS_MAIN(AppInstanceChannelTest)
#include "app_instance_channel_test.moc"
