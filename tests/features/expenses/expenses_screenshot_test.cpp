/*
 * Opens the expenses tab and its sheets in a real window, brings them into one state after
 * another, and saves a picture of each. A test registers the fake answers first, then creates the
 * tab with openTab and its window with show, and waits for the expected items before every
 * picture. After each picture it checks that messages keep clear of the buttons. Sheets opened
 * through the tab run in the tab's own tasks, the composer in m_tasks; a test that opens a sheet
 * or dialog dismisses it and waits until no task is running before it goes on or ends.
 */
#include "core/network/crm_api.h"
#include "core/presentation/app_appearance.h"
#include "core/presentation/screen_tasks.h"
#include "features/expenses/expense_composer_sheet.h"
#include "features/expenses/expense_detail_sheet.h"
#include "features/expenses/expenses_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screen_screenshot_test.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"
#include "tests/support/message_clearance.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML plugin is registered only if something refers to it; without these lines
// the engine could not find the modules that the pages import.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_ExpensesPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// The tests rely on positions and counts in this list: six records, two of them "Material" (ids 2
// and 4), no lines in the first, two lines in the second and the sixth. The rest varies on purpose
// of display: amounts as text and as number, a negative one, an empty category, a missing date, a
// client, a prospect or neither. The lines of id 2 add up to 215 against an amount of 240, while
// those of id 6 match theirs, 28.7 + 6.5 = 35.2.
const char expensesAnswer[] = R"({"data":[
    {"id":1,"title":"Gasolina furgoneta","category":"Viajes","amount":"86.40","expense_date":"2026-12-02",
     "description":"Ruta de revisiones por Soria y alrededores.","client_id":12,"client_name":"Talleres Soria","lines":[]},
    {"id":2,"title":"Tornillería y juntas","category":"Material","amount":240,"expense_date":"2026-12-04T10:00:00",
     "description":"Pedido al proveedor habitual.",
     "lines":[{"title":"Tornillería","category":"Material","amount":140,"currency":"EUR"},
              {"title":"Juntas","category":"Material","amount":75,"currency":"EUR"}]},
    {"id":3,"title":"Comida con cliente","category":"Dietas","amount":"48.90","expense_date":"2026-12-05",
     "prospect_id":7,"prospect_name":"Farmacia Centro","lines":[]},
    {"id":4,"title":"Devolución de material","category":"Material","amount":-12.5,"expense_date":"2026-12-06"},
    {"id":5,"title":"Aparcamiento","category":"","amount":"6.00","lines":[]},
    {"id":6,"title":"Billete de tren a Madrid","category":"Viajes","amount":"35.20","expense_date":"2026-12-08",
     "client_id":15,"client_name":"Panadería Ruiz",
     "lines":[{"title":"Billete de tren a Madrid","category":"Viajes","amount":28.7,"currency":"EUR"},
              {"title":"Metro","category":"Viajes","amount":6.5,"currency":"EUR"}]}
]})";

// The form description that the composer fetches before it shows its fields. Its references use
// the same ids as the expenses above (clients 12 and 15, prospect 7), so the client of an edited
// expense is among the choices.
const char schemaAnswer[] = R"({"schema":{"title":"Nuevo gasto","submit_label":"Guardar gasto",
    "defaults":{"category":"Viajes","expense_date":"2026-12-16"},
    "fields":[{"key":"title","label":"Concepto"},
              {"key":"category","label":"Categoría","options":[{"value":"Viajes","label":"Viajes"},
                {"value":"Material","label":"Material"},{"value":"Dietas","label":"Dietas"}]},
              {"key":"amount","label":"Importe"},{"key":"expense_date","label":"Fecha del gasto"},
              {"key":"lines","default_item":{"title":"Peaje","category":"Viajes","amount":"4.50"}}],
    "references":{"clients":[{"id":12,"label":"Talleres Soria"},{"id":15,"label":"Panadería Ruiz"}],
                  "prospects":[{"id":7,"label":"Farmacia Centro"}]}}})";

