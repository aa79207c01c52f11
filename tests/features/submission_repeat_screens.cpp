/*
 * Builds the table of screens by name, each with the functions that a repeat test runs on it. An
 * entry's open function scripts any GET answers its screen loads from, then builds the screen,
 * shows it through the navigator or the sheet host and returns it as a plain QObject, which the
 * press, change and busy functions cast back. No entry scripts the POST at its own path: path and
 * answer are handed over, so the caller decides whether a send fails. A press returns without
 * waiting for the send to end, which is what the busy function is for. Entries without a change
 * function read `Env::changed` during the press instead.
 */
#include "submission_repeat.h"

#include "core/domain/notes_repository.h"
#include "features/budgets/budget_create_sheet.h"
#include "features/modules/generic_module_form_screen.h"
#include "features/modules/generic_module_repository.h"
#include "features/notes/note_editor_sheet.h"
#include "features/portal/portal_budgets_screen.h"
#include "features/records/entity_activity.h"
#include "features/tasks/task_sheets.h"
#include "features/timeclock/fichador_dialogs.h"
#include "features/timeclock/fichador_tab.h"
#include "features/vehicle_capture/vehicle_capture_detail_screen.h"
#include "features/vehicle_capture/vehicle_capture_dialogs.h"
#include "features/vehicle_capture/vehicle_capture_form_screen.h"
#include "features/work_reports/free_report_screen.h"
#include "features/work_reports/task_forms_screen.h"
#include "features/workshop/workshop_order_screen.h"
#include "features/workshop/workshop_order_sheets.h"

#include <QFile>

using namespace test_support;

