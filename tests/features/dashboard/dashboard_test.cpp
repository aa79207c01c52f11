/*
 * Checks the dashboard's logic without a window. Some tests run a DashboardScreen against a fake
 * server: they script the answers, then call open(), which puts the screen on the navigator and
 * waits until its loads settle. Others call the loader directly and wait for its result, and the
 * rest fill a DashboardData by hand and compare the figures, queue, texts and colours computed
 * from it. Calculations that depend on the day receive it as an argument, so they don't follow the
 * real date. init() gives each data row a new base URL, app context and link, and cleanup() drops
 * the app before the link that its screen points to.
 */
#include "core/network/crm_api.h"
#include "core/presentation/money_text.h"
#include "core/presentation/ui_text.h"
#include "core/services/budgets_repository.h"
#include "features/dashboard/dashboard_data.h"
#include "features/dashboard/dashboard_loader.h"
#include "features/dashboard/dashboard_routes.h"
#include "features/dashboard/dashboard_screen.h"
#include "core/domain/expenses_repository.h"
#include "core/domain/invoices_repository.h"
#include "core/domain/notes_repository.h"
#include "core/domain/tasks_repository.h"
#include "core/domain/tickets_repository.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <set>

using namespace test_support;
using namespace std::chrono_literals;

// These types are used as test data columns, which are stored in QVariant and so need to be known
// to the meta-type system.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(test_support::FakeResponse)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QDateTime>)

namespace {

/// "read" on each resource named.
Json readRights(const QStringList &resources)
{
    // Starts as an object, so that an empty list gives {} and not null.
    Json rights = Json::object();
    for (const QString &resource : resources)
        rights[json::ss(resource)] = Json{{"read", true}};
    return rights;
}

Expense spent(double amount)
{
    Expense expense;
    expense.amount = amount;
    return expense;
}

// The order here has no effect on the page: "chat" comes last, yet its shortcut is expected before
// the calendar's.
const QStringList allResources{"tasks", "notes", "proposals", "tickets", "calendar", "invoices", "expenses", "chat"};

// An empty dueAt is a task without a due date, which can be pending but never overdue. The status
// words are the ones the server sends.
Task task(const QString &title, std::optional<QDateTime> dueAt, bool done = false)
{
    Task t;
    t.title = title;
    t.status = done ? QStringLiteral("realizada") : QStringLiteral("pendiente");
    t.dueAt = std::move(dueAt);
    return t;
}

// An empty priority stands for a ticket without one. The id is the same for each ticket, as these
// tests don't tell tickets apart by it.
Ticket ticket(const QString &status, const QString &priority = QString())
{
    Ticket t;
    t.id = 1;
    t.title = QStringLiteral("Ticket ") + status;
    t.status = status;
    t.priority = priority;
    return t;
}

// Events stay raw JSON in DashboardData, so this builds the object as the server would send it.
Json agendaItem(const char *title, const char *startAt)
{
    return Json{{"title", title}, {"start_at", startAt}};
}

// Reads one key from each map and keeps the order. A missing key gives an empty string instead of
// being skipped, so comparing the result also checks the number of entries.
QStringList texts(const QVariantList &entries, const char *key)
{
    QStringList out;
    for (const QVariant &entry : entries)
        out << entry.toMap().value(QString::fromLatin1(key)).toString();
    return out;
}

// The reference day for the calculations; the literal dates in the tests are chosen around it.
const QDate today(2026, 12, 16);

} // namespace

/// The dashboard's loads, rights, figures, queue, texts and tenant.
class DashboardTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before any screen is built, so that CRM requests go through the fake transport
    // with short time limits.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    void init();
    void cleanup();

    void rightsDecideRequestsAndBlocks_data();
    void rightsDecideRequestsAndBlocks();
    void transientFailureEmptiesOneList();
    void forbiddenListFailsTheDashboardUntilRetried();
    void calendarKeepsObjectItems();
    void overdue_data();
    void overdue();
    void eventDays_data();
    void eventDays();
    void queueKeepsOrderAndCutsAtSix();
    void ticketsOpenByStatus_data();
    void ticketsOpenByStatus();
    void draftsAndTotals();
    void money_data();
    void money();
    void financeEntriesAndBalance();
    void greeting_data();
    void greeting();
    void focusLineOrder();
    void weather_data();
    void weather();
    void paceAndNotes();
    void tenant_data();
    void tenant();
    void freedWhileWeatherWaits();
    void resumeRecomputes();
    void registeredAsSection();

