/*
 * Draws the finance page in a real window over canned answers, checks its grid, cards and balance
 * line, and saves a picture for each layout and theme. Each test opens the screen model first,
 * builds the page window around it and then retries its checks until the loads and the layout have
 * caught up. Taps on a card and a shortcut are followed back through the section link to the list
 * of selected keys.
 */
#include "core/domain/expenses_repository.h"
#include "core/domain/invoices_repository.h"
#include "core/services/budgets_repository.h"
#include "features/finance/finance_dashboard.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screen_screenshot_test.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The QML modules are linked in statically; without these imports the engine would not find them
// when the page is loaded.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_FinancePlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// QML handed to createPageWindow() so that Material controls take their colours from the app's
// theme.
const char hosts[] = R"(
    Material.foreground: AppAppearance.theme.onSurface
    Material.background: AppAppearance.theme.surface
)";

const char budgetsAnswer[] = R"({"items":[
    {"id":41,"title":"Mantenimiento anual","status":"sent","total":1815.0,"currency":"EUR"},
    {"id":42,"title":"Climatización nave 2","status":"draft","total":4235.5,"currency":"EUR"},
    {"id":43,"title":"Revisión de extintores","status":"accepted","total":302.5,"currency":"EUR"}
]})";
// These sum to 1712.15 + 279.51 - 108.9 = 1882.76. The expenses below sum to 2118.55, which gives
// the balance of -235.79 that screens() expects; change an amount and that text changes with it.
const char invoicesAnswer[] = R"({"items":[
    {"id":7,"number":"F2026-0041","total_amount":1712.15,"status":"issued","currency":"EUR"},
    {"id":8,"total_amount":279.51,"status":"draft","currency":"EUR"},
    {"id":9,"number":"R2026-0003","total_amount":-108.9,"status":"issued","currency":"EUR"}
]})";
const char expensesAnswer[] = R"({"items":[
    {"id":3,"title":"Combustible furgoneta","amount":86.4},
    {"id":4,"title":"Material de oficina","amount":42.15},
    {"id":5,"title":"Dietas de la visita a Soria","amount":1990.0}
]})";

} // namespace

/// The finance section drawn under a display server: its grid at each width, light and dark.
class FinanceScreenshotTest : public ScreenScreenshotTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startCase(); }
    void init() { startTest(); }
    // The link goes last, since the screen was given a raw pointer to it.
    void cleanup()
    {
        endTest();
        m_link.reset();
    }
    void cleanupTestCase() { endCase(); }

    void screens_data();
    void screens();
    void tapsReachTheShell();

private:
    FinanceDashboard *open(const QStringList &rights);
    // Null while the page has no such item, so the retried checks test the pointer before using
    // it. Look an item up again after a reload, which removes the grid.
    QQuickItem *item(const QString &name) const { return findItem(m_window->contentItem(), name); }

    std::unique_ptr<SectionLink> m_link;
    QStringList m_selected;
};

// Returns at once, with the loads still running, so callers have to retry their first checks. The
// session has no capabilities here: the link's three flags alone decide what is shown.
FinanceDashboard *FinanceScreenshotTest::open(const QStringList &rights)
{
    m_fake.on("GET", BudgetsRepository::listPath(std::nullopt, std::nullopt),
              FakeResponse::raw(200, "application/json", budgetsAnswer));
    m_fake.on("GET", InvoicesRepository::listPath(),
              FakeResponse::raw(200, "application/json", invoicesAnswer));
    m_fake.on("GET", ExpensesRepository::listPath(),
              FakeResponse::raw(200, "application/json", expensesAnswer));
    m_selected.clear();
    m_link = std::make_unique<SectionLink>(
        SectionLink::Arguments{{QStringLiteral("canBudgets"), rights.contains(QStringLiteral("proposals"))},
                               {QStringLiteral("canInvoices"), rights.contains(QStringLiteral("invoices"))},
                               {QStringLiteral("canExpenses"), rights.contains(QStringLiteral("expenses"))}},
        std::nullopt, [this](const QString &key) { m_selected << key; });
    SectionContext section;
    section.session.destinationId = QStringLiteral("d1");
    section.session.crmUrl = m_base;
    section.session.email = QStringLiteral("ana@acme.es");
    section.session.accessToken = QStringLiteral("tok");
    section.key = QStringLiteral("finance");
    section.screen = QStringLiteral("FinanceDashboard");
    section.link = m_link.get();
    auto *screen = new FinanceDashboard(m_app->context, section);
    m_app->navigator->replaceAll({FinanceDashboard::pageSource(), screen});
    return screen;
}

