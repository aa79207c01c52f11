/*
 * Runs the vehicle capture helpers, its repository and its board screen against a fake transport,
 * then checks both the values they produce and the requests they sent. The helper and card tests
 * parse JSON literals and need no server answer. The repository tests register an answer, wait for
 * one call and inspect the recorded request, while the board tests register an answer and open a
 * real screen on a test navigator. The tests share the fake server, the app context and a base
 * address that changes for each run, and the request helpers filter by that address. An answer has
 * to be registered before the call or screen that asks for it.
 */
#include "core/network/crm_api.h"
#include "features/vehicle_capture/vehicle_capture_detail_screen.h"
#include "features/vehicle_capture/vehicle_capture_form_screen.h"
#include "features/vehicle_capture/vehicle_capture_repository.h"
#include "features/vehicle_capture/vehicle_capture_screen.h"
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
    // Qt Test calls this once before the first test, so the fake transport is in place before a
    // repository or screen sends anything.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    void init();
    void cleanup();

    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row, with init() and cleanup() around each run.
    void asInt_data();
    void asInt();
    void options();
    void colours();
    void boardQuery_data();
    void boardQuery();
    void answerShapes();
    void changeBodies();

    void summary_data();
    void summary();
    void kanbanColumns();
    void cardTexts_data();
    void cardTexts();
    void search();
    void keepsBoardWhileReloading();
    void gating_data();
    void gating();

private:
    // Built from m_base at each call, so it is only meaningful once init() has set the address for
    // the current run.
    [[nodiscard]] SessionData session() const { return sessionAt(m_base); }
    // Requests match whatever their query string: gating() counts path("detail") although the
    // request goes out with "?id=5". Only those under the current m_base count.
    [[nodiscard]] int count(const QString &apiPath) const
    {
        return int(requestsTo(m_fake, m_base, apiPath).size());
    }
    // Calls back() on the matches, so at least one request must already have been recorded. Tests
    // wait for the call or for count() first.
    [[nodiscard]] RecordedRequest last(const QString &apiPath) const
    {
        return requestsTo(m_fake, m_base, apiPath).back();
    }

    // Passing std::nullopt opens the board without a module, which is not the same as the default
    // moduleWith(); gating() depends on that difference.
    VehicleCaptureScreen *openBoard(std::optional<StaffMobileModule> module = moduleWith());
    // Keeps the model's row order, so comparing the result with a list checks the order as well as
    // the content.
    QStringList titles(const VehicleCardListModel *cards) const
    {
        QStringList list;
        for (int row = 0; row < cards->rowCount(); ++row)
            list << cards->rowAt(row).title;
        return list;
    }

    FakeCrm m_fake;
    // The section given to the screen holds only a raw pointer to this link, so the link must
    // outlive the screen.
    std::unique_ptr<SectionLink> m_link;
    QString m_base;
    // Not reset between runs, so the addresses go /t1, /t2 and so on, and none is used twice.
    int m_counter = 0;
    // Declared last and therefore destroyed first, while the link and the fake server its screens
    // use still exist.
    std::unique_ptr<TestAppContext> m_app;
};

// A fresh address for each run keeps a late request from an earlier test out of count() and
// last(), since both filter by m_base.
void VehicleCaptureTest::init()
{
    m_fake.reset();
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>();
    // Gives the navigator a starting page with a bare QObject as its model. openBoard() replaces
    // it; tests that use no screen leave it there.
    m_app->navigator->replaceAll({QUrl(QStringLiteral("qrc:/opener.qml")), new QObject});
}

// The order matters: sheets and dialogs are closed while the app context still exists, then the
// context goes, and the link is released last because the board's section points to it.
void VehicleCaptureTest::cleanup()
{
    m_app->sheets->closeAll();
    m_app->dialogs->closeAll();
    m_app.reset();
    m_link.reset();
}

