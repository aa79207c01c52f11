// Answers larger than their use allows: the API client reads no more than the limit, whether
// the answer gives its length or not, and the app's memory stays bounded meanwhile.
#include "core/network/crm_api.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"

#include <QFile>
#include <QScopeGuard>
#include <QThread>
#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(CrmApiErrorKind)
Q_DECLARE_METATYPE(GeneratedBody::End)

namespace {

constexpr qint64 smallLimit = 1024 * 1024;

/// A JSON object of `size` bytes: a list of small objects, as a hostile tenant sends them.
GeneratedBody smallObjects(qint64 size, GeneratedBody::End end)
{
    GeneratedBody body{"{\"data\":[", "{\"a\":1},", 0, "{}]}", end};
    const qint64 room = size - body.size();
    body.units = room / body.unit.size();
    body.tail = QByteArray(room % body.unit.size(), ' ') + body.tail;
    return body;
}

/// A field of /proc/self/status in KiB.
qint64 statusKib(const QByteArray &field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

/// Sets the process's peak resident size back to what it holds now.
bool resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

} // namespace

class AnswerSizeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void jsonAnswers_data();
    void jsonAnswers();
    void documentDownloads_data();
    void documentDownloads();
    void memoryStaysBounded_data();
    void memoryStaysBounded();

private:
    SessionData session() const;

    FakeCrm m_fake;
    QString m_base;
    int m_counter = 0;
};

void AnswerSizeTest::init()
{
    m_fake.reset();
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    // Small limits keep the table cheap; the memory test below uses the app's own.
    CrmApi::configure({FakeCrm::transport(), {1500ms, 1500ms, smallLimit}, 5ms, smallLimit});
}

SessionData AnswerSizeTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.accessToken = QStringLiteral("secret-token");
    s.audience = QStringLiteral("staff");
    return s;
}

void AnswerSizeTest::jsonAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<GeneratedBody::End>("end");
    QTest::addColumn<bool>("bodyHeldBack"); // the headers come, the body never
    QTest::addColumn<QString>("error");     // empty: the answer is read
    QTest::addColumn<int>("requests");
    using End = GeneratedBody::End;
    const QString invalid = QStringLiteral("El CRM respondió un formato JSON no válido (200).");
    QTest::newRow("declared length at the limit") << 200 << smallLimit << End::declared << false << "" << 1;
    QTest::newRow("chunked at the limit") << 200 << smallLimit << End::chunked << false << "" << 1;
    // Refused on the length it gives, before any of the body.
    QTest::newRow("declared length over the limit, body held back")
        << 200 << smallLimit + 1 << End::declared << true << invalid << 2;
    QTest::newRow("declared length over the limit") << 200 << 2 * smallLimit << End::declared << false << invalid << 2;
    QTest::newRow("chunked over the limit") << 200 << smallLimit + 1 << End::chunked << false << invalid << 2;
    QTest::newRow("ended by closing, over the limit") << 200 << 2 * smallLimit << End::closed << false << invalid << 2;
    // A server error's invalid answer is tried three times on each address.
    QTest::newRow("server error over the limit") << 500 << 2 * smallLimit << End::chunked << false
                                                 << "El CRM respondio un formato no JSON (500)." << 6;
}

void AnswerSizeTest::jsonAnswers()
{
    QFETCH(int, status);
    QFETCH(qint64, size);
    QFETCH(GeneratedBody::End, end);
    QFETCH(bool, bodyHeldBack);
    QFETCH(QString, error);
    QFETCH(int, requests);

    FakeResponse answer = FakeResponse::generate(status, "application/json", smallObjects(size, end));
    if (bodyHeldBack)
        answer.beforeBody(1h);
    m_fake.on("GET", QStringLiteral("/staff/clients"), answer);
    auto call = CrmApi::requestJson(session(), QStringLiteral("GET"), QStringLiteral("/staff/clients"));
    if (error.isEmpty()) {
        const Json object = syncWait(std::move(call), 20s);
        const Json *data = json::member(object, "data");
        QVERIFY(data && data->is_array());
        QCOMPARE(qint64(data->size()), smallObjects(size, end).units + 1);
    } else {
        const std::optional<CrmApiException> failure = failureOf<CrmApiException>(std::move(call), 20s);
        QVERIFY(failure.has_value());
        QCOMPARE(failure->message(), error);
        QCOMPARE(failure->kind(), CrmApiErrorKind::invalidResponse);
        QCOMPARE(failure->statusCode(), std::optional<int>(status));
    }
    QCOMPARE(int(m_fake.requests().size()), requests);
}

