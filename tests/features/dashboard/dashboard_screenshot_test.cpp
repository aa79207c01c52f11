/*
 * Renders the dashboard in a real window against a scripted fake server, checks what the page
 * shows and saves pictures in light and dark. A test first sets the theme and registers the
 * answers it needs, then calls open(), which builds the screen, places it on the navigator and in
 * a window, and waits for its loads. Answers must be registered before open(), because the
 * requests start there. Once the page is visible, the test looks items up by object name and
 * shoot() scrolls if asked, grabs and saves. The fake server, app context, window and system theme
 * are inherited from the base class and are shared by these helpers.
 */
#include "core/network/crm_api.h"
#include "core/presentation/app_appearance.h"
#include "core/services/budgets_repository.h"
#include "features/dashboard/dashboard_loader.h"
#include "features/dashboard/dashboard_screen.h"
#include "core/domain/expenses_repository.h"
#include "core/domain/invoices_repository.h"
#include "core/domain/notes_repository.h"
#include "core/domain/tasks_repository.h"
#include "core/domain/tickets_repository.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screen_screenshot_test.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Static QML plugins have to be referenced explicitly. Without these lines the linker can drop
// them, and the page's QML imports then fail at run time.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_DashboardPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// QML placed inside the test window so that snack bars have a host. The property is required, so
// open() must pass "messenger" as an initial property or the window can't be created.
const char hosts[] = R"(
    required property AppMessenger messenger
    AppSnackBarHost { messenger: window.messenger }
)";

// The test clock's day is 2026-12-16.
const char tasksAnswer[] = R"({"items":[
    {"id":1,"title":"Llamar a Talleres Soria por la renovación","status":"pendiente","due_at":"2026-12-14T10:00:00"},
    {"id":2,"title":"Enviar el catálogo a Panadería Sol","status":"pendiente","due_at":"2026-12-16T12:00:00"},
    {"id":3,"title":"Revisar el contrato de mantenimiento","status":"realizada","due_at":"2026-12-10T09:00:00"},
    {"id":4,"title":"Preparar la reunión de equipo","status":"pendiente"}
]})";
// One event on the clock's day and one two days later, so just the first reaches the priority
// rows.
const char calendarAnswer[] = R"({"items":[
    {"id":"event:1","title":"Visita a Ferretería López","start_at":"2026-12-16T10:00:00"},
    {"id":"event:2","title":"Reunión de equipo","start_at":"2026-12-18T09:30:00"}
]})";
// "pending" counts as open and "cerrado" as closed, which leaves one ticket for the priority rows.
const char ticketsAnswer[] = R"({"items":[
    {"id":12,"title":"La impresora de recepción no imprime","status":"pending","priority":"high"},
    {"id":10,"title":"Cambio de contraseña del portal","status":"cerrado","priority":"low"}
]})";
// This list comes under "data" while others use "items". The totals add up to 3430.50, the largest
// of the three finance amounts.
const char budgetsAnswer[] = R"({"data":[
    {"id":5,"document_type":"budget","title":"Reforma del local","status":"draft","total":2450.5,"currency":"EUR"},
    {"id":6,"document_type":"budget","title":"Mantenimiento anual","status":"sent","total":980,"currency":"EUR"}
]})";
const char invoicesAnswer[] = R"({"items":[
    {"id":21,"series_code":"F","invoice_number":"2026-0012","customer_name":"Acme Logística","status":"issued","total_amount":1815}
]})";
// One amount is a string and the other a number, and both are summed: 86.40 + 240 = 326.40.
// Against the 1815 invoiced, that leaves a balance of 1488.60.
const char expensesAnswer[] = R"({"data":[
    {"id":31,"title":"Gasolina furgoneta","category":"Viajes","amount":"86.40","currency":"EUR"},
    {"id":32,"title":"Tornillería","category":"Material","amount":240,"currency":"EUR"}
]})";
const char notesAnswer[] = R"({"items":[{"id":3,"title":"Acta de la reunión","content":"Asistentes: Ana y Luis."}]})";

