/*
 * Loads the finance summary and turns it into cards, bars, a balance and shortcuts. The
 * constructor, pull-to-refresh and retry() go through reload(), which marks m_summary as pending,
 * awaits the load and stores the result or a failure, with viewChanged on both sides of the wait.
 * The blocks are not stored: static functions compute them from a summary at each read, so they
 * follow m_summary without a cache to keep in step. Cards and bars share entriesOf(), which fixes
 * their order.
 */
#include "finance_dashboard.h"
#include "qml_pages/vantelia_finance.h"

#include "core/presentation/money_text.h"
#include "core/theme/status_colors.h"

#include <algorithm>

namespace {

QVariantMap row(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    QVariantMap map;
    for (const auto &[key, value] : values)
        map.insert(QString::fromLatin1(key), value);
    return map;
}

/// One of the three lists as every block shows it, in the blocks' order.
struct Entry
{
    QString label;
    QString resource;
    QString icon;
    QColor color;
    double amount;
};

// An allowed list that is empty still gives an entry, with amount 0; a list without its right
// gives none. The resource strings also pick the caption in kpiCardsOf() and are the section keys
// open() expects, so a change here reaches both.
std::vector<Entry> entriesOf(const FinanceSummary &summary)
{
    std::vector<Entry> entries;
    if (summary.rights.budgets)
        entries.push_back({QStringLiteral("Presupuestos"), QStringLiteral("proposals"),
                           QStringLiteral("request_quote"), status_colors::blue(), summary.budgetTotal()});
    if (summary.rights.invoices)
        entries.push_back({QStringLiteral("Facturación"), QStringLiteral("invoices"),
                           QStringLiteral("receipt"), status_colors::green(), summary.invoiceTotal()});
    if (summary.rights.expenses)
        entries.push_back({QStringLiteral("Gastos"), QStringLiteral("expenses"), QStringLiteral("wallet"),
                           status_colors::red(), summary.expenseTotal()});
    return entries;
}

} // namespace

FinanceDashboard::FinanceDashboard(AppContext context, const SectionContext &section, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(section.session), m_link(section.link),
      m_tasks(new ScreenTasks(this)), m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    // Started in the body, once m_summary, the last member, is constructed, because reload() uses
    // it.
    m_tasks->launch([this] { return reload(); });
}

FinanceDashboard::~FinanceDashboard() = default;

QUrl FinanceDashboard::pageSource()
{
    return qml_pages::finance::FinanceDashboardPage();
}

FinanceRights FinanceDashboard::rights() const
{
    // The shell's flags are the session's read rights; without them the session answers.
    const auto right = [this](const char *flag, const char *resource) {
        // An invalid value, as with no link, falls through to the session. A valid false does not:
        // the flag wins even where the session would grant the read.
        const QVariant value = m_link ? m_link->argument(QString::fromLatin1(flag)) : QVariant();
        return value.isValid() ? value.toBool() : m_session.can(resource, "read");
    };
    return {right("canBudgets", "proposals"), right("canInvoices", "invoices"),
            right("canExpenses", "expenses")};
}

QCoro::Task<> FinanceDashboard::reload()
{
    // The dashboard may be deleted while the load is awaited; this guard lives in the coroutine
    // frame, so it can still be asked afterwards.
    const QPointer<FinanceDashboard> self(this);
    const auto ticket = m_summary.begin();
    Q_EMIT viewChanged();
    std::optional<FinanceSummary> loaded;
    try {
        loaded = co_await FinanceSummary::load(m_session, rights(), m_context.secureStorage, m_context.clock);
    } catch (...) {
        // The lists never fail the summary; only building it can, and that shows "Reintentar".
    }
    // The guard comes first because m_summary belongs to the object. If another reload began
    // meanwhile, this ticket is stale and the result is dropped without a signal; the newer load
    // sends its own.
    if (!self || !m_summary.isCurrent(ticket))
        co_return;
    if (loaded)
        m_summary.finish(ticket, std::move(*loaded));
    else
        m_summary.fail(ticket, QString());
    Q_EMIT viewChanged();
}

void FinanceDashboard::retry()
{
    m_tasks->launch([this] { return reload(); });
}

void FinanceDashboard::open(const QString &resource)
{
    if (m_link)
        m_link->selectSection(resource);
}

int FinanceDashboard::columnsFor(double width)
{
    if (width >= 900)
        return 3;
    if (width >= 560)
        return 2;
    return 1;
}

