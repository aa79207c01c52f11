#pragma once

#include "core/models/json.h"
#include "core/presentation/modal_host.h"
#include "core/widgets/form_drop_down.h"
#include "core/widgets/form_text_field.h"
#include "vehicle_capture_repository.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vehicle_capture {

/// Local date and time `at` as "YYYY-MM-DD HH:MM" (24-hour clock).
[[nodiscard]] QString activityDate(const QDateTime &at);
/// The option list under `key` of the activity description's "options"; empty when that is no
/// object.
[[nodiscard]] std::vector<VehicleCaptureOption> schemaOptions(const Json &description, std::string_view key);

} // namespace vehicle_capture

/// One state of the change-of-state sheet.
struct VehicleStateChoice
{
    Q_GADGET
    QML_VALUE_TYPE(vehicleStateChoice)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool current MEMBER current)

public:
    QString value;
    QString label;
    bool current = false;
};

/// The bottom sheet of the allowed states, a radio mark filled on the record's state. A tap
/// closes it with that state's value.
class VehicleStateSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the capture record")
    /// `VehicleStateChoice`s in the answer's order.
    Q_PROPERTY(QVariantList choices READ choices CONSTANT)

public:
    VehicleStateSheet(const std::vector<Json> &states, const QString &current, QObject *parent = nullptr);

    [[nodiscard]] static QUrl source();
    void setHost(ModalHost *host) { m_host = host; }
    [[nodiscard]] QVariantList choices() const { return m_choices; }
    Q_INVOKABLE void choose(const QString &value);

private:
    QVariantList m_choices;
    QPointer<ModalHost> m_host;
};

/// A question with one three-line text: "Cancelar" closes without a result, "Continuar" with
/// the text as typed.
class VehicleAskTextDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the capture record")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(FormTextFieldModel *input READ input CONSTANT)

public:
    VehicleAskTextDialog(QString title, const QString &hint, QObject *parent = nullptr);

    [[nodiscard]] static QUrl source();
    void setHost(ModalHost *host) { m_host = host; }
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] FormTextFieldModel *input() const { return m_input; }
    /// Shows `text` in the input (what the user gave at a press whose outcome is unknown).
    void restore(const QString &text) { m_input->setText(text); }
    Q_INVOKABLE void accept();
    Q_INVOKABLE void cancel();

private:
    QString m_title;
    FormTextFieldModel *m_input;
    QPointer<ModalHost> m_host;
};

/// What the activity dialogs share: required checks and closing with the values.
class VehicleActivityDialog : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    void setHost(ModalHost *host) { m_host = host; }
    /// "Guardar" (or "Completar"): the checks, then closing with `values()` when they pass.
    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel();
    /// The values the dialog closes with now, in their order.
    [[nodiscard]] virtual Json values() const = 0;
    /// Shows `given` again: values this dialog closed with (keys it does not know are left aside).
    virtual void restore(const Json &given) = 0;
    /// Runs the checks and shows their texts; true when all pass.
    virtual bool validate() = 0;

protected:
    using QObject::QObject;
    /// A text input labelled `label` (+ " *" when required).
    FormTextFieldModel *textInput(const QString &label, const QString &hint, int lines, bool required);
    /// A drop-down of `options`, showing `value` only when an option has it.
    FormDropDownModel *selectInput(const QString &label, const std::vector<VehicleCaptureOption> &options,
                                   const QString &value, bool required);
    /// The required text is not blank; shows the refusal under it.
    static bool checkText(FormTextFieldModel *input);
    /// A required drop-down shows a selection; shows the refusal under it.
    static bool checkSelect(FormDropDownModel *input);
    /// The drop-down's value when an option has it; empty otherwise.
    static QString selected(const FormDropDownModel *input);
    /// The text of `given`'s `key` (empty when missing) into `input`.
    static void restoreText(FormTextFieldModel *input, const Json &given, std::string_view key);
    static void restoreChoice(FormDropDownModel *input, const Json &given, std::string_view key);

private:
    QPointer<ModalHost> m_host;
};

