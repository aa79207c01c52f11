/*
 * Loads one capture record, turns its JSON into texts, flags and card lists for QML, and carries
 * out the changes started from the page. A tap tests the module's permission and the record's
 * flag, then launches a coroutine that may ask the user through a sheet or dialog and hands a
 * repository call to mutate(), which shows the outcome and reloads. The getters and the actions
 * share the parsed record members, which are replaced only when a load that is still current
 * succeeds. The screen can be destroyed during a wait, so coroutines that use it afterwards first
 * test that it still exists.
 */
#include "vehicle_capture_detail_screen.h"
#include "qml_pages/vantelia_vehicle_capture.h"

#include "core/network/crm_api_exception.h"
#include "core/presentation/mobile_mutation_error_message.h"
#include "core/presentation/next_signal.h"
#include "vehicle_capture_dialogs.h"

#include <QPointer>

namespace {

// QColor takes a number like this as RGB and sets alpha to 255, so six digits give an opaque
// colour.
const QColor pendingColour(0xFF9800);
const QColor completedColour(0x4CAF50);

/// The text of `key` when it is not blank; none otherwise.
std::optional<QString> presentText(const Json &object, std::string_view key)
{
    // Blankness is judged on the trimmed text, but the text is returned as it was: " x " keeps its
    // spaces, while "  " gives none.
    const QString text = json::textOf(object, key);
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Holds bare pointers and copies nothing, so the texts must outlive the call; the callers pass
// string literals.
struct InfoSpec
{
    const char *label;
    const char *key;
};

// Rows follow the order of `specs`, which is therefore the order on the page. A value that is
// blank after trimming gives no row, so a section with nothing filled in comes back as an empty
// list. Labels are decoded as UTF-8 because several have accents.
QVariantList infoRows(const Json &item, std::initializer_list<InfoSpec> specs)
{
    QVariantList rows;
    for (const InfoSpec &spec : specs) {
        const QString value = json::textOf(item, spec.key).trimmed();
        if (!value.isEmpty())
            rows.append(QVariant::fromValue(VehicleInfoRow{QString::fromUtf8(spec.label), value}));
    }
    return rows;
}

} // namespace

// The first load starts here, so whoever opens the screen need not call reload().
VehicleCaptureDetailScreen::VehicleCaptureDetailScreen(AppContext context, SessionData session,
                                                       QString moduleKey,
                                                       std::optional<StaffMobileModule> module,
                                                       qint64 captureId, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)),
      m_moduleKey(std::move(moduleKey)), m_module(std::move(module)), m_captureId(captureId),
      m_tasks(new ScreenTasks(this)), m_runner(new MobileMutationRunner(this))
{
    // The busy property reads the runner directly, so the runner's signal is passed on as the
    // screen's own; otherwise QML bindings on it would go stale.
    connect(m_runner, &MobileMutationRunner::busyChanged, this, &VehicleCaptureDetailScreen::busyChanged);
    m_tasks->launch([this] { return reload(); });
}

// This body runs before QObject's destructor deletes the children, so the runner still exists when
// it is disposed.
VehicleCaptureDetailScreen::~VehicleCaptureDetailScreen()
{
    m_runner->dispose();
}

QUrl VehicleCaptureDetailScreen::pageSource()
{
    return qml_pages::vehicle_capture::VehicleCaptureDetailPage();
}

// Without a module every operation is refused. The method is POST unless given; the description of
// the activities is asked for with GET.
bool VehicleCaptureDetailScreen::allows(const QString &operation, const QString &method) const
{
    return m_module && m_module->allows(operation, method);
}

// Reads the record shown last. Before the first successful load m_item is an empty object, so no
// flag is set and no action is offered.
bool VehicleCaptureDetailScreen::flag(std::string_view key) const
{
    return json::isTrue(m_item, key);
}

// The context's clock goes before the system clock, so the dates the dialogs start with follow it.
QDateTime VehicleCaptureDetailScreen::now() const
{
    return m_context.clock ? m_context.clock->now() : QDateTime::currentDateTime();
}

