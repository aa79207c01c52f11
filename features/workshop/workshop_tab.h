#pragma once

#include "core/models/json.h"
#include "core/models/staff_mobile_module.h"
#include "core/presentation/app_context.h"
#include "core/presentation/choice_option.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "core/presentation/section_screen.h"
#include "workshop_repository.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

/// One counter tile of the board: its label, the counter's text form as received ("0" when
/// missing) and the scope a tap selects.
struct WorkshopCounter
{
    Q_GADGET
    QML_VALUE_TYPE(workshopCounter)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString scope MEMBER scope)

public:
    QString label;
    QString value;
    QString scope;

    friend bool operator==(const WorkshopCounter &, const WorkshopCounter &) = default;
};

/// One order card of the board, its texts worked out once per load.
struct WorkshopOrderRow
{
    /// The row's "id" read as a whole number (0 without a usable one).
    qint64 orderId = 0;
    /// Place in the answer: ids need not be unique.
    int position = 0;
    QString title;
    QString subtitle;
    QString priorityLabel;
    /// The count as received + " piezas"; empty when it is not above 0.
    QString pendingParts;

    [[nodiscard]] int key() const { return position; }
    static const RowRoles<WorkshopOrderRow> &roles();
    bool operator==(const WorkshopOrderRow &) const = default;

    /// The card of one order row of the dashboard answer.
    [[nodiscard]] static WorkshopOrderRow fromJson(const Json &row, int position);
};

/// The board's order cards. Roles: `orderId`, `title`, `subtitle`, `priorityLabel`,
/// `pendingParts` (empty: nothing shown).
class WorkshopOrderListModel : public VANTELIA_ROW_LIST_MODEL(WorkshopOrderRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role { OrderIdRole = firstRole, TitleRole, SubtitleRole, PriorityLabelRole, PendingPartsRole };

    using RowListModel::RowListModel;
};

/// The board's fixed texts.
struct WorkshopTabLabels
{
    Q_GADGET
    QML_VALUE_TYPE(workshopTabLabels)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString failed MEMBER failed CONSTANT)
    Q_PROPERTY(QString newReception MEMBER newReception CONSTANT)
    Q_PROPERTY(QString searchHint MEMBER searchHint CONSTANT)
    Q_PROPERTY(QString emptyTitle MEMBER emptyTitle CONSTANT)
    Q_PROPERTY(QString emptyMessage MEMBER emptyMessage CONSTANT)

public:
    QString title = QStringLiteral("Taller");
    QString subtitle = QStringLiteral("Controla órdenes, piezas, entregas y actividad diaria.");
    QString failed = QStringLiteral("No se pudo cargar el tablero del taller.");
    QString newReception = QStringLiteral("Nueva recepción");
    QString searchHint = QStringLiteral("Matrícula, cliente o código");
    QString emptyTitle = QStringLiteral("No hay órdenes para este filtro");
    QString emptyMessage = QStringLiteral("Prueba con otra vista o registra una nueva recepción.");
};

/// View-model of the section of a "workshop_v1" module: counters, scope chips, a search and
/// one card per repair order. A scope or a submitted search reloads the board in place of the
/// one shown (which stays while the reload runs); a card opens the order, "Nueva recepción"
/// the reception, each when the module allows it, and the board reloads when they close.
class WorkshopTab : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home shell")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY boardChanged)
    Q_PROPERTY(WorkshopTabLabels labels READ labels CONSTANT)
    /// The six `WorkshopCounter`s.
    Q_PROPERTY(QVariantList counters READ counters NOTIFY boardChanged)
    /// The scope chips (`ChoiceOption`s).
    Q_PROPERTY(QVariantList scopes READ scopes CONSTANT)
    /// The scope shown ("active" at first).
    Q_PROPERTY(QString scope READ scope NOTIFY filterChanged)
    /// The search last submitted, trimmed.
    Q_PROPERTY(QString searchText READ searchText NOTIFY filterChanged)
    Q_PROPERTY(WorkshopOrderListModel *orders READ orders CONSTANT)
    /// Loaded without any order.
    Q_PROPERTY(bool empty READ empty NOTIFY boardChanged)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)
    /// "Nueva recepción" is shown.
    Q_PROPERTY(bool canCreateReception READ canCreateReception NOTIFY rightsChanged)
    /// A card opens its order.
    Q_PROPERTY(bool canOpenOrders READ canOpenOrders NOTIFY rightsChanged)

public:
    WorkshopTab(AppContext context, const SectionContext &section, QObject *parent = nullptr);
    ~WorkshopTab() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_board.snapshot(); }
    [[nodiscard]] static WorkshopTabLabels labels() { return {}; }
    [[nodiscard]] QVariantList counters() const;
    [[nodiscard]] static QVariantList scopes();
    [[nodiscard]] QString scope() const { return m_scope; }
    [[nodiscard]] QString searchText() const { return m_search; }
    [[nodiscard]] WorkshopOrderListModel *orders() const { return m_orders; }
    [[nodiscard]] bool empty() const { return m_board.snapshot().showsContent() && m_orders->rowCount() == 0; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] bool canCreateReception() const
    {
        return allows(QStringLiteral("create_reception"), QStringLiteral("POST"));
    }
    [[nodiscard]] bool canOpenOrders() const { return allows(QStringLiteral("order"), QStringLiteral("GET")); }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    [[nodiscard]] QString moduleKey() const { return m_moduleKey; }

    /// Loads the board again, with the scope and search shown, in place of the load shown;
    /// ends when that load ends.
    QCoro::Task<> reload();
    /// The order of the card at `row`, then a reload once it closes; nothing when not allowed.
    QCoro::Task<> openOrder(int row);
    /// The reception screen, then a reload once it closes, for any reason.
    QCoro::Task<> openReception();

    /// "Reintentar".
    Q_INVOKABLE void retry();
    /// A counter or a chip: another scope reloads, the same one does nothing.
    Q_INVOKABLE void changeScope(const QString &scope);
    /// The search field's submit: a different trimmed text reloads, anything else does nothing.
    Q_INVOKABLE void submitSearch(const QString &text);
    Q_INVOKABLE void openOrderAt(int row);
    /// "Nueva recepción".
    Q_INVOKABLE void newReception();

Q_SIGNALS:
    void boardChanged();
    void filterChanged();
    void rightsChanged();

private:
    [[nodiscard]] bool allows(const QString &operation, const QString &method) const;
    void show(const Json &data);

    AppContext m_context;
    SessionData m_session;
    QString m_moduleKey = QStringLiteral("taller_reparaciones");
    std::optional<StaffMobileModule> m_module;
    WorkshopRepository m_repository;
    ScreenTasks *m_tasks;
    WorkshopOrderListModel *m_orders;
    PullToRefresh *m_refresher;
    PendingLoad<bool> m_board;
    Json m_counters = Json::object();
    QString m_scope = QStringLiteral("active");
    QString m_search;
};
