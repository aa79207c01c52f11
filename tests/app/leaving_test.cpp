/*
 * Runs the whole app view in one real window against a fake CRM server, then checks what is left
 * on screen, in memory and in storage after a session ends or a back arrow is pressed twice. The
 * context and the root view are built once, and the view's navigator and hosts are put into the
 * context, so screens and tests work through the same objects. Each data row then gets its own
 * base URL, session and token from a shared counter, and cleanup empties the hosts and the page
 * stack before the next row.
 */
#include "app/brivanta_mobile_app.h"
#include "core/network/crm_api.h"
#include "core/presentation/app_appearance.h"
#include "core/presentation/dialog_file_picker.h"
#include "core/services/session_store.h"
#include "feature_routes.h"
#include "features/auth/login_screen.h"
#include "features/chat/topic_screen.h"
#include "features/home/home_screen.h"
#include "features/portal/portal_home_screen.h"
#include "features/portal/portal_meetings_screen.h"
#include "features/portal/portal_tickets_screen.h"
#include "features/records/read_only_record_detail_screen.h"
#include "features/work_reports/route_detail_screen.h"
#include "features/workshop/workshop_order_screen.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"

#include <QQuickItem>
#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

Json staffCapabilities()
{
    Json capabilities = Json::object();
    for (const char *resource : {"tasks", "notes", "clients", "proposals"})
        capabilities[resource] = {{"read", true}, {"create", true}, {"write", true}};
    return capabilities;
}

// A single meeting, so the portal rows have one card to click.
const char meetingsAnswer[] = R"({"data":{"items":[
    {"title":"Revisión trimestral del contrato","start_at":"2026-12-18 10:00","end_at":"2026-12-18 11:00","location":"Oficina central, sala 2"}]}})";

// The file dialog as an attachment field opens it; whatever it ends with is the test's own.
QCoro::Task<std::optional<std::any>> pickFiles(std::shared_ptr<FilePicker> picker)
{
    // The picker is taken by value, so the coroutine keeps it alive while it is suspended. An
    // exception becomes nullopt, so the task ends normally however the dialog is closed, and its
    // result type fits m_shown.
    try {
        auto picked = picker->pickFiles({});
        QStringList files = co_await std::move(picked);
        co_return std::any(std::move(files));
    } catch (...) {
        co_return std::nullopt;
    }
}

// Installed only after a home has loaded with good answers, so the session ends at a moment the
// row chooses.
FakeResponse unauthorized()
{
    return FakeResponse::json({{"message", "Token caducado"}}, 401);
}

} // namespace

/// What a user leaves on the real window stays left. When a session ends (the connection check
/// or any request meets a 401, or the user signs out, staff or portal) the sign-in screen is all
/// that shows: no sheet, dialog, picker, menu or drawer of the last session stays over it. And a
/// page's back arrow pressed again from the keyboard while the page animates out closes nothing
/// more: the page below stays.
class LeavingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // Qt Test pairs a slot with its _data slot by name and runs it once per row, with init and
    // cleanup around each row.
    void sessionEndLeavesOnlyTheSignIn_data();
    void sessionEndLeavesOnlyTheSignIn();
    void backPressedAgainKeepsThePageBelow_data();
    void backPressedAgainKeepsThePageBelow();

private:
    [[nodiscard]] QQuickWindow *window() const { return m_view->window(); }
    [[nodiscard]] QQuickItem *item(const QString &name) const
    {
        return findInput(window()->contentItem(), name);
    }
    // A missing item counts as not shown, so this can be polled before the page exists. The width
    // test rejects an item that is visible but not yet laid out.
    [[nodiscard]] bool shown(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found != nullptr && found->isVisible() && found->width() > 0;
    }
    [[nodiscard]] UiStep click(const QString &name) const { return clickNamed(window(), name); }
    /// The root stack animates a page in or out.
    [[nodiscard]] bool stackBusy() const
    {
        return findItem(window()->contentItem(), QStringLiteral("rootStack"))->property("busy").toBool();
    }
    /// The top sheet stands on the window's bottom edge.
    [[nodiscard]] bool risen() const
    {
        // In the 860 high window a sheet 600 high has risen once its y is 260. While it slides the
        // sum differs, and the fuzzy comparison absorbs rounding.
        const QQuickItem *sheet = findItem(window()->contentItem(), QStringLiteral("sheetPanel"));
        return sheet != nullptr && qFuzzyCompare(sheet->y() + sheet->height(), qreal(window()->height()));
    }
    /// Popups shown over the window: menus, drop-down lists, the toolkit's file dialog.
    [[nodiscard]] int shownPopups() const;
    [[nodiscard]] SessionData session(const QString &audience) const;
    [[nodiscard]] NavigatorPage screen(const QString &name, const SessionData &session) const;

    FakeCrm m_fake;
    // AppAppearance gets a plain pointer to this, which cleanupTestCase takes back before the
    // object is destroyed.
    FakeSystemTheme m_system{false};
    std::unique_ptr<TestAppContext> m_app;
    // Built with a raw pointer to the lifecycle inside m_app, so it must be destroyed first. The
    // declaration order ensures that, and cleanupTestCase resets the two in the same order.
    std::unique_ptr<BrivantaMobileApp> m_view;
    QString m_base;
    // Raised by each init. In the third row the base URL ends in /l3, the token is tok-3 and the
    // destination is d3.
    int m_counter = 0;
    /// The sheets and dialogs the test opened, each until it closes.
    std::vector<QCoro::Task<std::optional<std::any>>> m_shown;
};