VehicleCaptureScreen *VehicleCaptureTest::openBoard(std::optional<StaffMobileModule> module)
{
    // Assigning m_link destroys the link before it, so a second call within one test would leave
    // the first screen's section with a dangling pointer.
    m_link = std::make_unique<SectionLink>(
        SectionLink::Arguments{{QStringLiteral("moduleKey"), QStringLiteral("captacion")}}, std::move(module),
        nullptr);
    SectionContext section;
    section.session = session();
    section.key = QStringLiteral("module:captacion");
    section.screen = QStringLiteral("VehicleCaptureScreen");
    section.link = m_link.get();
    auto *screen = new VehicleCaptureScreen(m_app->context, section);
    m_app->navigator->replaceAll({VehicleCaptureScreen::pageSource(), screen});
    // Runs the event loop until the first load ends, for at most five seconds. A timeout only
    // prints a warning and the screen is still returned, and a failed load can end the wait too,
    // so callers check showsContent() where it matters.
    if (!QTest::qWaitFor([screen] { return !screen->snapshot().waiting; }, 5000))
        qWarning("board did not load");
    return screen;
}

// --- reading

void VehicleCaptureTest::asInt_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("expected");
    // Whole numbers are accepted both as JSON numbers and as text.
    QTest::newRow("integer") << QByteArray(R"({"v":12})") << qint64(12);
    QTest::newRow("text") << QByteArray(R"({"v":"12"})") << qint64(12);
    // A value that is not a whole number gives 0 and is not rounded: 3.5 does not become 3, and
    // the text "3.0" is refused too. A result of 0 therefore cannot be told apart from a missing,
    // null or boolean value.
    QTest::newRow("real") << QByteArray(R"({"v":3.5})") << qint64(0);
    QTest::newRow("text of a real") << QByteArray(R"({"v":"3.0"})") << qint64(0);
    QTest::newRow("missing") << QByteArray(R"({})") << qint64(0);
    QTest::newRow("null") << QByteArray(R"({"v":null})") << qint64(0);
    QTest::newRow("boolean") << QByteArray(R"({"v":true})") << qint64(0);
    // Blanks around the text are ignored and the sign is kept, so " -4 " reads as -4.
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
    // Seven entries of which four survive. An empty or missing value drops the entry, as does an
    // entry that is not an object.
    const Json list = parsed(R"([{"value":"a","label":"Uno"},{"value":"b"},{"value":"","label":"Vacía"},
                                 {"label":"Sin valor"},"texto",{"value":7,"label":null},{"value":"c","label":""}])");
    // A missing or null label falls back to the value, so 7 becomes "7" with the label "7". An
    // empty label that is present stays empty, as for "c".
    const std::vector<VehicleCaptureOption> expected{{QStringLiteral("a"), QStringLiteral("Uno")},
                                                     {QStringLiteral("b"), QStringLiteral("b")},
                                                     {QStringLiteral("7"), QStringLiteral("7")},
                                                     {QStringLiteral("c"), QString()}};
    QCOMPARE(vehicle_capture::options(&list), expected);
    // Anything but an array, and a null pointer as well, gives an empty list, so callers can pass
    // on the result of a lookup that found nothing.
    const Json notAList = parsed(R"({"value":"a"})");
    QVERIFY(vehicle_capture::options(&notAList).empty());
    QVERIFY(vehicle_capture::options(nullptr).empty());
    // maps() only filters by type: it keeps the six objects, including the two that options()
    // drops for lack of a value, and leaves out "texto".
    QCOMPARE(vehicle_capture::maps(&list).size(), std::size_t(6));
}

