/*
 * Drives the work-report pages in a real Qt Quick window against a fake CRM, saving pictures of
 * them in light and dark and checking typing, template changes and uploads with simulated input. A
 * screen object is built first, made the navigator's content, and then bound to its page, which
 * show() loads into m_window. Canned server answers have to be registered on m_fake before the
 * screen that loads them is built. Loading and drawing are asynchronous, so checks that follow a
 * change mostly poll with the QTRY macros. Items are found by object name in the window's visual
 * tree, so renaming one in QML breaks the lookups here.
 */
#include "core/network/crm_api.h"
#include "features/work_reports/free_report_screen.h"
#include "features/work_reports/route_detail_screen.h"
#include "features/work_reports/task_forms_screen.h"
#include "features/work_reports/work_reports_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/screen_screenshot_test.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"
#include "tests/support/message_clearance.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>

// Statically linked QML plugins need these references: without them the linker may leave a plugin
// out, and the matching QML import then fails when a page loads.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_WorkReportsPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// Three routes in different states: one of four stops done, all done and under review, and
// cancelled with no stops. The last also has a date without a time and no form counts, so the
// cards must cope with absent fields.
const char dashboardAnswer[] = R"({"data":{"items":[
    {"id":101,"title":"Mantenimiento zona centro","plan_date":"2026-03-07T08:00:00","point_count":4,"completed_points":1,"form_count":4,"delivered_forms":1},
    {"id":102,"title":"Ruta polígono Malpica","plan_date":"2026-03-08T08:00:00","point_count":1,"completed_points":1,"form_count":1,"delivered_forms":1,"status":"under_review"},
    {"id":103,"title":"Ruta Utebo","plan_date":"2026-03-09","point_count":0,"completed_points":0,"status":"cancelled"}
]}})";

// The stops vary on purpose: 11 has numeric coordinates, 12 sends them as strings, 13 has none,
// and 14 has coordinates but no client, status or colour. Form 504 has point_id 0, which matches
// none of the stops.
const char routeAnswer[] = R"({"data":{
    "task":{"title":"Mantenimiento zona centro","notes":"Llevar juntas de repuesto y el manómetro digital."},
    "points":[
      {"id":11,"title":"Revisión anual","client_name":"Talleres Ebro","address":"Calle Alfonso I 12, Zaragoza","status":"completed","lat":41.6561,"lng":-0.8773,"marker_color":"#1E88E5"},
      {"id":12,"title":"Cambio de filtro","client_name":"Panadería Pilar","address":"Calle Predicadores 40","status":"in_progress","lat":"41.6488","lng":"-0.8891","marker_color":"#43A047"},
      {"id":13,"title":"Visita comercial","client_name":"Oficinas Delicias","status":"assigned"},
      {"id":14,"title":"Avería urgente","address":"Calle Asín y Palacios 5","lat":41.6383,"lng":-0.9012}
    ],
    "forms":[{"id":501,"point_id":11},{"id":502,"point_id":12},{"id":504,"point_id":0}]
}})";

/// A grey checkered tile, so the screenshots show where tiles lie without the internet.
QByteArray tilePng()
{
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(0xF2, 0xEF, 0xE9));
    QPainter painter(&tile);
    painter.setPen(QColor(0xD0, 0xCC, 0xC0));
    // Lines at 0, 32, 64 and so on give eight squares a side. The last step, 256, falls outside
    // the pixels 0 to 255, so the edge between two tiles is drawn by the next tile's line at 0.
    for (int i = 0; i <= 256; i += 32) {
        painter.drawLine(i, 0, i, 256);
        painter.drawLine(0, i, 256, i);
    }
    // Painting has to be finished before the image is encoded below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return bytes;
}

