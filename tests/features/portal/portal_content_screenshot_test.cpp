/*
 * Feeds canned JSON answers to a fake CRM, opens the portal's real screens in a window and saves a
 * picture of each scene in a light and a dark theme. A data row names the scene and the theme;
 * scenes() registers the matching answer, builds the screen model, shows it and waits for the
 * expected items before it grabs the window. Items are looked up by name in the shared m_window,
 * so show() has to run before any lookup or picture. A second test puts a very long value into an
 * energy contract and checks that its last words can be scrolled to.
 */
#include "core/network/crm_api.h"
#include "core/presentation/app_appearance.h"
#include "features/portal/portal_budgets_screen.h"
#include "features/portal/portal_energy_screen.h"
#include "features/portal/portal_knowledge_screen.h"
#include "features/portal/portal_meetings_screen.h"
#include "tests/support/fake_crm.h"
#include "tests/support/long_text.h"
#include "tests/support/screen_screenshot_test.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/test_app_context.h"
#include "tests/support/message_clearance.h"
#include "tests/support/ui_input.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The QML modules are linked statically, so nothing else refers to their plugin classes. Without
// these references the linker can drop them and the QML imports fail at run time.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_PortalPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// Each page carries fewer fields than the one before: all of them, then an empty summary and no
// article, then a title alone. One picture thus shows cards with different amounts of text.
const char pagesAnswer[] = R"({"data":{"items":[
    {"id":1,"title":"Cómo descargar tus facturas desde el portal de clientes sin perder ninguna","summary":"Las facturas de los últimos doce meses, en PDF.","book_title":"Guía del portal","article_title":"Facturación"},
    {"id":2,"title":"Horario de soporte en festivos","summary":"","book_title":"Guía del portal"},
    {"id":3,"title":"Primeros pasos con la nueva tienda"}]}})";

// The three steps are a title with a body, a body alone and a title alone. The scene expects three
// visible steps, so a step that lacks either part must still be drawn.
const char pageDetail[] = R"({"data":{"title":"Cómo descargar tus facturas","book_title":"Guía del portal",
    "article_title":"Facturación","summary":"Las facturas de los últimos doce meses, en PDF.",
    "content_text":"Desde el portal puedes descargar cualquier factura emitida en los últimos doce meses.",
    "steps":[{"title":"Abre «Mis facturas»","body":"Está en el menú principal del portal."},
      {"body":"Pulsa en descargar: el PDF se guarda en tu equipo."},{"title":"Guarda una copia"}]}})";

// The first meeting has to keep its title and location, because the sheet scene opens row 0 and
// expects both to be visible. The other two leave out different fields, among them the start, the
// end and the title.
const char meetingsAnswer[] = R"({"data":{"items":[
    {"title":"Revisión trimestral del contrato","start_at":"2026-12-18 10:00","end_at":"2026-12-18 11:00","location":"Oficina central, sala 2","description":"Repaso de las incidencias del trimestre y de la renovación."},
    {"title":"Visita técnica a la tienda","end_at":"2026-12-21 13:00","location":"Calle Mayor 12, Madrid"},
    {"start_at":"2027-01-12 09:30","description":"Presentación del nuevo catálogo."}]}})";

// The last budget has nothing but a status, and the list scene still counts four cards.
const char budgetsAnswer[] = R"({"data":{"items":[
    {"id":41,"title":"Renovación del equipo de caja","status":"sent","total":"1842.90","currency":"EUR"},
    {"id":43,"title":"Mantenimiento anual","status":"accepted","total":"960.00","currency":"EUR"},
    {"id":44,"title":"Licencias de software","status":"expired","total":"1250","currency":"USD"},
    {"status":"draft"}]}})";

