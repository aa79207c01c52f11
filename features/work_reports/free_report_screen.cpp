/*
 * Runs the form for a work report that was not planned, either new or a returned one being
 * corrected. The constructor fills in a returned report's data and starts two loads; once the
 * templates arrive, one is selected and its definitions and answers become rows through `refresh`.
 * Edits go into `m_answers`, which `submit` checks, has confirmed and sends. Uploads and the
 * submission share `m_runner`, and while it is busy the template cannot change. Each coroutine
 * checks a `QPointer` to the screen after waiting, before touching members, since the screen may
 * be gone by then.
 */
#include "free_report_screen.h"
#include "qml_pages/vantelia_work_reports.h"

#include "core/network/crm_api_exception.h"
#include "work_reports_text.h"

#include <QDateTime>
#include <QPointer>

#include <array>

namespace {

// One selectable origin: `value` is what is sent as "origin_type", `label` what the user reads.
// Both are decoded as UTF-8.
struct Origin
{
    const char *value;
    const char *label;
};

// The options appear in this order. Keep "other" among them: it is the fallback for an empty
// choice and for a report without an origin.
constexpr std::array<Origin, 5> origins{{{"emergency", "Emergencia"},
                                         {"manager_request", "Orden del responsable"},
                                         {"client_request", "Solicitud directa"},
                                         {"recurring", "Trabajo recurrente"},
                                         {"other", "Otro"}}};

// An id that cannot be read becomes 0, which `templateIndex` and `submit` treat as no template, as
// they do anything below 1.
qint64 templateIdOf(const Json &entry)
{
    return json::parseInteger(json::textOf(entry, "id")).value_or(0);
}

// Reads a list stored as JSON text inside a JSON field: a string holding "[{...}]" is parsed a
// second time. Missing, null, unparsable or non-array content gives an empty list, so the form
// then simply has no fields or no saved answers.
std::vector<Json> decodeFields(const Json *value)
{
    if (!value || value->is_null())
        return {};
    const std::optional<Json> parsed = json::parse(json::text(*value));
    if (!parsed || !parsed->is_array())
        return {};
    return json::objects(*parsed);
}

} // namespace

// --- FreeReportConfirmDialog

QUrl FreeReportConfirmDialog::source()
{
    return qml_pages::work_reports::FreeReportConfirmView();
}

void FreeReportConfirmDialog::answer(bool send)
{
    // The `std::any` has to hold a `bool`, the type `submit` asks for in `show<bool>`.
    if (m_host)
        m_host->close(this, std::any(send));
}

// --- FreeReportScreen

