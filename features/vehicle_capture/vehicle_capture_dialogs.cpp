/*
 * Builds the sheet and the dialogs in which the user picks a state, types a text or fills in an
 * activity, and gives the input back as the value the host closes with. Each is constructed,
 * refilled with restore() if earlier input exists, given its host and then shown; without a host
 * its buttons do nothing. The activity dialogs share save(), which closes with the JSON of
 * values() only after validate() has passed. Within a dialog, values() and restore() use the same
 * keys, so what one wrote can fill the form again.
 */
#include "vehicle_capture_dialogs.h"
#include "qml_pages/vantelia_vehicle_capture.h"

#include <any>

namespace {

const QString requiredText = QStringLiteral("Este campo es obligatorio.");
const QString selectText = QStringLiteral("Selecciona una opción.");

} // namespace

namespace vehicle_capture {

// Converts to local time first, so the text matches the user's clock and ends at the minutes.
// Month, day, hour and minute have two digits, as in 07:05; the year is a plain number without
// padding.
QString activityDate(const QDateTime &at)
{
    const QDateTime local = at.toLocalTime();
    return QString::number(local.date().year()) + local.toString(QStringLiteral("-MM-dd HH:mm"));
}

// A missing "options", or one that is not an object, gives an empty list. A required drop-down
// built from it has nothing to choose, so its dialog cannot be saved.
std::vector<VehicleCaptureOption> schemaOptions(const Json &description, std::string_view key)
{
    const Json *options = json::member(description, "options");
    if (!options || !options->is_object())
        return {};
    return vehicle_capture::options(json::member(*options, key));
}

} // namespace vehicle_capture

// --- VehicleStateSheet

VehicleStateSheet::VehicleStateSheet(const std::vector<Json> &states, const QString &current, QObject *parent)
    : QObject(parent)
{
    for (const Json &state : states) {
        VehicleStateChoice choice;
        choice.value = json::textOf(state, "value");
        // A state without a label is shown by its value.
        choice.label = json::optionalTextOf(state, "label").value_or(choice.value);
        // Compares values, not labels; if the current state is not among the allowed ones, no
        // choice is marked.
        choice.current = choice.value == current;
        m_choices.append(QVariant::fromValue(choice));
    }
}

QUrl VehicleStateSheet::source()
{
    return qml_pages::vehicle_capture::VehicleStateSheetView();
}

// The value travels in a std::any as a QString, the type changeState() asks the host for; the two
// must stay the same. Choosing the current state also closes the sheet, and changeState() then
// sends nothing.
void VehicleStateSheet::choose(const QString &value)
{
    if (m_host)
        m_host->close(this, std::any(value));
}

// --- VehicleAskTextDialog

VehicleAskTextDialog::VehicleAskTextDialog(QString title, const QString &hint, QObject *parent)
    : QObject(parent), m_title(std::move(title)), m_input(new FormTextFieldModel(this))
{
    m_input->setHint(hint);
    // The same count for both, so the field has a fixed height of three lines.
    m_input->setLines(3);
    m_input->setMaxLines(3);
}

QUrl VehicleAskTextDialog::source()
{
    return qml_pages::vehicle_capture::VehicleAskTextDialogView();
}

// Closes with the text exactly as typed, even when blank; the callers test for blank text
// themselves.
void VehicleAskTextDialog::accept()
{
    if (m_host)
        m_host->close(this, std::any(m_input->text()));
}

// Closes without a value, which the waiting action receives as none and takes as a reason to stop.
void VehicleAskTextDialog::cancel()
{
    if (m_host)
        m_host->close(this);
}

// --- VehicleActivityDialog

void VehicleActivityDialog::save()
{
    // Validation comes first because it also sets the error texts; while it fails the dialog stays
    // open with the input kept.
    if (!validate() || !m_host)
        return;
    // The actions that open these dialogs ask for a Json result, so the std::any must hold exactly
    // that type.
    m_host->close(this, std::any(values()));
}

void VehicleActivityDialog::cancel()
{
    if (m_host)
        m_host->close(this);
}

// `required` only adds the star to the label. The rule itself is kept by validate(), so a new
// required field needs both.
FormTextFieldModel *VehicleActivityDialog::textInput(const QString &label, const QString &hint, int lines,
                                                     bool required)
{
    auto *input = new FormTextFieldModel(this);
    input->setLabel(required ? label + QStringLiteral(" *") : label);
    input->setHint(hint);
    input->setLines(lines);
    input->setMaxLines(lines);
    return input;
}

