/*
 * Puts the real workshop pages in a window, feeds them canned JSON from a fake CRM, and saves a
 * picture of each state. Each step follows the same path: register the answers, build a page
 * model, hand it to show(), wait until a named item is visible, then save the image and check that
 * no message covers the buttons. The steps of screens() share one app context, so a sheet has to
 * be closed before the next one opens. The last test takes no pictures: it uses clicks and typing
 * to check that a failed note is sent again unchanged.
 */
#include "features/workshop/workshop_order_screen.h"
#include "features/workshop/workshop_order_sheets.h"
#include "features/workshop/workshop_reception_screen.h"
#include "features/workshop/workshop_tab.h"
#include "tests/support/screen_screenshot_test.h"
#include "tests/support/message_clearance.h"
#include "tests/support/ui_input.h"

#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML module is registered only if something refers to its plugin class. These
// macros make that reference, and without them the QML imports of the pages could fail at run
// time.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_WorkshopPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// The rows differ on purpose: the pending parts count is a number, a text and a zero, the third
// row has no delivery date, and the fourth has no plate, vehicle or parts count. One picture thus
// shows full and sparse cards together.
const char boardAnswer[] = R"({"data":{
    "counters":{"active":9,"waiting_parts":3,"ready_delivery":2,"due_today":3.0,"unassigned":4,"overdue":2},
    "items":[
      {"id":1,"plate":"1234KLM","client_name":"Ana Ruiz","status_label":"En reparación","vehicle_label":"Seat León",
       "promised_delivery_at":"2026-03-07 18:00","priority_label":"Alta","pending_parts_count":1},
      {"id":2,"plate":"5678BCD","client_name":"Transportes Sol S.L.","status_label":"Esperando piezas",
       "vehicle_label":"Ford Transit","promised_delivery_at":"2026-03-08 13:00","priority_label":"Urgente",
       "pending_parts_count":"2"},
      {"id":3,"plate":"9012FGH","client_name":"Transportes Sol S.L.","status_label":"Diagnóstico",
       "vehicle_label":"Renault Kangoo","priority_label":"Media","pending_parts_count":0},
      {"id":4,"client_name":"Carlos Méndez","status_label":"Listo para entregar","priority_label":"Baja"}]}})";

// Just enough choices for the reception form to load. The vehicle belongs to client 1 through its
// client_id.
const char optionsAnswer[] = R"({"data":{
    "clients":[{"id":1,"name":"Ana Ruiz"},{"id":2,"name":"Transportes Sol S.L."}],
    "vehicles":[{"id":101,"client_id":1,"plate":"1234KLM","brand":"Seat","model":"León"}],
    "priorities":[{"value":"baja","label":"Baja"},{"value":"media","label":"Media"},{"value":"alta","label":"Alta"}],
    "order_types":[{"value":"reparacion","label":"Reparación"},{"value":"mantenimiento","label":"Mantenimiento"}]}})";

