/*
 * Drives text inputs with mouse and key events sent to a window. Each data row names a page;
 * family() registers the fake server's answers, builds the view-model and returns what to type and
 * what to expect. typedIntoThePage shows the page, waits for its first load and works through the
 * inputs in order, and searchFieldTakesTab covers the keyboard route on one page. Expectations are
 * stored as functions, so the waits can read them again until they match. The links and the
 * sign-in model belong to the test object and have to outlive what uses them.
 */
#include "core/network/crm_api.h"
#include "core/services/destination_store.h"
#include "core/widgets/member_picker_field.h"
#include "features/auth/login_screen.h"
#include "features/budgets/budgets_tab.h"
#include "features/expenses/expenses_tab.h"
#include "features/home/section_list.h"
#include "features/invoices/invoices_tab.h"
#include "features/modules/generic_module_screen.h"
#include "features/notes/notes_tab.h"
#include "features/vehicle_capture/vehicle_capture_screen.h"
#include "features/workshop/workshop_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screen_screenshot_test.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>

// A statically linked QML module is registered only when something refers to its plugin class.
// Without these macros, the pages' imports of the modules would fail at run time.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
#include "feature_plugins.h"

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// The search types "caceres" and must keep only row 3, whose city is "Cáceres", so matching has to
// ignore both case and accents.
const char clientsAnswer[] = R"({"data":[
    {"id": 1, "name": "Talleres Soria", "client_type": "Sociedad limitada", "city": "Soria"},
    {"id": 2, "name": "José Núñez", "client_type": "autónomo", "email": "jose.nunez@correo.es", "city": "Ávila"},
    {"id": 3, "name": "María Peña", "email": "maria.pena@correo.es", "city": "Cáceres"}]})";

// Typing "600 111" must keep only row 5, which has it in its phone number; row 4 has no phone at
// all.
const char prospectsAnswer[] = R"({"data":[
    {"id": 4, "name": "García S.L.", "prospect_type": "Sociedad", "city": "Teruel"},
    {"id": 5, "name": "Lucía Fernández", "phone": "600 111 222", "city": "León"}]})";

// Totals come both as strings and as numbers, and row 105 has a prospect instead of a client.
// "acme" occurs only in the client name of row 104.
const char budgetsAnswer[] = R"({"items":[
    {"id":106,"title":"Mantenimiento anual de la nave","status":"draft","total":"1046.94","client_name":"Talleres Soria"},
    {"id":105,"title":"Instalación de climatización","status":"sent","total":3516.46,"prospect_name":"García S.L."},
    {"id":104,"title":"Renovación del cableado","status":"accepted","total":992.2,"client_name":"Acme Logística"}]})";

const char invoicesAnswer[] = R"({"items":[
    {"id":208,"series_code":"F2026","invoice_number":"0041","customer_name":"Talleres Soria","status":"issued",
     "description":"Mantenimiento de diciembre","total_amount":279.51,"currency":"EUR","issue_date":"2026-12-15",
     "document_type":"FACTURA","lines":[]},
    {"id":205,"series_code":"F2026","invoice_number":"0040","customer_name":"Farmacia Centro","status":"issued",
     "description":"Renovación de equipos","total_amount":1712.15,"currency":"EUR","issue_date":"2026-12-05",
     "document_type":"FACTURA","lines":[]}]})";

// "viajes" occurs only in the category of row 1, not in a title, so the search has to cover
// categories as well.
const char expensesAnswer[] = R"({"data":[
    {"id":1,"title":"Gasolina furgoneta","category":"Viajes","amount":"86.40","expense_date":"2026-12-02"},
    {"id":2,"title":"Tornillería y juntas","category":"Material","amount":240,"expense_date":"2026-12-04"},
    {"id":3,"title":"Comida con cliente","category":"Dietas","amount":"48.90","expense_date":"2026-12-05"}]})";

const char workshopBoard[] = R"({"data":{"items":[
    {"id":1,"plate":"1234KLM","client_name":"Ana Ruiz","status_label":"En reparación"},
    {"id":2,"plate":"5678BCD","client_name":"Transportes Sol S.L.","status_label":"Esperando piezas"},
    {"id":3,"plate":"9012FGH","client_name":"Transportes Sol S.L.","status_label":"Diagnóstico"}]}})";

