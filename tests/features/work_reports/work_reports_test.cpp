/*
 * Runs the route-execution screens, their repository and the map item against an in-process fake
 * CRM and checks what users would see and what requests go out. A test scripts the fake's answers,
 * opens a screen through an open* helper, drives it by its public methods, then reads row models,
 * messages, sheets, dialogs or recorded requests. Answers have to be registered before the screen
 * that loads them is opened. Tests share one fixture whose init() gives each run its own base
 * address, clock and pickers, and the request helpers count traffic under that address alone. The
 * map tests work without the navigator: they paint items into images and compare pixels.
 */
#include "core/network/crm_api.h"
#include "features/work_reports/form_answers.h"
#include "features/work_reports/free_report_screen.h"
#include "features/work_reports/route_detail_screen.h"
#include "features/work_reports/route_map_item.h"
#include "features/work_reports/task_forms_screen.h"
#include "features/work_reports/work_reports_repository.h"
#include "features/work_reports/work_reports_tab.h"
#include "features/work_reports/work_reports_text.h"
#include "tests/support/fake_crm.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QBuffer>
#include <algorithm>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <functional>

using namespace test_support;
using namespace std::chrono_literals;

// QTest stores data-table cells as QVariant, so the two column types that Qt does not know have to
// be declared before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(MapProvider)

namespace {

// Builds the API path of one module action, "task" giving "/staff/modules/work_reports/task". The
// same string registers a fake answer and later looks up the recorded requests, so both sides have
// to go through here to match.
QString path(const char *action)
{
    return QStringLiteral("/staff/modules/work_reports/") + QLatin1String(action);
}

/// A route-execution module allowing every operation but those in `without` ("upload_attachment:POST").
StaffMobileModule moduleWithout(const QStringList &without = {})
{
    // Entries are written "id:METHOD", and `without` is compared with the whole entry:
    // "upload_attachment:POST" removes the operation, while "upload_attachment" alone would match
    // nothing and leave the module complete.
    const QStringList all{"dashboard:GET",      "task:POST",            "free_templates:GET",
                          "free_reports:GET",   "save_draft:POST",      "submit_delivery:POST",
                          "upload_attachment:POST", "upload_free_attachment:POST", "submit_free_report:POST"};
    Json list = Json::array();
    for (const QString &operation : all) {
        if (without.contains(operation))
            continue;
        // The entry is split at the colon: "dashboard:GET" becomes id "dashboard" with the methods
        // list ["GET"]. Every operation gets a one-element list.
        list.push_back(Json{{"id", json::ss(operation.section(QLatin1Char(':'), 0, 0))},
                            {"methods", Json::array({json::ss(operation.section(QLatin1Char(':'), 1))})}});
    }
    return StaffMobileModule::fromJson(Json{{"slug", "work_reports"}, {"title", "Partes y rutas"},
                                            {"screen_type", "route_execution_v1"}, {"operations", list}});
}

/// The keys of a request body in order, without the one the API client adds.
QStringList keysOf(const RecordedRequest &request)
{
    // A request without a JSON body, such as a GET, gives an empty list. The tests compare the
    // result with lists like plan_id, assignment_id, data, which are not alphabetical, so they
    // rely on Json keeping keys in the order they were inserted.
    QStringList keys;
    if (request.json)
        for (const auto &[key, value] : request.json->items())
            if (key != "client_operation_id")
                keys << QString::fromStdString(key);
    return keys;
}

/// Files of a given reported size, whatever their path; a short read keeps uploads small.
class SizedFiles : public LocalFileAccess
{
public:
    // The size is whatever the test claims, so a file of exactly 8 MB or one byte more can be
    // tried without creating it.
    explicit SizedFiles(qint64 size) : m_size(size) {}
    QCoro::Task<qint64> length(QString) override { co_return m_size; }
    QCoro::Task<QByteArray> read(QString, qint64 maxBytes) override
    {
        // The content is the letter x repeated for the smallest of the claimed size, the caller's
        // limit and 64: a size of 10 gives 10 bytes, a size of 8388608 gives 64. attachments()
        // rebuilds the expected base64 from the same rule, so the two have to change together.
        co_return QByteArray(int(std::min({m_size, maxBytes, qint64(64)})), 'x');
    }

private:
    qint64 m_size;
};

// A check field carries no depends_on key at all, whereas typed() writes an empty one when there
// is no dependency. Forms built from both therefore cover the two ways of saying that a field
// stands alone.
Json checkField(const char *key, const char *label, bool required = false)
{
    return Json{{"key", key}, {"type", "check"}, {"label", label}, {"required", required}};
}

// `dependsOn` is the key of another field in the same form, not its label. The type is free text
// on purpose, so tests can also pass types outside the usual ones, such as "texto" or "firma".
Json typed(const char *key, const char *type, const char *label, const char *dependsOn = "", bool required = false)
{
    return Json{{"key", key}, {"type", type}, {"label", label}, {"depends_on", dependsOn}, {"required", required}};
}

// The structure and the answers travel as JSON written into a string inside the JSON object, so
// they are dumped here and the screen has to parse them a second time. An empty status stands for
// a form not delivered yet.
Json assigned(qint64 id, qint64 pointId, const char *status, const Json &fields, const Json &answers = Json::array())
{
    return Json{{"id", id},
                {"point_id", pointId},
                {"delivery_status", status},
                {"template_name_snapshot", "Formulario " + std::to_string(id)},
                {"structure_json_snapshot", json::ss(json::dump(fields))},
                {"data_json", json::ss(json::dump(answers))}};
}

// Keeps the order and any duplicates, because the tests check the sequence in which answers are
// sent as well as their presence.
QStringList keysOfAnswers(const Json &answers)
{
    QStringList keys;
    for (const Json &answer : answers)
        keys << json::textOf(answer, "key");
    return keys;
}

// Reads the rows the model currently holds. Fields hidden by an unmet dependency have no row, so
// comparing labels also checks visibility.
QStringList labelsOf(const FormFieldListModel *rows)
{
    QStringList labels;
    for (const FormFieldRow &row : rows->rows())
        labels << row.label;
    return labels;
}

} // namespace

/// Route execution against the fake CRM: the module's requests, the routes list, a route with
/// its map and directions, the assigned forms with attachments, and free reports.
class WorkReportsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The API client is configured once for the whole run. A test that swaps the transport has to
    // put this configuration back, or the tests after it would run on the wrong one.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    void init();
    void cleanup();

    void formatDate_data();
    void formatDate();
    void markerColor_data();
    void markerColor();
    void routeUri_data();
    void routeUri();
    void coordinates_data();
    void coordinates();
    void requests_data();
    void requests();
    void routeCards_data();
    void routeCards();
    void listFailures_data();
    void listFailures();
    void cardWithoutIdDoesNothingAndReturnReloads();
    void freeReportLauncherGating();
    void routeDetail();
    void directions_data();
    void directions();
    void routeFailureShowsOwnText();
    void mapProjectionStaysInside_data();
    void mapProjectionStaysInside();
    void mapTilesWithoutSession();
    void mapPaintsBadDataWithoutCrash();
    void mapFrameFollowsEveryChange_data();
    void mapFrameFollowsEveryChange();
    void mapGroundUnderSeeThroughTiles();
    void formsFilter();
    void formFields();
    void formLockedAndIdZero();
    void draftKeepsListCurrent();
    void secondSaveWhileBusy();
    void attachments_data();
    void attachments();
    void freeReportOpening();
    void freeReportSubmitChecks_data();
    void freeReportSubmitChecks();
    void freeReportSend();
    void freeReportTemplateSwitching();
    void freeReportUploadKeepsItsTemplate();
    void freeReportCorrection();
    void freeReportReturnedCard();

private:
    SessionData session() const;
    WorkReportsTab *openTab(const Json &items, std::optional<StaffMobileModule> module = moduleWithout());
    RouteDetailScreen *openRoute(const Json &data);
    FreeReportScreen *openFreeReport(const Json &templates, std::optional<Json> report = std::nullopt,
                                     const Json &reports = Json::array());
    AssignedFormScreen *openForm(const Json &form, std::optional<StaffMobileModule> module = moduleWithout(),
                                 qint64 fileSize = 10);
    int requestsTo(const QString &apiPath) const;
    std::vector<RecordedRequest> mine(const QString &apiPath) const;
    /// True once `tasks` run no more; a screen that closes itself at the end takes them along.
    [[nodiscard]] static bool waitSettled(ScreenTasks *tasks);

    FakeCrm m_fake;
    // Base address of the current run, with a path of its own that sets its requests apart from
    // those of earlier runs.
    QString m_base;
    // Grows through the whole run and is not reset between tests; starting again would hand out an
    // address already used.
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
    // Held by the fixture because the section context given to a tab stores a bare pointer to it.
    std::unique_ptr<SectionLink> m_link;
    // The pickers are shared with the app context, so a test can script answers and read the
    // recorded requests while a screen is using them.
    std::shared_ptr<ScriptedFilePicker> m_files;
    std::shared_ptr<ScriptedCameraImagePicker> m_camera;
};

// QTest calls this before every test function and before every row of a data table. With the
// counter, successive runs get paths ending in /t1, /t2 and so on, so a late request from one run
// is not counted in the next.
void WorkReportsTest::init()
{
    m_fake.reset();
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    // The clock starts at a fixed local time with milliseconds, 2026-03-07 09:30:05.042, which
    // lets freeReportSend() predict the arrival time it expects in the body.
    m_app = std::make_unique<TestAppContext>(QDateTime(QDate(2026, 3, 7), QTime(9, 30, 5, 42)));
    m_files = std::make_shared<ScriptedFilePicker>();
    m_camera = std::make_shared<ScriptedCameraImagePicker>();
    m_app->context.filePicker = m_files;
    m_app->context.cameraImagePicker = m_camera;
}

// Open sheets and dialogs are closed while the context they live in still exists. The section link
// is released after the context, since tabs opened in it were given a bare pointer to that link.
void WorkReportsTest::cleanup()
{
    m_app->sheets->closeAll();
    m_app->dialogs->closeAll();
    m_app.reset();
    m_link.reset();
}

// The address is the run's own base, so requests made with this session carry the path prefix that
// mine() looks for.
SessionData WorkReportsTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("ana@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("staff");
    return s;
}

// The slash at the end of the prefix matters: without it the run at /t1 would also collect
// requests made under /t10 or /t12.
std::vector<RecordedRequest> WorkReportsTest::mine(const QString &apiPath) const
{
    const QByteArray prefix = QUrl(m_base).path().toUtf8() + '/';
    std::vector<RecordedRequest> result;
    for (const RecordedRequest &r : m_fake.requestsTo(apiPath))
        if (r.target.startsWith(prefix))
            result.push_back(r);
    return result;
}

int WorkReportsTest::requestsTo(const QString &apiPath) const
{
    return int(mine(apiPath).size());
}

// The watched object is held through a QPointer, copied into the lambda, because a screen that
// closes after a successful send may delete its tasks while the wait is still running. A null
// pointer then counts as settled. The result is false if work is still going after five seconds.
bool WorkReportsTest::waitSettled(ScreenTasks *tasks)
{
    const QPointer<ScreenTasks> watched(tasks);
    return QTest::qWaitFor([watched] { return !watched || !watched->busy(); }, 5000);
}

