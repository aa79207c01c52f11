#pragma once

#include "core/models/json.h"
#include "core/models/session_data.h"
#include "core/models/staff_mobile_module.h"
#include "core/network/submission_operation_id.h"
#include "core/presentation/app_context.h"
#include "core/presentation/mobile_mutation_runner.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "vehicle_capture_repository.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

/// One row of a data section: label and the value trimmed.
struct VehicleInfoRow
{
    Q_GADGET
    QML_VALUE_TYPE(vehicleInfoRow)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)

public:
    QString label;
    QString value;
};

/// One contact card: the date, a bold line, the notes and a small line (empty: left out).
struct VehicleContactCard
{
    Q_GADGET
    QML_VALUE_TYPE(vehicleContactCard)
    Q_PROPERTY(QString date MEMBER date)
    Q_PROPERTY(QString headline MEMBER headline)
    Q_PROPERTY(QString notes MEMBER notes)
    Q_PROPERTY(QString details MEMBER details)

public:
    QString date;
    QString headline;
    QString notes;
    QString details;
};

/// One follow-up card: title, second line, and at the right "Completar" or a tag.
struct VehicleFollowupCard
{
    Q_GADGET
    QML_VALUE_TYPE(vehicleFollowupCard)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString line MEMBER line)
    /// "Completar" is shown in place of the tag.
    Q_PROPERTY(bool completable MEMBER completable)
    Q_PROPERTY(QString tag MEMBER tag)
    Q_PROPERTY(QColor tagColor MEMBER tagColor)

public:
    QString title;
    QString line;
    bool completable = false;
    QString tag;
    QColor tagColor;
};

/// The record's fixed texts.
struct VehicleCaptureDetailLabels
{
    Q_GADGET
    QML_VALUE_TYPE(vehicleCaptureDetailLabels)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString failed MEMBER failed CONSTANT)
    Q_PROPERTY(QString changeState MEMBER changeState CONSTANT)
    Q_PROPERTY(QString claim MEMBER claim CONSTANT)
    Q_PROPERTY(QString transfer MEMBER transfer CONSTANT)
    Q_PROPERTY(QString contact MEMBER contact CONSTANT)
    Q_PROPERTY(QString followup MEMBER followup CONSTANT)
    Q_PROPERTY(QString owner MEMBER owner CONSTANT)
    Q_PROPERTY(QString vehicle MEMBER vehicle CONSTANT)
    Q_PROPERTY(QString contacts MEMBER contacts CONSTANT)
    Q_PROPERTY(QString followups MEMBER followups CONSTANT)
    Q_PROPERTY(QString history MEMBER history CONSTANT)
    Q_PROPERTY(QString complete MEMBER complete CONSTANT)

public:
    QString title = QStringLiteral("Ficha de captación");
    QString failed = QStringLiteral("No se pudo cargar la ficha.");
    QString changeState = QStringLiteral("Cambiar estado");
    QString claim = QStringLiteral("Reclamar");
    QString transfer = QStringLiteral("Pedir traspaso");
    QString contact = QStringLiteral("Registrar contacto");
    QString followup = QStringLiteral("Programar seguimiento");
    QString owner = QStringLiteral("Datos del propietario");
    QString vehicle = QStringLiteral("Vehículo y anuncio");
    QString contacts = QStringLiteral("Contactos recientes");
    QString followups = QStringLiteral("Seguimientos");
    QString history = QStringLiteral("Historial");
    QString complete = QStringLiteral("Completar");
};

