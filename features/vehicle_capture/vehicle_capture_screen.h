#pragma once

#include "core/models/json.h"
#include "core/models/staff_mobile_module.h"
#include "core/presentation/app_context.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "core/presentation/section_screen.h"
#include "vehicle_capture_repository.h"

#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

/// One capture card, its texts worked out once per load.
struct VehicleCardRow
{
    /// The row's "id" read with the module's integer reading.
    qint64 captureId = 0;
    /// Place in the answer: ids need not be unique.
    int position = 0;
    /// "vehiculo" trimmed, or "Vehículo sin identificar".
    QString title;
    /// Plate and owner, each when not blank, joined by " · ".
    QString subtitle;
    /// "estado_label", else "estado"; empty: no tag.
    QString tag;
    /// The state code ("estado" as text), for its colour.
    QString state;
    /// "semaforo" as text.
    QString light;
    /// "comercial" trimmed.
    QString salesperson;

    [[nodiscard]] int key() const { return position; }
    static const RowRoles<VehicleCardRow> &roles();
    bool operator==(const VehicleCardRow &) const = default;

    [[nodiscard]] static VehicleCardRow fromJson(const Json &row, int position);
};

/// Capture cards of the table or of one kanban column. Roles: `captureId`, `title`,
/// `subtitle`, `tag`, `state`, `light`, `salesperson`.
class VehicleCardListModel : public VANTELIA_ROW_LIST_MODEL(VehicleCardRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role {
        CaptureIdRole = firstRole,
        TitleRole,
        SubtitleRole,
        TagRole,
        StateRole,
        LightRole,
        SalespersonRole
    };

    using RowListModel::RowListModel;
};

/// One kanban column: its state, head, count badge and its own cards.
struct VehicleColumnRow
{
    int position = 0;
    /// The column's "value" as text (the state its cards hold).
    QString value;
    /// "label", else "value".
    QString title;
    /// "count" as received, else the number of its cards.
    QString countText;
    VehicleCardListModel *cards = nullptr;

    [[nodiscard]] int key() const { return position; }
    static const RowRoles<VehicleColumnRow> &roles();
    bool operator==(const VehicleColumnRow &) const = default;
};

/// The kanban's columns. Roles: `value`, `title`, `countText`, `cards` (a `VehicleCardListModel`).
class VehicleColumnListModel : public VANTELIA_ROW_LIST_MODEL(VehicleColumnRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role { ValueRole = firstRole, TitleRole, CountTextRole, CardsRole };

    using RowListModel::RowListModel;
};

/// The board's fixed texts.
struct VehicleCaptureLabels
{
    Q_GADGET
    QML_VALUE_TYPE(vehicleCaptureLabels)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString failed MEMBER failed CONSTANT)
    Q_PROPERTY(QString add MEMBER add CONSTANT)
    Q_PROPERTY(QString searchHint MEMBER searchHint CONSTANT)
    Q_PROPERTY(QString visible MEMBER visible CONSTANT)
    Q_PROPERTY(QString active MEMBER active CONSTANT)
    Q_PROPERTY(QString fresh MEMBER fresh CONSTANT)
    Q_PROPERTY(QString columnEmpty MEMBER columnEmpty CONSTANT)
    Q_PROPERTY(QString emptyTitle MEMBER emptyTitle CONSTANT)
    Q_PROPERTY(QString emptyMessage MEMBER emptyMessage CONSTANT)

public:
    QString title = QStringLiteral("Captación de vehículos");
    QString subtitle = QStringLiteral("Sigue cada oportunidad desde el móvil.");
    QString failed = QStringLiteral("No se pudo cargar la captación de vehículos.");
    QString add = QStringLiteral("Nueva captación");
    QString searchHint = QStringLiteral("Matrícula, propietario, marca o modelo");
    QString visible = QStringLiteral("Visibles");
    QString active = QStringLiteral("Activas");
    QString fresh = QStringLiteral("Nuevas");
    QString columnEmpty = QStringLiteral("Sin captaciones");
    QString emptyTitle = QStringLiteral("No hay captaciones");
    QString emptyMessage = QStringLiteral("Cambia la búsqueda o registra una nueva captación.");
};

