/*
 * Drives the time-clock screen: it reads the dashboard, turns it into list rows, and sends
 * clockings, incidents and absences. A dashboard answer is stored by `show` in `m_data`, from
 * which the getters format their texts on demand, so a signal has to follow a change the page
 * should see. User actions run as coroutines launched on `m_tasks`; after an await they test a
 * QPointer before touching members, because the tab may be gone by then. Tickets on the dashboard
 * and report loads, and the counter `m_clockings`, discard answers overtaken by newer work.
 */
#include "fichador_tab.h"
#include "qml_pages/vantelia_timeclock.h"

#include "core/network/crm_api_exception.h"
#include "core/theme/status_colors.h"
#include "fichador_dialogs.h"
#include "fichador_text.h"

#include <QPointer>

#include <chrono>
#include <exception>

using namespace std::chrono_literals;

namespace {

// These two live at namespace scope because functions here bind or return references to them; a
// local fallback would dangle.
const Json emptyObject = Json::object();
const Json emptyList = Json::array();

/// A member as it is; null when missing.
const Json &valueAt(const Json &object, std::string_view key)
{
    // Static because a reference to it is returned. A found member is likewise returned by
    // reference, so `object` must outlive the result.
    static const Json missing;
    const Json *value = json::member(object, key);
    return value ? *value : missing;
}

/// A member that is a list, else an empty list.
const Json &listAt(const Json &data, std::string_view key)
{
    const Json *value = json::member(data, key);
    return value && value->is_array() ? *value : emptyList;
}

/// The first `limit` object elements of a list.
std::vector<Json> firstObjects(const Json &list, std::size_t limit)
{
    std::vector<Json> objects = json::objects(list);
    // The test keeps `resize` to shrinking: on a shorter list it would append null elements, which
    // would then show as blank rows.
    if (objects.size() > limit)
        objects.resize(limit);
    return objects;
}

QString textOrDefault(const Json &object, std::string_view key, const QString &fallback)
{
    return json::optionalTextOf(object, key).value_or(fallback);
}

} // namespace

