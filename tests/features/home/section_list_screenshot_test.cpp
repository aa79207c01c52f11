/*
 * Takes pictures of the clients list in five states and two themes. Each data row sets the theme
 * and the fake CRM's answer, opens a SectionList on the navigator and brings it into the wanted
 * state through its model; the window is built round that model afterwards. Only the typed state
 * goes on to use the window itself, with a click and key presses. What is visible is checked by
 * item name before the picture is saved, so a row that ends in the wrong state fails without
 * leaving one.
 */
#include "core/network/crm_api.h"
#include "features/home/section_list.h"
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

// The modules are linked statically: without these references the linker may drop their plugins,
// and the QML imports of the page would not resolve.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_HomePlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// messenger is a required property, so the window can't be created unless lists() passes it as an
// initial property.
const char hosts[] = R"(
    required property AppMessenger messenger
    AppSnackBarHost { messenger: window.messenger }
)";

// Only the first contact has "soria" in its name or city, which is why the typed state ends with
// exactly one card.
const char clientsAnswer[] = R"({"data":[
    {"id": 1, "name": "Talleres Soria", "client_type": "Sociedad limitada", "lifecycle_stage": "Cliente activo",
     "city": "Soria"},
    {"id": 2, "name": "José Núñez", "client_type": "autónomo", "email": "jose.nunez@correo.es", "city": "Ávila"},
    {"id": 3, "name": "María Peña", "email": "maria.pena@correo.es", "city": "Cáceres"},
    {"id": 4, "name": "Farmacia Centro", "client_type": "Empresa", "status": "active", "city": "Logroño"}]})";

} // namespace

/// Renders the clients list (with its chips, offline with the notice, offline with no device
/// copy and so without it, and without matches)
/// under a display server, in both themes.
class SectionListScreenshotTest : public ScreenScreenshotTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startCase(); }
    void init() { startTest(); }
    void cleanup() { endTest(); }
    void cleanupTestCase() { endCase(); }
    void lists_data();
    void lists();

private:
    // Needs m_window to be set. The result can be null while the page is still being built, hence
    // the "item and visible" checks in lists().
    QQuickItem *item(const QString &name) const { return findItem(m_window->contentItem(), name); }
};

void SectionListScreenshotTest::lists_data()
{
    QTest::addColumn<QString>("state"); // loaded, offline, offlineNoCopy, nomatch, typed (into the focused search box)
    QTest::addColumn<bool>("dark");
    for (const bool dark : {false, true}) {
        const char *theme = dark ? "_dark" : "_light";
        QTest::addRow("loaded%s", theme) << "loaded" << dark;
        QTest::addRow("offline%s", theme) << "offline" << dark;
        QTest::addRow("offlineNoCopy%s", theme) << "offlineNoCopy" << dark;
        QTest::addRow("nomatch%s", theme) << "nomatch" << dark;
        QTest::addRow("typed%s", theme) << "typed" << dark;
    }
}

void SectionListScreenshotTest::lists()
{
    QFETCH(QString, state);
    QFETCH(bool, dark);
    m_system.setDark(dark);
    SessionData session;
    session.destinationId = QStringLiteral("d1");
    session.crmUrl = m_base;
    session.email = QStringLiteral("luis@acme.es");
    session.accessToken = QStringLiteral("tok");
    // The create right is what brings up the createContact button checked near the end.
    session.capabilities = Json::parse(R"({"clients":{"read":true,"create":true}})");
    const bool noCopy = state == QLatin1String("offlineNoCopy");
    // Without a connection from the start, no device copy was ever written.
    m_fake.on("GET", "/staff/clients",
              noCopy ? FakeResponse::close() : FakeResponse::raw(200, "application/json", clientsAnswer));
    SectionLink link({}, std::nullopt, nullptr);
    SectionContext section{session, QStringLiteral("clients"), QStringLiteral("/staff/clients"),
                           QStringLiteral("Clientes"), QStringLiteral("groups_outlined"),
                           QStringLiteral("No hay clientes disponibles."), QStringLiteral("SectionList"),
                           QStringLiteral("clients"), &link};
    auto *list = new SectionList(m_app->context, section);
    m_app->navigator->open({SectionList::pageSource(), list});
    // Holds for offlineNoCopy too: a dropped connection with nothing stored ends as empty content,
    // not as an error.
    QTRY_VERIFY(list->snapshot().showsContent());
    if (state == QLatin1String("offline")) {
        // The load above left a device copy, so the failed retry falls back to it. Both conditions
        // are awaited, or the picture could catch the retry still running.
        m_fake.on("GET", "/staff/clients", FakeResponse::close());
        list->retry();
        QTRY_VERIFY(list->fromCache() && !list->snapshot().waiting);
    } else if (state == QLatin1String("nomatch")) {
        list->setSearchText(QStringLiteral("zzz"));
    } else if (state != QLatin1String("typed")) {
        // Reached by loaded and offlineNoCopy, which show a chosen chip. The typed state stays out
        // so that the text alone narrows its list.
        list->chooseFilter(QStringLiteral("business"));
    }
    m_window = createPageWindow(m_engine, hosts, SectionList::pageSource(), list,
                                {{QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())}});
    QVERIFY(m_window);
    QTRY_VERIFY(item("sectionCards") && item("sectionCards")->isVisible());
    QVERIFY(item("sectionSearch")->isVisible());
    if (state == QLatin1String("typed")) {
        UI_VERIFY(clickAndType(m_window.get(), findInput(m_window->contentItem(), QStringLiteral("sectionSearch")),
                               QStringLiteral("soria")));
        QTRY_COMPARE(list->cards()->rowCount(), 1);
        QVERIFY(item("searchClear")->isVisible());
    }
    // fromCache() is true for offlineNoCopy as well, but without a copy there is no notice.
    QCOMPARE(item("cachedNotice")->isVisible(), state == QLatin1String("offline"));
    QCOMPARE(item("sectionEmpty")->isVisible(), state == QLatin1String("nomatch") || noCopy);
    if (noCopy) {
        QVERIFY(list->fromCache());
        QCOMPARE(item("sectionEmptyMessage")->property("text").toString(),
                 QStringLiteral("Sin conexión y no hay datos guardados para esta vista."));
    }
    QVERIFY(item("createContact")->isVisible());
    // State and theme make up the file name, as in section_list_typed_dark, so no row overwrites
    // the picture of another.
    QVERIFY(saveScreenshot(grabAfter(m_window.get(), 500ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                           QStringLiteral("section_list_") + state + (dark ? "_dark" : "_light")));
    // Done after the picture is saved, so a message shown for this check can't get into it.
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
}

QTEST_MAIN(SectionListScreenshotTest)
#include "section_list_screenshot_test.moc"
