/*
 * Drives the expenses list, its delete question, the detail sheet and the edit composer end to
 * end, with scripted HTTP answers in place of a server. A test registers answers on `m_fake`,
 * opens the tab, acts on it, and then checks rows, texts and the requests that were recorded.
 * `init()` gives each run its own base URL and app context, and `cleanup()` takes them down again.
 * `openTab()` also records in `m_loaded` how often the list had been requested by then, the
 * baseline against which later checks tell whether a reload happened. Background work has to be
 * waited out before results are compared.
 */
#include "core/network/crm_api.h"
#include "features/expenses/expense_composer_sheet.h"
#include "features/expenses/expense_detail_sheet.h"
#include "features/expenses/expenses_routes.h"
#include "features/expenses/expenses_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// The answers and the request counts both use this one string, query included, so a change to the
// page size needs only this edit.
const QString listPath = QStringLiteral("/staff/expenses?limit=50");

// The text must be valid JSON, because the parse result is dereferenced without a check.
Json parsed(const char *text)
{
    return *json::parse(std::string_view(text));
}

/// Six expenses: three categories, a blank one, one without a date, one negative, one whose
/// lines add up to another amount, client and prospect names.
const char sample[] = R"({"data":[
    {"id":1,"title":"Gasolina","category":"Viajes","amount":"86.40","expense_date":"2026-12-02",
     "client_name":"  Talleres Soria ","lines":[]},
    {"id":2,"title":"Tornillería","category":"Material","amount":240,"expense_date":"2026-12-04T10:00:00",
     "description":"  Pedido habitual  ",
     "lines":[{"title":"Tornillos","category":"Material","amount":140},{"title":"Juntas","amount":"75.5"}]},
    {"id":3,"title":"Comida","category":"Dietas","amount":"48.90","expense_date":"2026-12-05",
     "client_name":"   ","prospect_name":" Farmacia Centro ","lines":[]},
    {"id":4,"title":"Devolución","category":"material","amount":-12.5,"expense_date":"2026-12-06T23:30:00Z"},
    {"id":5,"title":"Aparcamiento","category":" ","amount":"6.00"},
    {"id":6,"title":"Tren","category":"Viajes","amount":"35.20","expense_date":"2026-12-08",
     "prospect_name":"Hostal Miramar"}
]})";

// The index counts from 0 while the sample ids count from 1, so `sampleExpense(1)` is the expense
// with id 2. The sample is parsed anew on each call, so a caller may change what it gets.
Json sampleExpense(int index)
{
    return parsed(sample).at("data").at(std::size_t(index));
}

} // namespace

/// The expenses section and its detail sheet, against the fake CRM.
class ExpensesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the first test, so the transport and its timings are common
    // to the whole run; what differs between tests is set in `init()`.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    // `init()` and `cleanup()` run around each test function, and for a data-driven one around
    // each of its rows.
    void init();
    void cleanup();

    void rowsAndChips();
    void noChipsForBlankCategories();
    void filterAndSearch_data();
    void filterAndSearch();
    void emptyStates();
    void failureKeepsSearchAndRetries();
    void rights_data();
    void rights();
    void deleteAsksThenDeletesAndReloads();
    void deleteCancelledSendsNothing();
    void deleteFailureShowsItsMessage();
    void secondDeleteWhileRunningIsIgnored();
    void detail_data();
    void detail();
    void detailTotalHasNoNegativeZero();
    void detailFailureRetriesInPlace();
    void editFromDetailOpensComposer();
    void registeredRoute();

