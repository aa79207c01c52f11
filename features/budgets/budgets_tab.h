#pragma once

#include "core/presentation/app_context.h"
#include "core/presentation/choice_option.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "core/presentation/section_screen.h"
#include "core/services/budgets_repository.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

/// One card of the budgets section.
struct BudgetRow
{
    Budget budget;
    /// Place in the load: queued budgets have no id of their own.
    int position = 0;

    [[nodiscard]] QString key() const;
    static const RowRoles<BudgetRow> &roles();
    bool operator==(const BudgetRow &) const = default;
};

/// The cards of the budgets section. Roles: `title`, `pillLabel`, `pillColor`, `contactName`
/// (empty: no contact pill), `validUntil` (the day, empty: no date pill), `total` (money text),
/// `statusColor` (the icon's) and `pending` (a queued budget, which opens its local state).
class BudgetListModel : public VANTELIA_ROW_LIST_MODEL(BudgetRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role {
        TitleRole = firstRole,
        PillLabelRole,
        PillColorRole,
        ContactNameRole,
        ValidUntilRole,
        TotalRole,
        StatusColorRole,
        PendingRole
    };

    using RowListModel::RowListModel;
};

/// The section's fixed texts and colours.
struct BudgetsTabLabels
{
    Q_GADGET
    QML_VALUE_TYPE(budgetsTabLabels)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString searchLabel MEMBER searchLabel CONSTANT)
    Q_PROPERTY(QString failure MEMBER failure CONSTANT)
    Q_PROPERTY(QString newLabel MEMBER newLabel CONSTANT)
    Q_PROPERTY(QColor contactColor MEMBER contactColor CONSTANT)
    Q_PROPERTY(QColor dateColor MEMBER dateColor CONSTANT)
    Q_PROPERTY(QColor totalColor MEMBER totalColor CONSTANT)

public:
    QString title = QStringLiteral("Presupuestos");
    QString subtitle = QStringLiteral("Prepara propuestas y sigue su estado hasta la aceptación.");
    QString searchLabel = QStringLiteral("Buscar presupuestos");
    QString failure = QStringLiteral("No se pudieron cargar los presupuestos.");
    QString newLabel = QStringLiteral("Nuevo");
    QColor contactColor;
    QColor dateColor;
    QColor totalColor;
};

/// Opens the budget editor for a new budget (none) or a draft, and gives what it saved or
/// queued; none when it was left without saving.
using BudgetEditorOpener =
    std::function<QCoro::Task<std::optional<Budget>>(SessionData session, std::optional<Budget> budget)>;

/// View-model of the home shell's budgets section ("proposals"): the tenant's budgets with a
/// search and a status filter, the device copy and the queued creations while offline. A card
/// opens the budget's detail (or, queued, its local state). Loads when first shown, on pull,
/// on "Reintentar" and after the editor or the detail returned a budget.
class BudgetsTab : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home shell")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY budgetsChanged)
    Q_PROPERTY(BudgetListModel *budgets READ budgets CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)
    Q_PROPERTY(BudgetsTabLabels labels READ labels CONSTANT)
    /// The list shown came from the device copy; `savedAt` is the copy's time (or nothing).
    Q_PROPERTY(bool fromCache READ fromCache NOTIFY budgetsChanged)
    Q_PROPERTY(QVariant savedAt READ savedAt NOTIFY budgetsChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY filterChanged)
    Q_PROPERTY(QString filterKey READ filterKey NOTIFY filterChanged)
    /// The status chips.
    Q_PROPERTY(QVariantList filterOptions READ filterOptions CONSTANT)
    /// No budget matches: `emptyTitle` and `emptyMessage` say why.
    Q_PROPERTY(bool empty READ empty NOTIFY budgetsChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY budgetsChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY budgetsChanged)
    /// "Nuevo" is shown (the right to write budgets).
    Q_PROPERTY(bool canWrite READ canWrite NOTIFY rightsChanged)
    /// "Nuevo" can open the editor.
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY rightsChanged)

public:
    BudgetsTab(AppContext context, const SectionContext &section, BudgetEditorOpener editor = {},
               QObject *parent = nullptr);
    ~BudgetsTab() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_load.snapshot(); }
    [[nodiscard]] BudgetListModel *budgets() const { return m_budgets; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] static BudgetsTabLabels labels();
    [[nodiscard]] bool fromCache() const;
    [[nodiscard]] QVariant savedAt() const;
    [[nodiscard]] QString searchText() const { return m_search; }
    [[nodiscard]] QString filterKey() const { return m_filter; }
    [[nodiscard]] static QVariantList filterOptions();
    [[nodiscard]] bool empty() const;
    [[nodiscard]] QString emptyTitle() const;
    [[nodiscard]] QString emptyMessage() const;
    [[nodiscard]] bool canWrite() const;
    [[nodiscard]] bool canCreate() const { return canWrite() && bool(m_editor); }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    [[nodiscard]] const BudgetsRepository &repository() const { return m_repository; }

    /// Whether `budget` passes the search text and the status filter.
    [[nodiscard]] static bool matches(const Budget &budget, const QString &search, const QString &filter);

    /// Loads the list again in place of the load shown; ends when that load ends.
    QCoro::Task<> reload();
    /// The tapped card: a queued budget's local state, else the detail (awaited by tests).
    QCoro::Task<> open(int row);
    /// The editor for a new budget (none) or a draft; a budget it gives is shown at once, then
    /// the list reloads.
    QCoro::Task<> edit(std::optional<Budget> budget);

    /// "Reintentar".
    Q_INVOKABLE void retry();
    Q_INVOKABLE void setSearchText(const QString &text);
    /// The clear icon: the field and the search together.
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void selectFilter(const QString &key);
    Q_INVOKABLE void openAt(int row);
    /// "Nuevo".
    Q_INVOKABLE void create();

Q_SIGNALS:
    void budgetsChanged();
    void filterChanged();
    void rightsChanged();

private:
    void showRows();
    /// Puts a saved or queued budget into the list shown, in the place the reload gives it.
    void place(const Budget &saved);
    QCoro::Task<> openLocal(Budget budget);
    QCoro::Task<> openDetail(Budget budget);

    AppContext m_context;
    SessionData m_session;
    QPointer<SectionLink> m_link;
    BudgetsRepository m_repository;
    BudgetEditorOpener m_editor;
    ScreenTasks *m_tasks;
    BudgetListModel *m_budgets;
    PullToRefresh *m_refresher;
    PendingLoad<CachedCollectionLoad<Budget>> m_load;
    QString m_search;
    QString m_filter = QStringLiteral("all");
};
