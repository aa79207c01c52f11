#pragma once

#include "core/models/json.h"
#include "core/models/session_data.h"
#include "core/network/submission_operation_id.h"
#include "core/presentation/app_context.h"
#include "core/presentation/mobile_mutation_runner.h"
#include "core/presentation/modal_host.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "core/widgets/form_drop_down.h"
#include "core/widgets/form_text_field.h"
#include "vehicle_capture_repository.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

/// One input of the form as the page lays it out: a text field or a drop-down.
struct VehicleFormInput
{
    Q_GADGET
    QML_VALUE_TYPE(vehicleFormInput)
    /// "select" for a drop-down, "text" otherwise.
    Q_PROPERTY(QString kind MEMBER kind)
    /// The `FormTextFieldModel` of a text input.
    Q_PROPERTY(QObject *text MEMBER text)
    /// The `FormDropDownModel` of a drop-down.
    Q_PROPERTY(QObject *choice MEMBER choice)
    /// `Qt::InputMethodHints` of the keyboard.
    Q_PROPERTY(int inputHints MEMBER inputHints)

public:
    QString kind;
    QObject *text = nullptr;
    QObject *choice = nullptr;
    int inputHints = 0;
};

/// The form's fixed texts.
struct VehicleCaptureFormLabels
{
    Q_GADGET
    QML_VALUE_TYPE(vehicleCaptureFormLabels)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString failed MEMBER failed CONSTANT)
    Q_PROPERTY(QString intro MEMBER intro CONSTANT)
    Q_PROPERTY(QString submit MEMBER submit CONSTANT)
    Q_PROPERTY(QString submitBusy MEMBER submitBusy CONSTANT)

public:
    QString title = QStringLiteral("Nueva captación");
    QString failed = QStringLiteral("No se pudo cargar el formulario.");
    QString intro = QStringLiteral(
        "Registra el propietario y los datos disponibles. El CRM comprobará duplicados antes de guardar.");
    QString submit = QStringLiteral("Comprobar y guardar");
    QString submitBusy = QStringLiteral("Comprobando…");
};

/// One candidate of the duplicate dialog.
struct VehicleDuplicateCandidate
{
    Q_GADGET
    QML_VALUE_TYPE(vehicleDuplicateCandidate)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)

public:
    QString title;
    QString subtitle;
};

