/*
 * Drives the energy-contracts screen against a fake CRM, checking first what the screen makes of
 * the board's JSON and then what the page draws. A test registers the board answer, calls open(),
 * which builds the section and hands the screen to the navigator, and then waits on the snapshot,
 * since loading is asynchronous. The tests that tap or look up items also put the page in
 * m_window, with the app's sheet host beside it. The section refers to m_link by raw pointer, so
 * the link has to live as long as the screen can use it.
 */
#include "features/energy/energy_contracts_screen.h"
#include "tests/support/fake_crm.h"
#include "tests/support/long_text.h"
#include "tests/support/screen_screenshot_test.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Static QML plugins have to be named like this to be linked in and registered; otherwise the
// engine cannot resolve the modules at run time.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_EnergyPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// QML placed inside the test window. "sheets" is a required property, so createPageWindow() must
// be given it as an initial value, and the id "window" has to come from the QML around this
// fragment.
const char hosts[] = R"(
    required property SheetHost sheets
    Material.foreground: AppAppearance.theme.onSurface
    Material.background: AppAppearance.theme.surface
    AppSheetHost { host: window.sheets }
)";

// The tests address these contracts by position, so the order matters: 0 has every field, 1 is
// blocked by a JSON true, 2 carries the text "true", and 3 has nothing but an id, which brings out
// the fallback texts.
const char boardAnswer[] = R"({"data": {"scope_label": "Zona norte", "items": [
    {"id": 1, "customer": "Panadería Ruiz", "service": "Electricidad 3.0TD", "status": "Activo",
     "reference": "ES-0031-2291", "company": "Luz del Norte", "started_at": "2025-03-01"},
    {"id": 2, "customer": "Talleres Soria", "service": "Gas natural", "status": "Impago", "blocked": true},
    {"id": 3, "customer": "Farmacia Centro", "service": "Electricidad 2.0TD", "status": "Revisión", "blocked": "true"},
    {"id": 4}
]}})";

} // namespace

/// The energy-contracts section against the fake CRM, drawn under a display server.
class EnergyTest : public ScreenScreenshotTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startCase(); }
    void init() { startTest(); }
    void cleanup()
    {
        // The link goes after endTest(), because the section given to the screen holds
        // m_link.get() and must not be left with a dangling pointer.
        endTest();
        m_link.reset();
    }
    void cleanupTestCase() { endCase(); }

    void board_data();
    void board();
    void slugIsOneSegmentAndNoOperationIsNeeded();
    void contractTexts();
    void failureLeavesRetryAndEveryLoadShowsTheSpinner();
    void screens_data();
    void screens();
    void longLinesShowWhole_data();
    void longLinesShowWhole();

private:
    // Starts the load without any further call, so the fake's answer must be registered
    // beforehand. The navigator receives the screen; the tests use the returned pointer without
    // deleting it.
    EnergyContractsScreen *open(const QString &slug = QStringLiteral("energia"));
    // Needs m_window, which the model tests do not create. The item may not exist yet, so waits
    // check the pointer before they read a property.
    QQuickItem *item(const QString &name) const { return findItem(m_window->contentItem(), name); }

    // Owned by the test and replaced on each open(), while the section holds a plain pointer to
    // it.
    std::unique_ptr<SectionLink> m_link;
};

EnergyContractsScreen *EnergyTest::open(const QString &slug)
{
    // A module whose operations list nothing: the board is asked for all the same.
    const StaffMobileModule module = StaffMobileModule::fromJson(
        {{"slug", json::ss(slug)}, {"title", "Energía"}, {"screen_type", "energy_contracts_v1"}, {"operations", Json::array()}});
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{}, module, nullptr);
    SectionContext section;
    section.session.destinationId = QStringLiteral("d1");
    section.session.crmUrl = m_base;
    section.session.email = QStringLiteral("ana@acme.es");
    section.session.accessToken = QStringLiteral("tok");
    // The slug enters the key as it is, for example "module:energia"; the escaping checked with
    // "a/b" concerns the request path.
    section.key = QStringLiteral("module:") + slug;
    section.screen = QStringLiteral("EnergyContractsScreen");
    section.link = m_link.get();
    auto *screen = new EnergyContractsScreen(m_app->context, section);
    m_app->navigator->replaceAll({EnergyContractsScreen::pageSource(), screen});
    return screen;
}