// Every section of the order page gets some content. The "listo" entry in allowed_statuses matters
// to the test, because screens() waits for the item choice_listo in the status sheet.
const char orderAnswer[] = R"({"data":{
    "order":{"id":1,"plate":"1234KLM","client_name":"Ana Ruiz","vehicle_label":"Seat León","status":"en_reparacion",
             "status_label":"En reparación","priority":"alta","priority_label":"Alta",
             "promised_delivery_at":"2026-03-07T18:00:00","updated_at":"2026-03-07 09:12:00","assigned_user_id":21,
             "assigned_user_name":"Luis Ortega","breakdown_reason":"Ruido metálico al frenar","intake_fuel_level":"1/2",
             "intake_key_count":2,"intake_warning_lights":"","payment_status":"partial"},
    "parts":[{"id":11,"part_name":"Pastillas de freno","quantity":2,"supply_status":"pedido"},
             {"id":12,"part_name":"Líquido de frenos DOT4","quantity":1.0,"supply_status":"stock"}],
    "labor":[{"concept":"Diagnosis","minutes":30,"hourly_rate":"45.00"},
             {"concept":"Mano de obra mecánica","minutes":105,"hourly_rate":"45.00"}],
    "events":[{"title":"Pieza pedida","description":"Pastillas de freno","event_at":"2026-03-07 09:12"},
              {"title":"Vehículo recibido","description":"Recepción en mostrador","event_at":"2026-03-06 08:40"}],
    "assigned_users":[{"id":21,"name":"Luis Ortega"},{"id":22,"name":"Marta Gil"}],
    "estimate":{"status":"accepted","total_amount":"215.00","total_parts":"115.00","total_labor":"100.00"},
    "allowed_statuses":[{"value":"en_reparacion","label":"En reparación"},{"value":"listo","label":"Listo para entregar"},
                        {"value":"entregado","label":"Entregado"}],
    "supply_statuses":[{"value":"stock","label":"En stock"},{"value":"pedido","label":"Pedido al proveedor"}]}})";

// Describes the module as the CRM would and lets fromJson() read it. Three operations are readable
// by GET and five accept POST, so no button is withheld for lack of a permitted operation.
StaffMobileModule everyOperation()
{
    Json operations = Json::array();
    for (const char *id : {"dashboard", "order", "reception_options"})
        operations.push_back(Json{{"id", id}, {"methods", Json::array({"GET"})}});
    for (const char *id : {"create_reception", "update_status", "update_planning", "add_note", "update_part_supply"})
        operations.push_back(Json{{"id", id}, {"methods", Json::array({"POST"})}});
    return StaffMobileModule::fromJson(
        Json{{"slug", "taller"}, {"screen_type", "workshop_v1"}, {"operations", operations}});
}

} // namespace

/// Renders the workshop under a display server, in both themes: the board with data and empty,
/// the reception with its checks failed, the order screen and its status, planning and note.
class WorkshopScreenshotTest : public test_support::ScreenScreenshotTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startCase(); }
    void init();
    // The tab was given a bare pointer to the link, so the link is released only after endTest()
    // has run.
    void cleanup()
    {
        endTest();
        m_link.reset();
    }
    void cleanupTestCase() { endCase(); }
    void screens_data();
    void screens();
    void noteShowsAgainWhatWasGiven();

private:
    SessionData session() const;
    void show(const QUrl &page, QObject *model);
    // Gives null while the page has not yet created the item, which is why callers test the
    // pointer before asking whether it is visible.
    QQuickItem *item(const QString &name) const { return findItem(m_window->contentItem(), name); }
    // Waits half a second before the grab so that transitions can settle. The file name joins
    // state and theme: "board" in the dark theme is saved as workshop_board_dark.
    bool shoot(const QString &name, bool dark)
    {
        return saveScreenshot(grabAfter(m_window.get(), 500ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                              QStringLiteral("workshop_") + name + (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
    }

    // Owned here and lent to the tab through SectionContext, so it must outlive the tab.
    std::unique_ptr<SectionLink> m_link;
};

// The clock is set to noon on 7 March 2026, the day of the first order's 18:00 delivery, so
// anything drawn relative to today comes out the same on every run.
void WorkshopScreenshotTest::init()
{
    startTest(QDateTime(QDate(2026, 3, 7), QTime(12, 0)));
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{{QStringLiteral("moduleKey"), QStringLiteral("taller")}},
                                           everyOperation(), nullptr);
}

SessionData WorkshopScreenshotTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    // The CRM address is this test's own base on the fake server, so requests made with this
    // session are answered by the handlers registered on m_fake.
    s.crmUrl = m_base;
    s.email = QStringLiteral("ana@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("staff");
    return s;
}

// Replaces the page on show. The old window is destroyed before the navigator's stack is replaced,
// so no page is still displayed while the model under it is swapped out.
void WorkshopScreenshotTest::show(const QUrl &page, QObject *model)
{
    m_window.reset();
    m_app->navigator->replaceAll({page, model});
    // The three hosts are passed to the QML as properties. Sheets, dialogs and messages raised
    // through the app context therefore appear in this window and in its pictures.
    m_window = createPageWindow(m_engine, screenHostsQml(), page, model,
                                {{QStringLiteral("sheets"), QVariant::fromValue(m_app->sheets.get())},
                                 {QStringLiteral("dialogs"), QVariant::fromValue(m_app->dialogs.get())},
                                 {QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())}});
}