// Four layouts in two themes make eight rows. Windows 390, 720 and 1100 wide give one, two and
// three columns; without any right the grid is still there, with one column and no cards.
void FinanceScreenshotTest::screens_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("rights");
    QTest::addColumn<int>("columns");
    const QStringList all{"proposals", "invoices", "expenses"};
    for (const bool dark : {false, true}) {
        const char *theme = dark ? "dark" : "light";
        QTest::addRow("one column, %s", theme)
            << dark << QStringLiteral("finance_one_column") << QSize(390, 1100) << all << 1;
        QTest::addRow("two columns, %s", theme)
            << dark << QStringLiteral("finance_two_columns") << QSize(720, 1040) << all << 2;
        QTest::addRow("three columns, %s", theme)
            << dark << QStringLiteral("finance_three_columns") << QSize(1100, 860) << all << 3;
        QTest::addRow("no right, %s", theme)
            << dark << QStringLiteral("finance_no_right") << QSize(390, 700) << QStringList{} << 1;
    }
}

void FinanceScreenshotTest::screens()
{
    QFETCH(bool, dark);
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QStringList, rights);
    QFETCH(int, columns);
    // The theme is chosen before the page is built.
    m_system.setDark(dark);
    FinanceDashboard *screen = open(rights);
    m_window = createPageWindow(m_engine, hosts, FinanceDashboard::pageSource(), screen, {});
    QVERIFY(m_window);
    m_window->resize(size);
    QTRY_VERIFY(item("financeGrid") && item("financeGrid")->isVisible());
    // Retried because the grid counts its columns anew only once the resize has reached it.
    QTRY_COMPARE(item("financeGrid")->property("columns").toInt(), columns);
    // Each right brings one figure card and one shortcut, so both counts equal the number of
    // rights.
    QCOMPARE(countVisibleItems(m_window->contentItem(), QStringLiteral("kpiCard")), int(rights.size()));
    QCOMPARE(countVisibleItems(m_window->contentItem(), QStringLiteral("actionCard")), int(rights.size()));
    QCOMPARE(item("financeMetrics")->isVisible(), !rights.isEmpty());
    QVERIFY(item("shortcutsHeading")->isVisible());
    if (!rights.isEmpty()) {
        QCOMPARE(item("financeBalance")->property("text").toString(),
                 QStringLiteral("Balance operativo: -235,79 EUR"));
        // Cards of one row stand as high as the cell the ratio gives them at least.
        QQuickItem *grid = item("financeGrid");
        // 2.35 is the flattest of the ratios, used for one column, so it gives a lower bound for
        // all three layouts: a cell 350 wide must be at least 148.9 high. The 0.01 absorbs
        // rounding.
        const double cellWidth = grid->property("cellWidth").toDouble();
        QVERIFY(grid->property("cellHeight").toDouble() >= cellWidth / 2.35 - 0.01);
    }
    // The suffix keeps the two themes of one layout from overwriting each other.
    QVERIFY(saveScreenshot(grabAfter(m_window.get(), 400ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                           name + (dark ? QStringLiteral("_dark") : QStringLiteral("_light"))));
}

void FinanceScreenshotTest::tapsReachTheShell()
{
    FinanceDashboard *screen = open({"proposals", "invoices", "expenses"});
    m_window = createPageWindow(m_engine, hosts, FinanceDashboard::pageSource(), screen, {});
    QVERIFY(m_window);
    // Wide enough for the cards and the shortcuts to stand in view together.
    m_window->resize(QSize(1100, 860));
    // Reads as 0 columns until the grid exists, so the retry goes on instead of following a null
    // pointer.
    QTRY_COMPARE(item("financeGrid") ? item("financeGrid")->property("columns").toInt() : 0, 3);
    QTRY_VERIFY(item("financeKpi_invoices") && item("financeKpi_invoices")->isVisible());
    QTRY_VERIFY(item("financeShortcut_expenses") && item("financeShortcut_expenses")->isVisible());
    for (const QString &name :
         {QStringLiteral("financeKpi_invoices"), QStringLiteral("financeShortcut_expenses")}) {
        QQuickItem *target = item(name);
        UI_VERIFY(waitReady(m_window.get(), target));
        // Clicks halfway across and 30 pixels below the top edge, not at the centre.
        UI_VERIFY(clickItemAt(m_window.get(), target, QPointF(target->width() / 2, 30)));
    }
    // One key came from a card and the other from a shortcut, so both kinds reach the link.
    QCOMPARE(m_selected, (QStringList{"invoices", "expenses"}));

    // A reload shows the spinner alone until it ends.
    auto reload = screen->reload();
    QTRY_VERIFY(item("loadingSpinner") && item("loadingSpinner")->isVisible());
    // The grid is gone from the item tree, not just hidden.
    QVERIFY(!item("financeGrid"));
    syncWait(std::move(reload));
    QTRY_VERIFY(item("financeGrid") && item("financeGrid")->isVisible());
}

// Needs a full GUI application, as it opens windows.
QTEST_MAIN(FinanceScreenshotTest)
#include "finance_screenshot_test.moc"
