/*
 * Drives the home shell through a scripted fake server, in-memory storage and preferences and a
 * settable clock, and checks what it shows, what it requests and how it ends. init() gives each
 * run a new app context and a base address of its own. A test then scripts the answers, calls
 * open() to save a session and put the shell on the navigator, and acts on the shell. Anything
 * open() reads, such as m_base, m_routes and m_app->context, has to be changed before that call.
 * Work that returns a task is awaited with syncWait, while work started by a timer, a beat or a
 * sign-out is awaited through spies and QTRY macros.
 */
#include "core/network/crm_api.h"
#include "core/network/session_recovery_coordinator.h"
#include "core/services/mutation_outbox.h"
#include "core/services/platform/private_temp_folder.h"
#include "core/services/session_store.h"
#include "core/widgets/mutation_outbox_status.h"
#include "features/home/home_screen.h"
#include "home_test_capabilities.h"
#include "tests/support/fake_crm.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_preferences.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

using home_test::fullCapabilities;

namespace {

// The paths that scriptOnline() answers and requestsTo() counts. They are relative to the base
// address, so they hold no test prefix.
const QString mePath = QStringLiteral("/staff/auth/me");
const QString beatPath = QStringLiteral("/staff/auth/heartbeat");
const QString modulesPath = QStringLiteral("/staff/modules");
// The login route in open() returns this source with a null model, which is why a finished exit is
// recognised by topModel() being null.
const QUrl loginSource(QStringLiteral("qrc:/login.qml"));

// Builds one entry of the "items" array in the modules answer. The defaults, version 1 and an
// empty ui object, suit time_clock_v1, which the drawer accepts without any description; form_v1
// is given its ui by the caller.
Json moduleJson(const char *slug, const char *title, const char *type, qint64 version = 1,
                Json ui = Json::object())
{
    return {{"slug", slug}, {"title", title}, {"screen_type", type}, {"version", version}, {"ui", ui}};
}

/// A section screen as a later feature registers it: it keeps what it was built with.
class StandInScreen : public QObject
{
    Q_OBJECT
public:
    // In the initializer the outer name is the member and the inner one the parameter. The member
    // is therefore a copy taken at build time, and later changes reach the screen through the link
    // inside it.
    explicit StandInScreen(const SectionContext &context) : context(context) {}
    // Public so that a test can compare the key, title, screen, session and link the shell passed
    // in.
    SectionContext context;
};

// Finds a section's uid by its visible title, in a linear search where the first match wins.
// Titles are stable across a module reload and uids are not, so tests look the uid up again after
// each reload.
quint64 uidOf(const HomeSectionListModel *list, const QString &title)
{
    for (const auto &row : list->rows()) {
        if (row.title == title)
            return row.uid;
    }
    // No row has the title. Callers pass the 0 straight on to a selection, so a missing section
    // shows up in their later title or body checks.
    return 0;
}

} // namespace

/// The staff home shell against the fake CRM: navigation and module sections, the kept-alive
/// bodies, the connection check and its offline mode, the lifecycle, the back key and the exits.
class HomeScreenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test finds these slots by name. initTestCase() and cleanupTestCase() run once around the
    // whole class, init() and cleanup() around each test and each data row, and a slot ending in
    // _data supplies the rows of the test it is named after.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void drawerAndQuickBarFollowCapabilities();
    void selectResourceAndFinanceChildren();
    void modulesAreFilteredAndAppended();
    void selectionAcrossModuleReload_data();
    void selectionAcrossModuleReload();
    void agendaAndCalendarAreTwoBodies();
    void rightsFollowOfflineModeWithoutRecreating();
    void drawerOpenedThreeTimesReloadsTheTileThreeTimes();
    void registeredSectionScreensAreBuilt();

    void openedOfflineFirstCheckAfterTheInterval();
    void replayRecreatesDataSections_data();
    void replayRecreatesDataSections();
    void nothingToReplayChangesNothing();
    void unreachableCheckEntersOfflineSilently();
    void announcedRetryWhileUnreachable();
    void forbiddenKeepsTheMode_data();
    void forbiddenKeepsTheMode();
    void unauthorizedEndsOnLoginOnce();
    void expiryOfAnotherSessionIsIgnored();
    void sessionEndTakesItsMessages_data();
    void sessionEndTakesItsMessages();
    void checkAfterSignOutRunsNothing();
    void timerTickDuringExitStartsNothing();

    void backKey_data();
    void backKey();
    void backgroundStopsChecksAndBeats();
    void resumeChecksAndBeatsAtOnce();
    void signOutWithFailingClearStaysAndRetries();

private:
    // The default timing is a minute for both intervals, so within a short test a check runs
    // because the test caused it and not because a timer fired.
    HomeScreen *open(Json capabilities, bool offline = false, HomeScreenTiming timing = slowTiming());
    // Builds the signed-in account from fixed values and the current m_base. Two calls in one test
    // give the same destination and token, which lets a test recreate an equal session later.
    SessionData session(Json capabilities) const;
    void scriptOnline(Json modules = Json::array());
    // Only this test's: requests of shells of earlier tests may still arrive.
    int requestsTo(const QString &path) const
    {
        // The closing slash keeps bases apart: for a base ending in /h1 the prefix ends in /h1/,
        // which does not match a target under /h10/.
        const QByteArray prefix = QUrl(m_base).path().toUtf8() + '/';
        // Held in a local so that begin() and end() below belong to the same list.
        const auto requests = m_fake.requestsTo(path);
        // Cast to int because QCOMPARE wants both sides of one type and the tests compare with
        // plain int literals.
        return int(std::count_if(requests.begin(), requests.end(),
                                 [&](const RecordedRequest &r) { return r.target.startsWith(prefix); }));
    }
    void waitForModules(HomeScreen *shell);
    static HomeScreenTiming slowTiming()
    {
        // Starts from the default values, so fields other than the two intervals keep them.
        HomeScreenTiming timing;
        timing.checkInterval = 60s;
        timing.presenceInterval = 60s;
        return timing;
    }

    FakeCrm m_fake;
    QString m_base;
    // Never reset, so the base address differs between tests and between the data rows of one
    // test.
    int m_counter = 0;
    // Owns the environment of the running test. The raw pointers below are borrowed from it and
    // are valid from init() until cleanup() resets it; the storage, preferences and clock are
    // shared and outlive the reset.
    std::unique_ptr<TestAppContext> m_app;
    std::shared_ptr<MemorySecureStorage> m_storage;
    std::shared_ptr<MemoryPreferences> m_preferences;
    std::shared_ptr<FixedClock> m_clock;
    FakeAppLifecycle *m_lifecycle = nullptr;
    Navigator *m_navigator = nullptr;
    AppMessenger *m_messenger = nullptr;
    // One entry for each time the login route was asked for, holding the message it was given or
    // nullopt. Its size therefore tells how often a session ended, and its front with which text.
    std::vector<std::optional<QString>> m_logins;
    // A copy of the context's routes that a test may extend before open(), which hands it to the
    // shell.
    AppRoutes m_routes;
};