void AnswerSizeTest::documentDownloads_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("error"); // empty: the document arrives
    QTest::addColumn<CrmApiErrorKind>("kind");
    QTest::newRow("at the limit") << 200 << smallLimit << "" << CrmApiErrorKind::invalidResponse;
    QTest::newRow("over the limit") << 200 << smallLimit + 1 << "No fue posible descargar el PDF."
                                    << CrmApiErrorKind::invalidResponse;
    // The status of an error answer still says what went wrong; its body is not used.
    QTest::newRow("refusal over the limit") << 403 << 2 * smallLimit
                                            << "No tienes permiso para descargar este documento."
                                            << CrmApiErrorKind::forbidden;
}

void AnswerSizeTest::documentDownloads()
{
    QFETCH(int, status);
    QFETCH(qint64, size);
    QFETCH(QString, error);
    QFETCH(CrmApiErrorKind, kind);

    GeneratedBody pdf{"%PDF-1.4\n", "0", size - 9, "", GeneratedBody::End::chunked};
    m_fake.on("GET", QStringLiteral("/staff/budgets/7/pdf"), FakeResponse::generate(status, "application/pdf", pdf));
    auto download = CrmApi::downloadBytes(session(), QStringLiteral("/staff/budgets/7/pdf"));
    if (error.isEmpty()) {
        const QByteArray bytes = syncWait(std::move(download), 20s);
        QCOMPARE(bytes.size(), size);
        QVERIFY(bytes.startsWith("%PDF-1.4\n0"));
        return;
    }
    const std::optional<CrmApiException> failure = failureOf<CrmApiException>(std::move(download), 20s);
    QVERIFY(failure.has_value());
    QCOMPARE(failure->message(), error);
    QCOMPARE(failure->kind(), kind);
    QCOMPARE(failure->statusCode(), std::optional<int>(status));
}

void AnswerSizeTest::memoryStaysBounded_data()
{
    QTest::addColumn<GeneratedBody::End>("end");
    QTest::newRow("declared length") << GeneratedBody::End::declared;
    QTest::newRow("chunked") << GeneratedBody::End::chunked;
    QTest::newRow("ended by closing") << GeneratedBody::End::closed;
}

void AnswerSizeTest::memoryStaysBounded()
{
    QFETCH(GeneratedBody::End, end);
    // The app's own limits; 64 MiB of small objects to the profile, which the app asks for at
    // start and at every check of the connection.
    CrmApi::configure({FakeCrm::transport(), {5s, 5s}, 5ms});
    // The server has a thread of its own, as a remote one would: sending does not hold up
    // the app's reading.
    QThread serverThread;
    serverThread.start();
    QObject serverSide;
    serverSide.moveToThread(&serverThread);
    std::unique_ptr<FakeCrm> server;
    QMetaObject::invokeMethod(
        &serverSide,
        [&server, end] {
            server = std::make_unique<FakeCrm>();
            server->on("GET", QStringLiteral("/staff/auth/me"),
                       FakeResponse::generate(200, "application/json", smallObjects(64 * 1024 * 1024, end)));
        },
        Qt::BlockingQueuedConnection);
    const auto stopServer = qScopeGuard([&] {
        QMetaObject::invokeMethod(&serverSide, [&server] { server.reset(); }, Qt::BlockingQueuedConnection);
        serverSide.moveToThread(QThread::currentThread());
        serverThread.quit();
        serverThread.wait();
    });
    m_base = server->baseUrl() + QStringLiteral("/memory");

    const qint64 before = statusKib("VmRSS");
    QVERIFY(before > 0);
    QVERIFY(resetPeak());
    const std::optional<CrmApiException> failure = failureOf<CrmApiException>(CrmApi::me(session()), 30s);
    // The 32 MiB read at most (31 to 37 MiB measured), and what the transfer itself holds.
    // Read whole and parsed, the answer took over 1.5 GB.
    const qint64 grownMib = (statusKib("VmHWM") - before) / 1024;
    qInfo("peak memory above the start: %lld MiB", grownMib);
    QVERIFY2(grownMib < 48, qPrintable(QStringLiteral("grew by %1 MiB").arg(grownMib)));
    QVERIFY(failure.has_value());
    QCOMPARE(failure->message(), QStringLiteral("El CRM respondió un formato JSON no válido (200)."));
}

QTEST_GUILESS_MAIN(AnswerSizeTest)
#include "answer_size_test.moc"
