/*
 * Loads the finance section against a fake CRM server and checks what its model reports, with no
 * window involved. A test stubs the three list addresses, opens the screen with a chosen set of
 * read rights, lets its loads settle and then compares cards, bars, shortcuts and balance. Stubs,
 * transport and outbox entries have to be in place before the screen is opened, because opening it
 * starts the loads. The fixture shares one fake server across the run, while each test or data row
 * gets its own base address, session and application context.
 */
#include "core/domain/expenses_repository.h"
#include "core/domain/invoices_repository.h"
#include "core/network/crm_api.h"
#include "core/network/session_recovery_coordinator.h"
#include "core/services/budgets_repository.h"
#include "core/services/mutation_outbox.h"
#include "core/theme/status_colors.h"
#include "features/finance/finance_dashboard.h"
#include "features/finance/finance_routes.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QSignalSpy>
#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

// Makes FakeResponse usable as a test data column, which failedListReadsEmpty_data() needs. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(test_support::FakeResponse)

namespace {

// The stubs and the lists of expected requests share these three paths, taken from the
// repositories so that a changed query string is followed in both places.
const QString budgetsPath = BudgetsRepository::listPath(std::nullopt, std::nullopt);
const QString invoicesPath = InvoicesRepository::listPath();
const QString expensesPath = ExpensesRepository::listPath();

// Ids count up from 1, since the size is read before the item is added: {100, 20.25} gives ids 1
// and 2.
Json budgetItems(const QList<double> &totals)
{
    Json items = Json::array();
    for (double total : totals)
        items.push_back({{"id", items.size() + 1},
                         {"title", "Presupuesto"},
                         {"status", "sent"},
                         {"total", total},
                         {"currency", "EUR"}});
    return Json{{"items", items}};
}

/// Invoices in any currency and type: the totals are added as they come.
Json invoiceItems(const QList<double> &totals, const QStringList &statuses = {})
{
    // An explicit array, so that no totals at all still answers "items": [] and not null.
    Json items = Json::array();
    // Counts by index because the other fields hang on the position: odd positions are USD and
    // RECTIFICATIVA, even ones EUR and FACTURA. Statuses may be fewer than totals, and the rest
    // read "issued": {250.5, 10} with {"draft"} gives one draft and one issued invoice.
    for (qsizetype i = 0; i < totals.size(); ++i)
        items.push_back({{"id", i + 1},
                         {"total_amount", totals[i]},
                         {"status", json::ss(i < statuses.size() ? statuses[i] : QStringLiteral("issued"))},
                         {"currency", i % 2 ? "USD" : "EUR"},
                         {"document_type", i % 2 ? "RECTIFICATIVA" : "FACTURA"}});
    return Json{{"items", items}};
}

// Expenses carry neither status nor currency, unlike the other two lists.
Json expenseItems(const QList<double> &amounts)
{
    Json items = Json::array();
    for (double amount : amounts)
        items.push_back({{"id", items.size() + 1}, {"title", "Gasto"}, {"amount", amount}});
    return Json{{"items", items}};
}

// Reads one field of each entry, in order. An entry without the key yields an empty string, so the
// result is always as long as the input and a comparison shows which position differs.
QStringList texts(const QVariantList &entries, const char *key)
{
    QStringList out;
    for (const QVariant &entry : entries)
        out << entry.toMap().value(QString::fromLatin1(key)).toString();
    return out;
}

// The numeric counterpart of texts(): bar lengths are compared with a tolerance and so must stay
// doubles.
QList<double> shares(const QVariantList &bars)
{
    QList<double> out;
    for (const QVariant &bar : bars)
        out << bar.toMap().value(QStringLiteral("share")).toDouble();
    return out;
}

// Resource names as the capabilities spell them, in the order in which the screen lists its cards.
const QStringList everything{"proposals", "invoices", "expenses"};

} // namespace

/// The finance section's loads, rights, figures, bars, balance and grid.
class FinanceDashboardTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One configuration serves the whole run. otherFailuresReadEmptyToo() swaps the transport and
    // has to put this same one back.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    void init();
    void cleanup();

    void columns_data();
    void columns();
    void figures_data();
    void figures();
    void draftsAmongAllInvoices();
    void rightsDecideRequestsAndBlocks_data();
    void rightsDecideRequestsAndBlocks();
    void failedListReadsEmpty_data();
    void failedListReadsEmpty();
    void otherFailuresReadEmptyToo();
    void budgetsCarryPlaceholdersAndDeviceCopy();
    void listsLoadTogetherAndEveryLoadWaits();
    void tapsSwitchSections();
    void registeredAsSection();