namespace submission_repeat {

// Writes a real file into the temporary folder and queues its path as one more picker answer, a
// list of one path. Each call adds one answer, so a press that picks a file has to call this once,
// before it asks for the file.
void Env::pickFile(const QString &name, const QByteArray &bytes)
{
    const QString path = folder->filePath(name);
    QFile file(path);
    // WriteOnly truncates, so a name picked again holds just the new bytes. They are surely on
    // disk once `file` closes on return, before a press goes on to request the attachment.
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    files->answers.append(QStringList{path});
}

namespace {

/// A module `slug` of `screenType` allowing `operations` ("detail:GET" …).
StaffMobileModule module(const char *slug, const char *screenType, const QStringList &operations)
{
    // Each operation string is split at its colon into an id and a single method: "detail:GET"
    // becomes {"id":"detail","methods":["GET"]}. A string without a colon would give an empty
    // method, so callers have to write both halves.
    Json list = Json::array();
    for (const QString &operation : operations)
        list.push_back(Json{{"id", json::ss(operation.section(QLatin1Char(':'), 0, 0))},
                            {"methods", Json::array({json::ss(operation.section(QLatin1Char(':'), 1))})}});
    return StaffMobileModule::fromJson(
        Json{{"slug", slug}, {"title", slug}, {"screen_type", screenType}, {"operations", list}});
}

// Gives null for a null screen or one of another type. The open, press and change functions mostly
// use the result unchecked, which holds as long as an entry's functions receive the screen its own
// open function made; the busy checks and `attachFile` do test it.
template <typename T> T *as(QObject *screen)
{
    return qobject_cast<T *>(screen);
}

// --- notes, tasks, budgets

void addOfficeScreens(Screens &all)
{
    // The values follow the field order of `Screen`: path, answer, open, press, change, busy.
    // Leaving out the last one keeps `opensAtPress` false, since the press sends from a sheet that
    // is already open.
    all["new budget"] = {
        QStringLiteral("/staff/commercial-documents"),
        Json{{"data", {{"id", 42}, {"title", "Reforma"}, {"status", "draft"}}}},
        [](Env &env) -> QObject * {
            // The schema has to be scripted before the sheet is requested, because the sheet loads
            // it; the wait further down holds back the title until that content shows.
            env.fake.on("GET", "/staff/finance/composer/budget",
                        FakeResponse::json({{"schema", Json::parse(R"({"title":"Nuevo presupuesto",
                            "fields":[{"key":"title"},{"key":"items","default_item":{"concept":"Hora",
                            "qty":1,"unit_price":40,"tax_percent":21},"tax_rates":["21"]}]})")}}));
            const ModalRequest request = BudgetCreateSheet::request(env.app.context, env.staff, std::nullopt,
                                                                    std::nullopt, std::nullopt);
            env.showSheet(request);
            // The sheet is taken from the request, not looked up in the host, so there is no wait
            // for it to come on top and no doubt about which sheet is filled.
            auto *sheet = as<BudgetCreateSheet>(request.model);
            (void)QTest::qWaitFor([sheet] { return sheet->snapshot().showsContent(); }, 5000);
            sheet->titleField()->setText(QStringLiteral("Reforma"));
            return sheet;
        },
        [](Env &, QObject *screen) { as<BudgetCreateSheet>(screen)->submit(); },
        [](QObject *screen) {
            // The description was left untouched on opening, so writing it changes what is sent
            // while the title stays as it was.
            as<BudgetCreateSheet>(screen)->descriptionField()->setText(QStringLiteral("Baño"));
        },
        flag<BudgetCreateSheet>([](BudgetCreateSheet *sheet) { return sheet->saving(); }),
    };
    // This sheet needs no scripted GET and no wait: its title field is filled straight after it is
    // shown.
    all["task"] = {
        QStringLiteral("/staff/tasks"),
        Json{{"data", {{"id", 5}, {"title", "Visita"}}}},
        [](Env &env) -> QObject * {
            const ModalRequest request =
                TaskCreateSheet::request(env.app.context, env.staff, std::nullopt, std::nullopt);
            env.showSheet(request);
            auto *sheet = as<TaskCreateSheet>(request.model);
            sheet->titleField()->setText(QStringLiteral("Visita"));
            return sheet;
        },
        [](Env &, QObject *screen) { as<TaskCreateSheet>(screen)->submit(); },
        [](QObject *screen) {
            as<TaskCreateSheet>(screen)->descriptionField()->setText(QStringLiteral("Llevar catálogo"));
        },
        flag<TaskCreateSheet>([](TaskCreateSheet *sheet) { return sheet->saving(); }),
    };
    all["note"] = {
        QStringLiteral("/staff/notes"),
        Json{{"data", {{"id", 3}, {"title", "Compra"}, {"content", "Leche"}}}},
        [](Env &env) -> QObject * {
            const AppContext &context = env.app.context;
            // The sheet is built by hand with its own draft store and repository. These draw on
            // the preferences, secure storage and clock of the test's context, so what they keep
            // stays with that context.
            auto *sheet = new NoteEditorSheet(
                context, env.staff, NoteDraftStore(context.preferences, env.staff),
                NotesRepository(CachedCollectionStore(context.secureStorage, context.clock),
                                MutationOutbox(context.secureStorage, context.clock)),
                std::nullopt, true);
            env.showSheet({NoteEditorSheet::source(), sheet});
            sheet->editTitle(QStringLiteral("Compra"));
            sheet->editContent(QStringLiteral("Leche"));
            return sheet;
        },
        [](Env &, QObject *screen) { as<NoteEditorSheet>(screen)->save(); },
        [](QObject *screen) { as<NoteEditorSheet>(screen)->editContent(QStringLiteral("Leche y pan")); },
        flag<NoteEditorSheet>([](NoteEditorSheet *sheet) { return sheet->saving(); }),
    };
    // One body makes two entries that post to the same path and differ in whom the note belongs
    // to. The flag is captured by value because the functions run long after the loop variable is
    // gone.
    for (const bool client : {true, false}) {
        all[client ? "client note" : "prospect note"] = {
            QStringLiteral("/staff/notes"),
            Json{{"data", {{"id", 4}, {"title", "Visita"}, {"content", "Interesado"}}}},
            [client](Env &env) -> QObject * {
                // Exactly one of the two ids is set: the client entry passes 5 and nothing, the
                // prospect entry nothing and 3.
                const ModalRequest request = EntityNoteSheet::request(
                    env.app.context, env.staff, client ? std::optional<qint64>(5) : std::nullopt,
                    client ? std::nullopt : std::optional<qint64>(3));
                env.showSheet(request);
                auto *sheet = as<EntityNoteSheet>(request.model);
                sheet->titleField()->setText(QStringLiteral("Visita"));
                sheet->contentField()->setText(QStringLiteral("Interesado"));
                return sheet;
            },
            [](Env &, QObject *screen) { as<EntityNoteSheet>(screen)->save(); },
            [](QObject *screen) {
                as<EntityNoteSheet>(screen)->contentField()->setText(QStringLiteral("Muy interesado"));
            },
            flag<EntityNoteSheet>([](EntityNoteSheet *sheet) { return sheet->saving(); }),
        };
    }
}

// --- vehicle capture and the workshop

const QString captureBase = QStringLiteral("/staff/modules/captacion/");

// Opens capture 42 on its detail screen, the common start of the four entries made by
// `captureActivity`. Both GET answers are scripted before the screen is built, and the function
// returns after the content shows or five seconds have passed.
VehicleCaptureDetailScreen *openCapture(Env &env)
{
    // The id matches the 42 given to the screen below. The single follow-up, 7, is pending and
    // sits at index 0, the one that the completing entry taps with `tapComplete(0)`.
    env.fake.on("GET", captureBase + QStringLiteral("detail"), FakeResponse::json(Json::parse(R"({"data":{
        "item":{"id":42,"vehiculo":"Seat León","estado":"oferta","puede_traspaso":true,"puede_editar":true,
                "followups":[{"id":7,"estado":"pendiente","motivo":"Llamar","fecha_prevista":"2026-12-18 10:00"}]},
        "allowed_states":[]}})")));
    // Just one contact result is listed, so index 0, which the contact entry chooses, is the one
    // valid choice here.
    env.fake.on("GET", captureBase + QStringLiteral("activity_schema"),
                FakeResponse::json(Json::parse(R"({"data":{
        "defaults":{"tipo":"llamada","prioridad":"media"},
        "options":{"contacto_tipo":[{"value":"llamada","label":"Llamada"}],
                   "contacto_resultado":[{"value":"interesado","label":"Interesado"}],
                   "prioridad":[{"value":"alta"},{"value":"media"}]}}})")));
    // The module lists the two GET operations scripted above and the four POST operations that the
    // capture entries send to. A new capture entry needs its operation added here as well as its
    // path.
    auto *screen = new VehicleCaptureDetailScreen(
        env.app.context, env.staff, QStringLiteral("captacion"),
        module("captacion", "vehicle_capture_v1",
               {"detail:GET", "activity_schema:GET", "transfer_request:POST", "contact_create:POST",
                "followup_create:POST", "followup_complete:POST"}),
        42);
    env.app.navigator->open({VehicleCaptureDetailScreen::pageSource(), screen});
    (void)QTest::qWaitFor([screen] { return screen->snapshot().showsContent(); }, 5000);
    return screen;
}

// Asks both the screen's own flag and its task tracker, since work may be under way in either one.
// A null screen or one of another type counts as not busy.
bool captureBusy(QObject *screen)
{
    auto *capture = as<VehicleCaptureDetailScreen>(screen);
    return capture && (capture->busy() || capture->tasks()->busy());
}

/// A change of the capture record through its dialog of type `Dialog`, filled by `fill` and
/// saved by `save`.
template <typename Dialog>
Screen captureActivity(const char *action, std::function<void(VehicleCaptureDetailScreen *)> tap,
                       std::function<void(Dialog *, bool changed)> fill, std::function<void(Dialog *)> save)
{
    // The four activities share one answer and one opening function. The change function is null
    // because the field to change lives in a dialog that exists only during the press; `fill` gets
    // `env.changed` instead, and the closing true says that each press builds that dialog anew.
    return {captureBase + QLatin1String(action),
            Json{{"message", "Hecho"}},
            openCapture,
            [tap, fill, save](Env &env, QObject *screen) {
                // The tap comes first, as it is what brings up the dialog. `topDialog` then waits
                // up to five seconds for one of the right type on top; if none comes, the press
                // ends with nothing saved.
                tap(as<VehicleCaptureDetailScreen>(screen));
                if (auto *dialog = env.topDialog<Dialog>()) {
                    // With `asItOpens` set, nothing is filled in and the dialog is saved with the
                    // values it opened with. That shows whether a dialog opened after a failure
                    // brings back what was given before.
                    if (!env.asItOpens)
                        fill(dialog, env.changed);
                    save(dialog);
                }
            },
            nullptr,
            captureBusy,
            true};
}

void addVehicleScreens(Screens &all)
{
    // After a duplicate warning each press asks the user, and a confirmation gives a new token.
    for (const bool warned : {false, true}) {
        // The `warned` flag also ends this entry as its `opensAtPress`: without a warning the
        // press sends straight from the form, with one it goes through a dialog built for that
        // press.
        all[warned ? "vehicle capture after a duplicate warning" : "vehicle capture"] = {
            captureBase + QStringLiteral("create"),
            Json{{"data", {{"id", 5}}}},
            [warned](Env &env) -> QObject * {
                env.fake.on("GET", captureBase + QStringLiteral("new_schema"),
                            FakeResponse::json(Json::parse(R"({"data":{"fields":[{"key":"propietario",
                            "label":"Propietario","required":true}],"options":{"estado":[{"value":"nueva"}]}}})")));
                // Neither answer blocks the creation. The warned one adds a count of one warning
                // and one candidate, which leads to the dialog that the press confirms; the other
                // reports no warning at all.
                env.fake.on(
                    "POST", captureBase + QStringLiteral("duplicate_check"),
                    FakeResponse::json(warned ? Json{{"blocking", 0},
                                                     {"warnings", 1},
                                                     {"candidates", Json::array({{{"vehiculo", "Seat"}}})}}
                                              : Json{{"blocking", 0}}));
                // The handler stays in the fake server after this function returns, so the counter
                // is shared with it and not a local. It starts anew each time the screen is
                // opened.
                auto tokens = std::make_shared<int>(0);
                env.fake.onHandler(
                    "POST", captureBase + QStringLiteral("duplicate_confirm"),
                    [tokens](const RecordedRequest &) {
                        // The count is raised before use, so the first confirmation gives "tk-1"
                        // and the second "tk-2". Two sends that carry the same token therefore
                        // come from the same confirmation.
                        return FakeResponse::json(
                            {{"data", {{"token", json::ss(QStringLiteral("tk-%1").arg(++*tokens))}}}});
                    });
                auto *screen =
                    new VehicleCaptureFormScreen(env.app.context, env.staff, QStringLiteral("captacion"));
                env.app.navigator->open({VehicleCaptureFormScreen::pageSource(), screen});
                (void)QTest::qWaitFor([screen] { return screen->snapshot().showsContent(); }, 5000);
                // The input is looked up by the key that the scripted schema gives, so this has to
                // come after the wait for the content.
                screen->textInput(QStringLiteral("propietario"))->edit(QStringLiteral("Ana"));
                return screen;
            },
            [warned](Env &env, QObject *screen) {
                as<VehicleCaptureFormScreen>(screen)->submit();
                // Returning here spares the unwarned entry the wait in `topDialog`, which would
                // run its full five seconds for a dialog that does not come.
                if (!warned)
                    return;
                // The dialog depends on the server's answer to the duplicate check, so it is not
                // there yet when `submit` returns; `topDialog` keeps the event loop running until
                // it is.
                if (auto *dialog = env.topDialog<VehicleDuplicateDialog>())
                    dialog->confirmDifferent();
            },
            [](QObject *screen) {
                as<VehicleCaptureFormScreen>(screen)
                    ->textInput(QStringLiteral("propietario"))
                    ->edit(QStringLiteral("Ana Ruiz"));
            },
            flag<VehicleCaptureFormScreen>([](VehicleCaptureFormScreen *screen) { return screen->busy(); }),
            warned};
    }
    // The dialogs are filled alike at every press; only what they fill in by themselves (a date
    // of now) tells a dialog that shows again what was given from a new one.
    all["vehicle contact"] = captureActivity<VehicleContactDialog>(
        "contact_create", [](VehicleCaptureDetailScreen *screen) { screen->tapContact(); },
        [](VehicleContactDialog *dialog, bool changed) {
            // The same result is chosen whether or not the press is a changed one, so the notes
            // are the only field filled differently.
            dialog->result()->choose(0);
            dialog->notes()->edit(changed ? QStringLiteral("Llamar el lunes") : QStringLiteral("Llamar"));
        },
        [](VehicleContactDialog *dialog) { dialog->save(); });
    all["vehicle follow-up"] = captureActivity<VehicleFollowupDialog>(
        "followup_create", [](VehicleCaptureDetailScreen *screen) { screen->tapFollowup(); },
        [](VehicleFollowupDialog *dialog, bool changed) {
            // Only the reason is filled in; anything else this dialog sends is what it opened
            // with.
            dialog->reason()->edit(changed ? QStringLiteral("Volver a llamar") : QStringLiteral("Llamar"));
        },
        [](VehicleFollowupDialog *dialog) { dialog->save(); });
    all["vehicle transfer"] = captureActivity<VehicleAskTextDialog>(
        "transfer_request", [](VehicleCaptureDetailScreen *screen) { screen->tapTransfer(); },
        [](VehicleAskTextDialog *dialog, bool changed) {
            // This dialog is confirmed with `accept` where the other three use `save`, which is
            // why `captureActivity` takes the confirming call as a parameter.
            dialog->input()->edit(changed ? QStringLiteral("Es mi cliente") : QStringLiteral("Lo llevo yo"));
        },
        [](VehicleAskTextDialog *dialog) { dialog->accept(); });
    all["vehicle follow-up completed, rescheduled"] = captureActivity<VehicleCompleteFollowupDialog>(
        "followup_complete", [](VehicleCaptureDetailScreen *screen) { screen->tapComplete(0); },
        [](VehicleCompleteFollowupDialog *dialog, bool changed) {
            dialog->result()->edit(changed ? QStringLiteral("No contesta") : QStringLiteral("Sin respuesta"));
            // The new date is fixed for both kinds of press, so a changed press differs in the
            // result text alone: "No contesta" in place of "Sin respuesta".
            dialog->newDate()->edit(QStringLiteral("2026-12-20 10:00"));
        },
        [](VehicleCompleteFollowupDialog *dialog) { dialog->save(); });
    // Follows the same steps as `captureActivity`, but is written out because that template is
    // tied to the capture screen. The order id 7 in the scripted answer matches the one given to
    // the screen.
    all["workshop note"] = {
        QStringLiteral("/staff/modules/taller/add_note"),
        Json{{"data", {{"ok", true}}}},
        [](Env &env) -> QObject * {
            env.fake.on("GET", "/staff/modules/taller/order",
                        FakeResponse::json(Json::parse(R"({"data":{"order":{"id":7,"plate":"1234ABC",
                            "status":"en_reparacion","updated_at":"2026-03-07 10:00:00"}}})")));
            auto *screen =
                new WorkshopOrderScreen(env.app.context, env.staff, QStringLiteral("taller"), 7,
                                        module("taller", "workshop_v1", {"order:GET", "add_note:POST"}));
            env.app.navigator->open({WorkshopOrderScreen::pageSource(), screen});
            (void)QTest::qWaitFor([screen] { return screen->snapshot().showsContent(); }, 5000);
            return screen;
        },
        [](Env &env, QObject *screen) {
            as<WorkshopOrderScreen>(screen)->note();
            if (auto *dialog = env.topDialog<WorkshopNoteDialog>()) {
                if (!env.asItOpens) {
                    // The title is the same at each press that fills the dialog; the detail alone
                    // follows `env.changed`.
                    dialog->titleField()->setText(QStringLiteral("Llamar al cliente"));
                    dialog->detailField()->setText(env.changed ? QStringLiteral("Hoy") : QString());
                }
                dialog->save();
            }
        },
        nullptr,
        flag<WorkshopOrderScreen>(
            [](WorkshopOrderScreen *screen) { return screen->busy() || screen->tasks()->busy(); }),
        true};
}

// --- module forms and the time clock

FichadorTab *openClock(Env &env)
{
    // Opens the time clock as a section tab, the common start of the clock, incident and absence
    // entries. The dashboard always reports "out", whichever of these entries opens it.
    env.fake.on("GET", "/staff/modules/fichador/dashboard",
                FakeResponse::json({{"data", {{"state", "out"}}}}));
    // The link is kept in `env` because the section below holds a bare pointer to it. A local
    // would be destroyed on return while the tab could still reach it.
    env.link = std::make_unique<SectionLink>(
        SectionLink::Arguments{{QStringLiteral("moduleKey"), QStringLiteral("fichador")}},
        module("fichador", "time_clock_v1",
               {"dashboard:GET", "clock:POST", "incident_create:POST", "absence_create:POST"}),
        nullptr);
    SectionContext section;
    section.session = env.staff;
    section.key = QStringLiteral("module:fichador");
    section.screen = QStringLiteral("FichadorTab");
    section.link = env.link.get();
    auto *tab = new FichadorTab(env.app.context, section);
    // The tab takes the place of the navigator's whole stack, where the other pages of this table
    // are opened on top of it.
    env.app.navigator->replaceAll({FichadorTab::pageSource(), tab});
    (void)QTest::qWaitFor([tab] { return tab->snapshot().showsContent(); }, 5000);
    return tab;
}

// Works like `captureBusy`: either the tab's own flag or its task tracker is enough, and a screen
// that is not this tab counts as idle.
bool clockBusy(QObject *screen)
{
    auto *tab = as<FichadorTab>(screen);
    return tab && (tab->busy() || tab->tasks()->busy());
}

void addFormScreens(Screens &all)
{
    // The module is parsed from its full description, since `module` writes no "ui" part. The
    // form's save operation "enviar" has to name an entry in "operations", and slug and operation
    // together make up the end of the path.
    all["module form"] = {
        QStringLiteral("/staff/modules/solicitudes/enviar"),
        Json{{"data", {{"id", 8}}}},
        [](Env &env) -> QObject * {
            Json object = Json::parse(R"({"slug":"solicitudes","title":"Solicitud","screen_type":"form_v1",
                "operations":[{"id":"enviar","methods":["POST"]}],
                "ui":{"form":{"save_operation":"enviar","fields":[{"key":"motivo","label":"Motivo"}]}}})");
            auto *form =
                new GenericModuleFormScreen(env.app.context, env.staff, StaffMobileModule::fromJson(object),
                                            std::nullopt, GenericModuleFormScreen::Placement::pushed);
            env.app.navigator->open({GenericModuleFormScreen::pageSource(), form});
            // The fields come with the module and not from the server, so they can be filled
            // without a wait. `front()` is valid because the form declares one field; with none it
            // would be undefined.
            form->fields().front()->textField()->setText(QStringLiteral("Vacaciones"));
            return form;
        },
        [](Env &, QObject *screen) { as<GenericModuleFormScreen>(screen)->submit(); },
        [](QObject *screen) {
            as<GenericModuleFormScreen>(screen)->fields().front()->textField()->setText(
                QStringLiteral("Permiso"));
        },
        flag<GenericModuleFormScreen>([](GenericModuleFormScreen *form) { return form->saving(); })};
    for (const bool in : {true, false}) {
        all[in ? "clock in" : "clock out"] = {
            QStringLiteral("/staff/modules/fichador/clock"),
            Json{{"data", {{"clock_type", in ? "in" : "out"}, {"clocked_at", "2026-12-16T09:00:00"}}}},
            openClock,
            [in](Env &env, QObject *screen) {
                // One clock type in place of the other is a change of what is sent.
                const bool asIn = in != env.changed;
                // The comparison flips the type when the press is a changed one. For "clock in",
                // `in` is true: unchanged it sends "in", changed it sends "out"; for "clock out"
                // it is the other way round.
                as<FichadorTab>(screen)->clock(asIn ? QStringLiteral("in") : QStringLiteral("out"));
            },
            nullptr,
            clockBusy};
    }
    all["incident"] = {QStringLiteral("/staff/modules/fichador/incident_create"),
                       Json{{"data", {{"id", 4}}}},
                       openClock,
                       [](Env &env, QObject *screen) {
                           as<FichadorTab>(screen)->reportIncident();
                           // The incident form is a sheet, so it is sought in the sheet host.
                           // Looking in the dialog host would use up the five seconds and end the
                           // press without a send.
                           if (auto *sheet = env.topSheet<IncidentSheet>()) {
                               if (!env.asItOpens)
                                   sheet->detailsField()->edit(env.changed
                                                                   ? QStringLiteral("Salida sin fichar")
                                                                   : QStringLiteral("Entrada sin fichar"));
                               sheet->submit();
                           }
                       },
                       nullptr,
                       clockBusy,
                       true};
    all["absence"] = {QStringLiteral("/staff/modules/fichador/absence_create"),
                      Json{{"data", {{"id", 4}}}},
                      openClock,
                      [](Env &env, QObject *screen) {
                          as<FichadorTab>(screen)->requestAbsence();
                          if (auto *sheet = env.topSheet<AbsenceSheet>()) {
                              // Only the notes are filled in, and not at all when the sheet is to
                              // be confirmed as it opens; whatever else is sent comes from the
                              // sheet itself.
                              if (!env.asItOpens)
                                  sheet->notesField()->edit(env.changed ? QStringLiteral("Dentista")
                                                                        : QStringLiteral("Médico"));
                              sheet->submit();
                          }
                      },
                      nullptr,
                      clockBusy,
                      true};
}

// --- route forms, free reports and their files

const QString workBase = QStringLiteral("/staff/modules/work_reports/");

// Goes to the assigned-form screen alone; the free report screen is built without a module,
// although its operations are listed here too.
StaffMobileModule workModule()
{
    return module("work_reports", "route_execution_v1",
                  {"free_templates:GET", "free_reports:GET", "submit_delivery:POST", "upload_attachment:POST",
                   "upload_free_attachment:POST", "submit_free_report:POST"});
}

// Opens an assigned form with a single field of the given type, "text" for the delivery and "doc"
// for the upload. Callers therefore address it as index 0. The form is handed to the constructor
// whole, so nothing is scripted and there is nothing to wait for.
AssignedFormScreen *openAssigned(Env &env, const char *type)
{
    // The scripted picker goes into the context before the screen is built from it, so that the
    // screen finds it whether it keeps the context or takes the picker from it.
    env.app.context.filePicker = env.files;
    const Json fields = Json::array({Json{{"key", "obs"}, {"type", type}, {"label", "Observaciones"}}});
    // The structure is JSON held as text inside JSON: the field array is dumped to a string first
    // and not nested as an array. The data is text as well, an empty list, so the form starts
    // without answers.
    const Json form{{"id", 9},
                    {"point_id", 0},
                    {"delivery_status", ""},
                    {"template_name_snapshot", "Revisión"},
                    {"structure_json_snapshot", json::ss(json::dump(fields))},
                    {"data_json", "[]"}};
    auto *screen = new AssignedFormScreen(env.app.context, env.staff, QStringLiteral("work_reports"), 7, form,
                                          workModule());
    env.app.navigator->open({AssignedFormScreen::pageSource(), screen});
    return screen;
}

// Opens a free report on template 3, whose one field has the given type and index 0. Templates and
// earlier reports are both loaded from the server, so both answers are scripted before the screen
// is built.
FreeReportScreen *openFreeReport(Env &env, const char *type)
{
    env.app.context.filePicker = env.files;
    const Json fields = Json::array({Json{{"key", "t"}, {"type", type}, {"label", "Trabajo"}}});
    env.fake.on(
        "GET", workBase + QStringLiteral("free_templates"),
        FakeResponse::json(
            {{"data",
              {{"templates",
                Json::array({Json{
                    {"id", 3}, {"name", "Avería"}, {"structure_json", json::ss(json::dump(fields))}}})}}}}));
    env.fake.on("GET", workBase + QStringLiteral("free_reports"),
                FakeResponse::json({{"data", {{"reports", Json::array()}}}}));
    auto *screen =
        new FreeReportScreen(env.app.context, env.staff, QStringLiteral("work_reports"), std::nullopt);
    // Nothing here picks a template: the wait relies on the screen selecting the only one offered.
    // It checks the id as well as the tasks, because idle tasks alone would not show that template
    // 3 is in place.
    env.app.navigator->open({FreeReportScreen::pageSource(), screen});
    (void)QTest::qWaitFor([screen] { return !screen->tasks()->busy() && screen->templateId() == 3; }, 5000);
    screen->destinationField()->setText(QStringLiteral("Nave 4"));
    return screen;
}

/// Attaches a file at the first field; a changed press picks another file.
void attachFile(Env &env, QObject *screen)
{
    // Serves as the press of both upload entries. Name and bytes change together, and the file is
    // queued before the screen is asked to attach, since that request is what leads to the picker.
    env.pickFile(env.changed ? QStringLiteral("otro.pdf") : QStringLiteral("informe.pdf"),
                 env.changed ? QByteArray("otro") : QByteArray("informe"));
    // At most one of the two casts succeeds, so the null result of the first is what leads on to
    // the free report.
    if (auto *assigned = as<AssignedFormScreen>(screen))
        assigned->requestAttach(0);
    else if (auto *free = as<FreeReportScreen>(screen))
        free->requestAttach(0);
}

void addWorkScreens(Screens &all)
{
    all["assigned-form delivery"] = {
        workBase + QStringLiteral("submit_delivery"),
        Json{{"data", Json::object()}},
        [](Env &env) -> QObject * {
            AssignedFormScreen *screen = openAssigned(env, "text");
            screen->setText(0, QStringLiteral("Bomba cambiada"));
            return screen;
        },
        [](Env &, QObject *screen) { as<AssignedFormScreen>(screen)->requestSubmit(); },
        [](QObject *screen) { as<AssignedFormScreen>(screen)->setText(0, QStringLiteral("Bomba revisada")); },
        flag<AssignedFormScreen>(
            [](AssignedFormScreen *screen) { return screen->busy() || screen->tasks()->busy(); })};
    // A changed press picks "otro.pdf", yet the scripted answer still names "informe.pdf"; what is
    // sent has to be judged by the request and not by this answer. The change function is null
    // because `attachFile` reads `env.changed`.
    all["assigned-form upload"] = {workBase + QStringLiteral("upload_attachment"),
                                   Json{{"data", {{"file", {{"name", "informe.pdf"}, {"id", 4}}}}}},
                                   [](Env &env) -> QObject * { return openAssigned(env, "doc"); },
                                   attachFile,
                                   nullptr,
                                   flag<AssignedFormScreen>([](AssignedFormScreen *screen) {
                                       return screen->busy() || screen->tasks()->busy();
                                   })};
    // Has both a change function and `opensAtPress`: the fields are on the screen and outlive the
    // press, while the dialog built at each press merely confirms. With nothing to fill in there,
    // `env.asItOpens` makes no difference.
    all["free report"] = {
        workBase + QStringLiteral("submit_free_report"),
        Json{{"data", Json::object()}},
        [](Env &env) -> QObject * {
            FreeReportScreen *screen = openFreeReport(env, "text");
            screen->setText(0, QStringLiteral("Bomba"));
            return screen;
        },
        [](Env &env, QObject *screen) {
            as<FreeReportScreen>(screen)->requestSubmit();
            if (auto *dialog = env.topDialog<FreeReportConfirmDialog>())
                dialog->answer(true);
        },
        [](QObject *screen) { as<FreeReportScreen>(screen)->travelKmField()->setText(QStringLiteral("12")); },
        flag<FreeReportScreen>(
            [](FreeReportScreen *screen) { return screen->busy() || screen->tasks()->busy(); }),
        true};
    all["free report upload"] = {workBase + QStringLiteral("upload_free_attachment"),
                                 Json{{"data", {{"file", {{"name", "informe.pdf"}, {"id", 4}}}}}},
                                 [](Env &env) -> QObject * { return openFreeReport(env, "doc"); },
                                 attachFile,
                                 nullptr,
                                 flag<FreeReportScreen>([](FreeReportScreen *screen) {
                                     return screen->busy() || screen->tasks()->busy();
                                 })};
    all["portal budget decision"] = {
        QStringLiteral("/portal/budgets/41/decision"),
        Json{{"data", {{"status", "accepted"}}}},
        [](Env &env) -> QObject * {
            // The id 41 has to agree in three places: this path, the id given to the screen and
            // the path of the decision. This is also the one entry that opens its screen with the
            // portal session instead of the staff one.
            env.fake.on("GET", "/portal/budgets/41",
                        FakeResponse::json({{"data", {{"id", 41}, {"title", "Caja"}, {"status", "sent"}}}}));
            auto *screen = new PortalBudgetDetailScreen(env.app.context, env.portal, 41);
            env.app.navigator->open({PortalBudgetDetailScreen::pageSource(), screen});
            (void)QTest::qWaitFor([screen] { return !screen->loading(); }, 5000);
            return screen;
        },
        [](Env &env, QObject *screen) {
            // Rejecting in place of accepting is a change of what is sent.
            if (env.changed)
                as<PortalBudgetDetailScreen>(screen)->reject();
            else
                as<PortalBudgetDetailScreen>(screen)->accept();
            // Accepting and rejecting are confirmed through the same dialog type, so one answer
            // serves both branches.
            if (auto *dialog = env.topDialog<PortalBudgetDecisionDialog>())
                dialog->answer(true);
        },
        nullptr,
        flag<PortalBudgetDetailScreen>(
            [](PortalBudgetDetailScreen *screen) { return screen->deciding() || screen->tasks()->busy(); }),
        true};
}

} // namespace

void addFieldScreens(Screens &all)
{
    // The four calls may run in any order, as each sets entries under names of its own. A name
    // used twice would silently replace the earlier entry, so new names have to be unique across
    // all four; the map then yields them sorted by name.
    addOfficeScreens(all);
    addVehicleScreens(all);
    addFormScreens(all);
    addWorkScreens(all);
}

} // namespace submission_repeat
