/*
 * Runs a capture form built from a server schema, together with the dialog that lists possible
 * duplicates. Each load rebuilds the input models from the schema's fields, while texts already
 * typed and the choices held in members carry over. Submitting validates, takes one snapshot of
 * the values, asks the server about duplicates, lets the user stop or confirm, and then creates
 * the record and closes the screen. These steps are coroutines, so after each wait that is
 * followed by more use of the screen, they check that it still exists.
 */
#include "vehicle_capture_form_screen.h"
#include "qml_pages/vantelia_vehicle_capture.h"

#include "core/network/crm_api_exception.h"
#include "core/presentation/mobile_mutation_error_message.h"

#include <QHash>

#include <any>

namespace {

const QString requiredText = QStringLiteral("Este campo es obligatorio.");

QList<ChoiceOption> choicesOf(const std::vector<VehicleCaptureOption> &options)
{
    QList<ChoiceOption> choices;
    for (const VehicleCaptureOption &option : options)
        choices.append(ChoiceOption{option.value, option.label, {}});
    return choices;
}

// Maps a field type to Qt input method hints, with no hints for types not listed. The hints steer
// the on-screen keyboard and do not validate, and `values()` sends the content as text whatever
// the type.
int hintsFor(const QString &type)
{
    if (type == QLatin1String("number") || type == QLatin1String("currency"))
        return Qt::ImhFormattedNumbersOnly;
    if (type == QLatin1String("tel"))
        return Qt::ImhDialableCharactersOnly;
    if (type == QLatin1String("email"))
        return Qt::ImhEmailCharactersOnly;
    return Qt::ImhNone;
}

// False for an empty list, so a caller that falls back to the first option has to test for
// emptiness itself.
bool hasOption(const QList<ChoiceOption> &options, const QString &value)
{
    return std::any_of(options.cbegin(), options.cend(),
                       [&value](const ChoiceOption &o) { return o.value == value; });
}

} // namespace

// --- VehicleDuplicateDialog

VehicleDuplicateDialog::VehicleDuplicateDialog(bool blocking, const std::vector<Json> &candidates,
                                               QObject *parent)
    : QObject(parent), m_blocking(blocking)
{
    for (const Json &candidate : candidates) {
        VehicleDuplicateCandidate row;
        // `value_or` replaces only an absent text: the vehicle comes first, then the owner, then
        // the fixed word.
        row.title =
            json::optionalTextOf(candidate, "vehiculo")
                .value_or(
                    json::optionalTextOf(candidate, "propietario").value_or(QStringLiteral("Captación")));
        // A present but empty text stays empty.
        row.subtitle = json::optionalTextOf(candidate, "motivo")
                           .value_or(json::optionalTextOf(candidate, "estado_label").value_or(QString()));
        m_candidates.append(QVariant::fromValue(row));
    }
}

QUrl VehicleDuplicateDialog::source()
{
    return qml_pages::vehicle_capture::VehicleDuplicateDialogView();
}

QString VehicleDuplicateDialog::title() const
{
    return m_blocking ? QStringLiteral("Captación posiblemente duplicada")
                      : QStringLiteral("Revisa posibles duplicados");
}

QString VehicleDuplicateDialog::message() const
{
    return m_blocking ? QStringLiteral("El CRM bloquea esta alta porque ya existe una captación coincidente.")
                      : QStringLiteral(
                            "No se ha encontrado un bloqueo, pero hay coincidencias que debes confirmar.");
}

// Closes with a `bool` inside the `std::any`, matching the `show<bool>` that waits for it in
// `showDuplicateDialog()`. Without a host nothing happens.
void VehicleDuplicateDialog::finish(bool value)
{
    if (m_host)
        m_host->close(this, std::any(value));
}

// --- VehicleCaptureFormScreen

