/*
 * Lets a user open one of a task's assigned forms, fill it in, attach files, and save it as a
 * draft or deliver it. The list screen hands a copy of the chosen form to a form screen, along
 * with a callback that brings the changed form back into the list. The form screen decodes the
 * field definitions and saved answers once, then keeps edits in m_answers until they are sent.
 * Sending and attaching are coroutines: after each wait they check that the screen still exists
 * before touching it, and both go through the same runner.
 */
#include "task_forms_screen.h"
#include "qml_pages/vantelia_work_reports.h"

#include "core/network/crm_api_exception.h"
#include "work_reports_text.h"

#include <QPointer>

namespace form_attachments {

namespace {

PickedBytes bytesOf(PickedAttachment picked, QString mimeType)
{
    PickedBytes result;
    result.name = std::move(picked.name);
    result.mimeType = std::move(mimeType);
    result.bytes = std::move(picked.bytes);
    return result;
}

FilePickerOptions documentOptions()
{
    FilePickerOptions options;
    options.extensions = {QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx")};
    options.multiple = false;
    return options;
}

} // namespace

// Gives nothing when the picker returns no file, and throws when the needed picker is not set or
// the reading fails. The context is taken by value because the coroutine still needs it after it
// is suspended.
QCoro::Task<std::optional<PickedBytes>> pick(AppContext context, bool photo, MobileAttachmentReader reader)
{
    if (photo) {
        if (!context.cameraImagePicker)
            throw CameraUnavailableException();
        auto taking = takeAttachmentPhoto(context.cameraImagePicker, CameraCaptureOptions{}, reader);
        std::optional<PickedAttachment> picked = co_await std::move(taking);
        if (!picked)
            co_return std::nullopt;
        co_return bytesOf(std::move(*picked), QStringLiteral("image/jpeg"));
    }
    if (!context.filePicker)
        throw CameraUnavailableException();
    auto picking = pickAttachment(context.filePicker, documentOptions(), reader);
    std::optional<PickedAttachment> picked = co_await std::move(picking);
    if (!picked)
        co_return std::nullopt;
    // Worked out before the next line moves the picked file, and its name with it, into the
    // result.
    const QString mime = form_fields::documentMimeType(picked->name);
    co_return bytesOf(std::move(*picked), mime);
}

// Rethrows the stored exception so that its type can choose the text. The pointer must not be
// null; attach() calls this only after a pick has failed.
QString failureMessage(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const MobileAttachmentTooLargeException &) {
        return MobileAttachmentTooLargeException::text();
    } catch (...) {
        return QStringLiteral("No se pudo leer el archivo seleccionado.");
    }
}

} // namespace form_attachments

// --- TaskFormsScreen

const RowRoles<AssignedFormRow> &AssignedFormRow::roles()
{
    static const RowRoles<AssignedFormRow> table{fieldRole("title", &AssignedFormRow::title),
                                                 fieldRole("icon", &AssignedFormRow::icon)};
    return table;
}

namespace {

QString formName(const Json &form)
{
    return json::optionalTextOf(form, "template_name_snapshot").value_or(QStringLiteral("Formulario"));
}

qint64 formId(const Json &form)
{
    return json::integerOf(form, "id");
}

} // namespace

TaskFormsScreen::TaskFormsScreen(AppContext context, SessionData session, QString moduleKey, qint64 planId,
                                 std::vector<Json> forms, QString title, QString hint,
                                 std::optional<StaffMobileModule> module, FormPickers pickers, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)), m_moduleKey(std::move(moduleKey)),
      m_planId(planId), m_forms(std::move(forms)), m_title(std::move(title)), m_hint(std::move(hint)),
      m_module(std::move(module)), m_pickers(std::move(pickers)), m_rows(new AssignedFormListModel(this))
{
    refresh();
}

TaskFormsScreen::~TaskFormsScreen() = default;

QUrl TaskFormsScreen::pageSource()
{
    return qml_pages::work_reports::TaskFormsPage();
}

// Rebuilds the shown forms and the rows in one go, because a row number is a position in m_shown
// and not in m_forms. A form without a template name is listed as "Formulario".
void TaskFormsScreen::refresh()
{
    m_shown = work_reports::formsToShow(m_forms);
    std::vector<AssignedFormRow> rows;
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
        const bool submitted = json::textOf(m_shown[i], "delivery_status") == QLatin1String("submitted");
        rows.push_back({int(i), formName(m_shown[i]), submitted ? QStringLiteral("task_alt") : QStringLiteral("description")});
    }
    m_rows->setRows(std::move(rows));
}

// Replaces the first form with this id and lists the forms again, so a delivered form gets its new
// icon. If no form has the id, the list keeps its contents.
void TaskFormsScreen::formChanged(qint64 id, Json form)
{
    for (Json &kept : m_forms) {
        if (formId(kept) == id) {
            kept = std::move(form);
            break;
        }
    }
    refresh();
}

