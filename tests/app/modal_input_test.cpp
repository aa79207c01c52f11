#include "app/brivanta_mobile_app.h"
#include "core/network/crm_api.h"
#include "core/presentation/app_appearance.h"
#include "core/services/app_update_service.h"
#include "features/budgets/budgets_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/memory_preferences.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"

#include <QQuickItem>
#include <QTest>

#include <algorithm>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

/// Enough budgets for the list to scroll in the window.
QByteArray manyBudgets()
{
    QByteArray items;
    for (int id = 140; id > 100; --id) {
        if (!items.isEmpty())
            items += ',';
        const QByteArray number = QByteArray::number(id);
        items += "{\"id\":" + number + ",\"title\":\"Presupuesto " + number +
                 "\",\"status\":\"draft\",\"total\":\"100.00\",\"currency\":\"EUR\"," +
                 "\"client_name\":\"Talleres Soria\",\"items\":[]}";
    }
    return "{\"items\":[" + items + "]}";
}

/// The item drawn on top at `point` of the window: the deepest visible one holding it, later
/// siblings and higher z first.
QQuickItem *topmostAt(QQuickItem *item, QPointF point)
{
    QList<QQuickItem *> children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (!(*it)->isVisible() || (*it)->opacity() <= 0)
            continue;
        if (QQuickItem *found = topmostAt(*it, point))
            return found;
    }
    return item->contains(item->mapFromScene(point)) ? item : nullptr;
}

bool isInside(const QQuickItem *item, const QString &ancestorName)
{
    for (; item != nullptr; item = item->parentItem()) {
        if (item->objectName() == ancestorName)
            return true;
    }
    return false;
}

} // namespace

/// The root view's modal layers take the input from what lies under them: the wheel over an
/// open sheet leaves the page where it was, the keys return to the sheet when its dialog
/// closes, and a message raised inside a sheet shows above it. Real pages, mouse and keys.
class ModalInputTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void sheetKeepsTheInputAndShowsItsMessages_data();
    void sheetKeepsTheInputAndShowsItsMessages();

private:
    QQuickWindow *window() const { return m_view->window(); }
    QQuickItem *item(const QString &name) const { return findItem(window()->contentItem(), name); }

    FakeCrm m_fake;
    FakeSystemTheme m_system{false};
    FakeAppLifecycle m_lifecycle;
    std::unique_ptr<BrivantaMobileApp> m_view;
    std::unique_ptr<TestAppContext> m_app;
    std::unique_ptr<SectionLink> m_link;
    int m_counter = 0;
};

void ModalInputTest::initTestCase()
{
    initialiseToolkit();
    AppAppearance::instance().setSystemTheme(&m_system);
    CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms});
    AppUpdateSettings updates;
    updates.manifestBaseUrl = FakeCrm::refusedBaseUrl();
    updates.preferences = std::make_shared<MemoryPreferences>();
    updates.launcher = std::make_shared<RecordingUrlLauncher>();
    AppUpdateService::instance().configure(updates);

    m_view = std::make_unique<BrivantaMobileApp>(&m_lifecycle);
    QVERIFY2(window() != nullptr, qPrintable(m_view->errorText()));
    // The screens work through the root view's own navigator, hosts and messenger.
    m_app = std::make_unique<TestAppContext>();
    m_app->context.navigator = m_view->root().navigator();
    m_app->context.sheets = m_view->root().sheets();
    m_app->context.dialogs = m_view->root().dialogs();
    m_app->context.messenger = m_view->root().messenger();
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{{QStringLiteral("canWrite"), true}},
                                           std::nullopt, nullptr);
    window()->resize(1280, 720);
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void ModalInputTest::cleanup()
{
    m_view->root().sheets()->closeAll();
    m_view->root().dialogs()->closeAll();
    m_view->root().messenger()->clearSnackBars();
    m_system.setDark(false);
}

void ModalInputTest::cleanupTestCase()
{
    m_view->root().navigator()->replaceAll({BrivantaMobileApp::placeholderPageSource(), nullptr});
    QTRY_VERIFY(!item("budgetsList")); // the page is gone before the view
    m_view.reset();
    m_app.reset();
    AppAppearance::instance().setSystemTheme(nullptr);
}