private:
    // Without a tenantName the session has none, and the name then has to come from the profile or
    // the address.
    SessionData session(const Json &rights, std::optional<QString> tenantName = std::nullopt) const;
    // Returns the screen after its loads have ended, well or badly. The navigator owns it, so
    // tests must not delete it.
    DashboardScreen *open(const Json &rights);
    // Returns at once if nothing is loading. A failed wait marks the test as failed but leaves
    // only this function, so the caller carries on.
    void settle(DashboardScreen *screen);
    // A set, so neither the order of the parallel loads nor a repeated request affects the
    // comparison.
    std::set<QString> requestedPaths() const;

    FakeCrm m_fake;
    QString m_base;
    // Grows with each data row and keeps base URLs, weather paths and city names distinct.
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
    // The section context keeps a bare pointer to this link, so it must live longer than the
    // screen.
    std::unique_ptr<SectionLink> m_link;
    QStringList m_selected;
};

void DashboardTest::init()
{
    m_fake.reset();
    // The rows use /t1, /t2 and so on, so a late request from an earlier row carries another
    // prefix and can't be mistaken for one of this row.
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>();
    m_selected.clear();
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{}, std::nullopt,
                                           [this](const QString &key) { m_selected << key; });
    // Every list answers empty unless a test says otherwise.
    m_fake.otherwise([](const RecordedRequest &) { return FakeResponse::json(Json{{"items", Json::array()}}); });
}

void DashboardTest::cleanup()
{
    // The app goes first because its navigator holds the screen, which still points to the link.
    m_app.reset();
    m_link.reset();
}

SessionData DashboardTest::session(const Json &rights, std::optional<QString> tenantName) const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("luis@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.displayName = QStringLiteral("Luis");
    s.tenantName = std::move(tenantName);
    s.capabilities = rights;
    return s;
}

DashboardScreen *DashboardTest::open(const Json &rights)
{
    SectionContext section;
    // No weather options are passed. The tests that use open() leave the profile to the catch-all
    // answer, which names no city, so there is no place to look up weather for.
    section.session = session(rights);
    section.key = QStringLiteral("dashboard");
    section.title = QStringLiteral("Inicio");
    section.screen = QStringLiteral("DashboardScreen");
    section.link = m_link.get();
    auto *screen = new DashboardScreen(m_app->context, section);
    m_app->navigator->replaceAll({DashboardScreen::pageSource(), screen});
    settle(screen);
    return screen;
}

void DashboardTest::settle(DashboardScreen *screen)
{
    // The signal may already have been emitted, and a spy created now would then wait in vain for
    // the full five seconds.
    if (screen->tasks()->busy()) {
        QSignalSpy settled(screen->tasks(), &ScreenTasks::settled);
        QVERIFY(settled.wait(5000));
    }
}

std::set<QString> DashboardTest::requestedPaths() const
{
    std::set<QString> paths;
    for (const RecordedRequest &request : m_fake.requests())
        paths.insert(request.apiPath);
    return paths;
}

void DashboardTest::rightsDecideRequestsAndBlocks_data()
{
    QTest::addColumn<QStringList>("rights");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("cards");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("finance");
    QTest::addColumn<QStringList>("actions");

    // The profile is requested whatever the rights are, so it is part of each expected set.
    const QString me = QStringLiteral("/staff/auth/me");
    // Tasks show up as the two cards and the task blocks, not as a metric row.
    QTest::newRow("tasks only") << QStringList{"tasks"} << QStringList{me, TasksRepository::listPath()} << 2
                                << QStringList{} << false << QStringList{"Tareas"};
    // Chat has a shortcut but no list, so the profile is the only request.
    QTest::newRow("chat only") << QStringList{"chat"} << QStringList{me} << 0 << QStringList{} << false
                               << QStringList{"Chat"};
    // Seven lists plus the profile make eight paths. Invoices and expenses have no metric row;
    // they appear in the finance block.
    QTest::newRow("everything") << allResources
                                << QStringList{me,
                                               TasksRepository::listPath(),
                                               NotesRepository::listPath(),
                                               BudgetsRepository::listPath(std::nullopt, std::nullopt),
                                               TicketsRepository::listPath(),
                                               DashboardLoader::calendarPath(),
                                               InvoicesRepository::listPath(),
                                               ExpensesRepository::listPath()}
                                << 2 << QStringList{"notes", "proposals", "tickets", "calendar"} << true
                                << QStringList{"Tareas", "Notas", "Chat", "Agenda"};
}

