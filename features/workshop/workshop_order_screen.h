#pragma once

#include "core/models/json.h"
#include "core/models/session_data.h"
#include "core/models/staff_mobile_module.h"
#include "core/network/submission_operation_id.h"
#include "core/presentation/app_context.h"
#include "core/presentation/mobile_mutation_runner.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "workshop_repository.h"

#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

/// One line of an order card: a label or title, the value or the line under it, and an
/// optional text at the right.
struct WorkshopLine
{
    Q_GADGET
    QML_VALUE_TYPE(workshopLine)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString trailing MEMBER trailing)

public:
    QString title;
    QString subtitle;
    QString trailing;

    friend bool operator==(const WorkshopLine &, const WorkshopLine &) = default;
};

/// The order screen's fixed texts.
struct WorkshopOrderLabels
{
    Q_GADGET
    QML_VALUE_TYPE(workshopOrderLabels)
    Q_PROPERTY(QString failed MEMBER failed CONSTANT)
    Q_PROPERTY(QString notFound MEMBER notFound CONSTANT)
    Q_PROPERTY(QString status MEMBER status CONSTANT)
    Q_PROPERTY(QString plan MEMBER plan CONSTANT)
    Q_PROPERTY(QString note MEMBER note CONSTANT)
    Q_PROPERTY(QString infoTitle MEMBER infoTitle CONSTANT)
    Q_PROPERTY(QString estimateTitle MEMBER estimateTitle CONSTANT)
    Q_PROPERTY(QString partsTitle MEMBER partsTitle CONSTANT)
    Q_PROPERTY(QString noParts MEMBER noParts CONSTANT)
    Q_PROPERTY(QString laborTitle MEMBER laborTitle CONSTANT)
    Q_PROPERTY(QString eventsTitle MEMBER eventsTitle CONSTANT)
    Q_PROPERTY(QString noEvents MEMBER noEvents CONSTANT)

public:
    QString failed = QStringLiteral("No se pudo cargar la orden del taller.");
    QString notFound = QStringLiteral("No se encontró la orden.");
    QString status = QStringLiteral("Estado");
    QString plan = QStringLiteral("Planificar");
    QString note = QStringLiteral("Nota");
    QString infoTitle = QStringLiteral("Información de recepción");
    QString estimateTitle = QStringLiteral("Presupuesto y cobro");
    QString partsTitle = QStringLiteral("Piezas");
    QString noParts = QStringLiteral("No hay piezas registradas.");
    QString laborTitle = QStringLiteral("Mano de obra");
    QString eventsTitle = QStringLiteral("Actividad reciente");
    QString noEvents = QStringLiteral("Sin actividad registrada.");
};

/// View-model of one repair order: header, reception information, estimate and payment, parts,
/// labour and recent activity, and the four changes (status, planning, note, part supply).
/// Changes run one at a time through the screen's runner and carry what the screen last saw of
/// the order, so the server can refuse a change to an order that moved on (409). An order in
/// "entregado" offers no change.
class WorkshopOrderScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the workshop board")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY orderChanged)
    Q_PROPERTY(WorkshopOrderLabels labels READ labels CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)
    /// The bar: the plate ("Orden" without one) once an order arrived, else "Orden de taller".
    Q_PROPERTY(QString barTitle READ barTitle NOTIFY orderChanged)
    /// The answer holds an order.
    Q_PROPERTY(bool hasOrder READ hasOrder NOTIFY orderChanged)
    /// A change runs: the progress bar shows and every change control is withheld.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString plate READ plate NOTIFY orderChanged)
    /// Client, " · ", vehicle.
    Q_PROPERTY(QString clientLine READ clientLine NOTIFY orderChanged)
    Q_PROPERTY(QString statusChip READ statusChip NOTIFY orderChanged)
    Q_PROPERTY(QString priorityChip READ priorityChip NOTIFY orderChanged)
    /// "Entrega " and the promised delivery; empty: no chip.
    Q_PROPERTY(QString deliveryChip READ deliveryChip NOTIFY orderChanged)
    Q_PROPERTY(bool showsStatusButton READ showsStatusButton NOTIFY controlsChanged)
    Q_PROPERTY(bool showsPlanButton READ showsPlanButton NOTIFY controlsChanged)
    Q_PROPERTY(bool showsNoteButton READ showsNoteButton NOTIFY controlsChanged)
    /// A part's tile shows a chevron and opens the supply sheet.
    Q_PROPERTY(bool partsTappable READ partsTappable NOTIFY controlsChanged)
    /// `WorkshopLine`s: label as title, value as subtitle.
    Q_PROPERTY(QVariantList infoLines READ infoLines NOTIFY orderChanged)
    /// The order has no estimate: `estimateSentence` stands for the pairs.
    Q_PROPERTY(bool estimateEmpty READ estimateEmpty NOTIFY orderChanged)
    Q_PROPERTY(QString estimateSentence READ estimateSentence NOTIFY orderChanged)
    Q_PROPERTY(QVariantList estimateLines READ estimateLines NOTIFY orderChanged)
    Q_PROPERTY(QVariantList parts READ parts NOTIFY orderChanged)
    /// Concept, minutes, and the rate at the right.
    Q_PROPERTY(QVariantList labor READ labor NOTIFY orderChanged)
    /// The first 12 events.
    Q_PROPERTY(QVariantList events READ events NOTIFY orderChanged)