// The index counts from 0 and is not the id: 0 gives id 1 and 5 gives id 6. The text is parsed
// again on each call and the record returned by value, so nothing points into the temporary
// document.
Json expenseAt(int index)
{
    return json::parse(std::string_view(expensesAnswer))->at("data").at(std::size_t(index));
}

} // namespace

/// Renders the expenses section, its detail sheet, the delete question and the composer under
/// a display server, in both themes.
class ExpensesScreenshotTest : public test_support::ScreenScreenshotTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startCase(); }
    void init();
    void cleanup();
    void cleanupTestCase() { endCase(); }
    // Qt Test doesn't run a slot whose name ends in _data as a test, but looks one up by the
    // test's name. That is why each test has its own forwarder to this shared table.
    void themes_data();
    void listAndDelete();
    void listAndDelete_data() { themes_data(); }
    void emptyStates();
    void emptyStates_data() { themes_data(); }
    void details();
    void details_data() { themes_data(); }
    void composer();
    void composer_data() { themes_data(); }

private:
    SessionData session() const;
    ExpensesTab *openTab();
    bool show(ExpensesTab *tab);
    void openComposer(std::optional<Expense> expense);
    QCoro::Task<> showSheet(ModalRequest request);
    // Searches the window anew on each call, as items come and go with pages and sheets. The
    // result can be null, hence the checks before isVisible(), and m_window must have been set by
    // show.
    QQuickItem *item(const QString &name) const { return findItem(m_window->contentItem(), name); }
    // The theme is part of the name, so the two data rows don't overwrite each other: "list"
    // becomes expenses_list_light and expenses_list_dark. The 400 ms delay gives the window time
    // to settle before it is grabbed.
    bool shot(const QString &name, bool dark)
    {
        return saveScreenshot(grabAfter(m_window.get(), 400ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                              QStringLiteral("expenses_") + name +
                                  (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
    }

    // The tab gets a bare pointer to this object through its section context, so it must outlive
    // the tab.
    std::unique_ptr<SectionLink> m_link;
    // Holds only the composer sheets that a test opens itself; what the tab starts is counted by
    // tab->tasks().
    std::unique_ptr<ScreenTasks> m_tasks;
};

void ExpensesScreenshotTest::init()
{
    startTest();
    // All three rights are granted, because listAndDelete expects the button for a new expense and
    // a delete button on every card.
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{{QStringLiteral("canCreate"), true},
                                                                  {QStringLiteral("canUpdate"), true},
                                                                  {QStringLiteral("canDelete"), true}},
                                           std::nullopt, nullptr);
    m_tasks = std::make_unique<ScreenTasks>();
}

// The order matters: the link and the tasks are released only after endTest, since the tab and an
// open sheet may use them until then.
void ExpensesScreenshotTest::cleanup()
{
    endTest();
    m_tasks.reset();
    m_link.reset();
}

void ExpensesScreenshotTest::themes_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

SessionData ExpensesScreenshotTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d%1").arg(m_counter);
    s.crmUrl = m_base;
    s.email = QStringLiteral("luis@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("staff");
    return s;
}

// Register the list answer before calling this: no test asks for the first load, the tab starts it
// on its own. The returned pointer is for driving the tab; the tests never delete it.
ExpensesTab *ExpensesScreenshotTest::openTab()
{
    SectionContext section;
    section.session = session();
    section.key = QStringLiteral("expenses");
    section.screen = QStringLiteral("ExpensesTab");
    section.link = m_link.get();
    auto *tab = new ExpensesTab(m_app->context, section);
    m_app->navigator->replaceAll({ExpensesTab::pageSource(), tab});
    return tab;
}

// The window is given the same messenger, sheets and dialogs objects that the tab reaches through
// the app context, so whatever the tab opens appears in this window. Callers must stop on false,
// because item and shot use m_window without checking it.
bool ExpensesScreenshotTest::show(ExpensesTab *tab)
{
    m_window = createPageWindow(m_engine, screenHostsQml(), ExpensesTab::pageSource(), tab,
                                {{QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())},
                                 {QStringLiteral("sheets"), QVariant::fromValue(m_app->sheets.get())},
                                 {QStringLiteral("dialogs"), QVariant::fromValue(m_app->dialogs.get())}});
    return m_window != nullptr;
}