/// The duplicate dialog: the blocking form (only "Cerrar") or the warning form ("Cerrar" and
/// "No es la misma"). "Cerrar" closes it with false, "No es la misma" with true.
class VehicleDuplicateDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the creation form")
    Q_PROPERTY(bool blocking READ blocking CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    /// `VehicleDuplicateCandidate`s in the answer's order.
    Q_PROPERTY(QVariantList candidates READ candidates CONSTANT)

public:
    VehicleDuplicateDialog(bool blocking, const std::vector<Json> &candidates, QObject *parent = nullptr);

    [[nodiscard]] static QUrl source();
    void setHost(ModalHost *host) { m_host = host; }
    [[nodiscard]] bool blocking() const { return m_blocking; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString message() const;
    [[nodiscard]] QVariantList candidates() const { return m_candidates; }

    /// "Cerrar".
    Q_INVOKABLE void closeDialog() { finish(false); }
    /// "No es la misma".
    Q_INVOKABLE void confirmDifferent() { finish(true); }

private:
    void finish(bool value);

    bool m_blocking;
    QVariantList m_candidates;
    QPointer<ModalHost> m_host;
};

/// View-model of "Nueva captación": the inputs the server describes, three fixed choices
/// (initial state, capture type, priority), then the duplicate check before anything is
/// created. A blocking match stops; a warning must be confirmed ("No es la misma"), and the
/// confirmation's token goes with the creation. Each request runs in the screen's runner; a
/// failure keeps everything typed. Closes with true once the capture exists.
class VehicleCaptureFormScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the vehicle capture board")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY schemaChanged)
    Q_PROPERTY(VehicleCaptureFormLabels labels READ labels CONSTANT)
    /// `VehicleFormInput`s in the order of the schema's fields.
    Q_PROPERTY(QVariantList inputs READ inputs NOTIFY schemaChanged)
    Q_PROPERTY(FormDropDownModel *initialState READ initialState CONSTANT)
    Q_PROPERTY(FormDropDownModel *captureType READ captureType CONSTANT)
    Q_PROPERTY(FormDropDownModel *priority READ priority CONSTANT)
    /// A request runs: the submit button reads "Comprobando…" and is disabled.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    VehicleCaptureFormScreen(AppContext context, SessionData session, QString moduleKey,
                             QObject *parent = nullptr);
    ~VehicleCaptureFormScreen() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_schema.snapshot(); }
    [[nodiscard]] static VehicleCaptureFormLabels labels() { return {}; }
    [[nodiscard]] QVariantList inputs() const;
    [[nodiscard]] FormDropDownModel *initialState() const { return m_initialState; }
    [[nodiscard]] FormDropDownModel *captureType() const { return m_captureType; }
    [[nodiscard]] FormDropDownModel *priority() const { return m_priority; }
    [[nodiscard]] bool busy() const { return m_runner->busy(); }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    [[nodiscard]] MobileMutationRunner *runner() const { return m_runner; }
    /// The text input of the `index`-th text field of the schema (the page's order); nullptr
    /// when there is none.
    [[nodiscard]] FormTextFieldModel *textInput(const QString &key, int nth = 0) const;
    /// The drop-down of the `nth` select field of `key`.
    [[nodiscard]] FormDropDownModel *selectInput(const QString &key, int nth = 0) const;
    [[nodiscard]] QString platformChoice() const { return m_platform; }

    /// Loads the schema again in place of the load shown.
    QCoro::Task<> reload();
    /// The form values as they would be sent now, in their order.
    [[nodiscard]] Json values() const;
    /// Runs the checks and shows their texts under the inputs; true when all pass.
    bool validate();
    /// Check, dialog, confirmation and creation; ends early as the flow says.
    QCoro::Task<> submitForm();

    /// "Reintentar".
    Q_INVOKABLE void retry();
    /// "Comprobar y guardar".
    Q_INVOKABLE void submit();
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void schemaChanged();
    void busyChanged();

private:
    struct TextInput
    {
        QString key;
        bool required = false;
        FormTextFieldModel *model = nullptr;
    };
    struct SelectInput
    {
        QString key;
        FormDropDownModel *model = nullptr;
    };
    struct Input
    {
        bool select = false;
        std::size_t index = 0; // into m_texts or m_selects
        int hints = 0;
    };

    void show(const Json &schema);
    /// The first text input of `key`, which holds the key's one text value.
    [[nodiscard]] FormTextFieldModel *controller(const QString &key) const;
    /// `duplicate_check` answer's dialog; its value (none when dismissed).
    QCoro::Task<std::optional<bool>> showDuplicateDialog(bool blocking, std::vector<Json> candidates);

    AppContext m_context;
    SessionData m_session;
    QString m_moduleKey;
    VehicleCaptureRepository m_repository;
    SubmissionOperationId m_creation;
    ScreenTasks *m_tasks;
    MobileMutationRunner *m_runner;
    PendingLoad<bool> m_schema;
    /// Kept for the life of the screen: a retry reuses the inputs of the keys it finds again.
    std::vector<TextInput> m_texts;
    std::vector<SelectInput> m_selects;
    std::vector<Input> m_inputs;
    FormDropDownModel *m_initialState;
    FormDropDownModel *m_captureType;
    FormDropDownModel *m_priority;
    QString m_state = QStringLiteral("nueva");
    QString m_type = QStringLiteral("compra_directa");
    QString m_priorityCode = QStringLiteral("media");
    QString m_platform;
};
