/*
 * Turns a module's form description into editable controls and sends what they hold to the
 * repository. The constructor builds the controls from the record being edited, or empty for a new
 * one. submit() launches save(), which validates the controls, gathers their JSON with values()
 * and runs the request through the mutation runner; while that runner is busy the controls are
 * disabled. After a successful save a pushed form closes with true, while an in-place form clears
 * its controls and emits saved().
 */
#include "generic_module_form_screen.h"
#include "qml_pages/vantelia_modules.h"

#include "core/models/decimal.h"
#include "core/network/crm_api_exception.h"
#include "core/presentation/ui_text.h"

#include <QPointer>

namespace {

// "Completa" and "Nombre" give "Completa nombre": the label is lower-cased because it lands in
// mid-sentence.
QString requiredText(const QString &verb, const QString &label)
{
    return verb + QLatin1Char(' ') + label.toLower();
}

/// The number a person typed, with "," read as the decimal mark; none for anything the strict
/// reader refuses (grouping, exponents, "inf", "nan", values that do not fit).
std::optional<Decimal> typedNumber(const QString &text)
{
    QString written = text;
    // "12,5" is read as 12.5, while "1.234,5" becomes "1.234.5", which has two marks and is
    // refused.
    written.replace(QLatin1Char(','), QLatin1Char('.'));
    return Decimal::parse(written);
}

} // namespace

// --- GenericModuleField

GenericModuleField::GenericModuleField(StaffMobileField field, const std::optional<Json> &record, QObject *parent)
    : QObject(parent), m_field(std::move(field)), m_label(UiText::labelFor(m_field.key, m_field.label))
{
    // A new record and a record without this key both give null here, which the branches below
    // treat as nothing stored.
    const Json initial = record ? generic_module::valueOf(*record, m_field.key) : Json();
    const QString type = control();
    if (type == QLatin1String("checkbox")) {
        // JSON true and a value whose text form is "1" start ticked; anything else, null included,
        // starts unticked.
        m_checked = (initial.is_boolean() && initial.get<bool>()) || json::text(initial) == QLatin1String("1");
        return;
    }
    if (type == QLatin1String("select")) {
        m_dropDown = new FormDropDownModel(this);
        m_dropDown->setLabel(m_label);
        QList<ChoiceOption> options;
        for (const StaffMobileFieldOption &option : m_field.options)
            options.append({option.value, option.label, {}});
        m_dropDown->setOptions(std::move(options));
        // With null m_choice stays unset, so a select nobody touched is sent as null and not as an
        // empty string.
        if (!initial.is_null()) {
            m_choice = json::text(initial);
            m_dropDown->setValue(*m_choice);
        }
        // Keeps m_choice, which value() sends, in step with what the drop-down shows.
        connect(m_dropDown, &FormDropDownModel::chosen, this, [this](const QString &value) {
            m_choice = value;
            m_dropDown->setValue(value);
        });
        return;
    }
    m_text = new FormTextFieldModel(this);
    m_text->setLabel(m_label);
    if (type == QLatin1String("multiline")) {
        m_text->setLines(4);
        m_text->setMaxLines(4);
    }
    // The raw text form, not the display form: an unchanged edit sends back what the server sent.
    m_initial = initial;
    m_initialText = json::text(initial);
    m_text->setText(m_initialText);
}

QString GenericModuleField::control() const
{
    const QString &type = m_field.type;
    if (type == QLatin1String("checkbox") || type == QLatin1String("select") || type == QLatin1String("multiline"))
        return type;
    if (isNumber())
        return QStringLiteral("number");
    // A type that matched nothing above, even one that differs only in case, is edited as one line
    // of plain text.
    return QStringLiteral("text");
}

bool GenericModuleField::isNumber() const
{
    return m_field.type == QLatin1String("number") || m_field.type == QLatin1String("currency");
}

QString GenericModuleField::prefix() const
{
    return m_field.type == QLatin1String("currency") ? QStringLiteral("€ ") : QString();
}

void GenericModuleField::setEnabled(bool enabled)
{
    if (m_text)
        m_text->setEnabled(enabled);
    if (m_dropDown)
        m_dropDown->setEnabled(enabled);
    // The child models have been set by now, so they follow even when the flag does not change;
    // only the signal is held back.
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT enabledChanged();
}