// The status "sent" is what brings up the accept and reject buttons. Quantities and prices mix
// numbers and text on purpose, the last line has no concept, and the line totals add up to the
// budget's: 1380.00 + 143.05 + 319.85 = 1842.90.
const char budgetDetail[] =
    R"({"data":{"id":41,"title":"Renovación del equipo de caja","status":"sent","total":"1842.90",
    "currency":"EUR","valid_until":"2027-01-15","description":"Sustitución de los dos terminales de caja y su instalación.",
    "items":[{"concept":"Terminal de caja táctil","qty":2,"unit_price":"690.00","line_total":"1380.00"},
      {"concept":"Instalación y configuración","qty":"1","unit_price":143.05,"line_total":143.05},
      {"qty":1,"unit_price":"319.85","line_total":"319.85"}],
    "footer_terms":"Pago a 30 días desde la instalación. Precios con IVA incluido."}})";

const char contractsAnswer[] = R"({"data":{"items":[
    {"id":7,"service_label":"Luz · Tienda Calle Mayor","status":"Activo","company":"Iberluz Energía"},
    {"id":8,"service_label":"Gas · Almacén","status":"Pendiente de alta","company":""}]}})";

// Reference, company, start, renewal and cancellation are all filled in, which gives the five
// values the detail scene counts. Emptying the renewal or the cancellation would lower that count.
const char contractDetail[] = R"({"data":{"id":7,"service_label":"Luz · Tienda Calle Mayor","status":"Activo",
    "company":"Iberluz Energía","reference":"ES0021000012345678AB","started_at":"2024-03-01",
    "renewal_due_at":"2027-03-01","cancelled_at":"2027-04-30"}})";

FakeResponse raw(const char *body)
{
    return FakeResponse::raw(200, "application/json", QByteArray(body));
}

} // namespace

/// Renders the portal's knowledge base, meetings, budgets and energy contracts under a display
/// server, in both themes, and keeps the pictures for a person to look at.
class PortalContentScreenshotTest : public test_support::ScreenScreenshotTest
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls these four slots by name and runs init() and cleanup() around every data row,
    // so each scene starts from what startTest() sets up.
    void initTestCase() { startCase(); }
    void init() { startTest(); }
    void cleanup() { endTest(); }
    void cleanupTestCase() { endCase(); }
    void scenes_data();
    void scenes();
    void longEnergyValuesShowWhole_data();
    void longEnergyValuesShowWhole();

private:
    SessionData session() const;
    bool show(const QUrl &page, QObject *model);
    QQuickItem *item(const char *name) const
    {
        return findItem(m_window->contentItem(), QLatin1String(name));
    }
    // A missing item counts as not visible, so this can be polled before the item has been
    // created. It also means that a check for "not visible" passes when no item has that name. An
    // item that is only scrolled out of view still counts as visible, as isVisible() ignores
    // clipping.
    bool visible(const char *name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    int count(const char *name) const
    {
        return countVisibleItems(m_window->contentItem(), QLatin1String(name));
    }
    // The theme is part of the file name, so the two rows of a scene don't overwrite each other:
    // "budget_sent" in dark gives "portal_budget_sent_dark". VANTELIA_SCREENSHOT_DIR must be a
    // string literal set at build time, or QStringLiteral won't compile.
    bool shoot(const QString &name, bool dark)
    {
        return saveScreenshot(grabAfter(m_window.get(), 300ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                              QStringLiteral("portal_") + name +
                                  (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
    }
};

SessionData PortalContentScreenshotTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    // The base address of the fake server, which sends the screen's requests there.
    s.crmUrl = m_base;
    s.email = QStringLiteral("cliente@demo.vantelia.test");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("portal");
    return s;
}

bool PortalContentScreenshotTest::show(const QUrl &page, QObject *model)
{
    // The navigator and the window get the same page and model, so what the navigator holds is
    // also what is drawn.
    m_app->navigator->replaceAll({page, model});
    // The page is given this context's messenger, sheets and dialogs. A sheet or dialog that a
    // model opens then appears in this window, where item() and visible() can find it.
    m_window = createPageWindow(m_engine, screenHostsQml(), page, model,
                                {{QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())},
                                 {QStringLiteral("sheets"), QVariant::fromValue(m_app->sheets.get())},
                                 {QStringLiteral("dialogs"), QVariant::fromValue(m_app->dialogs.get())}});
    return m_window != nullptr;
}

void PortalContentScreenshotTest::scenes_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<bool>("dark");
    // Ten scenes in two themes make twenty rows. The names also steer scenes() and name the
    // pictures. A name that matches no branch there falls through to the last one, the energy
    // detail, so a new scene needs its own branch.
    for (const char *scene :
         {"knowledge_list", "knowledge_page", "meetings_list", "meetings_empty", "meeting_sheet",
          "budgets_list", "budget_sent", "budget_decision_dialog", "energy_list", "energy_detail"}) {
        QTest::addRow("%s light", scene) << QString::fromLatin1(scene) << false;
        QTest::addRow("%s dark", scene) << QString::fromLatin1(scene) << true;
    }
}