private:
    SessionData session() const;
    // Rights are granted unless a test turns them off. The result is null if the first load does
    // not settle, so callers check it before use.
    ExpensesTab *openTab(bool canCreate = true, bool canUpdate = true, bool canDelete = true);
    // Calling this again in the middle of a test changes what the next load receives, which is how
    // the reload tests tell new rows from old ones.
    void serveList(const char *answer = sample)
    {
        m_fake.on("GET", listPath, FakeResponse::raw(200, "application/json", answer));
    }
    // The path comes from the expense's own id, so the index used here and the row opened later
    // have to name the same expense.
    void serveDetail(const Json &expense)
    {
        m_fake.on("GET", "/staff/expenses/" + json::textOf(expense, "id"),
                  FakeResponse::json({{"data", expense}}));
    }
    ExpenseDetailSheet *openDetail(ExpensesTab *tab, int row);
    QStringList titles(const ExpensesTab *tab) const;
    QString takeSnack();
    /// The changes of `method` sent to `path`, each once however often it was tried.
    int requests(const QByteArray &method, const QString &path) const;
    /// How often the list was asked for, with the load of the last tab opened in `m_loaded`.
    int listLoads() const { return int(m_fake.requestsTo(listPath).size()); }

    FakeCrm m_fake;
    QString m_base;
    // Goes up before each run and is never set back, so no two runs share a base URL or a
    // destination id.
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
    // The section is handed a raw pointer to this link, so it has to stay alive as long as the tab
    // does.
    std::unique_ptr<SectionLink> m_link;
    // Set by `openTab()` once the first load has settled; it means nothing before that call.
    int m_loaded = 0;
};

void ExpensesTest::init()
{
    m_fake.reset();
    // The first run gets a base ending in `/t1` and the destination id `d1`, the second `/t2` and
    // `d2`. The fake is then scoped to that same base, which `session()` passes on as the CRM
    // address.
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>();
}

// Runs after a failed check too, so it closes whatever dialog or sheet the test left open. Both
// stacks are emptied while the app context that holds them still exists.
void ExpensesTest::cleanup()
{
    m_app->dialogs->closeAll();
    m_app->sheets->closeAll();
    m_app.reset();
    // Released after the app context, because the tab was given a plain pointer to it.
    m_link.reset();
}

SessionData ExpensesTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d%1").arg(m_counter);
    s.crmUrl = m_base;
    s.email = QStringLiteral("luis@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("staff");
    return s;
}

// Call this once per test: a second call replaces `m_link`, freeing the link that the first tab
// was given.
ExpensesTab *ExpensesTest::openTab(bool canCreate, bool canUpdate, bool canDelete)
{
    // The three rights reach the tab as link arguments under these exact keys, so a renamed key
    // here would no longer set the right.
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{{QStringLiteral("canCreate"), canCreate},
                                                                  {QStringLiteral("canUpdate"), canUpdate},
                                                                  {QStringLiteral("canDelete"), canDelete}},
                                           std::nullopt, nullptr);
    SectionContext section;
    section.session = session();
    section.key = QStringLiteral("expenses");
    section.screen = QStringLiteral("ExpensesTab");
    section.identity = QStringLiteral("expenses");
    section.link = m_link.get();
    auto *tab = new ExpensesTab(m_app->context, section);
    m_app->navigator->replaceAll({ExpensesTab::pageSource(), tab});
    // Waits only for loading to end, whichever way it ends. A failed load therefore returns a tab
    // as well, and the caller checks whether it shows content or an error.
    if (!QTest::qWaitFor([tab] { return !tab->snapshot().waiting; }, 5000))
        return nullptr;
    // Read after the wait, so the first load and any repeated tries of it are already counted.
    m_loaded = listLoads();
    return tab;
}

// Needs an empty sheet stack, since exactly one sheet must be open straight after the tap. Null
// means another depth, another kind of sheet or a load that did not settle within five seconds; a
// detail that failed to load is still returned.
ExpenseDetailSheet *ExpensesTest::openDetail(ExpensesTab *tab, int row)
{
    tab->openAt(row);
    if (m_app->sheets->depth() != 1)
        return nullptr;
    auto *sheet = qobject_cast<ExpenseDetailSheet *>(m_app->sheets->topModel());
    if (sheet && !QTest::qWaitFor([sheet] { return !sheet->snapshot().waiting; }, 5000))
        return nullptr;
    return sheet;
}

