#include "app/brivanta_mobile_app.h"
#include "core/network/crm_api.h"
#include "core/presentation/app_appearance.h"
#include "core/presentation/dialog_file_picker.h"
#include "core/presentation/time_picker_model.h"
#include "features/budgets/budgets_routes.h"
#include "features/tasks/tasks_routes.h"
#include "tests/support/fake_crm.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"

#include <QFile>
#include <QPointer>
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

/// Enough tasks for the list to scroll in the window.
QByteArray manyTasks()
{
    QByteArray items;
    for (int id = 1; id <= 30; ++id) {
        if (!items.isEmpty())
            items += ',';
        const QByteArray number = QByteArray::number(id);
        items += "{\"id\":" + number + ",\"title\":\"Tarea " + number +
                 "\",\"priority\":\"media\",\"status\":\"por_hacer\",\"step_id\":1,\"step_name\":\"Por hacer\"}";
    }
    return "{\"items\":[" + items + "],\"steps\":[{\"id\":1,\"name\":\"Por hacer\"}]}";
}

const char budgetForm[] = R"({"schema":{"title":"Nuevo presupuesto","submit_label":"Guardar presupuesto",
    "fields":[{"key":"title","label":"Título del presupuesto"},{"key":"client_id","label":"Cliente"},
              {"key":"items","label":"Líneas del presupuesto","tax_rates":[21,10,4,0],
               "default_item":{"concept":"Servicio técnico","qty":1,"unit_price":45.0,"tax_percent":21}}],
    "references":{"clients":[{"id":1,"label":"Talleres Soria"},{"id":2,"label":"Acme Logística"}],
                  "prospects":[{"id":4,"label":"García S.L."}]}}})";

/// Whether an item of the pages, sheets or dialogs (the popup layer left out) under `point`
/// shows the pointer resting on it.
bool hoveredAt(QQuickItem *item, QPointF point)
{
    if (!item->isVisible() || item->inherits("QQuickOverlay"))
        return false;
    if (item->contains(item->mapFromScene(point)) &&
        (item->property("hovered").toBool() || item->property("containsMouse").toBool()))
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.begin(), children.end(), [point](QQuickItem *child) { return hoveredAt(child, point); });
}

/// The scene rectangle of a menu's or a drop-down's list.
QRectF popupRect(const QObject *popup)
{
    const auto *content = popup->property("contentItem").value<QQuickItem *>();
    return content ? content->mapRectToScene(content->boundingRect()) : QRectF();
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
    void openMenuTakesThePointer();
    void openListTakesThePointer();
    void keyboardFocusShowsItsRing_data();
    void keyboardFocusShowsItsRing();
    void escapeGoesBackFromPushedPages();
    void fileDialogTakesTheTheme_data() { sheetKeepsTheInputAndShowsItsMessages_data(); }
    void fileDialogTakesTheTheme();

private:
    QQuickWindow *window() const { return m_view->window(); }
    QQuickItem *item(const QString &name) const { return findItem(window()->contentItem(), name); }
    /// A section's page, made as the home shell makes it, through the feature's own route.
    NavigatorPage section(const QString &key, const QString &screen);
    void showSection(const QString &key, const QString &screen);
    void showTasks();
    /// The budgets tab of a new tenant, its list and its first budget answered.
    NavigatorPage budgets();
    /// Pushes `page` and waits until it is the shown one, its item `named` (unless empty) on screen.
    void pushAndWait(NavigatorPage page, const QString &named);
    void escape() { QTest::keyClick(window(), Qt::Key_Escape); }
    /// The shown page of the root stack.
    QQuickItem *top() const { return item(QStringLiteral("rootStack"))->property("currentItem").value<QQuickItem *>(); }
    /// With a menu or a drop-down's list open (its `popup`), the wheel, the hover and a press
    /// at `point` beside it reach nothing under it: `scroller` stays, the list with it, and the
    /// press only closes it. Closed, the same pointer reaches the page again.
    void checkOpenListTakesThePointer(const QObject *popup, QQuickItem *scroller, QPointF point);
    /// Tabs until the control named `name` has the keys; false after a round without it.
    [[nodiscard]] bool tabTo(const QString &name);
    /// Whether the focus ring of the control named `name` shows in `shot`, in the theme's colour.
    [[nodiscard]] bool ringShown(const QImage &shot, const QString &name);
    void shoot(const QString &name, bool dark);

    FakeCrm m_fake;
    FakeSystemTheme m_system{false};
    FakeAppLifecycle m_lifecycle;
    std::unique_ptr<BrivantaMobileApp> m_view;
    std::unique_ptr<TestAppContext> m_app;
    std::unique_ptr<SectionLink> m_link;
    int m_counter = 0;
    std::optional<QCoro::Task<std::optional<QTime>>> m_timePicking;
};