// Takes a ticket, announces the loading state, then waits for the answer. With two overlapping
// loads, an answer whose ticket is no longer current is dropped, so a slow earlier load cannot
// overwrite a later one.
QCoro::Task<> VehicleCaptureDetailScreen::reload()
{
    const QPointer<VehicleCaptureDetailScreen> self(this);
    const auto ticket = m_detail.begin();
    Q_EMIT recordChanged();
    // Stays empty when the request throws; the branch further down takes that as the mark of
    // failure.
    std::optional<Json> data;
    try {
        auto request = m_repository.detail(m_session, m_moduleKey, m_captureId);
        data = co_await std::move(request);
    } catch (const std::exception &) {
        // The record shows its own sentence for every failure.
    }
    // The pointer must be tested first, since m_detail is a member of the screen and is gone with
    // it.
    if (!self || !m_detail.isCurrent(ticket))
        co_return;
    if (data) {
        // The members are filled before the load is marked finished and signalled, so a getter
        // called on the signal already reads the new record.
        show(*data);
        m_detail.finish(ticket, true);
    } else {
        // The record members are left alone here, so after a failed reload the getters still
        // return the previous record's data.
        m_detail.fail(ticket, QString());
    }
    Q_EMIT recordChanged();
}

// Replaces the item and all four lists together, so nothing of an earlier record remains beside
// the new one.
void VehicleCaptureDetailScreen::show(const Json &data)
{
    m_item = json::objectAt(data, "item");
    // Only a missing or null list falls back to the answer's. An item with an empty
    // "allowed_states" keeps it, and the state sheet then has no choices.
    const Json *own = json::member(m_item, "allowed_states");
    m_states =
        own && !own->is_null() ? vehicle_capture::maps(own) : vehicle_capture::maps(data, "allowed_states");
    m_contacts = vehicle_capture::maps(m_item, "contacts");
    m_followups = vehicle_capture::maps(m_item, "followups");
    m_history = vehicle_capture::maps(m_item, "history");
}

QString VehicleCaptureDetailScreen::heroTitle() const
{
    return json::optionalTextOf(m_item, "vehiculo").value_or(QStringLiteral("Vehículo"));
}

QString VehicleCaptureDetailScreen::stateTag() const
{
    return json::optionalTextOf(m_item, "estado_label").value_or(json::textOf(m_item, "estado"));
}

QString VehicleCaptureDetailScreen::state() const
{
    return json::textOf(m_item, "estado");
}

QString VehicleCaptureDetailScreen::plateTag() const
{
    return json::textOf(m_item, "matricula");
}

QString VehicleCaptureDetailScreen::salespersonLine() const
{
    return QStringLiteral("Comercial: ") +
           json::optionalTextOf(m_item, "comercial").value_or(QStringLiteral("Sin asignar"));
}

bool VehicleCaptureDetailScreen::showsChangeState() const
{
    return allows(QStringLiteral("update_status")) && flag("puede_cambiar_estado");
}

bool VehicleCaptureDetailScreen::showsClaim() const
{
    return allows(QStringLiteral("claim")) && flag("puede_reclamar");
}

bool VehicleCaptureDetailScreen::showsTransfer() const
{
    return allows(QStringLiteral("transfer_request")) && flag("puede_traspaso");
}

// Contact, follow-up and completion all depend on the one flag "puede_editar"; only the module's
// operation tells them apart.
bool VehicleCaptureDetailScreen::showsContact() const
{
    return allows(QStringLiteral("contact_create")) && flag("puede_editar");
}

bool VehicleCaptureDetailScreen::showsFollowup() const
{
    return allows(QStringLiteral("followup_create")) && flag("puede_editar");
}

// Decided once for the whole record. followups() combines it with each entry's pending state, and
// tapComplete() tests it again before acting.
bool VehicleCaptureDetailScreen::canComplete() const
{
    return allows(QStringLiteral("followup_complete")) && flag("puede_editar");
}

QVariantList VehicleCaptureDetailScreen::ownerRows() const
{
    return infoRows(m_item, {{"Nombre", "propietario"},
                             {"Teléfono", "telefono"},
                             {"Teléfono secundario", "prop_tel2"},
                             {"Email", "prop_email"},
                             {"Población", "poblacion"}});
}

QVariantList VehicleCaptureDetailScreen::vehicleRows() const
{
    return infoRows(m_item, {{"Matrícula", "matricula"},
                             {"VIN", "vin"},
                             {"Plataforma", "plataforma_label"},
                             {"Precio pedido", "precio_pedido"},
                             {"Notas", "notas_internas"}});
}

