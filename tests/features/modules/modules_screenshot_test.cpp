/*
 * Builds generic module screens from JSON module descriptions, shows them in a real QML window,
 * checks a few visible items and saves screenshots in a light and a dark variant. A test first
 * sets the theme, then creates the screen model and hands it to the navigator, and only then calls
 * show(), which builds the window that item(), save() and the snack bar checks read. The list test
 * also needs its fake HTTP answer registered beforehand. The window, the app context and the
 * section link are members shared by the helpers, so the helpers depend on that order.
 */
#include "core/network/crm_api.h"
#include "core/presentation/app_appearance.h"
#include "features/modules/generic_module_form_screen.h"
#include "features/modules/generic_module_screen.h"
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

// Statically linked QML plugins are dropped by the linker unless something refers to them; without
// these imports the pages' QML imports would fail at run time.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_ModulesPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// QML placed in the test window. The messenger is a required property, so the window can't be
// created unless show() passes it as an initial property.
const char hosts[] = R"(
    required property AppMessenger messenger
    Material.foreground: AppAppearance.theme.onSurface
    Material.background: AppAppearance.theme.surface
    AppSnackBarHost { messenger: window.messenger }
)";

// form() reaches fields by position, so their order matters: index 2 is "duracion" (number) and
// index 3 is "importe" (currency). Adding a field before them shifts both.
const char visitsModule[] = R"json({
    "slug":"visitas","title":"Visitas","screen_type":"list_v1",
    "operations":[{"id":"list","methods":["GET"]},{"id":"save","methods":["PUT","POST"]}],
    "ui":{"list":{"operation":"list","item_id":"id","title_field":"cliente","subtitle_fields":["direccion"],
                  "empty_label":"No hay visitas programadas.",
                  "columns":[{"key":"cuando","label":"Cuándo"},{"key":"motivo","label":"Motivo"},
                             {"key":"importe","label":"Importe"}]},
          "form":{"save_operation":"save","submit_label":"Guardar visita","fields":[
              {"key":"cliente","label":"Cliente","required":true},
              {"key":"visit_date","label":"Fecha de la visita"},
              {"key":"duracion","label":"Duración (horas)","type":"number"},
              {"key":"importe","label":"Importe","type":"currency"},
              {"key":"estado","label":"Estado","type":"select","required":true,
               "options":[{"value":"pendiente","label":"Pendiente"},{"value":"realizada","label":"Realizada"}]},
              {"key":"confirmada","label":"Confirmada con el cliente","type":"checkbox","required":true},
              {"key":"motivo","label":"Motivo","type":"multiline"}]}}})json";

// The records get sparser on purpose of coverage: the first fills the whole form, the second lacks
// "estado" and "confirmada", which the form requires, and the third has no "cliente", the list's
// title field.
const char visitsAnswer[] = R"json({"items":[
    {"id":1,"cliente":"Ferretería López","direccion":"Calle Mayor 12, Madrid","cuando":"Lunes, 10:00",
     "motivo":"Revisión del contrato de mantenimiento","importe":120.0,"visit_date":"2026-12-21","duracion":1.5,
     "estado":"pendiente","confirmada":true},
    {"id":2,"cliente":"Panadería Sol","direccion":"Avenida de la Paz 3, Getafe","cuando":"Miércoles, 17:30",
     "motivo":"Presentación del nuevo catálogo","importe":85.256},
    {"id":3,"motivo":"Visita sin cliente asignado"}
]})json";

// Has a "form" but no "list" under "ui", so the section opens directly on the form.
const char requestsModule[] = R"json({
    "slug":"solicitudes","title":"Solicitud de material","screen_type":"form_v1",
    "operations":[{"id":"enviar","methods":["POST"]}],
    "ui":{"form":{"save_operation":"enviar","submit_label":"Enviar solicitud","fields":[
        {"key":"tipo","label":"Material","type":"select","required":true,
         "options":[{"value":"papeleria","label":"Papelería"},{"value":"limpieza","label":"Limpieza"}]},
        {"key":"cantidad","label":"Cantidad","type":"number","required":true},
        {"key":"urgente","label":"Es urgente","type":"checkbox"},
        {"key":"detalle","label":"Detalle","type":"multiline"}]}}})json";

} // namespace

/// Renders the module list, its form and a form-only module under a display server.
class ModulesScreenshotTest : public test_support::ScreenScreenshotTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startCase(); }
    void init();
    void cleanup();
    void cleanupTestCase() { endCase(); }
    void themes_data();
    void list();
    // Qt Test pairs a test with its data by the "_data" suffix, so each test needs its own
    // forwarding slot to run once per theme.
    void list_data() { themes_data(); }
    void form();
    void form_data() { themes_data(); }
    void formOnly();
    void formOnly_data() { themes_data(); }

