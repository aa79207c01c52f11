#include "core/models/crm_destination.h"
#include "core/models/session_data.h"
#include "core/models/tenant_qr_config.h"

#include <QTest>

class SessionDataTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsStoredRecord();
    void refusesInvalidAudience_data();
    void refusesInvalidAudience();
    void can_data();
    void can();
    void copyWithKeepsWhatIsNotGiven();
    void writesElevenKeysInOrder();
    void destinationAudience_data();
    void destinationAudience();
    void qrConfig_data();
    void qrConfig();
};

void SessionDataTest::readsStoredRecord()
{
    const auto session = SessionData::fromJson(*json::parse(QStringLiteral(
        R"({"destinationId":"d1","crmUrl":"https://acme.vantelia.cloud","email":"ana@acme.es","accessToken":"tok",)"
        R"("userId":"42","displayName":null,"capabilities":[1,2],"audience":"portal"})")));
    QCOMPARE(session.userId, qint64(42));
    QCOMPARE(session.displayName, std::nullopt);
    QVERIFY(!session.hasCapabilities());
    QVERIFY(!session.can("tasks", "view"));
    QVERIFY(session.isPortal());
    QCOMPARE(session.accessToken, QStringLiteral("tok"));
}

void SessionDataTest::refusesInvalidAudience_data()
{
    QTest::addColumn<QString>("document");
    QTest::newRow("missing") << R"({"destinationId":"d1"})";
    QTest::newRow("other") << R"({"audience":"admin"})";
    QTest::newRow("capitals") << R"({"audience":"Staff"})";
}

void SessionDataTest::refusesInvalidAudience()
{
    QFETCH(QString, document);
    QVERIFY_THROWS_EXCEPTION(SessionFormatException, SessionData::fromJson(*json::parse(document)));
}

void SessionDataTest::can_data()
{
    QTest::addColumn<QString>("capabilities");
    QTest::addColumn<bool>("expected");
    QTest::newRow("granted") << R"({"tasks":{"create":true}})" << true;
    QTest::newRow("refused") << R"({"tasks":{"create":false}})" << false;
    QTest::newRow("text true") << R"({"tasks":{"create":"true"}})" << false;
    QTest::newRow("number 1") << R"({"tasks":{"create":1}})" << false;
    QTest::newRow("resource is true") << R"({"tasks":true})" << false;
    QTest::newRow("other action") << R"({"tasks":{"view":true}})" << false;
    QTest::newRow("none loaded") << R"({})" << false;
}

void SessionDataTest::can()
{
    QFETCH(QString, capabilities);
    QFETCH(bool, expected);
    SessionData session;
    session.capabilities = *json::parse(capabilities);
    QCOMPARE(session.can("tasks", "create"), expected);
}

void SessionDataTest::copyWithKeepsWhatIsNotGiven()
{
    SessionData session;
    session.destinationId = QStringLiteral("d1");
    session.crmUrl = QStringLiteral("https://a");
    session.displayName = QStringLiteral("Ana");
    const SessionData copy = session.copyWith({.userId = 7, .tenantName = QStringLiteral("Acme")});
    QCOMPARE(copy.userId, qint64(7));
    QCOMPARE(copy.tenantName, QStringLiteral("Acme"));
    QCOMPARE(copy.displayName, QStringLiteral("Ana"));
    QCOMPARE(copy.destinationId, QStringLiteral("d1"));
    QCOMPARE(session.userId, qint64(0));
}

void SessionDataTest::writesElevenKeysInOrder()
{
    SessionData session;
    session.tenantName = QStringLiteral("Acme");
    const Json stored = session.toJson();
    QStringList keys;
    for (auto it = stored.begin(); it != stored.end(); ++it)
        keys << QString::fromStdString(it.key());
    QCOMPARE(keys, QStringList({"destinationId", "crmUrl", "email", "accessToken", "userId", "displayName",
                                "avatarUrl", "tenantName", "tenantLogoUrl", "capabilities", "audience"}));
    QVERIFY(stored["displayName"].is_null());
    QCOMPARE(SessionData::fromJson(stored), session);
}

void SessionDataTest::destinationAudience_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("audience");
    QTest::newRow("portal") << R"({"id":"a","audience":"portal"})" << int(CrmAudience::portal);
    QTest::newRow("staff") << R"({"id":"a","audience":"staff"})" << int(CrmAudience::staff);
    QTest::newRow("capitals") << R"({"id":"a","audience":"PORTAL"})" << int(CrmAudience::staff);
    QTest::newRow("missing") << R"({"id":"a"})" << int(CrmAudience::staff);
}

void SessionDataTest::destinationAudience()
{
    QFETCH(QString, document);
    QFETCH(int, audience);
    QCOMPARE(int(CrmDestination::fromJson(*json::parse(document)).audience), audience);
}

void SessionDataTest::qrConfig_data()
{
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    const QString ok = R"({"type":"vantelia.tenant-config","version":1,"tenant_url":"https://acme.es/","tenant_name":" Acme "})";
    QTest::newRow("valid") << ok << "https://acme.es" << "Acme";
    QTest::newRow("bare tenant") << R"({"type":"vantelia.tenant-config","version":1,"tenant_url":"Acme"})"
                                 << "https://acme.vantelia.cloud" << "Vantelia CRM";
    QTest::newRow("version 1.0") << R"({"type":"vantelia.tenant-config","version":1.0,"tenant_url":"acme"})"
                                 << "https://acme.vantelia.cloud" << "Vantelia CRM";
    QTest::newRow("blank name") << R"({"type":"vantelia.tenant-config","version":1,"tenant_url":"acme","tenant_name":"  "})"
                                << "https://acme.vantelia.cloud" << "Vantelia CRM";
    QTest::newRow("version as text") << R"({"type":"vantelia.tenant-config","version":"1","tenant_url":"acme"})"
                                     << "" << "";
    QTest::newRow("version 2") << R"({"type":"vantelia.tenant-config","version":2,"tenant_url":"acme"})" << ""
                               << "";
    QTest::newRow("plain http") << R"({"type":"vantelia.tenant-config","version":1,"tenant_url":"http://acme.es"})"
                                << "" << "";
    QTest::newRow("other type") << R"({"type":"wifi","version":1,"tenant_url":"acme"})" << "" << "";
    QTest::newRow("no url") << R"({"type":"vantelia.tenant-config","version":1})" << "" << "";
    QTest::newRow("list") << R"([1])" << "" << "";
    QTest::newRow("not json") << "https://acme.es" << "" << "";
}

void SessionDataTest::qrConfig()
{
    QFETCH(QString, scanned);
    QFETCH(QString, url);
    QFETCH(QString, name);
    const auto config = TenantQrConfig::tryParse(scanned);
    QCOMPARE(bool(config), !url.isEmpty());
    if (config) {
        QCOMPARE(config->tenantUrl, url);
        QCOMPARE(config->tenantName, name);
    }
}

QTEST_GUILESS_MAIN(SessionDataTest)
#include "session_data_test.moc"
