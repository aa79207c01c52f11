/*
 * Shows the real QML pages of the vehicle capture in a window, with the fake CRM behind them, to
 * take pictures and to try input that a model alone cannot show: flings, pulls, wheel turns,
 * typing and clicks. Each test scripts its answers first, builds a screen model, and hands it to
 * show(), which puts it on the navigator and in a new window with the sheet, dialog and message
 * hosts. Items are then found by object name, and waits come before each picture or click because
 * pages load and lay out over several frames. The module link made in init() is shared by the
 * boards and outlives them.
 */
#include "features/vehicle_capture/vehicle_capture_detail_screen.h"
#include "features/vehicle_capture/vehicle_capture_dialogs.h"
#include "features/vehicle_capture/vehicle_capture_form_screen.h"
#include "features/vehicle_capture/vehicle_capture_screen.h"
#include "tests/support/long_text.h"
#include "tests/support/screen_screenshot_test.h"
#include "tests/support/ui_input.h"
#include "tests/support/stall_watch.h"
#include "tests/support/message_clearance.h"
#include "vehicle_capture_fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML module has to be imported by name, or its plugin is not linked in and
// the engine cannot find its types.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_VehicleCapturePlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// Nine captures whose gaps are part of the picture: number 4 has a blank vehicle and no state
// label, number 6 has no owner, and several have no salesperson. Some columns lack a count that
// the "counts" map does give, and "archivada" has a count and a card but no column.
const char boardAnswer[] = R"({"data":{
    "total":9,"counts":{"nueva":2,"contactada":1,"cita":1,"oferta":2,"negociando":1,"comprada":1,"archivada":1},
    "columns":[{"value":"nueva","label":"Nueva","count":2},{"value":"contactada","label":"Contactada","count":1},
               {"value":"cita","label":"Cita concertada"},{"value":"oferta","label":"Oferta enviada","count":2},
               {"value":"negociando","label":"Negociando"},{"value":"comprada","label":"Comprada"}],
    "items":[
      {"id":1,"estado":"nueva","estado_label":"Nueva","vehiculo":"Seat León 1.5 TSI FR","propietario":"Ana Ruiz",
       "matricula":"1234KLM","semaforo":"verde"},
      {"id":2,"estado":"nueva","estado_label":"Nueva","vehiculo":"Volkswagen Golf 2.0 TDI Advance con un nombre muy largo",
       "propietario":"Carlos Méndez","matricula":"5678BCD","comercial":"Luis Ortega","semaforo":"amarillo"},
      {"id":3,"estado":"contactada","estado_label":"Contactada","vehiculo":"Toyota Corolla Hybrid",
       "propietario":"Lucía Fernández","matricula":"9012FGH","comercial":"Marta Gil","semaforo":"rojo"},
      {"id":4,"estado":"cita","vehiculo":"  ","propietario":"Pablo Serrano","comercial":"Iván Prieto"},
      {"id":5,"estado":"oferta","estado_label":"Oferta enviada","vehiculo":"BMW Serie 3 320d","propietario":"María López",
       "matricula":"1357VWX","comercial":"Marta Gil","semaforo":"verde"},
      {"id":6,"estado":"oferta","estado_label":"Oferta enviada","vehiculo":"Audi A3 Sportback","matricula":"1122CDF",
       "semaforo":"amarillo"},
      {"id":7,"estado":"negociando","estado_label":"Negociando","vehiculo":"Hyundai Tucson","propietario":"Nuria Castro",
       "comercial":"Luis Ortega","semaforo":"rojo"},
      {"id":8,"estado":"comprada","estado_label":"Comprada","vehiculo":"Citroën C4","propietario":"Irene Molina",
       "semaforo":"verde"},
      {"id":9,"estado":"archivada","estado_label":"Archivada","vehiculo":"Fiat 500","propietario":"Óscar Delgado"}]}})";

// Has one field of each type used (text, tel, currency, select and multiline). Both the owner and
// the phone are required, which screens() relies on to stop the first submission at the empty
// phone.
const char schemaAnswer[] = R"({"data":{
    "fields":[{"key":"propietario","label":"Propietario","required":true},
              {"key":"telefono","type":"tel","label":"Teléfono","required":true},
              {"key":"vehiculo","label":"Marca y modelo"},{"key":"matricula","label":"Matrícula"},
              {"key":"precio_pedido","type":"currency","label":"Precio pedido"},
              {"key":"plataforma","type":"select","label":"Plataforma del anuncio"},
              {"key":"notas_internas","type":"multiline","label":"Notas internas"}],
    "options":{"plataforma":[{"value":"wallapop","label":"Wallapop"},{"value":"coches_net","label":"Coches.net"}],
               "estado":[{"value":"nueva","label":"Nueva"},{"value":"contactada","label":"Contactada"}],
               "tipo_adquisicion":[{"value":"compra_directa","label":"Compra directa"},{"value":"permuta","label":"Permuta"}],
               "prioridad":[{"value":"baja","label":"Baja"},{"value":"media","label":"Media"},{"value":"alta","label":"Alta"}]},
    "defaults":{"estado":"nueva","tipo_adquisicion":"compra_directa","prioridad":"media"}}})";