const char workshopFound[] = R"({"data":{"items":[
    {"id":1,"plate":"1234KLM","client_name":"Ana Ruiz","status_label":"En reparación"}]}})";

// The counts agree with the items: two rows in "nueva" and one in "cita" make the total of 3. The
// last item has no "matricula".
const char captureBoard[] = R"({"data":{"total":3,
    "columns":[{"value":"nueva","label":"Nueva","count":2},{"value":"cita","label":"Cita concertada","count":1}],
    "items":[{"id":1,"estado":"nueva","vehiculo":"Seat León","propietario":"Ana Ruiz","matricula":"1234KLM"},
             {"id":2,"estado":"nueva","vehiculo":"Ford Focus","propietario":"Carlos Méndez","matricula":"5678BCD"},
             {"id":3,"estado":"cita","vehiculo":"Fiat 500","propietario":"Pablo Serrano"}]}})";

// The answer to a search for "Ruiz": both columns are still listed, with "cita" at 0, and one item
// is left.
const char captureFound[] = R"({"data":{"total":1,
    "columns":[{"value":"nueva","label":"Nueva","count":1},{"value":"cita","label":"Cita concertada","count":0}],
    "items":[{"id":1,"estado":"nueva","vehiculo":"Seat León","propietario":"Ana Ruiz","matricula":"1234KLM"}]}})";

// Describes a list screen in data: the card title comes from "cliente" and the columns from
// "cuando" and "motivo". The typed "present" matches only the "motivo" of the second visit.
const char visitsModule[] = R"json({
    "slug":"visitas","title":"Visitas","version":1,"screen_type":"list_v1",
    "operations":[{"id":"list","methods":["GET"]}],
    "ui":{"list":{"operation":"list","item_id":"id","title_field":"cliente",
                  "columns":[{"key":"cuando","label":"Cuándo"},{"key":"motivo","label":"Motivo"}]}}})json";

const char visitsAnswer[] = R"json({"items":[
    {"id":1,"cliente":"Ferretería López","cuando":"Lunes, 10:00","motivo":"Revisión del contrato"},
    {"id":2,"cliente":"Panadería Sol","cuando":"Miércoles, 17:30","motivo":"Presentación del catálogo"}]})json";

const char notesAnswer[] = R"({"items":[{"id":1,"title":"Llamar a Talleres Soria","content":"Confirmar la visita.",
    "category":"Urgente"}]})";

// "luc" must find Lucía Gil and leave out Luis Romero, so 1 of 3 members remains.
const char membersAnswer[] = R"({"items":[{"id":2,"name":"Luis Romero"},{"id":3,"name":"Carmen Ortega"},
    {"id":4,"name":"Lucía Gil"}]})";

/// The count of rows a view-model's list holds.
std::function<int()> rowsOf(QAbstractItemModel *list)
{
    // Captures the pointer and counts on each call, so a wait sees rows arrive. The list has to
    // outlive the returned function.
    return [list] { return list->rowCount(); };
}

} // namespace

/// Every page family with a search box or text inputs, driven as a user does: each input
/// clicked with the mouse and typed into on the window, then the view-model holds the text and
/// the list under it changed.
class TextInputsTest : public ScreenScreenshotTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startCase(); }
    void init() { startTest(); }
    void cleanup();
    void cleanupTestCase() { endCase(); }
    void typedIntoThePage_data();
    void typedIntoThePage();
    void searchFieldTakesTab();