void DashboardTest::rightsDecideRequestsAndBlocks()
{
    QFETCH(QStringList, rights);
    QFETCH(QStringList, paths);
    QFETCH(int, cards);
    QFETCH(QStringList, rows);
    QFETCH(bool, finance);
    QFETCH(QStringList, actions);

    DashboardScreen *screen = open(readRights(rights));
    QVERIFY(screen->snapshot().showsContent());
    // Equality works both ways: a missing request fails the row, and so does one made without the
    // right to read that list.
    QCOMPARE(requestedPaths(), std::set<QString>(paths.begin(), paths.end()));
    QCOMPARE(screen->kpiCards().size(), cards);
    QCOMPARE(texts(screen->metricRows(), "resource"), rows);
    QCOMPARE(screen->showsFinance(), finance);
    // The task blocks follow the right to read tasks, even when the list is empty.
    QCOMPARE(screen->showsTaskBlocks(), rights.contains("tasks"));
    QCOMPARE(texts(screen->quickActions(), "title"), actions);
    // Each list answers empty here, so the queue has nothing in it and the focus line takes its
    // calm text.
    QVERIFY(screen->priorityItems().isEmpty());
    QCOMPARE(screen->focusLine(), QStringLiteral("Todo al día. Buen momento para avanzar."));

    // Also run for rows without the chat right: open() passes the key to the link without checking
    // rights.
    screen->open(QStringLiteral("chat"));
    QCOMPARE(m_selected, QStringList{"chat"});
}

void DashboardTest::transientFailureEmptiesOneList()
{
    // A 503 is treated as a passing failure: this list becomes empty and the rest of the dashboard
    // still loads.
    m_fake.on("GET", InvoicesRepository::listPath(), FakeResponse::json(Json{{"message", "caído"}}, 503));
    m_fake.on("GET", TicketsRepository::listPath(),
              FakeResponse::json(Json::parse(R"({"items":[{"id":4,"title":"Impresora","status":"abierto"}]})")));
    // Expenses list under "data", amounts written with a point.
    m_fake.on("GET", ExpensesRepository::listPath(),
              FakeResponse::json(Json::parse(R"({"data":[{"id":1,"amount":"12.50"},{"id":2,"amount":7}]})")));
    DashboardScreen *screen = open(readRights(allResources));
    QVERIFY(screen->snapshot().showsContent());
    QVERIFY(screen->data()->invoices.empty());
    QCOMPARE(screen->data()->tickets.size(), std::size_t(1));
    QCOMPARE(screen->data()->openTickets(), 1);
    // 12.50 read from a string plus 7 read from a number.
    QCOMPARE(screen->data()->expenseTotal(), 19.5);
}

void DashboardTest::forbiddenListFailsTheDashboardUntilRetried()
{
    // The two answers are used in turn: the first load gets the 403 and the reload gets the empty
    // list.
    m_fake.on("GET", TicketsRepository::listPath(),
              {FakeResponse::json(Json{{"message", "No puedes ver los tickets"}}, 403),
               FakeResponse::json(Json{{"items", Json::array()}})});
    DashboardScreen *screen = open(readRights(allResources));
    QVERIFY(screen->snapshot().failed);
    QCOMPARE(screen->snapshot().failureText, QStringLiteral("No puedes ver los tickets"));
    // The other lists answered well, but one forbidden list leaves no data at all instead of a
    // partial dashboard.
    QVERIFY(!screen->data());

    screen->retry();
    // Checked before the event loop runs again, so retry() itself has to set the waiting state.
    QVERIFY(screen->snapshot().waiting); // the spinner shows while the reload runs
    settle(screen);
    QVERIFY(screen->snapshot().showsContent());
}