// Builds the cards anew from m_contacts at each read. Blank parts are left out before joining, so
// no separator is left over: type "Llamada", no result and user "u1" give the headline "Llamada ·
// por u1".
QVariantList VehicleCaptureDetailScreen::contacts() const
{
    QVariantList list;
    for (const Json &contact : m_contacts) {
        VehicleContactCard card;
        card.date = json::textOf(contact, "fecha");
        QStringList headline;
        if (const auto type = presentText(contact, "tipo_label"))
            headline << *type;
        if (const auto result = presentText(contact, "resultado_label"))
            headline << *result;
        if (const auto user = presentText(contact, "usuario"))
            headline << QStringLiteral("por ") + *user;
        card.headline = headline.join(QStringLiteral(" · "));
        card.notes = presentText(contact, "notas").value_or(QString());
        QStringList details;
        if (const auto interest = presentText(contact, "interes_label"))
            details << QStringLiteral("Interés: ") + *interest;
        if (const auto objection = presentText(contact, "objecion_label"))
            details << QStringLiteral("Objeción: ") + *objection;
        card.details = details.join(QStringLiteral(" · "));
        list.append(QVariant::fromValue(card));
    }
    return list;
}

// Makes exactly one card per entry, in the order of m_followups. The page's card index is used as
// an index into that list by completeFollowup(), so filtering or sorting here would complete the
// wrong follow-up.
QVariantList VehicleCaptureDetailScreen::followups() const
{
    QVariantList list;
    const bool completion = canComplete();
    for (const Json &followup : m_followups) {
        VehicleFollowupCard card;
        card.title = json::optionalTextOf(followup, "motivo").value_or(QStringLiteral("Seguimiento"));
        // Only the exact text "pendiente" counts as pending; any other value, an empty one
        // included, is shown as completed.
        const bool pending = json::textOf(followup, "estado") == QLatin1String("pendiente");
        QStringList line{json::textOf(followup, "fecha_prevista")};
        if (const auto priority = presentText(followup, "prioridad_label"))
            line << *priority;
        // The result is added only to entries that are not pending.
        if (!pending)
            if (const auto result = presentText(followup, "resultado"))
                line << *result;
        card.line = line.join(QStringLiteral(" · "));
        // The tag is filled in either way: a pending entry that the user may not complete has
        // completable false and shows "Pendiente" instead of the button.
        card.completable = pending && completion;
        card.tag = pending ? QStringLiteral("Pendiente") : QStringLiteral("Completado");
        card.tagColor = pending ? pendingColour : completedColour;
        list.append(QVariant::fromValue(card));
    }
    return list;
}

// Joins the non-blank values of each entry and drops the keys: {"a": "x", "b": "", "c": "y"}
// becomes "x · y". An entry with only blank values still adds an empty line, so lines and entries
// stay one to one.
QStringList VehicleCaptureDetailScreen::history() const
{
    QStringList lines;
    for (const Json &entry : m_history) {
        QStringList parts;
        // The entry's own key order, as the server wrote it.
        for (const auto &[key, value] : entry.items()) {
            const QString text = json::text(value);
            if (!text.trimmed().isEmpty())
                parts << text;
        }
        lines << parts.join(QStringLiteral(" · "));
    }
    return lines;
}

// Moves from none through loading to loaded or failed and never back, so the screen sends this
// request at most once. The first caller sends it, a caller that arrives meanwhile waits for
// activitySettled, and later callers go straight to the kept outcome.
QCoro::Task<std::optional<Json>> VehicleCaptureDetailScreen::activityValues()
{
    const QPointer<VehicleCaptureDetailScreen> self(this);
    if (m_activity == Activity::none) {
        // Set before the first wait, so that a second action started during the load takes the
        // waiting branch and sends no request of its own.
        m_activity = Activity::loading;
        std::optional<Json> data;
        std::optional<QString> failure;
        // Errors other than CrmApiException have no text for the user here; they are kept and
        // thrown again to each caller.
        std::exception_ptr other;
        try {
            auto request = m_repository.activitySchema(m_session, m_moduleKey);
            data = co_await std::move(request);
        } catch (const CrmApiException &error) {
            failure = mobileMutationErrorMessage(error);
        } catch (...) {
            other = std::current_exception();
        }
        // Nothing of the screen may be written before this test, as the request can outlast it.
        if (!self)
            co_return std::nullopt;
        if (data) {
            m_activityData = std::move(*data);
            m_activity = Activity::loaded;
        } else {
            m_activityFailure = failure.value_or(QString());
            m_activityError = other;
            m_activity = Activity::failed;
        }
        // Sent after the state is final, so the callers it wakes find loaded or failed and not
        // loading.
        Q_EMIT activitySettled();
    } else if (m_activity == Activity::loading) {
        auto settled = nextSignal(self, &VehicleCaptureDetailScreen::activitySettled);
        // When the wait gives nothing, the call ends at once and reads no member of the screen.
        if (!co_await std::move(settled))
            co_return std::nullopt;
    }
    // Hands out a copy; the kept description stays whole for the next dialog.
    if (m_activity == Activity::loaded)
        co_return Json(m_activityData);
    // Leaves through the calling action and, for one started by a tap, ends in the failure handler
    // of launch().
    if (m_activityError)
        std::rethrow_exception(m_activityError);
    // The failure stays: every later action shows it again without asking anew.
    if (m_context.messenger)
        m_context.messenger->showMessage(m_activityFailure);
    co_return std::nullopt;
}