void ModalInputTest::sheetKeepsTheInputAndShowsItsMessages_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void ModalInputTest::sheetKeepsTheInputAndShowsItsMessages()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    const QString base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.on("GET", "/staff/commercial-documents", FakeResponse::raw(200, "application/json", manyBudgets()));
    m_fake.on("GET", "/staff/commercial-documents/budget/140",
              FakeResponse::json({{"data",
                                   {{"id", 140},
                                    {"title", "Presupuesto 140"},
                                    {"status", "draft"},
                                    {"total", "100.00"},
                                    {"currency", "EUR"},
                                    {"client_name", "Talleres Soria"}}}}));
    SectionContext section;
    section.session.destinationId = QStringLiteral("d%1").arg(m_counter);
    section.session.crmUrl = base;
    section.session.email = QStringLiteral("luis@acme.es");
    section.session.accessToken = QStringLiteral("tok");
    section.session.audience = QStringLiteral("staff");
    section.key = QStringLiteral("proposals");
    section.screen = QStringLiteral("BudgetsTab");
    section.link = m_link.get();
    m_view->root().navigator()->replaceAll({BudgetsTab::pageSource(), new BudgetsTab(m_app->context, section)});
    QTRY_VERIFY(item("budgetCard") && item("budgetCard")->isVisible());
    QQuickItem *list = item("budgetsList");
    QVERIFY(list);
    const QPointF middle(window()->width() / 2.0, window()->height() / 2.0);

    // Without a sheet the wheel scrolls the list.
    const qreal start = list->property("contentY").toReal();
    wheelDown(window(), middle);
    QTRY_VERIFY(list->property("contentY").toReal() > start);
    UI_VERIFY(waitStill(list));
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    UI_VERIFY(waitStill(list));
    const qreal top = list->property("contentY").toReal();

    UI_VERIFY(clickNamed(window(), QStringLiteral("budgetTapArea")));
    QTRY_COMPARE(m_view->root().sheets()->depth(), 1);
    QTRY_VERIFY(item("sendButton") && item("sendButton")->isVisible());
    QQuickItem *sheet = item("sheetPanel");
    QTRY_COMPARE(sheet->y() + sheet->height(), qreal(window()->height())); // risen

    // Over the sheet and over its scrim, the wheel leaves the list where it was: a turn that got
    // through would move it within a few frames.
    for (int notch = 0; notch < 3; ++notch) {
        wheelDown(window(), sheet->mapToScene(QPointF(sheet->width() / 2, sheet->height() / 2)));
        wheelDown(window(), QPointF(window()->width() / 2.0, sheet->mapToScene(QPointF()).y() / 2));
        UI_VERIFY(waitFrames(window(), 5));
    }
    UI_VERIFY(waitFrames(window(), 10));
    QCOMPARE(list->property("contentY").toReal(), top);
    QCOMPARE(list->property("moving").toBool(), false);

    // The send dialog over the sheet, cancelled with the mouse: its message shows over the sheet.
    UI_VERIFY(clickNamed(window(), QStringLiteral("sendButton")));
    QTRY_COMPARE(m_view->root().dialogs()->depth(), 1);
    QTRY_VERIFY(item("sendCancel") && item("sendCancel")->isVisible());
    QTRY_VERIFY(isInside(window()->activeFocusItem(), QStringLiteral("dialogContent"))); // the keys are the dialog's
    // Tab goes round the dialog's own fields and buttons, never to the sheet or page under it.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(window(), Qt::Key_Tab);
        QQuickItem *focused = window()->activeFocusItem();
        QVERIFY2(isInside(focused, QStringLiteral("dialogContent")),
                 qPrintable(QStringLiteral("step %1: %2 %3").arg(i).arg(
                     focused ? QString::fromUtf8(focused->metaObject()->className()) : QStringLiteral("none"),
                     focused ? focused->objectName() : QString())));
    }
    QTest::keyClick(window(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY2(isInside(window()->activeFocusItem(), QStringLiteral("dialogContent")), "backward");
    UI_VERIFY(clickNamed(window(), QStringLiteral("sendCancel")));
    QTRY_COMPARE(m_view->root().dialogs()->depth(), 0);
    QTRY_VERIFY(item("snackBar") && item("snackBar")->isVisible());
    QCOMPARE(m_view->root().messenger()->text(), QStringLiteral("Indica un correo destinatario."));
    QQuickItem *bar = item("snackBar");
    UI_VERIFY(waitReady(window(), bar)); // risen
    const QPointF onBar = bar->mapToScene(QPointF(bar->width() / 2, bar->height() / 2));
    QVERIFY(sheet->contains(sheet->mapFromScene(onBar))); // the bar lies over the sheet …
    QVERIFY2(isInside(topmostAt(window()->contentItem(), onBar), QStringLiteral("snackBar")),
             "… and is drawn on top of it");
    const QImage shot = grabAfter(window(), themeChangeDuration() + 300ms);
    QVERIFY(saveScreenshot(shot, QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                           QStringLiteral("modal_snack_bar_over_sheet_") + (dark ? "dark" : "light")));

    // The keys went back to the sheet with the dialog: Escape closes it.
    QTest::keyClick(window(), Qt::Key_Escape);
    QTRY_COMPARE(m_view->root().sheets()->depth(), 0);
}

QTEST_MAIN(ModalInputTest)
#include "modal_input_test.moc"