// Registers the dashboard answer, builds the tab and puts it alone on the navigator, then waits
// until the first load is over. A timeout is only logged, because QVERIFY returns without a value
// and cannot be used in a function that returns a pointer; the caller's own checks then fail.
WorkReportsTab *WorkReportsTest::openTab(const Json &items, std::optional<StaffMobileModule> module)
{
    m_fake.on("GET", path("dashboard"), FakeResponse::json({{"data", {{"items", items}}}}));
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{{QStringLiteral("moduleKey"), QStringLiteral("work_reports")}},
                                           std::move(module), nullptr);
    SectionContext section;
    section.session = session();
    section.screen = QStringLiteral("WorkReportsTab");
    section.link = m_link.get();
    auto *tab = new WorkReportsTab(m_app->context, section);
    m_app->navigator->replaceAll({WorkReportsTab::pageSource(), tab});
    if (!QTest::qWaitFor([tab] { return !tab->snapshot().waiting; }, 5000))
        qWarning("dashboard did not load");
    return tab;
}

// Opens plan 7 with `data` as the content of the task answer. The same answer stays registered, so
// a reload of the route gets it too.
RouteDetailScreen *WorkReportsTest::openRoute(const Json &data)
{
    m_fake.on("POST", path("task"), FakeResponse::json({{"data", data}}));
    auto *screen = new RouteDetailScreen(m_app->context, session(), QStringLiteral("work_reports"), 7, moduleWithout());
    m_app->navigator->replaceAll({RouteDetailScreen::pageSource(), screen});
    if (!QTest::qWaitFor([screen] { return !screen->snapshot().waiting; }, 5000))
        qWarning("route did not load");
    return screen;
}

// A form screen is handed its whole content as JSON, so there is nothing to load and nothing to
// wait for here. `fileSize` is the size reported for whatever file is picked later, and the
// default of 10 bytes is far below the upload limit.
AssignedFormScreen *WorkReportsTest::openForm(const Json &form, std::optional<StaffMobileModule> module,
                                              qint64 fileSize)
{
    FormPickers pickers{MobileAttachmentReader(std::make_shared<SizedFiles>(fileSize))};
    auto *screen = new AssignedFormScreen(m_app->context, session(), QStringLiteral("work_reports"), 7, form,
                                          std::move(module), pickers);
    m_app->navigator->replaceAll({AssignedFormScreen::pageSource(), screen});
    return screen;
}

// The screen loads the templates and the earlier reports, so both answers are registered first and
// the helper waits until no task is running. Passing `report` opens the screen as a correction of
// that report instead of a new one.
FreeReportScreen *WorkReportsTest::openFreeReport(const Json &templates, std::optional<Json> report,
                                                  const Json &reports)
{
    m_fake.on("GET", path("free_templates"), FakeResponse::json({{"data", {{"templates", templates}}}}));
    m_fake.on("GET", path("free_reports"), FakeResponse::json({{"data", {{"reports", reports}}}}));
    FormPickers pickers{MobileAttachmentReader(std::make_shared<SizedFiles>(10))};
    auto *screen = new FreeReportScreen(m_app->context, session(), QStringLiteral("work_reports"), std::move(report),
                                        pickers);
    // The routes section under it.
    m_app->navigator->replaceAll({QUrl(QStringLiteral("qrc:/stand-in/routes.qml")), new QObject});
    m_app->navigator->open({FreeReportScreen::pageSource(), screen});
    if (!QTest::qWaitFor([screen] { return !screen->tasks()->busy(); }, 5000))
        qWarning("free report did not load");
    return screen;
}

// --- reading functions

void WorkReportsTest::formatDate_data()
{
    // Covers both forms in which the CRM sends a date, with and without a time, and the inputs
    // that are left alone: text that is not such a date comes back as it is, and a missing value
    // gives an empty string.
    QTest::addColumn<Json>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("date and time") << Json("2025-03-07T08:00:00") << "07/03/2025";
    QTest::newRow("date") << Json("2025-03-07") << "07/03/2025";
    QTest::newRow("already written") << Json("07/03/2025") << "07/03/2025";
    QTest::newRow("other text") << Json("mañana") << "mañana";
    // A two-digit year is not taken for a date; the text comes back untouched instead of being
    // turned into 07/03/25.
    QTest::newRow("short year") << Json("25-03-07") << "25-03-07";
    QTest::newRow("missing") << Json() << "";
}

void WorkReportsTest::formatDate()
{
    QFETCH(Json, value);
    QFETCH(QString, text);
    QCOMPARE(work_reports::formatDate(value), text);
}

void WorkReportsTest::markerColor_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<QColor>("color");
    const QColor fallback(Qt::red);
    // The accepted form is a number sign and six hexadecimal digits in either case, after
    // trimming. QColor itself would also take "#abc" and would read eight digits as alpha first,
    // so the rows below fix that neither gets through and the fallback is used.
    QTest::newRow("blanks around, mixed case") << Json(" #1a2B3c ") << QColor(0x1a, 0x2b, 0x3c);
    QTest::newRow("no number sign") << Json("1a2b3c") << fallback;
    QTest::newRow("three digits") << Json("#abc") << fallback;
    QTest::newRow("eight digits") << Json("#1a2b3c4d") << fallback;
    QTest::newRow("none") << Json() << fallback;
}

void WorkReportsTest::markerColor()
{
    QFETCH(Json, value);
    QFETCH(QColor, color);
    QCOMPARE(work_reports::markerColor(value, QColor(Qt::red)), color);
}

void WorkReportsTest::routeUri_data()
{
    // Each provider has its own link form. The addresses are compared fully encoded, so commas
    // appear as %2C, the bar between waypoints as %7C and the semicolon between route points as
    // %3B.
    QTest::addColumn<MapProvider>("provider");
    QTest::addColumn<QStringList>("coordinates");
    QTest::addColumn<QString>("url");
    const QStringList four{"40.1,-3.1", "40.2,-3.2", "40.3,-3.3", "40.4,-3.4"};
    // A single coordinate serves as both origin and destination, which is how the directions to
    // one stop are built.
    QTest::newRow("google 1") << MapProvider::google << QStringList{"40.1,-3.1"}
                              << "https://www.google.com/maps/dir/?api=1&origin=40.1%2C-3.1&destination=40.1%2C-3.1"
                                 "&travelmode=driving";
    QTest::newRow("google 2: no waypoints")
        << MapProvider::google << four.mid(0, 2)
        << "https://www.google.com/maps/dir/?api=1&origin=40.1%2C-3.1&destination=40.2%2C-3.2&travelmode=driving";
    // The first coordinate becomes the origin, the last the destination, and the ones between go
    // into waypoints in route order: of four, the second and third. With two coordinates the
    // parameter is left out altogether, as the row above shows.
    QTest::newRow("google 4") << MapProvider::google << four
                              << "https://www.google.com/maps/dir/?api=1&origin=40.1%2C-3.1&destination=40.4%2C-3.4"
                                 "&waypoints=40.2%2C-3.2%7C40.3%2C-3.3&travelmode=driving";
    // The middle stops are dropped from this link: of four coordinates, 40.2 and 40.3 do not
    // appear in it.
    QTest::newRow("apple 4: first and last") << MapProvider::apple << four
                                             << "https://maps.apple.com/?saddr=40.1%2C-3.1&daddr=40.4%2C-3.4&dirflg=d";
    QTest::newRow("osm") << MapProvider::osm << four.mid(0, 2)
                         << "https://www.openstreetmap.org/directions?engine=fossgis_osrm_car"
                            "&route=40.1%2C-3.1%3B40.2%2C-3.2";
}

void WorkReportsTest::routeUri()
{
    QFETCH(MapProvider, provider);
    QFETCH(QStringList, coordinates);
    QFETCH(QString, url);
    const QUrl built = work_reports::routeUri(provider, coordinates);
    QVERIFY(built.isValid());
    // The encoded form is compared because the default text of a QUrl may show some escapes
    // decoded, which would hide a separator that was not encoded.
    QCOMPARE(built.toString(QUrl::FullyEncoded), url);
}

void WorkReportsTest::coordinates_data()
{
    // Stops come from the CRM with numbers or text as coordinates. Each row gives the text for
    // links and the point for the map together, since both readings have to accept and refuse the
    // same stops.
    QTest::addColumn<Json>("stop");
    QTest::addColumn<QString>("text"); ///< empty: neither on the map nor in a link
    QTest::addColumn<QPointF>("point");
    QTest::newRow("numbers") << Json{{"lat", 41.65}, {"lng", -0.88}} << "41.65,-0.88" << QPointF(41.65, -0.88);
    QTest::newRow("texts with a point") << Json{{"lat", "41.65"}, {"lng", "-0.88"}} << "41.65,-0.88"
                                        << QPointF(41.65, -0.88);
    QTest::newRow("texts with a comma") << Json{{"lat", "41,65"}, {"lng", "-0,88"}} << "41.65,-0.88"
                                        << QPointF(41.65, -0.88);
    QTest::newRow("blanks around, whole degrees") << Json{{"lat", " 40 "}, {"lng", 3}} << "40,3" << QPointF(40, 3);
    // The text keeps the digits as written and changes only the comma to a point, so "-3,10"
    // becomes "-3.10", while the map gets the plain number -3.1.
    QTest::newRow("trailing zeros kept") << Json{{"lat", "40.500"}, {"lng", "-3,10"}} << "40.500,-3.10"
                                         << QPointF(40.5, -3.1);
    // A value with both a point and a comma is refused rather than guessed at, since turning the
    // comma into a point would leave "1.234.5", which is no number.
    QTest::newRow("grouped thousands") << Json{{"lat", "1.234,5"}, {"lng", "1"}} << "" << QPointF();
    QTest::newRow("exponent") << Json{{"lat", "1e1"}, {"lng", "1"}} << "" << QPointF();
    QTest::newRow("letters") << Json{{"lat", "cuarenta"}, {"lng", "1"}} << "" << QPointF();
    QTest::newRow("blank longitude") << Json{{"lat", "40.2"}, {"lng", "  "}} << "" << QPointF();
    QTest::newRow("null latitude") << Json{{"lat", nullptr}, {"lng", -3}} << "" << QPointF();
    QTest::newRow("no longitude") << Json{{"lat", 40.3}} << "" << QPointF();
}

void WorkReportsTest::coordinates()
{
    QFETCH(Json, stop);
    QFETCH(QString, text);
    QFETCH(QPointF, point);
    const std::optional<QPointF> located = work_reports::location(stop);
    const std::optional<QString> written = work_reports::coordinateText(stop);
    // The map and the directions read a stop one way: a stop is on both or on neither.
    QCOMPARE(located.has_value(), !text.isEmpty());
    QCOMPARE(written.value_or(QString()), text);
    if (located) {
        // Latitude is in x and longitude in y, the reverse of screen order. qFuzzyCompare measures
        // the difference relative to the values, so a row expecting 0 would match nothing but an
        // exact 0.
        QVERIFY(qFuzzyCompare(located->x(), point.x()));
        QVERIFY(qFuzzyCompare(located->y(), point.y()));
    }
}

// --- repository

