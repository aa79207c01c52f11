#include "core/network/crm_api.h"
#include "features/vehicle_capture/vehicle_capture_repository.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"
#include "vehicle_capture_fixture.h"

#include <QPointer>
#include <QTest>

using namespace test_support;
using namespace vehicle_capture_test;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(Json)

/// The vehicle capture's reading functions and requests, and its board, against the fake CRM.
class VehicleCaptureTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    void init();
    void cleanup();

    void asInt_data();
    void asInt();
    void options();
    void colours();
    void boardQuery_data();
    void boardQuery();
    void answerShapes();
    void changeBodies();

private:
    [[nodiscard]] SessionData session() const { return sessionAt(m_base); }
    [[nodiscard]] int count(const QString &apiPath) const
    {
        return int(requestsTo(m_fake, m_base, apiPath).size());
    }
    [[nodiscard]] RecordedRequest last(const QString &apiPath) const
    {
        return requestsTo(m_fake, m_base, apiPath).back();
    }

    FakeCrm m_fake;
    QString m_base;
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
};

void VehicleCaptureTest::init()
{
    m_fake.reset();
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_app = std::make_unique<TestAppContext>();
    m_app->navigator->replaceAll({QUrl(QStringLiteral("qrc:/opener.qml")), new QObject});
}

void VehicleCaptureTest::cleanup()
{
    m_app->sheets->closeAll();
    m_app->dialogs->closeAll();
    m_app.reset();
}

// --- reading

void VehicleCaptureTest::asInt_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("integer") << QByteArray(R"({"v":12})") << qint64(12);
    QTest::newRow("text") << QByteArray(R"({"v":"12"})") << qint64(12);
    QTest::newRow("real") << QByteArray(R"({"v":3.5})") << qint64(0);
    QTest::newRow("text of a real") << QByteArray(R"({"v":"3.0"})") << qint64(0);
    QTest::newRow("missing") << QByteArray(R"({})") << qint64(0);
    QTest::newRow("null") << QByteArray(R"({"v":null})") << qint64(0);
    QTest::newRow("boolean") << QByteArray(R"({"v":true})") << qint64(0);
    QTest::newRow("negative text") << QByteArray(R"({"v":" -4 "})") << qint64(-4);
}

void VehicleCaptureTest::asInt()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, expected);
    QCOMPARE(vehicle_capture::asInt(parsed(value.toStdString()), "v"), expected);
}

void VehicleCaptureTest::options()
{
    const Json list = parsed(R"([{"value":"a","label":"Uno"},{"value":"b"},{"value":"","label":"Vacía"},
                                 {"label":"Sin valor"},"texto",{"value":7,"label":null},{"value":"c","label":""}])");
    const std::vector<VehicleCaptureOption> expected{{QStringLiteral("a"), QStringLiteral("Uno")},
                                                     {QStringLiteral("b"), QStringLiteral("b")},
                                                     {QStringLiteral("7"), QStringLiteral("7")},
                                                     {QStringLiteral("c"), QString()}};
    QCOMPARE(vehicle_capture::options(&list), expected);
    const Json notAList = parsed(R"({"value":"a"})");
    QVERIFY(vehicle_capture::options(&notAList).empty());
    QVERIFY(vehicle_capture::options(nullptr).empty());
    QCOMPARE(vehicle_capture::maps(&list).size(), std::size_t(6));
}

void VehicleCaptureTest::colours()
{
    QCOMPARE(vehicle_capture::stateColor(QStringLiteral("negociando")),
             std::optional<QColor>(QColor(0xFF8F00)));
    QCOMPARE(vehicle_capture::stateColor(QStringLiteral("liberada")),
             std::optional<QColor>(QColor(0xE91E63)));
    QVERIFY(!vehicle_capture::stateColor(QStringLiteral("Nueva")));
    QVERIFY(!vehicle_capture::stateColor(QString()));
    QCOMPARE(vehicle_capture::lightColor(QStringLiteral("rojo")), std::optional<QColor>(QColor(0xF44336)));
    QVERIFY(!vehicle_capture::lightColor(QStringLiteral("azul")));
}

// --- requests

void VehicleCaptureTest::boardQuery_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << "captacion"
                           << ""
                           << "/staff/modules/captacion/board";
    QTest::newRow("blanks") << "captacion"
                            << "  "
                            << "/staff/modules/captacion/board";
    QTest::newRow("blanks inside") << "captacion"
                                   << " seat  león "
                                   << "/staff/modules/captacion/board?q=seat++le%C3%B3n";
    QTest::newRow("ampersand and equals") << "captacion"
                                          << "a&b=c"
                                          << "/staff/modules/captacion/board?q=a%26b%3Dc";
    QTest::newRow("plus and tilde") << "captacion"
                                    << "1+1~x"
                                    << "/staff/modules/captacion/board?q=1%2B1~x";
    QTest::newRow("key with slash") << "capta/cion"
                                    << ""
                                    << "/staff/modules/capta%2Fcion/board";
}