void ModalInputTest::initTestCase()
{
    initialiseToolkit();
    AppAppearance::instance().setSystemTheme(&m_system);
    CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms});
    refuseUpdateChecks();

    m_view = std::make_unique<BrivantaMobileApp>(&m_lifecycle);
    QVERIFY2(window() != nullptr, qPrintable(m_view->errorText()));
    // The screens work through the root view's own navigator, hosts and messenger.
    m_app = std::make_unique<TestAppContext>();
    m_app->context.navigator = m_view->root().navigator();
    m_app->context.sheets = m_view->root().sheets();
    m_app->context.dialogs = m_view->root().dialogs();
    m_app->context.messenger = m_view->root().messenger();
    installBudgetsRoutes(m_app->context);
    installTasksRoutes(m_app->context);
    m_link = std::make_unique<SectionLink>(
        SectionLink::Arguments{{QStringLiteral("canWrite"), true}, {QStringLiteral("canComplete"), true}}, std::nullopt,
        nullptr);
    window()->resize(1280, 720);
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    // The keys reach a page as they do on a desktop: the window has them.
    window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window()));
}

void ModalInputTest::cleanup()
{
    m_view->root().sheets()->closeAll();
    m_view->root().dialogs()->closeAll();
    if (m_timePicking)
        (void)syncWait(std::move(*m_timePicking));
    m_timePicking.reset();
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

NavigatorPage ModalInputTest::section(const QString &key, const QString &screen)
{
    SectionContext section;
    section.session.destinationId = QStringLiteral("d%1").arg(++m_counter);
    section.session.crmUrl = m_fake.baseUrl() + QStringLiteral("/t%1").arg(m_counter);
    section.session.email = QStringLiteral("luis@acme.es");
    section.session.accessToken = QStringLiteral("tok");
    section.session.audience = QStringLiteral("staff");
    section.key = key;
    section.screen = screen;
    section.link = m_link.get();
    return m_app->context.routes.sectionScreens.at(screen)(section);
}

void ModalInputTest::showSection(const QString &key, const QString &screen)
{
    m_view->root().navigator()->replaceAll(section(key, screen));
}

NavigatorPage ModalInputTest::budgets()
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
    return section(QStringLiteral("proposals"), QStringLiteral("BudgetsTab"));
}

void ModalInputTest::showTasks()
{
    m_fake.on("GET", "/staff/tasks", FakeResponse::raw(200, "application/json", manyTasks()));
    showSection(QStringLiteral("tasks"), QStringLiteral("TasksTab"));
    QTRY_VERIFY(item("taskCard") && item("taskCard")->isVisible());
}