private:
    /// One input of a page: what to click first (none when empty), the input's name, the keys,
    /// whether Return submits them, and what shows that the page took them.
    struct Input
    {
        QString opener;
        QString name;
        QString typed;
        bool submit = false;
        // Called again on each poll of a wait, so it must cope with a sheet or request that is not
        // there yet.
        std::function<QString()> received;
        QString expected;
        std::function<int()> count; ///< the list the input works on; none when empty
        // Compared only when `count` is set.
        int countAfter = 0;
        int countCleared = -1; ///< a search box's list once Escape emptied it; -1 for other inputs
    };
    struct Family
    {
        QUrl page;
        // Handed to the navigator together with the page, except for the sign-in model, which
        // m_login owns.
        QObject *model = nullptr;
        std::function<int()> count; ///< the page's list, to wait for its first load
        int countBefore = 0;
        std::vector<Input> inputs;
    };

    // Registers answers on the fake server before it builds the model that will ask for them. A
    // name that matches no branch gives the sign-in screen.
    Family family(const QString &name);
    /// A search box typed into: the model's "searchText" takes the keys, `list` then holds `after`
    /// rows; Escape empties it, and `list` holds `before` rows again.
    static Input search(const QString &name, const QString &typed, QObject *model, QAbstractItemModel *list,
                        int before, int after, bool submit = false);
    /// A staff module's section whose module allows GET on `operation`.
    SectionContext moduleSection(const QString &slug, const char *screenType, const char *operation);
    SessionData session(const Json &capabilities = Json::object()) const;
    Family sectionList(const QString &key, const QString &path, const char *answer, const QString &typed, int before,
                       int after);
    bool show(const Family &family);

    // Each SectionContext holds a plain pointer to its link. Because the vector stores
    // unique_ptrs, a link stays at its address when the vector grows.
    std::vector<std::unique_ptr<SectionLink>> m_links;
    std::unique_ptr<LoginScreen> m_login;
};

void TextInputsTest::cleanup()
{
    // Runs first, while the links and the sign-in model that the page's objects point to are still
    // alive.
    endTest();
    m_login.reset();
    m_links.clear();
}

