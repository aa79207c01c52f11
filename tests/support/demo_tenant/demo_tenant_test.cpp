// The demo tenant as a newcomer meets it: the program started on its own, its printed users
// signing in over HTTPS that trusts the test CA, and its sessions surviving a restart.

#include "core/models/session_profile.h"
#include "core/network/crm_api.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(CrmApiErrorKind)

namespace {

struct PrintedAccount
{
    QString password;
    QString code;
};

/// The demo tenant program, started with a sessions file, and what it printed.
class TenantProcess
{
public:
    explicit TenantProcess(const QString &sessionFile)
    {
        m_process.setProgram(QStringLiteral(VANTELIA_DEMO_TENANT_PATH));
        m_process.setArguments(
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--sessions"), sessionFile});
        m_process.start();
    }
    ~TenantProcess()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

    /// Reads the instructions; false when the program did not print them in time.
    bool readInstructions()
    {
        QByteArray printed;
        while (!printed.contains("Stop it with Ctrl+C")) {
            if (!m_process.waitForReadyRead(10000))
                return false;
            printed += m_process.readAllStandardOutput();
        }
        static const QRegularExpression address(
            QStringLiteral("^Vantelia demo tenant: (https://127\\.0\\.0\\.1:\\d+)$"),
            QRegularExpression::MultilineOption);
        static const QRegularExpression account(
            QStringLiteral("^ +(\\S+@\\S+) +password (\\S+)(?:, then the code (\\d{6}))?$"),
            QRegularExpression::MultilineOption);
        const QString text = QString::fromUtf8(printed);
        baseUrl = address.match(text).captured(1);
        for (auto it = account.globalMatch(text); it.hasNext();) {
            const auto match = it.next();
            accounts.insert(match.captured(1), {match.captured(2), match.captured(3)});
        }
        return !baseUrl.isEmpty();
    }

    QString baseUrl;
    QHash<QString, PrintedAccount> accounts;

private:
    QProcess m_process;
};

SessionData signIn(CrmAudience audience, const QString &baseUrl, const QString &email,
                   const QString &password, const QString &code = QString())
{
    return syncWait(CrmApi::login(audience, baseUrl, QStringLiteral("demo"), email, code, password));
}

SessionData withProfile(const SessionData &session)
{
    const Json profile = syncWait(CrmApi::me(session));
    return mergeProfile(session, profile.value("data", Json::object()), ProfileMerge::signIn);
}

} // namespace

class DemoTenantTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void staffRoad();
    void portalRoad();
    void refusals_data();
    void refusals();
    void sessionsSurviveRestartAndTokensAreChecked();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TenantProcess> m_tenant;
};

void DemoTenantTest::initTestCase()
{
    // The client trusts the test CA through the transport's TLS settings, as the app's own transport can.
    CrmApi::configure({FakeCrm::transport(), {5s, 5s}, 5ms});
    QVERIFY(m_dir.isValid());
    m_tenant = std::make_unique<TenantProcess>(m_dir.filePath(QStringLiteral("sessions.json")));
    QVERIFY(m_tenant->readInstructions());
    QCOMPARE(m_tenant->accounts.keys().size(), 3);
}

void DemoTenantTest::staffRoad()
{
    const QString email = QStringLiteral("ana@demo.vantelia.test");
    const SessionData session =
        withProfile(signIn(CrmAudience::staff, m_tenant->baseUrl, email, m_tenant->accounts[email].password));
    QCOMPARE(session.displayName, std::optional<QString>(QStringLiteral("Ana Martín")));
    QCOMPARE(session.tenantName, std::optional<QString>(QStringLiteral("Vantelia Demo")));
    for (const char *resource : {"tasks", "notes", "clients", "finance", "proposals", "chat", "calendar"})
        QVERIFY2(session.can(resource, "read"), resource);
    QVERIFY(session.can("tasks", "create"));

    syncWait(CrmApi::heartbeat(session));
    const Json modules =
        syncWait(CrmApi::requestJson(session, QStringLiteral("GET"), QStringLiteral("/staff/modules")));
    QCOMPARE(json::textOf(modules.at("items").at(0), "screen_type"), QStringLiteral("list_v1"));
    const Json visits = syncWait(
        CrmApi::requestJson(session, QStringLiteral("GET"), QStringLiteral("/staff/modules/visitas/list")));
    QCOMPARE(visits.at("items").size(), size_t(2));
    // Any other list is there, empty.
    QVERIFY(syncWait(CrmApi::fetchCollection(session, QStringLiteral("/staff/tasks?scope=mine"))).empty());

    // The second user needs the printed code.
    const QString luis = QStringLiteral("luis@demo.vantelia.test");
    const PrintedAccount printed = m_tenant->accounts[luis];
    QCOMPARE(printed.code.size(), 6);
    QVERIFY(!signIn(CrmAudience::staff, m_tenant->baseUrl, luis, printed.password, printed.code)
                 .accessToken.isEmpty());
}