void GenericModuleField::setChecked(bool checked)
{
    // A tick during a save is dropped, so the box keeps showing what was sent. An accepted tick
    // also removes the old refusal until the next validate().
    if (!m_enabled)
        return;
    m_checked = checked;
    m_checkError.clear();
    Q_EMIT checkChanged();
}

bool GenericModuleField::validate()
{
    if (m_dropDown) {
        // A stored value that no option has shows as nothing selected, so it does not count.
        const bool refused =
            m_field.required && (m_choice.value_or(QString()).isEmpty() || m_dropDown->currentIndex() < 0);
        m_dropDown->setErrorText(refused ? requiredText(QStringLiteral("Completa"), m_label) : QString());
        return !refused;
    }
    // With neither model made, the control is the check box; required here means ticked, so an
    // unticked box is refused.
    if (!m_text) {
        const bool refused = m_field.required && !m_checked;
        m_checkError = refused ? requiredText(QStringLiteral("Marca"), m_label) : QString();
        Q_EMIT checkChanged();
        if (refused)
            Q_EMIT checkRefused();
        return !refused;
    }
    // Blank text counts as empty: an optional number field accepts "  " and "12,5" but refuses
    // "abc". Other text is refused only when it is required and empty.
    const QString text = m_text->text().trimmed();
    QString error;
    if (m_field.required && text.isEmpty())
        error = requiredText(QStringLiteral("Completa"), m_label);
    else if (isNumber() && !text.isEmpty() && !typedNumber(text))
        error = QStringLiteral("Introduce un número válido");
    m_text->setErrorText(error);
    return error.isEmpty();
}

Json GenericModuleField::value() const
{
    // A stored value that no option has is still sent back when the field is optional, so saving
    // does not erase it.
    if (m_dropDown)
        return m_choice ? Json(json::ss(*m_choice)) : Json();
    if (!m_text)
        return m_checked;
    const QString text = m_text->text().trimmed();
    // Keeps the JSON type of an unedited value: a stored string "5" goes back as a string, not as
    // the number 5. Both sides are trimmed so that stored outer spaces do not look like an edit.
    // Null is left out, so an empty text field of a new record sends "" and not null.
    if (!m_initial.is_null() && text == m_initialText.trimmed())
        return m_initial;
    if (!isNumber())
        return json::ss(text);
    if (text.isEmpty())
        return "";
    const std::optional<Decimal> number = typedNumber(text);
    // "12,5" is sent as the number 12.5. The raw text is a fallback for unreadable input, which
    // validate() refuses before save() gets here.
    return number ? Json(number->toString().toDouble()) : Json(json::ss(text));
}

void GenericModuleField::clear()
{
    m_checked = false;
    m_checkError.clear();
    m_choice.reset();
    // Without this reset, retyping the previous record's text after an in-place save would send
    // that record's stored value instead of the new entry.
    m_initial = Json();
    m_initialText.clear();
    if (m_dropDown) {
        m_dropDown->setValue(QString());
        m_dropDown->setErrorText(QString());
    }
    if (m_text) {
        m_text->setText(QString());
        m_text->setErrorText(QString());
    }
    Q_EMIT checkChanged();
}

// --- GenericModuleFormScreen

GenericModuleFormScreen::GenericModuleFormScreen(AppContext context, SessionData session, StaffMobileModule module,
                                                 std::optional<Json> initialRecord, Placement placement,
                                                 QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)), m_module(std::move(module)),
      m_initialRecord(std::move(initialRecord)), m_placement(placement), m_tasks(new ScreenTasks(this)),
      m_runner(new MobileMutationRunner(this))
{
    if (m_module.form) {
        for (const StaffMobileField &field : m_module.form->fields)
            m_fields.append(new GenericModuleField(field, m_initialRecord, this));
    }
    // One signal drives both the controls and the `saving` property, so they lock and unlock
    // together with the runner.
    connect(m_runner, &MobileMutationRunner::busyChanged, this, [this] {
        for (GenericModuleField *field : std::as_const(m_fields))
            field->setEnabled(!m_runner->busy());
        Q_EMIT savingChanged();
    });
}