VehicleCaptureFormScreen::VehicleCaptureFormScreen(AppContext context, SessionData session, QString moduleKey,
                                                   QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)),
      m_moduleKey(std::move(moduleKey)), m_tasks(new ScreenTasks(this)),
      m_runner(new MobileMutationRunner(this)), m_initialState(new FormDropDownModel(this)),
      m_captureType(new FormDropDownModel(this)), m_priority(new FormDropDownModel(this))
{
    m_initialState->setLabel(QStringLiteral("Estado inicial"));
    m_captureType->setLabel(QStringLiteral("Tipo de captación"));
    m_priority->setLabel(QStringLiteral("Prioridad"));
    // The drop-downs start from the members, and the connections below write each choice back. The
    // members are what `values()` reads, so they must stay in step with what is shown.
    m_initialState->setValue(m_state);
    m_captureType->setValue(m_type);
    m_priority->setValue(m_priorityCode);
    connect(m_initialState, &FormDropDownModel::chosen, this,
            [this](const QString &value) { m_state = value; });
    connect(m_captureType, &FormDropDownModel::chosen, this,
            [this](const QString &value) { m_type = value; });
    connect(m_priority, &FormDropDownModel::chosen, this,
            [this](const QString &value) { m_priorityCode = value; });
    connect(m_runner, &MobileMutationRunner::busyChanged, this, &VehicleCaptureFormScreen::busyChanged);
    m_tasks->launch([this] { return reload(); });
}

VehicleCaptureFormScreen::~VehicleCaptureFormScreen()
{
    // The runner is a child object, which `~QObject` would delete only after this class's own
    // members are gone. Disposing of it here happens while they still exist.
    m_runner->dispose();
}

QUrl VehicleCaptureFormScreen::pageSource()
{
    return qml_pages::vehicle_capture::VehicleCaptureFormPage();
}

// Loads the schema and rebuilds the form. The first signal announces the loading state, the second
// the outcome, so the view reads the new inputs only after `show()` has made them.
QCoro::Task<> VehicleCaptureFormScreen::reload()
{
    const QPointer<VehicleCaptureFormScreen> self(this);
    const auto ticket = m_schema.begin();
    Q_EMIT schemaChanged();
    std::optional<Json> data;
    try {
        auto request = m_repository.newSchema(m_session, m_moduleKey);
        data = co_await std::move(request);
    } catch (const std::exception &) {
        // The form shows its own sentence for every failure.
    }
    // The screen may have been destroyed during the wait, or a newer load may have begun. The
    // pointer is tested first because `m_schema` belongs to the screen, and an outdated answer
    // must not replace the newer one.
    if (!self || !m_schema.isCurrent(ticket))
        co_return;
    if (data) {
        // The inputs are built before the load is marked finished, so content is not reported as
        // ready while the old models are still in place.
        show(*data);
        m_schema.finish(ticket, true);
    } else {
        m_schema.fail(ticket, QString());
    }
    Q_EMIT schemaChanged();
}