double FinanceDashboard::cellRatio(int columns)
{
    // Without spacing, a width of 900 gives three cells of 300 by 187.5. A count other than 2 or 3
    // gets the single-column ratio.
    switch (columns) {
    case 3:
        return 1.6;
    case 2:
        return 1.35;
    default:
        return 2.35;
    }
}

QVariantList FinanceDashboard::kpiCardsOf(const FinanceSummary &summary)
{
    QVariantList cards;
    for (const Entry &entry : entriesOf(summary)) {
        QString caption;
        // The invoice caption counts drafts only, while the amount covers every invoice: five
        // invoices with two drafts read "2 borradores" beside the total of all five.
        if (entry.resource == QLatin1String("proposals"))
            caption = QString::number(summary.budgets.size()) + QStringLiteral(" registrados");
        else if (entry.resource == QLatin1String("invoices"))
            caption = QString::number(summary.invoiceDrafts()) + QStringLiteral(" borradores");
        else
            caption = QString::number(summary.expenses.size()) + QStringLiteral(" registrados");
        cards.append(row({{"label", entry.label},
                          {"value", dashboardMoney(entry.amount)},
                          {"caption", caption},
                          {"icon", entry.icon},
                          {"color", entry.color},
                          {"resource", entry.resource}}));
    }
    return cards;
}

QVariantList FinanceDashboard::barsOf(const FinanceSummary &summary)
{
    const std::vector<Entry> entries = entriesOf(summary);
    // Starting at zero keeps a set of negative amounts from giving a scale. Amounts of 1000, 4000
    // and 500 give shares of 0.25, 1 and 0.125.
    double largest = 0.0;
    for (const Entry &entry : entries)
        largest = std::max(largest, entry.amount);
    QVariantList bars;
    for (const Entry &entry : entries) {
        // Nothing to measure against, or an amount below zero: an empty bar.
        const double share = largest > 0 && entry.amount > 0 ? std::min(1.0, entry.amount / largest) : 0.0;
        bars.append(row({{"label", entry.label},
                         {"money", dashboardMoney(entry.amount)},
                         {"color", entry.color},
                         {"share", share}}));
    }
    return bars;
}

bool FinanceDashboard::showsBalanceOf(const FinanceSummary &summary)
{
    // With one right missing its list is empty, and the difference would show the other total as
    // if it were a balance.
    return summary.rights.invoices && summary.rights.expenses;
}

QString FinanceDashboard::balanceTextOf(const FinanceSummary &summary)
{
    return showsBalanceOf(summary) ? dashboardMoney(summary.invoiceTotal() - summary.expenseTotal())
                                   : QString();
}

QColor FinanceDashboard::balanceColorOf(const FinanceSummary &summary)
{
    // The sign as written, not the raw double: books that balance may leave a drift such as
    // -5.6e-17, which shows as "0,00 EUR" and is no loss.
    const QString shown = dashboardMoney(summary.invoiceTotal() - summary.expenseTotal());
    // Zero is green, and so is an empty summary. Invoices of 1000 against expenses of 1200 give a
    // text with a leading minus, which turns red.
    return shown.startsWith(QLatin1Char('-')) ? status_colors::red() : status_colors::green();
}

// Needs only the rights, not the lists. Icons, colors and resource keys repeat those of
// entriesOf() and have to be kept equal by hand.
QVariantList FinanceDashboard::shortcutsOf(const FinanceRights &rights)
{
    QVariantList shortcuts;
    const auto add = [&shortcuts](bool held, const QString &title, const QString &subtitle,
                                  const QString &icon, const QColor &color, const QString &resource) {
        if (held)
            shortcuts.append(row({{"title", title},
                                  {"subtitle", subtitle},
                                  {"icon", icon},
                                  {"color", color},
                                  {"resource", resource}}));
    };
    add(rights.budgets, QStringLiteral("Presupuestos"),
        QStringLiteral("Crea, consulta y envía presupuestos."), QStringLiteral("request_quote"),
        status_colors::blue(), QStringLiteral("proposals"));
    add(rights.invoices, QStringLiteral("Facturas"), QStringLiteral("Consulta facturas y crea borradores."),
        QStringLiteral("receipt"), status_colors::green(), QStringLiteral("invoices"));
    add(rights.expenses, QStringLiteral("Gastos"), QStringLiteral("Registra, consulta y actualiza gastos."),
        QStringLiteral("wallet"), status_colors::red(), QStringLiteral("expenses"));
    return shortcuts;
}