private:
    SessionData session(const QStringList &rights) const;
    FinanceDashboard *open(const QStringList &rights);
    void settle(FinanceDashboard *screen);
    void serve(const Json &budgets, const Json &invoices, const Json &expenses);

    FakeCrm m_fake;
    QString m_base;
    // Goes up in init() and is never set back, so no two tests or data rows share a base address
    // or a destination id.
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
    // The section context holds only a raw pointer to this link, so it has to outlive the screen.
    std::unique_ptr<SectionLink> m_link;
    // Section keys the screen asked the shell to show, in order of the taps.
    QStringList m_selected;
};

// Runs before each data row too. The first row works under /t1, the second under /t2, and so on.
void FinanceDashboardTest::init()
{
    m_fake.reset();
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>();
    m_selected.clear();
    // Any request without a stub of its own gets an empty list, so a test that cares only about
    // taps need not serve anything.
    m_fake.otherwise([](const RecordedRequest &) {
        return FakeResponse::json(Json{{"items", Json::array()}});
    });
}

// The context goes first because its navigator holds the screen, and the screen was given a raw
// pointer to the link.
void FinanceDashboardTest::cleanup()
{
    m_app.reset();
    m_link.reset();
}

// Grants read on the named resources and leaves the others out: {"tasks"} gives a session with a
// capability but no finance right. Within one test each call yields the same destination, address
// and email, so a mutation queued under one call belongs to the screen opened with another.
SessionData FinanceDashboardTest::session(const QStringList &rights) const
{
    SessionData s;
    s.destinationId = QStringLiteral("d%1").arg(m_counter);
    s.crmUrl = m_base;
    s.email = QStringLiteral("luis@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("staff");
    Json capabilities = Json::object();
    for (const QString &resource : rights)
        capabilities[json::ss(resource)] = Json{{"read", true}};
    s.capabilities = capabilities;
    return s;
}

// Returns the screen with its first loads finished. The navigator takes the page, so callers don't
// delete the pointer.
FinanceDashboard *FinanceDashboardTest::open(const QStringList &rights)
{
    // The shell's flags, as it plans the section.
    const SessionData s = session(rights);
    m_link = std::make_unique<SectionLink>(
        SectionLink::Arguments{{QStringLiteral("canBudgets"), s.can("proposals", "read")},
                               {QStringLiteral("canInvoices"), s.can("invoices", "read")},
                               {QStringLiteral("canExpenses"), s.can("expenses", "read")}},
        std::nullopt, [this](const QString &key) { m_selected << key; });
    SectionContext section;
    section.session = s;
    section.key = QStringLiteral("finance");
    section.title = QStringLiteral("Finanzas");
    section.screen = QStringLiteral("FinanceDashboard");
    section.link = m_link.get();
    auto *screen = new FinanceDashboard(m_app->context, section);
    m_app->navigator->replaceAll({FinanceDashboard::pageSource(), screen});
    settle(screen);
    return screen;
}

// Looks at busy() first, since waiting for a signal that has already gone out would run into the 5
// s limit. A timeout marks the test as failed but returns from here alone; open() still hands back
// the screen.
void FinanceDashboardTest::settle(FinanceDashboard *screen)
{
    if (screen->tasks()->busy()) {
        QSignalSpy settled(screen->tasks(), &ScreenTasks::settled);
        QVERIFY(settled.wait(5000));
    }
}

// Stubs all three lists. A later stub for the same path takes the place of the one set here, which
// failedListReadsEmpty() relies on.
void FinanceDashboardTest::serve(const Json &budgets, const Json &invoices, const Json &expenses)
{
    m_fake.on("GET", budgetsPath, FakeResponse::json(budgets));
    m_fake.on("GET", invoicesPath, FakeResponse::json(invoices));
    m_fake.on("GET", expensesPath, FakeResponse::json(expenses));
}

// The limits belong to the wider layout: 560 is already two columns and 900 three. The 899.5 row
// makes sure a fractional width is not rounded up to 900 before it is compared.
void FinanceDashboardTest::columns_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("ratio");
    QTest::newRow("559") << 559.0 << 1 << 2.35;
    QTest::newRow("560") << 560.0 << 2 << 1.35;
    QTest::newRow("899") << 899.0 << 2 << 1.35;
    QTest::newRow("899.5") << 899.5 << 2 << 1.35;
    QTest::newRow("900") << 900.0 << 3 << 1.6;
}