/// View-model of the section of a "vehicle_capture_v1" module: three summary figures, a search,
/// and the captures as a kanban (one column per state the answer lists) or as a table. Only a
/// submitted, different search, a pull, "Reintentar" and the return from the form or a record
/// reload the board, which stays on screen while the reload runs; the view switch never does.
/// A card opens its record when the module allows detail GET; the add button shows when it
/// allows new_schema GET and create POST.
class VehicleCaptureScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home shell")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY boardChanged)
    Q_PROPERTY(VehicleCaptureLabels labels READ labels CONSTANT)
    /// "kanban" or "tabla".
    Q_PROPERTY(QString viewMode READ viewMode NOTIFY viewModeChanged)
    /// The two segments (`ChoiceOption`s).
    Q_PROPERTY(QVariantList viewOptions READ viewOptions CONSTANT)
    /// The search last submitted, trimmed.
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchChanged)
    /// "total" as received ("0" when missing).
    Q_PROPERTY(QString visibleCount READ visibleCount NOTIFY boardChanged)
    /// Every state count but archived and released.
    Q_PROPERTY(QString activeCount READ activeCount NOTIFY boardChanged)
    /// "counts"."nueva" as received ("0" when missing).
    Q_PROPERTY(QString newCount READ newCount NOTIFY boardChanged)
    Q_PROPERTY(VehicleColumnListModel *columns READ columns CONSTANT)
    /// Every row, for the table.
    Q_PROPERTY(VehicleCardListModel *rows READ rows CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)
    /// The add button is shown.
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY rightsChanged)
    /// A card opens its record.
    Q_PROPERTY(bool canOpen READ canOpen NOTIFY rightsChanged)

public:
    VehicleCaptureScreen(AppContext context, const SectionContext &section, QObject *parent = nullptr);
    ~VehicleCaptureScreen() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_board.snapshot(); }
    [[nodiscard]] static VehicleCaptureLabels labels() { return {}; }
    [[nodiscard]] QString viewMode() const { return m_viewMode; }
    [[nodiscard]] static QVariantList viewOptions();
    [[nodiscard]] QString searchText() const { return m_search; }
    [[nodiscard]] QString visibleCount() const { return m_visible; }
    [[nodiscard]] QString activeCount() const { return m_active; }
    [[nodiscard]] QString newCount() const { return m_new; }
    [[nodiscard]] VehicleColumnListModel *columns() const { return m_columns; }
    [[nodiscard]] VehicleCardListModel *rows() const { return m_rows; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] bool canCreate() const;
    [[nodiscard]] bool canOpen() const;
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    [[nodiscard]] QString moduleKey() const { return m_moduleKey; }

    /// The board's answer as the screen shows it: summary, table rows and kanban columns, the
    /// rows grouped in one pass. Public for the bench.
    void show(const Json &data);

    /// Loads the board again with the current search in place of the load shown; ends when
    /// that load ends.
    QCoro::Task<> reload();
    /// The record of the capture with `captureId`, then a reload once it closes; nothing when
    /// detail GET is not allowed.
    QCoro::Task<> openDetail(qint64 captureId);
    /// The creation form, then a reload once it closes, for any reason.
    QCoro::Task<> create();

    /// "Reintentar".
    Q_INVOKABLE void retry();
    /// The search field's submit: a different trimmed text reloads, anything else does nothing.
    Q_INVOKABLE void submitSearch(const QString &text);
    /// The view switch; never reloads.
    Q_INVOKABLE void setViewMode(const QString &mode);
    /// A card's tap.
    Q_INVOKABLE void openCapture(qint64 captureId);
    /// The add button.
    Q_INVOKABLE void add();

Q_SIGNALS:
    void boardChanged();
    void viewModeChanged();
    void searchChanged();
    void rightsChanged();

private:
    [[nodiscard]] bool allows(const QString &operation, const QString &method) const;

    AppContext m_context;
    SessionData m_session;
    QString m_moduleKey = QStringLiteral("captacion_vehiculos");
    std::optional<StaffMobileModule> m_module;
    VehicleCaptureRepository m_repository;
    ScreenTasks *m_tasks;
    VehicleColumnListModel *m_columns;
    VehicleCardListModel *m_rows;
    /// One card list per column place, kept across reloads so a column keeps its delegates.
    std::vector<VehicleCardListModel *> m_columnCards;
    PullToRefresh *m_refresher;
    PendingLoad<bool> m_board;
    QString m_viewMode = QStringLiteral("kanban");
    QString m_search;
    QString m_visible = QStringLiteral("0");
    QString m_active = QStringLiteral("0");
    QString m_new = QStringLiteral("0");
};