private:
    GenericModuleScreen *openSection(const char *moduleJson);
    bool show(const QUrl &page, QObject *model);
    QQuickItem *item(const QString &name) const { return findItem(m_window->contentItem(), name); }
    // The theme suffix keeps the two rows from overwriting each other: "module_list" becomes
    // "module_list_dark" or "module_list_light".
    [[nodiscard]] bool save(const QString &name, bool dark)
    {
        return saveScreenshot(grabAfter(m_window.get(), 400ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                              name + (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
    }

    // Owns the link that the section refers to only by raw pointer, so it has to outlive the
    // screen's use of it.
    std::unique_ptr<SectionLink> m_link;
};

void ModulesScreenshotTest::init()
{
    startTest();
}

// The link is released last, so it still exists while endTest() runs.
void ModulesScreenshotTest::cleanup()
{
    endTest();
    m_link.reset();
}

void ModulesScreenshotTest::themes_data()
{
    // The column's name and type must match QFETCH(bool, dark) in the tests.
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Replaces m_link, so a second call within one test would destroy the link that the earlier
// section still points at.
GenericModuleScreen *ModulesScreenshotTest::openSection(const char *moduleJson)
{
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{},
                                           StaffMobileModule::fromJson(Json::parse(moduleJson)), nullptr);
    SectionContext section;
    section.session.destinationId = QStringLiteral("d1");
    section.session.crmUrl = m_base;
    section.session.email = QStringLiteral("luis@acme.es");
    section.session.accessToken = QStringLiteral("tok");
    section.session.audience = QStringLiteral("staff");
    section.key = QStringLiteral("module:visitas");
    section.screen = QStringLiteral("GenericModuleScreen");
    section.link = m_link.get();
    auto *screen = new GenericModuleScreen(m_app->context, section);
    m_app->navigator->replaceAll({GenericModuleScreen::pageSource(), screen});
    return screen;
}

// Returns a bool because QVERIFY leaves only the function it stands in; the calling test has to
// verify the result to stop.
bool ModulesScreenshotTest::show(const QUrl &page, QObject *model)
{
    m_window = createPageWindow(m_engine, hosts, page, model,
                                {{QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())}});
    return m_window != nullptr;
}

void ModulesScreenshotTest::list()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    // Registered before the screen exists, so the answer is ready whenever the list is requested.
    m_fake.on("GET", "/staff/modules/visitas/list", FakeResponse::raw(200, "application/json", visitsAnswer));
    GenericModuleScreen *screen = openSection(visitsModule);
    QVERIFY(show(GenericModuleScreen::pageSource(), screen));
    // Polls because the cards appear only after the answer arrives. Three records give three
    // cards, including the one without a title value.
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("moduleCard")), 3);
    QVERIFY(item("moduleCreateButton")->isVisible());
    QCOMPARE(countVisibleItems(m_window->contentItem(), QStringLiteral("moduleCardChevron")), 3);
    QVERIFY(save(QStringLiteral("module_list"), dark));

    // The empty state is captured in the light row only.
    if (dark)
        return;
    // A search that matches nothing: the empty state with the module's line.
    screen->listScreen()->setSearchText(QStringLiteral("zzz"));
    // The null check comes first because the item may not be found on early polls.
    QTRY_VERIFY(item("moduleEmpty") && item("moduleEmpty")->isVisible());
    QCOMPARE(findItem(item("moduleEmpty"), QStringLiteral("emptyMessage"))->property("text").toString(),
             QStringLiteral("No hay visitas programadas."));
    QVERIFY(save(QStringLiteral("module_list_empty"), dark));
}

void ModulesScreenshotTest::form()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    const StaffMobileModule module = StaffMobileModule::fromJson(Json::parse(visitsModule));
    // Index 1 is the second record, whose missing required values make validate() fail below.
    Json record = Json::parse(visitsAnswer).at("items").at(1);
    auto *form = new GenericModuleFormScreen(m_app->context, SessionData{}, module, record,
                                             GenericModuleFormScreen::Placement::pushed);
    m_app->navigator->replaceAll({QUrl(QStringLiteral("qrc:/stand-in/list.qml")), new QObject});
    m_app->navigator->open({GenericModuleFormScreen::pageSource(), form});
    QVERIFY(show(GenericModuleFormScreen::pageSource(), form));
    // Typed with a dot for thousands and a decimal comma.
    form->fields()[2]->textField()->edit(QStringLiteral("1.234,5"));
    QVERIFY(!form->validate());
    QTRY_VERIFY(item("moduleSaveButton") && item("moduleSaveButton")->isVisible());
    QCOMPARE(form->fields()[3]->prefix(), QStringLiteral("€ "));
    // "confirmada" is the form's only checkbox field. Validation runs before the screenshot, so
    // the error is in the picture.
    QCOMPARE(countVisibleItems(m_window->contentItem(), QStringLiteral("moduleCheckError")), 1);
    QVERIFY(save(QStringLiteral("module_form"), dark));
    // A message keeps clear of the save button, at the end of the form as at its start.
    QQuickItem *scroller = item("moduleFormScroller");
    // The last scroll position is content height minus visible height: 1000 and 600 give 400. A
    // form shorter than its viewport would give a negative value, which the maximum turns into 0.
    scroller->setProperty("contentY", std::max(0.0, scroller->property("contentHeight").toReal() - scroller->height()));
    // Button positions are compared with the snack bar's next, so scrolling has to settle first.
    UI_VERIFY(waitStill(scroller));
    m_app->raiseSnackBar();
    UI_VERIFY(snackBarClearOfButtons(m_window.get()));
    m_app->messenger->clearSnackBars();
}

void ModulesScreenshotTest::formOnly()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    GenericModuleScreen *screen = openSection(requestsModule);
    QVERIFY(show(GenericModuleScreen::pageSource(), screen));
    QTRY_VERIFY(item("moduleSaveButton") && item("moduleSaveButton")->isVisible());
    // The section's body has no way back.
    QVERIFY(!item("appBarBack")->isVisible());
    QVERIFY(save(QStringLiteral("module_form_only"), dark));
    // Raised after the screenshot, which keeps the message out of the saved image.
    m_app->raiseSnackBar();
    UI_VERIFY(snackBarClearOfButtons(m_window.get()));
    m_app->messenger->clearSnackBars();
}

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(ModulesScreenshotTest)
#include "modules_screenshot_test.moc"