void HomeScreenTest::initTestCase()
{
    // The configuration is set through a static call, so it is done once here, before a test opens
    // its first shell.
    CrmApi::configure({FakeCrm::transport(), {1500ms, 1500ms}, 2ms});
}

void HomeScreenTest::cleanupTestCase()
{
    // Beats that shells sent just before they closed end before the application does.
    QTest::qWait(300);
}

// The fake is emptied first and then scoped to the new base, so answers scripted by the previous
// test are gone before this one adds its own.
void HomeScreenTest::init()
{
    m_fake.reset();
    // The counter is raised before use, so the first run gets /h1, the second /h2 and so on.
    m_base = m_fake.baseUrl() + QStringLiteral("/h%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>(QDateTime(QDate(2024, 5, 6), QTime(9, 0), Qt::UTC));
    m_storage = m_app->storage;
    m_preferences = m_app->preferences;
    m_clock = m_app->clock;
    m_lifecycle = m_app->lifecycle.get();
    m_navigator = m_app->navigator.get();
    m_messenger = m_app->messenger.get();
    m_logins.clear();
    // Taking the routes afresh also drops screen factories a previous test registered. Those
    // capture that test's local variables by reference and must not be called after it returned.
    m_routes = m_app->context.routes;
}

void HomeScreenTest::cleanup()
{
    // The context has to go first: the check below then proves that tearing it down left no expiry
    // handler registered in the static coordinator, where it would reach into the next test.
    m_app.reset();
    QVERIFY(!SessionRecoveryCoordinator::hasHandler());
}

SessionData HomeScreenTest::session(Json capabilities) const
{
    SessionData s;
    // Destination and token together identify the session when an expiry is reported. Tests that
    // need a foreign session change one of the two.
    s.destinationId = QStringLiteral("dest-1");
    // Read at call time, so a test that assigns m_base before open() moves the whole session to
    // that address.
    s.crmUrl = m_base;
    s.email = QStringLiteral("ana@acme.es");
    s.accessToken = QStringLiteral("tok-1");
    s.userId = 7;
    s.displayName = QStringLiteral("Ana Pérez");
    s.capabilities = std::move(capabilities);
    return s;
}

// Scripts a healthy server: the profile, the heartbeat and the given modules, none by default.
// Tests lay a special answer over one of these by calling on() again for the same method and path.
void HomeScreenTest::scriptOnline(Json modules)
{
    // The id equals the userId that session() sets, so the profile belongs to the signed-in
    // account.
    m_fake.on("GET", mePath, FakeResponse::json({{"data", {{"id", 7}}}}));
    m_fake.on("POST", beatPath, FakeResponse::json(Json::object()));
    m_fake.on("GET", modulesPath, FakeResponse::json({{"items", modules}}));
}

HomeScreen *HomeScreenTest::open(Json capabilities, bool offline, HomeScreenTiming timing)
{
    // A copy, so the login route set below stays with this shell. Changes a test made to
    // m_app->context before this call are still picked up.
    AppContext context = m_app->context;
    context.routes = m_routes;
    // Stands in for the real login page: it records the message and returns a page without a
    // model.
    context.routes.login = [this](std::optional<QString> message) {
        m_logins.push_back(std::move(message));
        return NavigatorPage{loginSource, nullptr};
    };
    // The session is stored before the shell exists, so an exit has something to delete and tests
    // can look for its key in the storage. The capabilities are copied here because the next line
    // still needs them and moves them away.
    syncWait(SessionStore(m_storage, m_preferences).save(session(capabilities)));
    auto *shell = new HomeScreen(std::move(context), session(std::move(capabilities)), offline, timing);
    // Replaces the whole stack, so a test may call open() twice and the second shell is again the
    // single page.
    m_navigator->replaceAll({HomeScreen::pageSource(), shell});
    return shell;
}

// For shells opened online, which load their modules without being asked. The spy is connected
// after open() has returned, which works because the answer arrives later through the event loop.
void HomeScreenTest::waitForModules(HomeScreen *shell)
{
    QSignalSpy loaded(shell, &HomeScreen::modulesLoaded);
    QVERIFY(loaded.wait(5000));
}

void HomeScreenTest::drawerAndQuickBarFollowCapabilities()
{
    scriptOnline();
    // Without any right the home section still exists, while the drawer and the quick bar stay
    // empty. Opened offline, the shell builds its navigation from the capabilities alone, without
    // the modules request.
    HomeScreen *none = open(Json::object(), true);
    QCOMPARE(none->homeSection()->titles(), QStringList{QStringLiteral("Inicio")});
    QCOMPARE(none->drawerSections()->count(), 0);
    QVERIFY(!none->showsQuickBar());
    QCOMPARE(none->title(), QStringLiteral("Inicio"));
    QCOMPARE(none->headerName(), QStringLiteral("Ana Pérez"));
    QCOMPARE(none->hostLabel(), m_base);

    HomeScreen *full = open(fullCapabilities(), true);
    QVERIFY(full->showsQuickBar());
    QCOMPARE(full->quickSections()->titles(),
             (QStringList{QStringLiteral("Inicio"), QStringLiteral("Tareas"), QStringLiteral("Notas"),
                          QStringLiteral("Chat"), QStringLiteral("Agenda")}));
    QCOMPARE(full->drawerSections()->titles().size(), 7);
    // Only "Inicio" has been shown: one body.
    QCOMPARE(full->bodies()->count(), 1);
    QCOMPARE(full->bodies()->bodyAt(0)->screen(), QStringLiteral("DashboardScreen"));
}

void HomeScreenTest::selectResourceAndFinanceChildren()
{
    scriptOnline();
    HomeScreen *shell = open(fullCapabilities(), true);
    // The selection is made on the body, as a tile on the dashboard would do it, and the shell's
    // title must follow.
    shell->bodyOf(QStringLiteral("Inicio"))->selectSection(QStringLiteral("finance"));
    QCOMPARE(shell->title(), QStringLiteral("Finanzas"));
    QVERIFY(!shell->showsFinanceBack());
    HomeSectionBody *finance = shell->bodyOf(QStringLiteral("Finanzas"));
    QVERIFY(finance && finance->selectsSections());
    // Invoices is reached from within the finance section and is a child of it, so the shell now
    // offers the way back that it did not show on the parent.
    finance->selectSection(QStringLiteral("invoices"));
    QCOMPARE(shell->title(), QStringLiteral("Facturas"));
    QVERIFY(shell->showsFinanceBack());
    shell->selectResource(QStringLiteral("finance"));
    QCOMPARE(shell->title(), QStringLiteral("Finanzas"));

    // A section the account may not read shows "Inicio", without the button back.
    HomeScreen *tasksOnly = open(Json::parse(R"({"tasks":{"read":true}})"), true);
    tasksOnly->selectResource(QStringLiteral("proposals"));
    QCOMPARE(tasksOnly->title(), QStringLiteral("Inicio"));
    QVERIFY(!tasksOnly->showsFinanceBack());
    // Still one body: the refused section fell back to the home body that already existed, and
    // none was built for it.
    QCOMPARE(tasksOnly->bodies()->count(), 1);
    // A key that names no section takes the same fallback as one the account may not read.
    tasksOnly->selectResource(QStringLiteral("no-such-key"));
    QCOMPARE(tasksOnly->title(), QStringLiteral("Inicio"));
}

void HomeScreenTest::modulesAreFilteredAndAppended()
{
    // Five modules go in and two come out. The time clock in version 1 and the form with a form
    // description stay, even though its field list is empty. Version 2 of the time clock, the
    // kanban type and the list without a description are dropped.
    scriptOnline(Json::array({
        moduleJson("fichaje", "Fichaje", "time_clock_v1"),
        moduleJson("nuevo", "Nuevo", "time_clock_v1", 2),
        moduleJson("tablero", "Tablero", "kanban_v1"),
        moduleJson("obras", "Obras", "list_v1"),
        moduleJson("inspecciones", "Inspecciones", "form_v1", 1, {{"form", {{"fields", Json::array()}}}}),
    }));
    // Opened online so that the modules load by themselves. The clients right adds one built-in
    // section, which shows that modules are appended after those.
    HomeScreen *shell = open(Json::parse(R"({"clients":{"read":true}})"));
    waitForModules(shell);
    QCOMPARE(
        shell->drawerSections()->titles(),
        (QStringList{QStringLiteral("Clientes"), QStringLiteral("Fichaje"), QStringLiteral("Inspecciones")}));
    QCOMPARE(shell->drawerSections()->rows().back().icon, QStringLiteral("extension"));

    shell->selectFromDrawer(uidOf(shell->drawerSections(), QStringLiteral("Fichaje")));
    HomeSectionBody *clock = shell->bodyOf(QStringLiteral("Fichaje"));
    QVERIFY(clock);
    // The type picks the screen: time_clock_v1 leads to FichadorTab, form_v1 further down to
    // GenericModuleScreen.
    QCOMPARE(clock->screen(), QStringLiteral("FichadorTab"));
    QCOMPARE(clock->argument(QStringLiteral("moduleKey")).toString(), QStringLiteral("fichaje"));
    QCOMPARE(clock->argument(QStringLiteral("title")).toString(), QStringLiteral("Fichaje"));
    // The pointer is tested before it is followed, because a body need not belong to a module.
    QVERIFY(clock->module() && clock->module()->slug == QLatin1String("fichaje"));
    shell->selectFromDrawer(uidOf(shell->drawerSections(), QStringLiteral("Inspecciones")));
    QCOMPARE(shell->bodyOf(QStringLiteral("Inspecciones"))->screen(), QStringLiteral("GenericModuleScreen"));
}

void HomeScreenTest::selectionAcrossModuleReload_data()
{
    QTest::addColumn<QString>("secondTitle"); // empty: the module is gone
    QTest::addColumn<QString>("selected");
    QTest::newRow("module still there") << "Fichaje"
                                        << "Fichaje";
    QTest::newRow("module renamed") << "Fichaje diario"
                                    << "Fichaje diario";
    QTest::newRow("module gone") << ""
                                 << "Inicio";
}

// Selects a module section, reloads the modules and checks which section is shown afterwards. The
// slug stays the same in the first two rows, so the selection survives even a changed title; when
// the slug is gone it falls back to home.
void HomeScreenTest::selectionAcrossModuleReload()
{
    QFETCH(QString, secondTitle);
    QFETCH(QString, selected);
    scriptOnline();
    const Json first = Json::array({moduleJson("fichaje", "Fichaje", "time_clock_v1")});
    const Json second =
        secondTitle.isEmpty()
            ? Json::array()
            : Json::array({moduleJson("fichaje", secondTitle.toUtf8().constData(), "time_clock_v1")});
    // Takes the place of the empty module list scripted above. The load on opening gets the first
    // answer and the explicit reload below gets the second.
    m_fake.on("GET", modulesPath,
              std::vector<FakeResponse>{FakeResponse::json({{"items", first}}),
                                        FakeResponse::json({{"items", second}})});
    HomeScreen *shell = open(Json::object());
    waitForModules(shell);
    const quint64 staleUid = uidOf(shell->drawerSections(), QStringLiteral("Fichaje"));
    shell->selectFromDrawer(staleUid);
    // A QPointer becomes null if the reload destroys the body, so the comparison further down
    // can't match a freed address.
    QPointer<HomeSectionBody> before = shell->bodyOf(QStringLiteral("Fichaje"));
    QVERIFY(before);

    syncWait(shell->loadMobileModules());
    QCOMPARE(shell->title(), selected);
    // What is shown has its body, also a section found again under a new title.
    HomeSectionBody *shown = shell->body(shell->selectedSectionKey());
    QVERIFY(shown);
    QCOMPARE(shown->title(), selected);
    // Home plus the module section makes 2, whether the module kept its title or was renamed. With
    // the module gone only the home body is left, which makes 1.
    QCOMPARE(shell->bodies()->count(), secondTitle == QLatin1String("Fichaje") ? 2
                                       : secondTitle.isEmpty()                 ? 1
                                                                               : 2);
    // The same object is demanded just for the unchanged module. After a rename the test asks for
    // a body with the new title, not for the old one.
    if (secondTitle == QLatin1String("Fichaje"))
        QCOMPARE(shown, before.data());

    // A tile drawn before the reload names a section object that is gone.
    shell->selectResource(QStringLiteral("dashboard"));
    // This holds in the unchanged row too: the body was kept there, yet the reload gave the
    // section a new uid, so the old one selects nothing and home stays shown.
    shell->selectSection(staleUid);
    QCOMPARE(shell->title(), QStringLiteral("Inicio"));
}

void HomeScreenTest::agendaAndCalendarAreTwoBodies()
{
    scriptOnline();
    HomeScreen *shell = open(fullCapabilities(), true);
    shell->selectSection(uidOf(shell->quickSections(), QStringLiteral("Agenda")));
    shell->selectFromDrawer(uidOf(shell->drawerSections(), QStringLiteral("Calendario")));
    HomeSectionBody *agenda = shell->bodyOf(QStringLiteral("Agenda"));
    HomeSectionBody *calendar = shell->bodyOf(QStringLiteral("Calendario"));
    // Both sections name the same screen, so bodies can't be told apart by screen; each section
    // needs its own.
    QVERIFY(agenda && calendar && agenda != calendar);
    QCOMPARE(agenda->screen(), QStringLiteral("CalendarTab"));
    QCOMPARE(calendar->screen(), QStringLiteral("CalendarTab"));
    // Home, agenda and calendar.
    QCOMPARE(shell->bodies()->count(), 3);
    QCOMPARE(shell->title(), QStringLiteral("Calendario"));
    // Back to the agenda: both stay alive, the same objects.
    shell->selectSection(uidOf(shell->quickSections(), QStringLiteral("Agenda")));
    QCOMPARE(shell->bodyOf(QStringLiteral("Agenda")), agenda);
    QCOMPARE(shell->bodyOf(QStringLiteral("Calendario")), calendar);
    // The list's count tells how many bodies are alive, this one how many were ever built. Both
    // being 3 rules out that one was dropped and rebuilt on the way back.
    QCOMPARE(shell->bodiesCreated(), 3);
    // Adds up the shown flag over all rows. Bodies stay alive while hidden, so exactly one of the
    // three may be flagged or two screens would be visible at once.
    int shown = 0;
    for (int row = 0; row < shell->bodies()->count(); ++row)
        shown +=
            shell->bodies()->data(shell->bodies()->index(row), HomeSectionBodyListModel::ShownRole).toBool();
    QCOMPARE(shown, 1);
}

void HomeScreenTest::rightsFollowOfflineModeWithoutRecreating()
{
    scriptOnline();
    HomeScreen *shell = open(fullCapabilities(), true);
    shell->selectResource(QStringLiteral("tasks"));
    shell->selectResource(QStringLiteral("expenses"));
    QPointer<HomeSectionBody> tasks = shell->bodyOf(QStringLiteral("Tareas"));
    QPointer<HomeSectionBody> expenses = shell->bodyOf(QStringLiteral("Gastos"));
    // Offline, creating is still allowed while completing and deleting are not, although the
    // account has full capabilities.
    QCOMPARE(tasks->argument(QStringLiteral("canCreate")).toBool(), true);
    QCOMPARE(tasks->argument(QStringLiteral("canComplete")).toBool(), false);
    QCOMPARE(expenses->argument(QStringLiteral("canDelete")).toBool(), false);

    // Connected before the check so that the change of mode is counted.
    QSignalSpy argumentsChanged(tasks.data(), &HomeSectionBody::argumentsChanged);
    syncWait(shell->recoverConnection());
    QVERIFY(!shell->offline());
    QCOMPARE(tasks->argument(QStringLiteral("canComplete")).toBool(), true);
    QCOMPARE(expenses->argument(QStringLiteral("canDelete")).toBool(), true);
    // The change of rights arrives as a single signal on the body that is already there.
    QCOMPARE(argumentsChanged.count(), 1);
    QCOMPARE(shell->bodyOf(QStringLiteral("Gastos")), expenses.data());
    QCOMPARE(shell->bodyOf(QStringLiteral("Tareas")), tasks.data());
}

void HomeScreenTest::registeredSectionScreensAreBuilt()
{
    const QUrl page(QStringLiteral("qrc:/stand-in/Screen.qml"));
    int built = 0;
    // Counts its calls and returns a screen that keeps its context, so the test can tell a screen
    // updated in place from one built again.
    const SectionScreenFactory factory = [&](const SectionContext &context) {
        ++built;
        return NavigatorPage{page, new StandInScreen(context)};
    };
    // Registered before open(), which copies m_routes into the shell's context. Factories are
    // looked up by screen name, not by section key.
    m_routes.sectionScreens[QStringLiteral("TasksTab")] = factory;
    m_routes.sectionScreens[QStringLiteral("FichadorTab")] = factory;
    scriptOnline();
    const Json first = Json::array({moduleJson("fichaje", "Fichaje", "time_clock_v1")});
    const Json second = Json::array({moduleJson(
        "fichaje", "Fichaje", "time_clock_v1", 1,
        {{"list", {{"operation", "entries"}, {"title_field", "fecha"}}}})});
    // Three answers for three loads. The shell opens offline and loads nothing by itself, so the
    // explicit load takes the first, the load that follows the recovered connection takes the
    // second, and the last explicit load takes the third, which adds a list description.
    m_fake.on("GET", modulesPath,
              std::vector<FakeResponse>{FakeResponse::json({{"items", first}}), FakeResponse::json({{"items", first}}),
                                        FakeResponse::json({{"items", second}})});
    HomeScreen *shell = open(fullCapabilities(), true);
    syncWait(shell->loadMobileModules());

    // A screen nobody registered keeps the empty state.
    QVERIFY(!shell->bodyOf(QStringLiteral("Inicio"))->screenModel());
    shell->selectResource(QStringLiteral("tasks"));
    HomeSectionBody *tasksBody = shell->bodyOf(QStringLiteral("Tareas"));
    // Null if the body holds no screen or one of another class, which the next check catches.
    auto *tasks = qobject_cast<StandInScreen *>(tasksBody->screenModel());
    QVERIFY(tasks);
    QCOMPARE(tasksBody->pageSource(), page);
    QCOMPARE(tasks->context.key, QStringLiteral("tasks"));
    QCOMPARE(tasks->context.title, QStringLiteral("Tareas"));
    QCOMPARE(tasks->context.screen, QStringLiteral("TasksTab"));
    QCOMPARE(tasks->context.session.accessToken, QStringLiteral("tok-1"));
    // The context is a copy made when the screen was built, so its values stand still. The link is
    // what carries changed rights and module descriptions to a living screen.
    SectionLink *link = tasks->context.link;
    QVERIFY(!link->flag(QStringLiteral("canComplete"))); // offline: only creations

    // Leaving offline mode changes the rights in place: the same screen sees them.
    QPointer<StandInScreen> kept(tasks);
    syncWait(shell->recoverConnection());
    QVERIFY(kept);
    QCOMPARE(shell->bodyOf(QStringLiteral("Tareas"))->screenModel(), kept.data());
    QVERIFY(link->flag(QStringLiteral("canComplete")));

    // A module reload that changes the module's description reaches the live screen.
    shell->selectFromDrawer(uidOf(shell->drawerSections(), QStringLiteral("Fichaje")));
    auto *clock = qobject_cast<StandInScreen *>(shell->bodyOf(QStringLiteral("Fichaje"))->screenModel());
    QVERIFY(clock);
    // The first description has no list. Checking that now makes the later check prove a change.
    QVERIFY(clock->context.link->module() && !clock->context.link->module()->list);
    QSignalSpy moduleChanged(clock->context.link, &SectionLink::moduleChanged);
    // Two screens have been built by now; the difference across the reload matters, not the total.
    const int builtBefore = built;
    syncWait(shell->loadMobileModules());
    // Slug and title are unchanged, so the section is matched and its screen kept; just the
    // description travels through the link, with one signal.
    QCOMPARE(moduleChanged.count(), 1);
    QCOMPARE(built, builtBefore);
    QVERIFY(clock->context.link->module()->list);
    QCOMPARE(clock->context.link->module()->list->operation, QStringLiteral("entries"));
}

void HomeScreenTest::drawerOpenedThreeTimesReloadsTheTileThreeTimes()
{
    scriptOnline();
    HomeScreen *shell = open(Json::object(), true);
    MutationOutboxStatusModel *tile = shell->outboxStatus();
    int reads = 0;
    // A read changes the state when it starts and when it ends. Counting the changes with loading
    // off counts finished reads.
    connect(tile, &MutationOutboxStatusModel::stateChanged, this, [&] {
        if (!tile->loading())
            ++reads;
    });
    for (int i = 1; i <= 3; ++i) {
        shell->openDrawer();
        QVERIFY(shell->drawerOpen());
        // The read finishes later through the event loop, hence the retrying compare. Waiting for
        // it also ends one read before the next opening starts another.
        QTRY_COMPARE(reads, i);
        QCOMPARE(tile->revision(), i);
        // Closing changes nothing.
        shell->closeDrawer();
        QCOMPARE(tile->revision(), i);
    }
    QCOMPARE(tile->subtitle(), QStringLiteral("Sin cambios pendientes"));
}

void HomeScreenTest::openedOfflineFirstCheckAfterTheInterval()
{
    scriptOnline(Json::array({moduleJson("fichaje", "Fichaje", "time_clock_v1")}));
    HomeScreenTiming timing = slowTiming();
    // Long enough to look at the shell before the first tick and short enough to wait for it.
    timing.checkInterval = 400ms;
    HomeScreen *shell = open(Json::object(), true, timing);
    QVERIFY(shell->monitoring());
    QSignalSpy checked(shell, &HomeScreen::checkFinished);
    // 150 ms lies well inside the 400 ms interval, so the three zeros below prove that opening
    // offline sends no request of its own.
    QTest::qWait(150);
    QCOMPARE(requestsTo(mePath), 0);
    QCOMPARE(requestsTo(beatPath), 0);
    QCOMPARE(requestsTo(modulesPath), 0);
    QVERIFY(checked.wait(5000));
    QVERIFY(!shell->offline());
    QCOMPARE(requestsTo(mePath), 1);
    QCOMPARE(requestsTo(modulesPath), 1);
    // The beat is sent apart from the check and may reach the server after checkFinished, so it is
    // waited for. A further beat does no harm, hence at least one.
    QTRY_VERIFY(requestsTo(beatPath) >= 1);
    // Nothing was queued, and still the revision rises: leaving offline mode counts by itself. An
    // online shell with an empty outbox stays at 0, as nothingToReplayChangesNothing() shows.
    QCOMPARE(shell->outboxRevision(), 1);
    QCOMPARE(shell->outboxStatus()->revision(), 1);
    QCOMPARE(shell->outboxStatus()->online(), true);
    QCOMPARE(shell->drawerSections()->titles(), QStringList{QStringLiteral("Fichaje")});
    QCOMPARE(m_messenger->text(),
             QStringLiteral("Conexión recuperada. Se ha reintentado la sincronización."));
    QCOMPARE(shell->connectionText(), QStringLiteral("Conexión actual"));
}

void HomeScreenTest::replayRecreatesDataSections_data()
{
    QTest::addColumn<bool>("dashboardSelected");
    QTest::newRow("dashboard selected") << true;
    QTest::newRow("tasks selected") << false;
}

// Queues a task and a note, visits five sections and runs a check. The replay must rebuild the
// bodies whose data may have changed, keep the tickets, and rebuild the dashboard just when it is
// the one shown.
void HomeScreenTest::replayRecreatesDataSections()
{
    QFETCH(bool, dashboardSelected);
    scriptOnline();
    m_fake.on("POST", QStringLiteral("/staff/tasks"), FakeResponse::json({{"data", {{"id", 11}}}}, 201));
    m_fake.on("POST", QStringLiteral("/staff/notes"), FakeResponse::json({{"data", {{"id", 12}}}}, 201));
    HomeScreen *shell = open(fullCapabilities());
    waitForModules(shell);
    // A second outbox object over the same storage. The shell finds the entries there when it
    // replays.
    const MutationOutbox outbox(m_storage, m_clock);
    syncWait(
        outbox.enqueue(shell->session(), {{"title", "Llamar"}}, QStringLiteral("/staff/tasks"), QString()));
    syncWait(
        outbox.enqueue(shell->session(), {{"title", "Idea"}}, QStringLiteral("/staff/notes"), QString()));
    // Bodies are built on the first visit, so each section has to be selected once before its
    // replacement can be observed.
    for (const char *key : {"tasks", "notes", "proposals", "tickets"})
        shell->selectResource(QString::fromLatin1(key));
    shell->selectResource(dashboardSelected ? QStringLiteral("dashboard") : QStringLiteral("tasks"));
    const QStringList titles = {QStringLiteral("Inicio"), QStringLiteral("Tareas"), QStringLiteral("Notas"),
                                QStringLiteral("Presupuestos"), QStringLiteral("Tickets")};
    std::map<QString, QPointer<HomeSectionBody>> before;
    for (const QString &title : titles)
        before[title] = shell->bodyOf(title);
    const int created = shell->bodiesCreated();
    // Leaves the messenger empty, so the check for silence below speaks of this connection check
    // alone.
    m_messenger->clearSnackBars();

    syncWait(shell->recoverConnection());
    // One request for each queued entry: both were sent, and neither twice.
    QCOMPARE(requestsTo(QStringLiteral("/staff/tasks")), 1);
    QCOMPARE(requestsTo(QStringLiteral("/staff/notes")), 1);
    QVERIFY(!m_messenger->visible());
    QCOMPARE(shell->outboxRevision(), 1);
    // The quotes section is rebuilt as well, although nothing was queued for it.
    for (const QString &title :
         {QStringLiteral("Tareas"), QStringLiteral("Notas"), QStringLiteral("Presupuestos")})
        QVERIFY2(shell->bodyOf(title) != before[title].data(), qPrintable(title));
    QCOMPARE(shell->bodyOf(QStringLiteral("Tickets")), before[QStringLiteral("Tickets")].data());
    QCOMPARE(shell->bodyOf(QStringLiteral("Inicio")) != before[QStringLiteral("Inicio")].data(),
             dashboardSelected);
    // The identity carries a number behind the section key, here 1 after the first replay.
    QCOMPARE(shell->bodyOf(QStringLiteral("Tareas"))->identity(), QStringLiteral("tasks_1"));
    // Three rebuilt data sections, and a fourth body when the dashboard was selected.
    QCOMPARE(shell->bodiesCreated(), created + (dashboardSelected ? 4 : 3));
    // Replaced bodies are deleted through the event queue. Delivering those events now lets the
    // QPointer below turn null within the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!before[QStringLiteral("Tareas")]);
}

void HomeScreenTest::nothingToReplayChangesNothing()
{
    scriptOnline();
    HomeScreen *shell = open(fullCapabilities());
    waitForModules(shell);
    shell->selectResource(QStringLiteral("tasks"));
    shell->selectResource(QStringLiteral("dashboard"));
    HomeSectionBody *dashboard = shell->bodyOf(QStringLiteral("Inicio"));
    HomeSectionBody *tasks = shell->bodyOf(QStringLiteral("Tareas"));
    const int created = shell->bodiesCreated();
    syncWait(shell->recoverConnection());
    // Opening online loads the modules but does not ask for the profile, so this one request comes
    // from the check.
    QCOMPARE(requestsTo(mePath), 1);
    QVERIFY(!m_messenger->visible());
    QCOMPARE(shell->outboxRevision(), 0);
    QCOMPARE(shell->dataRevision(), 0);
    QCOMPARE(shell->dashboardRevision(), 0);
    QCOMPARE(shell->bodiesCreated(), created);
    QCOMPARE(shell->bodyOf(QStringLiteral("Inicio")), dashboard);
    QCOMPARE(shell->bodyOf(QStringLiteral("Tareas")), tasks);
    // Announced, the same check says the connection is fine.
    syncWait(shell->recoverConnection(true));
    QCOMPARE(m_messenger->text(), QStringLiteral("La conexión con el CRM está activa."));
}

void HomeScreenTest::unreachableCheckEntersOfflineSilently()
{
    scriptOnline();
    // A 503 is an answer, yet it counts as unreachable and switches to offline mode. A 403 keeps
    // the mode and a 401 ends the session, as the tests below show.
    m_fake.on("GET", mePath, FakeResponse::json({{"message", "Mantenimiento"}}, 503));
    HomeScreen *shell = open(Json::object());
    waitForModules(shell);
    QVERIFY(!shell->showsConnectionButton());
    syncWait(shell->recoverConnection());
    QVERIFY(shell->offline());
    QVERIFY(shell->showsConnectionButton());
    QCOMPARE(shell->connectionButtonTooltip(), QStringLiteral("Reintentar conexión"));
    QCOMPARE(shell->connectionText(), QStringLiteral("Modo sin conexión"));
    QCOMPARE(shell->connectionColor(), QColor(0xC5, 0x8B, 0x27));
    QVERIFY(!shell->outboxStatus()->online());
    // The check was not announced, so neither the change of mode nor the server's text is shown as
    // a message.
    QVERIFY(!m_messenger->visible());
}

void HomeScreenTest::announcedRetryWhileUnreachable()
{
    // Set before open(), because session() copies it into the saved session. No answer is
    // scripted, since the connection itself is refused.
    m_base = FakeCrm::refusedBaseUrl();
    HomeScreen *shell = open(Json::object(), true);
    QSignalSpy checked(shell, &HomeScreen::checkFinished);
    shell->retryConnection();
    // Already set when retryConnection() returns, so the button changes before any answer is
    // there.
    QVERIFY(shell->checkingAnnounced());
    QCOMPARE(shell->connectionButtonTooltip(), QStringLiteral("Comprobando conexión"));
    // A second tap while the check runs does nothing.
    shell->retryConnection();
    QVERIFY(checked.wait(10000));
    // Gives a second check, had the second tap started one, time to end and be counted.
    QTest::qWait(50);
    QCOMPARE(checked.count(), 1);
    QVERIFY(shell->offline());
    QVERIFY(!shell->checkingAnnounced());
    QCOMPARE(m_messenger->text(),
             QStringLiteral("El CRM sigue sin conexión. Puedes continuar con los datos guardados."));
    // One tap, one message: nothing is queued behind the one on display.
    QCOMPARE(m_messenger->waitingCount(), 0);
}

void HomeScreenTest::forbiddenKeepsTheMode_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("announce");
    QTest::newRow("online, timer") << false << false;
    QTest::newRow("online, announced") << false << true;
    QTest::newRow("offline, announced") << true << true;
}