// Replaces the input models with ones made from `schema`. The order matters: typed texts are
// copied out first, then the old models are released and the lists cleared, and only then are new
// fields added.
void VehicleCaptureFormScreen::show(const Json &schema)
{
    const Json options = json::objectAt(schema, "options");
    const auto optionsOf = [&options](const QString &key) {
        return choicesOf(vehicle_capture::options(json::member(options, json::ss(key))));
    };

    // Text typed under a key survives a new schema.
    QHash<QString, QString> typed;
    // Where several inputs share a key, the first one's text is kept. This has to run before the
    // models are released below.
    for (const TextInput &input : m_texts)
        if (!typed.contains(input.key))
            typed.insert(input.key, input.model->text());
    // `deleteLater` postpones deletion to the event loop, so a view still bound to an old model
    // does not lose it in the middle of this call.
    for (TextInput &input : m_texts)
        input.model->deleteLater();
    for (SelectInput &input : m_selects)
        input.model->deleteLater();
    m_texts.clear();
    m_selects.clear();
    // `m_inputs` holds positions in the two other lists, so it has to be emptied together with
    // them.
    m_inputs.clear();

    for (const Json &field : vehicle_capture::maps(schema, "fields")) {
        const QString key = json::textOf(field, "key");
        // A field without a type counts as text, and so does any type other than "select". A
        // missing label falls back to the key.
        const QString type = json::optionalTextOf(field, "type").value_or(QStringLiteral("text"));
        const QString label = json::optionalTextOf(field, "label").value_or(key);
        if (type == QLatin1String("select")) {
            auto *choice = new FormDropDownModel(this);
            choice->setLabel(label);
            const QList<ChoiceOption> list = optionsOf(key);
            choice->setOptions(list);
            // Keeps the chosen platform if the list offers it, otherwise takes the first option.
            // With options a and b, a stored b stays b, while an empty platform gives a. Emptiness
            // is tested before `first()`, which is invalid on an empty list.
            const QString shown = hasOption(list, m_platform) ? m_platform
                                  : list.isEmpty()            ? QString()
                                                              : list.first().value;
            choice->setValue(shown);
            const bool platform = key == QLatin1String("plataforma");
            // Stores the preselected option, so `values()` sends the platform on display even when
            // the user never opens the list.
            if (platform && m_platform.isEmpty())
                m_platform = shown;
            if (platform)
                connect(choice, &FormDropDownModel::chosen, this,
                        [this](const QString &value) { m_platform = value; });
            // The position is read before the push, so it points at the entry added next. Fields
            // text, select, text give text 0, select 0, text 1, which keeps the schema's order
            // across two separate lists.
            m_inputs.push_back({true, m_selects.size(), 0});
            m_selects.push_back({key, choice});
            continue;
        }
        auto *text = new FormTextFieldModel(this);
        const bool required = json::isTrue(field, "required");
        text->setLabel(required ? label + QStringLiteral(" *") : label);
        if (type == QLatin1String("multiline")) {
            text->setLines(4);
            text->setMaxLines(4);
        }
        // `m_texts` holds only the fields built so far in this pass. A repeated key therefore
        // copies its earlier twin, while a first occurrence takes the text saved from the previous
        // form, or an empty one if there was none.
        if (FormTextFieldModel *shared = controller(key))
            text->setText(shared->text());
        else
            text->setText(typed.value(key));
        // Inputs of one key hold one text.
        connect(text, &FormTextFieldModel::textChanged, this, [this, text, key] {
            // The comparison of texts ends the echo: setting the twin fires its own handler, which
            // finds both texts equal and changes nothing more.
            for (const TextInput &other : m_texts)
                if (other.key == key && other.model != text && other.model->text() != text->text())
                    other.model->setText(text->text());
        });
        m_inputs.push_back({false, m_texts.size(), hintsFor(type)});
        m_texts.push_back({key, required, text});
    }

    m_initialState->setOptions(optionsOf(QStringLiteral("estado")));
    m_captureType->setOptions(optionsOf(QStringLiteral("tipo_adquisicion")));
    m_priority->setOptions(optionsOf(QStringLiteral("prioridad")));
    // The schema's defaults apply once per load, over values the user has not changed; a
    // later choice stands even when it is the value at start.
    const Json defaults = json::objectAt(schema, "defaults");
    const auto applyDefault = [&defaults](const char *key, const char *start, QString &value,
                                          FormDropDownModel *field) {
        // A preset replaces the value only while that value equals `start`. With preset "alta", a
        // priority of "media" becomes "alta", but "baja" stays. Without a preset the value is kept
        // and simply shown again.
        const std::optional<QString> preset = json::optionalTextOf(defaults, key);
        if (preset && value == QLatin1String(start))
            value = *preset;
        field->setValue(value);
    };
    applyDefault("estado", "nueva", m_state, m_initialState);
    applyDefault("tipo_adquisicion", "compra_directa", m_type, m_captureType);
    applyDefault("prioridad", "media", m_priorityCode, m_priority);
}