// One record with the four permissions set to true. Its second contact has nothing but a date, and
// its follow-ups are one pending and one completed, in that order, which tapComplete(0) relies on.
// "rechazada" occurs only among the allowed states, so finding it on screen shows that the state
// sheet is open.
const char detailAnswer[] = R"({"data":{"item":{
    "id":5,"vehiculo":"BMW Serie 3 320d","estado":"oferta","estado_label":"Oferta enviada","matricula":"1357VWX",
    "comercial":"Marta Gil","propietario":"María López","telefono":"666 777 888","prop_email":"maria@correo.es",
    "poblacion":"Pozuelo","vin":"WBA8E11010K123456","plataforma_label":"Coches.net","precio_pedido":"24500.00",
    "notas_internas":"Segundo dueño; libro de revisiones completo.",
    "puede_cambiar_estado":true,"puede_reclamar":true,"puede_traspaso":true,"puede_editar":true,
    "contacts":[{"fecha":"2026-03-05 12:10","tipo_label":"Llamada","resultado_label":"Interesado","usuario":"Marta Gil",
                 "notas":"Acepta que pasemos a verlo esta semana.","interes_label":"Alto","objecion_label":"Precio"},
                {"fecha":"2026-03-03 09:30"}],
    "followups":[{"id":11,"estado":"pendiente","motivo":"Confirmar visita de tasación","fecha_prevista":"2026-03-08 10:00",
                  "prioridad_label":"Alta"},
                 {"id":10,"estado":"completado","motivo":"Primera llamada","fecha_prevista":"2026-03-03 09:00",
                  "prioridad_label":"Media","resultado":"Contactado"}],
    "history":[{"fecha":"2026-03-05 12:12","usuario":"Marta Gil","accion":"Estado: Oferta enviada"},
               {"fecha":"2026-03-01 08:00","usuario":"Luis Ortega","accion":"Captación registrada"}]},
  "allowed_states":[{"value":"nueva","label":"Nueva"},{"value":"contactada","label":"Contactada"},
                    {"value":"oferta","label":"Oferta enviada"},{"value":"negociando","label":"Negociando"},
                    {"value":"rechazada","label":"Rechazada"}]}})";

// Options and preselected values for the activity dialogs. The defaults name values that are among
// the options, so the dialogs open with those choices filled in.
const char activityAnswer[] =
    R"({"data":{"defaults":{"tipo":"llamada","resultado":"interesado","prioridad":"media"},
    "options":{"contacto_tipo":[{"value":"llamada","label":"Llamada"},{"value":"visita","label":"Visita"}],
               "contacto_resultado":[{"value":"interesado","label":"Interesado"}],
               "interes":[{"value":"alto","label":"Alto"}],"objecion":[{"value":"precio","label":"Precio"}],
               "prioridad":[{"value":"media","label":"Media"},{"value":"alta","label":"Alta"}]}}})";

} // namespace

/// Renders the vehicle capture under a display server, in both themes: the kanban, the table
/// and an empty table, the form and both duplicate dialogs, the record with its state sheet
/// and its three activity dialogs.
class VehicleCaptureScreenshotTest : public test_support::ScreenScreenshotTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startCase(); }
    void init();
    // endTest() runs first: the board's section holds a bare pointer to the link, which must not
    // go before the screens do.
    void cleanup()
    {
        endTest();
        m_link.reset();
    }
    void cleanupTestCase() { endCase(); }
    void screens_data();
    void screens();
    void longColumnFlungBothWays();
    // Uses the same light and dark rows as screens().
    void emptyKanbanPulled_data() { screens_data(); }
    void emptyKanbanPulled();
    void kanbanWheelScrollsSideways_data();
    void kanbanWheelScrollsSideways();
    void kanbanPulledKeepsItsPlace();
    void longTextsShowWhole_data();
    void longTextsShowWhole();
    void contactShowsAgainWhatWasGiven();
    void transferShowsAgainWhatWasGiven();
    void contactRefusalGoesWhenTheFieldIsFilled();

