/*
 * Drives the form that registers a vehicle's arrival. Construction starts reload(), whose answer
 * show() spreads over the drop-downs; choices made there are copied into m_clientId, m_vehicleId
 * and the two code members, and check() and body() read those copies, while text is read straight
 * from its fields. submit() runs save(), which checks, sends one body through m_submission and
 * closes the screen with true. Both coroutines can resume after the screen is gone, so they test a
 * QPointer before touching any member.
 */
#include "workshop_reception_screen.h"
#include "qml_pages/vantelia_workshop.h"

#include "core/network/crm_api_exception.h"

#include <QPointer>

#include <any>

namespace {

QList<ChoiceOption> choicesOf(const std::vector<WorkshopOption> &options)
{
    QList<ChoiceOption> choices;
    for (const WorkshopOption &option : options)
        choices.append(ChoiceOption{option.value, option.label, {}});
    return choices;
}

} // namespace

WorkshopReceptionScreen::WorkshopReceptionScreen(AppContext context, SessionData session, QString moduleKey,
                                                 QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)), m_moduleKey(std::move(moduleKey)),
      m_tasks(new ScreenTasks(this)), m_client(new FormDropDownModel(this)), m_vehicle(new FormDropDownModel(this)),
      m_plate(new FormTextFieldModel(this)), m_brand(new FormTextFieldModel(this)),
      m_model(new FormTextFieldModel(this)), m_mileage(new FormTextFieldModel(this)),
      m_reason(new FormTextFieldModel(this)), m_surname(new FormTextFieldModel(this)),
      m_priority(new FormDropDownModel(this)), m_orderType(new FormDropDownModel(this)),
      m_delivery(new FormTextFieldModel(this))
{
    m_client->setLabel(QStringLiteral("Cliente"));
    m_vehicle->setLabel(QStringLiteral("Vehículo existente (opcional)"));
    m_plate->setLabel(QStringLiteral("Matrícula"));
    m_brand->setLabel(QStringLiteral("Marca"));
    m_model->setLabel(QStringLiteral("Modelo"));
    m_mileage->setLabel(QStringLiteral("Kilómetros"));
    m_reason->setLabel(QStringLiteral("Motivo de avería"));
    m_reason->setLines(3);
    m_reason->setMaxLines(3);
    m_surname->setLabel(QStringLiteral("Apellido de verificación"));
    m_priority->setLabel(QStringLiteral("Prioridad"));
    // The code members hold defaults from the start, so the body carries a priority and a type
    // even if the user never opens these drop-downs.
    m_priority->setValue(m_priorityCode);
    m_orderType->setLabel(QStringLiteral("Tipo"));
    m_orderType->setValue(m_orderTypeCode);
    m_delivery->setLabel(QStringLiteral("Entrega prometida"));
    m_delivery->setHint(QStringLiteral("YYYY-MM-DD HH:MM"));
    // The empty value matches the "Vehículo nuevo" entry that fillVehicles() puts first, so the
    // form starts on a new vehicle.
    m_vehicle->setValue(QString());
    fillVehicles();

    connect(m_client, &FormDropDownModel::chosen, this, [this](const QString &value) {
        // Must be set before fillVehicles(), which filters by it. The signal comes last because
        // showsNewVehicle depends on the vehicle id reset in between.
        m_clientId = json::parseInteger(value);
        // Another client's vehicle cannot stay chosen.
        m_vehicleId.reset();
        m_vehicle->setValue(QString());
        fillVehicles();
        Q_EMIT selectionChanged();
    });
    connect(m_vehicle, &FormDropDownModel::chosen, this, [this](const QString &value) {
        m_vehicleId = value.isEmpty() ? std::nullopt : json::parseInteger(value);
        Q_EMIT selectionChanged();
    });
    connect(m_priority, &FormDropDownModel::chosen, this, [this](const QString &value) {
        m_priorityCode = value.isEmpty() ? QStringLiteral("media") : value;
    });
    connect(m_orderType, &FormDropDownModel::chosen, this, [this](const QString &value) {
        m_orderTypeCode = value.isEmpty() ? QStringLiteral("reparacion") : value;
    });
    m_tasks->launch([this] { return reload(); });
}