// Resolves the stored positions into models, in schema order. The pointers are good only until the
// next `show()`, which releases these models, so the list has to be read again after
// `schemaChanged`.
QVariantList VehicleCaptureFormScreen::inputs() const
{
    QVariantList list;
    for (const Input &input : m_inputs) {
        VehicleFormInput item;
        if (input.select) {
            item.kind = QStringLiteral("select");
            item.choice = m_selects[input.index].model;
        } else {
            item.kind = QStringLiteral("text");
            item.text = m_texts[input.index].model;
            item.inputHints = input.hints;
        }
        list.append(QVariant::fromValue(item));
    }
    return list;
}

FormTextFieldModel *VehicleCaptureFormScreen::controller(const QString &key) const
{
    return textInput(key);
}

FormTextFieldModel *VehicleCaptureFormScreen::textInput(const QString &key, int nth) const
{
    // `nth` is counted down only on a matching key, because `&&` skips the decrement otherwise.
    // With `nth` 1, the first match lowers it to 0 and the second is returned; too few matches
    // give null.
    for (const TextInput &input : m_texts)
        if (input.key == key && nth-- == 0)
            return input.model;
    return nullptr;
}

FormDropDownModel *VehicleCaptureFormScreen::selectInput(const QString &key, int nth) const
{
    for (const SelectInput &input : m_selects)
        if (input.key == key && nth-- == 0)
            return input.model;
    return nullptr;
}

// Builds the request body. The first input of a key supplies its text, untrimmed, and the codes
// held in members are written afterwards, so they win over a text field with the same key.
Json VehicleCaptureFormScreen::values() const
{
    Json values = Json::object();
    for (const TextInput &input : m_texts) {
        const std::string key = json::ss(input.key);
        if (!values.contains(key))
            values[key] = json::ss(input.model->text());
    }
    values["estado"] = json::ss(m_state);
    values["tipo_adquisicion"] = json::ss(m_type);
    values["prioridad"] = json::ss(m_priorityCode);
    if (!m_platform.isEmpty())
        values["plataforma"] = json::ss(m_platform);
    return values;
}

// Goes through all the texts without stopping at the first gap, so each missing one is marked and
// errors from an earlier attempt are cleared. Text made only of spaces counts as missing.
bool VehicleCaptureFormScreen::validate()
{
    bool ok = true;
    for (const TextInput &input : m_texts) {
        const bool missing = input.required && input.model->text().trimmed().isEmpty();
        input.model->setErrorText(missing ? requiredText : QString());
        ok = ok && !missing;
    }
    return ok;
}

QCoro::Task<std::optional<bool>> VehicleCaptureFormScreen::showDuplicateDialog(bool blocking,
                                                                               std::vector<Json> candidates)
{
    // With no dialog host the answer is empty, which `submitForm()` treats like a refusal, so a
    // warning is not passed over unseen.
    if (!m_context.dialogs)
        co_return std::nullopt;
    auto *dialog = new VehicleDuplicateDialog(blocking, candidates);
    dialog->setHost(m_context.dialogs);
    auto asked = m_context.dialogs->show<bool>({VehicleDuplicateDialog::source(), dialog});
    co_return co_await std::move(asked);
}

