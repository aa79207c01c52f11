#include "app/brivanta_mobile_app.h"
#include "core/network/crm_api.h"
#include "core/presentation/app_appearance.h"
#include "core/presentation/dialog_file_picker.h"
#include "core/services/app_update_service.h"
#include "features/budgets/budgets_tab.h"
#include "features/tasks/tasks_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/memory_preferences.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"

#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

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

/// The contrast ratio of two colours, 1 to 21 (WCAG).
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &colour) {
        const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// The shown item under `item` whose text is `text`.
QQuickItem *withText(QQuickItem *item, const QString &text)
{
    if (item == nullptr)
        return nullptr;
    if (item->isVisible() && item->property("text").toString() == text)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = withText(child, text))
            return found;
    }
    return nullptr;
}

/// Runs `task`, setting `done` once it ends.
QCoro::Task<> runTo(QCoro::Task<QStringList> task, std::shared_ptr<bool> done)
{
    co_await std::move(task);
    *done = true;
}

/// A page's model that keeps the first back for itself.
class KeepsFirstBack : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE bool handleBack() { return ++asked == 1; }
    int asked = 0;
};

} // namespace

/// The root view's modal layers take the input from what lies under them: the wheel over an
/// open sheet leaves the page where it was, the keys return to the sheet when its dialog
/// closes, and a message raised inside a sheet shows above it; Escape closes the top layer, menu
/// or search first, and only then takes a pushed page back; the file dialog is drawn in the
/// theme. Real pages, mouse and keys.
class ModalInputTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void sheetKeepsTheInputAndShowsItsMessages_data();
    void sheetKeepsTheInputAndShowsItsMessages();
    void escapeGoesBackFromPushedPages();
    void fileDialogTakesTheTheme_data() { sheetKeepsTheInputAndShowsItsMessages_data(); }
    void fileDialogTakesTheTheme();

private:
    QQuickWindow *window() const { return m_view->window(); }
    QQuickItem *item(const QString &name) const { return findItem(window()->contentItem(), name); }
    void click(const QString &name);
    /// The budgets tab of a new tenant.
    BudgetsTab *budgets();
    /// Pushes `page` and waits until it is the shown one, its item `named` (unless empty) on screen.
    void pushAndWait(NavigatorPage page, const QString &named);
    void escape() { QTest::keyClick(window(), Qt::Key_Escape); }
    /// The shown page of the root stack.
    QQuickItem *top() const { return item(QStringLiteral("rootStack"))->property("currentItem").value<QQuickItem *>(); }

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
    QTest::qWait(100);
    m_view.reset();
    m_app.reset();
    AppAppearance::instance().setSystemTheme(nullptr);
}