WorkshopReceptionScreen::~WorkshopReceptionScreen() = default;

QUrl WorkshopReceptionScreen::pageSource()
{
    return qml_pages::workshop::WorkshopReceptionPage();
}

QCoro::Task<> WorkshopReceptionScreen::reload()
{
    const QPointer<WorkshopReceptionScreen> self(this);
    // Marks this load as the latest. If a retry begins while an earlier request is still pending,
    // the earlier ticket stops being current and its answer is dropped.
    const auto ticket = m_options.begin();
    Q_EMIT optionsChanged();
    std::optional<Json> data;
    try {
        auto request = m_repository.receptionOptions(m_session, m_moduleKey);
        data = co_await std::move(request);
    } catch (const std::exception &) {
        // The form shows its own sentence for every failure.
    }
    // The pointer is tested first, since m_options belongs to the screen and is gone with it.
    if (!self || !m_options.isCurrent(ticket))
        co_return;
    if (data) {
        // Fills the drop-downs before the load is marked finished, so the page finds the options
        // in place when optionsChanged arrives.
        show(*data);
        m_options.finish(ticket, true);
    } else {
        // No message is passed on; the text for a failed load is the fixed one in
        // WorkshopReceptionLabels.
        m_options.fail(ticket, QString());
    }
    Q_EMIT optionsChanged();
}

void WorkshopReceptionScreen::show(const Json &data)
{
    QList<ChoiceOption> clients;
    for (const Json &row : workshop::maps(json::member(data, "clients") ? *json::member(data, "clients") : Json()))
        clients.append(ChoiceOption{QString::number(workshop::wholeNumber(row, "id")), json::textOf(row, "name"), {}});
    m_client->setOptions(std::move(clients));
    // Kept whole so that a change of client can filter again without another request.
    m_vehicles = workshop::maps(json::member(data, "vehicles") ? *json::member(data, "vehicles") : Json());
    fillVehicles();
    const Json *priorities = json::member(data, "priorities");
    m_priority->setOptions(choicesOf(workshop::optionMaps(priorities ? *priorities : Json())));
    const Json *types = json::member(data, "order_types");
    m_orderType->setOptions(choicesOf(workshop::optionMaps(types ? *types : Json())));
}

void WorkshopReceptionScreen::fillVehicles()
{
    QList<ChoiceOption> options{ChoiceOption{QString(), QStringLiteral("Vehículo nuevo"), {}}};
    for (const Json &row : m_vehicles) {
        // With no client chosen, every vehicle is listed. With client 3, a row whose client_id is
        // 5 is skipped and one with 3 stays.
        if (m_clientId && workshop::wholeNumber(row, "client_id") != *m_clientId)
            continue;
        const QString label = json::textOf(row, "plate") + QStringLiteral(" · ") + json::textOf(row, "brand") +
                              QLatin1Char(' ') + json::textOf(row, "model");
        options.append(ChoiceOption{QString::number(workshop::wholeNumber(row, "id")), label, {}});
    }
    m_vehicle->setOptions(std::move(options));
}

bool WorkshopReceptionScreen::check()
{
    // Also clears the field's error when the check passes, so an old message does not outlast its
    // correction.
    const auto require = [](FormFieldModel *field, bool ok, const QString &text) {
        field->setErrorText(ok ? QString() : text);
        return ok;
    };
    // In the checks that follow, require() stands to the left of `&& ok`. Swapped, the first
    // failure would short-circuit the rest, and the later fields would not get their messages
    // updated.
    bool ok = require(m_client, m_clientId.has_value(), QStringLiteral("Selecciona un cliente"));
    // The hidden plate of an existing vehicle is not checked.
    ok = require(m_plate, m_vehicleId || !m_plate->text().trimmed().isEmpty(), QStringLiteral("Indica la matrícula")) &&
         ok;
    ok = require(m_reason, !m_reason->text().trimmed().isEmpty(), QStringLiteral("Indica el motivo de avería")) && ok;
    ok = require(m_surname, !m_surname->text().trimmed().isEmpty(),
                 QStringLiteral("Necesario para el seguimiento público")) &&
         ok;
    return ok;
}