void DashboardTest::calendarKeepsObjectItems()
{
    // Just the object survives; the string and the number in the list are dropped. An object is
    // kept as received, without checking its fields.
    m_fake.on("GET", DashboardLoader::calendarPath(),
              FakeResponse::json(Json::parse(R"({"items":[{"id":"event:1","start_at":"2026-12-16"},"texto",3],
                                                 "count":3})")));
    const auto events = syncWait(DashboardLoader::loadCalendar(session(readRights({"calendar"}))));
    QCOMPARE(events.size(), std::size_t(1));
    QVERIFY(events[0] == Json::parse(R"({"id":"event:1","start_at":"2026-12-16"})"));

    // An "items" value that isn't an array gives an empty list instead of an error.
    m_fake.on("GET", DashboardLoader::calendarPath(), FakeResponse::json(Json{{"items", "ninguno"}}));
    QVERIFY(syncWait(DashboardLoader::loadCalendar(session(readRights({"calendar"})))).empty());
}

void DashboardTest::overdue_data()
{
    QTest::addColumn<std::optional<QDateTime>>("dueAt");
    QTest::addColumn<bool>("done");
    QTest::addColumn<bool>("overdue");
    // One minute before midnight is enough: the dates are compared, not the time that has passed.
    QTest::newRow("yesterday 23:59") << std::optional(QDateTime(today.addDays(-1), QTime(23, 59))) << false << true;
    // Due at the very start of today, and still not overdue. A task becomes overdue when its day
    // is over.
    QTest::newRow("today early") << std::optional(QDateTime(today, QTime(0, 0))) << false << false;
    // Being done outweighs any due date.
    QTest::newRow("done last week") << std::optional(QDateTime(today.addDays(-7), QTime(9, 0))) << true << false;
    QTest::newRow("no due date") << std::optional<QDateTime>() << false << false;
    // The day as the value holds it, not converted to local time.
    QTest::newRow("utc yesterday") << std::optional(QDateTime(today.addDays(-1), QTime(23, 30), Qt::UTC)) << false
                                   << true;
}

void DashboardTest::overdue()
{
    QFETCH(std::optional<QDateTime>, dueAt);
    QFETCH(bool, done);
    QFETCH(bool, overdue);
    DashboardData data;
    data.tasks = {task(QStringLiteral("T"), dueAt, done)};
    QCOMPARE(data.overdueTasks(today), overdue ? 1 : 0);
    // Pending means not done, with or without a due date, so an overdue task counts here as well.
    QCOMPARE(data.pendingTasks(), done ? 0 : 1);
    // A task enters the queue only when overdue; being pending isn't enough.
    QCOMPARE(data.priorityItems(today).size(), std::size_t(overdue ? 1 : 0));
}

void DashboardTest::eventDays_data()
{
    QTest::addColumn<Json>("event");
    QTest::addColumn<bool>("counts");
    QTest::newRow("date") << Json{{"start_at", "2026-12-16"}} << true;
    QTest::newRow("date-time") << Json{{"start_at", "2026-12-16T18:30:00"}} << true;
    QTest::newRow("blank separator") << Json{{"start_at", "2026-12-16 08:00"}} << true;
    // In UTC this is already 04:30 on the 17th. The day written in the text counts, so the event
    // stays on the 16th.
    QTest::newRow("zone kept as written") << Json{{"start_at", "2026-12-16T23:30:00-05:00"}} << true;
    QTest::newRow("tomorrow") << Json{{"start_at", "2026-12-17T00:00:00"}} << false;
    // From here on there is no usable date. Such events count as not today and raise no error.
    QTest::newRow("missing") << Json{{"title", "Sin fecha"}} << false;
    QTest::newRow("null") << Json{{"start_at", nullptr}} << false;
    QTest::newRow("not a date") << Json{{"start_at", "mañana"}} << false;
    QTest::newRow("impossible day") << Json{{"start_at", "2026-02-30"}} << false;
}

void DashboardTest::eventDays()
{
    QFETCH(Json, event);
    QFETCH(bool, counts);
    DashboardData data;
    data.events = {event};
    QCOMPARE(data.todayEvents(today), counts ? 1 : 0);
    // Today's events enter the queue by the same test that counts them, so the two numbers agree.
    QCOMPARE(data.priorityItems(today).size(), std::size_t(counts ? 1 : 0));
}

void DashboardTest::queueKeepsOrderAndCutsAtSix()
{
    const QDateTime lastWeek(today.addDays(-7), QTime(10, 0));
    DashboardData data;
    // The lists are filled in the reverse of the queue's order, so the expected order can't come
    // from the order of filling.
    data.tickets = {ticket(QStringLiteral("abierto"), QStringLiteral("alta")), ticket(QStringLiteral("nuevo"))};
    // The second event has a null title, which the queue replaces with "Evento de agenda".
    data.events = {agendaItem("Visita", "2026-12-16T10:00:00"), Json{{"start_at", "2026-12-16"}, {"title", nullptr}},
                   agendaItem("Llamada", "2026-12-16T17:00:00")};
    data.tasks = {task("A", lastWeek), task("B", lastWeek), task("hecha", lastWeek, true), task("C", lastWeek),
                  task("D", lastWeek)};
    const auto items = data.priorityItems(today);
    // Four overdue tasks, three events and two tickets make nine candidates. The cut at six keeps
    // the tasks and the first two events, so "Llamada" and both tickets drop out.
    QCOMPARE(items.size(), std::size_t(6));
    QStringList titles;
    for (const auto &item : items)
        titles << item.title;
    QCOMPARE(titles, (QStringList{"A", "B", "C", "D", "Visita", "Evento de agenda"}));
    QCOMPARE(items[0].subtitle, QStringLiteral("Tarea vencida"));
    QCOMPARE(items[0].resource, QStringLiteral("tasks"));
    QCOMPARE(items[0].color.name(), QStringLiteral("#b43831"));
    // The time is formatted by UiText, and the test calls the same function so that it doesn't fix
    // the format a second time.
    QCOMPARE(items[4].subtitle,
             QStringLiteral("Hoy · ") + UiText::value(QStringLiteral("start_at"), Json("2026-12-16T10:00:00")));
    QCOMPARE(items[4].resource, QStringLiteral("calendar"));

    // Without tasks the tickets get their turn: the priority code as received, "abierto" without one.
    data.tasks.clear();
    data.events.clear();
    const auto tickets = data.priorityItems(today);
    QCOMPARE(tickets.size(), std::size_t(2));
    // The priority is shown exactly as received, with no translation or change of case.
    QCOMPARE(tickets[0].subtitle, QStringLiteral("Ticket alta"));
    QCOMPARE(tickets[1].subtitle, QStringLiteral("Ticket abierto"));
    QCOMPARE(tickets[1].resource, QStringLiteral("tickets"));
    QCOMPARE(tickets[1].color.name(), QStringLiteral("#c58b27"));
}

void DashboardTest::ticketsOpenByStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("open");
    // The Spanish closing words are recognised in upper or lower case and in the feminine form
    // too.
    QTest::newRow("cerrado") << "cerrado" << false;
    QTest::newRow("Cerrada") << "Cerrada" << false;
    QTest::newRow("RESUELTO") << "RESUELTO" << false;
    // The English words are not closing words, so these tickets still count as open.
    QTest::newRow("resolved") << "resolved" << true;
    QTest::newRow("closed") << "closed" << true;
    // A ticket without a status is taken as open, so it isn't overlooked.
    QTest::newRow("blank") << "" << true;
}