void TaskFormsScreen::openAt(int row)
{
    if (row < 0 || row >= int(m_shown.size()) || !m_context.navigator)
        return;
    // A copy, since formChanged() rebuilds m_shown while the opened screen may still be in use.
    const Json form = m_shown[std::size_t(row)];
    const qint64 id = formId(form);
    if (id <= 0)
        return;
    const QPointer<TaskFormsScreen> self(this);
    auto *screen = new AssignedFormScreen(m_context, m_session, m_moduleKey, m_planId, form, m_module, m_pickers,
                                          [self, id](Json changed) {
                                              // The form screen may outlast this list, for
                                              // instance while a request is running, so the
                                              // callback does nothing once the list is gone.
                                              if (self)
                                                  self->formChanged(id, std::move(changed));
                                          });
    m_context.navigator->open({AssignedFormScreen::pageSource(), screen});
}

// --- AssignedFormScreen

AssignedFormScreen::AssignedFormScreen(AppContext context, SessionData session, QString moduleKey, qint64 planId,
                                       Json form, std::optional<StaffMobileModule> module, FormPickers pickers,
                                       Changed changed, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)), m_moduleKey(std::move(moduleKey)),
      m_planId(planId), m_assignmentId(formId(form)), m_form(std::move(form)), m_module(std::move(module)),
      m_pickers(std::move(pickers)), m_changed(std::move(changed)), m_tasks(new ScreenTasks(this)),
      m_runner(new MobileMutationRunner(this)), m_rows(new FormFieldListModel(this))
{
    // Either member may be absent from the form; an empty value is then decoded in its place, so
    // no null pointer is followed.
    const Json *structure = json::member(m_form, "structure_json_snapshot");
    m_fieldDefinitions = work_reports::decodeList(structure ? *structure : Json());
    const Json *saved = json::member(m_form, "data_json");
    m_answers.load(work_reports::decodeList(saved ? *saved : Json()));
    connect(m_runner, &MobileMutationRunner::busyChanged, this, &AssignedFormScreen::busyChanged);
    connect(m_rows, &FormFieldListModel::textEdited, this, &AssignedFormScreen::setText);
    refresh();
}

AssignedFormScreen::~AssignedFormScreen()
{
    m_runner->dispose();
}

QUrl AssignedFormScreen::pageSource()
{
    return qml_pages::work_reports::AssignedFormPage();
}

QString AssignedFormScreen::title() const
{
    return formName(m_form);
}

// Follows from m_form alone. Editing, sending and attaching each ask it first, so a delivered form
// can be read but not changed here.
bool AssignedFormScreen::locked() const
{
    return work_reports::isDelivered(m_form);
}

QString AssignedFormScreen::returnedNote() const
{
    const QString note = json::textOf(m_form, "returned_note");
    if (locked() || note.trimmed().isEmpty())
        return {};
    return QStringLiteral("Corrección solicitada: ") + note;
}

// Without a module nothing is allowed, which also keeps attach() from starting.
bool AssignedFormScreen::allows(const QString &operation) const
{
    return m_module && m_module->allows(operation, QStringLiteral("POST"));
}

// The pointer leads into m_fieldDefinitions, and a position outside the list gives null. Code that
// waits in between must copy the field, as attach() does.
const Json *AssignedFormScreen::fieldAt(int position) const
{
    if (position < 0 || position >= int(m_fieldDefinitions.size()))
        return nullptr;
    return &m_fieldDefinitions[std::size_t(position)];
}

void AssignedFormScreen::refresh()
{
    m_rows->show(m_fieldDefinitions, m_answers, allows(QStringLiteral("upload_attachment")), !locked());
}

void AssignedFormScreen::setChecked(int position, bool checked)
{
    const Json *field = fieldAt(position);
    if (!field || locked())
        return;
    m_answers.valueFor(*field)["value"] = checked;
    // Fields depending on this box appear or disappear at once.
    refresh();
}

// Stores the text without rebuilding the rows, unlike setChecked(): the row that reports an edit
// through textEdited already shows it.
void AssignedFormScreen::setText(int position, const QString &text)
{
    const Json *field = fieldAt(position);
    if (!field || locked())
        return;
    m_answers.valueFor(*field)["value"] = json::ss(text);
}