FreeReportScreen::FreeReportScreen(AppContext context, SessionData session, QString moduleKey,
                                   std::optional<Json> report, FormPickers pickers, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)), m_moduleKey(std::move(moduleKey)),
      m_report(std::move(report)), m_pickers(std::move(pickers)), m_tasks(new ScreenTasks(this)),
      m_runner(new MobileMutationRunner(this)), m_rows(new FormFieldListModel(this)),
      m_templateChoice(new FormDropDownModel(this)), m_originChoice(new FormDropDownModel(this)),
      m_destination(new FormTextFieldModel(this)), m_contact(new FormTextFieldModel(this)),
      m_address(new FormTextFieldModel(this)), m_travelKm(new FormTextFieldModel(this))
{
    m_templateChoice->setLabel(QStringLiteral("Tipo de parte"));
    m_originChoice->setLabel(QStringLiteral("Origen"));
    QList<ChoiceOption> originOptions;
    for (const Origin &origin : origins)
        originOptions.append({QString::fromUtf8(origin.value), QString::fromUtf8(origin.label), {}});
    m_originChoice->setOptions(std::move(originOptions));
    m_destination->setLabel(QStringLiteral("Destino o empresa *"));
    m_contact->setLabel(QStringLiteral("Persona de contacto"));
    m_address->setLabel(QStringLiteral("Dirección o ubicación"));
    m_travelKm->setLabel(QStringLiteral("Kilómetros de desplazamiento"));
    // A template entry's value is its row: ids are read as the screen reads them.
    connect(m_templateChoice, &FormDropDownModel::chosen, this,
            [this](const QString &row) { chooseTemplate(row.toInt()); });
    connect(m_originChoice, &FormDropDownModel::chosen, this, [this](const QString &value) {
        m_originType = value.isEmpty() ? QStringLiteral("other") : value;
        Q_EMIT formChanged();
    });
    // Whatever changes the form, both drop-downs are set back to the stored template and origin,
    // so they cannot drift from what would be sent.
    connect(this, &FreeReportScreen::formChanged, this, &FreeReportScreen::showChoices);
    if (m_report) {
        // Set before the templates load, because `loadTemplates` prefers this id over the first
        // entry.
        m_templateId = json::integerOf(*m_report, "template_id");
        m_destination->setText(json::textOf(*m_report, "manual_destination"));
        m_contact->setText(json::textOf(*m_report, "manual_contact"));
        m_address->setText(json::textOf(*m_report, "manual_address"));
        m_travelKm->setText(json::textOf(*m_report, "travel_km"));
        m_originType = json::optionalTextOf(*m_report, "origin_type").value_or(QStringLiteral("other"));
        // A correction starts from what was sent, so a template that is no longer offered
        // does not wipe the report's answers.
        m_answers.load(decodeFields(json::member(*m_report, "data_json")));
    }
    connect(m_runner, &MobileMutationRunner::busyChanged, this, [this] {
        // An upload belongs to the template it started for: the template stays while it runs.
        m_templateChoice->setEnabled(!busy());
        Q_EMIT busyChanged();
        Q_EMIT formChanged();
    });
    connect(m_rows, &FormFieldListModel::textEdited, this, &FreeReportScreen::setText);
    showChoices();
    // Started last, so that the report's values and the connections above are in place when
    // results arrive.
    m_tasks->launch([this] { return loadTemplates(); });
    m_tasks->launch([this] { return loadReports(); });
}

FreeReportScreen::~FreeReportScreen()
{
    // Done here while the screen's members still exist; the runner is a child object and is
    // deleted only later, by the `QObject` destructor.
    m_runner->dispose();
}

QUrl FreeReportScreen::pageSource()
{
    return qml_pages::work_reports::FreeReportPage();
}

QString FreeReportScreen::title() const
{
    return correcting() ? QStringLiteral("Corregir parte libre") : QStringLiteral("Registrar parte libre");
}

QString FreeReportScreen::headerTitle() const
{
    return correcting() ? QStringLiteral("Corrección de parte libre") : QStringLiteral("Intervención no planificada");
}

QString FreeReportScreen::headerSubtitle() const
{
    return correcting() ? QStringLiteral("Corrige los datos solicitados y vuelve a enviarlo a revisión.")
                        : QStringLiteral("Este parte oficial se enviará a revisión y no requiere cliente ni ruta previa.");
}

QString FreeReportScreen::reviewNote() const
{
    if (!m_report)
        return {};
    const QString note = json::textOf(*m_report, "review_note");
    return note.trimmed().isEmpty() ? QString() : QStringLiteral("Corrección solicitada: ") + note;
}

QString FreeReportScreen::templatesMessage() const
{
    const AsyncSnapshot snapshot = m_templates.snapshot();
    // Tested first: during the initial load there is no value either, and the failure text would
    // show too early.
    if (snapshot.waiting)
        return {};
    if (!m_templates.value())
        return QStringLiteral("No se pudieron cargar los tipos de parte.");
    if (m_templates.value()->empty())
        return QStringLiteral("No hay tipos de partes libres disponibles.");
    return {};
}