public:
    WorkshopOrderScreen(AppContext context, SessionData session, QString moduleKey, qint64 orderId,
                        std::optional<StaffMobileModule> module, QObject *parent = nullptr);
    ~WorkshopOrderScreen() override;

    [[nodiscard]] static QUrl pageSource();
    static constexpr int eventLimit = 12;

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_detail.snapshot(); }
    [[nodiscard]] static WorkshopOrderLabels labels() { return {}; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] QString barTitle() const;
    [[nodiscard]] bool hasOrder() const { return !m_order.empty(); }
    [[nodiscard]] bool busy() const { return m_runner->busy(); }
    [[nodiscard]] QString plate() const;
    [[nodiscard]] QString clientLine() const;
    [[nodiscard]] QString statusChip() const;
    [[nodiscard]] QString priorityChip() const;
    [[nodiscard]] QString deliveryChip() const;
    [[nodiscard]] bool showsStatusButton() const;
    [[nodiscard]] bool showsPlanButton() const { return offers(QStringLiteral("update_planning")); }
    [[nodiscard]] bool showsNoteButton() const { return offers(QStringLiteral("add_note")); }
    [[nodiscard]] bool partsTappable() const { return offers(QStringLiteral("update_part_supply")); }
    [[nodiscard]] QVariantList infoLines() const;
    [[nodiscard]] bool estimateEmpty() const { return m_estimate.empty(); }
    [[nodiscard]] QString estimateSentence() const;
    [[nodiscard]] QVariantList estimateLines() const;
    [[nodiscard]] QVariantList parts() const;
    [[nodiscard]] QVariantList labor() const;
    [[nodiscard]] QVariantList events() const;
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    [[nodiscard]] MobileMutationRunner *runner() const { return m_runner; }
    /// The order object shown (empty before the first answer and when there is none).
    [[nodiscard]] const Json &order() const { return m_order; }
    /// The final status: exact, case-sensitive, untrimmed.
    [[nodiscard]] bool isFinal() const;

    /// Loads the order again in place of the one shown; ends when that load ends.
    QCoro::Task<> reload();
    /// The four changes: their sheet or dialog, then the request, then a reload.
    QCoro::Task<> updateStatus();
    QCoro::Task<> updatePlanning();
    QCoro::Task<> addNote();
    QCoro::Task<> updatePart(int index);

    /// The refresh icon and "Reintentar".
    Q_INVOKABLE void refresh();
    /// "Estado", "Planificar", "Nota" and a part's tile.
    Q_INVOKABLE void changeStatus();
    Q_INVOKABLE void plan();
    Q_INVOKABLE void note();
    Q_INVOKABLE void changePart(int index);
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void orderChanged();
    void busyChanged();
    void controlsChanged();

private:
    [[nodiscard]] bool allows(const QString &operation) const;
    /// The control of `operation` is shown: allowed, not final and no change running.
    [[nodiscard]] bool offers(const QString &operation) const;
    /// Runs the change, then reloads when it ran or was refused; a failure shows its text.
    QCoro::Task<> change(std::function<QCoro::Task<Json>()> action);
    void show(const Json &data);
    void launch(std::function<QCoro::Task<>()> start);

    AppContext m_context;
    SessionData m_session;
    QString m_moduleKey;
    qint64 m_orderId;
    std::optional<StaffMobileModule> m_module;
    WorkshopRepository m_repository;
    SubmissionOperationId m_noteSubmission;
    ScreenTasks *m_tasks;
    MobileMutationRunner *m_runner;
    PullToRefresh *m_refresher;
    PendingLoad<bool> m_detail;
    Json m_order = Json::object();
    Json m_estimate = Json::object();
    std::vector<Json> m_parts;
    std::vector<Json> m_labor;
    std::vector<Json> m_events;
    std::vector<Json> m_users;
    std::vector<WorkshopOption> m_statuses;
    std::vector<WorkshopOption> m_supplyStatuses;
};