void HomeScreenTest::forbiddenKeepsTheMode()
{
    QFETCH(bool, offline);
    QFETCH(bool, announce);
    scriptOnline();
    HomeScreen *shell = open(Json::object(), offline);
    if (!offline)
        waitForModules(shell);
    // Scripted after the shell has opened, so the refusal meets just the check below.
    m_fake.on("GET", mePath, FakeResponse::json({{"message", "Tu usuario está desactivado."}}, 403));
    syncWait(shell->recoverConnection(announce));
    // The server was reached and refused the account, which says nothing about the connection. An
    // online shell stays online, an offline one stays offline, and the session is not ended.
    QCOMPARE(shell->offline(), offline);
    // The server's own text appears when the user asked for the check and is swallowed when the
    // timer did.
    QCOMPARE(m_messenger->visible(), announce);
    if (announce)
        QCOMPARE(m_messenger->text(), QStringLiteral("Tu usuario está desactivado."));
    QVERIFY(!shell->checkingAnnounced());
    QCOMPARE(m_logins.size(), std::size_t(0));
}

void HomeScreenTest::unauthorizedEndsOnLoginOnce()
{
    scriptOnline();
    HomeScreen *shell = open(fullCapabilities());
    waitForModules(shell);
    QPointer<HomeScreen> guard(shell);
    // Copied, because the shell may be gone when the same session is reported again below.
    const SessionData own = shell->session();
    m_fake.on("GET", mePath, FakeResponse::json({{"message", "Token caducado"}}, 401));
    m_fake.on("POST", beatPath, FakeResponse::json({{"message", "Token caducado"}}, 401));
    m_storage->delay = 30ms; // the exit is still clearing while more 401s arrive
    syncWait(shell->recoverConnection(true));
    // A second report of the same expiry on top of the check's 401. The exit under way has to
    // absorb it, or the login page would open twice.
    SessionRecoveryCoordinator::notify(own);
    QTRY_COMPARE(m_logins.size(), std::size_t(1));
    QTest::qWait(100);
    // An equal session reported once the login page is up. The shell has left by then, so the
    // count must stay at 1.
    SessionRecoveryCoordinator::notify(session(fullCapabilities()));
    QTest::qWait(50);
    QCOMPARE(m_logins.size(), std::size_t(1));
    QCOMPARE(m_logins.front(), std::optional<QString>(HomeScreen::expiredMessage()));
    QCOMPARE(m_navigator->depth(), 1);
    // The login page comes without a model, so null here means that it has replaced the shell.
    QCOMPARE(m_navigator->topModel(), nullptr);
    // The check itself said nothing.
    QVERIFY(!m_messenger->visible());
    QVERIFY(!m_storage->values.contains(SessionStore::secureKey(QStringLiteral("dest-1"))));
    // The shell is deleted through the event queue; delivering the deletion now lets the guard
    // show that nothing keeps it alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);
}