void FinanceDashboardTest::columns()
{
    QFETCH(double, width);
    QFETCH(int, columns);
    QFETCH(double, ratio);
    // The ratio below is asked for the expected count, so each function is judged on its own.
    QCOMPARE(FinanceDashboard::columnsFor(width), columns);
    QCOMPARE(FinanceDashboard::cellRatio(columns), ratio);
}

// Each bar's share is its sum divided by the largest of the three sums. The balance is invoices
// minus expenses; budgets never enter it, and anything from zero up is green.
void FinanceDashboardTest::figures_data()
{
    QTest::addColumn<QList<double>>("budgets");
    QTest::addColumn<QList<double>>("invoices");
    QTest::addColumn<QList<double>>("expenses");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QList<double>>("shares");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QColor>("balanceColor");
    // The largest sum is 1000, so 250.5 fills 0.2505 of the width and 400 fills 0.4. The balance
    // is 250.5 - 400 = -149.5.
    QTest::newRow("against the largest")
        << QList<double>{1000} << QList<double>{250.5} << QList<double>{400}
        << QStringList{"1000,00 EUR", "250,50 EUR", "400,00 EUR"} << QList<double>{1.0, 0.2505, 0.4}
        << QStringLiteral("-149,50 EUR") << status_colors::red();
    // With a largest sum of zero there is nothing to divide by: the shares must be 0, not NaN, and
    // a zero balance counts as green.
    QTest::newRow("all zero") << QList<double>{0} << QList<double>{0} << QList<double>{0}
                              << QStringList{"0,00 EUR", "0,00 EUR", "0,00 EUR"} << QList<double>{0, 0, 0}
                              << QStringLiteral("0,00 EUR") << status_colors::green();
    // invoiceItems() makes the second invoice a USD one of type RECTIFICATIVA, and its 40 still
    // adds to 60 at face value. The balance is 100 - 15 = 85.
    QTest::newRow("sums of several") << QList<double>{100, 20.25} << QList<double>{60, 40}
                                     << QList<double>{10, 5}
                                     << QStringList{"120,25 EUR", "100,00 EUR", "15,00 EUR"}
                                     << QList<double>{1.0, 100 / 120.25, 15 / 120.25}
                                     << QStringLiteral("85,00 EUR") << status_colors::green();
    // The books balance, the doubles do not quite: -5.6e-17 is shown as no loss at all.
    QTest::newRow("drift that balances")
        << QList<double>{} << QList<double>{0.3} << QList<double>{0.1, 0.2}
        << QStringList{"0,00 EUR", "0,30 EUR", "0,30 EUR"} << QList<double>{0, 1.0, 1.0}
        << QStringLiteral("0,00 EUR") << status_colors::green();
    // 10 - 10.006 is -0.006, which rounds to a whole cent and so is a loss in both text and
    // colour. Here the expenses are the largest sum and fill the bar.
    QTest::newRow("a loss below a cent")
        << QList<double>{} << QList<double>{10} << QList<double>{10.006}
        << QStringList{"0,00 EUR", "10,00 EUR", "10,01 EUR"} << QList<double>{0, 10 / 10.006, 1.0}
        << QStringLiteral("-0,01 EUR") << status_colors::red();
    // A negative amount has an empty bar; only negatives leave nothing to measure against.
    QTest::newRow("negatives") << QList<double>{-50} << QList<double>{100} << QList<double>{-20}
                               << QStringList{"-50,00 EUR", "100,00 EUR", "-20,00 EUR"}
                               << QList<double>{0, 1.0, 0} << QStringLiteral("120,00 EUR")
                               << status_colors::green();
    // Having no expenses sums to 0, which is then the largest of the three, so every bar stays
    // empty while the balance is still -100 - 0.
    QTest::newRow("only negatives") << QList<double>{-50} << QList<double>{-100} << QList<double>{}
                                    << QStringList{"-50,00 EUR", "-100,00 EUR", "0,00 EUR"}
                                    << QList<double>{0, 0, 0} << QStringLiteral("-100,00 EUR")
                                    << status_colors::red();
}