void EnergyTest::board_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("subtitle");
    // The 7 is not an object and is dropped, so three entries give a count of 2.
    QTest::newRow("objects only") << QByteArray(R"({"data": {"scope_label": "Sur", "items": [{"a": 1}, 7, {"b": 2}]}})")
                                  << 2 << QStringLiteral("Sur · 2 contratos");
    // An empty object still counts as a contract, and the plural word stays at 1.
    QTest::newRow("one, no singular") << QByteArray(R"({"data": {"scope_label": "Sur", "items": [{}]}})") << 1
                                      << QStringLiteral("Sur · 1 contratos");
    QTest::newRow("no scope label") << QByteArray(R"({"data": {"items": []}})") << 0
                                    << QStringLiteral("Tu cartera · 0 contratos");
    // A null label falls back to "Tu cartera" just as a missing one does, and missing items count
    // as an empty list.
    QTest::newRow("null scope label") << QByteArray(R"({"data": {"scope_label": null}})") << 0
                                      << QStringLiteral("Tu cartera · 0 contratos");
    // The object under "items" has one member, yet the count is 0; the label beside it is still
    // used.
    QTest::newRow("items not a list") << QByteArray(R"({"data": {"scope_label": "X", "items": {"a": 1}}})") << 0
                                      << QStringLiteral("X · 0 contratos");
    // With a list under "data", the "items" at the top level is not picked up in its place: the
    // count is 0, not 1.
    QTest::newRow("data not an object") << QByteArray(R"({"data": [1, 2], "items": [{}]})") << 0
                                        << QStringLiteral("Tu cartera · 0 contratos");
}

void EnergyTest::board()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, count);
    QFETCH(QString, subtitle);
    // Sent as raw text so that each odd shape reaches the parser exactly as the row spells it.
    m_fake.on("GET", "/staff/modules/energia/board", FakeResponse::raw(200, "application/json", answer));
    EnergyContractsScreen *screen = open();
    QTRY_VERIFY(screen->snapshot().showsContent());
    QCOMPARE(screen->contracts()->rowCount(), count);
    QCOMPARE(screen->subtitle(), subtitle);
    QCOMPARE(screen->empty(), count == 0);
}

void EnergyTest::slugIsOneSegmentAndNoOperationIsNeeded()
{
    // The slash must travel as %2F. Left raw, the slug would split into two segments,
    // /staff/modules/a/b/board, a path with no answer registered here.
    m_fake.on("GET", "/staff/modules/a%2Fb/board", FakeResponse::json({{"data", {{"items", Json::array()}}}}));
    EnergyContractsScreen *screen = open(QStringLiteral("a/b"));
    QTRY_VERIFY(screen->snapshot().showsContent());
    // Exactly one request: the empty operations list neither holds the board back nor leads to
    // another call.
    QCOMPARE(m_fake.requests().size(), 1u);
    QCOMPARE(m_fake.requests().front().apiPath, QStringLiteral("/staff/modules/a%2Fb/board"));
}

void EnergyTest::contractTexts()
{
    m_fake.on("GET", "/staff/modules/energia/board", FakeResponse::raw(200, "application/json", boardAnswer));
    EnergyContractsScreen *screen = open();
    QTRY_VERIFY(screen->snapshot().showsContent());
    const auto &rows = screen->contracts()->rows();
    // A failed QCOMPARE returns from the test, so the fixed indexes below are reached only with
    // four rows.
    QCOMPARE(rows.size(), 4u);
    QCOMPARE(rows[0].contract.title(), QStringLiteral("Panadería Ruiz"));
    QCOMPARE(rows[0].contract.subtitle(), QStringLiteral("Electricidad 3.0TD · Activo"));
    // Only the JSON true blocks; the text "true" does not.
    QVERIFY(!rows[0].contract.blocked());
    QVERIFY(rows[1].contract.blocked());
    QVERIFY(!rows[2].contract.blocked());
    // The card replaces missing values with generic words, whereas the sheet built from the same
    // contract below shows a dash for each.
    QCOMPARE(rows[3].contract.title(), QStringLiteral("Cliente"));
    QCOMPARE(rows[3].contract.subtitle(), QStringLiteral("Suministro · Sin estado"));

    // The sheet is headed by the reference, so the customer moves down into the first of its
    // lines.
    const EnergyContractSheet full(rows[0].contract);
    QCOMPARE(full.title(), QStringLiteral("ES-0031-2291"));
    QCOMPARE(full.lines(), (QStringList{QStringLiteral("Cliente: Panadería Ruiz"), QStringLiteral("Estado: Activo"),
                                        QStringLiteral("Comercializadora: Luz del Norte"),
                                        QStringLiteral("Inicio: 2025-03-01")}));
    const EnergyContractSheet bare(rows[3].contract);
    QCOMPARE(bare.title(), QStringLiteral("Contrato"));
    QCOMPARE(bare.lines(), (QStringList{QStringLiteral("Cliente: —"), QStringLiteral("Estado: —"),
                                        QStringLiteral("Comercializadora: —"), QStringLiteral("Inicio: —")}));
}

void EnergyTest::failureLeavesRetryAndEveryLoadShowsTheSpinner()
{
    m_fake.on("GET", "/staff/modules/energia/board", FakeResponse::json({{"message", "Error interno"}}, 500));
    EnergyContractsScreen *screen = open();
    QTRY_VERIFY(screen->snapshot().failed);
    QVERIFY(!screen->snapshot().showsContent());

    // Registering the same path again has to replace the 500, otherwise retry() would meet the
    // same failure.
    m_fake.on("GET", "/staff/modules/energia/board", FakeResponse::raw(200, "application/json", boardAnswer));
    screen->retry();
    QTRY_VERIFY(screen->snapshot().showsContent());
    QCOMPARE(screen->contracts()->rowCount(), 4);

    // A reload (a pull too) waits again; the page shows the spinner in place of the list.
    auto reload = screen->reload();
    // Read before syncWait() runs the event loop: reload() must have raised the flag by the time
    // it first suspends, with the old rows already loaded.
    QVERIFY(screen->snapshot().waiting);
    syncWait(std::move(reload));
    QVERIFY(!screen->snapshot().waiting);
    QVERIFY(screen->snapshot().showsContent());
}