/// View-model of "Ficha de captación": the owner's and the vehicle's data, contacts,
/// follow-ups and history, and the record's actions. An action is offered only when the module
/// allows its operation and the record's flag is the JSON true. Every change runs in the
/// screen's one runner; success shows the answer's message and reloads, a failure shows its
/// text and keeps the record. The activity description is loaded once, on first need, and its
/// result (or failure) stays for the life of the screen.
class VehicleCaptureDetailScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the vehicle capture board")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY recordChanged)
    Q_PROPERTY(VehicleCaptureDetailLabels labels READ labels CONSTANT)
    /// "vehiculo", "Vehículo" when missing.
    Q_PROPERTY(QString heroTitle READ heroTitle NOTIFY recordChanged)
    /// "estado_label", else "estado"; empty: no state tag.
    Q_PROPERTY(QString stateTag READ stateTag NOTIFY recordChanged)
    /// "estado" as text, for its colour.
    Q_PROPERTY(QString state READ state NOTIFY recordChanged)
    /// The plate; empty: no plate tag.
    Q_PROPERTY(QString plateTag READ plateTag NOTIFY recordChanged)
    /// "Comercial: " and the salesperson, or "Sin asignar".
    Q_PROPERTY(QString salespersonLine READ salespersonLine NOTIFY recordChanged)
    Q_PROPERTY(bool showsChangeState READ showsChangeState NOTIFY recordChanged)
    Q_PROPERTY(bool showsClaim READ showsClaim NOTIFY recordChanged)
    Q_PROPERTY(bool showsTransfer READ showsTransfer NOTIFY recordChanged)
    Q_PROPERTY(bool showsContact READ showsContact NOTIFY recordChanged)
    Q_PROPERTY(bool showsFollowup READ showsFollowup NOTIFY recordChanged)
    /// `VehicleInfoRow`s of "Datos del propietario" and "Vehículo y anuncio" (blank ones left out).
    Q_PROPERTY(QVariantList ownerRows READ ownerRows NOTIFY recordChanged)
    Q_PROPERTY(QVariantList vehicleRows READ vehicleRows NOTIFY recordChanged)
    /// `VehicleContactCard`s; empty: the section is left out.
    Q_PROPERTY(QVariantList contacts READ contacts NOTIFY recordChanged)
    /// `VehicleFollowupCard`s; empty: the section is left out.
    Q_PROPERTY(QVariantList followups READ followups NOTIFY recordChanged)
    /// One line per history entry; empty: the section is left out.
    Q_PROPERTY(QStringList history READ history NOTIFY recordChanged)
    /// A change runs.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    VehicleCaptureDetailScreen(AppContext context, SessionData session, QString moduleKey,
                               std::optional<StaffMobileModule> module, qint64 captureId,
                               QObject *parent = nullptr);
    ~VehicleCaptureDetailScreen() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_detail.snapshot(); }
    [[nodiscard]] static VehicleCaptureDetailLabels labels() { return {}; }
    [[nodiscard]] QString heroTitle() const;
    [[nodiscard]] QString stateTag() const;
    [[nodiscard]] QString state() const;
    [[nodiscard]] QString plateTag() const;
    [[nodiscard]] QString salespersonLine() const;
    [[nodiscard]] bool showsChangeState() const;
    [[nodiscard]] bool showsClaim() const;
    [[nodiscard]] bool showsTransfer() const;
    [[nodiscard]] bool showsContact() const;
    [[nodiscard]] bool showsFollowup() const;
    [[nodiscard]] bool canComplete() const;
    [[nodiscard]] QVariantList ownerRows() const;
    [[nodiscard]] QVariantList vehicleRows() const;
    [[nodiscard]] QVariantList contacts() const;
    [[nodiscard]] QVariantList followups() const;
    [[nodiscard]] QStringList history() const;
    [[nodiscard]] bool busy() const { return m_runner->busy(); }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    [[nodiscard]] MobileMutationRunner *runner() const { return m_runner; }
    /// The allowed states: the item's own when it has them, else the answer's.
    [[nodiscard]] const std::vector<Json> &allowedStates() const { return m_states; }

    /// Loads the record again in place of the one shown; ends when that load ends.
    QCoro::Task<> reload();
    QCoro::Task<> changeState();
    QCoro::Task<> claim();
    QCoro::Task<> transfer();
    QCoro::Task<> registerContact();
    QCoro::Task<> scheduleFollowup();
    QCoro::Task<> completeFollowup(int index);

    /// "Reintentar".
    Q_INVOKABLE void retry();
    Q_INVOKABLE void tapChangeState();
    Q_INVOKABLE void tapClaim();
    Q_INVOKABLE void tapTransfer();
    Q_INVOKABLE void tapContact();
    Q_INVOKABLE void tapFollowup();
    /// "Completar" on the follow-up at `index`.
    Q_INVOKABLE void tapComplete(int index);
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void recordChanged();
    void busyChanged();
    /// The activity description's load ended (with a result or a failure).
    void activitySettled();

private:
    [[nodiscard]] bool allows(const QString &operation, const QString &method = QStringLiteral("POST")) const;
    [[nodiscard]] bool flag(std::string_view key) const;
    /// The activity description, loaded on first need and kept; none when the screen went or
    /// the load failed (its snack bar shown).
    QCoro::Task<std::optional<Json>> activityValues();
    /// Runs the change; success: its message and a reload; failure: its text.
    QCoro::Task<> mutate(std::function<QCoro::Task<Json>()> action);
    /// `_askText`: the typed text, none when cancelled. The input starts with `given`.
    QCoro::Task<std::optional<QString>> askText(QString title, QString hint, QString given = QString());
    void show(const Json &data);
    void launch(std::function<QCoro::Task<>()> start);
    [[nodiscard]] QDateTime now() const;

    AppContext m_context;
    SessionData m_session;
    QString m_moduleKey;
    std::optional<StaffMobileModule> m_module;
    qint64 m_captureId;
    VehicleCaptureRepository m_repository;
    SubmissionOperationId m_contactSubmission;
    SubmissionOperationId m_followupSubmission;
    SubmissionOperationId m_transferSubmission;
    SubmissionOperationId m_completionSubmission;
    ScreenTasks *m_tasks;
    MobileMutationRunner *m_runner;
    PendingLoad<bool> m_detail;
    Json m_item = Json::object();
    std::vector<Json> m_states;
    std::vector<Json> m_contacts;
    std::vector<Json> m_followups;
    std::vector<Json> m_history;

    enum class Activity { none, loading, loaded, failed };
    Activity m_activity = Activity::none;
    Json m_activityData;
    QString m_activityFailure;
    std::exception_ptr m_activityError;
};