void ModalInputTest::shoot(const QString &name, bool dark)
{
    const QImage shot = grabAfter(window(), themeChangeDuration() + 300ms);
    QVERIFY(saveScreenshot(shot, QStringLiteral(VANTELIA_SCREENSHOT_DIR), name + (dark ? "_dark" : "_light")));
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
    m_view->root().navigator()->replaceAll(budgets());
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

void ModalInputTest::checkOpenListTakesThePointer(const QObject *popup, QQuickItem *scroller, QPointF point)
{
    const QRectF list = popupRect(popup);
    QVERIFY(!list.isEmpty() && !list.contains(point));
    QVERIFY(scroller->contains(scroller->mapFromScene(point)));
    const qreal contentY = scroller->property("contentY").toReal();
    QTest::mouseMove(window(), point.toPoint());
    // A turn that got through would move the form within a few frames.
    for (int notch = 0; notch < 3; ++notch) {
        wheelDown(window(), point);
        UI_VERIFY(waitFrames(window(), 5));
    }
    UI_VERIFY(waitFrames(window(), 10));
    QCOMPARE(scroller->property("contentY").toReal(), contentY);
    QCOMPARE(popupRect(popup), list); // the list stays where it opened
    QVERIFY2(!hoveredAt(window()->contentItem(), point), "what lies under an open list shows no hover");

    QTest::mouseClick(window(), Qt::LeftButton, {}, point.toPoint());
    QTRY_VERIFY(!popup->property("visible").toBool());
    UI_VERIFY(waitFrames(window(), 5));
    QQuickItem *focused = window()->activeFocusItem();
    QVERIFY2(!focused || !focused->contains(focused->mapFromScene(point)), "the press reached what lay under it");

    // Closed, the same pointer rests on the page and the wheel scrolls it.
    QTest::mouseMove(window(), (point + QPointF(1, 1)).toPoint());
    QTRY_VERIFY(hoveredAt(window()->contentItem(), point + QPointF(1, 1)));
    wheelDown(window(), point);
    QTRY_VERIFY(scroller->property("contentY").toReal() != contentY);
}

void ModalInputTest::openMenuTakesThePointer()
{
    showTasks();
    UI_VERIFY(clickNamed(window(), QStringLiteral("sortButton")));
    QObject *menu = window()->findChild<QObject *>(QStringLiteral("sortMenu"));
    QVERIFY(menu);
    QTRY_VERIFY(menu->property("opened").toBool());
    // On a card beside the menu, over the list of tasks.
    const QRectF list = popupRect(menu);
    checkOpenListTakesThePointer(menu, item(QStringLiteral("tasksList")),
                                 QPointF(list.left() - 150, list.bottom() - 12));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_view->root().sheets()->depth(), 0); // the card under the press did not open
}

void ModalInputTest::openListTakesThePointer()
{
    // The budget sheet's client list, open over its form; the wheel beside it would scroll the
    // form and the list with its field.
    m_fake.on("GET", "/staff/commercial-documents", FakeResponse::raw(200, "application/json", manyBudgets()));
    m_fake.on("GET", "/staff/finance/composer/budget", FakeResponse::raw(200, "application/json", budgetForm));
    showSection(QStringLiteral("proposals"), QStringLiteral("BudgetsTab"));
    QTRY_VERIFY(item("newBudgetButton") && item("newBudgetButton")->isVisible());
    UI_VERIFY(clickNamed(window(), QStringLiteral("newBudgetButton")));
    QTRY_COMPARE(m_view->root().sheets()->depth(), 1);
    QQuickItem *form = nullptr;
    QTRY_VERIFY((form = item("editorList")) && form->isVisible());
    QQuickItem *sheet = item("sheetPanel");
    QTRY_COMPARE(sheet->y() + sheet->height(), qreal(window()->height())); // risen
    // The whole form, down to its first line.
    QTRY_VERIFY(item("lineEditor") && item("lineEditor")->isVisible());
    QQuickItem *combo = findItem(item("clientField"), QStringLiteral("comboBox"));
    UI_VERIFY(clickNamed(window(), QStringLiteral("clientField")));
    auto *popup = combo->property("popup").value<QObject *>();
    QTRY_VERIFY(popup->property("opened").toBool());
    // On the notes field under the list.
    QQuickItem *notes = item(QStringLiteral("descriptionField"));
    checkOpenListTakesThePointer(popup, form, notes->mapToScene(QPointF(notes->width() / 2, notes->height() / 2)));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_view->root().dialogs()->depth(), 0);
}

void ModalInputTest::keyboardFocusShowsItsRing_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

