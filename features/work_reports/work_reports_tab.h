#pragma once

#include "core/models/json.h"
#include "core/models/staff_mobile_module.h"
#include "core/presentation/app_context.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "core/presentation/section_screen.h"
#include "form_answers.h"
#include "route_map_item.h"
#include "work_reports_repository.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

/// One route card of the routes section.
struct RouteCardRow
{
    int position = 0;
    qint64 planId = 0;
    QString title;
    /// "3/5": the stop under way among all stops.
    QString progress;
    /// "{date} · {completed} de {count} paradas".
    QString dateLine;
    /// "{delivered} / {count} formularios · {state}".
    QString formsLine;
    [[nodiscard]] int key() const { return position; }
    static const RowRoles<RouteCardRow> &roles();
    bool operator==(const RouteCardRow &) const = default;
};

/// The route cards. Roles: `planId`, `title`, `progress`, `dateLine`, `formsLine`.
class RouteCardListModel : public VANTELIA_ROW_LIST_MODEL(RouteCardRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role { PlanIdRole = firstRole, TitleRole, ProgressRole, DateLineRole, FormsLineRole };
    using RowListModel::RowListModel;
};

/// Fixed texts of the routes section.
struct WorkReportsTabLabels
{
    Q_GADGET
    QML_VALUE_TYPE(workReportsTabLabels)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString empty MEMBER empty CONSTANT)
    Q_PROPERTY(QString refresh MEMBER refresh CONSTANT)
    Q_PROPERTY(QString retry MEMBER retry CONSTANT)
    Q_PROPERTY(QString freeReportTitle MEMBER freeReportTitle CONSTANT)
    Q_PROPERTY(QString freeReportSubtitle MEMBER freeReportSubtitle CONSTANT)

public:
    QString title = QStringLiteral("Partes y rutas");
    QString subtitle = QStringLiteral("Consulta tus rutas, paradas y formularios asignados.");
    QString empty = QStringLiteral("No tienes rutas asignadas para los próximos días.");
    QString refresh = QStringLiteral("Actualizar");
    QString retry = QStringLiteral("Reintentar");
    QString freeReportTitle = QStringLiteral("Registrar parte libre");
    QString freeReportSubtitle = QStringLiteral("Intervención no planificada, sin cliente ni ruta previa.");
};

/// What the route-execution screens share besides the app's context.
struct WorkReportsOptions
{
    /// The route map's tiles, shared by every map of the app; none: the map shows no tiles.
    std::shared_ptr<RouteTileSource> tiles;
    /// How attachments are read.
    FormPickers pickers;
};

/// View-model of the routes section of a "route_execution_v1" module: the staff member's routes
/// with their progress, each opening its route, and the way into a free report when the module
/// allows it. Every reload shows the spinner until its answer; returning from a route or a free
/// report reloads.
class WorkReportsTab : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home shell")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY routesChanged)
    /// Loaded without any route.
    Q_PROPERTY(bool empty READ empty NOTIFY routesChanged)
    Q_PROPERTY(RouteCardListModel *routes READ routes CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)
    Q_PROPERTY(WorkReportsTabLabels labels READ labels CONSTANT)
    /// The module allows reading templates and reports and sending a free report.
    Q_PROPERTY(bool canFreeReport READ canFreeReport NOTIFY rightsChanged)

public:
    WorkReportsTab(AppContext context, const SectionContext &section, WorkReportsOptions options = {},
                   QObject *parent = nullptr);
    ~WorkReportsTab() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_load.snapshot(); }
    [[nodiscard]] bool empty() const { return m_load.snapshot().showsContent() && m_routes->rowCount() == 0; }
    [[nodiscard]] RouteCardListModel *routes() const { return m_routes; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] static WorkReportsTabLabels labels() { return {}; }
    [[nodiscard]] bool canFreeReport() const;
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    [[nodiscard]] const QString &moduleKey() const { return m_moduleKey; }

    /// Loads the list again in place of the one shown; ends when that load ends.
    QCoro::Task<> reload();
    /// Opens the route of a card and reloads when it closes.
    QCoro::Task<> openRoute(qint64 planId);
    /// Opens a new free report and reloads when its page ends.
    QCoro::Task<> openFreeReport();

    /// "Reintentar" and "Actualizar".
    Q_INVOKABLE void retry();
    /// A tapped card; a route without an id does nothing.
    Q_INVOKABLE void openAt(int row);
    /// The free-report launcher card.
    Q_INVOKABLE void startFreeReport();

Q_SIGNALS:
    void routesChanged();
    void rightsChanged();

private:
    [[nodiscard]] bool allows(const QString &operation, const QString &method) const;

    AppContext m_context;
    SessionData m_session;
    QString m_moduleKey = QStringLiteral("work_reports");
    std::optional<StaffMobileModule> m_module;
    WorkReportsOptions m_options;
    WorkReportsRepository m_repository;
    ScreenTasks *m_tasks;
    RouteCardListModel *m_routes;
    PullToRefresh *m_refresher;
    PendingLoad<bool> m_load;
};