// For {"chat"} the result is {"chat":{"read":true}}. A resource that isn't named has no entry,
// which the dashboard treats as no right to read it.
Json readRights(const QStringList &resources)
{
    Json rights = Json::object();
    for (const QString &resource : resources)
        rights[json::ss(resource)] = Json{{"read", true}};
    return rights;
}

const QStringList allResources{"tasks", "notes", "proposals", "tickets", "calendar", "invoices", "expenses", "chat"};

} // namespace

/// Renders the "Inicio" dashboard under a display server: full rights with weather, chat-only
/// rights, an empty finance pulse and the failure view, in both themes.
class DashboardScreenshotTest : public test_support::ScreenScreenshotTest
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test finds these hooks by name: the case hooks run once, while init() and cleanup() run
    // around each data row, so the light and dark runs start from fresh state.
    void initTestCase() { startCase(); }
    void init();
    void cleanup();
    void cleanupTestCase() { endCase(); }
    // Shared by the tests through their own _data slots. Its name ends in _data, so Qt Test
    // doesn't run it as a test.
    void themes_data();
    void full();
    void full_data() { themes_data(); }
    void chatOnly();
    void chatOnly_data() { themes_data(); }
    void emptyFinance();
    void emptyFinance_data() { themes_data(); }
    void failed();
    void failed_data() { themes_data(); }

private:
    // The returned screen belongs to the navigator, so callers must not delete it.
    DashboardScreen *open(const Json &rights);
    // A scroll of 0 leaves the list where it is, and a value beyond the end stops at the bottom.
    [[nodiscard]] bool shoot(const QString &name, bool dark, qreal scroll = 0);
    // Gives null while the item doesn't exist, so tests first wait with "item && visible" before
    // they read properties.
    QQuickItem *item(const QString &name) const { return findItem(m_window->contentItem(), name); }

    // The section context holds a bare pointer to this link, so it has to outlive the screen.
    std::unique_ptr<SectionLink> m_link;
    QStringList m_selected;
};

void DashboardScreenshotTest::init()
{
    // 09:30 gives the morning greeting, and the date decides which tasks are overdue and which
    // events are today's.
    startTest(QDateTime(QDate(2026, 12, 16), QTime(9, 30)));
    m_selected.clear();
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{}, std::nullopt,
                                           [this](const QString &key) { m_selected << key; });
    // Catch-all for paths without an answer of their own. It also serves the profile request,
    // which then carries no tenant and therefore no city.
    m_fake.otherwise([](const RecordedRequest &) { return FakeResponse::json(Json{{"items", Json::array()}}); });
}

void DashboardScreenshotTest::cleanup()
{
    endTest();
    // Released after endTest(), since the screen may use the link until it is gone.
    m_link.reset();
}

void DashboardScreenshotTest::themes_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

DashboardScreen *DashboardScreenshotTest::open(const Json &rights)
{
    SectionContext section;
    section.session.destinationId = QStringLiteral("d1");
    section.session.crmUrl = m_base;
    section.session.email = QStringLiteral("luis@acme.es");
    section.session.accessToken = QStringLiteral("tok");
    section.session.displayName = QStringLiteral("Luis Romero");
    section.session.capabilities = rights;
    section.key = QStringLiteral("dashboard");
    section.screen = QStringLiteral("DashboardScreen");
    section.link = m_link.get();
    DashboardOptions options;
    // Gives each run its own weather paths, such as /w3/v1/search for counter 3. City lookups are
    // remembered for the process, so the second theme may be served without a request; both runs
    // script the same values, so the picture doesn't depend on that.
    const QString weather = QStringLiteral("/w%1").arg(m_counter);
    options.weather.geocodingBaseUrl = m_fake.baseUrl() + weather;
    options.weather.forecastBaseUrl = m_fake.baseUrl() + weather;
    options.weather.transport = FakeCrm::transport();
    m_fake.on("GET", weather + QStringLiteral("/v1/search"),
              FakeResponse::json(Json::parse(R"({"results":[{"name":"Soria","latitude":41.76,"longitude":-2.46}]})")));
    m_fake.on("GET", weather + QStringLiteral("/v1/forecast"),
              FakeResponse::json(Json::parse(R"({"current":{"temperature_2m":6.5,"weather_code":3}})")));
    auto *screen = new DashboardScreen(m_app->context, section, options);
    m_app->navigator->replaceAll({DashboardScreen::pageSource(), screen});
    // The window shows the same screen object that the navigator holds, and gets the messenger
    // that the host snippet requires.
    m_window = createPageWindow(m_engine, hosts, DashboardScreen::pageSource(), screen,
                                {{QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())}});
    // Wait only while loads are running: a settled signal emitted before the spy exists would be
    // missed and the wait would last the full five seconds. A timeout isn't reported here; the
    // callers' visibility checks catch it.
    if (screen->tasks()->busy()) {
        QSignalSpy settled(screen->tasks(), &ScreenTasks::settled);
        settled.wait(5000);
    }
    return screen;
}