void VehicleCaptureTest::colours()
{
    // QColor built from a number ignores the alpha bits, so these six-digit values are opaque
    // colours.
    QCOMPARE(vehicle_capture::stateColor(QStringLiteral("negociando")),
             std::optional<QColor>(QColor(0xFF8F00)));
    QCOMPARE(vehicle_capture::stateColor(QStringLiteral("liberada")),
             std::optional<QColor>(QColor(0xE91E63)));
    // An unknown state gives no colour at all instead of a default one. The capitalised "Nueva"
    // counts as unknown.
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
    // The search is trimmed before it is tested for emptiness, so blanks alone add no "q"
    // parameter.
    QTest::newRow("blanks") << "captacion"
                            << "  "
                            << "/staff/modules/captacion/board";
    // Only the outer blanks go. The two inner ones each become a plus sign, and "ó" is escaped as
    // its two UTF-8 bytes, %C3%B3.
    QTest::newRow("blanks inside") << "captacion"
                                   << " seat  león "
                                   << "/staff/modules/captacion/board?q=seat++le%C3%B3n";
    QTest::newRow("ampersand and equals") << "captacion"
                                          << "a&b=c"
                                          << "/staff/modules/captacion/board?q=a%26b%3Dc";
    // A typed plus must be escaped as %2B, because a bare plus in the query stands for a blank.
    // The tilde stays as it is.
    QTest::newRow("plus and tilde") << "captacion"
                                    << "1+1~x"
                                    << "/staff/modules/captacion/board?q=1%2B1~x";
    // The slash inside the key is escaped so that the key remains a single path segment and does
    // not change the route.
    QTest::newRow("key with slash") << "capta/cion"
                                    << ""
                                    << "/staff/modules/capta%2Fcion/board";
}

void VehicleCaptureTest::boardQuery()
{
    QFETCH(QString, key);
    QFETCH(QString, search);
    QFETCH(QString, expected);
    // Answers whatever address is asked for, so a wrongly built path shows up in the comparison
    // below and not as a failed call.
    m_fake.otherwise([](const RecordedRequest &) { return FakeResponse::json({{"data", Json::object()}}); });
    (void)syncWait(VehicleCaptureRepository().board(session(), key, search));
    QCOMPARE(m_fake.requests().back().apiPath, expected);
    QCOMPARE(m_fake.requests().back().method, QByteArray("GET"));
    // Reads carry no operation id, unlike the changes checked in changeBodies().
    QVERIFY(!m_fake.requests().back().hasHeader("Idempotency-Key"));
}