void WorkReportsTest::requests_data()
{
    // The repository methods differ in their parameters, so a row carries a number that selects
    // the call in requests(). A new row needs a case with the same number there, and its keys have
    // to be listed in the order they are sent.
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("dashboard") << 0 << "GET" << "dashboard" << QStringList{};
    QTest::newRow("task") << 1 << "POST" << "task" << QStringList{"plan_id"};
    QTest::newRow("free_templates") << 2 << "GET" << "free_templates" << QStringList{};
    QTest::newRow("free_reports") << 3 << "GET" << "free_reports" << QStringList{};
    QTest::newRow("save_draft") << 4 << "POST" << "save_draft" << QStringList{"plan_id", "assignment_id", "data"};
    QTest::newRow("submit_delivery") << 5 << "POST" << "submit_delivery"
                                     << QStringList{"plan_id", "assignment_id", "data"};
    QTest::newRow("upload_attachment") << 6 << "POST" << "upload_attachment"
                                       << QStringList{"plan_id", "assignment_id", "filename", "mime_type",
                                                      "content_base64"};
    QTest::newRow("upload_free_attachment") << 7 << "POST" << "upload_free_attachment"
                                            << QStringList{"template_id", "filename", "mime_type", "content_base64"};
    QTest::newRow("submit_free_report") << 8 << "POST" << "submit_free_report"
                                        << QStringList{"template_id", "manual_destination", "origin_type", "data"};
}

void WorkReportsTest::requests()
{
    QFETCH(int, operation);
    QFETCH(QString, method);
    QFETCH(QString, action);
    QFETCH(QStringList, keys);
    const QString apiPath = path(action.toUtf8().constData());
    // One answer serves all nine operations. It holds a file and no lists, so the dashboard call
    // also shows that an answer without items reads as an empty list.
    m_fake.on(method.toUtf8(), apiPath, FakeResponse::json({{"data", {{"file", {{"name", "a.pdf"}}}}}}));
    const WorkReportsRepository repository;
    const QString key = QStringLiteral("work_reports");
    const Json answers = Json::array({Json{{"key", "k"}}});
    // The report's own fields are merged into the body between template_id and data, so with these
    // two the keys come out as template_id, manual_destination, origin_type, data.
    Json fields = Json::object();
    fields["manual_destination"] = "Nave";
    fields["origin_type"] = "other";
    switch (operation) {
    case 0: QVERIFY(syncWait(repository.dashboard(session(), key)).empty()); break;
    case 1: syncWait(repository.task(session(), key, 7)); break;
    case 2: syncWait(repository.freeTemplates(session(), key)); break;
    case 3: syncWait(repository.freeReports(session(), key)); break;
    case 4: syncWait(repository.saveDraft(session(), key, 7, 9, answers)); break;
    case 5:
        syncWait(repository.submitDelivery(session(), key, 7, 9, answers, QString()));
        break;
    case 6: {
        const Json data = syncWait(
            repository.uploadAttachment(session(), key, 7, 9, "a.pdf", "application/pdf", "QQ==", QString()));
        // The repository returns the content of "data", with the outer envelope already removed.
        QVERIFY(data == Json({{"file", {{"name", "a.pdf"}}}}));
        break;
    }
    case 7:
        syncWait(repository.uploadFreeAttachment(session(), key, 3, "a.pdf", "application/pdf",
                                                 "QQ==", QString()));
        break;
    case 8:
        syncWait(repository.submitFreeReport(session(), key, 3, fields, answers, QString()));
        break;
    }
    const auto sent = mine(apiPath);
    QCOMPARE(int(sent.size()), 1);
    QCOMPARE(QString::fromLatin1(sent.front().method), method);
    QCOMPARE(keysOf(sent.front()), keys);
    if (method == QLatin1String("POST")) {
        const Json &body = *sent.front().json;
        // Identifiers have to go out as JSON integers, 7 and not "7". Which of the three are
        // present depends on the operation, so a missing one is skipped here; the key list above
        // has already checked presence.
        for (const char *idKey : {"plan_id", "assignment_id", "template_id"})
            if (body.contains(idKey))
                QVERIFY2(body[idKey].is_number_integer(), idKey);
        // Answers are sent as a real JSON array, unlike the data_json of a received form, which
        // holds them as text.
        if (body.contains("data"))
            QVERIFY(body["data"] == answers);
    }
}

// --- routes list

void WorkReportsTest::routeCards_data()
{
    QTest::addColumn<Json>("item");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("dateLine");
    QTest::addColumn<QString>("formsLine");
    // The progress badge shows the stop being worked on, completed plus one, over the total: 2
    // completed of 5 gives "3/5". The date line shows the plain count instead, "2 de 5 paradas".
    QTest::newRow("2 of 5") << Json{{"id", 1}, {"plan_date", "2025-03-07T08:00:00"}, {"point_count", 5},
                                    {"completed_points", 2}, {"form_count", 3}, {"delivered_forms", 1}}
                            << "3/5" << "07/03/2025 · 2 de 5 paradas" << "1 / 3 formularios · Pendiente";
    // The point count arrives as the text "5" and is read as a number. The badge is not capped at
    // the total, so a finished route reads "6/5", and it is the equal form counts that make it
    // "Completada".
    QTest::newRow("5 of 5") << Json{{"id", 1}, {"plan_date", "07/03/2025"}, {"point_count", "5"},
                                    {"completed_points", 5}, {"form_count", 2}, {"delivered_forms", 2}}
                            << "6/5" << "07/03/2025 · 5 de 5 paradas" << "2 / 2 formularios · Completada";
    QTest::newRow("cancelled beats complete")
        << Json{{"status", "cancelled"}, {"form_count", 2}, {"delivered_forms", 2}} << "1/0" << " · 0 de 0 paradas"
        << "2 / 2 formularios · Cancelada";
    // Equal counts of zero do not make a route complete: with no forms at all it stays pending.
    QTest::newRow("0 of 0 forms") << Json{{"form_count", 0}, {"delivered_forms", 0}} << "1/0" << " · 0 de 0 paradas"
                                  << "0 / 0 formularios · Pendiente";
    // A count sent as 3.0 is not accepted as a whole number and reads as 0, so the line says "0 de
    // 0 paradas".
    QTest::newRow("under review") << Json{{"status", "under_review"}, {"point_count", 3.0}} << "1/0"
                                  << " · 0 de 0 paradas" << "0 / 0 formularios · En revisión";
}

void WorkReportsTest::routeCards()
{
    QFETCH(Json, item);
    QFETCH(QString, progress);
    QFETCH(QString, dateLine);
    QFETCH(QString, formsLine);
    // The 5 and the "x" beside the item are no objects and have to be skipped without spoiling the
    // list, which leaves exactly one row.
    WorkReportsTab *tab = openTab(Json::array({item, 5, "x"}));
    QVERIFY(tab->snapshot().showsContent());
    QCOMPARE(tab->routes()->rowCount(), 1);
    const RouteCardRow row = tab->routes()->rowAt(0);
    QCOMPARE(row.title, QStringLiteral("Ruta asignada"));
    QCOMPARE(row.progress, progress);
    QCOMPARE(row.dateLine, dateLine);
    QCOMPARE(row.formsLine, formsLine);
}

void WorkReportsTest::listFailures_data()
{
    // A message sent by the server is shown as it is; a failure below HTTP has none, so the tab
    // falls back to its own text.
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("text");
    QTest::newRow("server message") << true << "Módulo en mantenimiento";
    QTest::newRow("anything else") << false << "No se pudieron cargar tus rutas.";
}

void WorkReportsTest::listFailures()
{
    QFETCH(bool, server);
    QFETCH(QString, text);
    // With this transport the request fails before it reaches the fake, so the 503 answer
    // registered next is not used in that row.
    if (!server)
        CrmApi::configure({std::make_shared<BrokenTransport>(), {2000ms, 2000ms}, 2ms});
    m_fake.on("GET", path("dashboard"), FakeResponse::json({{"message", "Módulo en mantenimiento"}}, 503));
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{}, moduleWithout(), nullptr);
    SectionContext section;
    section.session = session();
    section.link = m_link.get();
    auto *tab = new WorkReportsTab(m_app->context, section);
    m_app->navigator->replaceAll({WorkReportsTab::pageSource(), tab});
    QVERIFY(QTest::qWaitFor([tab] { return !tab->snapshot().waiting; }, 5000));
    // The working transport goes back in before the result is checked, because the retry further
    // down needs it and the configuration is shared with the tests that follow.
    CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms});
    QVERIFY(tab->snapshot().failed);
    QCOMPARE(tab->snapshot().failureText, text);
    // "Reintentar" shows the spinner again and loads anew.
    m_fake.on("GET", path("dashboard"), FakeResponse::json({{"data", {{"items", Json::array()}}}}));
    tab->retry();
    // Checked straight after the call, without letting the event loop run: the waiting state has
    // to be set at once and not when the request starts.
    QVERIFY(tab->snapshot().waiting);
    QVERIFY(QTest::qWaitFor([tab] { return !tab->snapshot().waiting; }, 5000));
    QVERIFY(tab->empty());
}

void WorkReportsTest::cardWithoutIdDoesNothingAndReturnReloads()
{
    // Cards without an id or with id 0 are still listed, three rows in all, but opening them
    // leaves the navigator at depth 1. Only the third card has an id that can be sent as plan_id.
    WorkReportsTab *tab = openTab(Json::array({Json{{"title", "Sin id"}}, Json{{"id", 0}}, Json{{"id", 7}}}));
    QCOMPARE(tab->routes()->rowCount(), 3);
    tab->openAt(0);
    tab->openAt(1);
    QCOMPARE(m_app->navigator->depth(), 1);
    m_fake.on("POST", path("task"), FakeResponse::json({{"data", {{"task", {{"title", "Centro"}}}}}}));
    tab->openAt(2);
    QCOMPARE(m_app->navigator->depth(), 2);
    auto *route = qobject_cast<RouteDetailScreen *>(m_app->navigator->topModel());
    QVERIFY(route);
    QVERIFY(QTest::qWaitFor([route] { return !route->snapshot().waiting; }, 5000));
    QCOMPARE(route->taskTitle(), QStringLiteral("Centro"));
    QCOMPARE(json::integerOf(*mine(path("task")).front().json, "plan_id"), 7);
    // The count is taken before going back and then compared with exactly one more, so the test
    // does not depend on how many loads came before and a double reload could not go unnoticed
    // when seen by the wait.
    const int before = requestsTo(path("dashboard"));
    m_app->navigator->back();
    QVERIFY(QTest::qWaitFor([&] { return requestsTo(path("dashboard")) == before + 1; }, 5000));
    // The reload was answered but may still be handled; waiting here keeps cleanup from tearing
    // the tab down in the middle of it.
    QVERIFY(waitSettled(tab->tasks()));
}

