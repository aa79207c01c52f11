/*
 * Drives the home shell in a real window through clicks, wheel turns, keys and pointer moves, and
 * saves pictures on the way. open() builds the shell over a fake server and, when online, waits
 * for its modules; show() then puts it in a window, and both must succeed before any item is
 * looked up. The tests act on items found by name and check the shell's state behind them. One QML
 * engine serves the whole run, while window and application context are new for each test. Any QML
 * warning raised during a test fails it in cleanup().
 */
#include "core/network/crm_api.h"
#include "features/home/home_screen.h"
#include "home_test_capabilities.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"

#include <algorithm>
#include <cmath>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_HomePlugin)

using namespace test_support;
using namespace std::chrono_literals;

using home_test::fullCapabilities;

namespace {

/// WCAG's relative luminance of an opaque colour.
double luminance(const QColor &colour)
{
    // Turns a gamma-coded channel into linear light: a straight line near black, a power curve
    // above it. 0 stays 0 and 1 stays 1, and the weights below add up to 1, so white has luminance
    // 1.
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

/// WCAG's contrast ratio of two opaque colours, from 1 to 21.
double contrast(const QColor &a, const QColor &b)
{
    // The lighter colour always goes on top, so the order of the arguments makes no difference.
    // White on black is 1.05 / 0.05 = 21, and two equal colours give 1.
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The snack bars, the sheets and the dialogs over the page, in the surface colours.
QQuickItem *findTitled(QQuickItem *item, const QString &name, const QString &title)
{
    // Searches depth first, the starting item included, and returns the first match or null. The
    // title is needed because all drawer tiles share one object name, as do the quick bar's
    // entries.
    if (item->objectName() == name && item->property("title").toString() == title)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findTitled(child, name, title))
            return found;
    }
    return nullptr;
}

} // namespace

/// Renders the home shell under a display server, full and minimal, light and dark, online and
/// offline, with the drawer open, and keeps the pictures for a person to look at.
class HomePageScreenshotTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void fullOnlineLight();
    void minimalOnlineLight();
    void fullOfflineDark();
    void minimalOfflineDark();
    void drawerButtonToolTip_data();
    void drawerButtonToolTip();
    void openDrawerKeepsTheWheelAndTheKeys();
    void checkingConnectionButtonSaysSo();
    void snackBarLeavesTheQuickBarFree();
    // The same two rows, light and dark.
    void quickBarByKeys_data() { drawerButtonToolTip_data(); }
    void quickBarByKeys();

private:
    /// Offline without `tenant`, the shell shows a tenant address it never reaches.
    HomeScreen *open(Json capabilities, bool offline, const QString &tenant = {});
    // False when the window can't be made or the page inside it did not load.
    bool show(HomeScreen *shell);
    // Looks through the window anew at each call and gives null when nothing has that name;
    // m_window must exist.
    QQuickItem *item(const char *name) const
    {
        return findItem(m_window->contentItem(), QLatin1String(name));
    }
    int visible(const char *name) const
    {
        return countVisibleItems(m_window->contentItem(), QLatin1String(name));
    }
    bool shoot(const QString &name);

    FakeCrm m_fake;
    // Declared before the window, so it is destroyed after it.
    QQmlEngine m_engine;
    std::unique_ptr<TestAppContext> m_app;
    std::unique_ptr<QQuickWindow> m_window;
    // Numbers the base addresses, so each shell that talks to the fake server has one of its own.
    int m_counter = 0;
};

// checkingConnectionButtonSaysSo() changes this configuration for its own length and restores
// these same values.
void HomePageScreenshotTest::initTestCase()
{
    prepareToolkit(m_engine);
    CrmApi::configure({FakeCrm::transport(), {1500ms, 1500ms}, 2ms});
    collectQmlWarnings();
}

