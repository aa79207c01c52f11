/*
 * Drives the calendar tab in a real window against a fake CRM server, checks how it reacts and
 * saves screenshots of it. Each test registers the server's answer first, then openTab() builds
 * the tab from a hand-made session and show() puts that same tab in a window. From there the test
 * clicks and waits on items found by their QML names. The fixture shares the link, the window and
 * the list of opened endpoints between these steps, so init() and cleanup() reset state around
 * every test and data row.
 */
#include "core/network/crm_api.h"
#include "core/presentation/app_appearance.h"
#include "features/calendar/calendar_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screen_screenshot_test.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"
#include "tests/support/message_clearance.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Statically linked QML plugins are dropped by the linker unless something refers to them, and the
// QML imports would then fail at run time.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_CalendarPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// Seen from 16 December 2026 at 14:20: one item of every urgency and kind.
const char agendaAnswer[] = R"({"items":[
    {"id":"task:15","title":"Enviar la oferta revisada a Ferretería López","type":"task","start_at":"2026-12-15T17:00:00"},
    {"id":"event:7","title":"Reunión de seguimiento con Panadería Sol","type":"Reunión","start_at":"2026-12-16T09:05:00"},
    {"id":"event:8","title":"Llamada al proveedor","event_type":"call","start_at":"2026-12-17T11:30:00"},
    {"id":"event:9","title":"Cita en el taller","type":"booking","start_at":"2026-12-18T16:00:00"},
    {"id":"event:10","title":"Formación interna del CRM","start_at":"2026-12-21T10:00:00"},
    {"id":"a:b:3","name":"Revisar el inventario del almacén","type":"tarea"}
]})";

} // namespace

/// Renders the agenda and its creation sheet under a display server, in both themes.
class CalendarScreenshotTest : public test_support::ScreenScreenshotTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startCase(); }
    void init();
    void cleanup();
    void cleanupTestCase() { endCase(); }
    void agenda_data();
    void agenda();
    void failed();

private:
    CalendarTab *openTab(bool canCreate);
    bool show(CalendarTab *tab);
    // Looks the item up afresh on each call, so it can be polled while QML is still creating
    // items; waits test the result for null before using it.
    QQuickItem *item(const QString &name) const { return findItem(m_window->contentItem(), name); }

    // Owned here because the tab's section only receives a raw pointer to it.
    std::unique_ptr<SectionLink> m_link;
    // Endpoints passed to the record detail route, in the order they were opened.
    QStringList m_opened;
};

void CalendarScreenshotTest::init()
{
    // A fixed clock keeps the pictures repeatable. Against 14:20 on the 16th, the task of the 15th
    // and the 09:05 meeting are already past, while the call on the 17th is still to come.
    startTest(QDateTime(QDate(2026, 12, 16), QTime(14, 20), Qt::LocalTime));
    m_opened.clear();
    m_app->context.routes.recordDetail = [this](SessionData, QString endpoint, QString, QString, Json) {
        m_opened << endpoint;
        return NavigatorPage{QUrl(QStringLiteral("qrc:/stand-in/recordDetail.qml")), new QObject};
    };
    m_fake.on("GET", "/staff/members", FakeResponse::json(Json::parse(
                                           R"({"items":[{"id":1,"name":"Ana Martín"},{"id":2,"name":"Luis Romero"}]})")));
}

void CalendarScreenshotTest::cleanup()
{
    endTest();
    // The link goes after endTest(), since the tab was handed a raw pointer to it.
    m_link.reset();
}

CalendarTab *CalendarScreenshotTest::openTab(bool canCreate)
{
    // Calling this twice in one test would destroy the link the earlier tab was given.
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{{QStringLiteral("canCreate"), canCreate}},
                                           std::nullopt, nullptr);
    SectionContext section;
    section.session.destinationId = QStringLiteral("d1");
    section.session.crmUrl = m_base;
    section.session.email = QStringLiteral("luis@acme.es");
    section.session.accessToken = QStringLiteral("tok");
    section.session.audience = QStringLiteral("staff");
    section.key = QStringLiteral("calendar");
    section.screen = QStringLiteral("CalendarTab");
    section.link = m_link.get();
    auto *tab = new CalendarTab(m_app->context, section);
    m_app->navigator->replaceAll({CalendarTab::pageSource(), tab});
    return tab;
}