bool ModalInputTest::tabTo(const QString &name)
{
    for (int step = 0; step < 40; ++step) {
        QTest::keyClick(window(), Qt::Key_Tab);
        if (window()->activeFocusItem() && window()->activeFocusItem()->objectName() == name)
            return true;
    }
    qWarning("Tab never reached %s", qPrintable(name));
    return false;
}

bool ModalInputTest::ringShown(const QImage &shot, const QString &name)
{
    QQuickItem *control = item(name);
    QQuickItem *ring = control ? findItem(control, QStringLiteral("focusRing")) : nullptr;
    if (!ring || !ring->isVisible()) {
        qWarning("%s shows no ring", qPrintable(name));
        return false;
    }
    // The middle of the ring's top side.
    const AppTheme theme = AppAppearance::instance().theme();
    const QPoint at = ring->mapToScene(QPointF(ring->width() / 2, theme.focusRingWidth / 2)).toPoint();
    const QColor seen = shot.pixelColor(at);
    const QColor wanted = theme.focusRingColor;
    const bool near = std::abs(seen.red() - wanted.red()) < 32 && std::abs(seen.green() - wanted.green()) < 32 &&
                      std::abs(seen.blue() - wanted.blue()) < 32;
    if (!near)
        qWarning("%s: the ring reads %s, not %s", qPrintable(name), qPrintable(seen.name()), qPrintable(wanted.name()));
    return near;
}