// Opens the composer without going through the tab, so the test decides between a new expense
// (nullopt) and an existing one. It doesn't wait for the sheet to close, which is why the lambda
// holds its own copy of the request.
void ExpensesScreenshotTest::openComposer(std::optional<Expense> expense)
{
    ModalRequest request =
        ExpenseComposerSheet::request(m_app->context, session(), ExpensesRepository(), std::move(expense));
    m_tasks->launch([this, request] { return showSheet(request); });
}

// The request is taken by value so that it lives in the coroutine's frame; a reference could
// dangle once the coroutine is suspended.
QCoro::Task<> ExpensesScreenshotTest::showSheet(ModalRequest request)
{
    // The await ends when the sheet closes, and its result is dropped. m_tasks->running()
    // therefore returns to 0 only after the sheet has been dismissed.
    auto shown = m_app->sheets->showForResult(std::move(request));
    co_await std::move(shown);
}

void ExpensesScreenshotTest::listAndDelete()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    m_fake.on("GET", "/staff/expenses?limit=50", FakeResponse::raw(200, "application/json", expensesAnswer));
    ExpensesTab *tab = openTab();
    QVERIFY(show(tab));
    // The list arrives asynchronously, so the count is polled. Once all six cards exist, the plain
    // checks that follow need no waiting.
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("expenseCard")), 6);
    QVERIFY(item("newExpenseButton")->isVisible());
    QVERIFY(item("chip_Viajes") && item("chip_Viajes")->isVisible());
    QCOMPARE(countVisibleItems(m_window->contentItem(), QStringLiteral("expenseDelete")), 6);
    QVERIFY(shot(QStringLiteral("list"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    tab->selectFilter(QStringLiteral("Material"));
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("expenseCard")), 2);
    QVERIFY(shot(QStringLiteral("list_material"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    // Lifting the filter brings back all six cards, so the row passed to deleteAt counts in the
    // full list again.
    tab->selectFilter(QStringLiteral("all"));
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("expenseCard")), 6);
    tab->deleteAt(1);
    QTRY_VERIFY(item("deleteText") && item("deleteText")->isVisible());
    QVERIFY(shot(QStringLiteral("delete_dialog"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    // Closes the question without confirming it; no DELETE route is registered here. The wait that
    // follows lets the tab's task finish before cleanup takes its surroundings away.
    m_app->dialogs->dismiss();
    QTRY_COMPARE(tab->tasks()->running(), 0);
}

void ExpensesScreenshotTest::emptyStates()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    m_fake.on("GET", "/staff/expenses?limit=50", FakeResponse::json({{"data", Json::array()}}));
    ExpensesTab *tab = openTab();
    QVERIFY(show(tab));
    QTRY_VERIFY(item("expensesEmpty") && item("expensesEmpty")->isVisible());
    // With no expenses at all there is nothing to filter, so the filter is hidden along with the
    // list.
    QVERIFY(!item("expensesFilter")->isVisible());
    QVERIFY(shot(QStringLiteral("empty_none"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    // Registering the route again replaces the empty answer. After the reload the tab has six
    // expenses, so the second empty view comes from the search text alone.
    m_fake.on("GET", "/staff/expenses?limit=50", FakeResponse::raw(200, "application/json", expensesAnswer));
    syncWait(tab->reload());
    tab->setSearchText(QStringLiteral("sin coincidencias"));
    QTRY_VERIFY(item("expensesEmpty") && item("expensesEmpty")->isVisible());
    QVERIFY(shot(QStringLiteral("empty_search"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
}

void ExpensesScreenshotTest::details()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    m_fake.on("GET", "/staff/expenses?limit=50", FakeResponse::raw(200, "application/json", expensesAnswer));
    // Only ids 1 and 2 get a detail answer; id 3 is answered with 503 below, to bring up the retry
    // button.
    for (int index : {0, 1})
        m_fake.on("GET", "/staff/expenses/" + json::textOf(expenseAt(index), "id"),
                  FakeResponse::json({{"data", expenseAt(index)}}));
    m_fake.on("GET", "/staff/expenses/3", FakeResponse::json({{"message", "Caído"}}, 503));
    ExpensesTab *tab = openTab();
    QVERIFY(show(tab));
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("expenseCard")), 6);
    // Rows follow the order of the answer: row 0 opens id 1, row 1 id 2 and row 2 id 3, the one
    // that fails.
    const std::vector<std::pair<int, QString>> shown{
        {0, "detail_without_lines"}, {1, "detail_with_lines"}, {2, "detail_failed"}};
    for (const auto &[row, name] : shown) {
        tab->openAt(row);
        // The sheet is on the stack before its answer has arrived, so depth alone is not enough
        // for a picture; the total or the retry button is awaited as well.
        QTRY_COMPARE(m_app->sheets->depth(), 1);
        if (row == 2)
            QTRY_VERIFY(item("detailRetry") && item("detailRetry")->isVisible());
        else
            QTRY_VERIFY(item("detailTotal") && item("detailTotal")->isVisible());
        QVERIFY(shot(name, dark));
        UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
        m_app->sheets->dismiss();
        // Without this wait the old sheet could satisfy the depth check of the next round before
        // the new one has opened.
        QTRY_COMPARE(m_app->sheets->depth(), 0);
        QTRY_COMPARE(tab->tasks()->running(), 0);
    }
}

void ExpensesScreenshotTest::composer()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    m_fake.on("GET", "/staff/expenses?limit=50", FakeResponse::json({{"data", Json::array()}}));
    m_fake.on("GET", "/staff/finance/composer/expense",
              FakeResponse::raw(200, "application/json", schemaAnswer));
    ExpensesTab *tab = openTab();
    QVERIFY(show(tab));
    QTRY_VERIFY(item("expensesEmpty") && item("expensesEmpty")->isVisible());

    openComposer(std::nullopt);
    QTRY_COMPARE(m_app->sheets->depth(), 1);
    QTRY_VERIFY(item("titleField") && item("titleField")->isVisible());
    // The model is taken only after the sheet has been counted and its title field is visible. The
    // cast gives null if some other sheet is on top.
    auto *sheet = qobject_cast<ExpenseComposerSheet *>(m_app->sheets->topModel());
    QVERIFY(sheet);
    sheet->titleField()->setText(QStringLiteral("Viaje a Zaragoza"));
    // Entered with a decimal comma, whereas text amounts from the server use a point.
    sheet->amountField()->setText(QStringLiteral("62,30"));
    sheet->addLine();
    QTRY_VERIFY(item("lineEditor") && item("lineEditor")->isVisible());
    QVERIFY(shot(QStringLiteral("composer_new"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    auto *list = qobject_cast<QQuickItem *>(item("composerList"));
    QVERIFY(list);
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    // The list may still be moving after the jump to its end, so the picture waits until it rests.
    UI_VERIFY(waitStill(list));
    QVERIFY(shot(QStringLiteral("composer_new_end"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    m_app->sheets->dismiss();
    QTRY_COMPARE(m_tasks->running(), 0);

    // Index 5 is the train ticket, id 6: it has a client and two lines, so the form opens with
    // both already filled in.
    openComposer(Expense::fromJson(expenseAt(5)));
    QTRY_COMPARE(m_app->sheets->depth(), 1);
    QTRY_VERIFY(item("titleField") && item("titleField")->isVisible());
    QVERIFY(shot(QStringLiteral("composer_editing"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    m_app->sheets->dismiss();
    QTRY_COMPARE(m_tasks->running(), 0);

    // From here on the schema request is refused, so the next composer has no form to show and
    // offers a retry instead.
    m_fake.on("GET", "/staff/finance/composer/expense",
              FakeResponse::json({{"message", "Sin permiso"}}, 403));
    openComposer(std::nullopt);
    QTRY_VERIFY(item("schemaRetry") && item("schemaRetry")->isVisible());
    QVERIFY(shot(QStringLiteral("composer_schema_failed"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    m_app->sheets->dismiss();
    QTRY_COMPARE(m_tasks->running(), 0);
}

// Unlike the repository tests, these create windows and grab them, so they need a GUI application.
QTEST_MAIN(ExpensesScreenshotTest)
#include "expenses_screenshot_test.moc"