private:
    void show(const QUrl &page, QObject *model);
    /// The board of the "captacion" module, shown; its screen.
    VehicleCaptureScreen *showBoard();
    // Searches the current window by object name and gives null if nothing matches. A window must
    // exist, so it is called only after show().
    QQuickItem *item(const QString &name) const { return findItem(m_window->contentItem(), name); }
    // Gives the page 500 ms to settle, then saves it under a name made of prefix, name and theme:
    // "kanban" in the dark theme becomes "vehicle_capture_kanban_dark".
    bool shoot(const QString &name, bool dark)
    {
        return saveScreenshot(grabAfter(m_window.get(), 500ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                              QStringLiteral("vehicle_capture_") + name +
                                  (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
    }
    // False for an item that does not exist as well as for a hidden one, so `!visible(...)` does
    // not tell the two apart.
    bool visible(const QString &name) const { return item(name) && item(name)->isVisible(); }

    // Owned here and lent to the board through SectionContext as a plain pointer; init() makes a
    // new one for each test.
    std::unique_ptr<SectionLink> m_link;
};

// The clock starts at a fixed moment, 7 March 2026 at 12:00, so that anything shown relative to
// now is the same on each run. The dates in the scripted record lie around it: the pending
// follow-up is due the next morning.
void VehicleCaptureScreenshotTest::init()
{
    startTest(QDateTime(QDate(2026, 3, 7), QTime(12, 0)));
    // Built from the full module, so no button is missing from the board for want of an allowed
    // operation.
    m_link = std::make_unique<SectionLink>(
        SectionLink::Arguments{{QStringLiteral("moduleKey"), QStringLiteral("captacion")}},
        vehicle_capture_test::moduleWith(), nullptr);
}

// Puts a page and its model on the navigator and in a window of their own, replacing what the test
// showed before. The page starts to load here at the latest, so its answers must already be
// scripted.
void VehicleCaptureScreenshotTest::show(const QUrl &page, QObject *model)
{
    // The old window goes first, because its page is still bound to the model that the navigator
    // is about to let go.
    m_window.reset();
    m_app->navigator->replaceAll({page, model});
    // The hosts get the same sheets, dialogs and messenger that the models use, so what a model
    // opens is drawn in this window and can be clicked.
    m_window = createPageWindow(m_engine, screenHostsQml(), page, model,
                                {{QStringLiteral("sheets"), QVariant::fromValue(m_app->sheets.get())},
                                 {QStringLiteral("dialogs"), QVariant::fromValue(m_app->dialogs.get())},
                                 {QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())}});
}

// The caller scripts the board's answer beforehand and checks m_window afterwards. The returned
// screen is needed only by tests that read its state.
VehicleCaptureScreen *VehicleCaptureScreenshotTest::showBoard()
{
    SectionContext section;
    section.session = vehicle_capture_test::sessionAt(m_base);
    section.key = QStringLiteral("module:captacion");
    section.screen = QStringLiteral("VehicleCaptureScreen");
    section.link = m_link.get();
    auto *screen = new VehicleCaptureScreen(m_app->context, section);
    show(VehicleCaptureScreen::pageSource(), screen);
    return screen;
}

void VehicleCaptureScreenshotTest::screens_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Walks through the pages in one run per theme, because each stage uses what the last one left:
// the form goes from an error to a blocking match and then to a warning. Each dialog or sheet must
// be gone before the next is opened, or the search by name could find the old one's buttons.
void VehicleCaptureScreenshotTest::screens()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    const SessionData session = vehicle_capture_test::sessionAt(m_base);
    const QString key = QStringLiteral("captacion");
    // These four answers stay in place for the whole walk, except that the board's is replaced
    // further down.
    m_fake.on("GET", "/staff/modules/captacion/board",
              FakeResponse::raw(200, "application/json", boardAnswer));
    m_fake.on("GET", "/staff/modules/captacion/new_schema",
              FakeResponse::raw(200, "application/json", schemaAnswer));
    m_fake.on("GET", "/staff/modules/captacion/detail",
              FakeResponse::raw(200, "application/json", detailAnswer));
    m_fake.on("GET", "/staff/modules/captacion/activity_schema",
              FakeResponse::raw(200, "application/json", activityAnswer));

    SectionContext section;
    section.session = session;
    section.key = QStringLiteral("module:captacion");
    section.screen = QStringLiteral("VehicleCaptureScreen");
    section.link = m_link.get();
    auto *board = new VehicleCaptureScreen(m_app->context, section);
    show(VehicleCaptureScreen::pageSource(), board);
    QVERIFY(m_window);
    // The column appears only after the board has answered, so this wait covers the load as well
    // as the first layout.
    QTRY_VERIFY(visible(QStringLiteral("kanbanColumn_nueva")));
    QVERIFY(visible(QStringLiteral("captureAdd")));
    QVERIFY(shoot(QStringLiteral("kanban"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    // Switches the same screen from the columns to the table, which the next stage then empties.
    board->setViewMode(QStringLiteral("tabla"));
    QTRY_VERIFY(visible(QStringLiteral("captureTable")));
    QVERIFY(shoot(QStringLiteral("table"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    // Replaced before the search, since submitting one is what makes the board load again, this
    // time with no items.
    m_fake.on("GET", "/staff/modules/captacion/board",
              FakeResponse::raw(200, "application/json",
                                R"({"data":{"total":0,"counts":{},"columns":[],"items":[]}})"));
    board->submitSearch(QStringLiteral("zzz"));
    QTRY_VERIFY(visible(QStringLiteral("captureEmpty")));
    QVERIFY(shoot(QStringLiteral("table_empty"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    auto *form = new VehicleCaptureFormScreen(m_app->context, session, key);
    show(VehicleCaptureFormScreen::pageSource(), form);
    QTRY_VERIFY(visible(QStringLiteral("captureSubmit")));
    // The phone is left empty on purpose, so that the picture shows an error under a required
    // field.
    form->textInput(QStringLiteral("propietario"))->setText(QStringLiteral("Ana Ruiz"));
    form->textInput(QStringLiteral("matricula"))->setText(QStringLiteral("1234KLM"));
    form->submit(); // no duplicate check is scripted yet: the phone's check fails first
    QTRY_VERIFY(!form->textInput(QStringLiteral("telefono"))->errorText().isEmpty());
    QVERIFY(shoot(QStringLiteral("form"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    form->textInput(QStringLiteral("telefono"))->setText(QStringLiteral("600 111 222"));
    // One blocking match: the dialog offers no way to go on, so only its closing button may be
    // visible.
    m_fake.on("POST", "/staff/modules/captacion/duplicate_check",
              FakeResponse::raw(200, "application/json", R"({"data":{"blocking":1,"warnings":0,"candidates":[
                  {"vehiculo":"Seat León 1.5 TSI FR","propietario":"Ana Ruiz","motivo":"Mismo VIN"}]}})"));
    form->submit();
    QTRY_VERIFY(visible(QStringLiteral("duplicateClose")));
    QVERIFY(!visible(QStringLiteral("duplicateDifferent")));
    QVERIFY(shoot(QStringLiteral("duplicate_blocking"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    // The dialog's end frees the submission that waits for it. Both waits matter, because a press
    // on a form that is still busy would start nothing.
    m_app->dialogs->dismiss();
    QTRY_COMPARE(m_app->dialogs->depth(), 0);
    QTRY_VERIFY(!form->busy());

    // Two warnings and nothing that blocks: now the button for "not the same" has to appear. The
    // candidates each lack a different part, one the owner and the other the vehicle.
    m_fake.on("POST", "/staff/modules/captacion/duplicate_check",
              FakeResponse::raw(200, "application/json", R"({"data":{"blocking":0,"warnings":2,"candidates":[
                  {"vehiculo":"Seat León 1.5 TSI FR","motivo":"Misma matrícula"},
                  {"propietario":"Ana Ruiz","estado_label":"Contactada"}]}})"));
    form->submit();
    QTRY_VERIFY(visible(QStringLiteral("duplicateDifferent")));
    QVERIFY(shoot(QStringLiteral("duplicate_warning"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    m_app->dialogs->dismiss();
    QTRY_COMPARE(m_app->dialogs->depth(), 0);

    // 5 is the id of the record in the scripted answer.
    auto *record =
        new VehicleCaptureDetailScreen(m_app->context, session, key, vehicle_capture_test::moduleWith(), 5);
    show(VehicleCaptureDetailScreen::pageSource(), record);
    QTRY_VERIFY(visible(QStringLiteral("heroTitle")));
    // The answer lets this user claim the record and the module allows the operation, so the
    // button has to be there.
    QVERIFY(visible(QStringLiteral("claimButton")));
    QVERIFY(shoot(QStringLiteral("record"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    record->tapChangeState();
    // The last of the allowed states; once it shows, the sheet is filled to its end.
    QTRY_VERIFY(visible(QStringLiteral("state_rechazada")));
    QVERIFY(shoot(QStringLiteral("state_sheet"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    m_app->sheets->dismiss();
    QTRY_COMPARE(m_app->sheets->depth(), 0);

    // The three activity dialogs share the name of their save button. The type of the top dialog
    // is therefore checked first, so that each picture is of the dialog it is named after.
    record->tapContact();
    QTRY_VERIFY(qobject_cast<VehicleContactDialog *>(m_app->dialogs->topModel()));
    QTRY_VERIFY(visible(QStringLiteral("dialogSave")));
    QVERIFY(shoot(QStringLiteral("contact_dialog"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    m_app->dialogs->dismiss();
    QTRY_COMPARE(m_app->dialogs->depth(), 0);

    record->tapFollowup();
    QTRY_VERIFY(qobject_cast<VehicleFollowupDialog *>(m_app->dialogs->topModel()));
    QTRY_VERIFY(visible(QStringLiteral("dialogSave")));
    QVERIFY(shoot(QStringLiteral("followup_dialog"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    m_app->dialogs->dismiss();
    QTRY_COMPARE(m_app->dialogs->depth(), 0);

    // Index 0 is the pending follow-up, "Confirmar visita de tasación"; the one after it is
    // already completed.
    record->tapComplete(0);
    QTRY_VERIFY(qobject_cast<VehicleCompleteFollowupDialog *>(m_app->dialogs->topModel()));
    QTRY_VERIFY(visible(QStringLiteral("dialogSave")));
    QVERIFY(shoot(QStringLiteral("complete_dialog"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    // Nothing more is opened in this test, so there is no wait for the dialog to go.
    m_app->dialogs->dismiss();
}

/// "Registrar contacto" without a date: the refusal under "Fecha y hora *" stands until the user
/// types a date into the field, not until the next "Guardar".
void VehicleCaptureScreenshotTest::contactRefusalGoesWhenTheFieldIsFilled()
{
    m_fake.on("GET", "/staff/modules/captacion/detail", FakeResponse::raw(200, "application/json", detailAnswer));
    m_fake.on("GET", "/staff/modules/captacion/activity_schema",
              FakeResponse::raw(200, "application/json", activityAnswer));
    // No answer is scripted for the save itself, since the empty date has to stop it inside the
    // dialog.
    auto *record = new VehicleCaptureDetailScreen(m_app->context, vehicle_capture_test::sessionAt(m_base),
                                                  QStringLiteral("captacion"), vehicle_capture_test::moduleWith(), 5);
    show(VehicleCaptureDetailScreen::pageSource(), record);
    QTRY_VERIFY(visible(QStringLiteral("contactButton")));
    QVERIFY(clickItem(m_window.get(), item(QStringLiteral("contactButton"))));
    QTRY_VERIFY(visible(QStringLiteral("dialogSave")));
    QTRY_VERIFY(findInput(m_window->contentItem(), QStringLiteral("Fecha y hora *")));
    QQuickItem *date = findInput(m_window->contentItem(), QStringLiteral("Fecha y hora *"));
    // The field's own line under its box.
    QQuickItem *support = nullptr;
    // Climbs from the input and takes the first ancestor that has a support line below it, which
    // is the field around this input. A search from the window would stop at whichever field comes
    // first.
    for (QQuickItem *parent = date->parentItem(); parent && !support; parent = parent->parentItem())
        support = findItem(parent, QStringLiteral("supportText"));
    QVERIFY(support);

    QVERIFY(clickItem(m_window.get(), date));
    // Keys go to the item with the focus, so typing before the field has it would be lost.
    QTRY_VERIFY(date->hasActiveFocus());
    // The dialog opens with a date already filled in; selecting it all and deleting it is how a
    // user would empty the field.
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    QTRY_COMPARE(date->property("text").toString(), QString());
    QVERIFY(clickItem(m_window.get(), item(QStringLiteral("dialogSave"))));
    QTRY_VERIFY(support->isVisible());
    QCOMPARE(support->property("text").toString(), QStringLiteral("Este campo es obligatorio."));
    // The refused save keeps the dialog open, so the user can correct the field where it stands.
    QVERIFY(qobject_cast<VehicleContactDialog *>(m_app->dialogs->topModel()));

    QString failure;
    QVERIFY2(clickAndType(m_window.get(), date, QStringLiteral("2026-03-07 12:30"), &failure), qPrintable(failure));
    // The message must go on the typing alone: the save button has not been pressed since.
    QTRY_VERIFY(!support->isVisible());
    QVERIFY(qobject_cast<VehicleContactDialog *>(m_app->dialogs->topModel()));
}

/// A column of 500 cards of one and two title lines flung to its end and back: the list must keep
/// turning the event loop (Qt 6.4's list refills without end over a card that grows once placed).
void VehicleCaptureScreenshotTest::longColumnFlungBothWays()
{
    // Cards of two heights are mixed: every third one, starting with i = 0, gets the long title
    // and the two after it the short one. The salesperson is present on odd numbers only, which
    // varies the cards further.
    Json items = Json::array();
    for (int i = 0; i < 500; ++i)
        items.push_back(Json{{"id", i + 1},
                             {"estado", "nueva"},
                             {"estado_label", "Nueva"},
                             {"vehiculo", json::ss(i % 3 ? QStringLiteral("Seat León %1").arg(i)
                                                         : QStringLiteral("Volkswagen Golf 2.0 TDI Advance con "
                                                                          "equipamiento completo %1")
                                                               .arg(i))},
                             {"propietario", "Ana Ruiz"},
                             {"matricula", json::ss(QStringLiteral("%1KLM").arg(1000 + i))},
                             {"comercial", i % 2 ? "Luis Ortega" : ""},
                             {"semaforo", "verde"}});
    // A single column, so that all 500 cards are in the one list being flung.
    const Json answer{{"data",
                       {{"total", 500},
                        {"counts", {{"nueva", 500}}},
                        {"columns", Json::array({Json{{"value", "nueva"}, {"label", "Nueva"}}})},
                        {"items", items}}}};
    m_fake.on("GET", "/staff/modules/captacion/board",
              FakeResponse::raw(200, "application/json", QByteArray::fromStdString(answer.dump())));
    showBoard();
    QVERIFY(m_window);
    QTRY_VERIFY(visible(QStringLiteral("kanbanColumn_nueva")));
    // Searched inside the column, because each column's list has this same name.
    QQuickItem *column = findItem(item(QStringLiteral("kanbanColumn_nueva")), QStringLiteral("columnCards"));
    QVERIFY(column);
    // The helper answers with the reason for a failure, and an empty text means that the list
    // reached its end and came back.
    const QString failure = flingToEndAndBack(column);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

/// A board answer without columns: the kanban row is empty and still reloads when pulled down.
void VehicleCaptureScreenshotTest::emptyKanbanPulled()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    // Two answers in a row: the first load finds no columns, and the pull finds the full board.
    m_fake.on("GET", "/staff/modules/captacion/board",
              std::vector<FakeResponse>{FakeResponse::raw(200, "application/json",
                                                          R"({"data":{"total":0,"counts":{},"items":[]}})"),
                                        FakeResponse::raw(200, "application/json", boardAnswer)});
    showBoard();
    QVERIFY(m_window);
    QTRY_VERIFY(visible(QStringLiteral("captureKanbanEmpty")));
    // The empty state takes the place of the kanban and is not drawn over it.
    QVERIFY(!visible(QStringLiteral("captureKanban")));
    QVERIFY(shoot(QStringLiteral("kanban_empty"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    UI_VERIFY(waitNamed(m_window.get(), QStringLiteral("captureKanbanEmpty")));
    pullDown(m_window.get(), item(QStringLiteral("captureKanbanEmpty")));
    // One request from opening the page and one from the pull; a third would mean that a single
    // pull reloads twice.
    QTRY_COMPARE(m_fake.requestsTo(QStringLiteral("/staff/modules/captacion/board")).size(), std::size_t(2));
    QTRY_VERIFY(visible(QStringLiteral("kanbanColumn_nueva")));
    QVERIFY(!visible(QStringLiteral("captureKanbanEmpty")));
}

void VehicleCaptureScreenshotTest::kanbanWheelScrollsSideways_data()
{
    // The rows come from a helper, and each gives the wheel's movement, the keys held and whether
    // the board should move sideways.
    addBoardWheelRows();
}

/// Over a column's cards, Shift+wheel and a sideways wheel scroll the board, and its scroll bar
/// follows; a plain wheel is the column's.
void VehicleCaptureScreenshotTest::kanbanWheelScrollsSideways()
{
    QFETCH(QPoint, angleDelta);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, sideways);
    m_fake.on("GET", "/staff/modules/captacion/board", FakeResponse::raw(200, "application/json", boardAnswer));
    showBoard();
    QVERIFY(m_window);
    QTRY_VERIFY(visible(QStringLiteral("kanbanColumn_nueva")));
    QQuickItem *board = item(QStringLiteral("captureKanban"));
    QQuickItem *bar = findItem(board, QStringLiteral("sidewaysScrollBar"));
    // The bar needs a real width before its position means anything.
    QVERIFY(bar && bar->isVisible() && bar->width() > 0);
    // Taken before the wheel turns, as the later checks compare against where the board and its
    // bar stood.
    const qreal start = board->property("contentX").toReal();
    const qreal position = bar->property("position").toReal();
    QQuickItem *cards = findItem(item(QStringLiteral("kanbanColumn_nueva")), QStringLiteral("columnCards"));
    // A point inside the list, halfway across and 40 pixels down, in scene coordinates as the
    // wheel event needs them. Over the cards both the column and the board could take the wheel,
    // which is the case to decide.
    const QPointF over = cards->mapToScene(QPointF(cards->width() / 2, 40));

    turnWheel(m_window.get(), over, angleDelta, modifiers);
    if (sideways) {
        QTRY_VERIFY(board->property("contentX").toReal() > start);
        QTRY_VERIFY(bar->property("position").toReal() > position);
        // Three turns back against one forward are more than enough to return, so the board must
        // stop exactly where it began and not run past its edge.
        for (int notch = 0; notch < 3; ++notch)
            turnWheel(m_window.get(), over, -angleDelta, modifiers);
        QTRY_COMPARE(board->property("contentX").toReal(), start);
    } else {
        // A plain wheel is the column's: some frames later the board has not moved.
        UI_VERIFY(waitFrames(m_window.get(), 5));
        QCOMPARE(board->property("contentX").toReal(), start);
    }
}

/// A column pulled down reloads the board, which stays where it was scrolled sideways.
void VehicleCaptureScreenshotTest::kanbanPulledKeepsItsPlace()
{
    m_fake.on("GET", "/staff/modules/captacion/board", FakeResponse::raw(200, "application/json", boardAnswer));
    VehicleCaptureScreen *screen = showBoard();
    QVERIFY(m_window);
    QTRY_VERIFY(visible(QStringLiteral("kanbanColumn_nueva")));
    QQuickItem *board = item(QStringLiteral("captureKanban"));
    const qreal start = board->property("contentX").toReal();
    // -120 sideways is one notch of an ordinary wheel in Qt's units, which moves the board on by a
    // part and leaves the first column partly in view.
    turnWheel(m_window.get(), board->mapToScene(QPointF(board->width() / 2, board->height() / 2)), QPoint(-120, 0));
    QTRY_VERIFY(board->property("contentX").toReal() > start);
    // The scrolling may still be running, so the place is read only once the board has come to
    // rest.
    UI_VERIFY(waitStill(board));
    const qreal sideways = board->property("contentX").toReal();

    // The first column still shows in part: pulled down there.
    pullDown(m_window.get(), findItem(item(QStringLiteral("kanbanColumn_nueva")), QStringLiteral("columnCards")));
    // The second request is the reload; without it the place would be kept trivially.
    QTRY_COMPARE(m_fake.requestsTo(QStringLiteral("/staff/modules/captacion/board")).size(), std::size_t(2));
    QTRY_VERIFY(!screen->snapshot().waiting);
    // A few frames let the reloaded columns be laid out, since a jump back to the start could come
    // with them.
    UI_VERIFY(waitFrames(m_window.get(), 3));
    // The board is looked up again, as the reload may have put another item in place of the one
    // found earlier.
    QCOMPARE(item(QStringLiteral("captureKanban"))->property("contentX").toReal(), sideways);
}

/// After a save whose outcome is unknown, "Registrar contacto" opens with what was given, its
/// date too, although the clock moved on: saving it again is the same contact.
void VehicleCaptureScreenshotTest::contactShowsAgainWhatWasGiven()
{
    const QString action = QStringLiteral("/staff/modules/captacion/contact_create");
    m_fake.on("GET", "/staff/modules/captacion/detail",
              FakeResponse::raw(200, "application/json", detailAnswer));
    m_fake.on("GET", "/staff/modules/captacion/activity_schema",
              FakeResponse::raw(200, "application/json", activityAnswer));
    // A failure that leaves open whether the contact was saved, so the dialog has to keep what was
    // given.
    m_fake.on("POST", action, FakeResponse::json({{"message", "Error interno"}}, 502));
    auto *record =
        new VehicleCaptureDetailScreen(m_app->context, vehicle_capture_test::sessionAt(m_base),
                                       QStringLiteral("captacion"), vehicle_capture_test::moduleWith(), 5);
    show(VehicleCaptureDetailScreen::pageSource(), record);
    QTRY_VERIFY(visible(QStringLiteral("contactButton")));
    // Opens the dialog by its button and returns once it can be clicked; it is used for both the
    // first save and the repeated one.
    const auto openDialog = [&] {
        QVERIFY(clickItem(m_window.get(), item(QStringLiteral("contactButton"))));
        QTRY_VERIFY(visible(QStringLiteral("dialogSave")));
        // Drawn, its fields laid out where a user sees them.
        QSignalSpy drawn(m_window.get(), &QQuickWindow::frameSwapped);
        // Asks for a frame explicitly: a window with nothing left to change draws none, and the
        // wait for the signal would run out.
        m_window->requestUpdate();
        QTRY_VERIFY(drawn.count() > 0);
    };
    openDialog();
    // Reads the text of the input with this label. A missing input gives "(no input)", so a failed
    // comparison tells it from a field that is empty.
    const auto textOf = [&](const char *label) {
        QQuickItem *input = findInput(m_window->contentItem(), QString::fromUtf8(label));
        return input ? input->property("text").toString() : QStringLiteral("(no input)");
    };
    // The date the dialog filled in by itself at the first opening, kept to compare with the
    // second.
    const QString date = textOf("Fecha y hora *");
    QVERIFY(!date.isEmpty());
    QString failure;
    QVERIFY2(clickAndType(m_window.get(),
                          findInput(m_window->contentItem(), QStringLiteral("Duración (MM:SS)")),
                          QStringLiteral("04:30"), &failure),
             qPrintable(failure));
    QVERIFY(clickItem(m_window.get(), item(QStringLiteral("dialogSave"))));
    QTRY_COMPARE(m_app->messenger->text(), QStringLiteral("Error interno"));
    // The record is idle again only after the last attempt has ended, so the list of failed
    // requests taken next is complete.
    QTRY_VERIFY(!record->busy());
    const std::vector<RecordedRequest> failed = m_fake.requestsTo(action);

    // Five minutes in milliseconds: the clock goes from 12:00 to 12:05, so a date filled in anew
    // would differ from the first one.
    m_app->clock->advance(5 * 60 * 1000);
    m_fake.on("POST", action, FakeResponse::json({{"message", "Contacto registrado"}}));
    openDialog();
    QCOMPARE(textOf("Fecha y hora *"), date);
    QCOMPARE(textOf("Duración (MM:SS)"), QStringLiteral("04:30"));
    QVERIFY(clickItem(m_window.get(), item(QStringLiteral("dialogSave"))));
    QTRY_COMPARE(m_app->messenger->text(), QStringLiteral("Contacto registrado"));
    const std::vector<RecordedRequest> all = m_fake.requestsTo(action);
    // Proves that the second save did send something; otherwise the loop would only compare the
    // failed attempts with each other.
    QVERIFY(all.size() > failed.size());
    // The same key on each request is what lets the server see the second save as the first one
    // repeated.
    for (const RecordedRequest &request : all)
        QCOMPARE(request.header("Idempotency-Key"), failed.front().header("Idempotency-Key"));
}

/// After a transfer request whose outcome is unknown, the dialog opens again with the reason
/// given: pressing on sends the same request under the same id.
void VehicleCaptureScreenshotTest::transferShowsAgainWhatWasGiven()
{
    const QString action = QStringLiteral("/staff/modules/captacion/transfer_request");
    m_fake.on("GET", "/staff/modules/captacion/detail",
              FakeResponse::raw(200, "application/json", detailAnswer));
    m_fake.on("POST", action, FakeResponse::json({{"message", "Error interno"}}, 502));
    auto *record =
        new VehicleCaptureDetailScreen(m_app->context, vehicle_capture_test::sessionAt(m_base),
                                       QStringLiteral("captacion"), vehicle_capture_test::moduleWith(), 5);
    show(VehicleCaptureDetailScreen::pageSource(), record);
    QTRY_VERIFY(visible(QStringLiteral("transferButton")));
    // The named item is the field around the input, which it exposes as its property "input".
    // Gives null while no such dialog is open, so it can be used as a condition.
    const auto reasonInput = [&]() -> QQuickItem * {
        QQuickItem *field = item(QStringLiteral("askInput"));
        return field ? field->property("input").value<QQuickItem *>() : nullptr;
    };
    // Waits for both the button and the input, because the input is read straight after.
    const auto openDialog = [&] {
        QVERIFY(clickItem(m_window.get(), item(QStringLiteral("transferButton"))));
        QTRY_VERIFY(visible(QStringLiteral("askContinue")) && reasonInput());
    };
    openDialog();
    // Nothing was given yet, so the first opening is empty; that makes the text found at the
    // second opening a restored one.
    QCOMPARE(reasonInput()->property("text").toString(), QString());
    UI_VERIFY(clickAndType(m_window.get(), reasonInput(), QStringLiteral("Es mi cliente")));
    QVERIFY(clickItem(m_window.get(), item(QStringLiteral("askContinue"))));
    QTRY_COMPARE(m_app->messenger->text(), QStringLiteral("Error interno"));
    // A press while the record is busy could be ignored, so the first request has to end before
    // the dialog is opened again.
    QTRY_VERIFY(!record->busy());
    const std::vector<RecordedRequest> failed = m_fake.requestsTo(action);
    QVERIFY(!failed.empty());

    // From here the same action succeeds, with a message that differs from the failure's so that
    // the wait below cannot be met by the old one.
    m_fake.on("POST", action, FakeResponse::json({{"message", "Solicitud enviada"}}));
    openDialog();
    QCOMPARE(reasonInput()->property("text").toString(), QStringLiteral("Es mi cliente"));
    QVERIFY(clickItem(m_window.get(), item(QStringLiteral("askContinue"))));
    QTRY_COMPARE(m_app->messenger->text(), QStringLiteral("Solicitud enviada"));
    // Every attempt of both presses is the one request: same id, same reason.
    const std::vector<RecordedRequest> all = m_fake.requestsTo(action);
    QVERIFY(all.size() > failed.size());
    for (const RecordedRequest &request : all) {
        QCOMPARE(request.header("Idempotency-Key"), failed.front().header("Idempotency-Key"));
        QCOMPARE(json::textOf(*request.json, "motivo"), QStringLiteral("Es mi cliente"));
    }
}

// Each row is a JSON pointer into the scripted record, one for each kind of place where the page
// shows text. The details of a contact and the line of a follow-up are assembled from several
// values, so one of those values is made long.
void VehicleCaptureScreenshotTest::longTextsShowWhole_data()
{
    QTest::addColumn<QString>("field"); ///< where in the answer the long text goes
    QTest::newRow("a field's value") << "/data/item/notas_internas";
    QTest::newRow("a contact's notes") << "/data/item/contacts/0/notas";
    QTest::newRow("a contact's details") << "/data/item/contacts/0/objecion_label";
    QTest::newRow("a follow-up's reason") << "/data/item/followups/0/motivo";
    // Index 1 is the completed follow-up, the only one of the two that has a result.
    QTest::newRow("a follow-up's line") << "/data/item/followups/1/resultado";
    QTest::newRow("a history line") << "/data/item/history/0/accion";
}

/// A record's text of 200 KB is on the record to its last words, which scroll into sight.
void VehicleCaptureScreenshotTest::longTextsShowWhole()
{
    QFETCH(QString, field);
    // Parsed anew for each row, so only one text is long at a time and the other values stay as
    // scripted.
    Json answer = Json::parse(detailAnswer);
    // The marker ends the long text, so finding it on the page shows that the text was not cut
    // short.
    answer[Json::json_pointer(field.toStdString())] = json::ss(longRecordText(QStringLiteral("FIN-DEL-TEXTO")));
    m_fake.on("GET", "/staff/modules/captacion/detail", FakeResponse::json(answer));
    show(VehicleCaptureDetailScreen::pageSource(),
         new VehicleCaptureDetailScreen(m_app->context, vehicle_capture_test::sessionAt(m_base),
                                        QStringLiteral("captacion"), vehicle_capture_test::moduleWith(), 5));
    QVERIFY(m_window);
    // The title shows that the record has loaded; scrolling before that would search an empty
    // page.
    QTRY_VERIFY(visible(QStringLiteral("heroTitle")));
    UI_VERIFY(scrollToTextEnd(m_window.get(), QStringLiteral("FIN-DEL-TEXTO")));
}

// As the class lives in a .cpp, its moc code is included right below.
QTEST_MAIN(VehicleCaptureScreenshotTest)
#include "vehicle_capture_screenshot_test.moc"