void DashboardTest::ticketsOpenByStatus()
{
    QFETCH(QString, status);
    QFETCH(bool, open);
    DashboardData data;
    data.tickets = {ticket(status)};
    QCOMPARE(data.openTickets(), open ? 1 : 0);
    // With the right to read tickets alone there is a single metric row, so the first one is the
    // tickets row.
    const QVariantMap row = DashboardScreen::metricRowsOf(data, today, session(readRights({"tickets"})))
                                .constFirst()
                                .toMap();
    QCOMPARE(row.value("caption").toString(), open ? QStringLiteral("Sin resolver") : QStringLiteral("Sin incidencias"));
    QCOMPARE(row.value("color").value<QColor>().name(), open ? QStringLiteral("#c58b27") : QStringLiteral("#4ca878"));
}

void DashboardTest::draftsAndTotals()
{
    Budget draft;
    // Upper case on purpose: the draft status is matched without regard to case.
    draft.status = QStringLiteral("DRAFT");
    draft.total = 100.5;
    Budget queued;
    queued.status = Budget::pendingStatus();
    queued.total = 50;
    DashboardData data;
    data.budgets = {draft, queued};
    QCOMPARE(data.draftBudgets(), 1);
    // The total covers both budgets, 100.5 + 50, although only one of them is a draft.
    QCOMPARE(data.budgetTotal(), 150.5);
}

void DashboardTest::money_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Two decimals after a comma, and no separator for the thousands.
    QTest::newRow("1234.5") << 1234.5 << "1234,50 EUR";
    QTest::newRow("-12") << -12.0 << "-12,00 EUR";
    QTest::newRow("0") << 0.0 << "0,00 EUR";
    // The double nearest to 2.675 lies slightly below it, so it rounds down to 2,67. Rounding the
    // decimal text would give 2,68.
    QTest::newRow("2.675 rounds on the double") << 2.675 << "2,67 EUR";
}

void DashboardTest::money()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(dashboardMoney(value), text);
}

void DashboardTest::financeEntriesAndBalance()
{
    DashboardData data;
    // With no entries at all the block reports itself empty, and a balance makes no sense.
    QVariantMap finance = DashboardScreen::financeOf(data);
    QVERIFY(finance.value("empty").toBool());
    QVERIFY(!finance.value("showsBalance").toBool());

    FiscalInvoice invoice;
    invoice.totalAmount = 1000;
    data.invoices = {invoice};
    finance = DashboardScreen::financeOf(data);
    // A list without elements gives no entry, so invoices stand alone here.
    QCOMPARE(texts(finance.value("entries").toList(), "label"), QStringList{"Facturación"});
    QVERIFY(!finance.value("showsBalance").toBool()); // no expenses: no balance

    data.expenses = {spent(900), spent(600)};
    Budget budget;
    budget.total = 3000;
    data.budgets = {budget};
    finance = DashboardScreen::financeOf(data);
    const QVariantList entries = finance.value("entries").toList();
    QCOMPARE(texts(entries, "label"), (QStringList{"Presupuestos", "Facturación", "Gastos"}));
    // The order is fixed as budgets, invoices, expenses. The two expenses are summed: 900 + 600 =
    // 1500.
    QCOMPARE(texts(entries, "money"), (QStringList{"3000,00 EUR", "1000,00 EUR", "1500,00 EUR"}));
    // Expenses of 1500 over the largest amount, the 3000 in budgets.
    QCOMPARE(entries[2].toMap().value("share").toDouble(), 0.5); // against the largest amount
    QCOMPARE(entries[1].toMap().value("accessibleName").toString(), QStringLiteral("Facturación: 1000,00 EUR"));
    QVERIFY(finance.value("showsBalance").toBool());
    // Invoices minus expenses, 1000 - 1500. The 3000 in budgets is not income and stays out.
    QCOMPARE(finance.value("balance").toString(), QStringLiteral("Balance -500,00 EUR"));
    QCOMPARE(finance.value("balanceColor").value<QColor>().name(), QStringLiteral("#b43831"));

    data.expenses = {spent(1000)};
    finance = DashboardScreen::financeOf(data);
    QCOMPARE(finance.value("balance").toString(), QStringLiteral("Balance 0,00 EUR"));
    // A balance of exactly zero takes the green colour, so red is for negative values only.
    QCOMPARE(finance.value("balanceColor").value<QColor>().name(), QStringLiteral("#4ca878"));

    // Amounts below 1 are measured against 1, a negative amount fills nothing.
    data = {};
    invoice.totalAmount = 0.5;
    data.invoices = {invoice};
    data.expenses = {spent(-3)};
    const QVariantList small = DashboardScreen::financeOf(data).value("entries").toList();
    // The divisor is at least 1, so 0.5 / 1 fills half the bar; divided by the largest amount it
    // would fill all of it. The same floor avoids a division by zero.
    QCOMPARE(small[0].toMap().value("share").toDouble(), 0.5);
    QCOMPARE(small[1].toMap().value("share").toDouble(), 0.0);
}