// Returns a bool instead of asserting, because QVERIFY leaves only the function it stands in and
// the test would carry on without a window.
bool CalendarScreenshotTest::show(CalendarTab *tab)
{
    m_window = createPageWindow(m_engine, screenHostsQml(), CalendarTab::pageSource(), tab,
                                {{QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())},
                                 {QStringLiteral("sheets"), QVariant::fromValue(m_app->sheets.get())},
                                 {QStringLiteral("dialogs"), QVariant::fromValue(m_app->dialogs.get())}});
    return m_window != nullptr;
}

void CalendarScreenshotTest::agenda_data()
{
    // Each row runs agenda() once, with its own init() and cleanup(), and saves under its own file
    // names.
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void CalendarScreenshotTest::agenda()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    m_fake.on("GET", "/staff/calendar", FakeResponse::raw(200, "application/json", agendaAnswer));
    CalendarTab *tab = openTab(true);
    QVERIFY(show(tab));
    // The list makes the cards it shows (and a few beyond).
    QTRY_VERIFY(countItems(m_window->contentItem(), QStringLiteral("calendarCard")) >= 5);
    QVERIFY(item("newEventButton")->isVisible());
    // The number of cards created depends on how far past the visible area the list builds. With
    // five cards all five must show a chevron; with all six, exactly one must lack it, so five are
    // expected either way.
    QCOMPARE(countVisibleItems(m_window->contentItem(), QStringLiteral("eventChevron")),
             countItems(m_window->contentItem(), QStringLiteral("calendarCard")) -
                 (countItems(m_window->contentItem(), QStringLiteral("calendarCard")) == 6 ? 1 : 0));
    QVERIFY(saveScreenshot(grabAfter(m_window.get(), 400ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                           dark ? QStringLiteral("agenda_dark") : QStringLiteral("agenda_light")));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    UI_VERIFY(clickListed(m_window.get(), QStringLiteral("eventTapArea")));
    // The id "task:15" becomes the path /staff/calendar/task/15. Comparing the whole list also
    // proves that one click opened one record.
    QTRY_COMPARE(m_opened, QStringList{QStringLiteral("/staff/calendar/task/15")});

    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("newEventButton")));
    QTRY_COMPARE(m_app->sheets->depth(), 1);
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("saveButton")));
    // Nothing was typed, so saving must leave the sheet open with a message under the title. The
    // field is checked for null first because the wait may begin before it exists.
    QTRY_VERIFY(item("titleField") && findItem(item("titleField"), QStringLiteral("supportText"))->isVisible());
    QVERIFY(saveScreenshot(grabAfter(m_window.get(), 400ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                           dark ? QStringLiteral("agenda_sheet_dark") : QStringLiteral("agenda_sheet_light")));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
}

void CalendarScreenshotTest::failed()
{
    m_fake.on("GET", "/staff/calendar", FakeResponse::json({{"message", "Error interno"}}, 500));
    CalendarTab *tab = openTab(true);
    QVERIFY(show(tab));
    QTRY_VERIFY(item("errorView") && item("errorView")->isVisible());
    // The link allows creation here too, so it is the failed load that must hide the button.
    QVERIFY(!item("newEventButton")->isVisible());
    QVERIFY(saveScreenshot(grabAfter(m_window.get(), 200ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                           QStringLiteral("agenda_failed")));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    // The same route now answers with an empty list, so the retry must move the tab from the error
    // view to the empty view without reopening it.
    m_fake.on("GET", "/staff/calendar", FakeResponse::json({{"items", Json::array()}}));
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("retryButton")));
    QTRY_VERIFY(item("calendarEmpty") && item("calendarEmpty")->isVisible());
    QVERIFY(saveScreenshot(grabAfter(m_window.get(), 200ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                           QStringLiteral("agenda_empty")));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
}

// Supplies main() with a Qt application and runs the private slots. The moc include below is
// needed because a Q_OBJECT class is defined in a source file.
QTEST_MAIN(CalendarScreenshotTest)
#include "calendar_screenshot_test.moc"