SessionData TextInputsTest::session(const Json &capabilities) const
{
    SessionData s;
    // The id follows the test counter: with m_counter at 3 it is "d3".
    s.destinationId = QStringLiteral("d%1").arg(m_counter);
    s.crmUrl = m_base;
    s.email = QStringLiteral("luis@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("staff");
    s.capabilities = capabilities;
    return s;
}

TextInputsTest::Family TextInputsTest::sectionList(const QString &key, const QString &path, const char *answer,
                                                   const QString &typed, int before, int after)
{
    // Registered before the SectionList exists, so that its first request already has an answer.
    m_fake.on("GET", path, FakeResponse::raw(200, "application/json", answer));
    m_links.push_back(std::make_unique<SectionLink>(SectionLink::Arguments{}, std::nullopt, nullptr));
    // The capabilities grant reading of this one section: for "clients" they are
    // {"clients":{"read":true}}.
    SectionContext section{session(Json{{key.toStdString(), {{"read", true}}}}), key, path, key,
                           QStringLiteral("groups_outlined"), QStringLiteral("Nada."), QStringLiteral("SectionList"),
                           key, m_links.back().get()};
    auto *list = new SectionList(m_app->context, section);
    Family result{SectionList::pageSource(), list, rowsOf(list->cards()), before, {}};
    // An empty `typed` stands for a page without a search box; its Family keeps no inputs, and
    // typedIntoThePage then checks that the box is absent.
    if (!typed.isEmpty())
        result.inputs.push_back(search(QStringLiteral("sectionSearch"), typed, list, list->cards(), before, after));
    return result;
}

TextInputsTest::Input TextInputsTest::search(const QString &name, const QString &typed, QObject *model,
                                             QAbstractItemModel *list, int before, int after, bool submit)
{
    // Filled in the field order of Input: no opener, the typed text doubles as the expected one,
    // `after` becomes countAfter and `before` becomes countCleared. The text is read through the
    // property name, so one helper serves view-models of different classes.
    return {{}, name, typed, submit, [model] { return model->property("searchText").toString(); }, typed,
            rowsOf(list), after, before};
}

SectionContext TextInputsTest::moduleSection(const QString &slug, const char *screenType, const char *operation)
{
    // For "dashboard" this gives [{"id":"dashboard","methods":["GET"]}], the only operation the
    // module offers.
    const Json operations = Json::array({Json{{"id", operation}, {"methods", Json::array({"GET"})}}});
    // family() has already added a link of its own by now, so the section below takes the one at
    // the back, which carries the module.
    m_links.push_back(std::make_unique<SectionLink>(
        SectionLink::Arguments{{QStringLiteral("moduleKey"), slug}},
        StaffMobileModule::fromJson(
            Json{{"slug", slug.toStdString()}, {"screen_type", screenType}, {"operations", operations}}),
        nullptr));
    SectionContext section;
    section.session = session();
    // The slug gets a prefix here: "taller" becomes "module:taller".
    section.key = QStringLiteral("module:") + slug;
    section.link = m_links.back().get();
    return section;
}

TextInputsTest::Family TextInputsTest::family(const QString &name)
{
    if (name == QLatin1String("clients"))
        return sectionList(QStringLiteral("clients"), QStringLiteral("/staff/clients"), clientsAnswer,
                           QStringLiteral("caceres"), 3, 1);
    if (name == QLatin1String("prospects"))
        return sectionList(QStringLiteral("prospects"), QStringLiteral("/staff/prospects"), prospectsAnswer,
                           QStringLiteral("600 111"), 2, 1);
    if (name == QLatin1String("forms"))
        return sectionList(QStringLiteral("forms"), QStringLiteral("/staff/forms"),
                           R"({"data":[{"id":12,"name":"Revisión de caldera"}]})", {}, 1, 1);
    if (name == QLatin1String("bookings"))
        return sectionList(QStringLiteral("bookings"), QStringLiteral("/staff/bookings"),
                           R"({"data":[{"id":3,"guest_name":"Ana Ruiz","start":"2026-12-20 10:00"}]})", {}, 1, 1);

    // The default link, used as it is by budgets, invoices and expenses. The module list and the
    // note editor replace it, while workshop and vehicle capture add another through
    // moduleSection.
    m_links.push_back(std::make_unique<SectionLink>(SectionLink::Arguments{{QStringLiteral("canWrite"), true}},
                                                    std::nullopt, nullptr));
    SectionContext section;
    section.session = session();
    section.link = m_links.back().get();
    if (name == QLatin1String("budgets")) {
        // The one registered answer has three rows, so the drop to 1 after typing "acme" comes
        // from filtering in the app.
        m_fake.on("GET", "/staff/commercial-documents", FakeResponse::raw(200, "application/json", budgetsAnswer));
        section.key = QStringLiteral("proposals");
        auto *tab = new BudgetsTab(m_app->context, section);
        return {BudgetsTab::pageSource(), tab, rowsOf(tab->budgets()), 3,
                {search(QStringLiteral("budgetsSearch"), QStringLiteral("acme"), tab, tab->budgets(), 3, 1)}};
    }
    if (name == QLatin1String("invoices")) {
        m_fake.on("GET", "/staff/fiscal-invoices", FakeResponse::raw(200, "application/json", invoicesAnswer));
        section.key = QStringLiteral("invoices");
        auto *tab = new InvoicesTab(m_app->context, section);
        return {InvoicesTab::pageSource(), tab, rowsOf(tab->invoices()), 2,
                {search(QStringLiteral("invoicesSearch"), QStringLiteral("farmacia"), tab, tab->invoices(), 2, 1)}};
    }
    if (name == QLatin1String("expenses")) {
        m_fake.on("GET", "/staff/expenses?limit=50", FakeResponse::raw(200, "application/json", expensesAnswer));
        section.key = QStringLiteral("expenses");
        auto *tab = new ExpensesTab(m_app->context, section);
        return {ExpensesTab::pageSource(), tab, rowsOf(tab->expenses()), 3,
                {search(QStringLiteral("expensesSearch"), QStringLiteral("viajes"), tab, tab->expenses(), 3, 1)}};
    }
    if (name == QLatin1String("workshop")) {
        m_fake.on("GET", "/staff/modules/taller/dashboard", FakeResponse::raw(200, "application/json", workshopBoard));
        // This search asks the server: the typed text goes into "q" and this answer holds the
        // single match. The `true` passed to search() makes the test press Return, which submits
        // the text.
        m_fake.on("GET", "/staff/modules/taller/dashboard?scope=active&q=1234",
                  FakeResponse::raw(200, "application/json", workshopFound));
        const SectionContext module = moduleSection(QStringLiteral("taller"), "workshop_v1", "dashboard");
        auto *tab = new WorkshopTab(m_app->context, module);
        return {WorkshopTab::pageSource(), tab, rowsOf(tab->orders()), 3,
                {search(QStringLiteral("workshopSearch"), QStringLiteral("1234"), tab, tab->orders(), 3, 1, true)}};
    }
    if (name == QLatin1String("vehicleCapture")) {
        m_fake.on("GET", "/staff/modules/captacion/board", FakeResponse::raw(200, "application/json", captureBoard));
        // As in the workshop, the text is submitted with Return and the server's second answer
        // narrows the board from 3 rows to 1.
        m_fake.on("GET", "/staff/modules/captacion/board?q=Ruiz", FakeResponse::raw(200, "application/json", captureFound));
        const SectionContext module = moduleSection(QStringLiteral("captacion"), "vehicle_capture_v1", "board");
        auto *board = new VehicleCaptureScreen(m_app->context, module);
        return {VehicleCaptureScreen::pageSource(), board, rowsOf(board->rows()), 3,
                {search(QStringLiteral("captureSearch"), QStringLiteral("Ruiz"), board, board->rows(), 3, 1, true)}};
    }
    if (name == QLatin1String("moduleList")) {
        m_fake.on("GET", "/staff/modules/visitas/list", FakeResponse::raw(200, "application/json", visitsAnswer));
        // The assignment destroys the default link that section.link still points to, so
        // section.link has to be set again before the section is used.
        m_links.back() = std::make_unique<SectionLink>(SectionLink::Arguments{},
                                                       StaffMobileModule::fromJson(Json::parse(visitsModule)), nullptr);
        section.key = QStringLiteral("module:visitas");
        section.link = m_links.back().get();
        auto *screen = new GenericModuleScreen(m_app->context, section);
        // The page gets the outer screen as its model, but the search text and the cards belong to
        // the inner list screen.
        GenericModuleListScreen *list = screen->listScreen();
        return {GenericModuleScreen::pageSource(), screen, rowsOf(list->cards()), 2,
                {search(QStringLiteral("moduleSearch"), QStringLiteral("present"), list, list->cards(), 2, 1)}};
    }
    if (name == QLatin1String("noteEditor")) {
        m_fake.on("GET", "/staff/notes?limit=100", FakeResponse::raw(200, "application/json", notesAnswer));
        m_fake.on("GET", "/staff/members?for=notes", FakeResponse::raw(200, "application/json", membersAnswer));
        // Replaces the default link with one that permits creating and updating notes;
        // section.link is then pointed at the new one.
        m_links.back() = std::make_unique<SectionLink>(
            SectionLink::Arguments{{QStringLiteral("canCreate"), true}, {QStringLiteral("canUpdate"), true}},
            std::nullopt, nullptr);
        section.key = QStringLiteral("notes");
        section.link = m_links.back().get();
        auto *tab = new NotesTab(m_app->context, section);
        SheetHost *sheets = m_app->sheets.get();
        // Gives null until a sheet is open, in which case editorText returns an empty string and
        // the wait goes on.
        const auto editor = [sheets] { return sheets->depth() > 0 ? sheets->topModel() : nullptr; };
        const auto editorText = [editor](const char *property) {
            return [editor, property] { return editor() ? editor()->property(property).toString() : QString(); };
        };
        // The member picker's sheet over the editor, and its list.
        const auto picker = [sheets] { return qobject_cast<MemberPickerSheetModel *>(sheets->topModel()); };
        // The order matters. The first input opens the editor sheet and the second types into the
        // same sheet. The third opens the member picker on top, after which topModel() is no
        // longer the editor. Until the picker is there its count is -1, which equals neither
        // expected count, 1 or 3.
        return {NotesTab::pageSource(), tab, rowsOf(tab->notes()), 1,
                {{QStringLiteral("newNoteButton"), QStringLiteral("titleField"), QStringLiteral("Revisar caldera"),
                  false, editorText("title"), QStringLiteral("Revisar caldera"), {}, 0},
                 {{}, QStringLiteral("contentField"), QStringLiteral("Antes del lunes"), false, editorText("content"),
                  QStringLiteral("Antes del lunes"), {}, 0},
                 {QStringLiteral("editorPicker"), QStringLiteral("memberSearch"), QStringLiteral("luc"), false,
                  [picker] { return picker() ? picker()->searchText() : QString(); }, QStringLiteral("luc"),
                  [picker] { return picker() ? picker()->members()->rowCount() : -1; }, 1, 3}}};
    }
    // The sign-in screen: the e-mail reaches the model as typed, the password with the submit.
    const QString base = m_base;
    // Saved, and selected through the second argument, before the sign-in model loads its
    // destination from the same preferences.
    syncWait(DestinationStore(m_app->preferences)
                 .saveAll({{QStringLiteral("d"), base, QStringLiteral("Acme Taller"), CrmAudience::staff}},
                          QStringLiteral("d")));
    // Refuses the login. The test needs only the request that was sent, so no session has to
    // follow.
    m_fake.on("POST", "/staff/auth/login", FakeResponse::json({{"message", "Credenciales no válidas"}}, 401));
    m_login = std::make_unique<LoginScreen>(m_app->context, std::nullopt);
    syncWait(m_login->loadDestination());
    LoginScreen *login = m_login.get();
    const auto logins = [this] { return int(m_fake.requestsTo(QStringLiteral("/staff/auth/login")).size()); };
    const auto sentPassword = [this] {
        // Looks at the latest login request and gives an empty string until one with a JSON body
        // has arrived, so the wait can poll it from the start.
        const auto sent = m_fake.requestsTo(QStringLiteral("/staff/auth/login"));
        return sent.empty() || !sent.back().json ? QString()
                                                 : json::textOf(*sent.back().json, "password");
    };
    // This page has no list, so the number of login requests takes its place. It is 0 at first,
    // which ends the wait for the first load at once, and must be 1 after Return in the password
    // field.
    return {LoginScreen::pageSource(), login, logins, 0,
            {{{}, QStringLiteral("emailField"), QStringLiteral("ana@acme.es"), false,
              [login] { return login->email(); }, QStringLiteral("ana@acme.es"), {}, 0},
             {{}, QStringLiteral("passwordField"), QStringLiteral("clave 123"), true, sentPassword,
              QStringLiteral("clave 123"), logins, 1}}};
}

bool TextInputsTest::show(const Family &family)
{
    // The hosts are the ones in the app context the view-models were built with, so a sheet opened
    // by a model appears in this window.
    m_window = createPageWindow(m_engine, screenHostsQml(), family.page, family.model,
                                {{QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())},
                                 {QStringLiteral("sheets"), QVariant::fromValue(m_app->sheets.get())},
                                 {QStringLiteral("dialogs"), QVariant::fromValue(m_app->dialogs.get())}});
    return m_window != nullptr;
}