// The common path of all changes, with four outcomes. An answer shows its message and reloads; a
// CrmApiException shows its text without a reload; an empty result from the runner ends silently;
// any other exception goes on to the caller.
QCoro::Task<> VehicleCaptureDetailScreen::mutate(std::function<QCoro::Task<Json>()> action)
{
    const QPointer<VehicleCaptureDetailScreen> self(this);
    std::optional<QString> failure;
    std::optional<Json> answer;
    try {
        auto run = m_runner->run(std::move(action));
        answer = co_await std::move(run);
    } catch (const CrmApiException &error) {
        failure = mobileMutationErrorMessage(error);
    }
    // Comes before both messages because m_context belongs to the screen.
    if (!self)
        co_return;
    if (failure) {
        // The record stays as it was.
        if (m_context.messenger)
            m_context.messenger->showMessage(*failure);
        co_return;
    }
    if (!answer)
        co_return;
    if (m_context.messenger)
        m_context.messenger->showMessage(
            json::optionalTextOf(*answer, "message").value_or(QStringLiteral("Operación realizada.")));
    // The reload is awaited, so the action's task ends only when the new record has arrived or its
    // load has failed.
    auto again = reload();
    co_await std::move(again);
}

// Without a dialog service the result is none, the same as a cancelled dialog, so callers need no
// case of their own for it.
QCoro::Task<std::optional<QString>> VehicleCaptureDetailScreen::askText(QString title, QString hint,
                                                                        QString given)
{
    if (!m_context.dialogs)
        co_return std::nullopt;
    auto *dialog = new VehicleAskTextDialog(std::move(title), hint);
    dialog->restore(given);
    // Must come before the dialog is shown: accept() and cancel() do nothing while there is no
    // host.
    dialog->setHost(m_context.dialogs);
    auto asked = m_context.dialogs->show<QString>({VehicleAskTextDialog::source(), dialog});
    co_return co_await std::move(asked);
}

// Tests the operation itself, but the record's flag is tested only in tapChangeState(). The order
// is sheet, reason if needed, then request; leaving at any step sends nothing.
QCoro::Task<> VehicleCaptureDetailScreen::changeState()
{
    const QPointer<VehicleCaptureDetailScreen> self(this);
    if (!allows(QStringLiteral("update_status")) || !m_context.sheets)
        co_return;
    // Kept from before the sheet opens, so the choice is compared with the state the sheet was
    // built for, even if a reload replaces the record meanwhile.
    const QString current = state();
    auto *sheet = new VehicleStateSheet(m_states, current);
    sheet->setHost(m_context.sheets);
    auto asked = m_context.sheets->show<QString>({VehicleStateSheet::source(), sheet});
    const std::optional<QString> chosen = co_await std::move(asked);
    // Dismissing the sheet and picking the state it already had both end here without a request.
    if (!self || !chosen || *chosen == current)
        co_return;
    QString reason;
    // Only this state asks for a reason; for the others an empty one is sent. A cancelled or blank
    // reason abandons the whole change.
    if (*chosen == QLatin1String("rechazada")) {
        auto asking = askText(QStringLiteral("Motivo del rechazo"), QStringLiteral("Indica el motivo"));
        const std::optional<QString> typed = co_await std::move(asking);
        if (!self || !typed || typed->trimmed().isEmpty())
            co_return;
        // Blankness was tested on a trimmed copy; the reason goes out as typed.
        reason = *typed;
    }
    // Holds copies of all it needs and no pointer to the screen, so the request itself does not
    // depend on the screen's members.
    auto run =
        mutate([repository = m_repository, session = m_session, key = m_moduleKey, id = m_captureId, reason,
                target = *chosen] { return repository.updateStatus(session, key, id, reason, target); });
    co_await std::move(run);
}

