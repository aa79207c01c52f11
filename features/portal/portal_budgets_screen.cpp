/*
 * Shows a client's budgets, opens one with its lines and sends the client's decision on it. The
 * portal_budget helpers turn the received JSON into display text for both screens. Each screen
 * loads through settlePortalLoad, which is given the screen's m_load and its show(), and show()
 * rebuilds the rows before it signals the change. A decision passes from the tap through start,
 * decide and askSendAndReload: the runner holds off a second one, the dialog asks, the request is
 * posted and the detail is loaded again.
 */
#include "portal_budgets_screen.h"
#include "qml_pages/vantelia_portal.h"

#include "core/models/decimal.h"
#include "core/network/crm_api.h"
#include "core/presentation/money_text.h"
#include "portal_conversation.h"
#include "portal_load.h"
#include "portal_repository.h"

#include <any>

namespace portal_budget {

QString statusLabel(const QString &code)
{
    // Codes are compared exactly, case included: "Sent" would give "Borrador".
    if (code == QLatin1String("sent"))
        return QStringLiteral("Enviado");
    if (code == QLatin1String("accepted"))
        return QStringLiteral("Aceptado");
    if (code == QLatin1String("rejected"))
        return QStringLiteral("Rechazado");
    if (code == QLatin1String("expired"))
        return QStringLiteral("Vencido");
    return QStringLiteral("Borrador");
}

// "1234.5" with EUR gives "1234.50 EUR". "1,234.50" holds a comma, so it is not parsed and gives
// "0.00 EUR", as do a null value and text that Decimal cannot read.
QString money(const Json *value, const QString &currency)
{
    const QString text = value ? json::text(*value) : QString();
    double amount = 0;
    // The server writes amounts with a point; a comma is no decimal mark here.
    if (!text.contains(QLatin1Char(','))) {
        if (const std::optional<Decimal> parsed = Decimal::parse(text))
            amount = parsed->toString().toDouble();
    }
    return moneyText(amount, currency, DecimalSeparator::point);
}

QString currency(const Json &budget)
{
    return json::optionalTextOf(budget, "currency").value_or(QStringLiteral("EUR"));
}

QString title(const Json &budget)
{
    return json::optionalTextOf(budget, "title").value_or(QStringLiteral("Presupuesto"));
}

// A status of "sent" and a total of "80" in EUR give "Enviado · 80.00 EUR".
QString subtitle(const Json &budget)
{
    return statusLabel(json::textOf(budget, "status")) + QStringLiteral(" · ") +
           money(json::member(budget, "total"), currency(budget));
}

qint64 id(const Json &budget)
{
    return json::integerOf(budget, "id");
}

} // namespace portal_budget

namespace {

const QString budgetsPath = QStringLiteral("/portal/budgets");

// Id 7 gives "/portal/budgets/7"; a decision is posted to that path with "/decision" added.
QString budgetPath(qint64 id)
{
    return budgetsPath + QLatin1Char('/') + QString::number(id);
}

Json decisionBody(const QString &decision)
{
    Json body = Json::object();
    body["decision"] = json::ss(decision);
    return body;
}

// The session is taken by value because a coroutine can still be running after its caller's
// objects are gone.
QCoro::Task<std::vector<Json>> fetchBudgets(SessionData session)
{
    auto request = CrmApi::requestJson(std::move(session), QStringLiteral("GET"), budgetsPath);
    const Json answer = co_await std::move(request);
    co_return PortalRepository::listRows(answer);
}

QCoro::Task<Json> fetchBudget(SessionData session, qint64 id)
{
    auto request = CrmApi::requestJson(std::move(session), QStringLiteral("GET"), budgetPath(id));
    const Json answer = co_await std::move(request);
    co_return PortalRepository::dataObject(answer);
}

} // namespace

// The id is left out of the roles: the page passes back a row number, and openAt reads the id from
// that row.
const RowRoles<PortalBudgetRow> &PortalBudgetRow::roles()
{
    static const RowRoles<PortalBudgetRow> table{
        fieldRole("title", &PortalBudgetRow::title),
        fieldRole("subtitle", &PortalBudgetRow::subtitle),
    };
    return table;
}

// A quantity of "2", a unit price of "10" and a line total of "20" in EUR give "2 × 10.00 EUR" and
// "20.00 EUR". The total is the received one, not a product worked out here.
PortalBudgetLineRow PortalBudgetLineRow::fromJson(int index, const Json &line, const QString &currency)
{
    return {index, json::optionalTextOf(line, "concept").value_or(QStringLiteral("Concepto")),
            json::optionalTextOf(line, "qty").value_or(QStringLiteral("0")) + QStringLiteral(" × ") +
                portal_budget::money(json::member(line, "unit_price"), currency),
            portal_budget::money(json::member(line, "line_total"), currency)};
}