// The one filter behind both `returnedReports` and `openReturned`, so a card's index means the
// same report in each: with statuses "sent", "returned", "returned", index 1 is the third report.
// A screen that is itself a correction offers none.
std::vector<Json> FreeReportScreen::returned() const
{
    std::vector<Json> result;
    if (correcting() || !m_reports.value())
        return result;
    for (const Json &report : *m_reports.value())
        if (json::textOf(report, "status") == QLatin1String("returned"))
            result.push_back(report);
    return result;
}

QVariantList FreeReportScreen::returnedReports() const
{
    QVariantList rows;
    for (const Json &report : returned())
        rows.append(QVariantMap{
            {QStringLiteral("title"),
             json::optionalTextOf(report, "manual_destination").value_or(QStringLiteral("Parte libre"))},
            {QStringLiteral("subtitle"),
             json::optionalTextOf(report, "review_note").value_or(QStringLiteral("Revisión solicitada"))}});
    return rows;
}

// Translates the selected id into its row, the form in which the drop-down holds its values. If
// two entries share an id, the first one is shown as selected.
int FreeReportScreen::templateIndex() const
{
    if (m_templateId < 1 || !m_templates.value())
        return -1;
    const std::vector<Json> &entries = *m_templates.value();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (templateIdOf(entries[i]) == m_templateId)
            return int(i);
    return -1;
}

// Writes the state into the drop-downs, never the reverse. Calling it after a refused choice
// therefore restores the previous selection; without a matching template the value is empty.
void FreeReportScreen::showChoices()
{
    const int shown = templateIndex();
    m_templateChoice->setValue(shown < 0 ? QString() : QString::number(shown));
    m_originChoice->setValue(m_originType);
}

QString FreeReportScreen::submitLabel() const
{
    return busy() ? QStringLiteral("Enviando…") : QStringLiteral("Enviar a revisión");
}

QCoro::Task<> FreeReportScreen::loadTemplates()
{
    const QPointer<FreeReportScreen> self(this);
    const auto ticket = m_templates.begin();
    std::optional<std::vector<Json>> templates;
    try {
        auto loading = m_repository.freeTemplates(m_session, m_moduleKey);
        templates = co_await std::move(loading);
    } catch (...) {
        // The screen says it could not load them; there is no retry here.
    }
    if (!self)
        co_return;
    if (templates)
        m_templates.finish(ticket, std::move(*templates));
    else
        m_templates.fail(ticket, QString());
    QList<ChoiceOption> options;
    // Each option's value is its row, taken from the list size before the append: "0", "1", "2"
    // and so on. `chooseTemplate` turns it back into an index.
    if (m_templates.value())
        for (const Json &entry : *m_templates.value())
            options.append({QString::number(options.size()), json::textOf(entry, "name"), {}});
    m_templateChoice->setOptions(std::move(options));
    Q_EMIT templatesChanged();
    // The automatic choice happens once, on the first non-empty list. If a returned report's
    // template is no longer offered, `selectTemplate` finds nothing and returns early, leaving the
    // answers loaded by the constructor in place.
    if (m_templates.value() && !m_templates.value()->empty() && !m_autoChosen) {
        m_autoChosen = true;
        selectTemplate(m_templateId >= 1 ? m_templateId : templateIdOf(m_templates.value()->front()));
    }
    Q_EMIT formChanged();
}

// A failure is recorded without a text, and `reportsChanged` is emitted either way so the view
// reads the list again.
QCoro::Task<> FreeReportScreen::loadReports()
{
    const QPointer<FreeReportScreen> self(this);
    const auto ticket = m_reports.begin();
    std::optional<std::vector<Json>> reports;
    try {
        auto loading = m_repository.freeReports(m_session, m_moduleKey);
        reports = co_await std::move(loading);
    } catch (...) {
        // Only the returned-reports card depends on it.
    }
    if (!self)
        co_return;
    if (reports)
        m_reports.finish(ticket, std::move(*reports));
    else
        m_reports.fail(ticket, QString());
    Q_EMIT reportsChanged();
}