/// "Registrar contacto": date, type, result, duration, notes, interest and objection (each only
/// when the description lists options), the next follow-up and its reason.
class VehicleContactDialog : public VehicleActivityDialog
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the capture record")
    Q_PROPERTY(FormTextFieldModel *date READ date CONSTANT)
    Q_PROPERTY(FormDropDownModel *type READ type CONSTANT)
    Q_PROPERTY(FormDropDownModel *result READ result CONSTANT)
    Q_PROPERTY(FormTextFieldModel *duration READ duration CONSTANT)
    Q_PROPERTY(FormTextFieldModel *notes READ notes CONSTANT)
    Q_PROPERTY(FormDropDownModel *interest READ interest CONSTANT)
    Q_PROPERTY(FormDropDownModel *objection READ objection CONSTANT)
    Q_PROPERTY(bool showsInterest READ showsInterest CONSTANT)
    Q_PROPERTY(bool showsObjection READ showsObjection CONSTANT)
    Q_PROPERTY(FormTextFieldModel *nextFollowup READ nextFollowup CONSTANT)
    Q_PROPERTY(FormTextFieldModel *followupReason READ followupReason CONSTANT)

public:
    VehicleContactDialog(const Json &description, const QDateTime &now, QObject *parent = nullptr);

    [[nodiscard]] static QUrl source();
    [[nodiscard]] FormTextFieldModel *date() const { return m_date; }
    [[nodiscard]] FormDropDownModel *type() const { return m_type; }
    [[nodiscard]] FormDropDownModel *result() const { return m_result; }
    [[nodiscard]] FormTextFieldModel *duration() const { return m_duration; }
    [[nodiscard]] FormTextFieldModel *notes() const { return m_notes; }
    [[nodiscard]] FormDropDownModel *interest() const { return m_interest; }
    [[nodiscard]] FormDropDownModel *objection() const { return m_objection; }
    [[nodiscard]] bool showsInterest() const { return !m_interest->options().isEmpty(); }
    [[nodiscard]] bool showsObjection() const { return !m_objection->options().isEmpty(); }
    [[nodiscard]] FormTextFieldModel *nextFollowup() const { return m_next; }
    [[nodiscard]] FormTextFieldModel *followupReason() const { return m_reason; }
    [[nodiscard]] Json values() const override;
    void restore(const Json &given) override;
    bool validate() override;

private:
    FormTextFieldModel *m_date;
    FormDropDownModel *m_type;
    FormDropDownModel *m_result;
    FormTextFieldModel *m_duration;
    FormTextFieldModel *m_notes;
    FormDropDownModel *m_interest;
    FormDropDownModel *m_objection;
    FormTextFieldModel *m_next;
    FormTextFieldModel *m_reason;
};

/// "Programar seguimiento": date (now + 24 h), reason and priority, all required.
class VehicleFollowupDialog : public VehicleActivityDialog
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the capture record")
    Q_PROPERTY(FormTextFieldModel *date READ date CONSTANT)
    Q_PROPERTY(FormTextFieldModel *reason READ reason CONSTANT)
    Q_PROPERTY(FormDropDownModel *priority READ priority CONSTANT)

public:
    VehicleFollowupDialog(const Json &description, const QDateTime &now, QObject *parent = nullptr);

    [[nodiscard]] static QUrl source();
    [[nodiscard]] FormTextFieldModel *date() const { return m_date; }
    [[nodiscard]] FormTextFieldModel *reason() const { return m_reason; }
    [[nodiscard]] FormDropDownModel *priority() const { return m_priority; }
    [[nodiscard]] Json values() const override;
    void restore(const Json &given) override;
    bool validate() override;

private:
    FormTextFieldModel *m_date;
    FormTextFieldModel *m_reason;
    FormDropDownModel *m_priority;
};

/// "Completar seguimiento": the result (required) and an optional new date.
class VehicleCompleteFollowupDialog : public VehicleActivityDialog
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the capture record")
    Q_PROPERTY(FormTextFieldModel *result READ result CONSTANT)
    Q_PROPERTY(FormTextFieldModel *newDate READ newDate CONSTANT)

public:
    explicit VehicleCompleteFollowupDialog(QObject *parent = nullptr);

    [[nodiscard]] static QUrl source();
    [[nodiscard]] FormTextFieldModel *result() const { return m_result; }
    [[nodiscard]] FormTextFieldModel *newDate() const { return m_newDate; }
    [[nodiscard]] Json values() const override;
    void restore(const Json &given) override;
    bool validate() override;

private:
    FormTextFieldModel *m_result;
    FormTextFieldModel *m_newDate;
};