void HomeScreenTest::sessionEndTakesItsMessages_data()
{
    QTest::addColumn<bool>("expires");
    QTest::newRow("sign-out") << false;
    QTest::newRow("expiry") << true;
}

void HomeScreenTest::sessionEndTakesItsMessages()
{
    QFETCH(bool, expires);
    scriptOnline();
    HomeScreen *shell = open(fullCapabilities());
    waitForModules(shell);
    // The first message is the shell's own kind, the second one carries an action, and both belong
    // to the session. The third is flagged to outlive it, and it alone may remain.
    m_messenger->showMessage(QStringLiteral("Tarea completada: Llamar a Marta"));
    m_messenger->showSnackBar(
        {QStringLiteral("Bad Gateway"), QStringLiteral("Reintentar"), [] {}, std::nullopt});
    SnackBar notice{QStringLiteral("Hay una nueva versión"), QStringLiteral("Actualizar"), [] {},
                    std::nullopt};
    notice.outlivesSession = true;
    m_messenger->showSnackBar(notice);
    // Both exits have to clean up alike. The expiry is awaited here, while logout() returns at
    // once, so the login entry is waited for below.
    if (expires)
        syncWait(shell->handleSessionExpired(shell->session()));
    else
        shell->logout();
    QTRY_COMPARE(m_logins.size(), std::size_t(1));
    // The next person at the device reads none of it; the update notice is the device's own.
    QCOMPARE(m_messenger->text(), QStringLiteral("Hay una nueva versión"));
    QCOMPARE(m_messenger->waitingCount(), 0);
}

