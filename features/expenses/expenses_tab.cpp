/*
 * Shows the loaded expenses as filtered cards and runs opening, composing and deleting on them.
 * The list in m_load is the source: a finished load rebuilds categories and rows, while a new
 * search or filter rebuilds the rows alone, without a request. Each row carries its place in that
 * list, and actions find their expense through it. They run as coroutines that show a sheet or
 * dialog, wait for the answer and reload after a save or deletion. The tab may vanish during such
 * a wait, so a QPointer is checked before its members are used again.
 */
#include "expenses_tab.h"
#include "qml_pages/vantelia_expenses.h"

#include "core/presentation/choice_option.h"
#include "core/presentation/money_text.h"
#include "core/theme/status_colors.h"
#include "expense_composer_sheet.h"
#include "expense_detail_sheet.h"

// --- ExpenseRow

const RowRoles<ExpenseRow> &ExpenseRow::roles()
{
    static const RowRoles<ExpenseRow> table{
        fieldRole("title", &ExpenseRow::title),
        fieldRole("subtitle", &ExpenseRow::subtitle),
        fieldRole("amount", &ExpenseRow::amount),
    };
    return table;
}

// --- ExpenseDeleteDialog

ExpenseDeleteDialog::ExpenseDeleteDialog(const QString &expenseTitle, ModalHost *host, QObject *parent)
    : QObject(parent), m_text(QStringLiteral("Eliminar “") + expenseTitle + QStringLiteral("”?")),
      m_host(host)
{}

QUrl ExpenseDeleteDialog::source()
{
    return qml_pages::expenses::ExpenseDeleteDialogPage();
}

void ExpenseDeleteDialog::answer(bool confirmed)
{
    // The answer must be a bool, since remove() waits for show<bool>. The host is held weakly and
    // may already be gone.
    if (m_host)
        m_host->close(this, std::any(confirmed));
}

// --- ExpensesTab