// The models, the refresher and the task runner are children of the tab and are destroyed with it.
// The models must exist before the body runs, since `show` fills them there.
FichadorTab::FichadorTab(AppContext context, const SectionContext &section, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(section.session), m_tasks(new ScreenTasks(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this)), m_alerts(new FichadorEntryListModel(this)),
      m_profile(new FichadorEntryListModel(this)), m_month(new FichadorEntryListModel(this)),
      m_shifts(new FichadorEntryListModel(this)), m_reportDays(new FichadorEntryListModel(this)),
      m_absences(new FichadorEntryListModel(this)), m_incidents(new FichadorEntryListModel(this)),
      m_history(new FichadorEntryListModel(this))
{
    m_moduleKey = QStringLiteral("fichador");
    m_title = section.title;
    if (SectionLink *link = section.link) {
        const QString key = link->argument(QStringLiteral("moduleKey")).toString();
        // An empty key keeps the default "fichador", while the title is replaced whenever the
        // argument exists, even by an empty text.
        if (!key.isEmpty())
            m_moduleKey = key;
        const QVariant title = link->argument(QStringLiteral("title"));
        if (title.isValid())
            m_title = title.toString();
        // The module is read once here and again on each `moduleChanged`; `allows` answers from
        // this stored copy or pointer without asking the link. Passing `this` as the connection's
        // context ends the connection with the tab.
        m_module = link->module();
        // A module reload may change what the worker is allowed to do here.
        connect(link, &SectionLink::moduleChanged, this, [this, link] {
            m_module = link->module();
            Q_EMIT rightsChanged();
        });
    }
    // An empty object fills the lists before the first answer: the profile shows its placeholders,
    // shifts and incidents their "none" rows, and the state counts as "out". The first load starts
    // only after that.
    show(Json::object());
    m_tasks->launch([this] { return reload(); });
}

FichadorTab::~FichadorTab() = default;

QUrl FichadorTab::pageSource()
{
    return qml_pages::timeclock::FichadorTabPage();
}

// Without a module nothing is allowed, so rights appear only once the link has supplied one.
bool FichadorTab::allows(const QString &operation, const QString &method) const
{
    return m_module && m_module->allows(operation, method);
}

// The sheets and the legal-records period take their day from here, so an injected clock moves
// them together; the system date is used only without one.
QDate FichadorTab::today() const
{
    return m_context.clock ? m_context.clock->now().date() : QDate::currentDate();
}

// A missing state counts as "out". `actions` and `show` use the same default, and the three must
// agree or the headline would contradict the buttons and alerts.
QString FichadorTab::clockHeadline() const
{
    return m_title + QStringLiteral(" · ") + fichador::stateLabel(textOrDefault(m_data, "state", QStringLiteral("out")));
}

QString FichadorTab::todayLine() const
{
    const Json &today = json::objectAt(m_data, "today");
    return QStringLiteral("Hoy llevas ") + fichador::minutes(valueAt(today, "worked_minutes")) +
           QStringLiteral(" trabajadas.");
}

bool FichadorTab::showsLocationNote() const
{
    return json::isTrue(json::objectAt(m_data, "location_policy"), "geolocation_required");
}

QVariantList FichadorTab::actions() const
{
    QVariantList list;
    for (const ClockAction &action : fichador::actionsFor(textOrDefault(m_data, "state", QStringLiteral("out"))))
        list.append(QVariant::fromValue(action));
    return list;
}

// The first row's title serves as the summary, so the order in which `workAlerts` returns the
// alerts decides what is read here.
QString FichadorTab::alertsSubtitle() const
{
    return m_alerts->rowCount() > 0 ? m_alerts->rowAt(0).title : QString();
}

QString FichadorTab::profileSubtitle() const
{
    const Json &profile = json::objectAt(m_data, "employment_profile");
    const Json *schedule = json::member(profile, "schedule_name");
    // The type has to be tested before `get`, which throws on a value that is not a string. A
    // missing, non-text or empty name all lead to the same "no schedule" text.
    if (!schedule || !schedule->is_string() || schedule->get<std::string>().empty())
        return QStringLiteral("Sin horario asignado");
    return json::qs(schedule->get<std::string>()) + QStringLiteral(" · ") + json::textOf(profile, "start_time") +
           QStringLiteral(" — ") + json::textOf(profile, "end_time");
}

QString FichadorTab::complianceSubtitle() const
{
    const Json &compliance = json::objectAt(m_data, "compliance");
    return QStringLiteral("Tus registros personales están disponibles durante ") +
           textOrDefault(compliance, "record_retention_years", QStringLiteral("4")) +
           QStringLiteral(" años. Solo puedes consultarlos.");
}

QString FichadorTab::reportToggleLabel() const
{
    return m_reportShown ? QStringLiteral("Ocultar resumen") : QStringLiteral("Ver resumen de 30 días");
}

QString FichadorTab::reportToggleIcon() const
{
    return m_reportShown ? QStringLiteral("expand_less") : QStringLiteral("bar_chart");
}

QString FichadorTab::reportTodayLine() const
{
    // Until a report has arrived this reads the shared empty object, so `minutes` receives null
    // instead of an absent report being dereferenced.
    const Json &answer = m_report.value() ? *m_report.value() : emptyObject;
    return QStringLiteral("Hoy: ") + fichador::minutes(valueAt(json::objectAt(answer, "today"), "worked_minutes")) +
           QStringLiteral(" trabajadas.");
}

// Replaces the held dashboard and rebuilds the lists drawn from it. It emits no signal of the
// tab's own: callers emit `dashboardChanged` afterwards, once their load state is settled too. The
// report rows are left alone, as they come from `loadReport`.
void FichadorTab::show(Json data)
{
    m_data = std::move(data);
    const QString state = textOrDefault(m_data, "state", QStringLiteral("out"));
    // These references point into `m_data`, so they can be taken only after the new data has been
    // moved in, and `m_data` must not change until the function ends.
    const Json &absences = listAt(m_data, "absences");
    const Json &incidents = listAt(m_data, "incidents");
    const Json &shifts = listAt(m_data, "upcoming_shifts");

    const std::vector<WorkAlert> alerts = fichador::workAlerts(state, absences, incidents, shifts);
    // Recomputed for each answer, so whether the alerts were open before does not carry over a
    // reload.
    m_alertsExpanded = fichador::alertsStartExpanded(alerts, state);
    std::vector<FichadorEntry> alertRows;
    // The leading 0 in the rows built here is a placeholder for the position; the model's `show`
    // numbers them from 0 in order. Keys would collide if rows were set without it.
    for (const WorkAlert &alert : alerts)
        alertRows.push_back({0, alert.text, QString(), alert.icon});
    m_alerts->show(std::move(alertRows));

    const Json &profile = json::objectAt(m_data, "employment_profile");
    const auto orDash = [&profile](std::string_view key) {
        return textOrDefault(profile, key, QStringLiteral("—"));
    };
    // `legalName` and `masked` are tested for being empty, so a blank text from the server gets
    // the "pending" wording as well. The document type is shown only in front of a masked number,
    // never alone.
    const QString legalName = json::textOf(profile, "legal_name");
    const QString masked = json::textOf(profile, "document_masked");
    m_profile->show({
        {0, QStringLiteral("Identidad"), legalName.isEmpty() ? QStringLiteral("Pendiente de RRHH") : legalName, {}},
        {0, QStringLiteral("Documento"),
         masked.isEmpty() ? QStringLiteral("Pendiente de validar")
                          : json::textOf(profile, "document_type") + QLatin1Char(' ') + masked,
         {}},
        {0, QStringLiteral("Código"), orDash("employee_code"), {}},
        {0, QStringLiteral("Equipo"), orDash("team_name"), {}},
        {0, QStringLiteral("Contrato"), orDash("contract_type"), {}},
        {0, QStringLiteral("Horas semanales"), textOrDefault(profile, "weekly_hours", QStringLiteral("0")) + QStringLiteral(" h"),
         {}},
    });

    const Json &month = json::objectAt(m_data, "month_summary");
    m_month->show({
        {0, QStringLiteral("Plan"), fichador::minutes(valueAt(month, "planned_minutes")), {}},
        {0, QStringLiteral("Trabajado"), fichador::minutes(valueAt(month, "worked_minutes")), {}},
        {0, QStringLiteral("Extra"), fichador::minutes(valueAt(month, "extra_minutes")), {}},
    });

    std::vector<FichadorEntry> shiftRows;
    // The placeholder needs no `else`, because the loop below adds nothing for an empty list.
    // Seven shifts give five rows; a list holding only non-objects is not empty and gives no row
    // at all, not even the placeholder.
    if (shifts.empty()) {
        shiftRows.push_back({0, QStringLiteral("Sin turnos programados"),
                             QStringLiteral("No hay turnos asignados para los próximos 14 días."),
                             QStringLiteral("event_available")});
    }
    for (const Json &shift : firstObjects(shifts, 5)) {
        const std::optional<QString> schedule = json::optionalTextOf(shift, "schedule_name");
        // A shift with a start of 09:00 and no end reads "09:00 — --:--" after its day. The
        // subtitle prefers the schedule's name and falls back to the status label.
        shiftRows.push_back(
            {0,
             json::textOf(shift, "work_date") + QStringLiteral(" · ") +
                 textOrDefault(shift, "planned_start", QStringLiteral("--:--")) + QStringLiteral(" — ") +
                 textOrDefault(shift, "planned_end", QStringLiteral("--:--")),
             schedule ? *schedule
                      : fichador::statusLabel(textOrDefault(shift, "status", QStringLiteral("Turno asignado"))),
             QStringLiteral("calendar_month")});
    }
    m_shifts->show(std::move(shiftRows));

    std::vector<FichadorEntry> absenceRows;
    // Absences get no placeholder row, so this model can be empty, unlike the shifts and incidents
    // for an empty list.
    for (const Json &absence : firstObjects(absences, 5))
        absenceRows.push_back(
            {0,
             fichador::label(textOrDefault(absence, "absence_type", QStringLiteral("Ausencia"))) +
                 QStringLiteral(" · ") +
                 fichador::statusLabel(textOrDefault(absence, "status", QStringLiteral("pendiente"))),
             json::textOf(absence, "start_date") + QStringLiteral(" — ") + json::textOf(absence, "end_date"),
             QStringLiteral("event_busy")});
    m_absences->show(std::move(absenceRows));

    std::vector<FichadorEntry> incidentRows;
    if (incidents.empty()) {
        incidentRows.push_back(
            {0, QStringLiteral("Sin incidencias comunicadas"),
             QStringLiteral("Si falta un fichaje, comunícalo para su revisión sin modificar el registro."),
             QStringLiteral("verified")});
    }
    for (const Json &incident : firstObjects(incidents, 3))
        incidentRows.push_back(
            {0,
             fichador::incidentTypeLabel(json::textOf(incident, "incident_type")) + QStringLiteral(" · ") +
                 fichador::statusLabel(textOrDefault(incident, "status", QStringLiteral("comunicada"))),
             json::textOf(incident, "incident_date") + QStringLiteral(" · ") + json::textOf(incident, "details"),
             QStringLiteral("warning_amber")});
    m_incidents->show(std::move(incidentRows));

    std::vector<FichadorEntry> historyRows;
    for (const Json &record : firstObjects(listAt(m_data, "history"), 10))
        historyRows.push_back({0, fichador::recordLabel(json::textOf(record, "clock_type")),
                               json::textOf(record, "clocked_at"), QStringLiteral("schedule")});
    m_history->show(std::move(historyRows));
}

// The reading behind pull-to-refresh, the first load and `retry`. A failure ends in the
// dashboard's load state instead of being thrown at the caller.
QCoro::Task<> FichadorTab::reload()
{
    auto task = load(false);
    co_await std::move(task);
}

// Reads the dashboard and settles its load state. With `rethrow` a failure is also passed on,
// after the page has been told, so that `clockWith` and `sendRequest` can show its message.
QCoro::Task<> FichadorTab::load(bool rethrow)
{
    const QPointer<FichadorTab> self(this);
    // `begin` makes this the current load. If a second load begins while the first is waiting, the
    // first one's ticket is no longer current and its answer is dropped on arrival.
    const auto ticket = m_dashboard.begin();
    Q_EMIT dashboardChanged();
    std::optional<Json> data;
    std::exception_ptr failure;
    try {
        auto task = m_repository.dashboard(m_session, m_moduleKey);
        data = co_await std::move(task);
    } catch (...) {
        // The page says only that the dashboard could not be read; a change's caller hears more.
        failure = std::current_exception();
    }
    // `self` comes first because `m_dashboard` is a member of the tab. An overtaken load leaves
    // here without rethrowing, so its caller continues as if it had succeeded.
    if (!self || !m_dashboard.isCurrent(ticket))
        co_return;
    if (data) {
        // Rows and data are in place before the load is marked finished, and the signal follows
        // both. On failure neither is touched, so the last dashboard that was read stays in the
        // models.
        show(std::move(*data));
        m_dashboard.finish(ticket, true);
    } else {
        m_dashboard.fail(ticket, QString());
    }
    Q_EMIT dashboardChanged();
    if (failure && rethrow)
        std::rethrow_exception(failure);
}

void FichadorTab::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

// Registers one clocking: checks the location policy, posts, shows the receipt, then reloads. When
// the post brings no receipt, the day is read once more after the busy state has ended.
QCoro::Task<> FichadorTab::clockWith(QString clockType)
{
    if (m_busy)
        co_return;
    // No suspension lies between the test above and this line, so a second press on the same
    // thread finds the tab busy. Raising the counter also outdates a day reading still pending
    // from an earlier failed clocking.
    setBusy(true);
    ++m_clockings;
    const QPointer<FichadorTab> self(this);
    const Json policy = json::objectAt(m_data, "location_policy");
    std::optional<QString> message;
    bool clocked = false;
    try {
        // The app has no location facility: a tenant that needs one is refused before anything is sent.
        if (json::isTrue(policy, "geolocation_required") || json::isTrue(policy, "geofence_enabled"))
            throw CrmApiException(QStringLiteral("Este tenant exige GPS o geovalla. Realiza el fichaje desde Android."),
                                  CrmApiErrorKind::server);
        const QString zone = m_context.clock ? m_context.clock->timeZoneName() : SystemClock().timeZoneName();
        Json body{{"clock_type", json::ss(clockType)}, {"timezone", json::ss(zone)}};
        // The lambda holds `body` by reference. That works because this coroutine stays suspended,
        // with `body` in its frame, until the submission has finished.
        auto post = m_clockSubmission.submit(
            FichadorRepository::actionPath(m_moduleKey, QStringLiteral("clock")), body,
            [&](const QString &id) { return m_repository.clock(m_session, body, m_moduleKey, id); });
        const Json receipt = co_await std::move(post);
        if (!self)
            co_return;
        // Set as soon as the server has answered, before the receipt and the reload, so that a
        // failure in either of those does not start the second reading below.
        clocked = true;
        // The tab stays busy while the receipt is open, because the busy state ends only after
        // this block. Without a dialog host the receipt is skipped and the reload follows at once.
        if (m_context.dialogs) {
            auto *dialog = new ClockReceiptDialog(receipt);
            dialog->setHost(m_context.dialogs);
            auto shown = m_context.dialogs->showForResult({ClockReceiptDialog::source(), dialog});
            co_await std::move(shown);
            if (!self)
                co_return;
        }
        auto again = load(true);
        co_await std::move(again);
    } catch (const CrmApiException &failure) {
        message = failure.message();
    } catch (...) {
        message = QStringLiteral("No se pudo registrar el fichaje.");
    }
    // Needed again after the catch blocks: an exception may have resumed the coroutine after the
    // tab was destroyed, and `m_context` belongs to the tab.
    if (!self)
        co_return;
    if (message && m_context.messenger)
        m_context.messenger->showMessage(*message, 4s);
    // The worker may press again at once: the reading below can take the client's retries.
    setBusy(false);
    if (message && !clocked) {
        // The server wins: a clocking it made although its answer was lost shows as made, so the
        // button matches the day it holds. Without an answer the day stays as shown, and a
        // clocking pressed meanwhile reads the day itself.
        const int clocking = ++m_clockings;
        std::optional<Json> day;
        try {
            auto task = m_repository.dashboard(m_session, m_moduleKey);
            day = co_await std::move(task);
        } catch (...) {
        }
        // Say the counter is 0: a press makes it 1, its failure makes it 2 and keeps 2 here.
        // Another press makes it 3, so this answer is dropped even if that clocking has already
        // ended and `m_busy` is false again.
        if (!self || !day || m_busy || clocking != m_clockings)
            co_return;
        // This reading does not go through `m_dashboard`, so it shows neither a loading nor a
        // failed state. The signal is still needed, because the headline and the buttons are
        // computed from `m_data`.
        show(std::move(*day));
        Q_EMIT dashboardChanged();
    }
}

// Not a coroutine itself: the sheet is built and refilled at once, and the returned task is that
// of `sendRequest`. Without a sheet host the null sheet makes that task end without doing
// anything.
QCoro::Task<> FichadorTab::createIncident()
{
    if (!m_context.sheets)
        return sendRequest(nullptr, true);
    auto *sheet = new IncidentSheet(m_context.dialogs, today());
    // After an unknown outcome the sheet shows what was given, its day included, even once the
    // clock has passed midnight: sending it again is the same request under the same id.
    if (const std::optional<Json> kept = m_incidentSubmission.kept())
        sheet->restore(*kept);
    sheet->setHost(m_context.sheets);
    return sendRequest(sheet, true);
}

QCoro::Task<> FichadorTab::createAbsence()
{
    if (!m_context.sheets)
        return sendRequest(nullptr, false);
    auto *sheet = new AbsenceSheet(m_context.dialogs, today());
    // Absences have their own submission, so a kept absence refills only this sheet and a kept
    // incident only the other. Restoring comes before the sheet is shown.
    if (const std::optional<Json> kept = m_absenceSubmission.kept())
        sheet->restore(*kept);
    sheet->setHost(m_context.sheets);
    return sendRequest(sheet, false);
}

// Shows the sheet, sends what it closes with, and reloads. `incident` selects the page, the
// action, the submission and the repository method, so it must match the actual type of `sheet`; a
// plain QObject pointer gives the compiler nothing to check.
QCoro::Task<> FichadorTab::sendRequest(QObject *sheet, bool incident)
{
    const QPointer<FichadorTab> self(this);
    if (!sheet)
        co_return;
    const QUrl source = incident ? IncidentSheet::source() : AbsenceSheet::source();
    auto shown = m_context.sheets->show<Json>({source, sheet});
    const std::optional<Json> body = co_await std::move(shown);
    // A dismissed sheet gives no body, and then nothing is sent and no message appears.
    if (!self || !body)
        co_return;
    std::optional<QString> message;
    try {
        // The sheet opened with what was sent last while its outcome is unknown: sent alike, the
        // request is repeated under its id.
        const SubmissionOperationId &submission = incident ? m_incidentSubmission : m_absenceSubmission;
        const QString action =
            incident ? QStringLiteral("incident_create") : QStringLiteral("absence_create");
        // The path and the body go to the submission along with the sender, which receives the id
        // to use. The lambda's references stay valid because this frame waits for the post to end.
        auto post = submission.submit(
            FichadorRepository::actionPath(m_moduleKey, action), *body, [&](const QString &id) {
                return incident ? m_repository.createIncident(m_session, *body, m_moduleKey, id)
                                : m_repository.createAbsence(m_session, *body, m_moduleKey, id);
            });
        co_await std::move(post);
        if (!self)
            co_return;
        // The confirmation comes before the reload, so it appears even if reading the dashboard
        // then fails; that failure is reported separately below. Only a `CrmApiException` is
        // turned into a message here, and other exceptions leave with the task.
        if (m_context.messenger)
            m_context.messenger->showMessage(incident ? QStringLiteral("Incidencia enviada para revisión.")
                                                      : QStringLiteral("Ausencia enviada para revisión."),
                                             4s);
        auto again = load(true);
        co_await std::move(again);
    } catch (const CrmApiException &failure) {
        message = failure.message();
    }
    if (self && message && m_context.messenger)
        m_context.messenger->showMessage(*message);
}

QCoro::Task<> FichadorTab::showLegalRecords()
{
    const QPointer<FichadorTab> self(this);
    // Both hosts are tested up front, as the period is chosen in one and the records are shown in
    // the other; the worker is not asked for a period that could not be displayed.
    if (!m_context.sheets || !m_context.dialogs)
        co_return;
    auto *choice = new LegalRecordsPeriodSheet;
    choice->setHost(m_context.sheets);
    auto asked = m_context.sheets->show<int>({LegalRecordsPeriodSheet::source(), choice});
    const std::optional<int> days = co_await std::move(asked);
    if (!self || !days)
        co_return;
    // Calendar days: the first day is that many days before today, whatever the clock changes between.
    const QDate last = today();
    const QString from = fichador::isoDate(last.addDays(-*days));
    const QString until = fichador::isoDate(last);
    // The loader captures copies instead of `this`, so it can run without the tab. The key goes
    // between the two days, as `records` expects.
    auto *dialog = new LegalRecordsDialog(
        [repository = m_repository, session = m_session, key = m_moduleKey, from, until] {
            return repository.records(session, from, key, until);
        },
        m_context.share, m_context.messenger);
    dialog->setHost(m_context.dialogs);
    auto shown = m_context.dialogs->showForResult({LegalRecordsDialog::source(), dialog});
    co_await std::move(shown);
}

// Works like `load`, with its own ticket: a retry begun while an earlier reading waits makes that
// one's answer be dropped.
QCoro::Task<> FichadorTab::loadReport()
{
    const QPointer<FichadorTab> self(this);
    const auto ticket = m_report.begin();
    Q_EMIT reportChanged();
    std::optional<Json> answer;
    try {
        auto task = m_repository.report(m_session, m_moduleKey);
        answer = co_await std::move(task);
    } catch (...) {
        // The card shows its own failure line with "Reintentar".
    }
    if (!self || !m_report.isCurrent(ticket))
        co_return;
    if (answer) {
        std::vector<FichadorEntry> rows;
        // The rows must be built before `finish` moves the answer away. Seven days at most are
        // listed, but the whole answer is kept, since `reportTodayLine` reads its "today" member.
        for (const Json &day : firstObjects(listAt(*answer, "items"), 7))
            rows.push_back({0, json::textOf(day, "work_date"), fichador::minutes(valueAt(day, "worked_minutes")),
                            QStringLiteral("calendar_today")});
        m_reportDays->show(std::move(rows));
        m_report.finish(ticket, std::move(*answer));
    } else {
        m_report.fail(ticket, QString());
    }
    Q_EMIT reportChanged();
}

void FichadorTab::retry()
{
    m_tasks->launch([this] { return reload(); });
}

void FichadorTab::clock(const QString &clockType)
{
    // A press that arrives when clocking is not possible is ignored without a message. `clockWith`
    // tests the busy state once more for itself.
    if (!canClock())
        return;
    m_tasks->launch([this, clockType] { return clockWith(clockType); });
}

void FichadorTab::toggleReport()
{
    m_reportShown = !m_reportShown;
    Q_EMIT reportChanged();
    // Only the first opening starts a reading; hiding and showing the card again reuses what is
    // held. After a failure, reopening does not read again, which is what `retryReport` is for.
    if (m_reportShown && !m_reportStarted) {
        m_reportStarted = true;
        m_tasks->launch([this] { return loadReport(); });
    }
}

void FichadorTab::retryReport()
{
    m_tasks->launch([this] { return loadReport(); });
}

void FichadorTab::reportIncident()
{
    // The condition is tested at the press as well, so a call from the page does nothing while it
    // is false. The absence and legal-records entries below follow the same pattern.
    if (canReportIncident())
        m_tasks->launch([this] { return createIncident(); });
}

void FichadorTab::requestAbsence()
{
    if (canRequestAbsence())
        m_tasks->launch([this] { return createAbsence(); });
}

void FichadorTab::openLegalRecords()
{
    if (showsCompliance())
        m_tasks->launch([this] { return showLegalRecords(); });
}