void HomeScreenTest::expiryOfAnotherSessionIsIgnored()
{
    scriptOnline();
    HomeScreen *shell = open(Json::object(), true);
    SessionData other = shell->session();
    // Same destination with another token, and after that the same token with another destination.
    // An expiry counts only when both match the shell's session.
    other.accessToken = QStringLiteral("tok-old");
    syncWait(shell->handleSessionExpired(other));
    other = shell->session();
    other.destinationId = QStringLiteral("dest-2");
    syncWait(shell->handleSessionExpired(other));
    QVERIFY(m_logins.empty());
    QVERIFY(!shell->leaving());
    QVERIFY(m_storage->values.contains(SessionStore::secureKey(QStringLiteral("dest-1"))));
}

void HomeScreenTest::checkAfterSignOutRunsNothing()
{
    scriptOnline();
    HomeScreen *shell = open(fullCapabilities());
    waitForModules(shell);
    QPointer<HomeScreen> guard(shell);
    const MutationOutbox outbox(m_storage, m_clock);
    // Gives the check something to replay, so the zero task requests at the end mean that it was
    // stopped and not that there was nothing to send.
    syncWait(outbox.enqueue(shell->session(), {{"title", "Llamar"}}, QStringLiteral("/staff/tasks"), QString()));
    // The beat sent on opening has to arrive first, otherwise it could be mistaken for one sent
    // after the sign-out.
    QTRY_COMPARE(requestsTo(beatPath), 1);
    // The delay keeps the check open long enough to sign out in the middle of it.
    m_fake.on("GET", mePath, FakeResponse::json({{"data", {{"id", 7}}}}).afterHeaders(300ms));
    m_fake.on("POST", QStringLiteral("/staff/tasks"), FakeResponse::json({{"data", {{"id", 11}}}}, 201));
    shell->retryConnection();
    // The request must have reached the server before the sign-out, or the test would end a check
    // that never started.
    QTRY_COMPARE(requestsTo(mePath), 1);
    shell->logout();
    QTRY_COMPARE(m_logins.size(), std::size_t(1));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);
    // The profile answers 200 after the shell is gone: no replay, no beat, no message.
    QTest::qWait(500);
    // The 500 ms wait is longer than the 300 ms delay, so the late answer has had time to arrive
    // and do damage.
    QCOMPARE(requestsTo(QStringLiteral("/staff/tasks")), 0);
    QCOMPARE(requestsTo(beatPath), 1);
    QVERIFY(!m_messenger->visible());
}