void WorkReportsTest::freeReportLauncherGating()
{
    // The button needs both the reading and the sending operation: taking away either one hides
    // it, and so does having no module. startFreeReport() repeats the check itself, so calling it
    // without permission opens nothing.
    QVERIFY(openTab(Json::array())->canFreeReport());
    QVERIFY(!openTab(Json::array(), moduleWithout({"free_reports:GET"}))->canFreeReport());
    QVERIFY(!openTab(Json::array(), moduleWithout({"submit_free_report:POST"}))->canFreeReport());
    WorkReportsTab *tab = openTab(Json::array(), std::nullopt);
    QVERIFY(!tab->canFreeReport());
    tab->startFreeReport();
    QCOMPARE(m_app->navigator->depth(), 1);

    // The free report's page ending, also by a correction replacing it, reloads the list.
    tab = openTab(Json::array());
    m_fake.on("GET", path("free_templates"), FakeResponse::json({{"data", {{"templates", Json::array()}}}}));
    m_fake.on("GET", path("free_reports"),
              FakeResponse::json({{"data", {{"reports", Json::array({Json{{"id", 4}, {"status", "returned"}}})}}}}));
    tab->startFreeReport();
    auto *report = qobject_cast<FreeReportScreen *>(m_app->navigator->topModel());
    QVERIFY(report);
    QVERIFY(QTest::qWaitFor([report] { return report->returnedReports().size() == 1; }, 5000));
    const int before = requestsTo(path("dashboard"));
    // Opening a returned report replaces the current free report page instead of stacking on it.
    // The first page ends by that, which is what makes the routes list load again.
    report->openReturned(0);
    QVERIFY(QTest::qWaitFor([&] { return requestsTo(path("dashboard")) == before + 1; }, 5000));
    auto *correction = qobject_cast<FreeReportScreen *>(m_app->navigator->topModel());
    QVERIFY(correction && correction->correcting());
    QVERIFY(waitSettled(correction->tasks()));
}

// --- route

void WorkReportsTest::routeDetail()
{
    // The three stops cover a complete one, one whose longitude is blank and one without title,
    // client or address. The five forms split into two for stop 1, one for stop 3, one with no
    // stop, which belongs to the end of the route, and one naming stop 7, which is not on it.
    const Json data{{"task", {{"notes", "  "}}},
                    {"points", Json::array({
                                   Json{{"id", 1}, {"client_name", "Ebro"}, {"address", "Calle 1"}, {"status", "completed"},
                                        {"lat", 41.65}, {"lng", "-0.88"}, {"marker_color", "#112233"}},
                                   Json{{"id", 2}, {"title", "Sin coordenadas"}, {"lat", "41.6"}, {"lng", ""}},
                                   Json{{"id", 3}, {"lat", "41.64"}, {"lng", -0.9}, {"status", "blocked"}},
                               })},
                    {"forms", Json::array({Json{{"id", 1}, {"point_id", 1}}, Json{{"id", 2}, {"point_id", 1}},
                                           Json{{"id", 3}, {"point_id", 3}}, Json{{"id", 4}},
                                           Json{{"id", 5}, {"point_id", 7}}})}};
    RouteDetailScreen *route = openRoute(data);
    QVERIFY(route->snapshot().showsContent());
    QCOMPARE(route->taskTitle(), QStringLiteral("Ruta"));
    // Notes made of blanks alone count as none.
    QVERIFY(!route->showsNotes());
    QCOMPARE(route->stops()->rowCount(), 3);
    QCOMPARE(route->stops()->rowAt(0).title, QStringLiteral("Parada"));
    // The subtitle joins the client, the address and the status label by line breaks and leaves
    // out the empty parts, so a stop with neither client nor address shows just the status. A stop
    // without a status reads as pending.
    QCOMPARE(route->stops()->rowAt(0).subtitle, QStringLiteral("Ebro\nCalle 1\nCompletado"));
    QCOMPARE(route->stops()->rowAt(1).subtitle, QStringLiteral("Pendiente"));
    QCOMPARE(route->stops()->rowAt(0).formsLine, QStringLiteral("Debes completar 2 formularios en esta parada"));
    QCOMPARE(route->stops()->rowAt(1).formCount, 0);
    QCOMPARE(route->stops()->rowAt(2).formsLine, QStringLiteral("Debes completar un formulario en esta parada"));
    // Form 5 names no stop of the route: offered nowhere.
    QCOMPARE(int(route->closingForms().size()), 1);
    QCOMPARE(route->closingLabel(), QStringLiteral("Completar al finalizar (1)"));
    // Markers count located stops only: stop 3 is marker 2, in its own (fallback) colour.
    QCOMPARE(route->mapStops().size(), 2);
    QCOMPARE(route->mapName(), QStringLiteral("Mapa de la ruta con 2 paradas"));
    const QVariantMap first = route->mapStops().at(0).toMap();
    const QVariantMap second = route->mapStops().at(1).toMap();
    QCOMPARE(first.value("color").value<QColor>(), QColor(0x11, 0x22, 0x33));
    QCOMPARE(second.value("lat").toDouble(), 41.64);
    // A stop without its own colour passes an invalid QColor to the map; the choice of the
    // fallback is left to whoever draws the marker.
    QVERIFY(!second.value("color").value<QColor>().isValid());

    // A forms screen closing reloads the route.
    route->openStopForms(0);
    // Stop 0 has two forms, and the opened list holds those two and none of the others.
    auto *forms = qobject_cast<TaskFormsScreen *>(m_app->navigator->topModel());
    QVERIFY(forms);
    QCOMPARE(forms->title(), QStringLiteral("Formularios de esta parada"));
    QCOMPARE(forms->forms()->rowCount(), 2);
    m_app->navigator->back();
    // Two requests in total: the one from opening the route and the one after the forms screen
    // closed.
    QVERIFY(QTest::qWaitFor([&] { return requestsTo(path("task")) == 2; }, 5000));
    QVERIFY(waitSettled(route->tasks()));
}

void WorkReportsTest::directions_data()
{
    QTest::addColumn<Json>("points");
    QTest::addColumn<int>("stop"); ///< -1: the whole route
    QTest::addColumn<bool>("sheet");
    QTest::addColumn<QString>("url"); ///< empty: nothing opens
    // Two ways of being half located: a longitude of blanks here, and no longitude key at all in
    // the next one. Both have to be left out of directions.
    const Json half = Json{{"id", 2}, {"lat", "40.2"}, {"lng", "  "}};
    const Json missing = Json{{"id", 3}, {"lat", 40.3}};
    const Json a = Json{{"id", 1}, {"lat", 40.1}, {"lng", -3.1}};
    const Json b = Json{{"id", 4}, {"lat", "40.4"}, {"lng", "-3.4"}};
    // The sheet depends on the route having stops, not on their being located. A route with none
    // opens no sheet, while stops without coordinates do open it and the choice then launches
    // nothing.
    QTest::newRow("route without stops: no sheet") << Json::array() << -1 << false << "";
    // Of four stops only the first and the last are located. They become origin and destination,
    // and as no located stop lies between them the link has no waypoints.
    QTest::newRow("route skips half-located stops")
        << Json::array({a, half, missing, b}) << -1 << true
        << "https://www.google.com/maps/dir/?api=1&origin=40.1%2C-3.1&destination=40.4%2C-3.4&travelmode=driving";
    QTest::newRow("unlocated route: sheet, nothing opens") << Json::array({Json{{"id", 1}}, half}) << -1 << true << "";
    QTest::newRow("stop") << Json::array({a, b}) << 1 << true
                          << "https://www.google.com/maps/dir/?api=1&origin=40.4%2C-3.4&destination=40.4%2C-3.4"
                             "&travelmode=driving";
    QTest::newRow("half-located stop opens nothing") << Json::array({a, half}) << 1 << true << "";
    QTest::newRow("comma decimals go out with a point")
        << Json::array({Json{{"id", 5}, {"lat", "41,65"}, {"lng", "-0,88"}}, a}) << -1 << true
        << "https://www.google.com/maps/dir/?api=1&origin=41.65%2C-0.88&destination=40.1%2C-3.1&travelmode=driving";
}

void WorkReportsTest::directions()
{
    QFETCH(Json, points);
    QFETCH(int, stop);
    QFETCH(bool, sheet);
    QFETCH(QString, url);
    RouteDetailScreen *route = openRoute(Json{{"points", points}});
    if (stop < 0)
        route->openRouteDirections();
    else
        route->openStopDirections(stop);
    // The sheet has to be there as soon as the call returns, before any event is processed.
    QCOMPARE(m_app->sheets->depth(), sheet ? 1 : 0);
    if (sheet) {
        auto *chooser = qobject_cast<MapProviderSheet *>(m_app->sheets->topModel());
        QVERIFY(chooser);
        chooser->choose(int(MapProvider::google));
    }
    // The link is launched by the task that was waiting for the choice, so the launcher is read
    // after that task has ended.
    QVERIFY(waitSettled(route->tasks()));
    QCOMPARE(m_app->urlLauncher->opened.size(), url.isEmpty() ? 0 : 1);
    if (!url.isEmpty())
        QCOMPARE(m_app->urlLauncher->opened.front().toString(QUrl::FullyEncoded), url);

    // Closing the sheet without a choice opens nothing.
    if (sheet) {
        // Every row with a sheet has at least one stop, so index 0 is valid. The number of opened
        // links stays at what the first part left, 0 or 1.
        route->openStopDirections(0);
        QVERIFY(m_app->sheets->dismiss());
        QVERIFY(waitSettled(route->tasks()));
        QCOMPARE(m_app->urlLauncher->opened.size(), url.isEmpty() ? 0 : 1);
    }
}

void WorkReportsTest::routeFailureShowsOwnText()
{
    // The answers are served in turn: the first load gets the 422 and the retry gets a "data" that
    // is text instead of an object. Unlike the routes list, this screen does not pass on the
    // server's message but shows its own.
    m_fake.on("POST", path("task"),
              std::vector<FakeResponse>{FakeResponse::json({{"message", "Ruta no encontrada"}}, 422),
                                        FakeResponse::json({{"data", "nada"}})});
    auto *route = new RouteDetailScreen(m_app->context, session(), QStringLiteral("work_reports"), 7, moduleWithout());
    m_app->navigator->replaceAll({RouteDetailScreen::pageSource(), route});
    QVERIFY(QTest::qWaitFor([route] { return !route->snapshot().waiting; }, 5000));
    QCOMPARE(route->snapshot().failureText, QStringLiteral("No se pudo abrir esta ruta."));
    route->retry();
    QVERIFY(route->snapshot().waiting);
    QVERIFY(QTest::qWaitFor([route] { return !route->snapshot().waiting; }, 5000));
    // A malformed answer reads as an empty route.
    QVERIFY(route->snapshot().showsContent());
    QCOMPARE(route->taskTitle(), QStringLiteral("Ruta"));
    QVERIFY(!route->showsMap());
    QVERIFY(!route->showsClosing());
}

// --- map

void WorkReportsTest::mapProjectionStaysInside_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lng");
    // Mercator grows without bound towards the poles and the world is only 360 degrees wide, so
    // values beyond either limit have to be brought back inside instead of giving infinite or
    // outside pixels.
    QTest::newRow("latitude 95") << 95.0 << 0.0;
    QTest::newRow("latitude -95") << -95.0 << 10.0;
    QTest::newRow("longitude 500") << 40.0 << 500.0;
    QTest::newRow("longitude -540") << 40.0 << -540.0;
}

void WorkReportsTest::mapProjectionStaysInside()
{
    QFETCH(double, lat);
    QFETCH(double, lng);
    // The world is 256 pixels wide at zoom 0 and doubles with each step: 524288 at 11 and
    // 134217728 at 19. x has to stay below the width, as the right edge is the left edge again,
    // while y may reach the bottom edge.
    for (int zoom : {0, 11, 19}) {
        const QPointF p = route_map::project(lat, lng, zoom);
        const double world = 256.0 * std::ldexp(1.0, zoom);
        QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
        QVERIFY(p.x() >= 0 && p.x() < world && p.y() >= 0 && p.y() <= world);
    }
    // Common number parsers accept "nan", "inf" and "1e3", so the stop reader has to turn them
    // away itself, before they can reach the projection.
    QVERIFY(!work_reports::location(Json{{"lat", "nan"}, {"lng", "1"}}));
    QVERIFY(!work_reports::location(Json{{"lat", "inf"}, {"lng", "1"}}));
    QVERIFY(!work_reports::location(Json{{"lat", "1e3"}, {"lng", "1"}}));
    QVERIFY(work_reports::location(Json{{"lat", " 40,5 "}, {"lng", -3}}));
}