bool DashboardScreenshotTest::shoot(const QString &name, bool dark, qreal scroll)
{
    if (scroll > 0) {
        QQuickItem *list = item("dashboardList");
        if (!list)
            return false;
        // The largest valid contentY. With a content height of 2000, a view of 800, an origin of 0
        // and a margin of 20 it is 1220, so 760 stays 760 and 100000 becomes 1220. The origin is
        // included because a list view can move it away from 0.
        const qreal bottom = list->property("contentHeight").toReal() - list->height() +
                             list->property("originY").toReal() + list->property("bottomMargin").toReal();
        list->setProperty("contentY", std::min(scroll, bottom));
        // A grab taken while the list still moves would differ from run to run.
        if (!waitStill(list))
            return false;
    }
    // The name joins the state and the theme, as in dashboard_full_lower_dark, so the two themes
    // don't overwrite each other.
    return saveScreenshot(grabAfter(m_window.get(), 500ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                          QStringLiteral("dashboard_") + name + (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
}

void DashboardScreenshotTest::full()
{
    QFETCH(bool, dark);
    // Set before the page is built, so it is created in the theme under test.
    m_system.setDark(dark);
    m_fake.on("GET", TasksRepository::listPath(), FakeResponse::raw(200, "application/json", tasksAnswer));
    m_fake.on("GET", NotesRepository::listPath(), FakeResponse::raw(200, "application/json", notesAnswer));
    m_fake.on("GET", BudgetsRepository::listPath(std::nullopt, std::nullopt),
              FakeResponse::raw(200, "application/json", budgetsAnswer));
    m_fake.on("GET", TicketsRepository::listPath(), FakeResponse::raw(200, "application/json", ticketsAnswer));
    m_fake.on("GET", DashboardLoader::calendarPath(), FakeResponse::raw(200, "application/json", calendarAnswer));
    m_fake.on("GET", InvoicesRepository::listPath(), FakeResponse::raw(200, "application/json", invoicesAnswer));
    m_fake.on("GET", ExpensesRepository::listPath(), FakeResponse::raw(200, "application/json", expensesAnswer));
    // The city is what makes the weather lookup possible; without it the weather block stays
    // hidden.
    m_fake.on("GET", QStringLiteral("/staff/auth/me"),
              FakeResponse::json(Json::parse(R"({"data":{"tenant":{"name":"Talleres Soria","city":"Soria"}}})")));
    open(readRights(allResources));
    QVERIFY(m_window);
    QTRY_VERIFY(item("dashboardList") && item("dashboardList")->isVisible());
    // The weather can be looked up only after the profile has named the city, so it gets a wait of
    // its own.
    QTRY_VERIFY(item("tenantWeather") && item("tenantWeather")->isVisible());
    // The forecast says 6.5, and a half is rounded away from zero.
    QCOMPARE(item("temperature")->property("text").toString(), QStringLiteral("7°"));
    QCOMPARE(item("tenantName")->property("text").toString(), QStringLiteral("Talleres Soria"));
    QCOMPARE(item("greeting")->property("text").toString(), QStringLiteral("Buenos días, Luis Romero"));
    // Task 1 was due on the 14th. Task 3 is older but done, and task 2 is due today, which isn't
    // overdue yet.
    QCOMPARE(item("focusLine")->property("text").toString(),
             QStringLiteral("1 tareas vencidas requieren atención."));
    QVERIFY(item("attentionHeading")->isVisible());
    // The overdue task, today's visit and the open ticket.
    QCOMPARE(countItems(m_window->contentItem(), QStringLiteral("priorityRow")), 3);
    QVERIFY(item("financeCard")->isVisible());
    QVERIFY(item("financeBalance")->isVisible()); // invoices and expenses both listed
    // One of the four tasks is done.
    QCOMPARE(item("progressPercent")->property("text").toString(), QStringLiteral("25%"));
    // The three shots go down the page, and their order matters: the last one leaves the list at
    // the bottom, where the shortcut clicked below is within reach.
    QVERIFY(shoot(QStringLiteral("full"), dark));
    QVERIFY(shoot(QStringLiteral("full_lower"), dark, 760));
    QVERIFY(shoot(QStringLiteral("full_bottom"), dark, 100000));

    // At the bottom now: a shortcut opens its section.
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("quickAction_calendar")));
    // Comparing the whole list also catches a click that is reported twice.
    QTRY_COMPARE(m_selected, QStringList{QStringLiteral("calendar")});
}

void DashboardScreenshotTest::chatOnly()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    open(readRights({"chat"}));
    QVERIFY(m_window);
    QTRY_VERIFY(item("dashboardList") && item("dashboardList")->isVisible());
    QVERIFY(item("focusHeading")->isVisible());
    // These items exist but are hidden, so item() finds them and visibility is what gets checked.
    QVERIFY(!item("metricsGrid")->isVisible());
    QVERIFY(!item("metricRows")->isVisible());
    QVERIFY(!item("loadCard")->isVisible());
    QVERIFY(!item("attentionHeading")->isVisible());
    QVERIFY(!item("financeCard")->isVisible());
    QVERIFY(!item("taskProgress")->isVisible());
    QVERIFY(!item("tenantWeather")->isVisible());
    QCOMPARE(item("tenantName")->property("text").toString(), QStringLiteral("Vantelia"));
    // Counting works for shortcuts that were not created at all, where item() would give null.
    QCOMPARE(countItems(m_window->contentItem(), QStringLiteral("quickAction_chat")), 1);
    QCOMPARE(countItems(m_window->contentItem(), QStringLiteral("quickAction_tasks")), 0);
    QVERIFY(shoot(QStringLiteral("chat_only"), dark));
}

