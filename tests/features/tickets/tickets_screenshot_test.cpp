/*
 * Puts the tickets section in a window, feeds it answers from a fake CRM, checks the resulting
 * items by object name and saves pictures of the list, failure and empty states. A test registers
 * the answer first, then openTab() builds the tab and makes it the navigator's page, and show()
 * wraps that same tab in a window. Loading is asynchronous, so item checks poll until the state
 * arrives. The fake server, app context, engine and window come from the base class, whose start
 * and end helpers bracket the set-up and clean-up done here.
 */
#include "core/network/crm_api.h"
#include "core/presentation/app_appearance.h"
#include "features/tickets/tickets_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screen_screenshot_test.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Statically linked QML modules need these imports, otherwise the linker can drop the plugins and
// the engine cannot resolve their types.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_TicketsPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// QML placed inside the window that show() creates. The required property has no default, so
// creation fails unless show() passes "messenger" as an initial value.
const char hosts[] = R"(
    required property AppMessenger messenger
    AppSnackBarHost { messenger: window.messenger }
)";

// Five tickets, of which 10 and 8 carry no client: hence five cards but three client pills. Ticket
// 8 also lacks a title and has an empty status.
const char ticketsAnswer[] = R"({"items":[
    {"id":12,"title":"La impresora de recepción no imprime","status":"in_progress","priority":"high","client_name":"Talleres Soria"},
    {"id":11,"title":"Factura de febrero con el IVA mal calculado en dos líneas del detalle","status":"pending","priority":"medium","client_name":"Acme Logística"},
    {"id":10,"title":"Cambio de contraseña del portal","status":"cerrado","priority":"low"},
    {"id":9,"title":"Alta de un nuevo usuario","status":"closed","priority":"urgent","client_name":"Farmacia Centro"},
    {"id":8,"status":"","priority":"alta"}
]})";

} // namespace

/// Renders the tickets section under a display server, in both themes, empty and failed.
class TicketsScreenshotTest : public test_support::ScreenScreenshotTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void list_data();
    void list();
    void emptyAndFailed();

private:
    TicketsTab *openTab();
    bool show(TicketsTab *tab);
    QQuickItem *item(const QString &name) const { return findItem(m_window->contentItem(), name); }

    // The section context keeps a plain pointer to this link, so it has to outlive the opened tab.
    std::unique_ptr<SectionLink> m_link;
    QStringList m_opened;
};

void TicketsScreenshotTest::initTestCase()
{
    startCase();
}

void TicketsScreenshotTest::init()
{
    startTest();
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{}, std::nullopt, nullptr);
    m_opened.clear();
    // Replaces the record route, so tapping a card records the requested endpoint in m_opened and
    // yields a plain QObject page.
    m_app->context.routes.recordDetail = [this](SessionData, QString endpoint, QString, QString, Json) {
        m_opened << endpoint;
        return NavigatorPage{QUrl(QStringLiteral("qrc:/stand-in/recordDetail.qml")), new QObject};
    };
}

void TicketsScreenshotTest::cleanup()
{
    endTest();
    // Released after endTest(), so the link stays valid while the test's objects are being taken
    // down.
    m_link.reset();
}

void TicketsScreenshotTest::cleanupTestCase()
{
    endCase();
}

TicketsTab *TicketsScreenshotTest::openTab()
{
    SectionContext section;
    section.session.destinationId = QStringLiteral("d1");
    section.session.crmUrl = m_base;
    section.session.email = QStringLiteral("luis@acme.es");
    section.session.accessToken = QStringLiteral("tok");
    section.session.audience = QStringLiteral("staff");
    section.key = QStringLiteral("tickets");
    section.screen = QStringLiteral("TicketsTab");
    section.link = m_link.get();
    auto *tab = new TicketsTab(m_app->context, section);
    m_app->navigator->replaceAll({TicketsTab::pageSource(), tab});
    return tab;
}

// Returns false instead of asserting here, because a failed QVERIFY leaves just the function it
// stands in; the caller's QVERIFY is what stops the test.
bool TicketsScreenshotTest::show(TicketsTab *tab)
{
    m_window = createPageWindow(m_engine, hosts, TicketsTab::pageSource(), tab,
                                {{QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())}});
    return m_window != nullptr;
}

void TicketsScreenshotTest::list_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TicketsScreenshotTest::list()
{
    QFETCH(bool, dark);
    // The theme is set before the tab and window exist, so the page is built in the theme under
    // test.
    m_system.setDark(dark);
    m_fake.on("GET", "/staff/tickets", FakeResponse::raw(200, "application/json", ticketsAnswer));
    TicketsTab *tab = openTab();
    QVERIFY(show(tab));
    // The lookup yields null until the page has built the item, so the null check must precede
    // isVisible() on each poll.
    QTRY_VERIFY(item("ticketsList") && item("ticketsList")->isVisible());
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("ticketCard")), 5);
    QVERIFY(!item("ticketsEmpty")->isVisible());
    QCOMPARE(findItem(item("ticketsHeader"), QStringLiteral("headerTitle"))->property("text").toString(),
             QStringLiteral("Tickets"));
    // Two tickets have no client, so no client pill.
    QCOMPARE(countVisibleItems(m_window->contentItem(), QStringLiteral("clientPill")), 3);
    // Separate names per theme keep the second data row from overwriting the first row's picture.
    QVERIFY(saveScreenshot(grabAfter(m_window.get(), 400ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                           dark ? QStringLiteral("tickets_list_dark") : QStringLiteral("tickets_list_light")));

    UI_VERIFY(clickListed(m_window.get(), QStringLiteral("ticketTapArea")));
    // Comparing the whole list also proves that one tap opens one record: the first card, id 12.
    QTRY_COMPARE(m_opened, QStringList{QStringLiteral("/staff/tickets/12")});
}

void TicketsScreenshotTest::emptyAndFailed()
{
    m_fake.on("GET", "/staff/tickets", FakeResponse::json({{"message", "Error interno"}}, 500));
    TicketsTab *tab = openTab();
    QVERIFY(show(tab));
    QTRY_VERIFY(item("errorView") && item("errorView")->isVisible());
    // The server's "Error interno" text is not shown for a 500; the message item exists but stays
    // hidden.
    QVERIFY(!item("errorMessage")->isVisible());
    QVERIFY(saveScreenshot(grabAfter(m_window.get(), 200ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                           QStringLiteral("tickets_failed")));

    // The new answer replaces the 500 and must be in place before the click, since retrying sends
    // the request again.
    m_fake.on("GET", "/staff/tickets", FakeResponse::json({{"items", Json::array()}}));
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("retryButton")));
    QTRY_VERIFY(item("ticketsEmpty") && item("ticketsEmpty")->isVisible());
    QVERIFY(item("ticketsHeader")->isVisible());
    QVERIFY(saveScreenshot(grabAfter(m_window.get(), 200ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                           QStringLiteral("tickets_empty")));
}

// Creates a GUI application, which the window needs. The moc include below is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TicketsScreenshotTest)
#include "tickets_screenshot_test.moc"