// Reads the rows the tab currently shows, after filter and search, in their displayed order.
QStringList ExpensesTest::titles(const ExpensesTab *tab) const
{
    QStringList found;
    for (int row = 0; row < tab->expenses()->rowCount(); ++row)
        found << tab->expenses()->rowAt(row).title;
    return found;
}

// Clears the message after reading it, so a later call sees only what was shown since.
QString ExpensesTest::takeSnack()
{
    const QString text = m_app->messenger->text();
    m_app->messenger->clearSnackBars();
    return text;
}

// Filtering by method matters because one path serves several: `/staff/expenses/2` gets a GET from
// the detail sheet and a PUT or DELETE from a change.
int ExpensesTest::requests(const QByteArray &method, const QString &path) const
{
    int count = 0;
    for (const RecordedRequest &request : m_fake.operationsTo(path))
        count += request.method == method ? 1 : 0;
    return count;
}

void ExpensesTest::rowsAndChips()
{
    serveList();
    ExpensesTab *tab = openTab();
    QVERIFY(tab && tab->snapshot().showsContent());
    QCOMPARE(tab->expenses()->rowCount(), 6);
    // Exact texts in the order met: "material" is its own chip, the blank one none.
    QCOMPARE(tab->categories(), (QStringList{"Viajes", "Material", "Dietas", "material"}));
    QStringList chips;
    for (const QVariant &option : tab->filterOptions())
        chips << option.value<ChoiceOption>().label;
    QCOMPARE(chips, (QStringList{"Todos", "Viajes", "Material", "Dietas", "material"}));

    const ExpenseRow first = tab->expenses()->rowAt(0);
    // The ISO date `2026-12-02` is shown day first, and the amount, sent as the string "86.40",
    // gets a decimal comma. Row 1 below covers an amount sent as a number.
    QCOMPARE(first.subtitle, QStringLiteral("Viajes · 02/12/2026"));
    QCOMPARE(first.amount, QStringLiteral("86,40 EUR"));
    // A date with a zone shows its UTC day; a negative amount keeps its sign.
    QCOMPARE(tab->expenses()->rowAt(3).subtitle, QStringLiteral("material · 06/12/2026"));
    QCOMPARE(tab->expenses()->rowAt(3).amount, QStringLiteral("-12,50 EUR"));
    // The blank category is kept as it came: its one space plus the space before the dot give the
    // two leading spaces.
    QCOMPARE(tab->expenses()->rowAt(4).subtitle, QStringLiteral("  · Sin fecha"));
    // The row shows the server's amount, not the lines' sum.
    QCOMPARE(tab->expenses()->rowAt(1).amount, QStringLiteral("240,00 EUR"));
    QCOMPARE(ExpensesTab::labels().accent.name(), QStringLiteral("#b43831"));
}

void ExpensesTest::noChipsForBlankCategories()
{
    // With `data` null the rows are taken from `items`. Both categories are blank, one empty and
    // one only spaces.
    serveList(R"({"data":null,"items":[{"id":1,"category":""},{"id":2,"category":"  "}]})");
    ExpensesTab *tab = openTab();
    QVERIFY(tab);
    QCOMPARE(tab->expenses()->rowCount(), 2);
    QVERIFY(tab->categories().isEmpty());
    QVERIFY(tab->filterOptions().isEmpty());
}