// Asks nothing and tests nothing; the permission and the flag are tested in tapClaim().
QCoro::Task<> VehicleCaptureDetailScreen::claim()
{
    auto run = mutate([repository = m_repository, session = m_session, key = m_moduleKey, id = m_captureId] {
        return repository.claim(session, key, id);
    });
    co_await std::move(run);
}

QCoro::Task<> VehicleCaptureDetailScreen::transfer()
{
    const QPointer<VehicleCaptureDetailScreen> self(this);
    // If a submission was kept, its reason is put back into the input; otherwise the input starts
    // empty.
    const std::optional<Json> kept = m_transferSubmission.kept();
    auto asking = askText(QStringLiteral("Solicitar traspaso"),
                          QStringLiteral("Explica por qué necesitas esta captación"),
                          kept ? json::textOf(*kept, "motivo") : QString());
    const std::optional<QString> typed = co_await std::move(asking);
    if (!self || !typed || typed->trimmed().isEmpty())
        co_return;
    // submit() gets the path and body that describe the request, and the callback sends it under
    // the id it is given. Body and request are built from the same id and reason and must change
    // together, or the id would stand for other content than what is sent.
    auto run = mutate([repository = m_repository, session = m_session, key = m_moduleKey, id = m_captureId,
                       reason = *typed, submission = m_transferSubmission] {
        return submission.submit(
            VehicleCaptureRepository::actionPath(key, QStringLiteral("transfer_request")),
            VehicleCaptureRepository::transferBody(id, reason), [&](const QString &operationId) {
                return repository.transferRequest(session, key, id, reason, operationId);
            });
    });
    co_await std::move(run);
}

// Needs two permissions, reading the activity description and creating a contact, since the
// dialog's options come from that description. The description is fetched before the dialog is
// built.
QCoro::Task<> VehicleCaptureDetailScreen::registerContact()
{
    const QPointer<VehicleCaptureDetailScreen> self(this);
    if (!allows(QStringLiteral("activity_schema"), QStringLiteral("GET")) ||
        !allows(QStringLiteral("contact_create")) || !m_context.dialogs)
        co_return;
    auto loading = activityValues();
    const std::optional<Json> description = co_await std::move(loading);
    if (!self || !description)
        co_return;
    // The time is taken after the description has arrived, so the proposed date is that of the
    // dialog's opening and not of the tap.
    auto *dialog = new VehicleContactDialog(*description, now());
    // After an unknown outcome the dialog shows what was given, date included: saving it again
    // is the same contact under the same id.
    if (const std::optional<Json> kept = m_contactSubmission.kept())
        dialog->restore(*kept);
    dialog->setHost(m_context.dialogs);
    auto asked = m_context.dialogs->show<Json>({VehicleContactDialog::source(), dialog});
    const std::optional<Json> values = co_await std::move(asked);
    if (!self || !values)
        co_return;
    // Contacts, follow-ups, transfers and completions each have their own submission member, so
    // what is kept for one does not fill the dialog of another.
    auto run = mutate([repository = m_repository, session = m_session, key = m_moduleKey, id = m_captureId,
                       body = *values, submission = m_contactSubmission] {
        return submission.submit(VehicleCaptureRepository::actionPath(key, QStringLiteral("contact_create")),
                                 VehicleCaptureRepository::activityBody(id, body),
                                 [&](const QString &operationId) {
                                     return repository.createContact(session, key, id, body, operationId);
                                 });
    });
    co_await std::move(run);
}

// Takes the same course as registerContact(), with its own operation, dialog and submission
// member. Kept values replace the defaults the dialog's constructor has set, the proposed date
// among them.
QCoro::Task<> VehicleCaptureDetailScreen::scheduleFollowup()
{
    const QPointer<VehicleCaptureDetailScreen> self(this);
    if (!allows(QStringLiteral("activity_schema"), QStringLiteral("GET")) ||
        !allows(QStringLiteral("followup_create")) || !m_context.dialogs)
        co_return;
    auto loading = activityValues();
    const std::optional<Json> description = co_await std::move(loading);
    if (!self || !description)
        co_return;
    auto *dialog = new VehicleFollowupDialog(*description, now());
    if (const std::optional<Json> kept = m_followupSubmission.kept())
        dialog->restore(*kept);
    dialog->setHost(m_context.dialogs);
    auto asked = m_context.dialogs->show<Json>({VehicleFollowupDialog::source(), dialog});
    const std::optional<Json> values = co_await std::move(asked);
    if (!self || !values)
        co_return;
    auto run = mutate([repository = m_repository, session = m_session, key = m_moduleKey, id = m_captureId,
                       body = *values, submission = m_followupSubmission] {
        return submission.submit(VehicleCaptureRepository::actionPath(key, QStringLiteral("followup_create")),
                                 VehicleCaptureRepository::activityBody(id, body),
                                 [&](const QString &operationId) {
                                     return repository.createFollowup(session, key, id, body, operationId);
                                 });
    });
    co_await std::move(run);
}