void VehicleCaptureTest::answerShapes()
{
    // The repository unwraps "data" when it holds an object, so callers get {"item":...} directly.
    m_fake.on("GET", path("detail?id=42"), FakeResponse::json({{"data", {{"item", {{"id", 42}}}}}}));
    QVERIFY(syncWait(VehicleCaptureRepository().detail(session(), QStringLiteral("captacion"), 42)) ==
            Json({{"item", {{"id", 42}}}}));
    // Without an object under "data" the whole answer comes back.
    m_fake.on("GET", path("new_schema"), FakeResponse::json({{"data", Json::array({1})}, {"fields", 2}}));
    QVERIFY(syncWait(VehicleCaptureRepository().newSchema(session(), QStringLiteral("captacion"))) ==
            Json({{"data", Json::array({1})}, {"fields", 2}}));
    // A failure passes through unchanged.
    m_fake.on("GET", path("activity_schema"), FakeResponse::json({{"message", "Sin acceso"}}, 403));
    // The exception is caught by hand because its kind is checked too: status 403 must arrive as
    // forbidden. QFAIL leaves the test if nothing is thrown.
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
    // Reads the latest request for the action, so each call must have finished before its body is
    // checked. The operation id is not part of what sent() returns, although the raw body carries
    // it, as the end of this test shows.
    const auto bodyOf = [this](const char *action) { return sent(last(path(action))); };

    (void)syncWait(
        repository.updateStatus(session(), key, 5, QStringLiteral("  caro  "), QStringLiteral("rechazada")));
    // The dumps are compared as text, so the order of the keys counts too. The reason is trimmed,
    // "  caro  " to "caro".
    QCOMPARE(json::dump(bodyOf("update_status")),
             QStringLiteral(R"({"id":5,"estado":"rechazada","motivo_rechazo":"caro"})"));
    (void)syncWait(repository.updateStatus(session(), key, 5, QStringLiteral("   "), QStringLiteral("cita")));
    // A reason made only of blanks is left out of the body instead of being sent as an empty
    // string.
    QCOMPARE(json::dump(bodyOf("update_status")), QStringLiteral(R"({"id":5,"estado":"cita"})"));
    (void)syncWait(repository.claim(session(), key, 5));
    QCOMPARE(json::dump(bodyOf("claim")), QStringLiteral(R"({"id":5})"));
    (void)syncWait(repository.transferRequest(session(), key, 5, QStringLiteral(" lo llevo yo "), QString()));
    QCOMPARE(json::dump(bodyOf("transfer_request")), QStringLiteral(R"({"id":5,"motivo":"lo llevo yo"})"));
    (void)syncWait(repository.createContact(
        session(), key, 5, parsed(R"({"fecha":"2026-12-16 10:00","tipo":"llamada"})"), QString()));
    // The form's values sit at the same level as captacion_id, not in an object of their own.
    QCOMPARE(json::dump(bodyOf("contact_create")),
             QStringLiteral(R"({"captacion_id":5,"fecha":"2026-12-16 10:00","tipo":"llamada"})"));
    (void)syncWait(repository.createFollowup(session(), key, 5, parsed(R"({"motivo":"Llamar"})"), QString()));
    QCOMPARE(json::dump(bodyOf("followup_create")),
             QStringLiteral(R"({"captacion_id":5,"motivo":"Llamar"})"));
    (void)syncWait(repository.completeFollowup(session(), key, 9, 5, QStringLiteral("  "),
                                               QStringLiteral(" hecho "), QString()));
    // The follow-up id, 9, comes before the capture id, 5, in the call; swapping them would still
    // compile. The blank new date is left out.
    QCOMPARE(json::dump(bodyOf("followup_complete")),
             QStringLiteral(R"({"captacion_id":5,"seguimiento_id":9,"resultado":"hecho"})"));
    (void)syncWait(repository.completeFollowup(session(), key, 9, 5, QStringLiteral(" 2026-12-20 10:00 "),
                                               QString(), QString()));
    // The two optional texts differ: an empty result is still sent as "", while nueva_fecha
    // appears only when it has content, and then trimmed.
    QCOMPARE(json::dump(bodyOf("followup_complete")),
             QStringLiteral(
                 R"({"captacion_id":5,"seguimiento_id":9,"resultado":"","nueva_fecha":"2026-12-20 10:00"})"));
    // Every change carries its operation id in the header and the body.
    const RecordedRequest claim = last(path("claim"));
    QVERIFY(claim.hasHeader("Idempotency-Key"));
    QCOMPARE(QByteArray::fromStdString(claim.json->at("client_operation_id").get<std::string>()),
             claim.header("Idempotency-Key"));
}

// --- board

void VehicleCaptureTest::summary_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("visible");
    QTest::addColumn<QString>("active");
    QTest::addColumn<QString>("fresh");
    // The active count is 2 + 3 = 5: "3" is read as a number, 1.5 counts as 0, and archivada and
    // liberada are left out of the sum.
    QTest::newRow("mixed counts") << QByteArray(R"({"data":{"total":12,"counts":{"nueva":2,"contactada":"3",
        "archivada":5,"liberada":1,"oferta":1.5,"comprada":0}}})")
                                  << "12"
                                  << "5"
                                  << "2";
    QTest::newRow("nothing") << QByteArray(R"({"data":{}})") << "0"
                             << "0"
                             << "0";
    // The total and the new count are shown exactly as the server wrote them, "7.0" and "01". The
    // active count is calculated, so "01" counts as 1 there and 1 + 4 gives 5; rechazada is
    // included.
    QTest::newRow("as received") << QByteArray(
                                        R"({"data":{"total":"7.0","counts":{"nueva":"01","rechazada":4}}})")
                                 << "7.0"
                                 << "5"
                                 << "01";
    // A null total and a list in place of the counts object both fall back to "0" without making
    // the load fail.
    QTest::newRow("counts not an object") << QByteArray(R"({"data":{"total":null,"counts":[1,2]}})") << "0"
                                          << "0"
                                          << "0";
}