// Warnings are cleared first, so that cleanup() judges only what this test caused.
void HomePageScreenshotTest::init()
{
    clearQmlWarnings();
    m_app = std::make_unique<TestAppContext>(QDateTime::currentDateTime());
    m_fake.reset();
    m_fake.on("GET", QStringLiteral("/staff/auth/me"), FakeResponse::json({{"data", {{"id", 7}}}}));
    m_fake.on("POST", QStringLiteral("/staff/auth/heartbeat"), FakeResponse::json(Json::object()));
    // Two modules: they are the two drawer tiles that minimalOnlineLight() counts, and "Fichaje"
    // is the one fullOnlineLight() clicks.
    m_fake.on("GET", QStringLiteral("/staff/modules"),
              FakeResponse::json({{"items",
                                   {{{"slug", "fichaje"},
                                     {"title", "Fichaje"},
                                     {"icon", "schedule"},
                                     {"screen_type", "time_clock_v1"}},
                                    {{"slug", "taller"},
                                     {"title", "Taller"},
                                     {"icon", "car_repair"},
                                     {"screen_type", "workshop_v1"}}}}}));
}

// Whatever lies over the page is closed while the window still exists. The window goes before the
// context because its page uses objects the context owns. Warnings are checked last, so those
// raised while tearing down count as well.
void HomePageScreenshotTest::cleanup()
{
    m_app->sheets->closeAll();
    m_app->dialogs->closeAll();
    m_app->messenger->clearSnackBars();
    m_window.reset();
    m_app.reset();
    QVERIFY2(qmlWarnings().isEmpty(), qPrintable(qmlWarnings().join(QLatin1Char('\n'))));
}

// Empty capabilities leave the home entry and the modules. Online it returns null if the modules
// have not loaded within 5 s, so callers check the result; offline there is no such wait and the
// shell is always returned.
HomeScreen *HomePageScreenshotTest::open(Json capabilities, bool offline, const QString &tenant)
{
    AppContext context = m_app->context;
    // Notes stands for any registered section screen: its page is loaded with its model.
    context.routes.sectionScreens[QStringLiteral("NotesTab")] = [](const SectionContext &section) {
        // The model carries its text in its object name: for the section titled "Notas" that is
        // "Pantalla de Notas", which fullOnlineLight() reads back from the page.
        auto *model = new QObject;
        model->setObjectName(QStringLiteral("Pantalla de ") + section.title);
        return NavigatorPage{QUrl(QStringLiteral("qrc:/stand-in/StandInSection.qml")), model};
    };
    SessionData session;
    session.destinationId = QStringLiteral("d1");
    // Offline the shell sends nothing: a tenant address shows how the card reads it.
    session.crmUrl = !tenant.isEmpty() ? tenant
                     : offline       ? QStringLiteral("https://acme.vantelia.cloud")
                                     : m_fake.baseUrl() + QStringLiteral("/s%1").arg(++m_counter);
    session.email = QStringLiteral("ana.perez@acme.es");
    session.accessToken = QStringLiteral("t");
    session.displayName = QStringLiteral("Ana Pérez");
    session.capabilities = std::move(capabilities);
    HomeScreenTiming timing;
    // Far longer than a test lasts, so no timed check cuts in.
    timing.checkInterval = 10min;
    auto *shell = new HomeScreen(std::move(context), std::move(session), offline, timing);
    m_app->navigator->replaceAll({HomeScreen::pageSource(), shell});
    if (!offline) {
        // The event loop has not run since the shell was made, so an answer from the server can't
        // arrive before the spy listens.
        QSignalSpy loaded(shell, &HomeScreen::modulesLoaded);
        if (!loaded.wait(5000))
            return nullptr;
    }
    return shell;
}

// The window gets the context's own sheets, dialogs and messenger, so what a test does to them
// shows over the page.
bool HomePageScreenshotTest::show(HomeScreen *shell)
{
    m_window = createPageWindow(m_engine, screenHostsQml(), HomeScreen::pageSource(), shell,
                                {{QStringLiteral("sheets"), QVariant::fromValue(m_app->sheets.get())},
                                 {QStringLiteral("dialogs"), QVariant::fromValue(m_app->dialogs.get())},
                                 {QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())}});
    if (!m_window)
        return false;
    // A page whose QML failed to load leaves this item empty. The warnings are printed here
    // because the caller sees only false.
    QQuickItem *page = item("page");
    if (!page || !page->property("item").value<QObject *>()) {
        qWarning("%s", qPrintable(qmlWarnings().join(QLatin1Char('\n'))));
        return false;
    }
    return true;
}