void WorkReportsTest::mapTilesWithoutSession()
{
    QImage png(256, 256, QImage::Format_RGB32);
    png.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    png.save(&buffer, "PNG");
    m_fake.otherwise([bytes](const RecordedRequest &) { return FakeResponse::raw(200, "image/png", bytes); });

    // One stop has no extent to fit, so the map opens at zoom 14; with two it opens at 11. Both go
    // through the same checks of tiles and headers.
    for (const int located : {1, 2}) {
        // Clears the requests recorded in the previous pass, whose tiles have another zoom and
        // would fail the check below. The reset also drops the answer, so it is registered again.
        m_fake.reset();
        m_fake.otherwise([bytes](const RecordedRequest &) { return FakeResponse::raw(200, "image/png", bytes); });
        RouteMapSettings settings;
        settings.tileUrlTemplate = m_base + QStringLiteral("/tiles/{z}/{x}/{y}.png");
        settings.transport = FakeCrm::transport();
        RouteTileSource source(settings);
        RouteMapItem item;
        item.setSize(QSizeF(360, 220));
        item.setTileSource(&source);
        QVariantList stops{QVariantMap{{"lat", 41.65}, {"lng", -0.88}}};
        if (located == 2)
            stops.append(QVariantMap{{"lat", 41.60}, {"lng", -0.90}});
        item.setStops(stops);
        const int zoom = located == 1 ? 14 : 11;
        QCOMPARE(item.zoom(), zoom);
        QImage canvas(360, 220, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&canvas);
        // Painting is what makes the item ask its source for the tiles it lacks. Requests are
        // limited to two at a time, while the wait below needs at least four, so the source has to
        // go on with the rest as answers come in.
        item.paint(&painter);
        painter.end();
        QVERIFY(source.requestsInFlight() <= 2);
        QVERIFY(QTest::qWaitFor([&] { return m_fake.requests().size() >= 4; }, 5000));
        // Dividing a world pixel by 256 and dropping the fraction gives the tile index: pixel 700
        // is 2.73 tiles in, so tile 2. The tile under the first stop has to be among those
        // requested in both passes.
        const QPointF center = route_map::project(41.65, -0.88, zoom);
        const QByteArray centerTile = QStringLiteral("/tiles/%1/%2/%3.png")
                                          .arg(zoom)
                                          .arg(int(center.x() / 256))
                                          .arg(int(center.y() / 256))
                                          .toUtf8();
        bool sawCenter = false;
        for (const RecordedRequest &request : m_fake.requests()) {
            QVERIFY(request.target.contains("/tiles/" + QByteArray::number(zoom) + "/"));
            QCOMPARE(request.header("User-Agent"), RouteMapSettings::defaultUserAgent());
            // Tiles come from a public map server, so none of the user's session headers may go
            // along; the requests identify themselves by the map's own user agent only.
            QVERIFY(!request.hasHeader("Authorization"));
            QVERIFY(!request.hasHeader("X-Staff-Token"));
            sawCenter = sawCenter || request.target.endsWith(centerTile);
        }
        QVERIFY(sawCenter);
        QVERIFY(RouteMapSettings::defaultUserAgent().startsWith("RouteMapItem ("));
        // A request being recorded does not mean that its image has been decoded, so the tile is
        // awaited separately.
        QVERIFY(QTest::qWaitFor([&] { return source.tile(zoom, int(center.x() / 256), int(center.y() / 256)); }, 5000));
    }
}

