#include "core/network/crm_api.h"
#include "features/work_reports/free_report_screen.h"
#include "features/work_reports/route_detail_screen.h"
#include "features/work_reports/task_forms_screen.h"
#include "features/work_reports/work_reports_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screen_screenshot_test.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/test_app_context.h"

#include <QBuffer>
#include <algorithm>
#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_WorkReportsPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

const char hosts[] = R"(
    required property SheetHost sheets
    required property DialogHost dialogs
    required property AppMessenger messenger
    Material.foreground: AppAppearance.theme.onSurface
    Material.background: AppAppearance.theme.surface
    AppSnackBarHost { messenger: window.messenger }
    AppSheetHost { host: window.sheets }
    AppDialogHost { host: window.dialogs }
)";

const char dashboardAnswer[] = R"({"data":{"items":[
    {"id":101,"title":"Mantenimiento zona centro","plan_date":"2026-03-07T08:00:00","point_count":4,"completed_points":1,"form_count":4,"delivered_forms":1},
    {"id":102,"title":"Ruta polígono Malpica","plan_date":"2026-03-08T08:00:00","point_count":1,"completed_points":1,"form_count":1,"delivered_forms":1,"status":"under_review"},
    {"id":103,"title":"Ruta Utebo","plan_date":"2026-03-09","point_count":0,"completed_points":0,"status":"cancelled"}
]}})";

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
    for (int i = 0; i <= 256; i += 32) {
        painter.drawLine(i, 0, i, 256);
        painter.drawLine(0, i, 256, i);
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return bytes;
}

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
    if (note)
        form["returned_note"] = note;
    return form;
}

} // namespace

/// Renders the route-execution screens under a display server, in both themes.
class WorkReportsScreenshotTest : public test_support::ScreenScreenshotTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startCase(); }
    void init();
    void cleanup();
    void cleanupTestCase() { endCase(); }
    void screens_data();
    void screens();

private:
    SessionData session() const;
    bool show(QObject *model, const QUrl &source);
    bool shoot(const QString &name, bool dark);
    int tileRequests() const
    {
        return int(std::count_if(m_fake.requests().begin(), m_fake.requests().end(),
                                 [](const RecordedRequest &r) { return r.target.contains("/tiles/"); }));
    }
    QQuickItem *item(const QString &name) const { return findItem(m_window->contentItem(), name); }

    std::unique_ptr<SectionLink> m_link;
    std::shared_ptr<RouteTileSource> m_tiles;
};

void WorkReportsScreenshotTest::init()
{
    startTest(QDateTime(QDate(2026, 3, 7), QTime(9, 30)));
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{}, everyOperation(), nullptr);
    const QByteArray tile = tilePng();
    m_fake.otherwise([tile](const RecordedRequest &request) {
        return request.target.contains("/tiles/") ? FakeResponse::raw(200, "image/png", tile)
                                                  : FakeResponse::json({{"message", "no"}}, 404);
    });
    RouteMapSettings settings;
    settings.tileUrlTemplate = m_base + QStringLiteral("/tiles/{z}/{x}/{y}.png");
    settings.transport = FakeCrm::transport();
    m_tiles = std::make_shared<RouteTileSource>(settings);
}

void WorkReportsScreenshotTest::cleanup()
{
    endTest();
    m_link.reset();
    m_tiles.reset();
}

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
    m_window.reset();
    m_window = createPageWindow(m_engine, hosts, source, model,
                                {{QStringLiteral("sheets"), QVariant::fromValue(m_app->sheets.get())},
                                 {QStringLiteral("dialogs"), QVariant::fromValue(m_app->dialogs.get())},
                                 {QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())}});
    return m_window != nullptr;
}

bool WorkReportsScreenshotTest::shoot(const QString &name, bool dark)
{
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
    m_window.reset();
    m_app->navigator->replaceAll({WorkReportsTab::pageSource(), tab});
    QVERIFY(show(tab, WorkReportsTab::pageSource()));
    QTRY_VERIFY(item("routesList") && item("routesList")->isVisible());
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("routeCard")), 3);
    QVERIFY(item("freeReportLauncher"));
    QVERIFY(shoot(QStringLiteral("routes"), dark));
    tab->retry();
    QTRY_VERIFY(item("routesEmpty") && item("routesEmpty")->isVisible());
    QVERIFY(shoot(QStringLiteral("routes_empty"), dark));

    // A route with its map, then the provider sheet.
    m_fake.on("POST", key + "task", FakeResponse::raw(200, "application/json", routeAnswer));
    auto *route = new RouteDetailScreen(m_app->context, session(), QStringLiteral("work_reports"), 101,
                                        everyOperation(), options);
    m_window.reset();
    m_app->navigator->replaceAll({RouteDetailScreen::pageSource(), route});
    QVERIFY(show(route, RouteDetailScreen::pageSource()));
    QTRY_VERIFY(item("routeMap") && item("routeMap")->isVisible());
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("stopCard")), 4);
    QTRY_VERIFY(tileRequests() >= 2 && m_tiles->requestsInFlight() == 0);
    QVERIFY(shoot(QStringLiteral("route"), dark));
    route->openRouteDirections();
    QTRY_VERIFY(item("provider_0"));
    QVERIFY(shoot(QStringLiteral("provider_sheet"), dark));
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
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("formCard")), 1);
    QVERIFY(shoot(QStringLiteral("forms"), dark));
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
    const Json returned{{"id", 901}, {"status", "returned"}, {"template_id", 1},
                        {"manual_destination", "Comunidad Las Fuentes"}, {"travel_km", "12,5"},
                        {"review_note", "Indica qué piezas se cambiaron."},
                        {"data_json", json::ss(json::dump(Json::array({Json{{"key", "trabajo"}, {"value", "Cambio de bomba"}}})))}};
    m_fake.on("GET", key + "free_reports", FakeResponse::json({{"data", {{"reports", Json::array({returned})}}}}));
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
    }
}

QTEST_MAIN(WorkReportsScreenshotTest)
#include "work_reports_screenshot_test.moc"