bool HomePageScreenshotTest::shoot(const QString &name)
{
    // The drawer slides, the tile reads.
    return saveScreenshot(grabAfter(m_window.get(), 450ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR), name);
}

// Walks one shell through home, a section without a screen, a section with one, the open drawer
// and a module, with a picture at most stops. The order matters, as each step starts from the
// state the last one left.
void HomePageScreenshotTest::fullOnlineLight()
{
    showDark(false);
    HomeScreen *shell = open(fullCapabilities(), false);
    QVERIFY(shell);
    QVERIFY(show(shell));
    QVERIFY(item("quickBar")->isVisible());
    QCOMPARE(visible("quickEntry"), 5);
    QVERIFY(!item("connectionButton")->isVisible());
    QVERIFY(shoot(QStringLiteral("home_full_light_online")));

    shell->selectResource(QStringLiteral("tasks"));
    // No screen is registered for tasks in this context, so the section's empty state is drawn.
    QCOMPARE(visible("sectionBody"), 1);
    QVERIFY(shoot(QStringLiteral("home_full_light_online_tasks")));

    // A registered screen takes the empty state's place, with its own model.
    shell->selectResource(QStringLiteral("notes"));
    // Retried, since the section's page is loaded after the selection.
    QTRY_VERIFY(item("standInSection") && item("standInSection")->isVisible());
    QCOMPARE(item("standInText")->property("text").toString(), QStringLiteral("Pantalla de Notas"));

    shell->openDrawer();
    QVERIFY(item("moreToolsHeading")->isVisible());
    QCOMPARE(visible("drawerTile"), 9);
    QVERIFY(shoot(QStringLiteral("home_full_light_online_drawer")));

    // A tile closes the drawer and shows its section.
    QQuickItem *tile =
        findTitled(item("drawerList"), QStringLiteral("drawerTile"), QStringLiteral("Fichaje"));
    UI_VERIFY(clickItem(m_window.get(), tile));
    QVERIFY(!shell->drawerOpen());
    // The title changes with the section, which shows that the tile did more than close the
    // drawer.
    QCOMPARE(shell->title(), QStringLiteral("Fichaje"));
    QVERIFY(shoot(QStringLiteral("home_full_light_online_module")));
}

// Without capabilities the quick bar has no entries and hides itself.
void HomePageScreenshotTest::minimalOnlineLight()
{
    showDark(false);
    HomeScreen *shell = open(Json::object(), false);
    QVERIFY(shell);
    QVERIFY(show(shell));
    QVERIFY(!item("quickBar")->isVisible());
    QVERIFY(shoot(QStringLiteral("home_minimal_light_online")));
    shell->openDrawer();
    // Modules are always visible; with none of them only "Inicio" would be there.
    QCOMPARE(visible("drawerTile"), 2);
    QVERIFY(shoot(QStringLiteral("home_minimal_light_online_drawer")));
}

// The offline counterpart of the full shell: a connection button in the bar and a retry in the
// drawer, neither of which needs a server to be drawn.
void HomePageScreenshotTest::fullOfflineDark()
{
    showDark(true);
    HomeScreen *shell = open(fullCapabilities(), true);
    QVERIFY(show(shell));
    QVERIFY(item("connectionButton")->isVisible());
    shell->selectResource(QStringLiteral("proposals"));
    // Proposals belong to finance, so that section offers a way back to it.
    QVERIFY(item("financeBackButton")->isVisible());
    QVERIFY(shoot(QStringLiteral("home_full_dark_offline")));
    shell->openDrawer();
    QVERIFY(item("connectionCardRetry")->isVisible());
    QVERIFY(shoot(QStringLiteral("home_full_dark_offline_drawer")));
    // The drawer has to be closed before the account button under it can be clicked.
    shell->closeDrawer();
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("accountButton")));
    QVERIFY(shoot(QStringLiteral("home_full_dark_offline_account_menu")));
    // init() does not touch the theme, so a dark test hands it back light.
    showDark(false);
}

