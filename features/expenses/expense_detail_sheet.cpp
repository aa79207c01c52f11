/*
 * Loads one expense by the id of its listed copy and turns it into the texts, line rows and total
 * that QML binds to. Construction already launches the load, and a retry runs the same coroutine
 * again. The getters read the value held by m_load and return empty texts while it has none. One
 * signal, emitted when a load starts and again when it ends, makes QML read them afresh. Editing
 * closes the sheet through its host with the loaded expense as the result.
 */
#include "expense_detail_sheet.h"
#include "qml_pages/vantelia_expenses.h"

#include "core/presentation/money_text.h"
#include "core/theme/status_colors.h"

namespace {

QString money(double amount, const QString &currency)
{
    return moneyText(amount, currency, DecimalSeparator::comma);
}

} // namespace

// --- ExpenseLineRow

const RowRoles<ExpenseLineRow> &ExpenseLineRow::roles()
{
    static const RowRoles<ExpenseLineRow> table{
        fieldRole("title", &ExpenseLineRow::title),
        fieldRole("category", &ExpenseLineRow::category),
        fieldRole("amount", &ExpenseLineRow::amount),
    };
    return table;
}

// --- ExpenseDetailSheet

ExpenseDetailSheet::ExpenseDetailSheet(AppContext context, SessionData session, Expense listed, bool canEdit,
                                       QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)),
      m_listed(std::move(listed)), m_canEdit(canEdit), m_tasks(new ScreenTasks(this)),
      m_lines(new ExpenseLineListModel(this))
{
    m_tasks->launch([this] { return load(); });
}

ExpenseDetailSheet::~ExpenseDetailSheet() = default;

QUrl ExpenseDetailSheet::source()
{
    return qml_pages::expenses::ExpenseDetailSheetPage();
}

ModalRequest ExpenseDetailSheet::request(AppContext context, SessionData session, Expense listed,
                                         bool canEdit)
{
    return {source(),
            new ExpenseDetailSheet(std::move(context), std::move(session), std::move(listed), canEdit)};
}

std::vector<ExpenseLine> ExpenseDetailSheet::shownLines(const Expense &expense)
{
    if (!expense.lines.empty())
        return expense.lines;
    // With no lines of its own, an expense of 12.50 gets one line of 12.50, so the list is not
    // blank and total() still comes to 12.50.
    return {ExpenseLine{expense.title, expense.category, expense.amount, expense.currency}};
}

QString ExpenseDetailSheet::title() const
{
    return expense() ? expense()->title : QString();
}

QString ExpenseDetailSheet::subtitle() const
{
    if (!expense())
        return QString();
    return expense()->category + QStringLiteral(" · ") + expense_text::dateLabel(expense()->expenseDate);
}

QString ExpenseDetailSheet::contact() const
{
    if (!expense())
        return QString();
    // The client comes before the prospect; a name made only of spaces counts as absent and falls
    // through.
    const QString client = expense()->clientName.value_or(QString()).trimmed();
    if (!client.isEmpty())
        return client;
    const QString prospect = expense()->prospectName.value_or(QString());
    return prospect.trimmed().isEmpty() ? QString() : prospect;
}

QString ExpenseDetailSheet::description() const
{
    return expense() ? expense()->description.value_or(QString()).trimmed() : QString();
}

QString ExpenseDetailSheet::total() const
{
    if (!expense())
        return QString();
    // The lines' own sum, which may differ from the expense's amount; the money text never
    // writes a drift below a cent as "-0,00".
    double sum = 0;
    for (const ExpenseLine &line : shownLines(*expense()))
        sum += line.amount;
    return money(sum, expense()->currency);
}

QColor ExpenseDetailSheet::totalColor()
{
    return status_colors::red();
}

void ExpenseDetailSheet::showLines()
{
    std::vector<ExpenseLineRow> rows;
    if (expense()) {
        // The running position is the row's key, so two lines with equal title and amount remain
        // separate rows.
        int position = 0;
        for (const ExpenseLine &line : shownLines(*expense()))
            rows.push_back({position++, line.title, line.category, money(line.amount, line.currency)});
    }
    m_lines->setRows(std::move(rows));
}

QCoro::Task<> ExpenseDetailSheet::load()
{
    // Taken before the wait, because the sheet can be destroyed while the request runs; no member
    // may be touched after that.
    const QPointer<ExpenseDetailSheet> self(this);
    const auto ticket = m_load.begin();
    Q_EMIT expenseChanged();
    std::optional<Expense> loaded;
    try {
        auto task = m_repository.detail(m_session, m_listed.id);
        loaded = co_await std::move(task);
    } catch (...) {
        // The sheet shows its own text with "Reintentar" for every failure.
    }
    // A load whose ticket is no longer current drops its result, so it cannot overwrite that of a
    // later one.
    if (!self || !m_load.isCurrent(ticket))
        co_return;
    if (loaded)
        m_load.finish(ticket, std::move(*loaded));
    else
        m_load.fail(ticket, QString());
    // The rows are replaced before the signal, so the list already matches the total when QML
    // reads it again.
    showLines();
    Q_EMIT expenseChanged();
}

void ExpenseDetailSheet::retry()
{
    m_tasks->launch([this] { return load(); });
}

void ExpenseDetailSheet::editExpense()
{
    // editVisible() includes the test that an expense is loaded, which makes the dereference
    // valid. The result has to be an Expense, the type the opener waits for.
    if (editVisible() && m_context.sheets)
        m_context.sheets->close(this, std::any(*expense()));
}