void ModalInputTest::keyboardFocusShowsItsRing()
{
    // The tasks page, its sheet, then a dialog over it: Tab brings the ring to icon buttons,
    // menu entries, chips and buttons, a press of the mouse shows none, and the keys come back
    // to the sheet's button with its ring.
    QFETCH(bool, dark);
    m_system.setDark(dark);
    showTasks();
    const auto shownFor = [this](const QString &name) {
        return ringShown(grabAfter(window(), themeChangeDuration() + 100ms), name);
    };

    // On the page first: the sort button, then the entries of its menu, by the keys.
    QVERIFY(tabTo(QStringLiteral("sortButton")));
    QVERIFY(shownFor(QStringLiteral("sortButton")));
    QTest::keyClick(window(), Qt::Key_Space);
    QObject *menu = window()->findChild<QObject *>(QStringLiteral("sortMenu"));
    QTRY_VERIFY(menu->property("opened").toBool());
    QTest::keyClick(window(), Qt::Key_Down);
    QQuickItem *entry = window()->activeFocusItem();
    QVERIFY(entry && entry->objectName().startsWith(QLatin1String("sort_")));
    QVERIFY(shownFor(entry->objectName()));
    QTest::keyClick(window(), Qt::Key_Escape);
    QTRY_VERIFY(!menu->property("visible").toBool());

    UI_VERIFY(clickNamed(window(), QStringLiteral("taskTapArea")));
    QTRY_COMPARE(m_view->root().sheets()->depth(), 1);
    QTRY_VERIFY(item("completeButton") && item("completeButton")->isVisible());
    QQuickItem *sheet = item("sheetPanel");
    QTRY_COMPARE(sheet->y() + sheet->height(), qreal(window()->height())); // risen

    QVERIFY(tabTo(QStringLiteral("priorityChip")));
    QVERIFY(shownFor(QStringLiteral("priorityChip")));
    shoot(QStringLiteral("focus_ring_sheet_chip"), dark);
    QVERIFY(tabTo(QStringLiteral("completeButton")));
    QVERIFY(shownFor(QStringLiteral("completeButton")));
    QCOMPARE(countVisibleItems(window()->contentItem(), QStringLiteral("focusRing")), 1);
    shoot(QStringLiteral("focus_ring_sheet_button"), dark);

    m_timePicking.emplace(pickTime(m_view->root().dialogs(), {QTime(9, 30)}));
    QTRY_VERIFY(item("amChip") && item("amChip")->isVisible());
    QVERIFY(tabTo(QStringLiteral("minuteTumbler")));
    QVERIFY(shownFor(QStringLiteral("minuteTumbler")));
    QVERIFY(tabTo(QStringLiteral("pmChip")));
    QVERIFY(shownFor(QStringLiteral("pmChip")));
    shoot(QStringLiteral("focus_ring_dialog_chip"), dark);
    QVERIFY(tabTo(QStringLiteral("confirmButton")));
    QVERIFY(shownFor(QStringLiteral("confirmButton")));
    shoot(QStringLiteral("focus_ring_dialog_button"), dark);

    // A click gives the chip the focus, and no ring: neither there nor on the button before.
    UI_VERIFY(clickNamed(window(), QStringLiteral("amChip")));
    QTRY_VERIFY(item("amChip")->hasActiveFocus());
    QCOMPARE(countVisibleItems(window()->contentItem(), QStringLiteral("focusRing")), 0);
    // Tab gives it back; a click on the control that has it takes it away.
    QVERIFY(tabTo(QStringLiteral("cancelButton")));
    QVERIFY(item("cancelButton")->property("visualFocus").toBool());
    QVERIFY(tabTo(QStringLiteral("pmChip")));
    UI_VERIFY(clickNamed(window(), QStringLiteral("pmChip")));
    QVERIFY(item("pmChip")->hasActiveFocus());
    QCOMPARE(countVisibleItems(window()->contentItem(), QStringLiteral("focusRing")), 0);
    QTRY_VERIFY(item("pmChip")->property("selected").toBool()); // the click itself went through

    // Escape closes the dialog; the sheet's button has the keys again, and shows it.
    QTest::keyClick(window(), Qt::Key_Escape);
    QTRY_COMPARE(m_view->root().dialogs()->depth(), 0);
    QTRY_VERIFY(item("completeButton")->hasActiveFocus());
    QVERIFY(shownFor(QStringLiteral("completeButton")));
    // In the sheet too a click on a chip shows no ring.
    UI_VERIFY(clickNamed(window(), QStringLiteral("statusChip")));
    QTRY_VERIFY(item("statusChip")->hasActiveFocus());
    QCOMPARE(countVisibleItems(window()->contentItem(), QStringLiteral("focusRing")), 0);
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
    UI_VERIFY(waitFrames(window(), 5));
    QCOMPARE(navigator->depth(), 1);
    QCOMPARE(first->asked, 0);

    // A pushed page: Escape with nothing in focus goes back.
    pushAndWait(budgets(), QStringLiteral("budgetCard"));
    escape();
    QTRY_COMPARE(navigator->depth(), 1);

    // Escape in the search box empties it first, and goes back from the empty box.
    pushAndWait(budgets(), QStringLiteral("budgetsSearch"));
    // Held weakly: an Escape that leaves the page frees the box with it.
    const QPointer<QQuickItem> search = findInput(top(), QStringLiteral("budgetsSearch"));
    QString failure;
    QVERIFY2(clickAndType(window(), search, QStringLiteral("acme"), &failure), qPrintable(failure));
    escape();
    QTRY_VERIFY(!search || search->property("text").toString().isEmpty());
    QVERIFY2(search, "Escape in the search box left the page instead of emptying the box");
    UI_VERIFY(waitFrames(window(), 5));
    QCOMPARE(navigator->depth(), 2);
    escape();
    QTRY_COMPARE(navigator->depth(), 1);

    // Over a pushed page the sheet closes first, and the next Escape goes back.
    pushAndWait(budgets(), QStringLiteral("budgetTapArea"));
    QVERIFY(clickItem(window(), findInput(top(), QStringLiteral("budgetTapArea"))));
    QTRY_COMPARE(m_view->root().sheets()->depth(), 1);
    QTRY_VERIFY(item("sendButton") && item("sendButton")->isVisible());
    escape();
    QTRY_COMPARE(m_view->root().sheets()->depth(), 0);
    QCOMPARE(navigator->depth(), 2);
    escape();
    QTRY_COMPARE(navigator->depth(), 1);

    // So does a menu.
    m_fake.on("GET", "/staff/tasks", FakeResponse::raw(200, "application/json", manyTasks()));
    pushAndWait(section(QStringLiteral("tasks"), QStringLiteral("TasksTab")), QStringLiteral("sortButton"));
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
    m_view->root().navigator()->replaceAll(budgets());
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