QCoro::Task<> VehicleCaptureFormScreen::submitForm()
{
    const QPointer<VehicleCaptureFormScreen> self(this);
    if (!m_schema.snapshot().showsContent() || !validate())
        co_return;
    // One snapshot serves the duplicate check, the confirmation and the creation, so edits made
    // during a wait cannot make these steps disagree.
    const Json values = this->values();
    const QString createPath = VehicleCaptureRepository::actionPath(m_moduleKey, QStringLiteral("create"));
    // Binds an action to copies of the repository, session, key and body, so the resulting
    // callable does not reach back into the screen.
    const auto step = [repository = m_repository, session = m_session, key = m_moduleKey](
                          QCoro::Task<Json> (VehicleCaptureRepository::*action)(SessionData, QString, Json)
                              const,
                          Json body) {
        return [repository, session, key, action, body] { return (repository.*action)(session, key, body); };
    };
    std::optional<QString> failure;
    std::optional<Json> created;
    Json added = Json::object(); // what the press adds to what was typed
    try {
        auto checking = m_runner->run(step(&VehicleCaptureRepository::duplicateCheck, values));
        const std::optional<Json> check = co_await std::move(checking);
        if (!self || !check)
            co_return;
        // A blocking match ends the submission whatever the dialog returns; the answer is awaited
        // but not used.
        if (vehicle_capture::asInt(*check, "blocking") > 0) {
            auto asked = showDuplicateDialog(true, vehicle_capture::maps(*check, "candidates"));
            co_await std::move(asked);
            co_return;
        }
        if (vehicle_capture::asInt(*check, "warnings") > 0) {
            auto asked = showDuplicateDialog(false, vehicle_capture::maps(*check, "candidates"));
            const std::optional<bool> different = co_await std::move(asked);
            // Only an explicit true goes on. An empty optional also differs from true, so a dialog
            // closed without an answer stops here just like false.
            if (!self || different != true)
                co_return;
            // The token goes with the operation id of what was typed: a repeat after an unknown
            // outcome sends the first press's token, so it asks for none.
            if (const std::optional<Json> kept = m_creation.filled(createPath, values)) {
                added = *kept;
            } else {
                auto confirming = m_runner->run(step(&VehicleCaptureRepository::duplicateConfirm, values));
                const std::optional<Json> confirmation = co_await std::move(confirming);
                if (!self || !confirmation)
                    co_return;
                const Json *token = json::member(*confirmation, "token");
                // A confirmation without a token puts a JSON null under the key instead of
                // omitting it.
                added["duplicate_token"] = token ? *token : Json();
            }
        }
        auto creating = m_runner->run([repository = m_repository, session = m_session, key = m_moduleKey,
                                       values, added, createPath, submission = m_creation] {
            return submission.submit(
                createPath, values, [&] { return added; },
                [&](const QString &id, const Json &filled) {
                    // The additions are laid over the typed values, so on a shared key the
                    // addition wins.
                    Json body = values;
                    for (const auto &item : filled.items())
                        body[item.key()] = item.value();
                    return repository.create(session, key, body, id);
                });
        });
        created = co_await std::move(creating);
    } catch (const CrmApiException &error) {
        // Only the text is kept here, because the screen may be gone and `m_context` must not be
        // used before the check below. Other exception types leave the coroutine.
        failure = mobileMutationErrorMessage(error);
    }
    if (!self)
        co_return;
    if (failure) {
        // Everything typed stays; the runner is free again.
        if (m_context.messenger)
            m_context.messenger->showMessage(*failure);
        co_return;
    }
    // No result and no failure means nothing was confirmed as created, so the form stays open
    // without a message.
    if (!created)
        co_return;
    if (m_context.messenger)
        m_context.messenger->showMessage(
            json::optionalTextOf(*created, "message").value_or(QStringLiteral("Captación creada.")));
    // Closing comes last, after the message, and hands true to whoever opened the screen;
    // `goBack()` closes without a result.
    if (m_context.navigator)
        m_context.navigator->close(this, std::any(true));
}

void VehicleCaptureFormScreen::retry()
{
    m_tasks->launch([this] { return reload(); });
}

void VehicleCaptureFormScreen::submit()
{
    // A press while a request is running is ignored, so it does not start a second submission.
    if (m_runner->busy())
        return;
    m_tasks->launch([this] { return submitForm(); },
                    [this](const QString &failure) {
                        if (m_context.messenger && !failure.isEmpty())
                            m_context.messenger->showMessage(failure);
                    });
}

void VehicleCaptureFormScreen::goBack()
{
    if (m_context.navigator)
        m_context.navigator->close(this);
}