void DashboardTest::greeting_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // The rows sit on the edges: morning lasts through 11, afternoon runs from 12 through 19, and
    // night begins at 20.
    QTest::newRow("11") << 11 << "Luis" << "Buenos días, Luis";
    QTest::newRow("12") << 12 << " Luis " << "Buenas tardes, Luis";
    QTest::newRow("19") << 19 << "Luis" << "Buenas tardes, Luis";
    // A name made of blanks counts as missing, and the comma goes with it.
    QTest::newRow("20 without a name") << 20 << "  " << "Buenas noches";
}

void DashboardTest::greeting()
{
    QFETCH(int, hour);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QCOMPARE(dashboard::greeting(hour, name), text);
}

void DashboardTest::focusLineOrder()
{
    const QDateTime lastWeek(today.addDays(-7), QTime(10, 0));
    DashboardData data;
    // The data grows step by step, and each addition outranks the previous text: events first,
    // then pending tasks, then overdue ones.
    data.events = {agendaItem("Visita", "2026-12-16")};
    QCOMPARE(dashboard::focusLine(data, today), QStringLiteral("1 citas previstas para hoy."));
    data.tasks = {task("A", std::nullopt), task("B", QDateTime(today.addDays(3), QTime(9, 0)))};
    // The count covers undated tasks and those due later, here in three days, although the text
    // speaks of today.
    QCOMPARE(dashboard::focusLine(data, today), QStringLiteral("2 tareas pendientes para hoy."));
    data.tasks.push_back(task("C", lastWeek));
    // Three tasks are pending by now, but the line counts just the one that is overdue.
    QCOMPARE(dashboard::focusLine(data, today), QStringLiteral("1 tareas vencidas requieren atención."));
}

void DashboardTest::weather_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("icon");
    // A negative code falls into the lowest band and gets the sun instead of failing.
    QTest::newRow("below 0") << -1 << "wb_sunny";
    QTest::newRow("1") << 1 << "wb_sunny";
    QTest::newRow("3") << 3 << "filter_drama";
    QTest::newRow("50") << 50 << "cloud";
    // The rain icon begins at 51 and holds through 94; the neighbouring rows fix both ends.
    QTest::newRow("51") << 51 << "umbrella";
    QTest::newRow("94") << 94 << "umbrella";
    QTest::newRow("95") << 95 << "thunderstorm";
}

void DashboardTest::weather()
{
    QFETCH(int, code);
    QFETCH(QString, icon);
    QCOMPARE(dashboard::weatherIcon(code), icon);
    // Halves move away from zero, so 14.5 gives 15 and -2.5 gives -3. The last case rounds to zero
    // and must not show a minus sign.
    QCOMPARE(dashboard::temperatureText(14.5), QStringLiteral("15°"));
    QCOMPARE(dashboard::temperatureText(-2.5), QStringLiteral("-3°"));
    QCOMPARE(dashboard::temperatureText(-0.4), QStringLiteral("0°"));
}