Json WorkshopReceptionScreen::body() const
{
    Json body = Json::object();
    // save() does not get here without a client; the 0 appears only when body() is called on its
    // own.
    body["client_id"] = m_clientId.value_or(0);
    // The key is left out for a new vehicle. Plate, brand and model are sent in both cases.
    if (m_vehicleId)
        body["vehicle_id"] = *m_vehicleId;
    body["plate"] = json::ss(m_plate->text().trimmed());
    body["brand"] = json::ss(m_brand->text().trimmed());
    body["model"] = json::ss(m_model->text().trimmed());
    // Mileage is optional: text that yields no integer is sent as 0.
    body["mileage"] = json::parseInteger(m_mileage->text().trimmed()).value_or(0);
    body["breakdown_reason"] = json::ss(m_reason->text().trimmed());
    body["security_lastname"] = json::ss(m_surname->text().trimmed());
    body["priority"] = json::ss(m_priorityCode);
    body["order_type"] = json::ss(m_orderTypeCode);
    body["promised_delivery_at"] = json::ss(m_delivery->text().trimmed());
    return body;
}

QCoro::Task<> WorkshopReceptionScreen::save()
{
    const QPointer<WorkshopReceptionScreen> self(this);
    // m_saving is tested first, so a second tap during sending neither repeats the checks nor
    // sends again.
    if (m_saving || !check() || !m_clientId)
        co_return;
    // Set before the first suspension, so that a save() started while this one waits sees it.
    setSaving(true);
    std::optional<QString> failure;
    std::exception_ptr other;
    bool created = false;
    try {
        // One copy serves both the submission and the request, so text edited while waiting does
        // not alter what is sent. The lambda holds it by reference, which is valid because this
        // frame keeps it until the await ends.
        const Json sent = body();
        auto request = m_submission.submit(
            WorkshopRepository::actionPath(m_moduleKey, QStringLiteral("create_reception")), sent,
            [&](const QString &id) {
                return m_repository.createReception(m_session, m_moduleKey, sent, id);
            });
        co_await std::move(request);
        created = true;
    } catch (const CrmApiException &error) {
        failure = error.message();
    } catch (...) {
        // Held rather than thrown at once, so that the saving state is lifted first. The rethrow
        // then reaches the failure handler given in submit().
        other = std::current_exception();
    }
    if (!self)
        co_return;
    setSaving(false);
    if (other)
        std::rethrow_exception(other);
    if (failure) {
        if (m_context.messenger)
            m_context.messenger->showMessage(*failure);
        co_return;
    }
    if (created) {
        if (m_context.messenger)
            m_context.messenger->showMessage(QStringLiteral("Recepción creada en el CRM."));
        // The true tells the opener that an order was created; goBack() closes without a value.
        if (m_context.navigator)
            m_context.navigator->close(this, std::any(true));
    }
}

void WorkshopReceptionScreen::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    // Only the drop-downs are disabled here; the text fields are left as they are, and the page
    // learns of the state through savingChanged.
    for (FormFieldModel *field : std::initializer_list<FormFieldModel *>{m_client, m_vehicle, m_priority, m_orderType})
        field->setEnabled(!saving);
    Q_EMIT savingChanged();
}

void WorkshopReceptionScreen::retry()
{
    m_tasks->launch([this] { return reload(); });
}

void WorkshopReceptionScreen::submit()
{
    // The handler covers what save() rethrows. A CrmApiException does not reach it, as save()
    // shows that message itself.
    m_tasks->launch([this] { return save(); },
                    [this](const QString &failure) {
                        if (m_context.messenger && !failure.isEmpty())
                            m_context.messenger->showMessage(failure);
                    });
}

void WorkshopReceptionScreen::goBack()
{
    if (m_context.navigator)
        m_context.navigator->close(this);
}