void FinanceDashboardTest::figures()
{
    QFETCH(QList<double>, budgets);
    QFETCH(QList<double>, invoices);
    QFETCH(QList<double>, expenses);
    QFETCH(QStringList, values);
    QFETCH(QList<double>, shares);
    QFETCH(QString, balance);
    QFETCH(QColor, balanceColor);
    serve(budgetItems(budgets), invoiceItems(invoices), expenseItems(expenses));
    FinanceDashboard *screen = open(everything);
    QVERIFY(screen->snapshot().showsContent());

    QCOMPARE(texts(screen->kpiCards(), "label"), (QStringList{"Presupuestos", "Facturación", "Gastos"}));
    QCOMPARE(texts(screen->kpiCards(), "value"), values);
    QCOMPARE(texts(screen->bars(), "money"), values);
    // The leading :: reaches the helper function, which the fetched column of the same name hides
    // here.
    const QList<double> shown = ::shares(screen->bars());
    // Sizes are compared first because the loop indexes the expected list by the shown one.
    QCOMPARE(shown.size(), shares.size());
    // A tolerance is needed: in the drift row the share is 0.3 / 0.30000000000000004, not exactly
    // 1.
    for (qsizetype i = 0; i < shown.size(); ++i)
        QVERIFY2(qAbs(shown[i] - shares[i]) < 1e-9, qPrintable(QString::number(shown[i])));
    QVERIFY(screen->showsBalance());
    QCOMPARE(screen->balanceText(), balance);
    QCOMPARE(screen->balanceColor(), balanceColor);
    // The label ends in a space because the amount follows it directly on the page.
    QCOMPARE(FinanceDashboard::labels().balanceLabel, QStringLiteral("Balance operativo: "));
}

// Tells the count apart from the sum: only 10, 30 and 40 are drafts, yet the amount shown is 10 +
// 20 + 30 + 40 + 50 = 150.
void FinanceDashboardTest::draftsAmongAllInvoices()
{
    // Three drafts of five, whatever the case of the status; the total counts every one.
    serve(budgetItems({1, 2}),
          invoiceItems({10, 20, 30, 40, 50}, {"draft", "issued", "DRAFT", "Draft", "sent"}),
          expenseItems({5}));
    FinanceDashboard *screen = open(everything);
    QCOMPARE(texts(screen->kpiCards(), "caption"),
             (QStringList{"2 registrados", "3 borradores", "1 registrados"}));
    QCOMPARE(texts(screen->kpiCards(), "value")[1], QStringLiteral("150,00 EUR"));
    QCOMPARE(screen->summary()->invoiceDrafts(), 3);
}

// The balance needs both invoices and expenses, while budgets make no difference to it. Invoices
// are called "Facturación" on the card and "Facturas" on the shortcut, hence two columns of names.
// The last row has a right, but one outside finance.
void FinanceDashboardTest::rightsDecideRequestsAndBlocks_data()
{
    QTest::addColumn<QStringList>("rights");
    QTest::addColumn<QStringList>("requested");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("shortcuts");
    QTest::addColumn<bool>("balance");
    QTest::newRow("all three") << everything << QStringList{budgetsPath, invoicesPath, expensesPath}
                               << QStringList{"Presupuestos", "Facturación", "Gastos"}
                               << QStringList{"Presupuestos", "Facturas", "Gastos"} << true;
    QTest::newRow("no expenses") << QStringList{"proposals", "invoices"}
                                 << QStringList{budgetsPath, invoicesPath}
                                 << QStringList{"Presupuestos", "Facturación"}
                                 << QStringList{"Presupuestos", "Facturas"} << false;
    QTest::newRow("no invoices") << QStringList{"proposals", "expenses"}
                                 << QStringList{budgetsPath, expensesPath}
                                 << QStringList{"Presupuestos", "Gastos"}
                                 << QStringList{"Presupuestos", "Gastos"} << false;
    QTest::newRow("invoices and expenses")
        << QStringList{"invoices", "expenses"} << QStringList{invoicesPath, expensesPath}
        << QStringList{"Facturación", "Gastos"} << QStringList{"Facturas", "Gastos"} << true;
    QTest::newRow("none") << QStringList{"tasks"} << QStringList{} << QStringList{} << QStringList{} << false;
}