// Makes a template current and starts its answers afresh. An unknown id, or a call while an upload
// or submission runs, changes nothing. The id is not compared with the current one, so selecting
// the same template again also drops the edits.
void FreeReportScreen::selectTemplate(qint64 id)
{
    if (!m_templates.value() || busy())
        return;
    const Json *chosen = nullptr;
    for (const Json &entry : *m_templates.value()) {
        if (templateIdOf(entry) == id) {
            chosen = &entry;
            break;
        }
    }
    if (!chosen)
        return;
    m_templateId = id;
    // Tells an `attach` still waiting for a picked file that its form has been replaced.
    ++m_formGeneration;
    m_answers.clear();
    m_fieldDefinitions = decodeFields(json::member(*chosen, "structure_json"));
    // Saved answers fit only the template they were written for. Switching away and back therefore
    // restores what the report held, not what was edited since.
    if (m_report && json::integerOf(*m_report, "template_id") == id)
        m_answers.load(decodeFields(json::member(*m_report, "data_json")));
    refresh();
    Q_EMIT formChanged();
}

// Rebuilds the rows from the definitions and answers, which also works out again which dependent
// fields are shown.
void FreeReportScreen::refresh()
{
    m_rows->show(m_fieldDefinitions, m_answers, true, true);
}

// `position` counts definitions, hidden ones included, not visible rows. The pointer goes stale
// when `selectTemplate` replaces the definitions, so code that waits has to copy the field first.
const Json *FreeReportScreen::fieldAt(int position) const
{
    if (position < 0 || position >= int(m_fieldDefinitions.size()))
        return nullptr;
    return &m_fieldDefinitions[std::size_t(position)];
}

void FreeReportScreen::chooseTemplate(int index)
{
    if (busy()) {
        showChoices();
        return;
    }
    if (!m_templates.value() || index < 0 || index >= int(m_templates.value()->size()))
        return;
    // Parsed here instead of through `templateIdOf`, which would turn an unreadable id into 0 and
    // hide the difference.
    const std::optional<qint64> id =
        json::parseInteger(json::textOf((*m_templates.value())[std::size_t(index)], "id"));
    if (id)
        selectTemplate(*id);
    else
        showChoices(); // the entry stays unchosen
}

void FreeReportScreen::setChecked(int position, bool checked)
{
    const Json *field = fieldAt(position);
    if (!field || busy())
        return;
    m_answers.valueFor(*field)["value"] = checked;
    // Another field may depend on this check, so ticking it can add or remove rows.
    refresh();
}

// Does not call `refresh`: the input already shows the text, and a text value never satisfies
// `depends_on`, which needs exactly true. Typing is accepted while a submission runs, since that
// works on copies.
void FreeReportScreen::setText(int position, const QString &text)
{
    if (const Json *field = fieldAt(position))
        m_answers.valueFor(*field)["value"] = json::ss(text);
}

Json FreeReportScreen::reportFields() const
{
    Json fields = Json::object();
    if (m_report) {
        const Json *id = json::member(*m_report, "id");
        // Present only for a correction; a report without an "id" sends null here.
        fields["report_id"] = id ? *id : Json();
    }
    fields["manual_destination"] = json::ss(m_destination->text().trimmed());
    fields["manual_contact"] = json::ss(m_contact->text().trimmed());
    fields["manual_address"] = json::ss(m_address->text().trimmed());
    fields["origin_type"] = json::ss(m_originType);
    // Sent as the text typed, trimmed, not converted to a number.
    fields["travel_km"] = json::ss(m_travelKm->text().trimmed());
    return fields;
}