const RowRoles<PortalBudgetLineRow> &PortalBudgetLineRow::roles()
{
    static const RowRoles<PortalBudgetLineRow> table{
        fieldRole("title", &PortalBudgetLineRow::title),
        fieldRole("quantity", &PortalBudgetLineRow::quantity),
        fieldRole("total", &PortalBudgetLineRow::total),
    };
    return table;
}

// --- PortalBudgetsScreen

PortalBudgetsScreen::PortalBudgetsScreen(AppContext context, SessionData session, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)),
      m_tasks(new ScreenTasks(this)), m_budgets(new PortalBudgetListModel(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    // Started from the constructor's body, when m_load, the last member declared, already exists.
    refresh();
}

PortalBudgetsScreen::~PortalBudgetsScreen() = default;

QUrl PortalBudgetsScreen::pageSource()
{
    return qml_pages::portal::PortalBudgetsPage();
}

// Passed to settlePortalLoad as its callback. Without a loaded value the list is emptied.
void PortalBudgetsScreen::show()
{
    std::vector<PortalBudgetRow> rows;
    if (m_load.value()) {
        // Counts positions to serve as row keys, so that two budgets with the same id remain two
        // cards.
        int index = 0;
        for (const Json &budget : *m_load.value()) {
            rows.push_back({index, portal_budget::id(budget), portal_budget::title(budget),
                            portal_budget::subtitle(budget)});
            ++index;
        }
    }
    m_budgets->setRows(std::move(rows));
    // Sent after the rows are set, since `empty` reads the model's row count.
    Q_EMIT budgetsChanged();
}

QCoro::Task<> PortalBudgetsScreen::reload()
{
    // The outcome is not passed on; the page learns of a failure through `failed`.
    auto load = settlePortalLoad(this, &m_load, fetchBudgets(m_session), QString(), [this] { show(); });
    co_await std::move(load);
}

void PortalBudgetsScreen::refresh()
{
    m_tasks->launch([this] { return reload(); });
}

void PortalBudgetsScreen::openAt(int row)
{
    // The row comes from the page and may no longer exist if the list has shrunk since.
    if (row < 0 || row >= m_budgets->rowCount() || !m_context.navigator)
        return;
    // Coming back reloads nothing: a decision shows here after a pull.
    m_context.navigator->open({PortalBudgetDetailScreen::pageSource(),
                               new PortalBudgetDetailScreen(m_context, m_session, m_budgets->rowAt(row).id)});
}

void PortalBudgetsScreen::goBack()
{
    if (m_context.navigator)
        m_context.navigator->close(this);
}

// --- PortalBudgetDecisionDialog

PortalBudgetDecisionDialog::PortalBudgetDecisionDialog(QString verb, ModalHost *host, QObject *parent)
    : QObject(parent), m_verb(std::move(verb)), m_host(host)
{}

QUrl PortalBudgetDecisionDialog::source()
{
    return qml_pages::portal::PortalBudgetDecisionDialogPage();
}

QString PortalBudgetDecisionDialog::title() const
{
    // Only the first letter is raised: "aceptar" gives "Aceptar presupuesto".
    return m_verb.left(1).toUpper() + m_verb.mid(1) + QStringLiteral(" presupuesto");
}

QString PortalBudgetDecisionDialog::text() const
{
    return QStringLiteral("¿Confirmas que deseas ") + m_verb +
           QStringLiteral(" este presupuesto? Esta decisión se notificará al equipo.");
}

void PortalBudgetDecisionDialog::answer(bool confirmed)
{
    // The std::any must hold a bool, the type that askSendAndReload requests with show<bool>. The
    // host is a guarded pointer and may be gone by the time of the answer.
    if (m_host)
        m_host->close(this, std::any(confirmed));
}

// --- PortalBudgetDetailScreen

PortalBudgetDetailScreen::PortalBudgetDetailScreen(AppContext context, SessionData session, qint64 budgetId,
                                                   QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_session(std::move(session)), m_budgetId(budgetId),
      m_tasks(new ScreenTasks(this)), m_runner(new MobileMutationRunner(this)),
      m_lines(new PortalBudgetLineListModel(this)),
      m_refresher(new PullToRefresh([this] { return reload(); }, this))
{
    // `deciding` reads the runner's busy state, so the runner's signal is passed on as its own.
    connect(m_runner, &MobileMutationRunner::busyChanged, this, &PortalBudgetDetailScreen::decidingChanged);
    refresh();
}

PortalBudgetDetailScreen::~PortalBudgetDetailScreen()
{
    // The runner is a child object, deleted only in QObject's destructor, when this class's
    // members are already gone. It is therefore disposed of while they still exist.
    m_runner->dispose();
}

QUrl PortalBudgetDetailScreen::pageSource()
{
    return qml_pages::portal::PortalBudgetDetailPage();
}

// Empty before a budget has been loaded, so the texts built on it need no check of their own.
QString PortalBudgetDetailScreen::text(std::string_view key) const
{
    return m_load.value() ? json::textOf(*m_load.value(), key) : QString();
}

QString PortalBudgetDetailScreen::title() const
{
    return m_load.value() ? portal_budget::title(*m_load.value()) : QString();
}

QString PortalBudgetDetailScreen::subtitle() const
{
    return m_load.value() ? portal_budget::subtitle(*m_load.value()) : QString();
}

QString PortalBudgetDetailScreen::validUntil() const
{
    const QString until = text("valid_until");
    return until.isEmpty() ? QString() : QStringLiteral("Válido hasta: ") + until;
}

QString PortalBudgetDetailScreen::description() const
{
    return text("description");
}

QString PortalBudgetDetailScreen::footerTerms() const
{
    return text("footer_terms");
}

bool PortalBudgetDetailScreen::decisionVisible() const
{
    // The status counts only once a load has ended well, so the buttons are hidden during the
    // reload that follows a decision.
    return !loading() && !failed() && text("status") == QLatin1String("sent");
}

void PortalBudgetDetailScreen::show()
{
    std::vector<PortalBudgetLineRow> rows;
    if (m_load.value()) {
        // Read once from the budget and used for each line; the lines' own JSON is not asked for a
        // currency.
        const QString currency = portal_budget::currency(*m_load.value());
        int index = 0;
        for (const Json &line : json::objectsOf(*m_load.value(), "items")) {
            rows.push_back(PortalBudgetLineRow::fromJson(index, line, currency));
            ++index;
        }
    }
    m_lines->setRows(std::move(rows));
    Q_EMIT detailChanged();
}

// Unlike reload, hands the refusal's message to its caller, so that askSendAndReload can show it
// after a decision.
QCoro::Task<std::optional<QString>> PortalBudgetDetailScreen::load()
{
    auto load =
        settlePortalLoad(this, &m_load, fetchBudget(m_session, m_budgetId), QString(), [this] { show(); });
    co_return co_await std::move(load);
}

QCoro::Task<> PortalBudgetDetailScreen::reload()
{
    co_await load();
}

// Runs the whole decision in order: question, request, message, reload. Each wait may outlast the
// screen, so `self` is tested before members are used again.
QCoro::Task<> PortalBudgetDetailScreen::askSendAndReload(QString decision)
{
    const QPointer<PortalBudgetDetailScreen> self(this);
    if (!m_context.dialogs)
        co_return;
    // Chooses the wording only: a decision other than "accept" reads as a rejection, while the
    // body carries the text as given.
    const bool accepting = decision == QLatin1String("accept");
    auto *dialog = new PortalBudgetDecisionDialog(
        accepting ? QStringLiteral("aceptar") : QStringLiteral("rechazar"), m_context.dialogs);
    auto asked = m_context.dialogs->show<bool>({PortalBudgetDecisionDialog::source(), dialog});
    // Dismissing the dialog is a no.
    const std::optional<bool> confirmed = co_await std::move(asked);
    // Closing the dialog without an answer gives no value, which counts as false.
    if (!self || !confirmed.value_or(false))
        co_return;

    auto sending = refusalOf(m_decision.post(m_session, budgetPath(m_budgetId) + QStringLiteral("/decision"),
                                             decisionBody(decision)));
    const std::optional<QString> refused = co_await std::move(sending);
    if (!self)
        co_return;
    // A refusal ends here without a reload, so the budget shown stays as it was.
    if (refused) {
        showPortalSnackBar(m_context, *refused);
        co_return;
    }
    // Shown before the reload, so the client learns that the decision went through even if loading
    // the budget then fails.
    showPortalSnackBar(m_context, accepting ? QStringLiteral("Presupuesto aceptado.")
                                            : QStringLiteral("Presupuesto rechazado."));
    auto again = load();
    const std::optional<QString> reloadRefused = co_await std::move(again);
    // A refused reload gets its own message, apart from the decision's.
    if (self && reloadRefused)
        showPortalSnackBar(m_context, *reloadRefused);
}

QCoro::Task<> PortalBudgetDetailScreen::decide(QString decision)
{
    // The sequence is passed as a function, not as a started task, so that a second tap while one
    // runs opens no second dialog.
    auto run = m_runner->run([this, decision] { return askSendAndReload(decision); });
    co_await std::move(run);
}

void PortalBudgetDetailScreen::start(QString decision)
{
    // The second function receives failures that askSendAndReload does not turn into a message
    // itself, and shows them as text for a failed change.
    m_tasks->launch(
        [this, decision] { return decide(decision); },
        [this](const QString &failure) { showPortalSnackBar(m_context, portalChangeFailureText(failure)); });
}

void PortalBudgetDetailScreen::refresh()
{
    m_tasks->launch([this] { return reload(); });
}

void PortalBudgetDetailScreen::accept()
{
    start(QStringLiteral("accept"));
}

void PortalBudgetDetailScreen::reject()
{
    start(QStringLiteral("reject"));
}

void PortalBudgetDetailScreen::goBack()
{
    if (m_context.navigator)
        m_context.navigator->close(this);
}