// The value is set once the options are in place. An empty one is used for fields that start with
// nothing chosen.
FormDropDownModel *VehicleActivityDialog::selectInput(const QString &label,
                                                      const std::vector<VehicleCaptureOption> &options,
                                                      const QString &value, bool required)
{
    auto *input = new FormDropDownModel(this);
    input->setLabel(required ? label + QStringLiteral(" *") : label);
    QList<ChoiceOption> choices;
    for (const VehicleCaptureOption &option : options)
        choices.append(ChoiceOption{option.value, option.label, {}});
    input->setOptions(std::move(choices));
    input->setValue(value);
    return input;
}

// Text of spaces alone counts as missing. A passing check clears the error, so a corrected field
// loses its message at the next save.
bool VehicleActivityDialog::checkText(FormTextFieldModel *input)
{
    const bool ok = !input->text().trimmed().isEmpty();
    input->setErrorText(ok ? QString() : requiredText);
    return ok;
}

// Looks at the index and not at the value, so what counts is whether one of the options is
// selected.
bool VehicleActivityDialog::checkSelect(FormDropDownModel *input)
{
    const bool ok = input->currentIndex() >= 0;
    input->setErrorText(ok ? QString() : selectText);
    return ok;
}

// The index decides here too: while it is negative, whatever value the model holds is ignored and
// the result is empty.
QString VehicleActivityDialog::selected(const FormDropDownModel *input)
{
    return input->currentIndex() >= 0 ? input->value() : QString();
}

// Writes to the field whether or not `given` has the key, so a default from the constructor does
// not outlast a restore.
void VehicleActivityDialog::restoreText(FormTextFieldModel *input, const Json &given, std::string_view key)
{
    input->setText(json::textOf(given, key));
}

void VehicleActivityDialog::restoreChoice(FormDropDownModel *input, const Json &given, std::string_view key)
{
    input->setValue(json::textOf(given, key));
}

// --- VehicleContactDialog

VehicleContactDialog::VehicleContactDialog(const Json &description, const QDateTime &now, QObject *parent)
    : VehicleActivityDialog(parent)
{
    using vehicle_capture::schemaOptions;
    // The description supplies defaults for the type and the result only; interest and objection
    // start with nothing chosen.
    const Json defaults = json::objectAt(description, "defaults");
    m_date = textInput(QStringLiteral("Fecha y hora"), QStringLiteral("YYYY-MM-DD HH:MM"), 1, true);
    m_date->setText(vehicle_capture::activityDate(now));
    m_type = selectInput(QStringLiteral("Tipo"), schemaOptions(description, "contacto_tipo"),
                         json::textOf(defaults, "tipo"), true);
    m_result = selectInput(QStringLiteral("Resultado"), schemaOptions(description, "contacto_resultado"),
                           json::textOf(defaults, "resultado"), true);
    m_duration = textInput(QStringLiteral("Duración (MM:SS)"), QStringLiteral("Opcional"), 1, false);
    m_notes = textInput(QStringLiteral("Notas"), QStringLiteral("Qué se habló y próximos pasos"), 4, false);
    m_interest =
        selectInput(QStringLiteral("Interés"), schemaOptions(description, "interes"), QString(), false);
    m_objection =
        selectInput(QStringLiteral("Objeción"), schemaOptions(description, "objecion"), QString(), false);
    m_next = textInput(QStringLiteral("Próximo seguimiento"), QStringLiteral("Opcional · YYYY-MM-DD HH:MM"),
                       1, false);
    m_reason = textInput(QStringLiteral("Motivo del seguimiento"), QStringLiteral("Opcional"), 1, false);
}

QUrl VehicleContactDialog::source()
{
    return qml_pages::vehicle_capture::VehicleContactDialogView();
}

bool VehicleContactDialog::validate()
{
    // Each check runs on its own line before the results are joined. Chained with && they would
    // stop at the first failure: with a blank date and no type chosen, only the date would be
    // marked.
    const bool date = checkText(m_date);
    const bool type = checkSelect(m_type);
    const bool result = checkSelect(m_result);
    return date && type && result;
}

// The three required fields are always written. An optional one that is blank leaves its key out
// altogether, so a contact without notes has no "notas" at all.
Json VehicleContactDialog::values() const
{
    Json values = Json::object();
    values["fecha"] = json::ss(m_date->text().trimmed());
    values["tipo"] = json::ss(selected(m_type));
    values["resultado"] = json::ss(selected(m_result));
    // Trims before deciding, so a field of spaces counts as not given.
    const auto optionalText = [&values](const char *key, const FormTextFieldModel *input) {
        const QString text = input->text().trimmed();
        if (!text.isEmpty())
            values[key] = json::ss(text);
    };
    const auto optionalChoice = [&values](const char *key, const FormDropDownModel *input) {
        const QString value = selected(input);
        if (!value.isEmpty())
            values[key] = json::ss(value);
    };
    optionalText("duracion", m_duration);
    optionalText("notas", m_notes);
    optionalChoice("objecion", m_objection);
    optionalChoice("interes", m_interest);
    optionalText("proximo_seguimiento", m_next);
    optionalText("seguimiento_motivo", m_reason);
    return values;
}