void ModalInputTest::click(const QString &name)
{
    QQuickItem *target = item(name);
    QVERIFY2(target && target->isVisible(), qPrintable(name));
    QTest::mouseClick(window(), Qt::LeftButton, {},
                      target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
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
    m_view->root().navigator()->replaceAll({BudgetsTab::pageSource(), budgets()});
    QTRY_VERIFY(item("budgetCard") && item("budgetCard")->isVisible());
    QQuickItem *list = item("budgetsList");
    QVERIFY(list);
    const QPointF middle(window()->width() / 2.0, window()->height() / 2.0);

    // Without a sheet the wheel scrolls the list.
    const qreal start = list->property("contentY").toReal();
    wheelDown(window(), middle);
    QTRY_VERIFY(list->property("contentY").toReal() > start);
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    QTRY_COMPARE(list->property("moving").toBool(), false);
    const qreal top = list->property("contentY").toReal();

    click(QStringLiteral("budgetTapArea"));
    QTRY_COMPARE(m_view->root().sheets()->depth(), 1);
    QTRY_VERIFY(item("sendButton") && item("sendButton")->isVisible());
    QQuickItem *sheet = item("sheetPanel");
    QTRY_COMPARE(sheet->y() + sheet->height(), qreal(window()->height())); // risen

    // Over the sheet and over its scrim, the wheel leaves the list where it was.
    for (int notch = 0; notch < 3; ++notch) {
        wheelDown(window(), sheet->mapToScene(QPointF(sheet->width() / 2, sheet->height() / 2)));
        wheelDown(window(), QPointF(window()->width() / 2.0, sheet->mapToScene(QPointF()).y() / 2));
        QTest::qWait(100);
    }
    QTest::qWait(300);
    QCOMPARE(list->property("contentY").toReal(), top);
    QCOMPARE(list->property("moving").toBool(), false);

    // The send dialog over the sheet, cancelled with the mouse: its message shows over the sheet.
    click(QStringLiteral("sendButton"));
    QTRY_COMPARE(m_view->root().dialogs()->depth(), 1);
    QTRY_VERIFY(item("sendCancel") && item("sendCancel")->isVisible());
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
    click(QStringLiteral("sendCancel"));
    QTRY_COMPARE(m_view->root().dialogs()->depth(), 0);
    QTRY_VERIFY(item("snackBar") && item("snackBar")->isVisible());
    QCOMPARE(m_view->root().messenger()->text(), QStringLiteral("Indica un correo destinatario."));
    QQuickItem *bar = item("snackBar");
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

BudgetsTab *ModalInputTest::budgets()
{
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
    section.session.destinationId = QStringLiteral("d%1").arg(++m_counter);
    section.session.crmUrl = m_fake.baseUrl() + QStringLiteral("/t%1").arg(m_counter);
    section.session.email = QStringLiteral("luis@acme.es");
    section.session.accessToken = QStringLiteral("tok");
    section.session.audience = QStringLiteral("staff");
    section.key = QStringLiteral("proposals");
    section.screen = QStringLiteral("BudgetsTab");
    section.link = m_link.get();
    return new BudgetsTab(m_app->context, section);
}

void ModalInputTest::pushAndWait(NavigatorPage page, const QString &named)
{
    const int depth = m_view->root().navigator()->depth();
    m_view->root().navigator()->open(std::move(page));
    QCOMPARE(m_view->root().navigator()->depth(), depth + 1);
    QTRY_VERIFY(!item(QStringLiteral("rootStack"))->property("busy").toBool());
    QVERIFY(top());
    if (!named.isEmpty())
        QTRY_VERIFY2(findInput(top(), named), qPrintable(named));
}

void ModalInputTest::escapeGoesBackFromPushedPages()
{
    // A page that keeps a back for itself, as a page closes its own panel.
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("PlainPage.qml")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write("import QtQuick\nItem { property QtObject model }\n");
    plain.close();
    const QUrl plainPage = QUrl::fromLocalFile(plain.fileName());

    // On the first page Escape does nothing, not even the page's own back: the back key there
    // may leave the app.
    Navigator *navigator = m_view->root().navigator();
    auto *first = new KeepsFirstBack;
    navigator->replaceAll({plainPage, first});
    QTRY_VERIFY(!item(QStringLiteral("rootStack"))->property("busy").toBool());
    window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    escape();
    QTest::qWait(200);
    QCOMPARE(navigator->depth(), 1);
    QCOMPARE(first->asked, 0);

    // A pushed page: Escape with nothing in focus goes back.
    pushAndWait({BudgetsTab::pageSource(), budgets()}, QStringLiteral("budgetCard"));
    escape();
    QTRY_COMPARE(navigator->depth(), 1);

    // Escape in the search box empties it first, and goes back from the empty box.
    pushAndWait({BudgetsTab::pageSource(), budgets()}, QStringLiteral("budgetsSearch"));
    QQuickItem *search = findInput(top(), QStringLiteral("budgetsSearch"));
    QString failure;
    QVERIFY2(clickAndType(window(), search, QStringLiteral("acme"), &failure), qPrintable(failure));
    escape();
    QTRY_COMPARE(search->property("text").toString(), QString());
    QTest::qWait(200);
    QCOMPARE(navigator->depth(), 2);
    escape();
    QTRY_COMPARE(navigator->depth(), 1);

    // Over a pushed page the sheet closes first, and the next Escape goes back.
    pushAndWait({BudgetsTab::pageSource(), budgets()}, QStringLiteral("budgetTapArea"));
    QVERIFY(clickItem(window(), findInput(top(), QStringLiteral("budgetTapArea"))));
    QTRY_COMPARE(m_view->root().sheets()->depth(), 1);
    QTRY_VERIFY(item("sendButton") && item("sendButton")->isVisible());
    escape();
    QTRY_COMPARE(m_view->root().sheets()->depth(), 0);
    QCOMPARE(navigator->depth(), 2);
    escape();
    QTRY_COMPARE(navigator->depth(), 1);

    // So does a menu.
    m_fake.on("GET", "/staff/tasks", FakeResponse::json({{"items", Json::array()}, {"steps", Json::array()}}));
    SectionContext tasks;
    tasks.session.destinationId = QStringLiteral("d%1").arg(++m_counter);
    tasks.session.crmUrl = m_fake.baseUrl() + QStringLiteral("/t%1").arg(m_counter);
    tasks.session.accessToken = QStringLiteral("tok");
    tasks.key = QStringLiteral("tasks");
    tasks.link = m_link.get();
    pushAndWait({TasksTab::pageSource(), new TasksTab(m_app->context, tasks)}, QStringLiteral("sortButton"));
    QVERIFY(clickItem(window(), findInput(top(), QStringLiteral("sortButton"))));
    auto *menu = top()->findChild<QObject *>(QStringLiteral("sortMenu"));
    QVERIFY(menu);
    QTRY_VERIFY(menu->property("opened").toBool());
    escape();
    QTRY_VERIFY(!menu->property("visible").toBool());
    QCOMPARE(navigator->depth(), 2);
    escape();
    QTRY_COMPARE(navigator->depth(), 1);

    // The page's own back comes first: it keeps the first Escape, the second goes back.
    auto *keeper = new KeepsFirstBack;
    pushAndWait({plainPage, keeper}, {});
    escape();
    QTRY_COMPARE(keeper->asked, 1);
    QCOMPARE(navigator->depth(), 2);
    escape();
    QTRY_COMPARE(navigator->depth(), 1);
}

// The toolkit's file dialog over the root view, a row highlighted by a click: the names read
// against their rows in both themes and the filter shows whole.
void ModalInputTest::fileDialogTakesTheTheme()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    m_view->root().navigator()->replaceAll({BudgetsTab::pageSource(), budgets()});
    QTemporaryDir dir;
    for (const char *name : {"acta de la visita.pdf", "factura diciembre.docx", "presupuesto.doc"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    DialogFilePicker picker(m_view->root().dialogs());
    FilePickerOptions options;
    options.extensions = {QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx")};
    options.title = QStringLiteral("Seleccionar documento");
    auto done = std::make_shared<bool>(false);
    runTo(picker.pickFiles(options), done);
    QObject *shown = nullptr;
    QTRY_VERIFY([&] {
        for (QObject *object : window()->findChildren<QObject *>()) {
            if (object->inherits("QQuickFileDialogImpl") && object->property("visible").toBool())
                shown = object;
        }
        return shown != nullptr;
    }());
    QVERIFY(shown->setProperty("currentFolder", QUrl::fromLocalFile(dir.path())));
    auto *list = shown->property("contentItem").value<QQuickItem *>();
    QVERIFY(list);
    QTRY_COMPARE(list->property("count").toInt(), 3);
    QQuickItem *row = nullptr;
    QTRY_VERIFY((row = findItem(list, QStringLiteral("fileDialogDelegate1"))) && row->isVisible());
    QVERIFY(clickItem(window(), row));
    QTRY_VERIFY(row->property("highlighted").toBool());
    const QImage shot = grabAfter(window(), themeChangeDuration() + 300ms);
    QVERIFY(saveScreenshot(shot, QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                           QStringLiteral("file_dialog_") + (dark ? "dark" : "light")));
    // Each row's name reads against the row, the highlighted one too.
    const qreal scale = shot.width() / qreal(window()->width());
    for (const char *name : {"factura diciembre.docx", "presupuesto.doc"}) {
        QQuickItem *label = withText(list, QString::fromUtf8(name));
        QVERIFY2(label, name);
        const QRectF area = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
        const QPointF beside = row->mapToScene(QPointF(4, row->height() / 2));
        const QColor background = shot.pixelColor((QPointF(beside.x(), area.center().y()) * scale).toPoint());
        double best = 1;
        for (int y = int(area.top() * scale); y < int(area.bottom() * scale); ++y) {
            for (int x = int(area.left() * scale); x < int(area.right() * scale); ++x)
                best = std::max(best, contrast(shot.pixelColor(x, y), background));
        }
        QVERIFY2(best >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(QString::fromUtf8(name)).arg(best)));
    }
    // The filter shows whole.
    QQuickItem *filter = withText(shown->property("footer").value<QQuickItem *>(),
                                  FilePickerRequest::nameFiltersFor(options.extensions).constFirst());
    QVERIFY(filter);
    QVERIFY2(filter->property("contentWidth").toReal() <= filter->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(filter->property("contentWidth").toReal()).arg(filter->width())));
    QVERIFY(QMetaObject::invokeMethod(shown, "reject"));
    QTRY_VERIFY(*done);
}

QTEST_MAIN(ModalInputTest)
#include "modal_input_test.moc"
