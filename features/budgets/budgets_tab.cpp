/*
 * Keeps the list of budgets: it loads the collection, narrows it by search and status, opens the
 * tapped budget and brings the list up to date afterwards. m_load holds the whole collection,
 * while m_budgets holds just the rows that pass the filter and is rebuilt by showRows() whenever
 * either changes. A tap runs through open() to the local or the detail sheet; a draft that comes
 * back goes on to the editor, another budget leads to a reload. The write right is read from the
 * section link when needed, not stored.
 */
#include "budgets_tab.h"
#include "qml_pages/vantelia_budgets.h"

#include "budget_detail_sheet.h"
#include "budget_texts.h"
#include "core/presentation/money_text.h"
#include "core/theme/status_colors.h"

#include <algorithm>

// --- BudgetRow

QString BudgetRow::key() const
{
    // Queued budgets are keyed by place and the others by id. The prefixes keep the two apart:
    // "queued:7" and "budget:7" can stand in one list.
    return budget.localState ? QStringLiteral("queued:") + QString::number(position)
                             : QStringLiteral("budget:") + QString::number(budget.id);
}

const RowRoles<BudgetRow> &BudgetRow::roles()
{
    // Wraps a reader of Budget into a role function that takes the row and boxes the result, so
    // readers may return text, colour or bool alike.
    const auto of = [](auto read) {
        return [read](const BudgetRow &row) { return QVariant::fromValue(read(row.budget)); };
    };
    static const RowRoles<BudgetRow> table{
        {"title", of([](const Budget &b) { return b.title; })},
        {"pillLabel", of([](const Budget &b) { return budget_texts::pillLabel(b); })},
        {"pillColor", of([](const Budget &b) { return budget_texts::pillColor(b); })},
        {"contactName", of([](const Budget &b) { return b.contactName(); })},
        {"validUntil", of([](const Budget &b) { return b.validUntil ? dayText(*b.validUntil) : QString(); })},
        {"total", of([](const Budget &b) { return budget_texts::money(b.total, b.currency); })},
        {"statusColor", of([](const Budget &b) { return budget_texts::statusColor(b.status); })},
        {"pending", of([](const Budget &b) { return b.localState.has_value(); })},
    };
    return table;
}

// --- BudgetsTab