void HomeScreenTest::timerTickDuringExitStartsNothing()
{
    scriptOnline();
    HomeScreenTiming timing = slowTiming();
    timing.checkInterval = 100ms;
    HomeScreen *shell = open(Json::object(), false, timing);
    waitForModules(shell);
    QSignalSpy checked(shell, &HomeScreen::checkFinished);
    // One finished check proves that the timer runs. The count is taken right after it, with no
    // event loop in between.
    QVERIFY(checked.wait(5000));
    const int checks = requestsTo(mePath);
    // With a tick each 100 ms, about four fall into a removal that takes 400 ms.
    m_storage->delay = 400ms; // the exit is still clearing the session while the timer ticks
    shell->logout();
    // Set before logout() returns, so a tick during the removal already finds the shell leaving.
    QVERIFY(shell->leaving());
    QTRY_COMPARE_WITH_TIMEOUT(m_logins.size(), std::size_t(1), 5000);
    QCOMPARE(requestsTo(mePath), checks);
}

void HomeScreenTest::backKey_data()
{
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<bool>("leaves");
    // The gap has to be under 2000 ms: 1999 leaves, 2000 asks again. A clock set back gives a
    // negative gap, which is not taken for a quick second press.
    QTest::newRow("within 2 s") << 1999 << true;
    QTest::newRow("exactly 2 s") << 2000 << false;
    QTest::newRow("clock set back") << -500 << false;
}