void FinanceDashboardTest::rightsDecideRequestsAndBlocks()
{
    QFETCH(QStringList, rights);
    QFETCH(QStringList, requested);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, shortcuts);
    QFETCH(bool, balance);
    // All three lists are served whatever the rights, so only the recorded requests can tell
    // whether a list was asked for without permission.
    serve(budgetItems({1000}), invoiceItems({250.5}), expenseItems({400}));
    FinanceDashboard *screen = open(rights);
    QVERIFY(screen->snapshot().showsContent());

    QStringList paths;
    for (const RecordedRequest &request : m_fake.requests())
        paths << request.apiPath;
    // The loads run together and may arrive in any order, so both sides are sorted. The lists must
    // still match in length, which also catches a list requested twice.
    paths.sort();
    requested.sort();
    QCOMPARE(paths, requested);
    QCOMPARE(texts(screen->kpiCards(), "label"), labels);
    QCOMPARE(texts(screen->bars(), "label"), labels);
    QCOMPARE(texts(screen->shortcuts(), "title"), shortcuts);
    QCOMPARE(screen->showsMetrics(), !labels.isEmpty());
    QCOMPARE(screen->showsBalance(), balance);
    QCOMPARE(screen->balanceText().isEmpty(), !balance);
}

// These answers replace the invoice list only. A 401 is the one case that must also set off
// session recovery.
void FinanceDashboardTest::failedListReadsEmpty_data()
{
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<bool>("recovers");
    QTest::newRow("500") << FakeResponse::json({{"message", "Error interno"}}, 500) << false;
    QTest::newRow("403") << FakeResponse::json({{"message", "Sin permiso"}}, 403) << false;
    // A success status with a body that is not JSON: the failure comes from reading the answer,
    // not from its code.
    QTest::newRow("html page") << FakeResponse::raw(200, "text/html", "<html>Mantenimiento</html>") << false;
    QTest::newRow("no connection") << FakeResponse::close() << false;
    QTest::newRow("401") << FakeResponse::json({{"message", "Sesión caducada"}}, 401) << true;
}

void FinanceDashboardTest::failedListReadsEmpty()
{
    QFETCH(FakeResponse, answer);
    QFETCH(bool, recovers);
    int recoveries = 0;
    QObject owner;
    // Stands in for the part of the app that renews sessions: it counts the call and finishes at
    // once. The handler refers to a local counter, so it is released before this function ends.
    SessionRecoveryCoordinator::registerOwner(&owner, [&recoveries](SessionData) -> QCoro::Task<> {
        ++recoveries;
        co_return;
    });
    // The invoices are first served as 260.50 with one draft. Had the failing answer below not
    // replaced them, the zeros expected further down would not hold.
    serve(budgetItems({1000}), invoiceItems({250.5, 10}, {"draft"}), expenseItems({400}));
    m_fake.on("GET", invoicesPath, answer);
    FinanceDashboard *screen = open(everything);
    SessionRecoveryCoordinator::release(&owner);

    // No message and no "Reintentar": the invoices read as none, the rest stands.
    QVERIFY(screen->snapshot().showsContent());
    QCOMPARE(texts(screen->kpiCards(), "value"), (QStringList{"1000,00 EUR", "0,00 EUR", "400,00 EUR"}));
    QCOMPARE(texts(screen->kpiCards(), "caption"),
             (QStringList{"1 registrados", "0 borradores", "1 registrados"}));
    // No invoices minus 400 of expenses.
    QCOMPARE(screen->balanceText(), QStringLiteral("-400,00 EUR"));
    // Exactly one recovery for the 401, and none for the other failures.
    QCOMPARE(recoveries, recovers ? 1 : 0);
}

void FinanceDashboardTest::otherFailuresReadEmptyToo()
{
    // A failure that is no API failure at all still leaves every list empty, not the screen.
    CrmApi::configure({std::make_shared<BrokenTransport>(), {2000ms, 2000ms}, 2ms});
    FinanceDashboard *screen = open(everything);
    // Put back before the checks, because a failing check returns at once and would leave the
    // broken transport to the tests that follow.
    CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms});
    QVERIFY(screen->snapshot().showsContent());
    QCOMPARE(texts(screen->kpiCards(), "value"), (QStringList{"0,00 EUR", "0,00 EUR", "0,00 EUR"}));
    QCOMPARE(screen->balanceColor(), status_colors::green());
}