void LeavingTest::initTestCase()
{
    initialiseToolkit();
    AppAppearance::instance().setSystemTheme(&m_system);
    CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms});
    refuseUpdateChecks();

    // A fixed moment, so results do not depend on the real date. The meeting in meetingsAnswer
    // starts two days later.
    m_app = std::make_unique<TestAppContext>(QDateTime(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC));
    m_view = std::make_unique<BrivantaMobileApp>(m_app->lifecycle.get());
    // A failure here ends initTestCase, and Qt Test then runs none of the rows.
    QVERIFY2(window() != nullptr, qPrintable(m_view->errorText()));
    // The screens work through the root view's own navigator and hosts, with the app's routes.
    AppContext &context = m_app->context;
    context.navigator = m_view->root().navigator();
    context.sheets = m_view->root().sheets();
    context.dialogs = m_view->root().dialogs();
    context.messenger = m_view->root().messenger();
    // The picker opens on the root view's dialog host, which is why the file dialog row can wait
    // for a dialog depth of 1.
    context.filePicker = std::make_shared<DialogFilePicker>(m_view->root().dialogs());
    installFeatureRoutes(context);
    window()->resize(412, 860);
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window())); // the keys reach it
}

void LeavingTest::init()
{
    m_fake.reset();
    // A new path per row, /l1 and then /l2, keeps a late request from an earlier row's screens
    // apart from the current row's.
    m_base = m_fake.baseUrl() + QStringLiteral("/l%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
}

void LeavingTest::cleanup()
{
    // This also runs after a row that failed halfway, so it cannot rely on anything having been
    // closed already.
    m_view->root().dialogs()->closeAll();
    m_view->root().sheets()->closeAll();
    m_view->root().messenger()->clearSnackBars();
    m_view->root().navigator()->replaceAll({BrivantaMobileApp::placeholderPageSource(), nullptr});
    // Runs the event loop so that closing, deferred deletion and the waiting tasks can finish
    // before their handles are dropped.
    QTest::qWait(50);
    m_shown.clear();
}

void LeavingTest::cleanupTestCase()
{
    QTest::qWait(100);
    m_view.reset();
    m_app.reset();
    AppAppearance::instance().setSystemTheme(nullptr);
}

// Counts the visible children of the toolkit's overlay, leaving out those that belong to the
// current page. Without an overlay the result is -1, which fails both the "more than 0" and the
// "exactly 0" checks instead of passing for "no popups".
int LeavingTest::shownPopups() const
{
    const QQuickItem *overlay = nullptr;
    for (const QQuickItem *child : window()->contentItem()->childItems()) {
        // The overlay's class is private to Qt Quick Controls, so it is recognised by its name.
        if (qstrcmp(child->metaObject()->className(), "QQuickOverlay") == 0)
            overlay = child;
    }
    if (overlay == nullptr)
        return -1;
    // The page on top may show its own (a tooltip under the pointer).
    const QQuickItem *stack = findItem(window()->contentItem(), QStringLiteral("rootStack"));
    const auto *page = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
    int shown = 0;
    for (const QQuickItem *child : overlay->childItems()) {
        if (!child->isVisible() || child->opacity() <= 0)
            continue;
        // The overlay child is the popup's visual item, and its QObject parent is the popup. The
        // popup's own "parent" property is the item it is attached to. A popup attached to the
        // page or to something inside it is skipped; one without a known anchor is counted.
        const QObject *popup = child->parent();
        const auto *anchor = popup ? popup->property("parent").value<QQuickItem *>() : nullptr;
        if (page != nullptr && anchor != nullptr && (anchor == page || page->isAncestorOf(anchor)))
            continue;
        ++shown;
    }
    return shown;
}

SessionData LeavingTest::session(const QString &audience) const
{
    SessionData s;
    s.destinationId = QStringLiteral("d%1").arg(m_counter);
    s.crmUrl = m_base;
    s.email = QStringLiteral("ana@acme.es");
    s.displayName = QStringLiteral("Ana Pérez");
    s.accessToken = QStringLiteral("tok-%1").arg(m_counter);
    s.audience = audience;
    // The same id that the /staff/auth/me answer gives.
    s.userId = 7;
    s.capabilities = audience == QLatin1String("staff") ? staffCapabilities() : Json::object();
    return s;
}

void LeavingTest::sessionEndLeavesOnlyTheSignIn_data()
{
    // The test matches these values as plain strings. A layers value starting with "sheet" first
    // opens the task sheet, and "signOutEntry" opens the account menu as "accountMenu" does, but
    // then leaves through its entry.
    QTest::addColumn<QString>("audience");
    // What is open when the session ends.
    QTest::addColumn<QString>("layers");
    // "check": the connection check meets a 401; "request": a screen's request does;
    // "signOut": the user signs out.
    QTest::addColumn<QString>("end");
    QTest::newRow("staff: task sheet and its date picker, check refused")
        << "staff" << "sheetAndDatePicker" << "check";
    QTest::newRow("staff: task sheet and its drop-down, check refused")
        << "staff" << "sheetAndDropDown" << "check";
    QTest::newRow("staff: task sheet and the file dialog, check refused")
        << "staff" << "sheetAndFileDialog" << "check";
    QTest::newRow("staff: drawer, check refused") << "staff" << "drawer" << "check";
    QTest::newRow("staff: account menu, check refused") << "staff" << "accountMenu" << "check";
    QTest::newRow("staff: task sheet and its date picker, sign-out")
        << "staff" << "sheetAndDatePicker" << "signOut";
    QTest::newRow("staff: sign-out from the account menu") << "staff" << "signOutEntry" << "signOut";
    QTest::newRow("portal: meeting sheet, request refused") << "portal" << "meetingSheet" << "request";
    QTest::newRow("portal: meeting sheet, sign-out") << "portal" << "meetingSheet" << "signOut";
}

void LeavingTest::sessionEndLeavesOnlyTheSignIn()
{
    QFETCH(QString, audience);
    QFETCH(QString, layers);
    QFETCH(QString, end);
    Navigator *navigator = m_view->root().navigator();
    SheetHost *sheets = m_view->root().sheets();
    DialogHost *dialogs = m_view->root().dialogs();
    const SessionData own = session(audience);
    // Stored first, because the last check expects this entry to be gone and would prove nothing
    // had it never been there.
    syncWait(SessionStore(m_app->storage, m_app->preferences).save(own));

    // These turn null when their objects are destroyed, which is how the end of the test sees that
    // the models are gone.
    QPointer<QObject> home;
    QPointer<QObject> sheet;
    if (audience == QLatin1String("staff")) {
        m_fake.on("GET", "/staff/auth/me", FakeResponse::json({{"data", {{"id", 7}}}}));
        m_fake.on("POST", "/staff/auth/heartbeat", FakeResponse::json(Json::object()));
        m_fake.on("GET", "/staff/modules", FakeResponse::json({{"items", Json::array()}}));
        HomeScreenTiming timing;
        // Short, so a check row meets the 401 soon after it replaces the good answer.
        timing.checkInterval = 300ms;
        timing.presenceInterval = 60s;
        auto *shell = new HomeScreen(m_app->context, own, false, timing);
        home = shell;
        navigator->replaceAll({HomeScreen::pageSource(), shell});
        QTRY_VERIFY(shown(QStringLiteral("drawerButton")));
        if (layers.startsWith(QLatin1String("sheet"))) {
            ModalRequest request = m_app->context.routes.taskCreateSheet(own, std::nullopt, std::nullopt);
            // Taken before the request is moved into the host.
            sheet = request.model;
            m_shown.push_back(sheets->showForResult(std::move(request)));
            QTRY_VERIFY(shown(QStringLiteral("dueButton")));
            // A click aimed at a field of a sheet that is still moving could miss it.
            QTRY_VERIFY(risen());
        }
        if (layers == QLatin1String("sheetAndDatePicker")) {
            UI_VERIFY(click(QStringLiteral("dueButton")));
            // The date picker is a dialog on the dialog host, so depth shows it. The priority list
            // below is a toolkit popup and shows only in shownPopups().
            QTRY_COMPARE(dialogs->depth(), 1);
            QTRY_VERIFY(shown(QStringLiteral("dialogContent")));
        } else if (layers == QLatin1String("sheetAndDropDown")) {
            UI_VERIFY(click(QStringLiteral("priorityField")));
            QTRY_VERIFY(shownPopups() > 0);
        } else if (layers == QLatin1String("sheetAndFileDialog")) {
            m_shown.push_back(pickFiles(m_app->context.filePicker));
            QTRY_COMPARE(dialogs->depth(), 1);
            QTRY_VERIFY(shownPopups() > 0);
        } else if (layers == QLatin1String("drawer")) {
            UI_VERIFY(click(QStringLiteral("drawerButton")));
            // The panel has slid in completely once its x is 0.
            QTRY_VERIFY(shown(QStringLiteral("drawerPanel")) && item(QStringLiteral("drawerPanel"))->x() == 0);
        } else if (layers == QLatin1String("accountMenu") || layers == QLatin1String("signOutEntry")) {
            UI_VERIFY(click(QStringLiteral("accountButton")));
            // A menu is a popup and not a QQuickItem, so the item lookup cannot find it.
            const QObject *menu = window()->findChild<QObject *>(QStringLiteral("accountMenu"));
            QVERIFY(menu);
            QTRY_VERIFY(menu->property("opened").toBool());
        }
        if (end == QLatin1String("check")) {
            m_fake.on("GET", "/staff/auth/me", unauthorized());
            m_fake.on("POST", "/staff/auth/heartbeat", unauthorized());
        } else if (layers == QLatin1String("signOutEntry")) {
            UI_VERIFY(click(QStringLiteral("logoutEntry")));
        } else {
            // The way out while a sheet is open (its own buttons cover the shell's).
            shell->logout();
        }
    } else {
        m_fake.on("GET", "/portal/summary", FakeResponse::json({{"data", Json::object()}}));
        m_fake.on("GET", "/portal/meetings", FakeResponse::raw(200, "application/json", meetingsAnswer));
        auto *portal = new PortalHomeScreen(m_app->context, own);
        home = portal;
        navigator->replaceAll({PortalHomeScreen::pageSource(), portal});
        QTRY_VERIFY(shown(QStringLiteral("signOutAction")));
        portal->openMeetingsScreen();
        // openMeetingsScreen() puts the new page on top of the stack, so its model is read from
        // there.
        auto *meetings = qobject_cast<PortalMeetingsScreen *>(navigator->topModel());
        QVERIFY(meetings);
        QTRY_VERIFY(shown(QStringLiteral("meetingCard")));
        QTRY_VERIFY(!stackBusy());
        UI_VERIFY(click(QStringLiteral("meetingCard")));
        QTRY_COMPARE(sheets->depth(), 1);
        // The screen opened this sheet itself, so there is no request to take the model from.
        sheet = sheets->topModel();
        QTRY_VERIFY(shown(QStringLiteral("sheetTitle")));
        if (end == QLatin1String("request")) {
            m_fake.on("GET", "/portal/meetings", unauthorized());
            // The card came from the earlier 200 answer; this new request is the one that meets
            // the 401.
            meetings->refresh();
        } else {
            portal->signOut();
        }
    }

    // The sign-in screen, alone.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginScreen *>(navigator->topModel()), 10000);
    // The sign-in replaced the whole stack, so no page of the old session lies beneath it.
    QCOMPARE(navigator->depth(), 1);
    const auto *login = qobject_cast<LoginScreen *>(navigator->topModel());
    QTRY_VERIFY(shown(QStringLiteral("brandCard")));
    // A chosen sign-out shows no error, while a refused session explains itself with the expiry
    // message.
    QCOMPARE(login->error(), end == QLatin1String("signOut") ? QString() : HomeScreen::expiredMessage());
    // The hosts must already be empty here, whereas the items below may still be animating out and
    // are therefore polled.
    QCOMPARE(sheets->depth(), 0);
    QCOMPARE(dialogs->depth(), 0);
    QTRY_COMPARE(countVisibleItems(window()->contentItem(), QStringLiteral("sheetPanel")), 0);
    QTRY_COMPARE(countVisibleItems(window()->contentItem(), QStringLiteral("dialogContent")), 0);
    QTRY_COMPARE(countVisibleItems(window()->contentItem(), QStringLiteral("drawer")), 0);
    QTRY_COMPARE(shownPopups(), 0);
    // Nothing of the last session is left to send with its token: the sheet and the home are gone.
    QTRY_VERIFY(!sheet);
    QTRY_VERIFY(!home);
    QVERIFY(!m_app->storage->values.contains(SessionStore::secureKey(own.destinationId)));
}

// Pairs a page source with a new model for the named screen. Any name not matched, such as
// "recordDetail", falls through to the read-only record at the end.
NavigatorPage LeavingTest::screen(const QString &name, const SessionData &session) const
{
    const AppContext &context = m_app->context;
    if (name == QLatin1String("topic")) {
        ChatTopic topic;
        topic.id = 5;
        return {TopicScreen::pageSource(), new TopicScreen(context, session, topic, true)};
    }
    if (name == QLatin1String("portalTickets"))
        return {PortalTicketsScreen::pageSource(), new PortalTicketsScreen(context, session)};
    if (name == QLatin1String("routeDetail"))
        return {RouteDetailScreen::pageSource(),
                new RouteDetailScreen(context, session, QStringLiteral("rutas"), 3, std::nullopt)};
    if (name == QLatin1String("workshopOrder"))
        return {WorkshopOrderScreen::pageSource(),
                new WorkshopOrderScreen(context, session, QStringLiteral("taller"), 4, std::nullopt)};
    return {ReadOnlyRecordDetailScreen::pageSource(),
            new ReadOnlyRecordDetailScreen(context, session, QStringLiteral("/staff/clients/1"),
                                           QStringLiteral("Cliente"), QStringLiteral("person"),
                                           Json{{"id", 1}, {"name", "Ana Ruiz"}})};
}

void LeavingTest::backPressedAgainKeepsThePageBelow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("audience");
    QTest::newRow("chat topic") << "topic" << "staff";
    QTest::newRow("portal tickets") << "portalTickets" << "portal";
    QTest::newRow("route detail") << "routeDetail" << "staff";
    QTest::newRow("workshop order") << "workshopOrder" << "staff";
    QTest::newRow("record detail") << "recordDetail" << "staff";
}