// Walks down the order in which the back key is used up: it closes the drawer, then returns to
// home, then asks for a second press, and just then may leave the application.
void HomeScreenTest::backKey()
{
    QFETCH(int, gapMs);
    QFETCH(bool, leaves);
    scriptOnline();
    HomeScreen *shell = open(fullCapabilities(), true);
    shell->openDrawer();
    QVERIFY(shell->handleBack());
    QVERIFY(!shell->drawerOpen());
    QVERIFY(!m_messenger->visible());

    shell->selectResource(QStringLiteral("tasks"));
    QVERIFY(shell->handleBack());
    QCOMPARE(shell->title(), QStringLiteral("Inicio"));
    QCOMPARE(m_messenger->text(), QStringLiteral("Has vuelto a Inicio."));

    // The press that returned to home does not count as the first of the two, so this one still
    // only asks.
    QVERIFY(shell->handleBack());
    QCOMPARE(m_messenger->text(), QStringLiteral("Pulsa atrás de nuevo para salir."));
    // Removes the question, so that a message visible after the next press must be a new one.
    m_messenger->clearSnackBars();
    // Moves the fixed clock instead of waiting, which makes the 1 ms between the first two rows
    // exact.
    m_clock->advance(gapMs);
    QVERIFY(shell->handleBack());
    QCOMPARE(m_app->leftApplication, leaves ? 1 : 0);
    QCOMPARE(m_messenger->visible(), !leaves);
    if (!leaves)
        QCOMPARE(m_messenger->text(), QStringLiteral("Pulsa atrás de nuevo para salir."));
    // The shell stays on top in each row: leaving the application is not a navigation.
    QCOMPARE(m_navigator->topModel(), shell);
}