void VehicleCaptureTest::boardQuery()
{
    QFETCH(QString, key);
    QFETCH(QString, search);
    QFETCH(QString, expected);
    m_fake.otherwise([](const RecordedRequest &) { return FakeResponse::json({{"data", Json::object()}}); });
    (void)syncWait(VehicleCaptureRepository().board(session(), key, search));
    QCOMPARE(m_fake.requests().back().apiPath, expected);
    QCOMPARE(m_fake.requests().back().method, QByteArray("GET"));
    QVERIFY(!m_fake.requests().back().hasHeader("Idempotency-Key"));
}

void VehicleCaptureTest::answerShapes()
{
    m_fake.on("GET", path("detail?id=42"), FakeResponse::json({{"data", {{"item", {{"id", 42}}}}}}));
    QVERIFY(syncWait(VehicleCaptureRepository().detail(session(), QStringLiteral("captacion"), 42)) ==
            Json({{"item", {{"id", 42}}}}));
    // Without an object under "data" the whole answer comes back.
    m_fake.on("GET", path("new_schema"), FakeResponse::json({{"data", Json::array({1})}, {"fields", 2}}));
    QVERIFY(syncWait(VehicleCaptureRepository().newSchema(session(), QStringLiteral("captacion"))) ==
            Json({{"data", Json::array({1})}, {"fields", 2}}));
    // A failure passes through unchanged.
    m_fake.on("GET", path("activity_schema"), FakeResponse::json({{"message", "Sin acceso"}}, 403));
    try {
        (void)syncWait(VehicleCaptureRepository().activitySchema(session(), QStringLiteral("captacion")));
        QFAIL("no failure");
    } catch (const CrmApiException &error) {
        QCOMPARE(error.kind(), CrmApiErrorKind::forbidden);
    }
}

void VehicleCaptureTest::changeBodies()
{
    m_fake.otherwise([](const RecordedRequest &) { return FakeResponse::json({{"ok", true}}); });
    const VehicleCaptureRepository repository;
    const QString key = QStringLiteral("captacion");
    const auto bodyOf = [this](const char *action) { return sent(last(path(action))); };

    (void)syncWait(
        repository.updateStatus(session(), key, 5, QStringLiteral("  caro  "), QStringLiteral("rechazada")));
    QCOMPARE(json::dump(bodyOf("update_status")),
             QStringLiteral(R"({"id":5,"estado":"rechazada","motivo_rechazo":"caro"})"));
    (void)syncWait(repository.updateStatus(session(), key, 5, QStringLiteral("   "), QStringLiteral("cita")));
    QCOMPARE(json::dump(bodyOf("update_status")), QStringLiteral(R"({"id":5,"estado":"cita"})"));
    (void)syncWait(repository.claim(session(), key, 5));
    QCOMPARE(json::dump(bodyOf("claim")), QStringLiteral(R"({"id":5})"));
    (void)syncWait(repository.transferRequest(session(), key, 5, QStringLiteral(" lo llevo yo ")));
    QCOMPARE(json::dump(bodyOf("transfer_request")), QStringLiteral(R"({"id":5,"motivo":"lo llevo yo"})"));
    (void)syncWait(repository.createContact(session(), key, 5,
                                            parsed(R"({"fecha":"2026-12-16 10:00","tipo":"llamada"})")));
    QCOMPARE(json::dump(bodyOf("contact_create")),
             QStringLiteral(R"({"captacion_id":5,"fecha":"2026-12-16 10:00","tipo":"llamada"})"));
    (void)syncWait(repository.createFollowup(session(), key, 5, parsed(R"({"motivo":"Llamar"})")));
    QCOMPARE(json::dump(bodyOf("followup_create")),
             QStringLiteral(R"({"captacion_id":5,"motivo":"Llamar"})"));
    (void)syncWait(
        repository.completeFollowup(session(), key, 9, 5, QStringLiteral("  "), QStringLiteral(" hecho ")));
    QCOMPARE(json::dump(bodyOf("followup_complete")),
             QStringLiteral(R"({"captacion_id":5,"seguimiento_id":9,"resultado":"hecho"})"));
    (void)syncWait(
        repository.completeFollowup(session(), key, 9, 5, QStringLiteral(" 2026-12-20 10:00 "), QString()));
    QCOMPARE(json::dump(bodyOf("followup_complete")),
             QStringLiteral(
                 R"({"captacion_id":5,"seguimiento_id":9,"resultado":"","nueva_fecha":"2026-12-20 10:00"})"));
    // Every change carries its operation id in the header and the body.
    const RecordedRequest claim = last(path("claim"));
    QVERIFY(claim.hasHeader("Idempotency-Key"));
    QCOMPARE(QByteArray::fromStdString(claim.json->at("client_operation_id").get<std::string>()),
             claim.header("Idempotency-Key"));
}

QTEST_MAIN(VehicleCaptureTest)
#include "vehicle_capture_test.moc"