// Builds the module through fromJson(), so the operations pass through the parser as an id with
// its list of HTTP methods: four that write under POST, two that read under GET.
StaffMobileModule everyOperation()
{
    Json list = Json::array();
    for (const char *op : {"save_draft", "submit_delivery", "upload_attachment", "submit_free_report"})
        list.push_back(Json{{"id", op}, {"methods", Json::array({"POST"})}});
    for (const char *op : {"free_templates", "free_reports"})
        list.push_back(Json{{"id", op}, {"methods", Json::array({"GET"})}});
    return StaffMobileModule::fromJson(Json{{"slug", "work_reports"}, {"screen_type", "route_execution_v1"},
                                            {"operations", list}});
}

// The field structure and the answers are JSON dumped to strings inside the outer JSON, so a
// reader has to parse twice. "obs" depends on "ok", which is answered true; "foto" has an empty
// value but one file; the required "lectura" and the optional "acta" have no answer.
Json formWith(const char *status, const char *note)
{
    const Json fields = Json::array({
        Json{{"key", "ok"}, {"type", "check"}, {"label", "Caldera revisada"}, {"help", "Marca al terminar."}},
        Json{{"key", "obs"}, {"type", "text"}, {"label", "Observaciones"}, {"depends_on", "ok"}},
        Json{{"key", "foto"}, {"type", "photo"}, {"label", "Foto de la instalación"}, {"required", true},
             {"help", "Una foto general."}},
        Json{{"key", "lectura"}, {"type", "text"}, {"label", "Lectura del contador"}, {"required", true}},
        Json{{"key", "acta"}, {"type", "doc"}, {"label", "Acta firmada"}},
    });
    const Json answers = Json::array({
        Json{{"key", "ok"}, {"value", true}},
        Json{{"key", "obs"}, {"value", "Presión correcta"}},
        Json{{"key", "foto"}, {"value", ""}, {"files", Json::array({Json{{"name", "caldera.jpg"}}})}},
    });
    Json form{{"id", 501}, {"point_id", 11}, {"delivery_status", status}, {"template_name_snapshot", "Revisión de caldera"},
              {"structure_json_snapshot", json::ss(json::dump(fields))}, {"data_json", json::ss(json::dump(answers))}};
    // A null note leaves the key out altogether instead of sending an empty one.
    if (note)
        form["returned_note"] = note;
    return form;
}

/// `count` text fields "Campo 1" … keyed "f1" ….
Json textFields(int count)
{
    Json fields = Json::array();
    // Keys count from 1 while list positions count from 0, so position 2 holds "f3". A count of 0
    // gives an empty array.
    for (int i = 1; i <= count; ++i)
        fields.push_back(Json{{"key", json::ss(QStringLiteral("f%1").arg(i))},
                              {"type", "text"},
                              {"label", json::ss(QStringLiteral("Campo %1").arg(i))}});
    return fields;
}

// The fields go in as a dumped string under "structure_json", the same double encoding as a form's
// snapshot.
Json templateOf(int id, const char *name, const Json &fields)
{
    return Json{{"id", id}, {"name", name}, {"structure_json", json::ss(json::dump(fields))}};
}

/// The answer's value under `key`; empty when there is none.
QString answerOf(const Json &data, const QString &key)
{
    for (const Json &answer : data)
        if (json::textOf(answer, "key") == key)
            return json::textOf(answer, "value");
    // A missing answer and an answer with an empty value look the same to the caller, so comparing
    // with an empty string accepts both.
    return {};
}

// Walks the visual tree depth first, a parent before its children, and appends to `found` without
// clearing it. The search goes on beneath a match, and hidden items are collected too, so callers
// filter for visibility themselves.
void collectItems(QQuickItem *item, const QString &name, QList<QQuickItem *> &found)
{
    if (item->objectName() == name)
        found << item;
    for (QQuickItem *child : item->childItems())
        collectItems(child, name, found);
}

} // namespace