GenericModuleFormScreen::~GenericModuleFormScreen()
{
    // Done while the members still exist: the runner is a child object, deleted by QObject's
    // destructor only after m_fields is gone.
    m_runner->dispose();
}

QUrl GenericModuleFormScreen::pageSource()
{
    return qml_pages::modules::GenericModuleFormPage();
}

QString GenericModuleFormScreen::subtitle() const
{
    return m_initialRecord ? QStringLiteral("Actualiza la información del registro.")
                           : QStringLiteral("Completa los datos para crear un registro.");
}

QString GenericModuleFormScreen::submitLabel() const
{
    return m_module.form ? m_module.form->submitLabel : QStringLiteral("Guardar");
}

QList<QObject *> GenericModuleFormScreen::fieldObjects() const
{
    QList<QObject *> objects;
    for (GenericModuleField *field : m_fields)
        objects.append(field);
    return objects;
}

bool GenericModuleFormScreen::validate()
{
    bool valid = true;
    // The call stands before && so that each field is checked and shows its own message; with the
    // operands swapped, checking would stop at the first refusal.
    for (GenericModuleField *field : std::as_const(m_fields))
        valid = field->validate() && valid;
    return valid;
}

Json GenericModuleFormScreen::values() const
{
    Json values = Json::object();
    // The id is sent only if the list description names its key and the record holds a value for
    // it. The fields are written afterwards, so a form field with the same key replaces it.
    if (m_module.list && !m_module.list->itemId.isEmpty() && m_initialRecord) {
        const Json &id = generic_module::valueOf(*m_initialRecord, m_module.list->itemId);
        if (!id.is_null())
            values[json::ss(m_module.list->itemId)] = id;
    }
    for (const GenericModuleField *field : m_fields)
        values[json::ss(field->key())] = field->value();
    return values;
}

QCoro::Task<> GenericModuleFormScreen::save()
{
    if (m_runner->busy() || !validate())
        co_return;
    // The screen can be destroyed while the request is awaited. The request therefore works on
    // copies, and `self` tells afterwards whether members may still be touched.
    const QPointer<GenericModuleFormScreen> self(this);
    const GenericModuleRepository repository = m_repository;
    const SessionData session = m_session;
    const StaffMobileModule module = m_module;
    const Json body = values();
    // submit() gets the same path and body that the request uses, and the id it hands to the
    // callback goes on to the repository as the operation id.
    auto run = m_runner->run([repository, session, module, body, submission = m_submission] {
        return submission.submit(GenericModuleRepository::savePath(module), body, [&](const QString &id) {
            return repository.save(session, module, body, id);
        });
    });
    std::optional<QString> failure;
    bool done = false;
    // The message is only noted in the handler, because m_context may not be read until `self` has
    // been checked. Exceptions of other types leave save().
    try {
        done = (co_await std::move(run)).has_value();
    } catch (const CrmApiException &error) {
        failure = error.message();
    }
    if (!self)
        co_return;
    if (failure) {
        if (m_context.messenger)
            m_context.messenger->showMessage(*failure);
        co_return;
    }
    // No result and no error message: the form keeps its contents and reports nothing.
    if (!done)
        co_return;
    if (m_context.messenger)
        m_context.messenger->showMessage(QStringLiteral("Guardado en el CRM."), std::chrono::seconds(4));
    if (m_placement == Placement::pushed) {
        // The list's openForm() waits for this true and reloads on it; goBack() closes without a
        // value, which does not count as a save.
        if (m_context.navigator)
            m_context.navigator->close(this, std::any(true));
        co_return;
    }
    // Cleared before saved() is emitted, so a listener already finds the form empty.
    for (GenericModuleField *field : std::as_const(m_fields))
        field->clear();
    Q_EMIT saved();
}

void GenericModuleFormScreen::submit()
{
    m_tasks->launch([this] { return save(); });
}

void GenericModuleFormScreen::goBack()
{
    if (m_placement == Placement::pushed && m_context.navigator)
        m_context.navigator->close(this);
}