void PortalContentScreenshotTest::scenes()
{
    QFETCH(QString, scene);
    QFETCH(bool, dark);
    // Set before the screen and its window exist, so the page is drawn in the right theme from its
    // first frame.
    m_system.setDark(dark);

    if (scene == QLatin1String("knowledge_list")) {
        // Here and in the other branches the answer is registered before the screen is built, so
        // that it is in place whenever the screen asks for it.
        m_fake.on("GET", "/portal/knowledge/pages", raw(pagesAnswer));
        auto *list = new PortalKnowledgeScreen(m_app->context, session());
        QVERIFY(show(PortalKnowledgeScreen::pageSource(), list));
        QTRY_COMPARE(count("knowledgeCard"), 3);
        QVERIFY(visible("knowledgeHeader"));
    } else if (scene == QLatin1String("knowledge_page")) {
        m_fake.on("GET", "/portal/knowledge/pages/1", raw(pageDetail));
        // Only the id is filled in, so the steps and the text checked below can come from nowhere
        // but the server's answer.
        PortalKnowledgePage listed;
        listed.id = 1;
        auto *page = new PortalKnowledgeDetailScreen(m_app->context, session(), listed);
        QVERIFY(show(PortalKnowledgeDetailScreen::pageSource(), page));
        QTRY_COMPARE(count("knowledgeStep"), 3);
        QVERIFY(visible("stepsHeading"));
        QVERIFY(visible("pageContent"));
    } else if (scene.startsWith(QLatin1String("meeting"))) {
        // This branch serves "meetings_list", "meetings_empty" and "meeting_sheet"; only the
        // second gets a list without items.
        const bool empty = scene == QLatin1String("meetings_empty");
        m_fake.on("GET", "/portal/meetings", empty ? raw(R"({"data":{"items":[]}})") : raw(meetingsAnswer));
        auto *meetings = new PortalMeetingsScreen(m_app->context, session());
        QVERIFY(show(PortalMeetingsScreen::pageSource(), meetings));
        // The checks that follow look just once, and the empty state isn't shown while loading, so
        // the load has to be over first.
        QTRY_VERIFY(!meetings->loading());
        QVERIFY(visible("meetingsList"));
        QCOMPARE(visible("meetingsEmpty"), empty);
        if (!empty)
            QTRY_COMPARE(count("meetingCard"), 3);
        if (scene == QLatin1String("meeting_sheet")) {
            meetings->openAt(0);
            QTRY_VERIFY(visible("sheetTitle"));
            QVERIFY(visible("sheetLocation"));
        }
    } else if (scene == QLatin1String("budgets_list")) {
        m_fake.on("GET", "/portal/budgets", raw(budgetsAnswer));
        auto *list = new PortalBudgetsScreen(m_app->context, session());
        QVERIFY(show(PortalBudgetsScreen::pageSource(), list));
        QTRY_COMPARE(count("budgetCard"), 4);
    } else if (scene.startsWith(QLatin1String("budget_"))) {
        m_fake.on("GET", "/portal/budgets/41", raw(budgetDetail));
        auto *detail = new PortalBudgetDetailScreen(m_app->context, session(), 41);
        QVERIFY(show(PortalBudgetDetailScreen::pageSource(), detail));
        QTRY_COMPARE(count("budgetLine"), 3);
        QVERIFY(visible("budgetTerms"));
        if (scene == QLatin1String("budget_decision_dialog")) {
            // Opens the confirmation without sending anything. The dialog is left unanswered so
            // that it is in the picture.
            detail->accept();
            QTRY_VERIFY(visible("dialogTitle"));
            QCOMPARE(item("dialogTitle")->property("text").toString(), QStringLiteral("Aceptar presupuesto"));
        } else {
            // The decision sits below the lines: scroll to the end to show it.
            auto *list = item("budgetDetailList");
            QVERIFY(list);
            // The list is known here only as a QQuickItem, so its QML method is called by name.
            // The buttons may be created only when the end comes into view, hence the polling for
            // the first one.
            QMetaObject::invokeMethod(list, "positionViewAtEnd");
            QTRY_VERIFY(visible("acceptButton"));
            QVERIFY(visible("rejectButton"));
        }
    } else if (scene == QLatin1String("energy_list")) {
        m_fake.on("GET", "/portal/modules/energia/contracts", raw(contractsAnswer));
        auto *list = new PortalEnergyScreen(m_app->context, session());
        QVERIFY(show(PortalEnergyScreen::pageSource(), list));
        QTRY_COMPARE(count("energyCard"), 2);
        QVERIFY(!visible("energyEmpty"));
    } else {
        // The query string belongs to the registered path; the id in it must match the one given
        // to the screen.
        m_fake.on("GET", "/portal/modules/energia/contract?id=7", raw(contractDetail));
        auto *detail = new PortalEnergyDetailScreen(m_app->context, session(), 7);
        QVERIFY(show(PortalEnergyDetailScreen::pageSource(), detail));
        QTRY_COMPARE(count("energyValue"), 5);
    }
    // Comes after the waits of every branch, so the picture shows loaded content. The message
    // check follows it, so the picture is already saved when that check fails.
    QVERIFY(shoot(scene, dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
}

void PortalContentScreenshotTest::longEnergyValuesShowWhole_data()
{
    // The value is the JSON key itself, which the test uses to replace that field in the contract.
    QTest::addColumn<QString>("field");
    QTest::newRow("the reference") << "reference";
    QTest::newRow("the supplier") << "company";
}

/// A contract's value of 200 KB is on its detail to its last words, which scroll into sight.
void PortalContentScreenshotTest::longEnergyValuesShowWhole()
{
    QFETCH(QString, field);
    Json answer = Json::parse(contractDetail);
    // Replaces a single field and leaves the rest of the contract as it is. The marker passed here
    // is the text that the scroll check below looks for.
    answer["data"][field.toStdString()] = json::ss(longRecordText(QStringLiteral("FIN-DEL-TEXTO")));
    m_fake.on("GET", "/portal/modules/energia/contract?id=7", FakeResponse::json(answer));
    QVERIFY(show(PortalEnergyDetailScreen::pageSource(), new PortalEnergyDetailScreen(m_app->context, session(), 7)));
    // One visible value is enough here: a very long one can push the others out of view, so a
    // fixed count of five would not be dependable.
    QTRY_VERIFY(count("energyValue") > 0);
    UI_VERIFY(scrollToTextEnd(m_window.get(), QStringLiteral("FIN-DEL-TEXTO")));
}

// Supplies main() with a GUI application. The .moc file has to be included below because the
// Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(PortalContentScreenshotTest)
#include "portal_content_screenshot_test.moc"
