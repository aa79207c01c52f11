#pragma once

#include "core/models/json.h"
#include "core/models/staff_mobile_module.h"
#include "core/network/submission_operation_id.h"
#include "core/presentation/app_context.h"
#include "core/presentation/mobile_attachment_reader.h"
#include "core/presentation/mobile_mutation_runner.h"
#include "core/presentation/picked_attachment.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_tasks.h"
#include "form_answers.h"
#include "work_reports_repository.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

/// One card of a forms list.
struct AssignedFormRow
{
    int position = 0;
    QString title;
    /// "task_alt" for a submitted form, "description" otherwise.
    QString icon;
    [[nodiscard]] int key() const { return position; }
    static const RowRoles<AssignedFormRow> &roles();
    bool operator==(const AssignedFormRow &) const = default;
};

/// The cards of a forms list. Roles: `title`, `icon`.
class AssignedFormListModel : public VANTELIA_ROW_LIST_MODEL(AssignedFormRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role { TitleRole = firstRole, IconRole };
    using RowListModel::RowListModel;
};

/// The forms of one stop or of the route's close (a pushed page). It keeps its copy of the
/// forms current as they are saved and delivered, so a form reopened here shows what was sent.
class TaskFormsScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the route screen")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(AssignedFormListModel *forms READ forms CONSTANT)

public:
    TaskFormsScreen(AppContext context, SessionData session, QString moduleKey, qint64 planId,
                    std::vector<Json> forms, QString title, QString hint, std::optional<StaffMobileModule> module,
                    FormPickers pickers = {}, QObject *parent = nullptr);
    ~TaskFormsScreen() override;

    [[nodiscard]] static QUrl pageSource();
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString hint() const { return m_hint; }
    [[nodiscard]] AssignedFormListModel *forms() const { return m_rows; }
    /// The forms shown, in order.
    [[nodiscard]] const std::vector<Json> &shown() const { return m_shown; }
    [[nodiscard]] const std::vector<Json> &all() const { return m_forms; }

    /// Opens the form of a card; one without an id does nothing.
    Q_INVOKABLE void openAt(int row);
    /// The app bar's back arrow.
    Q_INVOKABLE void goBack()
    {
        if (m_context.navigator)
            m_context.navigator->close(this);
    }

private:
    void refresh();
    void formChanged(qint64 id, Json form);

    AppContext m_context;
    SessionData m_session;
    QString m_moduleKey;
    qint64 m_planId;
    std::vector<Json> m_forms;
    std::vector<Json> m_shown;
    QString m_title;
    QString m_hint;
    std::optional<StaffMobileModule> m_module;
    FormPickers m_pickers;
    AssignedFormListModel *m_rows;
};

/// Fixed texts of the form screen.
struct AssignedFormLabels
{
    Q_GADGET
    QML_VALUE_TYPE(assignedFormLabels)
    Q_PROPERTY(QString saveDraft MEMBER saveDraft CONSTANT)
    Q_PROPERTY(QString submit MEMBER submit CONSTANT)
    Q_PROPERTY(QString locked MEMBER locked CONSTANT)

public:
    QString saveDraft = QStringLiteral("Guardar borrador");
    QString submit = QStringLiteral("Entregar");
    QString locked = QStringLiteral("Este formulario ya está enviado. Podrás editarlo si se devuelve para corregir.");
};

/// One assigned form filled on the device (a pushed page): its fields, a draft, the delivery
/// and attachments. A delivered form is locked; busy covers save, delivery and upload.
class AssignedFormScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by a forms list")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(AssignedFormLabels labels READ labels CONSTANT)
    Q_PROPERTY(bool locked READ locked CONSTANT)
    /// "Corrección solicitada: …"; empty when locked or without a note.
    Q_PROPERTY(QString returnedNote READ returnedNote CONSTANT)
    Q_PROPERTY(bool canSaveDraft READ canSaveDraft CONSTANT)
    Q_PROPERTY(bool canSubmit READ canSubmit CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(FormFieldListModel *fields READ fields CONSTANT)

public:
    /// What a successful save or delivery hands back: the form with its answers as sent.
    using Changed = std::function<void(Json form)>;

    AssignedFormScreen(AppContext context, SessionData session, QString moduleKey, qint64 planId, Json form,
                       std::optional<StaffMobileModule> module, FormPickers pickers = {}, Changed changed = {},
                       QObject *parent = nullptr);
    ~AssignedFormScreen() override;

    [[nodiscard]] static QUrl pageSource();
    [[nodiscard]] QString title() const;
    [[nodiscard]] static AssignedFormLabels labels() { return {}; }
    [[nodiscard]] bool locked() const;
    [[nodiscard]] QString returnedNote() const;
    [[nodiscard]] bool canSaveDraft() const { return allows(QStringLiteral("save_draft")); }
    [[nodiscard]] bool canSubmit() const { return allows(QStringLiteral("submit_delivery")); }
    [[nodiscard]] bool busy() const { return m_runner->busy(); }
    [[nodiscard]] FormFieldListModel *fields() const { return m_rows; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    /// All answers, in the order their keys were first put in.
    [[nodiscard]] Json data() const { return m_answers.data(); }

    QCoro::Task<> saveDraft();
    QCoro::Task<> submit();
    QCoro::Task<> attach(int position);

    Q_INVOKABLE void setChecked(int position, bool checked);
    /// Stores the text of the field at `position` (what its input sends), without redrawing
    /// the form.
    void setText(int position, const QString &text);
    Q_INVOKABLE void requestSaveDraft();
    /// The app bar's back arrow.
    Q_INVOKABLE void goBack()
    {
        if (m_context.navigator)
            m_context.navigator->close(this);
    }
    Q_INVOKABLE void requestSubmit();
    Q_INVOKABLE void requestAttach(int position);

Q_SIGNALS:
    void busyChanged();

private:
    [[nodiscard]] bool allows(const QString &operation) const;
    [[nodiscard]] const Json *fieldAt(int position) const;
    QCoro::Task<> send(bool deliver);
    void refresh();

    AppContext m_context;
    SessionData m_session;
    QString m_moduleKey;
    qint64 m_planId;
    qint64 m_assignmentId;
    Json m_form;
    std::optional<StaffMobileModule> m_module;
    FormPickers m_pickers;
    Changed m_changed;
    std::vector<Json> m_fieldDefinitions;
    FormAnswers m_answers;
    WorkReportsRepository m_repository;
    SubmissionOperationId m_delivery;
    SubmissionOperationId m_upload;
    ScreenTasks *m_tasks;
    MobileMutationRunner *m_runner;
    FormFieldListModel *m_rows;
};

namespace form_attachments {
/// One picked file: its name, MIME type and bytes.
struct PickedBytes
{
    QString name;
    QString mimeType;
    QByteArray bytes;
};
/// A photo from the camera or a document from the file picker; nothing when cancelled.
/// Throws MobileAttachmentTooLargeException above the limit, anything else when unreadable.
[[nodiscard]] QCoro::Task<std::optional<PickedBytes>> pick(AppContext context, bool photo,
                                                           MobileAttachmentReader reader);
/// The message of a pick that failed.
[[nodiscard]] QString failureMessage(std::exception_ptr failure);
} // namespace form_attachments