void ExpensesTest::filterAndSearch_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("category") << "Material"
                              << "" << QStringList{"Tornillería"};
    // "Material" and "material" differ only in case, and each filter must leave out the other's
    // expense.
    QTest::newRow("case counts") << "material"
                                 << "" << QStringList{"Devolución"};
    // The search ignores case and outer spaces: "  TALLERES " still finds "  Talleres Soria ". The
    // key "all" lets each category through.
    QTest::newRow("client name") << "all"
                                 << "  TALLERES " << QStringList{"Gasolina"};
    QTest::newRow("prospect name") << "all"
                                   << "farmacia" << QStringList{"Comida"};
    QTest::newRow("category text") << "all"
                                   << "dietas" << QStringList{"Comida"};
    // Filter and search both have to match: Viajes holds Gasolina and Tren, and only Tren has the
    // prospect "Hostal Miramar".
    QTest::newRow("search within filter") << "Viajes"
                                          << "hostal" << QStringList{"Tren"};
    // Tren does exist, but under Viajes, so searching for it within Dietas finds nothing.
    QTest::newRow("nothing") << "Dietas"
                             << "tren" << QStringList{};
}

void ExpensesTest::filterAndSearch()
{
    QFETCH(QString, filter);
    QFETCH(QString, search);
    QFETCH(QStringList, shown);
    serveList();
    ExpensesTab *tab = openTab();
    QVERIFY(tab);
    tab->selectFilter(filter);
    tab->setSearchText(search);
    QCOMPARE(titles(tab), shown);
    // `empty()` speaks of the rows shown, not those loaded, so it is true here although six
    // expenses are in memory.
    QCOMPARE(tab->empty(), shown.isEmpty());
    if (shown.isEmpty()) {
        QCOMPARE(tab->emptyTitle(), QStringLiteral("Sin resultados"));
        QCOMPARE(tab->emptyMessage(), QStringLiteral("Prueba con otra categoría o búsqueda."));
    }
    // The clear icon shows every row of the category again.
    tab->clearSearch();
    QCOMPARE(tab->searchText(), QString());
    QCOMPARE(tab->filterKey(), filter);
    // The expected count is taken from the raw sample by exact category: 6 for "all", 2 for Viajes
    // and 1 for each other category used. Clearing the search must leave the filter in place.
    int expected = 0;
    for (int i = 0; i < 6; ++i)
        expected +=
            filter == QLatin1String("all") || json::textOf(sampleExpense(i), "category") == filter ? 1 : 0;
    QCOMPARE(tab->expenses()->rowCount(), expected);
}

void ExpensesTest::emptyStates()
{
    serveList(R"({"data":[]})");
    ExpensesTab *tab = openTab();
    QVERIFY(tab && tab->empty());
    QCOMPARE(tab->emptyTitle(), QStringLiteral("Aún no hay gastos"));
    QCOMPARE(tab->emptyMessage(), QStringLiteral("Registra un gasto para mantener las cuentas al día."));
    // Anything but a list is no expense at all.
    serveList(R"({"data":{"items":[{"id":1}]}})");
    // Here `data` is present but is an object, so the `items` inside it are not used. Only a null
    // `data` with `items` beside it, as in `noChipsForBlankCategories()`, yields rows.
    syncWait(tab->reload());
    QVERIFY(tab->empty());
    QCOMPARE(tab->emptyTitle(), QStringLiteral("Aún no hay gastos"));
}

void ExpensesTest::failureKeepsSearchAndRetries()
{
    m_fake.on("GET", listPath, FakeResponse::json({{"message", "Caído"}}, 503));
    ExpensesTab *tab = openTab();
    QVERIFY(tab && tab->snapshot().showsError());
    QCOMPARE(ExpensesTab::labels().failure, QStringLiteral("No se pudieron cargar los gastos."));
    // Search and filter are set while the tab shows its error and has no rows. They have to be
    // kept and applied to the list that the retry brings.
    tab->setSearchText(QStringLiteral("tren"));
    tab->selectFilter(QStringLiteral("Viajes"));
    serveList();
    tab->retry();
    QTRY_VERIFY(tab->snapshot().showsContent());
    QCOMPARE(tab->searchText(), QStringLiteral("tren"));
    QCOMPARE(titles(tab), QStringList{"Tren"});
}