// Shared by saving and delivering. A draft goes straight to the repository, while a delivery goes
// through m_delivery, which is given the path and body and supplies the id for the actual call.
// Only CrmApiException becomes a message here; other exceptions leave the coroutine.
QCoro::Task<> AssignedFormScreen::send(bool deliver)
{
    const QPointer<AssignedFormScreen> self(this);
    if (locked())
        co_return;
    // Taken before the wait, so the answers sent and the answers recorded afterwards are the same,
    // even if the user goes on typing meanwhile.
    const Json answers = m_answers.data();
    bool ran = false;
    std::optional<QString> failure;
    try {
        auto running = m_runner->run([this, deliver, answers] {
            if (!deliver)
                return m_repository.saveDraft(m_session, m_moduleKey, m_planId, m_assignmentId, answers);
            return m_delivery.submit(
                WorkReportsRepository::actionPath(m_moduleKey, QStringLiteral("submit_delivery")),
                WorkReportsRepository::answersBody(m_planId, m_assignmentId, answers),
                [&](const QString &id) {
                    return m_repository.submitDelivery(m_session, m_moduleKey, m_planId, m_assignmentId,
                                                       answers, id);
                });
        });
        ran = co_await std::move(running);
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
    // Without a true result from the runner nothing is recorded, reported or closed.
    if (!ran)
        co_return;
    // The list keeps what the server now holds, so reopening this form shows it.
    Json sent = m_form;
    // Written back as text, in the member that the constructor decodes when the form is opened
    // again.
    sent["data_json"] = json::ss(json::dump(answers));
    if (deliver)
        sent["delivery_status"] = "submitted";
    // After a draft the screen stays open, so its own form takes over the saved answers as well.
    if (!deliver)
        m_form = sent;
    if (m_changed)
        m_changed(sent);
    if (deliver) {
        if (m_context.navigator)
            m_context.navigator->close(this);
    } else if (m_context.messenger) {
        m_context.messenger->showMessage(QStringLiteral("Borrador guardado."));
    }
}

QCoro::Task<> AssignedFormScreen::saveDraft()
{
    return send(false);
}

QCoro::Task<> AssignedFormScreen::submit()
{
    return send(true);
}

// Works in two stages, picking and then uploading, and the screen may go away during either. The
// upload's answer must hold a "file" object; if it does not, the answers stay unchanged.
QCoro::Task<> AssignedFormScreen::attach(int position)
{
    const QPointer<AssignedFormScreen> self(this);
    const Json *definition = fieldAt(position);
    if (!definition || locked() || busy() || !allows(QStringLiteral("upload_attachment")))
        co_return;
    const Json field = *definition;
    const bool photo = form_fields::typeOf(field) == QLatin1String("photo");
    std::optional<form_attachments::PickedBytes> picked;
    std::exception_ptr pickFailure;
    try {
        auto picking = form_attachments::pick(m_context, photo, m_pickers.reader);
        picked = co_await std::move(picking);
    } catch (...) {
        // Kept for later instead of being reported in the handler, because the messenger belongs
        // to the screen and its existence has to be checked first.
        pickFailure = std::current_exception();
    }
    if (!self)
        co_return;
    if (pickFailure) {
        if (m_context.messenger)
            m_context.messenger->showMessage(form_attachments::failureMessage(pickFailure));
        co_return;
    }
    if (!picked)
        co_return;
    std::optional<Json> answer;
    std::optional<QString> failure;
    try {
        // The picked file moves into the closure, which needs it after this statement. It is
        // encoded once, and the same text serves both the body given to m_upload and the
        // repository call.
        auto running = m_runner->run([this, file = std::move(*picked)] {
            const QString base64 = QString::fromLatin1(file.bytes.toBase64());
            return m_upload.submit(
                WorkReportsRepository::actionPath(m_moduleKey, QStringLiteral("upload_attachment")),
                WorkReportsRepository::attachmentBody(m_planId, m_assignmentId, file.name, file.mimeType,
                                                      base64),
                [&](const QString &id) {
                    return m_repository.uploadAttachment(m_session, m_moduleKey, m_planId, m_assignmentId,
                                                         file.name, file.mimeType, base64, id);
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
    const Json *file = answer ? json::member(*answer, "file") : nullptr;
    if (!file || !file->is_object())
        co_return;
    // Looked up only now, as the answers may have changed during the two waits. A missing or
    // malformed "files" becomes an empty array first; an existing one is extended, so earlier
    // attachments remain.
    Json &target = m_answers.valueFor(field);
    if (!target.contains("files") || !target["files"].is_array())
        target["files"] = Json::array();
    // The entry is added to m_answers alone and leaves the screen with the next draft or delivery.
    target["files"].push_back(*file);
    refresh();
}

// Starts the coroutine through m_tasks, so the caller has no task to wait for or keep.
void AssignedFormScreen::requestSaveDraft()
{
    m_tasks->launch([this] { return saveDraft(); });
}

void AssignedFormScreen::requestSubmit()
{
    m_tasks->launch([this] { return submit(); });
}

// The position is checked inside attach() when it runs; one without a field is ignored.
void AssignedFormScreen::requestAttach(int position)
{
    m_tasks->launch([this, position] { return attach(position); });
}