ExpensesTab::ExpensesTab(AppContext context, const SectionContext &section, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(section.session), m_link(section.link),
      m_tasks(new ScreenTasks(this)), m_expenses(new ExpenseListModel(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    // The shell changes the rights in place (offline mode, a new profile).
    if (m_link)
        connect(m_link, &SectionLink::argumentsChanged, this, &ExpensesTab::rightsChanged);
    m_tasks->launch([this] { return reload(); });
}

ExpensesTab::~ExpensesTab() = default;

QUrl ExpensesTab::pageSource()
{
    return qml_pages::expenses::ExpensesTabPage();
}

ExpensesTabLabels ExpensesTab::labels()
{
    ExpensesTabLabels labels;
    labels.accent = status_colors::red();
    return labels;
}

bool ExpensesTab::canCreate() const
{
    // Without a link the answer is no, as it is for the other two rights.
    return m_link && m_link->flag(QStringLiteral("canCreate"));
}

bool ExpensesTab::canUpdate() const
{
    return m_link && m_link->flag(QStringLiteral("canUpdate"));
}

bool ExpensesTab::canDelete() const
{
    return m_link && m_link->flag(QStringLiteral("canDelete"));
}

QVariantList ExpensesTab::filterOptions() const
{
    if (m_categories.isEmpty())
        return {};
    QList<ChoiceOption> options{{QStringLiteral("all"), QStringLiteral("Todos"), {}}};
    for (const QString &category : m_categories)
        options.append({category, category, {}});
    return choiceOptionList(options);
}

bool ExpensesTab::matches(const Expense &expense, const QString &search, const QString &filter)
{
    const QString q = search.trimmed().toLower();
    if (!q.isEmpty()) {
        // Spaces keep neighbouring fields from fusing: title "Luz" with category "Casa" is not
        // found by "zc". Both sides are lowered, so " LUZ " finds it.
        const QString haystack = expense.title + QLatin1Char(' ') + expense.category + QLatin1Char(' ') +
                                 expense.clientName.value_or(QString()) + QLatin1Char(' ') +
                                 expense.prospectName.value_or(QString());
        if (!haystack.toLower().contains(q))
            return false;
    }
    // The category must match exactly, case included, because the chip keys are the category texts
    // themselves.
    return filter == QLatin1String("all") || expense.category == filter;
}

bool ExpensesTab::loadedNone() const
{
    return !m_load.value() || m_load.value()->empty();
}

bool ExpensesTab::empty() const
{
    // Zero rows are not enough: the model is also empty before the first load has ended.
    return m_load.snapshot().showsContent() && m_expenses->rowCount() == 0;
}

QString ExpensesTab::emptyTitle() const
{
    // Tells a list with no expenses from one whose expenses are all hidden by the search or
    // filter.
    return loadedNone() ? QStringLiteral("Aún no hay gastos") : QStringLiteral("Sin resultados");
}

QString ExpensesTab::emptyMessage() const
{
    return loadedNone() ? QStringLiteral("Registra un gasto para mantener las cuentas al día.")
                        : QStringLiteral("Prueba con otra categoría o búsqueda.");
}

std::optional<Expense> ExpensesTab::expenseAt(int row) const
{
    if (row < 0 || row >= m_expenses->rowCount() || !m_load.value())
        return std::nullopt;
    // A row number counts visible cards only. If the cards shown come from places 1 and 4, row 1
    // leads to expense 4.
    const std::size_t position = std::size_t(m_expenses->rowAt(row).position);
    if (position >= m_load.value()->size())
        return std::nullopt;
    return (*m_load.value())[position];
}

void ExpensesTab::collectCategories()
{
    // Exact texts in the order met, the first of each kept; blank ones are no chip.
    QStringList seen;
    if (m_load.value()) {
        for (const Expense &expense : *m_load.value()) {
            // A linear search keeps the order of first appearance: "Viajes", "Comida", "Viajes"
            // gives "Viajes", "Comida".
            if (!seen.contains(expense.category))
                seen.append(expense.category);
        }
    }
    m_categories.clear();
    for (const QString &category : seen) {
        if (!category.trimmed().isEmpty())
            m_categories.append(category);
    }
}

void ExpensesTab::showRows()
{
    std::vector<ExpenseRow> rows;
    if (m_load.value()) {
        int position = 0;
        for (const Expense &expense : *m_load.value()) {
            if (matches(expense, m_search, m_filter))
                rows.push_back(
                    {position, expense.title,
                     expense.category + QStringLiteral(" · ") + expense_text::dateLabel(expense.expenseDate),
                     moneyText(expense.amount, expense.currency, DecimalSeparator::comma)});
            // Counts the expenses that were filtered out too; otherwise expenseAt() would return
            // the wrong expense as soon as a filter is set.
            ++position;
        }
    }
    m_expenses->setRows(std::move(rows));
    Q_EMIT expensesChanged();
}

QCoro::Task<> ExpensesTab::reload()
{
    const QPointer<ExpensesTab> self(this);
    const auto ticket = m_load.begin();
    Q_EMIT expensesChanged();
    std::optional<std::vector<Expense>> loaded;
    try {
        auto task = m_repository.list(m_session);
        loaded = co_await std::move(task);
    } catch (...) {
        // Every failure reads the same here, with "Reintentar".
    }
    // Nothing is stored if the tab is gone or the ticket is no longer current, so a late answer
    // cannot replace a newer list.
    if (!self || !m_load.isCurrent(ticket))
        co_return;
    if (loaded)
        m_load.finish(ticket, std::move(*loaded));
    else
        m_load.fail(ticket, QString());
    // The categories come first, because showRows() emits the signal on which QML reads the chips
    // again.
    collectCategories();
    showRows();
}

void ExpensesTab::retry()
{
    m_tasks->launch([this] { return reload(); });
}

void ExpensesTab::setSearchText(const QString &text)
{
    // An unchanged text stops here, which spares a rebuild of the rows.
    if (text == m_search)
        return;
    m_search = text;
    Q_EMIT filterChanged();
    showRows();
}

void ExpensesTab::clearSearch()
{
    setSearchText(QString());
}

void ExpensesTab::selectFilter(const QString &key)
{
    if (key == m_filter)
        return;
    m_filter = key;
    Q_EMIT filterChanged();
    showRows();
}

void ExpensesTab::openAt(int row)
{
    m_tasks->launch([this, row] { return open(row); });
}

void ExpensesTab::create()
{
    if (canCreate())
        m_tasks->launch([this] { return edit(std::nullopt); });
}

void ExpensesTab::deleteAt(int row)
{
    // remove() does not look at the right itself and relies on this check.
    if (canDelete())
        m_tasks->launch([this, row] { return remove(row); });
}

QCoro::Task<> ExpensesTab::open(int row)
{
    // This is a copy, so it stays valid if a reload replaces the list while the sheet is open.
    const std::optional<Expense> listed = expenseAt(row);
    if (!listed || !m_context.sheets)
        co_return;
    const QPointer<ExpensesTab> self(this);
    auto shown = m_context.sheets->show<Expense>(
        ExpenseDetailSheet::request(m_context, m_session, *listed, canUpdate()));
    const std::optional<Expense> toEdit = co_await std::move(shown);
    // A value means the sheet was closed by its edit action; closing it with nothing ends here.
    if (self && toEdit)
        co_await edit(*toEdit);
}

// The expense is taken by value because the coroutine outlives the call that starts it. An empty
// one opens the composer for a new expense.
QCoro::Task<> ExpensesTab::edit(std::optional<Expense> expense)
{
    if (!m_context.sheets)
        co_return;
    const QPointer<ExpensesTab> self(this);
    auto shown = m_context.sheets->show<Expense>(
        ExpenseComposerSheet::request(m_context, m_session, m_repository, std::move(expense)));
    const std::optional<Expense> saved = co_await std::move(shown);
    // Cancelling the composer gives no value and leaves the list as it is, without a request.
    if (self && saved)
        co_await reload();
}

QCoro::Task<> ExpensesTab::remove(int row)
{
    // The row is resolved before the question is asked; from then on the id counts, since rows may
    // move during the wait.
    const std::optional<Expense> expense = expenseAt(row);
    if (!expense || !m_context.dialogs || m_deleting.contains(expense->id))
        co_return;
    // Held until the reload after the deletion has ended: a second DELETE of the same expense
    // would only come back as a failure after the success.
    const qint64 id = expense->id;
    m_deleting.insert(id);
    const QPointer<ExpensesTab> self(this);
    auto *dialog = new ExpenseDeleteDialog(expense->title, m_context.dialogs);
    auto asked = m_context.dialogs->show<bool>({ExpenseDeleteDialog::source(), dialog});
    const std::optional<bool> confirmed = co_await std::move(asked);
    // The set of running deletions went with the tab, so there is nothing to release.
    if (!self)
        co_return;
    // Dismissing the dialog gives no value and counts as a no. The id must be released here, or
    // this expense could not be deleted later.
    if (!confirmed.value_or(false)) {
        m_deleting.erase(id);
        co_return;
    }
    std::optional<QString> failure;
    try {
        auto deleting = m_repository.remove(m_session, id);
        co_await std::move(deleting);
    } catch (const std::exception &error) {
        // Only the text is kept here; it is shown after the check that the tab still exists.
        failure = failureText(error);
    }
    if (!self)
        co_return;
    // A failed deletion does not reload: the card stays and the message gives the reason.
    if (!failure)
        co_await reload();
    else if (m_context.messenger)
        m_context.messenger->showMessage(*failure);
    // Checked once more, because the tab can also vanish during the reload. Success and failure
    // both release the id here.
    if (self)
        m_deleting.erase(id);
}