void ExpensesTest::rights_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("remove");
    QTest::newRow("all") << true << true << true;
    QTest::newRow("none") << false << false << false;
    // Tells the rights apart: the edit button must depend on the update right alone.
    QTest::newRow("update only") << false << true << false;
}

void ExpensesTest::rights()
{
    QFETCH(bool, create);
    QFETCH(bool, update);
    QFETCH(bool, remove);
    serveList();
    serveDetail(sampleExpense(0));
    // Needed when `create` is granted, because the composer then opens and asks for its form.
    m_fake.on("GET", "/staff/finance/composer/expense",
              FakeResponse::json({{"schema", {{"title", "Nuevo gasto"}}}}));
    ExpensesTab *tab = openTab(create, update, remove);
    QVERIFY(tab);
    QCOMPARE(tab->canCreate(), create);
    QCOMPARE(tab->canUpdate(), update);
    QCOMPARE(tab->canDelete(), remove);
    // Without the right the entry points do nothing either.
    tab->create();
    QCOMPARE(m_app->sheets->depth(), create ? 1 : 0);
    // The stack must be empty again before `openDetail()`, which expects its own sheet to be the
    // only one.
    m_app->sheets->closeAll();
    tab->deleteAt(0);
    QCOMPARE(m_app->dialogs->depth(), remove ? 1 : 0);
    m_app->dialogs->closeAll();
    // Lets the tasks behind the closed sheet and dialog finish before the detail is opened.
    QTRY_COMPARE(tab->tasks()->running(), 0);
    ExpenseDetailSheet *sheet = openDetail(tab, 0);
    QVERIFY(sheet);
    QCOMPARE(sheet->editVisible(), update);
}

void ExpensesTest::deleteAsksThenDeletesAndReloads()
{
    serveList();
    m_fake.on("DELETE", "/staff/expenses/2", FakeResponse::json({{"ok", true}}));
    ExpensesTab *tab = openTab();
    QVERIFY(tab);
    // Row 1 is the expense with id 2, hence the DELETE path above.
    tab->deleteAt(1);
    QCOMPARE(m_app->dialogs->depth(), 1);
    auto *dialog = qobject_cast<ExpenseDeleteDialog *>(m_app->dialogs->topModel());
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("Eliminar gasto"));
    QCOMPARE(dialog->text(), QStringLiteral("Eliminar “Tornillería”?"));
    // Swapped in before the answer is given, so the reload that follows the deletion gets the
    // shorter list. Seeing only "Gasolina" afterwards proves that the reload took place.
    serveList(R"({"data":[{"id":1,"title":"Gasolina"}]})");
    dialog->answer(true);
    // The tab's task covers the DELETE as well as the reload, so the rows can be compared once no
    // task is running.
    QTRY_COMPARE(tab->tasks()->running(), 0);
    QCOMPARE(requests("DELETE", "/staff/expenses/2"), 1);
    // No detail was opened in this test, so the first request recorded on this path is the DELETE
    // itself.
    const RecordedRequest sent = m_fake.requestsTo("/staff/expenses/2").front();
    QVERIFY(sent.body.isEmpty());
    QVERIFY(!sent.header("Idempotency-Key").isEmpty());
    QCOMPARE(titles(tab), QStringList{"Gasolina"});
    QCOMPARE(takeSnack(), QString());
}

void ExpensesTest::deleteCancelledSendsNothing()
{
    serveList();
    ExpensesTab *tab = openTab();
    QVERIFY(tab);
    tab->deleteAt(0);
    auto *dialog = qobject_cast<ExpenseDeleteDialog *>(m_app->dialogs->topModel());
    QVERIFY(dialog);
    dialog->answer(false);
    QTRY_COMPARE(tab->tasks()->running(), 0);
    // Dismissing is a no as well, and the row can be asked about again.
    tab->deleteAt(0);
    QVERIFY(m_app->dialogs->dismiss());
    QTRY_COMPARE(tab->tasks()->running(), 0);
    QCOMPARE(requests("DELETE", "/staff/expenses/1"), 0);
    // Neither refusal may reload the list, so the count is still the one taken when the tab
    // opened.
    QCOMPARE(listLoads(), m_loaded);
    tab->deleteAt(0);
    QCOMPARE(m_app->dialogs->depth(), 1);
}

