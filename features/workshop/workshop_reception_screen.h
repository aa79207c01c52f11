#pragma once

#include "core/models/json.h"
#include "core/models/session_data.h"
#include "core/network/submission_operation_id.h"
#include "core/presentation/app_context.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "core/widgets/form_drop_down.h"
#include "core/widgets/form_text_field.h"
#include "workshop_repository.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

/// The reception form's fixed texts.
struct WorkshopReceptionLabels
{
    Q_GADGET
    QML_VALUE_TYPE(workshopReceptionLabels)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString failed MEMBER failed CONSTANT)
    Q_PROPERTY(QString submit MEMBER submit CONSTANT)
    Q_PROPERTY(QString submitBusy MEMBER submitBusy CONSTANT)

public:
    QString title = QStringLiteral("Nueva recepción");
    QString failed = QStringLiteral("No se pudieron cargar las opciones de recepción.");
    QString submit = QStringLiteral("Crear recepción");
    QString submitBusy = QStringLiteral("Guardando…");
};

/// View-model of "Nueva recepción": a vehicle entering the workshop becomes a new repair order.
/// The client, an existing vehicle of theirs or a new one, the breakdown, the surname for the
/// public tracking, priority, type and the promised delivery. Checks run only on "Crear
/// recepción"; a failure keeps everything entered. Closes with true once the order exists.
class WorkshopReceptionScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the workshop board")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY optionsChanged)
    Q_PROPERTY(WorkshopReceptionLabels labels READ labels CONSTANT)
    Q_PROPERTY(FormDropDownModel *client READ client CONSTANT)
    Q_PROPERTY(FormDropDownModel *vehicle READ vehicle CONSTANT)
    Q_PROPERTY(FormTextFieldModel *plate READ plate CONSTANT)
    Q_PROPERTY(FormTextFieldModel *brand READ brand CONSTANT)
    Q_PROPERTY(FormTextFieldModel *model READ vehicleModel CONSTANT)
    Q_PROPERTY(FormTextFieldModel *mileage READ mileage CONSTANT)
    Q_PROPERTY(FormTextFieldModel *reason READ reason CONSTANT)
    Q_PROPERTY(FormTextFieldModel *surname READ surname CONSTANT)
    Q_PROPERTY(FormDropDownModel *priority READ priority CONSTANT)
    Q_PROPERTY(FormDropDownModel *orderType READ orderType CONSTANT)
    Q_PROPERTY(FormTextFieldModel *delivery READ delivery CONSTANT)
    /// No existing vehicle is chosen: the new vehicle's fields are shown.
    Q_PROPERTY(bool showsNewVehicle READ showsNewVehicle NOTIFY selectionChanged)
    /// The reception is being sent.
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    WorkshopReceptionScreen(AppContext context, SessionData session, QString moduleKey, QObject *parent = nullptr);
    ~WorkshopReceptionScreen() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_options.snapshot(); }
    [[nodiscard]] static WorkshopReceptionLabels labels() { return {}; }
    [[nodiscard]] FormDropDownModel *client() const { return m_client; }
    [[nodiscard]] FormDropDownModel *vehicle() const { return m_vehicle; }
    [[nodiscard]] FormTextFieldModel *plate() const { return m_plate; }
    [[nodiscard]] FormTextFieldModel *brand() const { return m_brand; }
    [[nodiscard]] FormTextFieldModel *vehicleModel() const { return m_model; }
    [[nodiscard]] FormTextFieldModel *mileage() const { return m_mileage; }
    [[nodiscard]] FormTextFieldModel *reason() const { return m_reason; }
    [[nodiscard]] FormTextFieldModel *surname() const { return m_surname; }
    [[nodiscard]] FormDropDownModel *priority() const { return m_priority; }
    [[nodiscard]] FormDropDownModel *orderType() const { return m_orderType; }
    [[nodiscard]] FormTextFieldModel *delivery() const { return m_delivery; }
    [[nodiscard]] bool showsNewVehicle() const { return !m_vehicleId; }
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] std::optional<qint64> clientId() const { return m_clientId; }
    [[nodiscard]] std::optional<qint64> vehicleId() const { return m_vehicleId; }
    [[nodiscard]] QString priorityCode() const { return m_priorityCode; }
    [[nodiscard]] QString orderTypeCode() const { return m_orderTypeCode; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// Loads the options again in place of the load shown.
    QCoro::Task<> reload();
    /// The client in row `row` of its drop-down (as a tap chooses it).
    void chooseClient(int row) { m_client->choose(row); }
    /// Runs the checks; when they pass, sends the reception. Nothing while one is sent.
    QCoro::Task<> save();
    /// The body as it would be sent now, in its keys' order.
    [[nodiscard]] Json body() const;
    /// Runs the checks and shows their texts under the fields; true when all pass.
    bool check();

    /// "Reintentar".
    Q_INVOKABLE void retry();
    /// "Crear recepción".
    Q_INVOKABLE void submit();
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void optionsChanged();
    void selectionChanged();
    void savingChanged();

private:
    void show(const Json &data);
    void fillVehicles();
    void setSaving(bool saving);

    AppContext m_context;
    SessionData m_session;
    QString m_moduleKey;
    WorkshopRepository m_repository;
    SubmissionOperationId m_submission;
    ScreenTasks *m_tasks;
    PendingLoad<bool> m_options;
    std::vector<Json> m_vehicles;
    FormDropDownModel *m_client;
    FormDropDownModel *m_vehicle;
    FormTextFieldModel *m_plate;
    FormTextFieldModel *m_brand;
    FormTextFieldModel *m_model;
    FormTextFieldModel *m_mileage;
    FormTextFieldModel *m_reason;
    FormTextFieldModel *m_surname;
    FormDropDownModel *m_priority;
    FormDropDownModel *m_orderType;
    FormTextFieldModel *m_delivery;
    std::optional<qint64> m_clientId;
    std::optional<qint64> m_vehicleId;
    QString m_priorityCode = QStringLiteral("media");
    QString m_orderTypeCode = QStringLiteral("reparacion");
    bool m_saving = false;
};
