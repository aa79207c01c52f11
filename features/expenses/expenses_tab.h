#pragma once

#include "core/domain/expenses_repository.h"
#include "core/presentation/app_context.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "core/presentation/section_screen.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>
#include <set>
#include <vector>

/// One card of the expenses section.
struct ExpenseRow
{
    /// Place in the server's list (ids need not be unique).
    int position = 0;
    QString title;
    /// Category, " · " and the date label.
    QString subtitle;
    /// Money text of the expense's own amount.
    QString amount;

    [[nodiscard]] int key() const { return position; }
    static const RowRoles<ExpenseRow> &roles();
    bool operator==(const ExpenseRow &) const = default;
};

/// The cards of the expenses section. Roles: `title`, `subtitle`, `amount`.
class ExpenseListModel : public VANTELIA_ROW_LIST_MODEL(ExpenseRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role { TitleRole = firstRole, SubtitleRole, AmountRole };

    using RowListModel::RowListModel;
};

/// The section's fixed texts and its colour.
struct ExpensesTabLabels
{
    Q_GADGET
    QML_VALUE_TYPE(expensesTabLabels)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString searchLabel MEMBER searchLabel CONSTANT)
    Q_PROPERTY(QString failure MEMBER failure CONSTANT)
    Q_PROPERTY(QString newLabel MEMBER newLabel CONSTANT)
    Q_PROPERTY(QString deleteLabel MEMBER deleteLabel CONSTANT)
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT)

public:
    QString title = QStringLiteral("Gastos");
    QString subtitle = QStringLiteral("Registra costes y consulta su impacto en la operación.");
    QString searchLabel = QStringLiteral("Buscar gastos");
    QString failure = QStringLiteral("No se pudieron cargar los gastos.");
    QString newLabel = QStringLiteral("Nuevo");
    QString deleteLabel = QStringLiteral("Eliminar");
    QColor accent;
};

/// The question asked before an expense is deleted: "Eliminar" answers yes, "Cancelar" and
/// dismissing answer no.
class ExpenseDeleteDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the expenses section")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    ExpenseDeleteDialog(const QString &expenseTitle, ModalHost *host, QObject *parent = nullptr);

    [[nodiscard]] static QUrl source();
    [[nodiscard]] static QString title() { return QStringLiteral("Eliminar gasto"); }
    [[nodiscard]] QString text() const { return m_text; }

    Q_INVOKABLE void answer(bool confirmed);

private:
    QString m_text;
    QPointer<ModalHost> m_host;
};

/// View-model of the home shell's expenses section ("expenses"): the tenant's expenses with a
/// search and category chips, online only. A card opens its detail sheet, which may lead to the
/// composer; "Nuevo" opens the composer empty. Loads when first shown, on pull, on "Reintentar",
/// after a confirmed deletion and after the composer saved.
class ExpensesTab : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home shell")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY expensesChanged)
    Q_PROPERTY(ExpenseListModel *expenses READ expenses CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)
    Q_PROPERTY(ExpensesTabLabels labels READ labels CONSTANT)
    Q_PROPERTY(QString searchText READ searchText NOTIFY filterChanged)
    Q_PROPERTY(QString filterKey READ filterKey NOTIFY filterChanged)
    /// "Todos" and one chip per category of the load; empty: no chips.
    Q_PROPERTY(QVariantList filterOptions READ filterOptions NOTIFY expensesChanged)
    /// No expense is shown: `emptyTitle` and `emptyMessage` say why.
    Q_PROPERTY(bool empty READ empty NOTIFY expensesChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY expensesChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY expensesChanged)
    /// "Nuevo" is shown.
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY rightsChanged)
    /// The detail offers "Editar gasto".
    Q_PROPERTY(bool canUpdate READ canUpdate NOTIFY rightsChanged)
    /// Each card has its delete icon.
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY rightsChanged)

public:
    ExpensesTab(AppContext context, const SectionContext &section, QObject *parent = nullptr);
    ~ExpensesTab() override;

    [[nodiscard]] static QUrl pageSource();
    [[nodiscard]] static ExpensesTabLabels labels();

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_load.snapshot(); }
    [[nodiscard]] ExpenseListModel *expenses() const { return m_expenses; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] QString searchText() const { return m_search; }
    [[nodiscard]] QString filterKey() const { return m_filter; }
    [[nodiscard]] QVariantList filterOptions() const;
    [[nodiscard]] bool empty() const;
    [[nodiscard]] QString emptyTitle() const;
    [[nodiscard]] QString emptyMessage() const;
    [[nodiscard]] bool canCreate() const;
    [[nodiscard]] bool canUpdate() const;
    [[nodiscard]] bool canDelete() const;
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }
    /// The categories of the load in order, each once, blank ones left out.
    [[nodiscard]] const QStringList &categories() const { return m_categories; }
    /// The expense behind a visible row; none for a row that is not there.
    [[nodiscard]] std::optional<Expense> expenseAt(int row) const;

    /// Whether an expense passes the search text and the category filter.
    [[nodiscard]] static bool matches(const Expense &expense, const QString &search, const QString &filter);

    /// Loads the list again in place of the load shown; ends when that load ends.
    QCoro::Task<> reload();
    /// The detail sheet of a visible row; the composer when it closes with the expense.
    QCoro::Task<> open(int row);
    /// The composer for an expense or a new one (none); reloads when it saved.
    QCoro::Task<> edit(std::optional<Expense> expense);
    /// Asks, then deletes the expense of a visible row and reloads. A row whose deletion runs
    /// ignores a second start.
    QCoro::Task<> remove(int row);

    /// "Reintentar".
    Q_INVOKABLE void retry();
    Q_INVOKABLE void setSearchText(const QString &text);
    /// The clear icon: the field and the search together.
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void selectFilter(const QString &key);
    Q_INVOKABLE void openAt(int row);
    /// "Nuevo".
    Q_INVOKABLE void create();
    /// A card's delete icon.
    Q_INVOKABLE void deleteAt(int row);

Q_SIGNALS:
    void expensesChanged();
    void filterChanged();
    void rightsChanged();

private:
    void collectCategories();
    void showRows();
    [[nodiscard]] bool loadedNone() const;

    AppContext m_context;
    SessionData m_session;
    QPointer<SectionLink> m_link;
    ExpensesRepository m_repository;
    ScreenTasks *m_tasks;
    ExpenseListModel *m_expenses;
    PullToRefresh *m_refresher;
    PendingLoad<std::vector<Expense>> m_load;
    QStringList m_categories;
    QString m_search;
    QString m_filter = QStringLiteral("all");
    /// Ids whose deletion runs, from the question to the reload after it.
    std::set<qint64> m_deleting;
};