void EnergyTest::screens_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void EnergyTest::screens()
{
    QFETCH(bool, dark);
    // Set before the screen and window exist, so the page is built in the wanted theme from the
    // start.
    m_system.setDark(dark);
    const QString theme = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
    m_fake.on("GET", "/staff/modules/energia/board", FakeResponse::raw(200, "application/json", boardAnswer));
    EnergyContractsScreen *screen = open();
    m_window = createPageWindow(m_engine, hosts, EnergyContractsScreen::pageSource(), screen,
                                {{QStringLiteral("sheets"), QVariant::fromValue(m_app->sheets.get())}});
    // Stops here if the page could not be created, as the lines below dereference the window.
    QVERIFY(m_window);
    QTRY_COMPARE(countVisibleItems(m_window->contentItem(), QStringLiteral("energyCard")), 4);
    QCOMPARE(item("energyHeader")->property("subtitle").toString(), QStringLiteral("Zona norte · 4 contratos"));
    QVERIFY(!item("energyEmpty")->isVisible());
    // The theme suffix keeps the two runs apart, as energy_list_light and energy_list_dark.
    QVERIFY(saveScreenshot(grabAfter(m_window.get(), 300ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                           QStringLiteral("energy_list") + theme));

    // A tap opens the detail sheet.
    UI_VERIFY(clickListed(m_window.get(), QStringLiteral("energyCard")));
    // The depth counts sheets in the model, and the drawn title may come later, so each gets its
    // own wait. The reference ES-0031-2291 then proves that the first card was the one tapped.
    QTRY_COMPARE(m_app->sheets->depth(), 1);
    QTRY_VERIFY(item("contractTitle") && item("contractTitle")->isVisible());
    QCOMPARE(item("contractTitle")->property("text").toString(), QStringLiteral("ES-0031-2291"));
    QVERIFY(saveScreenshot(grabAfter(m_window.get(), 400ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                           QStringLiteral("energy_detail") + theme));
    // Closed before the reload so that the detail sheet does not cover the empty board in the last
    // screenshot.
    m_app->sheets->closeAll();

    // Pulled down to an empty board.
    m_fake.on("GET", "/staff/modules/energia/board",
              FakeResponse::json({{"data", {{"scope_label", "Zona norte"}, {"items", Json::array()}}}}));
    syncWait(screen->reload());
    // The load has ended by now, but the page may still have to follow the model, hence another
    // wait.
    QTRY_VERIFY(item("energyEmpty") && item("energyEmpty")->isVisible());
    QCOMPARE(countVisibleItems(m_window->contentItem(), QStringLiteral("energyCard")), 0);
    QVERIFY(saveScreenshot(grabAfter(m_window.get(), 300ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                           QStringLiteral("energy_empty") + theme));
}

void EnergyTest::longLinesShowWhole_data()
{
    // Each value is the JSON key that the test overwrites in the first contract.
    QTest::addColumn<QString>("field");
    QTest::newRow("the customer") << "customer";
    QTest::newRow("the supplier") << "company";
}

/// A contract's text of 200 KB is on its sheet to its last words, which scroll into sight.
void EnergyTest::longLinesShowWhole()
{
    QFETCH(QString, field);
    Json answer = Json::parse(boardAnswer);
    // Patches contract 0, the one whose card the tap below opens. Both fields end up in the
    // sheet's lines, after "Cliente: " and "Comercializadora: ".
    answer["data"]["items"][0][field.toStdString()] = json::ss(longRecordText(QStringLiteral("FIN-DEL-TEXTO")));
    m_fake.on("GET", "/staff/modules/energia/board", FakeResponse::json(answer));
    EnergyContractsScreen *screen = open();
    m_window = createPageWindow(m_engine, hosts, EnergyContractsScreen::pageSource(), screen,
                                {{QStringLiteral("sheets"), QVariant::fromValue(m_app->sheets.get())}});
    QVERIFY(m_window);
    UI_VERIFY(clickListed(m_window.get(), QStringLiteral("energyCard")));
    QTRY_COMPARE(m_app->sheets->depth(), 1);
    // Looks for the closing marker, so a text cut short or elided on the sheet would fail even
    // though its beginning shows.
    UI_VERIFY(scrollToTextEnd(m_window.get(), QStringLiteral("FIN-DEL-TEXTO")));
}

// Supplies main() with the application object. The moc include below is needed because a Q_OBJECT
// class is defined in this .cpp.
QTEST_MAIN(EnergyTest)
#include "energy_test.moc"