void HomeScreenTest::backgroundStopsChecksAndBeats()
{
    scriptOnline();
    // The app goes to the background while a connection check is on its way, as on a machine
    // too slow to end one within its interval: its online result comes in the background.
    m_fake.onHandler("GET", mePath, [this](const RecordedRequest &) {
        // Runs while the fake is answering the profile request, so the app is in the background
        // before the shell sees the result.
        m_lifecycle->setResumed(false);
        return FakeResponse::json({{"data", {{"id", 7}}}});
    });
    HomeScreenTiming timing;
    // Both periods are short, so a timer left running would show within the wait at the end.
    timing.checkInterval = 100ms;
    timing.presenceInterval = 100ms;
    HomeScreen *shell = open(Json::object(), false, timing);
    // The shell does not hand the service out, but it is a child object, and its isSending() is
    // needed to know when the last beat has ended.
    auto *presence = shell->findChild<MobilePresenceService *>();
    QVERIFY(presence);
    QTRY_VERIFY_WITH_TIMEOUT(!shell->monitoring(), 20000);
    // Whatever was on its way when the app went ends, the check's result included.
    QTRY_VERIFY_WITH_TIMEOUT(!shell->checking() && !presence->isSending(), 20000);
    // Counted after everything under way has ended, so a late arrival can't pass for a new
    // request.
    const int checks = requestsTo(mePath);
    const std::size_t beats = m_fake.operationsTo(beatPath).size();
    QTest::qWait(600); // six periods of each
    QCOMPARE(requestsTo(mePath), checks);
    QCOMPARE(m_fake.operationsTo(beatPath).size(), beats);
}

void HomeScreenTest::resumeChecksAndBeatsAtOnce()
{
    scriptOnline();
    HomeScreen *shell = open(Json::object());
    waitForModules(shell);
    // Waits for the beat sent on opening, so the second one below must come from the return to the
    // foreground.
    QTRY_COMPARE(requestsTo(beatPath), 1);
    m_lifecycle->setResumed(false);
    QTest::qWait(50);
    QSignalSpy checked(shell, &HomeScreen::checkFinished);
    // The intervals are a minute long, so a check and a beat within seconds come from the resume
    // and not from a timer.
    m_lifecycle->setResumed(true);
    QVERIFY(shell->monitoring());
    QVERIFY(checked.wait(5000));
    QCOMPARE(requestsTo(mePath), 1);
    QTRY_VERIFY(requestsTo(beatPath) >= 2);
}

void HomeScreenTest::signOutWithFailingClearStaysAndRetries()
{
    scriptOnline();
    // A budget's PDF the session shared.
    const QTemporaryDir temp;
    // Set before open() copies the context, so that the shell clears this folder.
    m_app->context.privateFiles =
        std::make_shared<PrivateTempFolder>(temp.path(), QStringLiteral("vantelia-test"));
    const QString pdf = PrivateTempFolder::writeAtomically(m_app->context.privateFiles->path(),
                                                           QStringLiteral("presupuesto-7.pdf"), "%PDF-1.4");
    QVERIFY(QFileInfo::exists(pdf));
    HomeScreen *shell = open(Json::object(), true);
    // A failed sign-out opens no login page to wait for, so the end of the shell's task is what
    // tells that the attempt is over.
    QSignalSpy finished(shell->tasks(), &ScreenTasks::settled);
    m_storage->failRemoves = true;
    shell->logout();
    QTRY_COMPARE(finished.count(), 1);
    // Leaving is taken back after the failure; otherwise the shell would stay blocked and the
    // second attempt below could not start.
    QVERIFY(!shell->leaving());
    QVERIFY(m_logins.empty());
    QCOMPARE(m_messenger->text(), QStringLiteral("No se pudo borrar la sesión local. Inténtalo de nuevo."));
    QCOMPARE(m_navigator->topModel(), shell);
    // The session is still in use, so its expiry must still be handled.
    QVERIFY(SessionRecoveryCoordinator::hasHandler());
    // The files are kept as long as the session is: they go with a sign-out that succeeds.
    QVERIFY(QFileInfo::exists(pdf));

    m_storage->failRemoves = false;
    shell->logout();
    QTRY_COMPARE(m_logins.size(), std::size_t(1));
    // A wanted sign-out hands the login page no message, unlike an expiry, which passes
    // expiredMessage().
    QCOMPARE(m_logins.front(), std::nullopt);
    QVERIFY(!m_storage->values.contains(SessionStore::secureKey(QStringLiteral("dest-1"))));
    // The next person at the device finds none of the session's files.
    QVERIFY(!QFileInfo::exists(pdf));
    // The handler is released by the exit itself, ahead of the teardown in cleanup().
    QVERIFY(!SessionRecoveryCoordinator::hasHandler());
    // Sign-out makes no server call.
    QCOMPARE(requestsTo(mePath), 0);
}

// The classes with Q_OBJECT are defined in this source file, so their generated code is included
// below, after the definitions.
QTEST_MAIN(HomeScreenTest)
#include "home_screen_test.moc"