// `index` is a position in m_followups, checked against the list as it is at the call: with three
// follow-ups 0 to 2 pass, while -1 and 3 end here.
QCoro::Task<> VehicleCaptureDetailScreen::completeFollowup(int index)
{
    const QPointer<VehicleCaptureDetailScreen> self(this);
    if (!allows(QStringLiteral("followup_complete")) || !m_context.dialogs || index < 0 ||
        std::size_t(index) >= m_followups.size())
        co_return;
    // The id is read before the first wait. A reload during the wait can replace m_followups, and
    // the same index could then mean another follow-up.
    const qint64 followupId = vehicle_capture::asInt(m_followups[std::size_t(index)], "id");
    // The completion uses nothing of the description, but waits for it like the others.
    auto loading = activityValues();
    const std::optional<Json> description = co_await std::move(loading);
    if (!self || !description)
        co_return;
    // Kept values are put back only when they belong to this follow-up: those kept for id 7 do not
    // appear when id 9 is being completed.
    auto *dialog = new VehicleCompleteFollowupDialog;
    // A new date makes a new follow-up: the completion of an unknown outcome is repeated alike.
    if (const std::optional<Json> kept = m_completionSubmission.kept();
        kept && json::integerOf(*kept, "seguimiento_id") == followupId)
        dialog->restore(*kept);
    dialog->setHost(m_context.dialogs);
    auto asked = m_context.dialogs->show<Json>({VehicleCompleteFollowupDialog::source(), dialog});
    const std::optional<Json> values = co_await std::move(asked);
    if (!self || !values)
        co_return;
    // The new date is an empty text when its field was left blank, and is passed on as such.
    auto run = mutate([repository = m_repository, session = m_session, key = m_moduleKey, id = m_captureId,
                       followupId, newDate = json::textOf(*values, "nueva_fecha"),
                       result = json::textOf(*values, "resultado"), submission = m_completionSubmission] {
        return submission.submit(
            VehicleCaptureRepository::actionPath(key, QStringLiteral("followup_complete")),
            VehicleCaptureRepository::completionBody(followupId, id, newDate, result),
            [&](const QString &operationId) {
                return repository.completeFollowup(session, key, followupId, id, newDate, result,
                                                   operationId);
            });
    });
    co_await std::move(run);
}

// Gives actions a place for failures they have not turned into a message themselves, such as the
// exceptions mutate() lets through. An empty text shows nothing.
void VehicleCaptureDetailScreen::launch(std::function<QCoro::Task<>()> start)
{
    m_tasks->launch(std::move(start), [this](const QString &failure) {
        if (m_context.messenger && !failure.isEmpty())
            m_context.messenger->showMessage(failure);
    });
}

// Launched without a failure handler, because reload() turns request errors into the failed
// snapshot itself.
void VehicleCaptureDetailScreen::retry()
{
    m_tasks->launch([this] { return reload(); });
}

// Like the other tap handlers, it tests its condition again at the tap, since the record may have
// changed after the button was drawn.
void VehicleCaptureDetailScreen::tapChangeState()
{
    if (showsChangeState())
        launch([this] { return changeState(); });
}

void VehicleCaptureDetailScreen::tapClaim()
{
    if (showsClaim())
        launch([this] { return claim(); });
}

void VehicleCaptureDetailScreen::tapTransfer()
{
    if (showsTransfer())
        launch([this] { return transfer(); });
}

void VehicleCaptureDetailScreen::tapContact()
{
    if (showsContact())
        launch([this] { return registerContact(); });
}

void VehicleCaptureDetailScreen::tapFollowup()
{
    if (showsFollowup())
        launch([this] { return scheduleFollowup(); });
}

// Passes the index on as it came; completeFollowup() checks its range.
void VehicleCaptureDetailScreen::tapComplete(int index)
{
    if (canComplete())
        launch([this, index] { return completeFollowup(index); });
}

void VehicleCaptureDetailScreen::goBack()
{
    if (m_context.navigator)
        m_context.navigator->close(this);
}