// Offline the modules are never fetched: no tiles and no heading over them, where the online shell
// has two. The home tile alone remains.
void HomePageScreenshotTest::minimalOfflineDark()
{
    showDark(true);
    HomeScreen *shell = open(Json::object(), true);
    QVERIFY(show(shell));
    QVERIFY(!item("quickBar")->isVisible());
    shell->openDrawer();
    QCOMPARE(visible("drawerTile"), 0);
    QVERIFY(!item("moreToolsHeading")->isVisible());
    QCOMPARE(visible("homeTile"), 1);
    QVERIFY(shoot(QStringLiteral("home_minimal_dark_offline_drawer")));
    showDark(false);
}

void HomePageScreenshotTest::drawerButtonToolTip_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void HomePageScreenshotTest::drawerButtonToolTip()
{
    // The tooltip shows while the pointer rests on the drawer button, goes with the press that
    // opens the drawer, stays away over the open drawer and after going back, and comes again
    // when the pointer comes back.
    QFETCH(bool, dark);
    showDark(dark);
    HomeScreen *shell = open(fullCapabilities(), false);
    QVERIFY(shell);
    QVERIFY(show(shell));
    QQuickItem *button = item("drawerButton");
    UI_VERIFY(waitReady(m_window.get(), button));
    // Mouse events are given in window coordinates, so the button's middle is mapped out of its
    // own.
    const QPoint middle = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    const QPoint away(300, 500);
    // Starts from a point off the button, so that the next move enters it.
    QTest::mouseMove(m_window.get(), away);
    QTest::mouseMove(m_window.get(), middle);
    QTRY_COMPARE(shownToolTip(m_window.get()), QStringLiteral("Open navigation menu"));
    QVERIFY(shoot(QStringLiteral("home_drawer_button_tooltip_") + (dark ? "dark" : "light")));
    // Read as drawn: its text over its opaque background at 4.5:1 at least.
    QQuickItem *tipText = item("toolTipText");
    QQuickItem *tipBackground = item("toolTipBackground");
    QVERIFY(tipText && tipBackground);
    // contrast() holds for opaque colours only, which is why both alphas are checked before it is
    // used.
    const QColor ink = tipText->property("color").value<QColor>();
    const QColor paper = tipBackground->property("color").value<QColor>();
    QCOMPARE(ink.alpha(), 255);
    QCOMPARE(paper.alpha(), 255);
    QVERIFY2(contrast(ink, paper) >= 4.5, qPrintable(QString::number(contrast(ink, paper))));

    UI_VERIFY(clickItem(m_window.get(), button));
    QTRY_VERIFY(shell->drawerOpen());
    QVERIFY(shownToolTip(m_window.get()).isEmpty());
    // Over the open drawer, where the button lies under it.
    QTest::mouseMove(m_window.get(), away);
    QTest::mouseMove(m_window.get(), middle + QPoint(2, 1));
    QTest::qWait(800); // longer than a tooltip takes to show
    QVERIFY(shownToolTip(m_window.get()).isEmpty());
    // Going back closes the drawer with the pointer still over the button. That alone must not
    // bring the tooltip up again; the pointer has to leave and return, as it does at the end.
    QVERIFY(shell->handleBack());
    QTRY_VERIFY(!shell->drawerOpen());
    // Time enough for an unwanted tooltip to appear before its absence is checked.
    QTest::qWait(800);
    QVERIFY(shownToolTip(m_window.get()).isEmpty());
    QVERIFY(shoot(QStringLiteral("home_drawer_button_after_back_") + (dark ? "dark" : "light")));
    QVERIFY(shownToolTip(m_window.get()).isEmpty());

    // A fresh hover, after which the tooltip is due again.
    QTest::mouseMove(m_window.get(), away);
    QTest::mouseMove(m_window.get(), middle);
    QTRY_COMPARE(shownToolTip(m_window.get()), QStringLiteral("Open navigation menu"));
    showDark(false);
}