// A queued budget is added to what the server lists: 1000 + 121 = 1121, where 121 is the 100 of
// the one line plus 21 of tax. The same sum must come out when the budgets can't be fetched.
void FinanceDashboardTest::budgetsCarryPlaceholdersAndDeviceCopy()
{
    serve(budgetItems({1000}), invoiceItems({}), expenseItems({}));
    // A creation waiting in the outbox: its placeholder (100 plus tax) counts in the total.
    const MutationOutbox outbox(m_app->storage, m_app->clock);
    // Queued before the screen opens, since opening reads the budgets. It goes through the same
    // storage as the screen and under a session equal to the one open() builds.
    syncWait(outbox.enqueue(session(everything),
                            {{"document_type", "budget"},
                             {"title", "En cola"},
                             {"items", Json::array({{{"concept", "Revisión"}, {"unit_price", 100}}})}},
                            BudgetsRepository::createRoute(), QString()));
    FinanceDashboard *screen = open(everything);
    QCOMPARE(texts(screen->kpiCards(), "value")[0], QStringLiteral("1121,00 EUR"));
    QCOMPARE(texts(screen->kpiCards(), "caption")[0], QStringLiteral("2 registrados"));

    // Without a connection the device copy of the last list stands in, with the placeholder.
    m_fake.on("GET", budgetsPath, FakeResponse::close());
    // The first load left the copy that this one falls back on. Invoices have no such fallback
    // here: without a connection they read as none in failedListReadsEmpty().
    syncWait(screen->reload());
    QCOMPARE(texts(screen->kpiCards(), "value")[0], QStringLiteral("1121,00 EUR"));
    QCOMPARE(texts(screen->kpiCards(), "caption")[0], QStringLiteral("2 registrados"));
}

// Holding each answer for 400 ms leaves time to see the waiting state while requests are still
// open.
void FinanceDashboardTest::listsLoadTogetherAndEveryLoadWaits()
{
    // Each answer takes a while: all three are asked for before the first has come back.
    m_fake.on("GET", budgetsPath, FakeResponse::json(budgetItems({1})).afterHeaders(400ms));
    m_fake.on("GET", invoicesPath, FakeResponse::json(invoiceItems({2})).afterHeaders(400ms));
    m_fake.on("GET", expensesPath, FakeResponse::json(expenseItems({3})).afterHeaders(400ms));
    FinanceDashboard *screen = open(everything);
    QVERIFY(screen->snapshot().showsContent());
    QCOMPARE(m_fake.requests().size(), 3u);

    // A reload waits again (the page shows the spinner alone meanwhile).
    auto reload = screen->reload();
    // Already set when reload() returns, before the event loop has run once.
    QVERIFY(screen->snapshot().waiting);
    // Three requests from opening plus three from the reload; the check after it shows that the
    // wait outlasts the sending.
    QTRY_COMPARE(m_fake.requests().size(), 6u);
    QVERIFY(screen->snapshot().waiting);
    // Finishes the reload started above rather than starting another.
    syncWait(std::move(reload));
    QVERIFY(!screen->snapshot().waiting);
    QVERIFY(screen->snapshot().showsContent());
}

// The resource each card and shortcut carries is passed back to open(), and the link's callback
// records it. Cards come first and shortcuts second, so the three keys appear twice.
void FinanceDashboardTest::tapsSwitchSections()
{
    FinanceDashboard *screen = open(everything);
    for (const QVariant &card : screen->kpiCards())
        screen->open(card.toMap().value(QStringLiteral("resource")).toString());
    for (const QVariant &shortcut : screen->shortcuts())
        screen->open(shortcut.toMap().value(QStringLiteral("resource")).toString());
    QCOMPARE(m_selected,
             (QStringList{"proposals", "invoices", "expenses", "proposals", "invoices", "expenses"}));
}

// Builds the screen through the route factory instead of the constructor, with a section that has
// no link.
void FinanceDashboardTest::registeredAsSection()
{
    // The routes are installed in a copy of the context made for this test.
    AppContext context = m_app->context;
    installFinanceRoutes(context);
    const SectionScreenFactory *factory = context.routes.sectionScreen(QStringLiteral("FinanceDashboard"));
    QVERIFY(factory);
    SectionContext section;
    section.session = session(everything);
    NavigatorPage page = (*factory)(section);
    QCOMPARE(page.source, FinanceDashboard::pageSource());
    auto *screen = qobject_cast<FinanceDashboard *>(page.model);
    QVERIFY(screen);
    // The rights are read, and the screen deleted, only after its loads have ended.
    settle(screen);
    // Without the shell's flags the session's own read rights stand.
    QCOMPARE(screen->rights(), (FinanceRights{true, true, true}));
    // This page never went to a navigator, so the test deletes the model itself.
    delete screen;
}

// A core application is enough: the tests read the model and load no QML.
QTEST_GUILESS_MAIN(FinanceDashboardTest)
#include "finance_dashboard_test.moc"