// Reads the keys that values() writes. A key renamed in one of the two only would lose that field
// when the dialog is filled again.
void VehicleContactDialog::restore(const Json &given)
{
    restoreText(m_date, given, "fecha");
    restoreChoice(m_type, given, "tipo");
    restoreChoice(m_result, given, "resultado");
    restoreText(m_duration, given, "duracion");
    restoreText(m_notes, given, "notas");
    restoreChoice(m_objection, given, "objecion");
    restoreChoice(m_interest, given, "interes");
    restoreText(m_next, given, "proximo_seguimiento");
    restoreText(m_reason, given, "seguimiento_motivo");
}

// --- VehicleFollowupDialog

VehicleFollowupDialog::VehicleFollowupDialog(const Json &description, const QDateTime &now, QObject *parent)
    : VehicleActivityDialog(parent)
{
    const Json defaults = json::objectAt(description, "defaults");
    m_date = textInput(QStringLiteral("Fecha y hora"), QStringLiteral("YYYY-MM-DD HH:MM"), 1, true);
    // 86400 seconds are 24 hours: opened at 15:30, the dialog proposes 15:30 of the next day when
    // no clock change lies between.
    m_date->setText(vehicle_capture::activityDate(now.addSecs(86400)));
    m_reason = textInput(QStringLiteral("Motivo"), QString(), 3, true);
    m_priority =
        selectInput(QStringLiteral("Prioridad"), vehicle_capture::schemaOptions(description, "prioridad"),
                    json::textOf(defaults, "prioridad"), true);
}

QUrl VehicleFollowupDialog::source()
{
    return qml_pages::vehicle_capture::VehicleFollowupDialogView();
}

// All three fields are required, and all three are checked before the results are joined, so that
// every missing one is marked at once.
bool VehicleFollowupDialog::validate()
{
    const bool date = checkText(m_date);
    const bool reason = checkText(m_reason);
    const bool priority = checkSelect(m_priority);
    return date && reason && priority;
}

// Has no optional part: save() calls it only after validate() has found all three fields filled.
Json VehicleFollowupDialog::values() const
{
    Json values = Json::object();
    values["fecha_prevista"] = json::ss(m_date->text().trimmed());
    values["motivo"] = json::ss(m_reason->text().trimmed());
    values["prioridad"] = json::ss(selected(m_priority));
    return values;
}

void VehicleFollowupDialog::restore(const Json &given)
{
    restoreText(m_date, given, "fecha_prevista");
    restoreText(m_reason, given, "motivo");
    restoreChoice(m_priority, given, "prioridad");
}

// --- VehicleCompleteFollowupDialog

VehicleCompleteFollowupDialog::VehicleCompleteFollowupDialog(QObject *parent) : VehicleActivityDialog(parent)
{
    // The fields need no options, so this dialog is built without the activity description.
    m_result = textInput(QStringLiteral("Resultado"), QString(), 4, true);
    m_newDate = textInput(QStringLiteral("Reprogramar para"), QStringLiteral("Opcional · YYYY-MM-DD HH:MM"),
                          1, false);
}

QUrl VehicleCompleteFollowupDialog::source()
{
    return qml_pages::vehicle_capture::VehicleCompleteFollowupDialogView();
}

// Only the result can hold back saving; the new date may stay blank.
bool VehicleCompleteFollowupDialog::validate()
{
    return checkText(m_result);
}

Json VehicleCompleteFollowupDialog::values() const
{
    Json values = Json::object();
    values["resultado"] = json::ss(m_result->text().trimmed());
    // Unlike the optional fields of a contact, this key is written even when blank, with an empty
    // text. completeFollowup() reads both keys and passes them on.
    values["nueva_fecha"] = json::ss(m_newDate->text().trimmed());
    return values;
}

// Called only with values kept for the same follow-up, so both fields then show what was given for
// it before.
void VehicleCompleteFollowupDialog::restore(const Json &given)
{
    restoreText(m_result, given, "resultado");
    restoreText(m_newDate, given, "nueva_fecha");
}