void DemoTenantTest::portalRoad()
{
    const QString email = QStringLiteral("cliente@demo.vantelia.test");
    const SessionData session = withProfile(
        signIn(CrmAudience::portal, m_tenant->baseUrl, email, m_tenant->accounts[email].password));
    QCOMPARE(session.displayName, std::optional<QString>(QStringLiteral("Marta Gil")));
    const Json summary =
        syncWait(CrmApi::requestJson(session, QStringLiteral("GET"), QStringLiteral("/portal/summary")));
    QCOMPARE(json::textOf(summary.at("data").at("tickets"), "open"), QStringLiteral("2"));

    // Signing out ends the session on the server.
    syncWait(CrmApi::requestJson(session, QStringLiteral("POST"), QStringLiteral("/portal/auth/logout")));
    try {
        syncWait(CrmApi::me(session));
        QFAIL("the session still works after signing out");
    } catch (const CrmApiException &e) {
        QCOMPARE(e.kind(), CrmApiErrorKind::unauthorized);
    }
}

void DemoTenantTest::refusals_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password"); // "printed": the printed one
    QTest::addColumn<QString>("code");
    QTest::addColumn<CrmApiErrorKind>("kind");
    QTest::addColumn<QString>("message");

    const QString wrong = QStringLiteral("El correo electrónico o la contraseña no son correctos.");
    QTest::newRow("wrong password") << "staff"
                                    << "ana@demo.vantelia.test"
                                    << "not-it"
                                    << "" << CrmApiErrorKind::unauthorized << wrong;
    QTest::newRow("unknown user") << "staff"
                                  << "nadie@demo.vantelia.test"
                                  << "printed"
                                  << "" << CrmApiErrorKind::unauthorized << wrong;
    QTest::newRow("client at the staff door") << "staff"
                                              << "cliente@demo.vantelia.test"
                                              << "printed"
                                              << "" << CrmApiErrorKind::unauthorized << wrong;
    QTest::newRow("code asked for")
        << "staff"
        << "luis@demo.vantelia.test"
        << "printed"
        << "" << CrmApiErrorKind::twoFactorRequired
        << "Introduce el código de verificación de tu aplicación de autenticación.";
    QTest::newRow("wrong code") << "staff"
                                << "luis@demo.vantelia.test"
                                << "printed"
                                << "12345" << CrmApiErrorKind::unauthorized
                                << "El código de verificación no es correcto.";
    QTest::newRow("google") << "google"
                            << ""
                            << ""
                            << "" << CrmApiErrorKind::server
                            << "El acceso con Google no está configurado en este CRM de demostración.";
}

void DemoTenantTest::refusals()
{
    QFETCH(QString, call);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, code);
    QFETCH(CrmApiErrorKind, kind);
    QFETCH(QString, message);
    if (password == QLatin1String("printed"))
        password = m_tenant->accounts.value(email, {QStringLiteral("none"), {}}).password;
    try {
        if (call == QLatin1String("google"))
            syncWait(CrmApi::startGoogleLogin(CrmAudience::staff, QStringLiteral("challenge"),
                                              m_tenant->baseUrl, QStringLiteral("login")));
        else
            signIn(CrmAudience::staff, m_tenant->baseUrl, email, password, code);
        QFAIL("the tenant let it through");
    } catch (const CrmApiException &e) {
        QCOMPARE(e.kind(), kind);
        QCOMPARE(e.message(), message);
    }
}

void DemoTenantTest::sessionsSurviveRestartAndTokensAreChecked()
{
    const QString email = QStringLiteral("ana@demo.vantelia.test");
    const SessionData session = signIn(CrmAudience::staff, m_tenant->baseUrl + QStringLiteral("/restart"),
                                       email, m_tenant->accounts[email].password);

    // A new start of the tenant, on a new port, knows the session; the address is the new one.
    m_tenant = std::make_unique<TenantProcess>(m_dir.filePath(QStringLiteral("sessions.json")));
    QVERIFY(m_tenant->readInstructions());
    SessionData resumed = session;
    resumed.crmUrl = m_tenant->baseUrl;
    QCOMPARE(json::textOf(syncWait(CrmApi::me(resumed)).at("data"), "name"), QStringLiteral("Ana Martín"));

    // Tokens it never handed out, or handed out for the other audience, are refused.
    SessionData forged = resumed;
    forged.accessToken = QString(64, QLatin1Char('a'));
    SessionData otherAudience = resumed;
    otherAudience.audience = QStringLiteral("portal");
    for (const SessionData &refused : {forged, otherAudience}) {
        try {
            syncWait(CrmApi::me(refused));
            QFAIL("an unknown token was accepted");
        } catch (const CrmApiException &e) {
            QCOMPARE(e.kind(), CrmApiErrorKind::unauthorized);
        }
    }
}

QTEST_GUILESS_MAIN(DemoTenantTest)
#include "demo_tenant_test.moc"