void WorkReportsTest::mapPaintsBadDataWithoutCrash()
{
    RouteMapItem item;
    item.setSize(QSizeF(300, 220));
    // Mixes coordinates outside the world, text in place of a number and a real NaN. One NaN let
    // into the average or the bounds would make the centre NaN too, which the check on center()
    // would show.
    item.setStops({QVariantMap{{"lat", 95.0}, {"lng", 500.0}}, QVariantMap{{"lat", "nan"}, {"lng", 1.0}},
                   QVariantMap{{"lat", qQNaN()}, {"lng", 1.0}}, QVariantMap{{"lat", -95.0}, {"lng", -500.0}}});
    QCOMPARE(item.zoom(), 11);
    QVERIFY(std::isfinite(item.center().x()) && std::isfinite(item.center().y()));
    // The steps add up and aim far past both ends of the zoom range, each followed by a pan of a
    // million pixels. Zoom has to stop at its limits and painting has to cope with wherever the
    // centre ends up.
    for (int step : {8, 30, -40}) {
        item.zoomBy(step);
        item.panBy(1e6, -1e6);
        QImage canvas(300, 220, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&canvas);
        item.paint(&painter);
    }
    QVERIFY(item.zoom() >= route_map::minZoom && item.zoom() <= route_map::maxZoom);
    // Without tiles the ground is the light grey.
    RouteMapItem empty;
    empty.setSize(QSizeF(100, 100));
    QImage canvas(100, 100, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    empty.paint(&painter);
    painter.end();
    // The middle shows the plain ground and the corner pixel keeps the transparency filled in
    // beforehand, so the item does not paint outside its rounded shape.
    QCOMPARE(canvas.pixelColor(50, 50), QColor(0xE0, 0xE0, 0xE0));
    QCOMPARE(canvas.pixelColor(0, 0).alpha(), 0); // the rounded corner stays clear
}

namespace {

/// A frame as the scene graph paints an antialiased item, at `scale` device pixels per pixel.
QImage mapFrame(RouteMapItem &item, qreal scale = 1)
{
    // The canvas is sized in device pixels while the painter is scaled, so the item goes on
    // drawing in its own units: a map of 360 by 220 gives an image of 720 by 440 at scale 2.
    QImage canvas((item.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    item.paint(&painter);
    painter.end();
    return canvas;
}

} // namespace

void WorkReportsTest::mapFrameFollowsEveryChange_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::newRow("one device pixel a pixel") << qreal(1);
    QTest::newRow("two device pixels a pixel") << qreal(2);
}

void WorkReportsTest::mapFrameFollowsEveryChange()
{
    // The line and markers drawn once are reused while a pan moves them by whole pixels: after
    // each change a map painted all along shows what a new map in the same state shows.
    QFETCH(qreal, scale);
    const QVariantList stops{QVariantMap{{"lat", 41.65}, {"lng", -0.88}, {"color", "#d63"}},
                             QVariantMap{{"lat", 41.60}, {"lng", -0.90}}, QVariantMap{{"lat", 41.62}, {"lng", -0.86}}};
    const QVariantList moved{QVariantMap{{"lat", 41.66}, {"lng", -0.87}}, QVariantMap{{"lat", 41.61}, {"lng", -0.91}}};
    // The order matters, because each change is applied on top of the ones before it. The two big
    // pans cancel out, so the map first leaves what it had drawn and then comes back to it.
    const std::vector<std::pair<const char *, std::function<void(RouteMapItem &)>>> changes{
        {"zoom in, the line longer than the view", [](RouteMapItem &m) { m.zoomBy(3); }},
        {"whole-pixel pan", [](RouteMapItem &m) { m.panBy(3, -2); }},
        {"sub-pixel pan", [](RouteMapItem &m) { m.panBy(0.5, 0.25); }},
        {"pan past the drawn margin", [](RouteMapItem &m) { m.panBy(-233, -400); }},
        {"pan back", [](RouteMapItem &m) { m.panBy(233, 400); }},
        {"other stops", [&](RouteMapItem &m) { m.setStops(moved); }},
        {"line colour", [](RouteMapItem &m) { m.setLineColor(Qt::red); }},
        {"marker text colour", [](RouteMapItem &m) { m.setMarkerTextColor(Qt::black); }},
        {"zoom out", [](RouteMapItem &m) { m.zoomBy(-2); }},
        {"size", [](RouteMapItem &m) { m.setSize(QSizeF(300, 260)); }},
    };
    const auto start = [&](RouteMapItem &m) {
        m.setSize(QSizeF(360, 220));
        m.setStops(stops);
    };
    RouteMapItem kept;
    start(kept);
    // Paints the first frame before any change, so that the kept map already has a drawing it
    // could wrongly reuse.
    mapFrame(kept, scale);
    for (std::size_t i = 0; i < changes.size(); ++i) {
        changes[i].second(kept);
        RouteMapItem fresh;
        start(fresh);
        // The new map replays all changes up to this one without painting in between, so it has no
        // older drawing. For the sub-pixel pan, for example, it gets the zoom, the whole-pixel pan
        // and then this one.
        for (std::size_t j = 0; j <= i; ++j)
            changes[j].second(fresh);
        // The images have to be equal pixel by pixel, and the name of the change is reported if
        // they are not. Any new setter that affects the drawing can be covered by adding it to the
        // list.
        QVERIFY2(mapFrame(kept, scale) == mapFrame(fresh, scale), changes[i].first);
    }
}

void WorkReportsTest::mapGroundUnderSeeThroughTiles()
{
    // Opaque tiles cover the ground; where a tile lets it through, the grey stays beneath.
    QImage png(256, 256, QImage::Format_ARGB32);
    png.fill(Qt::darkGreen);
    // The left half of the tile, columns 0 to 127, is made fully transparent and the right half
    // stays opaque green.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 128; ++x)
            png.setPixel(x, y, qRgba(0, 0, 0, 0));
    QByteArray seeThrough;
    QBuffer buffer(&seeThrough);
    buffer.open(QIODevice::WriteOnly);
    png.save(&buffer, "PNG");
    m_fake.otherwise([seeThrough](const RecordedRequest &) { return FakeResponse::raw(200, "image/png", seeThrough); });
    RouteMapSettings settings;
    settings.tileUrlTemplate = m_base + QStringLiteral("/tiles/{z}/{x}/{y}.png");
    settings.transport = FakeCrm::transport();
    RouteTileSource source(settings);
    RouteMapItem item;
    item.setSize(QSizeF(512, 512));
    item.setTileSource(&source);
    item.zoomBy(-11); // the world is the one tile
    QCOMPARE(item.zoom(), 0);
    item.panBy(128, -128); // the tile fills the middle, from 128 to 384, and repeats on the sides
    // The first frame only sets off the request for the tile; the pixels are read from a second
    // frame, painted once the tile has arrived.
    mapFrame(item);
    QVERIFY(QTest::qWaitFor([&] { return source.tile(0, 0, 0); }, 5000));
    const QImage frame = mapFrame(item);
    // With the tile starting at 128, screen column 200 is tile column 72, in the clear half, and
    // column 300 is tile column 172, in the green half. Row 50 lies above 128, where the world has
    // ended and no tile is drawn.
    QCOMPARE(frame.pixelColor(200, 256), QColor(0xE0, 0xE0, 0xE0)); // the tile's clear half
    QCOMPARE(frame.pixelColor(300, 256), QColor(Qt::darkGreen));
    QCOMPARE(frame.pixelColor(256, 50), QColor(0xE0, 0xE0, 0xE0)); // above the world
}

// --- forms

void WorkReportsTest::formsFilter()
{
    const Json fields = Json::array();
    const auto open = [&](std::vector<Json> forms) {
        auto *screen = new TaskFormsScreen(m_app->context, session(), QStringLiteral("work_reports"), 7, std::move(forms),
                                           QStringLiteral("Cierre de la tarea"), QStringLiteral("Pista"), moduleWithout());
        m_app->navigator->replaceAll({TaskFormsScreen::pageSource(), screen});
        return screen;
    };
    // When every form is delivered the list shows all of them, so they can still be looked up. As
    // soon as one is pending, the delivered ones are left out: the next list of three shows two.
    TaskFormsScreen *all = open({assigned(1, 0, "submitted", fields), assigned(2, 0, "approved", fields)});
    QCOMPARE(all->forms()->rowCount(), 2);
    QCOMPARE(all->forms()->rowAt(0).icon, QStringLiteral("task_alt"));
    QCOMPARE(all->forms()->rowAt(1).icon, QStringLiteral("description"));
    TaskFormsScreen *pending = open({assigned(1, 0, "submitted", fields), assigned(0, 0, "", fields),
                                     assigned(3, 0, "returned", fields)});
    // The submitted form is gone and the one with id 0 stays, although it cannot be opened. Row
    // indexes count the shown forms, so row 1 is form 3.
    QCOMPARE(pending->forms()->rowCount(), 2);
    QCOMPARE(pending->forms()->rowAt(0).title, QStringLiteral("Formulario 0"));
    pending->openAt(0); // id 0 does not open
    QCOMPARE(m_app->navigator->depth(), 1);
    pending->openAt(1);
    QVERIFY(qobject_cast<AssignedFormScreen *>(m_app->navigator->topModel()));
}

void WorkReportsTest::formFields()
{
    // Each kind of dependency is covered: "obs" depends on a check, "t2" on a text field and "doc"
    // on a photo. The saved answers hold a key that no field has, twice, and one with an empty
    // key.
    const Json fields = Json::array({checkField("ok", "Revisado", true), typed("obs", "text", "Observaciones", "ok", true),
                                     typed("foto", "photo", "Foto", "", true), typed("t2", "texto", "Otro", "obs"),
                                     typed("doc", "doc", "Documento", "foto")});
    const Json saved = Json::array({Json{{"key", "viejo"}, {"value", "x"}}, Json{{"key", "obs"}, {"value", "antes"}},
                                    Json{{"key", ""}, {"value", "sin clave"}},
                                    Json{{"key", "viejo"}, {"value", "y"}}});
    AssignedFormScreen *form = openForm(assigned(9, 0, "", fields, saved));
    // A field depending on a text or attachment field never shows; one on a check while ticked.
    QCOMPARE(labelsOf(form->fields()), (QStringList{"Revisado", "Foto *"}));
    // The index is a row as shown, not a position in the form. Ticking the check inserts the text
    // field at row 1 and moves the photo to row 2; unticking it brings the photo back to row 1.
    form->setChecked(0, true);
    QCOMPARE(labelsOf(form->fields()), (QStringList{"Revisado", "Observaciones *", "Foto *"}));
    QCOMPARE(form->fields()->rowAt(1).textField->text(), QStringLiteral("antes"));
    form->setText(1, QStringLiteral("ahora"));
    form->setChecked(0, false);
    QCOMPARE(labelsOf(form->fields()), (QStringList{"Revisado", "Foto *"}));
    // Loaded answers first (a duplicate replacing in place), then those created as shown;
    // hidden and orphaned answers are sent too.
    const Json data = form->data();
    // "viejo" and "obs" come from the loaded answers, and the entry with the empty key is dropped.
    // "ok" and "foto" follow because they were shown. "t2" and "doc" were not shown at any time
    // and get no answer.
    QCOMPARE(keysOfAnswers(data), (QStringList{"viejo", "obs", "ok", "foto"}));
    QCOMPARE(json::textOf(data[0], "value"), QStringLiteral("y"));
    QCOMPARE(json::textOf(data[1], "value"), QStringLiteral("ahora"));
    QVERIFY(data[2]["value"] == Json(false));
    // An attachment answer carries an empty text value beside its list of files, even before
    // anything is attached.
    QVERIFY(data[3] == Json({{"key", "foto"}, {"type", "photo"}, {"label", "Foto"}, {"value", ""}, {"files", Json::array()}}));
    QVERIFY(form->canSaveDraft() && form->canSubmit());
    QCOMPARE(form->fields()->rowAt(1).attachLabel, QStringLiteral("Tomar foto"));
    QVERIFY(form->fields()->rowAt(1).showsAttach);

    // Without the upload operation the button goes; delivery sends empty required fields as they are.
    AssignedFormScreen *plain = openForm(assigned(9, 0, "", fields), moduleWithout({"upload_attachment:POST"}));
    QVERIFY(!plain->fields()->rowAt(1).showsAttach);
    m_fake.on("POST", path("submit_delivery"), FakeResponse::json({{"data", Json::object()}}));
    // The photo is required and empty, yet the form is delivered. Required fields are marked on
    // this screen but do not hold back the delivery, unlike in the free report.
    syncWait(plain->submit());
    QCOMPARE(requestsTo(path("submit_delivery")), 1);
}

void WorkReportsTest::formLockedAndIdZero()
{
    const Json fields = Json::array({checkField("ok", "Revisado")});
    // Submitted and approved forms are read-only: a tick is ignored, saving sends nothing and the
    // note is not shown although the data has one. A returned form can be edited again, and there
    // the note is shown.
    for (const char *status : {"submitted", "approved"}) {
        Json form = assigned(9, 0, status, fields);
        form["returned_note"] = "Nota";
        AssignedFormScreen *screen = openForm(form);
        QVERIFY(screen->locked());
        QVERIFY(screen->returnedNote().isEmpty());
        screen->setChecked(0, true);
        QCOMPARE(screen->fields()->rowAt(0).checked, false);
        syncWait(screen->saveDraft());
        QCOMPARE(requestsTo(path("save_draft")), 0);
    }
    Json returned = assigned(9, 0, "returned", fields);
    returned["returned_note"] = "Falta la firma";
    AssignedFormScreen *screen = openForm(returned);
    QVERIFY(!screen->locked());
    QCOMPARE(screen->returnedNote(), QStringLiteral("Corrección solicitada: Falta la firma"));
    // Not a JSON list: no fields, the buttons stay.
    AssignedFormScreen *broken = openForm(Json{{"id", 3}, {"structure_json_snapshot", "{\"a\":1}"}, {"data_json", "nope"}});
    QCOMPARE(broken->fields()->rowCount(), 0);
    QCOMPARE(broken->title(), QStringLiteral("Formulario"));
    QVERIFY(broken->canSubmit());
}

void WorkReportsTest::draftKeepsListCurrent()
{
    const Json fields = Json::array({typed("obs", "text", "Observaciones")});
    m_fake.on("POST", path("save_draft"), FakeResponse::json({{"data", Json::object()}}));
    m_fake.on("POST", path("submit_delivery"), FakeResponse::json({{"data", Json::object()}}));
    auto *list = new TaskFormsScreen(m_app->context, session(), QStringLiteral("work_reports"), 7,
                                     {assigned(5, 0, "", fields), assigned(6, 0, "", fields)},
                                     QStringLiteral("Cierre"), QStringLiteral("Pista"), moduleWithout());
    m_app->navigator->replaceAll({TaskFormsScreen::pageSource(), list});
    // Opens form 5 from the list, so the list can follow what happens to it. A form screen built
    // on its own, as openForm() does, would have no list to update.
    list->openAt(0);
    auto *form = qobject_cast<AssignedFormScreen *>(m_app->navigator->topModel());
    QVERIFY(form);
    form->setText(0, QStringLiteral("borrador"));
    syncWait(form->saveDraft());
    QCOMPARE(m_app->messenger->text(), QStringLiteral("Borrador guardado."));
    QCOMPARE(m_app->navigator->topModel(), form);
    m_app->navigator->back();
    // Reopened, the form shows what was saved.
    list->openAt(0);
    form = qobject_cast<AssignedFormScreen *>(m_app->navigator->topModel());
    QCOMPARE(form->fields()->rowAt(0).textField->text(), QStringLiteral("borrador"));
    syncWait(form->submit());
    // A delivery closes the form and returns to the list, whereas saving a draft above left the
    // form open.
    QCOMPARE(m_app->navigator->topModel(), list);
    QCOMPARE(json::textOf(*mine(path("submit_delivery")).front().json, "assignment_id"), QStringLiteral("5"));
    // Delivered, it leaves the pending list, and reopens locked once all are delivered.
    QCOMPARE(list->forms()->rowCount(), 1);
    QCOMPARE(list->forms()->rowAt(0).title, QStringLiteral("Formulario 6"));
    // Row 0 is now form 6, as form 5 has left the list. Once it is delivered too, nothing is
    // pending and the list shows both forms again, form 5 first.
    list->openAt(0);
    syncWait(qobject_cast<AssignedFormScreen *>(m_app->navigator->topModel())->submit());
    QCOMPARE(list->forms()->rowCount(), 2);
    list->openAt(0);
    QVERIFY(qobject_cast<AssignedFormScreen *>(m_app->navigator->topModel())->locked());
}

void WorkReportsTest::secondSaveWhileBusy()
{
    // The first answer is held back for 300 ms so that the form is still busy when the other
    // buttons are pressed; the second one is the failure used at the end.
    m_fake.on("POST", path("save_draft"),
              std::vector<FakeResponse>{FakeResponse::json({{"data", Json::object()}}).afterHeaders(300ms),
                                        FakeResponse::json({{"message", "Servidor ocupado"}}, 500)});
    AssignedFormScreen *form = openForm(assigned(9, 0, "", Json::array({typed("obs", "text", "Obs")})));
    form->requestSaveDraft();
    // Busy has to be set before the call returns, otherwise a second press within the same event
    // could start another request.
    QVERIFY(form->busy());
    form->requestSaveDraft();
    form->requestSubmit();
    form->requestAttach(0);
    QVERIFY(waitSettled(form->tasks()));
    QVERIFY(!form->busy());
    QCOMPARE(requestsTo(path("save_draft")), 1);
    QCOMPARE(requestsTo(path("submit_delivery")), 0);
    // This save gets the 500 answer, yet the text on screen is still the one of the first save: a
    // new message does not push out the one being shown. That is why the bars are cleared before
    // the last save, whose error is then visible.
    syncWait(form->saveDraft());
    QCOMPARE(m_app->messenger->text(), QStringLiteral("Borrador guardado."));
    m_app->messenger->clearSnackBars();
    syncWait(form->saveDraft());
    QCOMPARE(m_app->messenger->text(), QStringLiteral("Servidor ocupado"));
}

void WorkReportsTest::attachments_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("picked"); ///< empty: cancelled; "!": the picker fails
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("fileAnswer");
    QTest::addColumn<QString>("mime");     ///< empty: nothing uploaded
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("files");
    const QString tooLarge = QStringLiteral("El archivo supera el límite de 8 MB.");
    const QString unreadable = QStringLiteral("No se pudo leer el archivo seleccionado.");
    // 8 MB is 8 × 1024 × 1024 = 8388608 bytes and the limit is inclusive, so this size is uploaded
    // and one byte more is refused before any request. The extension is in capitals to show that
    // the type is found regardless of case.
    QTest::newRow("limit exactly") << "doc" << "/x/informe.PDF" << qint64(8388608) << true << "application/pdf" << ""
                                   << QStringList{"• informe.PDF"};
    QTest::newRow("one byte over") << "doc" << "/x/informe.pdf" << qint64(8388609) << true << "" << tooLarge
                                   << QStringList{};
    QTest::newRow(".doc") << "doc" << "/x/acta.doc" << qint64(10) << true << "application/msword" << ""
                          << QStringList{"• acta.doc"};
    // A document whose name has no extension is sent with the .docx type.
    QTest::newRow("no dot") << "doc" << "/x/acta" << qint64(10) << true
                            << "application/vnd.openxmlformats-officedocument.wordprocessingml.document" << ""
                            << QStringList{"• acta"};
    // The upload succeeds but the answer describes no file, so nothing is added to the field and
    // no message appears.
    QTest::newRow("answer without file") << "doc" << "/x/a.pdf" << qint64(10) << false << "application/pdf" << ""
                                         << QStringList{};
    QTest::newRow("cancelled") << "doc" << "" << qint64(10) << true << "" << "" << QStringList{};
    QTest::newRow("photo") << "photo" << "/x/foto.jpg" << qint64(10) << true << "image/jpeg" << ""
                           << QStringList{"• foto.jpg"};
    // A camera that fails is reported with the message for an unreadable file, while a cancelled
    // picture ends without any message.
    QTest::newRow("no camera") << "photo" << "!" << qint64(10) << true << "" << unreadable << QStringList{};
    QTest::newRow("photo cancelled") << "photo" << "" << qint64(10) << true << "" << "" << QStringList{};
}

void WorkReportsTest::attachments()
{
    QFETCH(QString, type);
    QFETCH(QString, picked);
    QFETCH(qint64, size);
    QFETCH(bool, fileAnswer);
    QFETCH(QString, mime);
    QFETCH(QString, message);
    QFETCH(QStringList, files);
    // Photo fields use the camera and document fields the file picker, so the answer is scripted
    // on the one the field will ask. Leaving it unscripted stands for a cancelled choice.
    if (type == QLatin1String("photo")) {
        m_camera->unavailable = picked == QLatin1String("!");
        if (!picked.isEmpty() && !m_camera->unavailable)
            m_camera->photo = picked;
    } else if (!picked.isEmpty()) {
        m_files->answers.append(QStringList{picked});
    }
    // The fake returns the name of the picked file, and the field lists the name from the answer.
    // Without "file" in the answer the list stays empty even though the upload went through.
    const Json file = fileAnswer ? Json{{"file", {{"name", json::ss(QFileInfo(picked).fileName())}, {"id", 4}}}}
                                 : Json{{"saved", true}};
    m_fake.on("POST", path("upload_attachment"), FakeResponse::json({{"data", file}}));
    const Json fields = Json::array({typed("adjunto", type.toUtf8().constData(), "Adjunto")});
    AssignedFormScreen *form = openForm(assigned(9, 0, "", fields), moduleWithout(), size);
    syncWait(form->attach(0));
    QCOMPARE(m_app->messenger->text(), message);
    const auto uploads = mine(path("upload_attachment"));
    QCOMPARE(int(uploads.size()), mime.isEmpty() ? 0 : 1);
    if (!mime.isEmpty()) {
        const Json &body = *uploads.front().json;
        QCOMPARE(json::textOf(body, "mime_type"), mime);
        QCOMPARE(json::textOf(body, "filename"), QFileInfo(picked).fileName());
        // The expected content follows SizedFiles: at most 64 letters x, whatever size was
        // claimed.
        QCOMPARE(json::textOf(body, "content_base64").toLatin1(),
                 QByteArray(int(std::min(size, qint64(64))), 'x').toBase64());
    }
    if (type == QLatin1String("doc") && !picked.isEmpty() && picked != QLatin1String("!")) {
        QCOMPARE(m_files->requests.size(), 1);
        QCOMPARE(m_files->requests.front().extensions, (QStringList{"pdf", "doc", "docx"}));
        QVERIFY(!m_files->requests.front().multiple);
    }
    // The camera is asked once in every photo row, even when it fails or is cancelled. The limits
    // on width and quality are passed in the request so that pictures come back already reduced.
    if (type == QLatin1String("photo")) {
        QCOMPARE(m_camera->requests.size(), 1);
        QCOMPARE(m_camera->requests.front().maxWidth, 1920);
        QCOMPARE(m_camera->requests.front().jpegQuality, 82);
        QVERIFY(m_camera->requests.front().preferRearCamera);
    }
    QCOMPARE(form->fields()->rowAt(0).files, files);
    QVERIFY(!form->busy());
}

// --- free report

void WorkReportsTest::freeReportOpening()
{
    FreeReportScreen *empty = openFreeReport(Json::array());
    QCOMPARE(empty->templatesMessage(), QStringLiteral("No hay tipos de partes libres disponibles."));
    QVERIFY(!empty->canSubmit());

    // The helper above registered good answers; they are dropped so that both loads fail here.
    m_fake.reset();
    m_fake.on("GET", path("free_templates"), FakeResponse::json({{"message", "no"}}, 500));
    m_fake.on("GET", path("free_reports"), FakeResponse::json({{"message", "no"}}, 500));
    auto *failed = new FreeReportScreen(m_app->context, session(), QStringLiteral("work_reports"), std::nullopt);
    m_app->navigator->open({FreeReportScreen::pageSource(), failed});
    QVERIFY(waitSettled(failed->tasks()));
    // The two loads fail separately: the templates put their message in place of the choice, while
    // the earlier reports just stay empty.
    QCOMPARE(failed->templatesMessage(), QStringLiteral("No se pudieron cargar los tipos de parte."));
    QVERIFY(failed->returnedReports().isEmpty());

    // One template without fields: applied once, only the fixed fields.
    FreeReportScreen *one = openFreeReport(Json::array({Json{{"id", "4"}, {"name", 12}}}));
    QCOMPARE(one->templateId(), 4);
    QCOMPARE(one->templateIndex(), 0);
    QCOMPARE(one->templateChoice()->displayText(), QStringLiteral("12"));
    QCOMPARE(one->fields()->rowCount(), 0);
    QCOMPARE(one->originType(), QStringLiteral("emergency"));
    QCOMPARE(one->originChoice()->displayText(), QStringLiteral("Emergencia"));
    QVERIFY(one->canSubmit());
    QCOMPARE(one->title(), QStringLiteral("Registrar parte libre"));
}

void WorkReportsTest::freeReportSubmitChecks_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<Json>("fields");
    QTest::addColumn<QString>("message"); ///< empty: the confirmation opens
    const Json text = typed("t", "text", "Texto", "", true);
    const Json check = checkField("c", "Casilla", true);
    const Json photo = typed("p", "photo", "Foto", "", true);
    // The destination is checked before the fields, so a blank one is reported even though a
    // required text is empty too.
    QTest::newRow("blank destination first") << "   " << Json::array({text}) << "Indica el destino o lugar de la intervención.";
    // Fields are checked in form order and the first one lacking is named. A required check counts
    // as lacking while it is not ticked.
    QTest::newRow("first missing in order") << "Nave" << Json::array({check, text}) << "Completa: Casilla";
    QTest::newRow("photo without files") << "Nave" << Json::array({photo}) << "Completa: Foto";
    // None of these stops the report: "h" is hidden because its check is not ticked, and "firma"
    // and the empty type are not kinds for which the check knows what an answer would be.
    QTest::newRow("hidden or other types pass")
        << "Nave"
        << Json::array({checkField("gate", "Puerta"), typed("h", "text", "Oculto", "gate", true),
                        typed("x", "firma", "Firma", "", true), typed("y", "", "Sin tipo", "", true)})
        << "";
}