// Local time with milliseconds and no zone offset, so the time part reads like "T09:07:02.045".
// The context's clock takes precedence over the system's when there is one.
Json FreeReportScreen::arrivalTime() const
{
    const QDateTime now =
        m_context.clock ? m_context.clock->now().toLocalTime() : QDateTime::currentDateTime();
    return json::ss(now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
}

// Validates, asks for confirmation and sends, in that order; the first problem found is reported
// and ends the attempt. The screen closes only after a successful send, so a failure leaves the
// form filled in.
QCoro::Task<> FreeReportScreen::submit()
{
    const QPointer<FreeReportScreen> self(this);
    // The runner is not busy yet while the dialog is open, so `m_confirming` is what stops a
    // second press from opening another one.
    if (busy() || m_confirming || m_templateId < 1)
        co_return;
    if (m_destination->text().trimmed().isEmpty()) {
        if (m_context.messenger)
            m_context.messenger->showMessage(QStringLiteral("Indica el destino o lugar de la intervención."));
        // -1 stands for the destination, which is not one of the template's rows.
        Q_EMIT incomplete(-1);
        co_return;
    }
    for (std::size_t position = 0; position < m_fieldDefinitions.size(); ++position) {
        const Json &field = m_fieldDefinitions[position];
        // A required field that is currently hidden must not block the submission, as the user has
        // no way to fill it in.
        if (!m_answers.visible(field) || !json::isTrue(field, "required"))
            continue;
        const Json &answer = m_answers.valueFor(field);
        const QString type = form_fields::typeOf(field);
        bool missing = false;
        // For a required check, being answered means being ticked; false counts as missing.
        if (type == QLatin1String("check"))
            missing = !json::isTrue(answer, "value");
        else if (type == QLatin1String("text"))
            missing = json::textOf(answer, "value").trimmed().isEmpty();
        else if (type == QLatin1String("photo") || type == QLatin1String("doc"))
            missing = json::objectsOf(answer, "files").empty();
        if (missing) {
            if (m_context.messenger)
                m_context.messenger->showMessage(QStringLiteral("Completa: ") + json::textOf(field, "label"));
            // The signal wants the visible row, not the definition's position: with field 1
            // hidden, a missing field 2 is reported as row 1.
            for (int row = 0; row < m_rows->rowCount(); ++row) {
                if (m_rows->rowAt(row).position == int(position))
                    Q_EMIT incomplete(row);
            }
            co_return;
        }
    }
    if (!m_context.dialogs)
        co_return;
    m_confirming = true;
    auto *dialog = new FreeReportConfirmDialog(m_context.dialogs);
    auto asked = m_context.dialogs->show<bool>({FreeReportConfirmDialog::source(), dialog});
    const std::optional<bool> confirmed = co_await std::move(asked);
    if (!self)
        co_return;
    // Cleared on refusal as well as on acceptance, or the form could not be submitted again.
    m_confirming = false;
    if (!confirmed || !*confirmed)
        co_return;
    // Taken after the confirmation and copied into the task, so that later typing does not alter
    // the report being sent.
    const Json fields = reportFields();
    const Json answers = m_answers.data();
    bool sent = false;
    std::optional<QString> failure;
    try {
        // The arrival time is the first press's: a repeat after an unknown outcome is the same report.
        auto running = m_runner->run([this, fields, answers] {
            return m_submission.submit(
                WorkReportsRepository::actionPath(m_moduleKey, QStringLiteral("submit_free_report")),
                WorkReportsRepository::freeReportBody(m_templateId, fields, answers),
                [this] { return arrivalTime(); },
                [&](const QString &id, const Json &arrival) {
                    // The body handed to `m_submission` above has no arrival time; only this copy,
                    // made for the actual request, carries it.
                    Json stamped = fields;
                    stamped["arrival_time"] = arrival;
                    return m_repository.submitFreeReport(m_session, m_moduleKey, m_templateId, stamped,
                                                         answers, id);
                });
        });
        sent = co_await std::move(running);
    } catch (const CrmApiException &e) {
        failure = e.message();
    }
    if (!self)
        co_return;
    if (failure) {
        if (m_context.messenger)
            m_context.messenger->showMessage(*failure);
        co_return;
    }
    if (sent && m_context.navigator)
        m_context.navigator->close(this, std::any(true));
}

// Picks a file, uploads it and adds the server's description of it to the field's answer. The
// answer is changed only after the upload has succeeded, so a cancelled or failed attempt leaves
// it as it was.
QCoro::Task<> FreeReportScreen::attach(int position)
{
    const QPointer<FreeReportScreen> self(this);
    const Json *definition = fieldAt(position);
    if (!definition || busy())
        co_return;
    // A copy, because choosing another template during the wait would replace the definitions that
    // `definition` points into.
    const Json field = *definition;
    // The file belongs to the template shown now; one applied meanwhile has other answers.
    const quint64 generation = m_formGeneration;
    const qint64 templateId = m_templateId;
    const bool photo = form_fields::typeOf(field) == QLatin1String("photo");
    std::optional<form_attachments::PickedBytes> picked;
    std::exception_ptr pickFailure;
    try {
        auto picking = form_attachments::pick(m_context, photo, m_pickers.reader);
        picked = co_await std::move(picking);
    } catch (...) {
        // Kept until the screen is known to exist, since showing the message needs its context.
        pickFailure = std::current_exception();
    }
    if (!self)
        co_return;
    if (pickFailure) {
        if (m_context.messenger)
            m_context.messenger->showMessage(form_attachments::failureMessage(pickFailure));
        co_return;
    }
    // Picking does not make the runner busy, so the template can change while the picker is open.
    // The generation, unlike the template id, also reveals a switch away and back.
    if (!picked || generation != m_formGeneration)
        co_return;
    std::optional<Json> answer;
    std::optional<QString> failure;
    try {
        auto running = m_runner->run([this, templateId, file = std::move(*picked)] {
            const QString base64 = QString::fromLatin1(file.bytes.toBase64());
            return m_upload.submit(
                WorkReportsRepository::actionPath(m_moduleKey, QStringLiteral("upload_free_attachment")),
                WorkReportsRepository::freeAttachmentBody(templateId, file.name, file.mimeType, base64),
                [&](const QString &id) {
                    return m_repository.uploadFreeAttachment(m_session, m_moduleKey, templateId, file.name,
                                                             file.mimeType, base64, id);
                });
        });
        answer = co_await std::move(running);
    } catch (const CrmApiException &e) {
        failure = e.message();
    }
    if (!self)
        co_return;
    if (failure) {
        if (m_context.messenger)
            m_context.messenger->showMessage(*failure);
        co_return;
    }
    // Only an object under "file" is accepted as proof of an upload; any other reply adds nothing
    // to the answer.
    const Json *file = answer ? json::member(*answer, "file") : nullptr;
    if (!file || !file->is_object() || generation != m_formGeneration)
        co_return;
    // Looked up only now, because a reference taken before the wait could have been invalidated by
    // added entries. A saved answer may lack a "files" array, so one is created when needed.
    Json &target = m_answers.valueFor(field);
    if (!target.contains("files") || !target["files"].is_array())
        target["files"] = Json::array();
    target["files"].push_back(*file);
    refresh();
}

void FreeReportScreen::requestAttach(int position)
{
    m_tasks->launch([this, position] { return attach(position); });
}

void FreeReportScreen::requestSubmit()
{
    m_tasks->launch([this] { return submit(); });
}

// Replaces this screen with one that corrects the chosen report. The new screen receives its own
// copies of the session and report, so it does not depend on this one staying alive. An index
// outside the current list is ignored.
void FreeReportScreen::openReturned(int index)
{
    const std::vector<Json> reports = returned();
    if (index < 0 || index >= int(reports.size()) || !m_context.navigator)
        return;
    auto *screen = new FreeReportScreen(m_context, m_session, m_moduleKey, reports[std::size_t(index)], m_pickers);
    m_context.navigator->replace({FreeReportScreen::pageSource(), screen});
}