// Shows first that the wheel does scroll the section at a given point, then that the same turn
// does nothing there once the drawer is open. Without the first half, an unmoved section would
// prove little.
void HomePageScreenshotTest::openDrawerKeepsTheWheelAndTheKeys()
{
    HomeScreen *shell = open(fullCapabilities(), false);
    QVERIFY(shell);
    QVERIFY(show(shell));
    shell->selectResource(QStringLiteral("notes"));
    QTRY_VERIFY(item("standInSection") && item("standInSection")->isVisible());
    QQuickItem *section = item("standInSection");
    // 20 pixels in from the right edge: over the section while the drawer is closed, over the
    // scrim once it is open.
    const QPointF right(m_window->width() - 20, m_window->height() / 2.0);
    wheelDown(m_window.get(), right);
    QTRY_VERIFY(section->property("contentY").toReal() > 0); // the section scrolls under the wheel
    // The section has to come to rest before it is set back to 0, or the movement still under way
    // would carry it off again.
    UI_VERIFY(waitStill(section));
    section->setProperty("contentY", 0);
    UI_VERIFY(waitStill(section));
    // … and again, so that a wheel leaking past the drawer would show.
    wheelDown(m_window.get(), right);
    QTRY_VERIFY(section->property("contentY").toReal() > 0);
    UI_VERIFY(waitStill(section));
    section->setProperty("contentY", 0);
    UI_VERIFY(waitStill(section));

    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("drawerButton")));
    QTRY_VERIFY(shell->drawerOpen());
    QQuickItem *panel = item("drawerPanel");
    // The panel slides in from the left and is fully open at 0.
    QTRY_COMPARE(panel->x(), 0.0);
    // Neither over the drawer (its list at its end) nor over its scrim does the wheel reach
    // the section.
    QQuickItem *tiles = item("drawerList");
    // At its end the list can't use a further turn down, so this is where one could pass through
    // to the section. The lower limit of 0 covers a list shorter than its frame: 400 of content in
    // 600 would otherwise give -200.
    tiles->setProperty("contentY", std::max(0.0, tiles->property("contentHeight").toReal() - tiles->height()));
    UI_VERIFY(waitStill(tiles));
    // A turn that got through would move the section within a few frames.
    for (int notch = 0; notch < 3; ++notch) {
        // One turn over the drawer and one over the scrim in each round.
        wheelDown(m_window.get(), tiles->mapToScene(QPointF(tiles->width() / 2, tiles->height() / 2)));
        wheelDown(m_window.get(), right);
        UI_VERIFY(waitFrames(m_window.get(), 5));
    }
    // Nothing signals that a scroll did not happen, so frames are let go by before the position is
    // read.
    UI_VERIFY(waitFrames(m_window.get(), 10));
    QCOMPARE(section->property("contentY").toReal(), 0.0);

    // The keys are the drawer's: Escape closes it.
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!shell->drawerOpen());
}

void HomePageScreenshotTest::checkingConnectionButtonSaysSo()
{
    // Offline, a press on the connection button starts a check; while it runs the button is
    // disabled, and resting the pointer on it says so.
    CrmApi::configure({FakeCrm::transport(), {15s, 15s}, 2ms});
    // The answer is held back for 5 s, which keeps the check running while the tooltip is read.
    // That is longer than the usual 1500 ms setting, hence the 15 s one above.
    m_fake.on("GET", QStringLiteral("/staff/auth/me"),
              FakeResponse::json({{"data", {{"id", 7}}}}).afterHeaders(5s));
    // Offline, but with an address on the fake server, so that the check started by the click gets
    // an answer.
    HomeScreen *shell = open(Json::object(), true, m_fake.baseUrl() + QStringLiteral("/s%1").arg(++m_counter));
    QVERIFY(show(shell));
    QQuickItem *button = item("connectionButton");
    QTRY_VERIFY(button->isVisible());
    const QPoint middle = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    const QPoint away(300, 500);
    QTest::mouseMove(m_window.get(), away);
    QTest::mouseMove(m_window.get(), middle);
    QTRY_COMPARE(shownToolTip(m_window.get()), QStringLiteral("Reintentar conexión"));
    // Set up before the click, so the end of the check can't slip by.
    QSignalSpy checked(shell, &HomeScreen::checkFinished);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, middle);
    // Retried, because the announcement need not come at the moment of the press.
    QTRY_VERIFY(shell->checkingAnnounced());
    QVERIFY(!button->isEnabled());
    // Leaving and coming back asks for the tooltip anew, now with the text for a running check.
    QTest::mouseMove(m_window.get(), away);
    QTest::mouseMove(m_window.get(), middle);
    QTRY_COMPARE(shownToolTip(m_window.get()), QStringLiteral("Comprobando conexión"));
    // Still checking, so the text above was read during the check and not after it.
    QVERIFY(shell->checkingAnnounced());
    // Waits for the check to end, with room beyond the 5 s delay, before the shorter limits return
    // and the shell is taken down.
    QVERIFY(checked.wait(20000));
    CrmApi::configure({FakeCrm::transport(), {1500ms, 1500ms}, 2ms});
}