void VehicleCaptureTest::summary()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, visible);
    QFETCH(QString, active);
    QFETCH(QString, fresh);
    // Sends the bytes as written, so the column's JSON reaches the screen without being parsed and
    // written again by the test.
    m_fake.on("GET", path("board"), FakeResponse::raw(200, "application/json", answer));
    VehicleCaptureScreen *screen = openBoard();
    QVERIFY(screen->snapshot().showsContent());
    QCOMPARE(screen->visibleCount(), visible);
    QCOMPARE(screen->activeCount(), active);
    QCOMPARE(screen->newCount(), fresh);
}

void VehicleCaptureTest::kanbanColumns()
{
    // Rows go to the column whose value equals their "estado" exactly. "liberada" has no column
    // here and "Nueva" differs from "nueva" in case, so rows 4 and 5 land in none. The plain
    // strings among columns and items are skipped.
    m_fake.on("GET", path("board"), FakeResponse::raw(200, "application/json", R"({"data":{
        "columns":[{"value":"nueva","label":"Nueva"},{"value":"cita","label":"Cita","count":9},
                   {"value":"oferta","count":"0"},"no column"],
        "items":[{"id":1,"vehiculo":"Seat Ibiza","estado":"nueva"},{"id":2,"vehiculo":"Kia Ceed","estado":"cita"},
                 {"id":3,"vehiculo":"Ford Focus","estado":"nueva"},{"id":4,"vehiculo":"Opel Corsa","estado":"liberada"},
                 "not a row",{"id":5,"vehiculo":"Audi A3","estado":"Nueva"}]}})"));
    VehicleCaptureScreen *screen = openBoard();
    VehicleColumnListModel *columns = screen->columns();
    QCOMPARE(columns->rowCount(), 3);
    QCOMPARE(columns->rowAt(0).title, QStringLiteral("Nueva"));
    QCOMPARE(columns->rowAt(0).countText, QStringLiteral("2")); // no "count": the rows listed
    QCOMPARE(titles(columns->rowAt(0).cards), (QStringList{"Seat Ibiza", "Ford Focus"}));
    QCOMPARE(columns->rowAt(1).countText, QStringLiteral("9")); // the server's count, not the rows
    QCOMPARE(titles(columns->rowAt(1).cards), QStringList{"Kia Ceed"});
    QCOMPARE(columns->rowAt(2).title, QStringLiteral("oferta")); // no label: the value
    QCOMPARE(columns->rowAt(2).countText, QStringLiteral("0"));
    QCOMPARE(columns->rowAt(2).cards->rowCount(), 0);
    // The table lists every row, also those no column takes.
    QCOMPARE(titles(screen->rows()),
             (QStringList{"Seat Ibiza", "Kia Ceed", "Ford Focus", "Opel Corsa", "Audi A3"}));

    // A new answer without columns: an empty kanban, the table still full; the view switch
    // never reloads.
    VehicleCardListModel *firstCards = columns->rowAt(0).cards;
    // Registering the same path again replaces the earlier answer for the next load.
    m_fake.on("GET", path("board"),
              FakeResponse::json(parsed(R"({"data":{"items":[{"id":8,"estado":"nueva"}]}})")));
    syncWait(screen->reload());
    // The columns pointer was taken before the reload, so this also requires the screen to empty
    // the same model instead of swapping in another.
    QCOMPARE(columns->rowCount(), 0);
    QCOMPARE(screen->rows()->rowCount(), 1);
    QVERIFY(QPointer<VehicleCardListModel>(firstCards)); // deleted later, not under QML's feet
    const int loads = count(path("board"));
    screen->setViewMode(QStringLiteral("tabla"));
    QCOMPARE(screen->viewMode(), QStringLiteral("tabla"));
    screen->setViewMode(QStringLiteral("kanban"));
    // Gives an unwanted request time to be recorded; without the pause the unchanged count would
    // prove little.
    QTest::qWait(30);
    QCOMPARE(count(path("board")), loads);
}