void DashboardScreenshotTest::emptyFinance()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    // The finance card depends on the rights and not on the data: both lists answer empty, so it
    // appears with its empty note.
    open(readRights({"invoices", "expenses", "notes"}));
    QVERIFY(m_window);
    QTRY_VERIFY(item("financeCard") && item("financeCard")->isVisible());
    QVERIFY(item("financeEmpty")->isVisible());
    QVERIFY(item("metricRow_notes")->isVisible());
    QVERIFY(shoot(QStringLiteral("empty_finance"), dark));
}

void DashboardScreenshotTest::failed()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    // A 403 on one list fails the whole dashboard, and the server's message is shown word for
    // word.
    m_fake.on("GET", TicketsRepository::listPath(),
              FakeResponse::json(Json{{"message", "No tienes permiso para ver los tickets."}}, 403));
    open(readRights(allResources));
    QVERIFY(m_window);
    QTRY_VERIFY(item("errorView") && item("errorView")->isVisible());
    QCOMPARE(item("errorMessage")->property("text").toString(),
             QStringLiteral("No tienes permiso para ver los tickets."));
    QVERIFY(shoot(QStringLiteral("failed"), dark));

    // The new answer must be in place before the click, because the retry requests the lists
    // again.
    m_fake.on("GET", TicketsRepository::listPath(), FakeResponse::json(Json{{"items", Json::array()}}));
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("retryButton")));
    QTRY_VERIFY(item("dashboardList") && item("dashboardList")->isVisible());
}

// Creates the GUI application that windows need. The moc include that follows is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(DashboardScreenshotTest)
#include "dashboard_screenshot_test.moc"