void ExpensesTest::deleteFailureShowsItsMessage()
{
    serveList();
    // A forbidden answer shows the server's text, not the fixed texts of the change runner.
    m_fake.on("DELETE", "/staff/expenses/1",
              FakeResponse::json({{"message", "No puedes borrar gastos cerrados"}}, 403));
    ExpensesTab *tab = openTab();
    QVERIFY(tab);
    tab->deleteAt(0);
    qobject_cast<ExpenseDeleteDialog *>(m_app->dialogs->topModel())->answer(true);
    QTRY_COMPARE(tab->tasks()->running(), 0);
    QVERIFY2(takeSnack().contains(QStringLiteral("No puedes borrar gastos cerrados")), "snack");
    // A refused deletion leaves the list alone: no new load, and the six rows are still there.
    QCOMPARE(listLoads(), m_loaded);
    QCOMPARE(tab->expenses()->rowCount(), 6);
}

void ExpensesTest::secondDeleteWhileRunningIsIgnored()
{
    serveList();
    // The first answer is held back 300 ms, which leaves time for a second tap. The 404 waits
    // behind it: if a second DELETE did go out, its error would show up in the request count and
    // in the snack bar.
    m_fake.on("DELETE", "/staff/expenses/1",
              std::vector<FakeResponse>{FakeResponse::json({{"ok", true}}).afterHeaders(300ms),
                                        FakeResponse::json({{"message", "No existe"}}, 404)});
    ExpensesTab *tab = openTab();
    QVERIFY(tab);
    tab->deleteAt(0);
    qobject_cast<ExpenseDeleteDialog *>(m_app->dialogs->topModel())->answer(true);
    // Waits until the DELETE has arrived at the fake, so the second tap really falls while the
    // first is under way.
    QTRY_COMPARE(requests("DELETE", "/staff/expenses/1"), 1);
    // The row's icon while its deletion runs: no second question, no second DELETE.
    tab->deleteAt(0);
    QCOMPARE(m_app->dialogs->depth(), 0);
    QTRY_COMPARE(tab->tasks()->running(), 0);
    QCOMPARE(requests("DELETE", "/staff/expenses/1"), 1);
    QCOMPARE(takeSnack(), QString());
    // Another row is not held up.
    tab->deleteAt(1);
    QCOMPARE(m_app->dialogs->depth(), 1);
}

void ExpensesTest::detail_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("total");
    // Without lines the sheet shows a single one made from the expense's own title, category and
    // amount.
    QTest::newRow("no lines, client trimmed")
        << 0 << "Viajes · 02/12/2026"
        << "Talleres Soria"
        << "" << QStringList{"Gasolina/Viajes/86,40 EUR"} << "86,40 EUR";
    // The total is the sum of the lines, 140 + 75.50 = 215.50, although the expense itself says
    // 240. The second line has no category and is shown as "General".
    QTest::newRow("lines sum to another amount")
        << 1 << "Material · 04/12/2026"
        << ""
        << "Pedido habitual" << QStringList{"Tornillos/Material/140,00 EUR", "Juntas/General/75,50 EUR"}
        << "215,50 EUR";
    // A client name of only spaces counts as none, so the prospect is shown. Unlike the client
    // name, the prospect keeps its outer spaces.
    QTest::newRow("blank client, prospect untrimmed")
        << 2 << "Dietas · 05/12/2026"
        << " Farmacia Centro "
        << "" << QStringList{"Comida/Dietas/48,90 EUR"} << "48,90 EUR";
    // This expense has no `lines` key at all, which is treated like an empty list.
    QTest::newRow("negative") << 3 << "material · 06/12/2026"
                              << ""
                              << "" << QStringList{"Devolución/material/-12,50 EUR"} << "-12,50 EUR";
    // A blank category on the expense is carried into the made-up line as a space; "General" does
    // not replace it.
    QTest::newRow("no date") << 4 << "  · Sin fecha"
                             << ""
                             << "" << QStringList{"Aparcamiento/ /6,00 EUR"} << "6,00 EUR";
}