void VehicleCaptureTest::cardTexts_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("salesperson");
    QTest::addColumn<qint64>("id");
    // Texts are trimmed before use. Plate and owner are joined with " · ", and the id given as
    // text, "12", becomes 12.
    QTest::newRow("full")
        << QByteArray(R"({"id":"12","vehiculo":" Seat León ","matricula":" 1234ABC ","propietario":"Ana",
        "estado":"oferta","estado_label":"Oferta","comercial":" Luis ","semaforo":"rojo"})")
        << "Seat León"
        << "1234ABC · Ana"
        << "Oferta"
        << "Luis" << qint64(12);
    // With no plate the subtitle is just the owner, without a separator. A missing label falls
    // back to the state, and the id 3.0 becomes 0 because it is not a whole number, as in asInt().
    QTest::newRow("blank vehicle, no label")
        << QByteArray(R"({"id":3.0,"vehiculo":"  ","propietario":"Ana","estado":"cita"})")
        << "Vehículo sin identificar"
        << "Ana"
        << "cita"
        << "" << qint64(0);
    QTest::newRow("nothing") << QByteArray(R"({})") << "Vehículo sin identificar"
                             << ""
                             << ""
                             << "" << qint64(0);
    // Only a missing label falls back to the state. One that is present but empty leaves the tag
    // empty, although the state is "cita".
    QTest::newRow("empty label stays")
        << QByteArray(R"({"estado":"cita","estado_label":"","matricula":"9Z"})") << "Vehículo sin identificar"
        << "9Z"
        << ""
        << "" << qint64(0);
}

void VehicleCaptureTest::cardTexts()
{
    QFETCH(QByteArray, row);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QString, tag);
    QFETCH(QString, salesperson);
    QFETCH(qint64, id);
    const VehicleCardRow card = VehicleCardRow::fromJson(parsed(row.toStdString()), 0);
    QCOMPARE(card.title, title);
    QCOMPARE(card.subtitle, subtitle);
    QCOMPARE(card.tag, tag);
    QCOMPARE(card.salesperson, salesperson);
    QCOMPARE(card.captureId, id);
}

void VehicleCaptureTest::search()
{
    m_fake.on("GET", path("board"), FakeResponse::json({{"data", Json::object()}}));
    VehicleCaptureScreen *screen = openBoard();
    const auto lastPath = [this] { return last(path("board")).apiPath; };
    QCOMPARE(count(path("board")), 1);
    QCOMPARE(lastPath(), path("board")); // an empty search sends no query
    // Trimmed, this equals the current empty search, so nothing is sent. The short pause lets a
    // stray request show up before the count is checked.
    screen->submitSearch(QStringLiteral("   "));
    QTest::qWait(30);
    QCOMPARE(count(path("board")), 1);
    screen->submitSearch(QStringLiteral(" a&b=c d "));
    // The request goes out asynchronously, so the count is polled; only then may last() be read
    // for the new path.
    QTRY_COMPARE(count(path("board")), 2);
    QCOMPARE(lastPath(), path("board") + QStringLiteral("?q=a%26b%3Dc+d"));
    screen->submitSearch(QStringLiteral("a&b=c d  ")); // the same once trimmed
    QTest::qWait(30);
    QCOMPARE(count(path("board")), 2);
    QCOMPARE(screen->searchText(), QStringLiteral("a&b=c d"));
    // Clearing the search is a change from "a&b=c d", so the board loads a third time, again
    // without a query.
    screen->submitSearch(QString());
    QTRY_COMPARE(count(path("board")), 3);
    QCOMPARE(lastPath(), path("board"));
}