void DashboardTest::paceAndNotes()
{
    DashboardData data;
    const SessionData reader = session(readRights({"tasks", "notes"}));
    // No tasks means nothing to divide by, and the share is set to 0.
    QCOMPARE(DashboardScreen::progressOf(data).value("percent").toString(), QStringLiteral("0%"));
    QCOMPARE(DashboardScreen::kpiCardsOf(data, today, reader)[0].toMap().value("progress").toDouble(), 0.0);
    // The first row is the notes row, because this reader has no right to the other resources with
    // rows.
    QCOMPARE(DashboardScreen::metricRowsOf(data, today, reader)[0].toMap().value("caption").toString(),
             QStringLiteral("Registradas"));

    data.tasks = {task("A", std::nullopt, true), task("B", std::nullopt, true), task("C", std::nullopt)};
    data.notes = {Note{}};
    const QVariantMap pace = DashboardScreen::progressOf(data);
    // 2 of 3 is 66.7 percent, rounded to the nearest whole number.
    QCOMPARE(pace.value("percent").toString(), QStringLiteral("67%"));
    QCOMPARE(pace.value("line").toString(), QStringLiteral("2 completadas de 3 tareas visibles"));
    const QVariantMap notes = DashboardScreen::metricRowsOf(data, today, reader)[0].toMap();
    // One note takes the singular text, and an empty list has a text without a number.
    QCOMPARE(notes.value("caption").toString(), QStringLiteral("1 registrada"));
    QCOMPARE(notes.value("accessibleName").toString(), QStringLiteral("Notas: 1. 1 registrada"));
    const QVariantList cards = DashboardScreen::kpiCardsOf(data, today, reader);
    QCOMPARE(cards[0].toMap().value("caption").toString(), QStringLiteral("2 hechas · 3 total"));
    // The second card is about overdue tasks. Its pending task has no due date, so the count is
    // zero and the card turns green.
    QCOMPARE(cards[1].toMap().value("caption").toString(), QStringLiteral("Todo al día"));
    QCOMPARE(cards[1].toMap().value("color").value<QColor>().name(), QStringLiteral("#4ca878"));
    const QVariantMap load = DashboardScreen::loadCardOf(data, today);
    QCOMPARE(load.value("accessibleName").toString(),
             QStringLiteral("Carga de trabajo: 1 pendientes, 2 completadas y 0 vencidas."));
    QCOMPARE(load.value("caption").toString(), QStringLiteral("3 visibles"));
}