/// Renders the route-execution screens under a display server, in both themes.
class WorkReportsScreenshotTest : public test_support::ScreenScreenshotTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startCase(); }
    // Qt Test runs init() and cleanup() around each data row as well as each test function, so the
    // light and dark runs get their own link and tile source.
    void init();
    void cleanup();
    void cleanupTestCase() { endCase(); }
    void screens_data();
    void screens();
    void typedTextSurvivesScrolling();
    void templateSwitchEmptiesFields();
    void templateStaysWhileAFileGoesUp();
    // Qt Test pairs a data function with its test by the "_data" suffix, so this forwards to the
    // same light and dark rows.
    void filledFreeReport_data() { screens_data(); }
    void filledFreeReport();

private:
    SessionData session() const;
    bool show(QObject *model, const QUrl &source);
    bool shoot(const QString &name, bool dark);
    // Counts recorded requests by the "/tiles/" path that init() puts in the tile template; the
    // two have to change together.
    int tileRequests() const
    {
        return int(std::count_if(m_fake.requests().begin(), m_fake.requests().end(),
                                 [](const RecordedRequest &r) { return r.target.contains("/tiles/"); }));
    }
    QQuickItem *item(const QString &name) const { return findItem(m_window->contentItem(), name); }
    /// The control shown for the field at `position`; null while it is not built.
    QQuickItem *fieldAt(int position) const;
    /// The text input of that field; null while there is none.
    QQuickItem *inputAt(int position) const
    {
        // Looked up afresh on each call, because the list destroys and rebuilds its controls while
        // scrolling. A pointer kept across a scroll may dangle.
        QQuickItem *field = fieldAt(position);
        return field ? findItem(field, QStringLiteral("input")) : nullptr;
    }
    /// The input inside the item named `name`; null while there is none.
    QQuickItem *inputIn(const QString &name) const
    {
        QQuickItem *named = item(name);
        return named ? findItem(named, QStringLiteral("input")) : nullptr;
    }
    /// Scrolls `target` into sight, as a person would, and clicks it.
    [[nodiscard]] UiStep click(QQuickItem *target);
    /// The same, then types `text`.
    [[nodiscard]] UiStep type(QQuickItem *input, const QString &text);
    [[nodiscard]] bool showFreeReport(FreeReportScreen *report);

    // The routes tab gets this as a bare pointer through its SectionContext, so it has to outlive
    // the tab.
    std::unique_ptr<SectionLink> m_link;
    // Shared with the screens through WorkReportsOptions, and kept here so that a test can ask how
    // many tile requests are still in flight.
    std::shared_ptr<RouteTileSource> m_tiles;
};

void WorkReportsScreenshotTest::init()
{
    // The same day as the first route's plan_date in dashboardAnswer; the other two routes are
    // planned for one and two days later.
    startTest(QDateTime(QDate(2026, 3, 7), QTime(9, 30)));
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{}, everyOperation(), nullptr);
    const QByteArray tile = tilePng();
    // Answers whatever a test has not registered: the same tile for any map position, a 404 for
    // the rest. The tile is captured by value because the handler is called after init() has
    // returned.
    m_fake.otherwise([tile](const RecordedRequest &request) {
        return request.target.contains("/tiles/") ? FakeResponse::raw(200, "image/png", tile)
                                                  : FakeResponse::json({{"message", "no"}}, 404);
    });
    RouteMapSettings settings;
    // Points the map at the fake server, so the pictures do not depend on the internet.
    settings.tileUrlTemplate = m_base + QStringLiteral("/tiles/{z}/{x}/{y}.png");
    settings.transport = FakeCrm::transport();
    m_tiles = std::make_shared<RouteTileSource>(settings);
}

void WorkReportsScreenshotTest::cleanup()
{
    // Runs before the link and the tile source are released, so that anything it tears down can
    // still use them.
    endTest();
    m_link.reset();
    m_tiles.reset();
}

// A staff session whose crmUrl is the fake server's address, so requests made with it arrive at
// m_fake.
SessionData WorkReportsScreenshotTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("luis@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("staff");
    return s;
}

