#pragma once

#include "core/network/submission_operation_id.h"
#include "core/presentation/app_context.h"
#include "core/presentation/mobile_mutation_runner.h"
#include "core/presentation/screen_tasks.h"
#include "core/widgets/form_drop_down.h"
#include "core/widgets/form_text_field.h"
#include "generic_module_repository.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

/// One control of a module form, chosen by the field's type compared exactly: a check box, a
/// drop-down, or a text field (one line, numeric with an optional "€ " prefix, or four lines).
class GenericModuleField : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its form")
    /// "checkbox", "select", "number" (also for "currency"), "multiline" or "text".
    Q_PROPERTY(QString control READ control CONSTANT)
    Q_PROPERTY(QString key READ key CONSTANT)
    /// The label every control shows.
    Q_PROPERTY(QString label READ label CONSTANT)
    /// Shown before the text: "€ " for an amount.
    Q_PROPERTY(QString prefix READ prefix CONSTANT)
    /// The text field of every type but "checkbox" and "select".
    Q_PROPERTY(FormTextFieldModel *textField READ textField CONSTANT)
    Q_PROPERTY(FormDropDownModel *dropDown READ dropDown CONSTANT)
    /// The check box's state.
    Q_PROPERTY(bool checked READ checked NOTIFY checkChanged)
    /// The check box's refusal; empty when fine.
    Q_PROPERTY(QString checkError READ checkError NOTIFY checkChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)

public:
    GenericModuleField(StaffMobileField field, const std::optional<Json> &record, QObject *parent = nullptr);

    [[nodiscard]] const StaffMobileField &field() const { return m_field; }
    [[nodiscard]] QString control() const;
    [[nodiscard]] QString key() const { return m_field.key; }
    [[nodiscard]] QString label() const { return m_label; }
    [[nodiscard]] QString prefix() const;
    [[nodiscard]] FormTextFieldModel *textField() const { return m_text; }
    [[nodiscard]] FormDropDownModel *dropDown() const { return m_dropDown; }
    [[nodiscard]] bool checked() const { return m_checked; }
    [[nodiscard]] QString checkError() const { return m_checkError; }
    [[nodiscard]] bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    /// The user ticked or cleared the box.
    Q_INVOKABLE void setChecked(bool checked);

    /// Checks the value; false (with the message under the control) when it is refused.
    bool validate();
    /// The value sent under the field's key.
    [[nodiscard]] Json value() const;
    /// Back to the empty state of a new record.
    void clear();

    [[nodiscard]] bool isNumber() const;

Q_SIGNALS:
    void checkChanged();
    void enabledChanged();
    /// A check refused the check box: the form brings it into view.
    void checkRefused();

private:
    StaffMobileField m_field;
    QString m_label;
    FormTextFieldModel *m_text = nullptr;
    FormDropDownModel *m_dropDown = nullptr;
    bool m_checked = false;
    QString m_checkError;
    bool m_enabled = true;
    /// The select's value: none until one is stored.
    std::optional<QString> m_choice;
    /// What the record held, and the text its editor started from: an untouched editor sends
    /// the record's own value back.
    Json m_initial;
    QString m_initialText;
};

/// The form's fixed texts.
struct GenericModuleFormLabels
{
    Q_GADGET
    QML_VALUE_TYPE(genericModuleFormLabels)
    Q_PROPERTY(QString savingLabel MEMBER savingLabel CONSTANT)

public:
    QString savingLabel = QStringLiteral("Guardando…");
};

/// View-model of the create and edit form of a server-defined module: one control per field of
/// the form description it was opened with (a later change of the module does not reach an
/// open form). Pushed by the list it closes with true after a save; shown in place as a
/// section's body it empties its fields instead, so a second tap does not create the record
/// twice.
class GenericModuleFormScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by a module section")
    /// The module's title, in the app bar and the header.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QString submitLabel READ submitLabel CONSTANT)
    /// The controls in the form description's order.
    Q_PROPERTY(QList<QObject *> fields READ fieldObjects CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    /// The page was pushed and has a back arrow.
    Q_PROPERTY(bool pushed READ pushed CONSTANT)
    Q_PROPERTY(GenericModuleFormLabels labels READ labels CONSTANT)

public:
    /// Where the form stands: pushed over the list (closes after a save), or the section body.
    enum class Placement { pushed, inPlace };

    GenericModuleFormScreen(AppContext context, SessionData session, StaffMobileModule module,
                            std::optional<Json> initialRecord, Placement placement, QObject *parent = nullptr);
    ~GenericModuleFormScreen() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] QString title() const { return m_module.title; }
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QString submitLabel() const;
    [[nodiscard]] QList<QObject *> fieldObjects() const;
    [[nodiscard]] const QList<GenericModuleField *> &fields() const { return m_fields; }
    [[nodiscard]] bool saving() const { return m_runner->busy(); }
    [[nodiscard]] bool pushed() const { return m_placement == Placement::pushed; }
    [[nodiscard]] static GenericModuleFormLabels labels() { return {}; }
    [[nodiscard]] const StaffMobileModule &module() const { return m_module; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// Checks every field; false when any refused its value.
    bool validate();
    /// The body sent: the record's id first (when editing one that has it), then each field.
    [[nodiscard]] Json values() const;
    /// Validates and saves; ends when the save has settled.
    QCoro::Task<> save();

    Q_INVOKABLE void submit();
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void savingChanged();
    /// A save succeeded (the in-place form has emptied its fields).
    void saved();

private:
    AppContext m_context;
    SessionData m_session;
    StaffMobileModule m_module;
    std::optional<Json> m_initialRecord;
    Placement m_placement;
    GenericModuleRepository m_repository;
    SubmissionOperationId m_submission;
    ScreenTasks *m_tasks;
    MobileMutationRunner *m_runner;
    QList<GenericModuleField *> m_fields;
};