void TextInputsTest::typedIntoThePage_data()
{
    QTest::addColumn<QString>("family");
    // Each name but the last has a branch in family(); "signIn" falls through to the end of it.
    for (const char *name : {"clients", "prospects", "forms", "bookings", "budgets", "invoices", "expenses", "workshop",
                             "vehicleCapture", "moduleList", "noteEditor", "signIn"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TextInputsTest::typedIntoThePage()
{
    QFETCH(QString, family);
    // The fetched string hides the method of the same name, hence `this->`.
    const Family page = this->family(family);
    // The sign-in model stays out of the navigator because m_login owns it.
    if (page.page != LoginScreen::pageSource())
        m_app->navigator->replaceAll({page.page, page.model});
    QVERIFY(show(page));
    // Typing starts only after the first load. Otherwise a filtered count could be mistaken for a
    // list that is still filling.
    QTRY_COMPARE(page.count(), page.countBefore);
    if (page.inputs.empty()) {
        // Forms and bookings list without a search box.
        QVERIFY(!findInput(m_window->contentItem(), QStringLiteral("sectionSearch")));
        // Having no focus item is fine, but a focused text input would mean that the page has an
        // input after all.
        QVERIFY(!m_window->activeFocusItem() || !m_window->activeFocusItem()->inherits("QQuickTextInput"));
        return;
    }
    for (const Input &input : page.inputs) {
        if (!input.opener.isEmpty()) {
            QQuickItem *opener = nullptr;
            // The assignment is part of the polled condition, so the search is repeated until the
            // item exists. The outer parentheses mark it as intended.
            QTRY_VERIFY((opener = findInput(m_window->contentItem(), input.opener)));
            // A picker opens once its list is there, as its row shows; a tap before does nothing.
            if (auto *picker = opener->property("model").value<QObject *>();
                picker && picker->property("canOpen").isValid())
                QTRY_VERIFY(picker->property("canOpen").toBool());
            QVERIFY2(clickItem(m_window.get(), opener), qPrintable(input.opener));
        }
        QQuickItem *field = nullptr;
        QTRY_VERIFY2((field = findInput(m_window->contentItem(), input.name)), qPrintable(input.name));
        QString failure;
        QVERIFY2(clickAndType(m_window.get(), field, input.typed, &failure), qPrintable(failure));
        // Checks the field itself before the model, which tells lost key presses from a binding
        // that did not pass the text on.
        QCOMPARE(field->property("text").toString(), input.typed);
        if (input.submit)
            QTest::keyClick(m_window.get(), Qt::Key_Return);
        // Polled, because the text may arrive late: the password, for one, is seen only once the
        // login request has reached the fake server.
        QTRY_COMPARE(input.received(), input.expected);
        if (input.count)
            QTRY_COMPARE(input.count(), input.countAfter);
        // What follows is for search boxes only; other inputs keep their text for the next step.
        if (input.countCleared < 0)
            continue;
        // Escape in a search box with text empties it and the list shows all again; in a sheet
        // the sheet stays.
        const int sheets = m_app->sheets->depth();
        // Becomes null if Escape destroys the field, so the checks below fail cleanly instead of
        // reading a deleted item.
        const QPointer<QQuickItem> box = field;
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(box && box->property("text").toString().isEmpty());
        QTRY_COMPARE(input.received(), QString());
        QTRY_COMPARE(input.count(), input.countCleared);
        // For the member picker this shows that the first Escape only emptied the box and did not
        // close the sheet.
        QCOMPARE(m_app->sheets->depth(), sheets);
        QVERIFY(box && box->hasActiveFocus());
    }
}

void TextInputsTest::searchFieldTakesTab()
{
    // From the page's first control, Tab reaches the search box, and the clear button's tooltip
    // names it.
    const Family page = family(QStringLiteral("clients"));
    m_app->navigator->replaceAll({page.page, page.model});
    QVERIFY(show(page));
    QTRY_COMPARE(page.count(), page.countBefore);
    // Tab moves the focus only in an active window.
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QQuickItem *search = findInput(m_window->contentItem(), QStringLiteral("sectionSearch"));
    QVERIFY(search);
    // If the box had the focus from the start, the loop would press nothing and prove nothing.
    QVERIFY(!search->hasActiveFocus());
    // Allows at most four presses, so a box that Tab cannot reach fails the check below instead of
    // looping for ever.
    for (int press = 0; press < 4 && !search->hasActiveFocus(); ++press)
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
    QVERIFY(search->hasActiveFocus());
    // Typed to the window, not to the field, so the text arrives only if Tab really moved the
    // focus.
    typeText(m_window.get(), QStringLiteral("soria"));
    auto *list = qobject_cast<SectionList *>(page.model);
    QTRY_COMPARE(list->searchText(), QStringLiteral("soria"));

    QQuickItem *clear = findItem(m_window->contentItem(), QStringLiteral("searchClear"));
    QTRY_VERIFY(clear && clear->isVisible());
    UI_VERIFY(waitReady(m_window.get(), clear));
    // Hovering brings up the tooltip. The centre is taken in the button's own coordinates, (20,
    // 20) for one of 40 by 40, and then mapped to the window.
    QTest::mouseMove(m_window.get(), clear->mapToScene(QPointF(clear->width() / 2, clear->height() / 2)).toPoint());
    QTRY_COMPARE(shownToolTip(m_window.get()), QStringLiteral("Limpiar búsqueda"));
    QVERIFY(clickItem(m_window.get(), clear));
    // Clearing must reach both the model and the field, so both are checked.
    QTRY_COMPARE(list->searchText(), QString());
    QCOMPARE(search->property("text").toString(), QString());
    QTRY_VERIFY(shownToolTip(m_window.get()).isEmpty());
}

QTEST_MAIN(TextInputsTest)
#include "text_inputs_test.moc"