BudgetsTab::BudgetsTab(AppContext context, const SectionContext &section, BudgetEditorOpener editor,
                       QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(section.session), m_link(section.link),
      m_repository(m_context.secureStorage, m_context.clock), m_editor(std::move(editor)),
      m_tasks(new ScreenTasks(this)), m_budgets(new BudgetListModel(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    // The shell changes the rights in place (offline mode, a new profile).
    if (m_link)
        connect(m_link, &SectionLink::argumentsChanged, this, &BudgetsTab::rightsChanged);
    m_tasks->launch([this] { return reload(); });
}

BudgetsTab::~BudgetsTab() = default;

QUrl BudgetsTab::pageSource()
{
    return qml_pages::budgets::BudgetsTabPage();
}

BudgetsTabLabels BudgetsTab::labels()
{
    BudgetsTabLabels labels;
    labels.contactColor = status_colors::blue();
    labels.dateColor = status_colors::amber();
    labels.totalColor = status_colors::green();
    return labels;
}

bool BudgetsTab::canWrite() const
{
    // Without a link there is no right to write.
    return m_link && m_link->flag(QStringLiteral("canWrite"));
}

bool BudgetsTab::fromCache() const
{
    return m_load.value() && m_load.value()->fromCache;
}

QVariant BudgetsTab::savedAt() const
{
    // No load and a load without a time both give an invalid QVariant, which QML sees as
    // undefined.
    if (!m_load.value() || !m_load.value()->savedAt)
        return {};
    return QVariant::fromValue(*m_load.value()->savedAt);
}

QVariantList BudgetsTab::filterOptions()
{
    // Apart from "all", the keys are compared with the lower-cased status in matches(), so they
    // must be the exact codes in lower case.
    return choiceOptionList({{QStringLiteral("all"), QStringLiteral("Todos"), {}},
                             {QStringLiteral("draft"), QStringLiteral("Borradores"), {}},
                             {QStringLiteral("sent"), QStringLiteral("Enviados"), {}},
                             {QStringLiteral("accepted"), QStringLiteral("Aceptados"), {}},
                             {QStringLiteral("rejected"), QStringLiteral("Rechazados"), {}}});
}

bool BudgetsTab::matches(const Budget &budget, const QString &search, const QString &filter)
{
    const QString q = search.trimmed().toLower();
    // Title and contact are searched as one text, so a search may span both: "web ana" finds the
    // title "Web" of contact "Ana".
    if (!q.isEmpty() && !(budget.title + QLatin1Char(' ') + budget.contactName()).toLower().contains(q))
        return false;
    return filter == QLatin1String("all") || budget.status.toLower() == filter;
}

bool BudgetsTab::empty() const
{
    // The snapshot is asked first, so that having no rows while no content is shown does not pass
    // for an empty list.
    return m_load.snapshot().showsContent() && m_budgets->rowCount() == 0;
}

QString BudgetsTab::emptyTitle() const
{
    // Tells a collection without budgets from one whose budgets are all hidden by the search or
    // filter.
    const bool none = !m_load.value() || m_load.value()->items.empty();
    return none ? QStringLiteral("Aún no hay presupuestos") : QStringLiteral("Sin resultados");
}

QString BudgetsTab::emptyMessage() const
{
    const bool none = !m_load.value() || m_load.value()->items.empty();
    return none ? QStringLiteral("Crea el primero para empezar a trabajar.")
                : QStringLiteral("Prueba con otro estado o término de búsqueda.");
}

void BudgetsTab::showRows()
{
    std::vector<BudgetRow> rows;
    if (m_load.value()) {
        int position = 0;
        for (const Budget &budget : m_load.value()->items) {
            // The position counts hidden budgets too, so a queued row keeps its key while the
            // filter changes: with the second of three hidden, the others keep positions 0 and 2.
            if (matches(budget, m_search, m_filter))
                rows.push_back({budget, position});
            ++position;
        }
    }
    m_budgets->setRows(std::move(rows));
    Q_EMIT budgetsChanged();
}

QCoro::Task<> BudgetsTab::reload()
{
    const QPointer<BudgetsTab> self(this);
    // A later reload or place() takes a newer ticket, after which this one's answer is dropped
    // below.
    const auto ticket = m_load.begin();
    Q_EMIT budgetsChanged();
    std::optional<CachedCollectionLoad<Budget>> loaded;
    try {
        auto task = m_repository.load(m_session);
        loaded = co_await std::move(task);
    } catch (...) {
        // Every failure reads the same here, with "Reintentar".
    }
    if (!self || !m_load.isCurrent(ticket))
        co_return;
    if (loaded)
        m_load.finish(ticket, std::move(*loaded));
    else
        m_load.fail(ticket, QString());
    showRows();
}

void BudgetsTab::retry()
{
    m_tasks->launch([this] { return reload(); });
}

void BudgetsTab::setSearchText(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    Q_EMIT filterChanged();
    showRows();
}

void BudgetsTab::clearSearch()
{
    setSearchText(QString());
}

void BudgetsTab::selectFilter(const QString &key)
{
    if (key == m_filter)
        return;
    m_filter = key;
    Q_EMIT filterChanged();
    showRows();
}

void BudgetsTab::openAt(int row)
{
    m_tasks->launch([this, row] { return open(row); });
}

void BudgetsTab::create()
{
    if (!canCreate())
        return;
    m_tasks->launch([this] { return edit(std::nullopt); });
}

QCoro::Task<> BudgetsTab::open(int row)
{
    // The task may run after the list was rebuilt, so the row is checked against the list as it is
    // now.
    if (row < 0 || row >= m_budgets->rowCount())
        co_return;
    // Copied, since a reload can replace the rows while the sheet is open.
    Budget tapped = m_budgets->rowAt(row).budget;
    if (tapped.localState)
        co_await openLocal(std::move(tapped));
    else
        co_await openDetail(std::move(tapped));
}

QCoro::Task<> BudgetsTab::openLocal(Budget budget)
{
    // The clock is dereferenced for the local state's description, so it is required as well as
    // the host.
    if (!m_context.sheets || !m_context.clock)
        co_return;
    auto *sheet = new BudgetLocalSheet(budget, *m_context.clock);
    auto shown = m_context.sheets->showForResult({BudgetLocalSheet::source(), sheet});
    co_await std::move(shown);
}

QCoro::Task<> BudgetsTab::openDetail(Budget budget)
{
    if (!m_context.sheets)
        co_return;
    const QPointer<BudgetsTab> self(this);
    const bool write = canWrite();
    // One right grants both sending and editing, as it stands at opening; the last flag selects
    // the fixed failure text with a retry. The request's model is a BudgetDetailSheet, which the
    // cast below depends on.
    ModalRequest request = BudgetDetailSheet::request(m_context, m_session, budget.id, {write, write, false});
    // The list shows what the tenant holds, also after a send whose answer never came.
    connect(static_cast<BudgetDetailSheet *>(request.model), &BudgetDetailSheet::sendFailed, this,
            [this] { m_tasks->launch([this] { return reload(); }); });
    auto shown = m_context.sheets->show<Budget>(std::move(request));
    const std::optional<Budget> returned = co_await std::move(shown);
    if (!self || !returned)
        co_return;
    // A draft comes back from the sheet's edit action, so it goes to the editor; any other status
    // means a send changed the budget, so the list is loaded again.
    if (budget_texts::hasStatus(*returned, QStringLiteral("draft")))
        co_await edit(*returned);
    else
        co_await reload();
}

QCoro::Task<> BudgetsTab::edit(std::optional<Budget> budget)
{
    const QPointer<BudgetsTab> self(this);
    if (!m_editor) {
        // Until the editor is there, a draft handed back is at least shown as it now stands.
        if (budget)
            co_await reload();
        co_return;
    }
    auto opened = m_editor(m_session, std::move(budget));
    const std::optional<Budget> saved = co_await std::move(opened);
    // An editor closed without saving leaves the list untouched.
    if (!self || !saved)
        co_return;
    // Shown at once: offline the reload takes its retries before the device copy stands in.
    place(*saved);
    co_await reload();
}

void BudgetsTab::place(const Budget &saved)
{
    // With nothing loaded there is no list to put it in; the reload that follows in edit() brings
    // it.
    if (!m_load.value())
        return;
    CachedCollectionLoad<Budget> shown = *m_load.value();
    std::vector<Budget> &items = shown.items;
    // Queued creations lead, oldest first, as the reload lists them.
    auto firstListed = std::find_if(items.begin(), items.end(), [](const Budget &b) { return !b.localState; });
    // With queued A and B before listed 5 and 3, a new queued budget goes between B and 5. A saved
    // 3 replaces the old one where it stands, and an unknown 9 is inserted before 5. The search
    // for the id starts after the leading queued entries, so those are not compared.
    if (saved.localState) {
        items.insert(firstListed, saved);
    } else {
        auto same = std::find_if(firstListed, items.end(), [&](const Budget &b) { return b.id == saved.id; });
        if (same != items.end())
            *same = saved;
        else
            items.insert(firstListed, saved);
    }
    // Finishing under a new ticket also outdates a reload still running, whose older answer would
    // otherwise overwrite the saved budget.
    const auto ticket = m_load.begin();
    m_load.finish(ticket, std::move(shown));
    showRows();
}