void WorkReportsTest::freeReportSubmitChecks()
{
    QFETCH(QString, destination);
    QFETCH(Json, fields);
    QFETCH(QString, message);
    FreeReportScreen *screen =
        openFreeReport(Json::array({Json{{"id", 1}, {"name", "Reparación"}, {"structure_json", json::ss(json::dump(fields))}}}));
    screen->destinationField()->setText(destination);
    screen->requestSubmit();
    // Exactly one of the two happens: either a message and no dialog, or a dialog and no message.
    QCOMPARE(m_app->messenger->text(), message);
    QCOMPARE(m_app->dialogs->depth(), message.isEmpty() ? 1 : 0);
    if (message.isEmpty()) {
        // A second press while the confirmation is open does nothing; "Cancelar" sends nothing.
        screen->requestSubmit();
        QCOMPARE(m_app->dialogs->depth(), 1);
        qobject_cast<FreeReportConfirmDialog *>(m_app->dialogs->topModel())->answer(false);
        QVERIFY(waitSettled(screen->tasks()));
        QVERIFY(m_app->messenger->text().isEmpty());
    }
    QCOMPARE(requestsTo(path("submit_free_report")), 0);
}

void WorkReportsTest::freeReportSend()
{
    const Json fields = Json::array({typed("t", "text", "Trabajo")});
    FreeReportScreen *screen =
        openFreeReport(Json::array({Json{{"id", 3}, {"name", "R"}, {"structure_json", json::ss(json::dump(fields))}}}));
    // The first attempt is refused by the server and the second accepted, so the test also covers
    // sending again from the same screen.
    m_fake.on("POST", path("submit_free_report"),
              std::vector<FakeResponse>{FakeResponse::json({{"message", "Plantilla cerrada"}}, 422),
                                        FakeResponse::json({{"data", Json::object()}})});
    screen->destinationField()->setText(QStringLiteral("  Nave 4 "));
    screen->travelKmField()->setText(QStringLiteral(" 12,5 "));
    screen->originChoice()->choose(2);
    screen->setText(0, QStringLiteral("Bomba"));
    // Sends once through the dialog. It returns false when the dialog did not open or the work did
    // not end, because a lambda with a result cannot use QVERIFY; the caller checks the result
    // instead.
    const auto confirm = [&] {
        screen->requestSubmit();
        auto *dialog = qobject_cast<FreeReportConfirmDialog *>(m_app->dialogs->topModel());
        if (m_app->dialogs->depth() != 1 || !dialog)
            return false;
        dialog->answer(true);
        return waitSettled(screen->tasks());
    };
    QVERIFY(confirm());
    QCOMPARE(m_app->messenger->text(), QStringLiteral("Plantilla cerrada"));
    QVERIFY(!screen->busy());
    // A refused report stays open with what was typed and is no longer busy, so it can be
    // corrected and sent again.
    QCOMPARE(m_app->navigator->topModel(), screen);
    QVERIFY(confirm());
    const auto sent = mine(path("submit_free_report"));
    QCOMPARE(int(sent.size()), 2);
    const Json &body = *sent.back().json;
    // The contact and the address are sent although nothing was typed in them. There is no
    // report_id, as this is a new report and not a correction.
    QCOMPARE(keysOf(sent.back()), (QStringList{"template_id", "manual_destination", "manual_contact", "manual_address",
                                               "origin_type", "travel_km", "arrival_time", "data"}));
    QVERIFY(body["template_id"] == Json(3));
    QCOMPARE(json::textOf(body, "manual_destination"), QStringLiteral("Nave 4"));
    // The distance goes out as the trimmed text: " 12,5 " becomes "12,5", with its comma kept and
    // no conversion to a number.
    QVERIFY(body["travel_km"] == Json("12,5"));
    QCOMPARE(json::textOf(body, "origin_type"), QStringLiteral("client_request"));
    // The time is the fake clock's local time with milliseconds and no zone,
    // 2026-03-07T09:30:05.042, which makes 23 characters.
    QCOMPARE(json::textOf(body, "arrival_time"),
             m_app->clock->now().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    QCOMPARE(json::textOf(body, "arrival_time").size(), 23);
    QCOMPARE(json::textOf(body["data"][0], "value"), QStringLiteral("Bomba"));
    // Only the address is compared. The screen has closed itself and may already be deleted, so
    // nothing may be called on it from here on.
    QVERIFY(m_app->navigator->topModel() != screen);
}

void WorkReportsTest::freeReportTemplateSwitching()
{
    const Json a = Json::array({typed("t", "text", "Trabajo")});
    const Json b = Json::array({checkField("c", "Casilla")});
    // Besides two usable templates there is one whose id is text that is no number and one whose
    // structure is an object instead of a list. Both appear in the choice, so indexes 2 and 3
    // refer to them.
    FreeReportScreen *screen = openFreeReport(Json::array(
        {Json{{"id", 1}, {"name", "A"}, {"structure_json", json::ss(json::dump(a))}},
         Json{{"id", 2}, {"name", "B"}, {"structure_json", json::ss(json::dump(b))}},
         Json{{"id", "dos"}, {"name", "Roto"}}, Json{{"id", 5}, {"name", "Sin estructura"}, {"structure_json", "{}"}}}));
    QCOMPARE(screen->templateId(), 1);
    screen->setText(0, QStringLiteral("algo"));
    screen->templateChoice()->choose(1);
    QCOMPARE(screen->templateId(), 2);
    // Choosing another template drops the answers of the previous one. Going back to A starts
    // empty again, both in the answers and in the text field, so "algo" is lost.
    QCOMPARE(keysOfAnswers(screen->data()), QStringList{"c"});
    screen->templateChoice()->choose(0);
    QCOMPARE(json::textOf(screen->data()[0], "value"), QString());
    QCOMPARE(screen->fields()->rowAt(0).textField->text(), QString());
    screen->templateChoice()->choose(2); // an id that is no whole number does nothing
    QCOMPARE(screen->templateId(), 1);
    // The refused choice has to jump back to the applied template, otherwise the control would
    // show "Roto" while the fields belong to A.
    QCOMPARE(screen->templateChoice()->displayText(), QStringLiteral("A"));
    screen->templateChoice()->choose(3);
    QCOMPARE(screen->templateId(), 5);
    QCOMPARE(screen->fields()->rowCount(), 0);
    screen->originChoice()->choose(4);
    QCOMPARE(screen->originType(), QStringLiteral("other"));
}

/// A file goes into the answers of the template it was picked for: the template cannot change
/// while it goes up, and one picked while another template was applied is dropped.
void WorkReportsTest::freeReportUploadKeepsItsTemplate()
{
    const Json a = Json::array({typed("acta", "doc", "Acta")});
    const Json b = Json::array({typed("foto", "doc", "Foto")});
    FreeReportScreen *screen = openFreeReport(
        Json::array({Json{{"id", 1}, {"name", "A"}, {"structure_json", json::ss(json::dump(a))}},
                     Json{{"id", 2}, {"name", "B"}, {"structure_json", json::ss(json::dump(b))}}}));
    // The delayed answer keeps the upload running long enough to try a change of template in the
    // middle of it.
    m_fake.on("POST", path("upload_free_attachment"),
              FakeResponse::json({{"data", {{"file", {{"name", "acta.pdf"}}}}}}).afterHeaders(300ms));
    m_files->answers.append(QStringList{QStringLiteral("/x/acta.pdf")});
    screen->requestAttach(0);
    QTRY_VERIFY(screen->busy());
    QVERIFY(!screen->templateChoice()->enabled());
    // Tries both ways, through the disabled control and by calling the screen directly, so the
    // screen itself has to refuse while it is busy.
    screen->templateChoice()->choose(1);
    screen->selectTemplate(2);
    QVERIFY(waitSettled(screen->tasks()));
    QCOMPARE(screen->templateId(), 1);
    QVERIFY(screen->templateChoice()->enabled());
    QCOMPARE(screen->fields()->rowAt(0).files, QStringList{"• acta.pdf"});
    QCOMPARE(int(mine(path("upload_free_attachment")).front().json->at("template_id")), 1);

    // Template B applied while the file was being chosen: nothing goes up, B gets no file.
    m_files->delay = 200ms;
    m_files->answers.append(QStringList{QStringLiteral("/x/acta.pdf")});
    screen->requestAttach(0);
    // The second recorded request shows that the picker is open. Changing the template earlier
    // would test a pick that started under B.
    QTRY_COMPARE(m_files->requests.size(), 2);
    screen->templateChoice()->choose(1);
    QCOMPARE(screen->templateId(), 2);
    QVERIFY(waitSettled(screen->tasks()));
    // The count stays at the one upload of the first part, because the screen notices after the
    // pick that the template is no longer the one it was picked for.
    QCOMPARE(requestsTo(path("upload_free_attachment")), 1);
    QCOMPARE(screen->fields()->rowAt(0).files, QStringList());
    for (const Json &answer : screen->data())
        QVERIFY(json::objectsOf(answer, "files").empty());
}

void WorkReportsTest::freeReportCorrection()
{
    const Json fields = Json::array({typed("t", "text", "Trabajo"), typed("n", "text", "Nota")});
    const Json answers = Json::array({Json{{"key", "t"}, {"value", "Cambio de bomba"}}, Json{{"key", "viejo"}, {"value", 1}}});
    // The id is text and the distance a number, as a report may come from the CRM. There is no
    // origin, which for a correction reads as "other", while a new report starts with "emergency".
    const Json report{{"id", "r-9"}, {"status", "returned"}, {"template_id", 2}, {"travel_km", 12.5},
                      {"review_note", "Faltan piezas"}, {"data_json", json::ss(json::dump(answers))}};
    // The template is offered: its answers are the report's.
    FreeReportScreen *screen = openFreeReport(
        Json::array({Json{{"id", 1}, {"name", "A"}}, Json{{"id", 2}, {"name", "B"}, {"structure_json", json::ss(json::dump(fields))}}}),
        report);
    QVERIFY(screen->correcting());
    QCOMPARE(screen->title(), QStringLiteral("Corregir parte libre"));
    QCOMPARE(screen->reviewNote(), QStringLiteral("Corrección solicitada: Faltan piezas"));
    QCOMPARE(screen->originType(), QStringLiteral("other"));
    QCOMPARE(screen->templateIndex(), 1);
    QCOMPARE(screen->fields()->rowAt(0).textField->text(), QStringLiteral("Cambio de bomba"));
    // The loaded answers come first in their own order, including "viejo", which the template
    // lacks; "n" follows because its field was shown without having an answer.
    QCOMPARE(keysOfAnswers(screen->data()), (QStringList{"t", "viejo", "n"}));
    QVERIFY(screen->returnedReports().isEmpty());
    // Another template clears them.
    screen->templateChoice()->choose(0);
    QVERIFY(screen->data().empty());

    // The template is gone, or the templates failed: the report's answers are still sent.
    for (bool templatesFail : {false, true}) {
        // Clears the answers and the recorded requests, so that each pass can expect exactly one
        // report sent.
        m_fake.reset();
        if (templatesFail)
            m_fake.on("GET", path("free_templates"), FakeResponse::json({{"message", "no"}}, 500));
        else
            m_fake.on("GET", path("free_templates"), FakeResponse::json({{"data", {{"templates", Json::array({Json{{"id", 1}}})}}}}));
        m_fake.on("GET", path("free_reports"), FakeResponse::json({{"data", {{"reports", Json::array()}}}}));
        m_fake.on("POST", path("submit_free_report"), FakeResponse::json({{"data", Json::object()}}));
        FormPickers pickers;
        auto *orphan = new FreeReportScreen(m_app->context, session(), QStringLiteral("work_reports"), report, pickers);
        m_app->navigator->open({FreeReportScreen::pageSource(), orphan});
        QVERIFY(waitSettled(orphan->tasks()));
        QCOMPARE(orphan->templateId(), 2);
        // The report keeps its own template id 2 although it is not among the offered ones; index
        // -1 means that the choice shows none of them.
        QCOMPARE(orphan->templateIndex(), -1);
        QCOMPARE(orphan->fields()->rowCount(), 0);
        QVERIFY(orphan->canSubmit());
        orphan->destinationField()->setText(QStringLiteral("Nave"));
        orphan->requestSubmit();
        qobject_cast<FreeReportConfirmDialog *>(m_app->dialogs->topModel())->answer(true);
        QVERIFY(waitSettled(orphan->tasks()));
        const auto sent = mine(path("submit_free_report"));
        QCOMPARE(int(sent.size()), 1);
        const Json &body = *sent.front().json;
        // A correction adds report_id right after template_id; this is what ties it to the
        // returned report.
        QCOMPARE(keysOf(sent.front()).mid(0, 2), (QStringList{"template_id", "report_id"}));
        QVERIFY(body["report_id"] == Json("r-9"));
        QVERIFY(body["template_id"] == Json(2));
        // The distance was loaded as the number 12.5 and passed through the text field, so it goes
        // back as text.
        QVERIFY(body["travel_km"] == Json("12.5"));
        // With no fields to show, the loaded answers are sent back unchanged, down to the number 1
        // stored under "viejo".
        QVERIFY(body["data"] == answers);
    }
}

void WorkReportsTest::freeReportReturnedCard()
{
    const Json reports = Json::array({Json{{"id", 1}, {"status", "returned"}}, Json{{"id", 2}, {"status", "submitted"}},
                                      Json{{"id", 3}, {"status", "returned"}, {"manual_destination", "Nave"},
                                           {"review_note", "Revisar"}, {"origin_type", "recurring"}}});
    FreeReportScreen *screen = openFreeReport(Json::array({Json{{"id", 1}}}), std::nullopt, reports);
    const QVariantList rows = screen->returnedReports();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].toMap().value("title").toString(), QStringLiteral("Parte libre"));
    // Without a destination or a review note the card uses fixed texts, so a returned report can
    // still be recognised and opened.
    QCOMPARE(rows[0].toMap().value("subtitle").toString(), QStringLiteral("Revisión solicitada"));
    QCOMPARE(rows[1].toMap().value("title").toString(), QStringLiteral("Nave"));
    const int depth = m_app->navigator->depth();
    // The index counts the returned reports only. Index 1 is therefore report 3, as the submitted
    // report 2 is not in the list.
    screen->openReturned(1);
    // The correction takes the place of the current page, so the depth does not change and going
    // back leads to the routes, not to the abandoned new report.
    QCOMPARE(m_app->navigator->depth(), depth);
    auto *correction = qobject_cast<FreeReportScreen *>(m_app->navigator->topModel());
    QVERIFY(correction && correction->correcting());
    QCOMPARE(correction->originType(), QStringLiteral("recurring"));
    QCOMPARE(correction->destinationField()->text(), QStringLiteral("Nave"));
    QVERIFY(waitSettled(correction->tasks()));
}

// Provides main() with a Qt application. The class with Q_OBJECT is declared in a source file, so
// the generated moc code has to be included after it for the slots to be found.
QTEST_MAIN(WorkReportsTest)
#include "work_reports_test.moc"