bool WorkReportsScreenshotTest::show(QObject *model, const QUrl &source)
{
    // The old window is destroyed before its successor is created, so two pages are not alive
    // together. The sheet, dialog and message objects are handed to the host QML because sheets
    // must appear in this same window to be found and photographed.
    m_window.reset();
    m_window = createPageWindow(m_engine, screenHostsQml(), source, model,
                                {{QStringLiteral("sheets"), QVariant::fromValue(m_app->sheets.get())},
                                 {QStringLiteral("dialogs"), QVariant::fromValue(m_app->dialogs.get())},
                                 {QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())}});
    return m_window != nullptr;
}

bool WorkReportsScreenshotTest::shoot(const QString &name, bool dark)
{
    // Waits 500 ms before grabbing, so that transitions can settle. "routes" in the dark run gives
    // the name "work_reports_routes_dark". QStringLiteral needs the directory macro to expand to a
    // string literal.
    return saveScreenshot(grabAfter(m_window.get(), 500ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                          QStringLiteral("work_reports_") + name + (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
}

void WorkReportsScreenshotTest::screens_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void WorkReportsScreenshotTest::screens()
{
    QFETCH(bool, dark);
    // Set before a page is built, so the first frame is already in the right theme.
    m_system.setDark(dark);
    const QString key = QStringLiteral("/staff/modules/work_reports/");

    // The routes list, then its empty state.
    m_fake.on("GET", key + "dashboard",
              std::vector<FakeResponse>{FakeResponse::raw(200, "application/json", dashboardAnswer),
                                        FakeResponse::json({{"data", {{"items", Json::array()}}}})});
    SectionContext section;
    section.session = session();
    section.link = m_link.get();
    WorkReportsOptions options;
    options.tiles = m_tiles;
    auto *tab = new WorkReportsTab(m_app->context, section, options);
    // The previous page is dropped before the navigator changes its screens, so no live page stays
    // bound to a model that is being replaced. The later screens in this test keep the same order.
    m_window.reset();
    m_app->navigator->replaceAll({WorkReportsTab::pageSource(), tab});
    QVERIFY(show(tab, WorkReportsTab::pageSource()));
    // The item does not exist until the page has built it, so the null test has to come before
    // isVisible().
    QTRY_VERIFY(item("routesList") && item("routesList")->isVisible());
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("routeCard")), 3);
    QVERIFY(item("freeReportLauncher"));
    QVERIFY(shoot(QStringLiteral("routes"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    // Loads the dashboard a second time, which takes the second answer in the list registered
    // above, the one with no items.
    tab->retry();
    QTRY_VERIFY(item("routesEmpty") && item("routesEmpty")->isVisible());
    QVERIFY(shoot(QStringLiteral("routes_empty"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    // A route with its map, then the provider sheet.
    m_fake.on("POST", key + "task", FakeResponse::raw(200, "application/json", routeAnswer));
    auto *route = new RouteDetailScreen(m_app->context, session(), QStringLiteral("work_reports"), 101,
                                        everyOperation(), options);
    m_window.reset();
    m_app->navigator->replaceAll({RouteDetailScreen::pageSource(), route});
    QVERIFY(show(route, RouteDetailScreen::pageSource()));
    QTRY_VERIFY(item("routeMap") && item("routeMap")->isVisible());
    // One card per stop, including stop 13, which has no coordinates for the map.
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("stopCard")), 4);
    // Both halves are needed: zero requests in flight is also true before the map has asked for
    // anything, and the picture would then show a map without tiles.
    QTRY_VERIFY(tileRequests() >= 2 && m_tiles->requestsInFlight() == 0);
    QVERIFY(shoot(QStringLiteral("route"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    route->openRouteDirections();
    QTRY_VERIFY(item("provider_0"));
    QVERIFY(shoot(QStringLiteral("provider_sheet"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    // Closes the provider sheet so that it does not cover the pages photographed next.
    m_app->sheets->closeAll();

    // The forms of a stop, a form returned with a note, and a locked one.
    auto *forms = new TaskFormsScreen(m_app->context, session(), QStringLiteral("work_reports"), 101,
                                      {formWith("returned", "Falta la firma del cliente."),
                                       formWith("submitted", nullptr)},
                                      QStringLiteral("Formularios de esta parada"),
                                      QStringLiteral("Completa estos formularios antes de dar por terminada esta parada."),
                                      everyOperation());
    m_window.reset();
    m_app->navigator->replaceAll({TaskFormsScreen::pageSource(), forms});
    QVERIFY(show(forms, TaskFormsScreen::pageSource()));
    // Two forms went in, both with id 501, one returned and one submitted; the page is expected to
    // settle on a single card.
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("formCard")), 1);
    QVERIFY(shoot(QStringLiteral("forms"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    // Both statuses carry the same note, and it has to be visible on the locked form as well as on
    // the returned one.
    for (const char *status : {"returned", "submitted"}) {
        auto *form = new AssignedFormScreen(m_app->context, session(), QStringLiteral("work_reports"), 101,
                                            formWith(status, "Falta la firma del cliente."), everyOperation());
        m_window.reset();
    m_app->navigator->replaceAll({AssignedFormScreen::pageSource(), form});
        QVERIFY(show(form, AssignedFormScreen::pageSource()));
        QTRY_VERIFY(item("formNote") && item("formNote")->isVisible());
        QVERIFY(shoot(QLatin1String(status) == QLatin1String("returned") ? QStringLiteral("form_returned")
                                                                        : QStringLiteral("form_locked"),
                      dark));
    }

    // A new free report with its returned card, and a correction.
    const Json fields = Json::array({Json{{"key", "trabajo"}, {"type", "text"}, {"label", "Trabajo realizado"}, {"required", true}},
                                     Json{{"key", "foto"}, {"type", "photo"}, {"label", "Foto del resultado"}}});
    m_fake.on("GET", key + "free_templates",
              FakeResponse::json({{"data", {{"templates", Json::array({Json{{"id", 1}, {"name", "Reparación"},
                                                                             {"structure_json", json::ss(json::dump(fields))}}})}}}}));
    // Used twice: as an entry in the free_reports answer, where it produces the returned card, and
    // as the report handed to the screen for correction.
    const Json returned{{"id", 901}, {"status", "returned"}, {"template_id", 1},
                        {"manual_destination", "Comunidad Las Fuentes"}, {"travel_km", "12,5"},
                        {"review_note", "Indica qué piezas se cambiaron."},
                        {"data_json", json::ss(json::dump(Json::array({Json{{"key", "trabajo"}, {"value", "Cambio de bomba"}}})))}};
    m_fake.on("GET", key + "free_reports", FakeResponse::json({{"data", {{"reports", Json::array({returned})}}}}));
    // The first round opens an empty report and waits for the returned card; the second opens the
    // returned report itself and does not look for the card.
    for (bool correcting : {false, true}) {
        auto *report = new FreeReportScreen(m_app->context, session(), QStringLiteral("work_reports"),
                                            correcting ? std::optional<Json>(returned) : std::nullopt);
        m_window.reset();
    m_app->navigator->replaceAll({FreeReportScreen::pageSource(), report});
        QVERIFY(show(report, FreeReportScreen::pageSource()));
        QTRY_VERIFY(item("freeReportForm") && item("freeReportForm")->isVisible());
        if (!correcting)
            QTRY_VERIFY(item("returnedCard") && item("returnedCard")->isVisible());
        QVERIFY(shoot(correcting ? QStringLiteral("free_report_correcting") : QStringLiteral("free_report_new"), dark));
        UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    }
}

QQuickItem *WorkReportsScreenshotTest::fieldAt(int position) const
{
    QList<QQuickItem *> fields;
    collectItems(m_window->contentItem(), QStringLiteral("formField"), fields);
    // Matches on the position property because a list view does not promise to keep its children
    // in row order. An item without that property would read as 0 and pass for the first field.
    for (QQuickItem *field : fields)
        if (field->property("position").toInt() == position && field->isVisible())
            return field;
    return nullptr;
}

UiStep WorkReportsScreenshotTest::click(QQuickItem *target)
{
    // A failed scroll is returned as it is, so UI_VERIFY reports the step that went wrong and the
    // click is not attempted.
    if (UiStep inSight = scrollIntoView(m_window.get(), target); !inSight)
        return inSight;
    return clickItem(m_window.get(), target);
}

UiStep WorkReportsScreenshotTest::type(QQuickItem *input, const QString &text)
{
    if (UiStep inSight = scrollIntoView(m_window.get(), input); !inSight)
        return inSight;
    return clickAndType(m_window.get(), input, text);
}

bool WorkReportsScreenshotTest::showFreeReport(FreeReportScreen *report)
{
    m_window.reset();
    m_app->navigator->replaceAll({FreeReportScreen::pageSource(), report});
    // Gives false if the window cannot be created or if the form is not visible within qWaitFor's
    // default of five seconds.
    return show(report, FreeReportScreen::pageSource()) &&
           QTest::qWaitFor([this] { return item("freeReportForm") && item("freeReportForm")->isVisible(); });
}

void WorkReportsScreenshotTest::typedTextSurvivesScrolling()
{
    // Thirty fields make the list longer than the window, so that the first controls are released
    // when it scrolls to the end.
    const Json fields = textFields(30);
    Json form{{"id", 501}, {"point_id", 11}, {"template_name_snapshot", "Inspección"},
              {"structure_json_snapshot", json::ss(json::dump(fields))}, {"data_json", "[]"}};
    auto *screen = new AssignedFormScreen(m_app->context, session(), QStringLiteral("work_reports"), 101, form,
                                          everyOperation());
    m_window.reset();
    m_app->navigator->replaceAll({AssignedFormScreen::pageSource(), screen});
    QVERIFY(show(screen, AssignedFormScreen::pageSource()));
    QTRY_VERIFY(inputAt(2));

    UI_VERIFY(type(inputAt(2), QStringLiteral("Hola")));
    // The text must reach the screen's own data, since that is what a rebuilt control is filled
    // from. Position 2 is key "f3".
    QCOMPARE(answerOf(screen->data(), QStringLiteral("f3")), QStringLiteral("Hola"));

    // Far enough that the list lets the control go, then back: it is built again.
    auto *list = item(QStringLiteral("fieldList"));
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    // Waiting for field 2 to vanish is what gives the test its meaning: if the control survived,
    // its text would prove nothing about rebuilding.
    QTRY_VERIFY(fieldAt(29) && !fieldAt(2));
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    QTRY_VERIFY(inputAt(2));
    // Fetched again, as the control typed into earlier has been destroyed.
    QQuickItem *input = inputAt(2);
    QCOMPARE(input->property("text").toString(), QStringLiteral("Hola"));

    // The next keystroke adds to the answer rather than replacing it.
    UI_VERIFY(type(input, QString()));
    // Typing an empty string above amounts to a click that focuses the input. End then puts the
    // cursor after "Hola", wherever the click left it, so the result is "Hola y".
    QTest::keyClick(m_window.get(), Qt::Key_End);
    typeText(m_window.get(), QStringLiteral(" y"));
    QCOMPARE(input->property("text").toString(), QStringLiteral("Hola y"));
    QCOMPARE(answerOf(screen->data(), QStringLiteral("f3")), QStringLiteral("Hola y"));
    // The neighbouring field stays empty, so the rebuilt control writes to its own row and not to
    // the next one.
    QCOMPARE(answerOf(screen->data(), QStringLiteral("f4")), QString());
}

void WorkReportsScreenshotTest::templateSwitchEmptiesFields()
{
    const QString key = QStringLiteral("/staff/modules/work_reports/");
    // Both templates use the keys f1 to f3. An answer left over from the first would therefore fit
    // a field of the second and show up there.
    m_fake.on("GET", key + "free_templates",
              FakeResponse::json({{"data", {{"templates", Json::array({templateOf(1, "Reparación", textFields(3)),
                                                                       templateOf(2, "Revisión", textFields(3))})}}}}));
    m_fake.on("GET", key + "free_reports", FakeResponse::json({{"data", {{"reports", Json::array()}}}}));
    auto *report = new FreeReportScreen(m_app->context, session(), QStringLiteral("work_reports"), std::nullopt);
    QVERIFY(showFreeReport(report));
    QTRY_VERIFY(inputAt(2));
    // Fills the first and last fields and leaves the middle one empty; the loop below expects all
    // three to be empty.
    for (int position : {0, 2})
        UI_VERIFY(type(inputAt(position), QStringLiteral("Bomba")));
    QCOMPARE(answerOf(report->data(), QStringLiteral("f3")), QStringLiteral("Bomba"));

    // Another template through its drop-down, then back to the first: empty both times.
    for (const char *option : {"option_1", "option_0"}) {
        QTRY_VERIFY(item(QStringLiteral("templateChoice")));
        QQuickItem *combo = findItem(item(QStringLiteral("templateChoice")), QStringLiteral("comboBox"));
        QVERIFY(combo);
        // Opened once the list of the last choice has gone, and chosen from once it has opened.
        QObject *list = combo->property("popup").value<QObject *>();
        QTRY_VERIFY(!list->property("visible").toBool());
        UI_VERIFY(click(combo));
        QTRY_VERIFY(list->property("opened").toBool());
        UI_VERIFY(clickNamed(m_window.get(), QLatin1String(option)));
        // Options count from 0 and template ids from 1, so option_1 selects id 2 and option_0
        // returns to id 1.
        QTRY_COMPARE(report->templateId(), QLatin1String(option) == QLatin1String("option_1") ? 2 : 1);
        for (int position = 0; position < 3; ++position) {
            // Changing the template can rebuild the controls, so each is waited for. Both the
            // control and the data are checked, since either could keep the old text alone.
            QTRY_VERIFY(inputAt(position));
            QCOMPARE(inputAt(position)->property("text").toString(), QString());
            QCOMPARE(answerOf(report->data(), QStringLiteral("f%1").arg(position + 1)), QString());
        }
    }
}

/// While a picked file goes up, "Tipo de parte" does not open: the file stays with its template.
void WorkReportsScreenshotTest::templateStaysWhileAFileGoesUp()
{
    const QString key = QStringLiteral("/staff/modules/work_reports/");
    // The first template has a single document field, so position 0 is the one with the attach
    // button.
    const Json acta = Json::array({Json{{"key", "acta"}, {"type", "doc"}, {"label", "Acta firmada"}}});
    m_fake.on(
        "GET", key + "free_templates",
        FakeResponse::json({{"data",
                             {{"templates", Json::array({templateOf(1, "Reparación", acta),
                                                         templateOf(2, "Revisión", textFields(1))})}}}}));
    m_fake.on("GET", key + "free_reports", FakeResponse::json({{"data", {{"reports", Json::array()}}}}));
    // The server takes its time over the file.
    m_fake.on("POST", key + "upload_free_attachment",
              FakeResponse::json({{"data", {{"file", {{"name", "acta.pdf"}}}}}}).afterHeaders(1500ms));
    // The folder is deleted when this goes out of scope, so it is declared here to keep the file
    // on disk until the upload has ended.
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("acta.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("%PDF") == 4);
    // Closing flushes the four bytes to disk before the screen reads the file.
    file.close();
    auto picker = std::make_shared<ScriptedFilePicker>();
    picker->answers.append(QStringList{file.fileName()});
    // Set before the screen is built, because the screen is given its context in the constructor.
    m_app->context.filePicker = picker;
    auto *report =
        new FreeReportScreen(m_app->context, session(), QStringLiteral("work_reports"), std::nullopt);
    QVERIFY(showFreeReport(report));
    QTRY_VERIFY(fieldAt(0));

    UI_VERIFY(click(findItem(fieldAt(0), QStringLiteral("fieldAttach"))));
    // The delayed answer keeps the screen busy for about 1.5 seconds, and the checks down to the
    // click on the disabled drop-down have to fit into that time.
    QTRY_VERIFY(report->busy());
    QQuickItem *choice = item(QStringLiteral("templateChoice"));
    QTRY_VERIFY(!choice->isEnabled());
    UI_VERIFY(clickDisabled(m_window.get(), findItem(choice, QStringLiteral("comboBox"))));
    // Waits for the upload to end before looking for an open list, so one that opened late would
    // be noticed too.
    QTRY_VERIFY(!report->busy());
    // A list opened by that click would still be showing.
    QVERIFY(!item(QStringLiteral("option_1")) || !item(QStringLiteral("option_1"))->isVisible());
    // Still the first of the two templates, which is the one chosen when the page opens.
    QCOMPARE(report->templateId(), 1);
    QTRY_VERIFY(findItem(fieldAt(0), QStringLiteral("fieldAttachment")));
    QCOMPARE(report->fields()->rowAt(0).files, QStringList{"• acta.pdf"});
    // The lock must lift once the upload is over, or the user could no longer change the template.
    QTRY_VERIFY(choice->isEnabled());
}

void WorkReportsScreenshotTest::filledFreeReport()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    const QString key = QStringLiteral("/staff/modules/work_reports/");
    // The text field has a placeholder, a help line and a required mark at once, so the picture
    // shows how they sit around typed text.
    const Json fields = Json::array({Json{{"key", "trabajo"}, {"type", "text"}, {"label", "Trabajo realizado"},
                                          {"placeholder", "Qué se hizo"}, {"help", "Piezas y tiempos."}, {"required", true}},
                                     Json{{"key", "ok"}, {"type", "check"}, {"label", "Cliente conforme"}}});
    m_fake.on("GET", key + "free_templates",
              FakeResponse::json({{"data", {{"templates", Json::array({templateOf(1, "Reparación", fields)})}}}}));
    m_fake.on("GET", key + "free_reports", FakeResponse::json({{"data", {{"reports", Json::array()}}}}));
    auto *report = new FreeReportScreen(m_app->context, session(), QStringLiteral("work_reports"), std::nullopt);
    QVERIFY(showFreeReport(report));
    QTRY_VERIFY(inputAt(0));
    // Typed as a person would, so the labels are seen over text, not over hints.
    const std::pair<const char *, const char *> typed[] = {{"destination", "Comunidad Las Fuentes"},
                                                           {"contact", "Marta Gil"},
                                                           {"address", "Calle Predicadores 40"},
                                                           {"travelKm", "12,5"}};
    for (const auto &[name, text] : typed) {
        // Passes the field name as the message, so a failure in this loop says which input was
        // missing.
        QTRY_VERIFY2(inputIn(QLatin1String(name)), name);
        UI_VERIFY(type(inputIn(QLatin1String(name)), QString::fromUtf8(text)));
    }
    UI_VERIFY(type(inputAt(0), QStringLiteral("Cambio de bomba")));
    // Read from the screen object rather than the control, to show that the typing got through.
    // The distance keeps its decimal comma as typed.
    QCOMPARE(report->destinationField()->text(), QStringLiteral("Comunidad Las Fuentes"));
    QCOMPARE(report->travelKmField()->text(), QStringLiteral("12,5"));
    for (const char *name : {"destination", "contact", "address", "travelKm"}) {
        // With text in the input, its label still has to be there, visible and not blank.
        QQuickItem *label = findItem(item(QLatin1String(name)), QStringLiteral("label"));
        QVERIFY(label && label->isVisible() && !label->property("text").toString().isEmpty());
    }
    QVERIFY(shoot(QStringLiteral("free_report_filled"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
}

// The moc output is included after this because the Q_OBJECT class is declared in a .cpp file;
// without it the class's meta-object code would be missing at link time.
QTEST_MAIN(WorkReportsScreenshotTest)
#include "work_reports_screenshot_test.moc"