void LeavingTest::backPressedAgainKeepsThePageBelow()
{
    QFETCH(QString, name);
    QFETCH(QString, audience);
    Navigator *navigator = m_view->root().navigator();
    navigator->replaceAll({BrivantaMobileApp::placeholderPageSource(), nullptr});
    // The page below, then the screen over it.
    navigator->open({BrivantaMobileApp::placeholderPageSource(), nullptr});
    navigator->open(screen(name, session(audience)));
    // Two placeholders and the screen. After one correct pop the depth is 2, so a second pop would
    // show as 1.
    QCOMPARE(navigator->depth(), 3);
    QTRY_VERIFY(shown(QStringLiteral("appBarBack")));
    QTRY_VERIFY(!stackBusy());
    // The arrow reached with the keyboard and pressed; while its page animates out, the keys
    // reach the arrow again and press it.
    QQuickItem *arrow = item(QStringLiteral("appBarBack"));
    // Returns at once if the target already has focus. The limit of 40 Tabs turns an unreachable
    // arrow into a failure instead of an endless loop.
    const auto tabTo = [this](QQuickItem *target) {
        for (int tab = 0; tab < 40 && !target->hasActiveFocus(); ++tab)
            QTest::keyClick(window(), Qt::Key_Tab);
        return target->hasActiveFocus();
    };
    QVERIFY2(tabTo(arrow), "Tab reaches the back arrow");
    QTest::keyClick(window(), Qt::Key_Space);
    // The depth drops as soon as the key is handled, while the page item is still on screen. That
    // interval is when the second press must land.
    QCOMPARE(navigator->depth(), 2);
    // Uses the pointer found before the first press, so the target is the leaving page's arrow and
    // not one found afresh.
    QVERIFY2(tabTo(arrow), "Tab reaches the leaving page's arrow");
    QTest::keyClick(window(), Qt::Key_Space);
    QCOMPARE(navigator->depth(), 2);
    QTRY_VERIFY(!stackBusy());
    // Checked again once the stack is idle, in case the second press took effect only after the
    // animation.
    QCOMPARE(navigator->depth(), 2);
}

// Generates main(). The moc output is included after it because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_MAIN(LeavingTest)
#include "leaving_test.moc"