void DashboardTest::tenant_data()
{
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<std::optional<QString>>("sessionTenant");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("logo");
    // The blanks show that the session's name is trimmed before use.
    const std::optional<QString> own(QStringLiteral(" Acme "));
    // The profile's values win over the session's, and blanks around the city and the logo address
    // are removed.
    QTest::newRow("full tenant") << FakeResponse::json(Json::parse(
        R"({"data":{"tenant":{"name":"Talleres Soria","city":" Soria ","logo_url":" https://cdn.example/l.png "}}})"))
                                 << own << "Talleres Soria"
                                 << "Soria"
                                 << "https://cdn.example/l.png";
    // The tenant is also accepted outside "data". Each field falls back by itself: a blank name
    // and an empty logo come from the session, while the city has no substitute and stays empty.
    QTest::newRow("tenant at the top, blank name")
        << FakeResponse::json(Json::parse(R"({"tenant":{"name":"  ","logo_url":""}})")) << own << "Acme" << ""
        << "https://own.example/logo.png";
    // A tenant that is plain text is ignored, even though it looks like a name.
    QTest::newRow("no tenant object") << FakeResponse::json(Json::parse(R"({"data":{"tenant":"Acme SL"}})")) << own
                                      << "Acme" << "" << "https://own.example/logo.png";
    // A failing profile request isn't passed on as an error; the session's own values are used.
    QTest::newRow("profile fails") << FakeResponse::json(Json{{"message", "no"}}, 500) << own << "Acme" << ""
                                   << "https://own.example/logo.png";
    // A tenant name taken from an address on 127.0.0.1 is empty.
    QTest::newRow("no session name") << FakeResponse::json(Json::object()) << std::optional<QString>(QStringLiteral(" "))
                                     << "" << "" << "https://own.example/logo.png";
}

void DashboardTest::tenant()
{
    QFETCH(FakeResponse, answer);
    QFETCH(std::optional<QString>, sessionTenant);
    QFETCH(QString, name);
    QFETCH(QString, city);
    QFETCH(QString, logo);
    m_fake.on("GET", QStringLiteral("/staff/auth/me"), answer);
    // No rights are given, which shows that loading the tenant needs none.
    SessionData s = session(Json::object(), sessionTenant);
    s.tenantLogoUrl = QStringLiteral("https://own.example/logo.png");
    const DashboardTenant tenant = syncWait(DashboardLoader::loadTenant(s));
    QCOMPARE(tenant.name, name);
    QCOMPARE(tenant.city, city);
    QCOMPARE(tenant.logoUrl.value_or(QString()), logo);

    SessionData onDomain = s;
    // With no name in the session the tenant is named after the address, so the destination "demo"
    // yields "demo".
    onDomain.tenantName.reset();
    onDomain.crmUrl = CrmApi::normalizeDestinationUrl(QStringLiteral("demo"));
    QCOMPARE(DashboardLoader::fallbackTenant(onDomain).name, QStringLiteral("demo"));
}

void DashboardTest::resumeRecomputes()
{
    // Thirty seconds before the greeting changes. The clock must be set before the screen is
    // opened, since the first greeting is taken from it.
    m_app->clock->current = QDateTime(today, QTime(11, 59, 30));
    DashboardScreen *screen = open(readRights({"tasks"}));
    QCOMPARE(screen->greeting(), QStringLiteral("Buenos días, Luis"));
    QCOMPARE(screen->tenantName(), QString()); // the address on 127.0.0.1 names no tenant
    // Created after the loads have settled, so it counts only what the resume causes.
    QSignalSpy changed(screen, &DashboardScreen::viewChanged);
    m_app->clock->current = QDateTime(today, QTime(12, 0));
    Q_EMIT m_app->lifecycle->resumedChanged(true);
    // Exactly one signal, and it is already there without returning to the event loop, so the
    // update happens directly inside the resume.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(screen->greeting(), QStringLiteral("Buenas tardes, Luis"));
}

void DashboardTest::registeredAsSection()
{
    AppContext context = m_app->context;
    installDashboardRoutes(context);
    // Looked up by the same name that a section carries in its screen field.
    const SectionScreenFactory *factory = context.routes.sectionScreen(QStringLiteral("DashboardScreen"));
    QVERIFY(factory);
    SectionContext section;
    section.session = session(readRights({"chat"}));
    section.link = m_link.get();
    NavigatorPage page = (*factory)(section);
    QCOMPARE(page.source, DashboardScreen::pageSource());
    auto *screen = qobject_cast<DashboardScreen *>(page.model);
    QVERIFY(screen);
    settle(screen);
    // This page never reaches the navigator, so the test owns the model and deletes it once its
    // loads have ended.
    delete screen;
}

void DashboardTest::freedWhileWeatherWaits()
{
    // A city of this test alone: lookups are remembered for the whole process.
    const QString city = QStringLiteral("Soria %1").arg(m_counter);
    m_fake.on("GET", QStringLiteral("/staff/auth/me"),
              FakeResponse::json({{"data", {{"tenant", {{"name", "Talleres Soria"}, {"city", json::ss(city)}}}}}}));
    const QString weather = QStringLiteral("/w%1").arg(m_counter);
    // The body is held back for 250 ms, which leaves time to remove the screen while the lookup is
    // still running.
    m_fake.on("GET", weather + QStringLiteral("/v1/search"),
              FakeResponse::json(Json::parse(R"({"results":[{"latitude":41.76,"longitude":-2.46}]})")).afterHeaders(250ms));
    m_fake.on("GET", weather + QStringLiteral("/v1/forecast"),
              FakeResponse::json(Json::parse(R"({"current":{"temperature_2m":6.5,"weather_code":3}})")));
    // Built by hand because open() passes no weather options and would wait for the loads to
    // settle.
    SectionContext section;
    section.session = session(readRights({"tasks"}));
    section.key = QStringLiteral("dashboard");
    section.screen = QStringLiteral("DashboardScreen");
    section.link = m_link.get();
    DashboardOptions options;
    options.weather.geocodingBaseUrl = m_fake.baseUrl() + weather;
    options.weather.forecastBaseUrl = m_fake.baseUrl() + weather;
    options.weather.transport = FakeCrm::transport();
    // A QPointer turns null when its object is destroyed, which is how the test can see that the
    // screen is gone.
    QPointer<DashboardScreen> screen = new DashboardScreen(m_app->context, section, options);
    m_app->navigator->replaceAll({DashboardScreen::pageSource(), screen});
    // The lookup has to reach the server before the screen is replaced, or the test wouldn't cover
    // a request in progress.
    QTRY_COMPARE(m_fake.requestsTo(weather + QStringLiteral("/v1/search")).size(), 1u);

    // The shell recreates the dashboard while the city is looked up.
    m_app->navigator->replaceAll({DashboardScreen::pageSource(), nullptr});
    // Deferred deletions normally wait for the event loop. Running them here destroys the screen
    // while the city answer is still on its way.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!screen);
    // The lookup goes on with its own settings and is remembered for the next dashboard.
    QTRY_COMPARE(m_fake.requestsTo(weather + QStringLiteral("/v1/forecast")).size(), 1u);
    // The forecast request has arrived, but its answer still has to be read and stored.
    QTest::qWait(50);
    // A new service object with the same settings gets the stored result, so the memory isn't tied
    // to the service that did the lookup.
    const std::optional<TenantWeather> remembered = syncWait(TenantWeatherService(options.weather).loadForCity(city));
    QVERIFY(remembered);
    QCOMPARE(remembered->weatherCode, 3);
    // Still one search, which proves that the result came from memory and not from a second
    // lookup.
    QCOMPARE(m_fake.requestsTo(weather + QStringLiteral("/v1/search")).size(), 1u);
}

// A core application is enough, as no window is created, so these tests run without a display.
QTEST_GUILESS_MAIN(DashboardTest)
#include "dashboard_test.moc"