void HomePageScreenshotTest::snackBarLeavesTheQuickBarFree()
{
    // The update notice stays until acted on; all that time the quick bar under it takes taps.
    HomeScreen *shell = open(fullCapabilities(), false);
    QVERIFY(shell);
    QVERIFY(show(shell));
    SnackBar notice;
    notice.text = QStringLiteral("Hay una nueva versión de Vantelia (2.0.0).");
    notice.actionLabel = QStringLiteral("Actualizar");
    notice.onAction = [] {};
    // No duration means no timer: the notice would otherwise leave by itself and free the bar.
    notice.duration = std::nullopt;
    m_app->messenger->showSnackBar(std::move(notice));
    QTRY_VERIFY(item("snackBar") && item("snackBar")->isVisible());
    QQuickItem *bar = item("snackBar");
    QQuickItem *quickBar = item("quickBar");
    QQuickItem *notes = findTitled(quickBar, QStringLiteral("quickEntry"), QStringLiteral("Notas"));
    QVERIFY(notes);
    QVERIFY(clickItem(m_window.get(), notes));
    QTRY_COMPARE(shell->title(), QStringLiteral("Notas"));
    // The tap went to the quick bar and left the notice standing.
    QVERIFY(m_app->messenger->visible());
    // Compares the notice's lower edge with the quick bar's upper one, both in window coordinates.
    // They may touch but not overlap.
    QVERIFY(bar->mapToScene(QPointF(0, bar->height())).y() <= quickBar->mapToScene(QPointF()).y());
    QVERIFY(shoot(QStringLiteral("home_update_notice_over_quick_bar")));
}

void HomePageScreenshotTest::quickBarByKeys()
{
    // Tab reaches the quick bar's entries, each showing its ring; Enter and Return open the
    // entry's section as a tap does.
    QFETCH(bool, dark);
    showDark(dark);
    HomeScreen *shell = open(fullCapabilities(), false);
    QVERIFY(shell);
    QVERIFY(show(shell));
    QQuickItem *quickBar = item("quickBar");
    QQuickItem *notes = findTitled(quickBar, QStringLiteral("quickEntry"), QStringLiteral("Notas"));
    // Waits until the entry can take input, since the shell has only just been drawn.
    UI_VERIFY(waitReady(m_window.get(), notes));
    // Key focus belongs to the active window, so the Tab presses would lead nowhere without this.
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // The limit of 40 presses makes an entry that Tab can't reach fail in the comparison below
    // instead of looping for ever.
    for (int press = 0; press < 40 && m_window->activeFocusItem() != notes; ++press)
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
    QCOMPARE(m_window->activeFocusItem(), notes);
    QQuickItem *ring = findItem(notes, QStringLiteral("focusRing"));
    QVERIFY(ring && ring->isVisible());
    QVERIFY(shoot(QStringLiteral("home_quick_bar_tab_focus_") + (dark ? "dark" : "light")));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_COMPARE(shell->title(), QStringLiteral("Notas"));
    QQuickItem *tasks = findTitled(quickBar, QStringLiteral("quickEntry"), QStringLiteral("Tareas"));
    QVERIFY(tasks);
    // Focus is set directly this time, as the way there by Tab has been shown with the first
    // entry.
    tasks->forceActiveFocus(Qt::TabFocusReason);
    // Qt reports the main key as Return and the keypad's as Enter, so each needs a test of its
    // own.
    QTest::keyClick(m_window.get(), Qt::Key_Enter, Qt::KeypadModifier);
    QTRY_COMPARE(shell->title(), QStringLiteral("Tareas"));
    showDark(false);
}

// Windows, tooltips and key focus need a full GUI application.
QTEST_MAIN(HomePageScreenshotTest)
#include "home_page_screenshot_test.moc"