void WorkshopScreenshotTest::screens_data()
{
    // Both rows run the whole of screens(), once per theme, with init() and cleanup() around each.
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void WorkshopScreenshotTest::screens()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    // Answers are registered before any model is built, since a model may ask for its data as soon
    // as it exists.
    m_fake.on("GET", "/staff/modules/taller/dashboard", FakeResponse::raw(200, "application/json", boardAnswer));
    m_fake.on("GET", "/staff/modules/taller/reception_options", FakeResponse::raw(200, "application/json", optionsAnswer));
    m_fake.on("GET", "/staff/modules/taller/order", FakeResponse::raw(200, "application/json", orderAnswer));

    SectionContext section;
    section.session = session();
    section.key = QStringLiteral("module:taller");
    section.screen = QStringLiteral("WorkshopTab");
    section.link = m_link.get();
    auto *tab = new WorkshopTab(m_app->context, section);
    show(WorkshopTab::pageSource(), tab);
    QVERIFY(m_window);
    QTRY_VERIFY(item("orderCard") && item("orderCard")->isVisible());
    QVERIFY(item("newReceptionButton")->isVisible());
    QVERIFY(shoot(QStringLiteral("board"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    // From here the board answer has neither rows nor counters. Moving to another scope makes the
    // tab ask again, which brings up the empty state.
    m_fake.on("GET", "/staff/modules/taller/dashboard", FakeResponse::json({{"data", {{"items", Json::array()}}}}));
    tab->changeScope(QStringLiteral("overdue"));
    QTRY_VERIFY(item("workshopEmpty") && item("workshopEmpty")->isVisible());
    QVERIFY(shoot(QStringLiteral("board_empty"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    auto *reception = new WorkshopReceptionScreen(m_app->context, session(), QStringLiteral("taller"));
    show(WorkshopReceptionScreen::pageSource(), reception);
    QTRY_VERIFY(item("receptionSubmit") && item("receptionSubmit")->isVisible());
    // Only the vehicle model is filled in, so the press on submit fails the form's own checks. The
    // client's error text is the sign that those checks have run.
    reception->vehicleModel()->setText(QStringLiteral("Ibiza"));
    reception->submit();
    QTRY_VERIFY(!reception->client()->errorText().isEmpty());
    QVERIFY(shoot(QStringLiteral("reception_errors"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    // Order id 1 matches the id in orderAnswer, and the full module keeps the status button
    // available.
    auto *order = new WorkshopOrderScreen(m_app->context, session(), QStringLiteral("taller"), 1, everyOperation());
    show(WorkshopOrderScreen::pageSource(), order);
    QTRY_VERIFY(item("orderHeader") && item("orderHeader")->isVisible());
    QTRY_VERIFY(item("statusButton") && item("statusButton")->isVisible());
    QVERIFY(shoot(QStringLiteral("order"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    order->changeStatus();
    QTRY_VERIFY(item("choice_listo") && item("choice_listo")->isVisible());
    QVERIFY(shoot(QStringLiteral("status_sheet"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    m_app->sheets->dismiss();
    // Waiting for depth 0 keeps the closing sheet out of the next picture and off the stack when
    // the planning sheet opens.
    QTRY_COMPARE(m_app->sheets->depth(), 0);

    order->plan();
    QTRY_VERIFY(item("planningSave") && item("planningSave")->isVisible());
    QVERIFY(shoot(QStringLiteral("planning_sheet"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    m_app->sheets->dismiss();
    QTRY_COMPARE(m_app->sheets->depth(), 0);

    order->note();
    QTRY_VERIFY(item("noteSave") && item("noteSave")->isVisible());
    // The title goes in through the dialog's model, which is enough for a picture; real typing is
    // exercised by the note test below.
    qobject_cast<WorkshopNoteDialog *>(m_app->dialogs->topModel())
        ->titleField()
        ->setText(QStringLiteral("Cliente avisado"));
    QVERIFY(shoot(QStringLiteral("note_dialog"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    m_app->dialogs->dismiss();
}

/// After a note whose outcome is unknown, "Añadir nota" opens with the note given: saving it
/// again is the same note under the same key.
void WorkshopScreenshotTest::noteShowsAgainWhatWasGiven()
{
    const QString action = QStringLiteral("/staff/modules/taller/add_note");
    m_fake.on("GET", "/staff/modules/taller/order", FakeResponse::raw(200, "application/json", orderAnswer));
    // A 502 does not tell the client whether the note was stored, which is the unknown outcome
    // this test needs.
    m_fake.on("POST", action, FakeResponse::json({{"message", "Error interno"}}, 502));
    auto *order =
        new WorkshopOrderScreen(m_app->context, session(), QStringLiteral("taller"), 1, everyOperation());
    show(WorkshopOrderScreen::pageSource(), order);
    QVERIFY(m_window);
    // Reads the text the input really displays, not the model's value. A missing input gives
    // "(none)", so the comparison fails with a readable value and no null pointer is used.
    const auto shown = [&](const char *name) {
        QQuickItem *input = findInput(m_window->contentItem(), QString::fromLatin1(name));
        return input ? input->property("text").toString() : QStringLiteral("(none)");
    };
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("noteButton")));
    UI_VERIFY(clickAndType(m_window.get(),
                           findInput(m_window->contentItem(), QStringLiteral("noteTitleField")),
                           QStringLiteral("Cliente avisado")));
    UI_VERIFY(clickAndType(m_window.get(),
                           findInput(m_window->contentItem(), QStringLiteral("noteDetailField")),
                           QStringLiteral("Por teléfono")));
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("noteSave")));
    // The message shows that the failure was reported, and the end of busy() that the first change
    // is over. Pressing the button again earlier would overlap the two.
    QTRY_VERIFY(!m_app->messenger->text().isEmpty());
    QTRY_VERIFY(!order->busy());
    // A copy of what was sent so far. Later checks use its size plus one, so they do not assume
    // how many requests the first save made.
    const std::vector<RecordedRequest> failed = m_fake.requestsTo(action);
    QVERIFY(!failed.empty());

    // The same path now succeeds. The dialog must open already filled, and it is saved without
    // touching either field.
    m_fake.on("POST", action, FakeResponse::json({{"data", {{"ok", true}}}}));
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("noteButton")));
    UI_VERIFY(waitNamed(m_window.get(), QStringLiteral("noteSave")));
    QCOMPARE(shown("noteTitleField"), QStringLiteral("Cliente avisado"));
    QCOMPARE(shown("noteDetailField"), QStringLiteral("Por teléfono"));
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("noteSave")));
    QTRY_COMPARE(m_fake.requestsTo(action).size(), failed.size() + 1);
    const RecordedRequest again = m_fake.requestsTo(action).back();
    // The equal key lets the server recognise a repeat of the same note. The bodies are then
    // compared whole, with no field stripped out, so a changed id inside the body would fail as
    // well.
    QCOMPARE(again.header("Idempotency-Key"), failed.front().header("Idempotency-Key"));
    QVERIFY(*again.json == *failed.front().json);
}

// The class with Q_OBJECT lives in this source file, so its generated moc code has to be included
// below the class.
QTEST_MAIN(WorkshopScreenshotTest)
#include "workshop_screenshot_test.moc"