void ExpensesTest::detail()
{
    QFETCH(int, index);
    QFETCH(QString, subtitle);
    QFETCH(QString, contact);
    QFETCH(QString, description);
    QFETCH(QStringList, lines);
    QFETCH(QString, total);
    serveList();
    serveDetail(sampleExpense(index));
    ExpensesTab *tab = openTab();
    QVERIFY(tab);
    ExpenseDetailSheet *sheet = openDetail(tab, index);
    QVERIFY(sheet && sheet->snapshot().showsContent());
    QCOMPARE(sheet->title(), json::textOf(sampleExpense(index), "title"));
    QCOMPARE(sheet->subtitle(), subtitle);
    QCOMPARE(sheet->contact(), contact);
    QCOMPARE(sheet->description(), description);
    QStringList shown;
    for (int row = 0; row < sheet->lines()->rowCount(); ++row) {
        const ExpenseLineRow &line = sheet->lines()->rowAt(row);
        // Joins each line as title/category/amount, the format of the `lines` column in
        // `detail_data()`.
        shown << line.title + "/" + line.category + "/" + line.amount;
    }
    QCOMPARE(shown, lines);
    QCOMPARE(sheet->total(), total);
    QCOMPARE(ExpenseDetailSheet::totalColor().name(), QStringLiteral("#b43831"));
    // One request per sheet; opening a detail does not reload the list.
    QCOMPARE(int(m_fake.requestsTo("/staff/expenses/" + json::textOf(sampleExpense(index), "id")).size()), 1);
    QCOMPARE(listLoads(), m_loaded);
    // Closing the sheet ends the tab's task without a reload, because nothing was changed.
    QVERIFY(m_app->sheets->dismiss());
    QTRY_COMPARE(tab->tasks()->running(), 0);
    QCOMPARE(listLoads(), m_loaded);
}

// In binary floating point 0.3 - 0.1 - 0.2 comes to about -0.00000000000000003 instead of 0.
// Rounded to two decimals with its sign kept, that would read "-0,00 EUR".
void ExpensesTest::detailTotalHasNoNegativeZero()
{
    const Expense drift = Expense::fromJson(parsed(R"({"id":9,"amount":0,"lines":[
        {"amount":0.3},{"amount":-0.1},{"amount":-0.2}]})"));
    serveList(R"({"data":[{"id":9}]})");
    Json answer = Json::object();
    answer["data"] =
        parsed(R"({"id":9,"amount":0,"lines":[{"amount":0.3},{"amount":-0.1},{"amount":-0.2}]})");
    m_fake.on("GET", "/staff/expenses/9", FakeResponse::json(answer));
    ExpensesTab *tab = openTab();
    QVERIFY(tab);
    ExpenseDetailSheet *sheet = openDetail(tab, 0);
    QVERIFY(sheet);
    // Makes sure the numbers really add up to slightly less than zero; with amounts that cancel
    // exactly, the check on the total would prove nothing.
    QVERIFY(drift.lines[0].amount + drift.lines[1].amount + drift.lines[2].amount < 0);
    QCOMPARE(sheet->total(), QStringLiteral("0,00 EUR"));
}

