#pragma once

#include "core/models/json.h"
#include "core/models/staff_mobile_module.h"
#include "core/presentation/app_context.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "work_reports_repository.h"
#include "work_reports_tab.h"
#include "work_reports_text.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

/// One stop card of a route.
struct StopRow
{
    int position = 0;
    QString number;
    QString title;
    /// Client, address and status, one a line.
    QString subtitle;
    int formCount = 0;
    /// "Debes completar …"; empty without forms.
    QString formsLine;
    [[nodiscard]] int key() const { return position; }
    static const RowRoles<StopRow> &roles();
    bool operator==(const StopRow &) const = default;
};

/// The stop cards. Roles: `number`, `title`, `subtitle`, `formCount`, `formsLine`.
class StopListModel : public VANTELIA_ROW_LIST_MODEL(StopRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role { NumberRole = firstRole, TitleRole, SubtitleRole, FormCountRole, FormsLineRole };
    using RowListModel::RowListModel;
};

/// The choice of a map application; closes with a `MapProvider`, or nothing when dismissed.
class MapProviderSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the route screen")
    /// { title, icon, provider } per row, in order.
    Q_PROPERTY(QVariantList providers READ providers CONSTANT)
    Q_PROPERTY(QString heading READ heading CONSTANT)

public:
    explicit MapProviderSheet(ModalHost *host, QObject *parent = nullptr) : QObject(parent), m_host(host) {}
    [[nodiscard]] static QUrl source();
    [[nodiscard]] static QVariantList providers();
    [[nodiscard]] static QString heading() { return QStringLiteral("Abrir ruta con"); }
    Q_INVOKABLE void choose(int provider);

private:
    QPointer<ModalHost> m_host;
};

/// Fixed texts of the route screen.
struct RouteDetailLabels
{
    Q_GADGET
    QML_VALUE_TYPE(routeDetailLabels)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString failed MEMBER failed CONSTANT)
    Q_PROPERTY(QString retry MEMBER retry CONSTANT)
    Q_PROPERTY(QString openRoute MEMBER openRoute CONSTANT)
    Q_PROPERTY(QString openStop MEMBER openStop CONSTANT)
    Q_PROPERTY(QString completeStop MEMBER completeStop CONSTANT)
    Q_PROPERTY(QString attribution MEMBER attribution CONSTANT)

public:
    QString title = QStringLiteral("Ruta asignada");
    QString failed = QStringLiteral("No se pudo abrir esta ruta.");
    QString retry = QStringLiteral("Reintentar");
    QString openRoute = QStringLiteral("Abrir ruta en Google Maps");
    QString openStop = QStringLiteral("Abrir destino en Google Maps");
    QString completeStop = QStringLiteral("Completar formularios de esta parada");
    QString attribution = QStringLiteral("© OpenStreetMap");
};

/// View-model of one route (a pushed page): its task, the map of its located stops, the stop
/// cards with their forms, the closing forms and the links that hand the route or one stop
/// to a map application. Returning from a forms screen reloads the route.
class RouteDetailScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the routes section")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY routeChanged)
    Q_PROPERTY(RouteDetailLabels labels READ labels CONSTANT)
    Q_PROPERTY(QString taskTitle READ taskTitle NOTIFY routeChanged)
    /// Shown untrimmed when not blank.
    Q_PROPERTY(QString notes READ notes NOTIFY routeChanged)
    Q_PROPERTY(bool showsNotes READ showsNotes NOTIFY routeChanged)
    /// The map is shown: at least one stop has coordinates.
    Q_PROPERTY(bool showsMap READ showsMap NOTIFY routeChanged)
    /// Located stops for the map: { lat, lng, color } (color invalid: the theme's primary).
    Q_PROPERTY(QVariantList mapStops READ mapStops NOTIFY routeChanged)
    /// "Mapa de la ruta con {n} paradas".
    Q_PROPERTY(QString mapName READ mapName NOTIFY routeChanged)
    Q_PROPERTY(QObject *tileSource READ tileSource CONSTANT)
    Q_PROPERTY(StopListModel *stops READ stops CONSTANT)
    Q_PROPERTY(bool showsClosing READ showsClosing NOTIFY routeChanged)
    /// "Completar al finalizar ({n})".
    Q_PROPERTY(QString closingLabel READ closingLabel NOTIFY routeChanged)

public:
    RouteDetailScreen(AppContext context, SessionData session, QString moduleKey, qint64 planId,
                      std::optional<StaffMobileModule> module, WorkReportsOptions options = {},
                      QObject *parent = nullptr);
    ~RouteDetailScreen() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_load.snapshot(); }
    [[nodiscard]] static RouteDetailLabels labels() { return {}; }
    [[nodiscard]] QString taskTitle() const;
    [[nodiscard]] QString notes() const;
    [[nodiscard]] bool showsNotes() const { return !notes().trimmed().isEmpty(); }
    [[nodiscard]] bool showsMap() const { return !m_mapStops.isEmpty(); }
    [[nodiscard]] QVariantList mapStops() const { return m_mapStops; }
    [[nodiscard]] QString mapName() const;
    [[nodiscard]] QObject *tileSource() const { return m_options.tiles.get(); }
    [[nodiscard]] StopListModel *stops() const { return m_stopRows; }
    [[nodiscard]] bool showsClosing() const { return !closingForms().empty(); }
    [[nodiscard]] QString closingLabel() const;
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    /// The forms of the stop at `position`, and the closing forms.
    [[nodiscard]] std::vector<Json> formsOfStop(int position) const;
    [[nodiscard]] std::vector<Json> closingForms() const;

    /// Loads the route again; ends when that load ends.
    QCoro::Task<> reload();
    /// The provider sheet, then the link through every located stop.
    QCoro::Task<> openRoute();
    /// The provider sheet, then the link to one stop.
    QCoro::Task<> openPoint(int position);
    /// A forms screen; the route reloads when it closes.
    QCoro::Task<> openForms(std::vector<Json> forms, QString title, QString hint);

    Q_INVOKABLE void retry();
    /// The app bar's back arrow.
    Q_INVOKABLE void goBack()
    {
        if (m_context.navigator)
            m_context.navigator->close(this);
    }
    Q_INVOKABLE void openRouteDirections();
    Q_INVOKABLE void openStopDirections(int position);
    Q_INVOKABLE void openStopForms(int position);
    Q_INVOKABLE void openClosingForms();

Q_SIGNALS:
    void routeChanged();

private:
    [[nodiscard]] QCoro::Task<std::optional<MapProvider>> chooseProvider();
    void show(const Json &data);

    AppContext m_context;
    SessionData m_session;
    QString m_moduleKey;
    qint64 m_planId;
    std::optional<StaffMobileModule> m_module;
    WorkReportsOptions m_options;
    WorkReportsRepository m_repository;
    ScreenTasks *m_tasks;
    StopListModel *m_stopRows;
    PendingLoad<bool> m_load;
    Json m_task = Json::object();
    std::vector<Json> m_stops;
    std::vector<Json> m_forms;
    QVariantList m_mapStops;
};