void VehicleCaptureTest::keepsBoardWhileReloading()
{
    m_fake.on("GET", path("board"), FakeResponse::json(parsed(R"({"data":{"items":[{"id":1}]}})")));
    VehicleCaptureScreen *screen = openBoard();
    QCOMPARE(screen->rows()->rowCount(), 1);
    // The 300 ms delay keeps the reload pending long enough for the checks right after retry(). An
    // immediate failure could end the waiting state before they run.
    m_fake.on("GET", path("board"), FakeResponse::json({{"message", "boom"}}, 500).afterHeaders(300ms));
    screen->retry();
    QVERIFY(screen->snapshot().waiting);
    // Waiting and content hold together: the rows already loaded stay visible while the new
    // request runs.
    QVERIFY(screen->snapshot().showsContent());
    QTRY_VERIFY(!screen->snapshot().waiting);
    QVERIFY(screen->snapshot().showsError());
    QCOMPARE(VehicleCaptureScreen::labels().failed,
             QStringLiteral("No se pudo cargar la captación de vehículos."));
}

void VehicleCaptureTest::gating_data()
{
    QTest::addColumn<bool>("withModule");
    QTest::addColumn<QString>("left");
    QTest::addColumn<bool>("creates");
    QTest::addColumn<bool>("opens");
    // An empty "left" with a module means that no operation is removed. Otherwise it names the one
    // taken away, as operation and method.
    QTest::newRow("every operation") << true << "" << true << true;
    // Without a module nothing can be created or opened, yet gating() still expects the board to
    // load.
    QTest::newRow("no module") << false << "" << false << false;
    QTest::newRow("no detail GET") << true << "detail:GET" << true << false;
    // Creating needs two operations, reading the form's schema and posting the new record, so
    // losing either one is enough to block it.
    QTest::newRow("no new_schema GET") << true << "new_schema:GET" << false << true;
    QTest::newRow("no create POST") << true << "create:POST" << false << true;
    // The board itself is never gated.
    QTest::newRow("no board GET") << true << "board:GET" << true << true;
}

void VehicleCaptureTest::gating()
{
    QFETCH(bool, withModule);
    QFETCH(QString, left);
    QFETCH(bool, creates);
    QFETCH(bool, opens);
    // The id is text here, and the request expected below is "?id=5", so this also follows the
    // conversion from row to detail request.
    m_fake.on("GET", path("board"), FakeResponse::json(parsed(R"({"data":{"items":[{"id":"5"}]}})")));
    m_fake.on("GET", path("detail"), FakeResponse::json(parsed(R"({"data":{"item":{"id":5}}})")));
    m_fake.on("GET", path("new_schema"), FakeResponse::json(parsed(R"({"data":{"fields":[]}})")));
    VehicleCaptureScreen *screen =
        openBoard(withModule ? std::optional<StaffMobileModule>(moduleWithout(left)) : std::nullopt);
    QVERIFY(screen->snapshot().showsContent());
    QCOMPARE(screen->canCreate(), creates);
    QCOMPARE(screen->canOpen(), opens);

    // Called even when opening is not allowed, so the method itself must refuse and not just the
    // flag that canOpen() reports.
    screen->openCapture(screen->rows()->rowAt(0).captureId);
    QCOMPARE(qobject_cast<VehicleCaptureDetailScreen *>(m_app->navigator->topModel()) != nullptr, opens);
    if (opens) {
        QTRY_COMPARE(count(path("detail")), 1);
        QCOMPARE(last(path("detail")).apiPath, path("detail") + QStringLiteral("?id=5"));
        // Back to the board, which must be on top again before add() is tried below.
        m_app->navigator->back();
        QTRY_COMPARE(count(path("board")), 2); // the board reloads once the record closes
    }
    screen->add();
    QCOMPARE(qobject_cast<VehicleCaptureFormScreen *>(m_app->navigator->topModel()) != nullptr, creates);
    if (creates) {
        // Taken before going back, since the number of loads so far depends on whether a record
        // was opened: 2 if it was, otherwise 1.
        const int before = count(path("board"));
        QTRY_COMPARE(count(path("new_schema")), 1);
        m_app->navigator->back();
        QTRY_COMPARE(count(path("board")), before + 1);
    }
}

// Generates main(). The moc file included after it is needed because the Q_OBJECT class is
// declared in a source file and not in a header.
QTEST_MAIN(VehicleCaptureTest)
#include "vehicle_capture_test.moc"