void ExpensesTest::detailFailureRetriesInPlace()
{
    serveList();
    // `data` is a list where one expense is expected, and the sheet has to treat that as a failed
    // load.
    m_fake.on("GET", "/staff/expenses/1", FakeResponse::json({{"data", Json::array()}}));
    ExpensesTab *tab = openTab();
    QVERIFY(tab);
    ExpenseDetailSheet *sheet = openDetail(tab, 0);
    QVERIFY(sheet && sheet->snapshot().showsError());
    QCOMPARE(sheet->failureMessage(), QStringLiteral("No se pudo cargar el gasto."));
    // The update right is granted here, yet editing stays hidden as long as no expense has loaded.
    QVERIFY(!sheet->editVisible());
    serveDetail(sampleExpense(0));
    // The retry works within the same sheet: the pointer stays in use, the depth stays 1 and the
    // list is not asked for again.
    sheet->retry();
    QTRY_VERIFY(sheet->snapshot().showsContent());
    QCOMPARE(m_app->sheets->depth(), 1);
    QCOMPARE(sheet->title(), QStringLiteral("Gasolina"));
    QCOMPARE(listLoads(), m_loaded);
}

void ExpensesTest::editFromDetailOpensComposer()
{
    serveList();
    serveDetail(sampleExpense(1));
    m_fake.on("GET", "/staff/finance/composer/expense",
              FakeResponse::json({{"schema", {{"title", "Nuevo gasto"}}}}));
    m_fake.on("PUT", "/staff/expenses/2", FakeResponse::json({{"data", sampleExpense(1)}}));
    ExpensesTab *tab = openTab();
    QVERIFY(tab);
    ExpenseDetailSheet *sheet = openDetail(tab, 1);
    QVERIFY(sheet && sheet->editVisible());
    sheet->editExpense();
    // The composer takes the place of the detail sheet instead of stacking on it, so the depth is
    // 1 and not 2. From here on `sheet` must not be used until it is assigned again.
    QTRY_COMPARE(m_app->sheets->depth(), 1);
    auto *composer = qobject_cast<ExpenseComposerSheet *>(m_app->sheets->topModel());
    QVERIFY(composer);
    QTRY_VERIFY(composer->snapshot().showsContent());
    // The heading is the edit text even though the served form is titled "Nuevo gasto", and the
    // title field is filled from the expense that was open.
    QCOMPARE(composer->heading(), QStringLiteral("Editar gasto"));
    QCOMPARE(composer->titleField()->text(), QStringLiteral("Tornillería"));
    // Dismissed: no reload.
    QVERIFY(m_app->sheets->dismiss());
    QTRY_COMPARE(tab->tasks()->running(), 0);
    QCOMPARE(listLoads(), m_loaded);
    // Saved: the list reloads.
    sheet = openDetail(tab, 1);
    QVERIFY(sheet);
    sheet->editExpense();
    QTRY_COMPARE(m_app->sheets->depth(), 1);
    composer = qobject_cast<ExpenseComposerSheet *>(m_app->sheets->topModel());
    QTRY_VERIFY(composer && composer->snapshot().showsContent());
    // Submitting without touching a field still sends the PUT.
    composer->submit();
    QTRY_COMPARE(m_app->sheets->depth(), 0);
    QTRY_COMPARE(tab->tasks()->running(), 0);
    QCOMPARE(requests("PUT", "/staff/expenses/2"), 1);
    // `m_loaded` still holds the count from `openTab()`, and the check after the dismissal showed
    // it unchanged, so any rise comes from the save.
    QVERIFY(listLoads() > m_loaded);
}

void ExpensesTest::registeredRoute()
{
    // The routes are installed on a copy, so the context that the fixture owns is not altered. The
    // name looked up matches `section.screen` in `openTab()`.
    AppContext context = m_app->context;
    installExpensesRoutes(context);
    QVERIFY(context.routes.sectionScreens.contains(QStringLiteral("ExpensesTab")));
}

// Supplies `main()`. The class with `Q_OBJECT` is defined in a .cpp file, so its generated moc
// code has to be included at the end, after the definition.
QTEST_MAIN(ExpensesTest)
#include "expenses_test.moc"
