/*
 * Sends mouse events to a small window with an icon button, a cover and a menu, and checks when
 * the tooltip comes and goes and how wide a menu entry is laid out. init() builds a new window for
 * every test and data row, and cleanup() destroys it and fails the test on any QML warning
 * collected meanwhile. The pointer starts in an empty corner, so that moving to the button counts
 * as entering it.
 */
#include "tests/support/screenshot_harness.h"
#include "tests/support/ui_input.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Refers to the plugin from code so that a static build links it in; the QML imports would not
// find the module otherwise.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// An icon button, a cover that takes presses (as the drawer's scrim does) and a menu.
const char members[] = R"(
    property int clicks: 0
    AppIconButton {
        objectName: "button"
        x: 150
        y: 150
        iconName: "close"
        text: "Limpiar búsqueda"
        onClicked: window.clicks++
    }
    Rectangle {
        objectName: "cover"
        anchors.fill: parent
        visible: false
        color: "#52000000"
        MouseArea { anchors.fill: parent }
    }
    AppMenu {
        objectName: "menu"
        x: 20
        y: 20
        MenuItem { objectName: "longEntry"; text: "Vencimiento primero"; checkable: true; checked: true }
        MenuItem { text: "Prioridad primero"; checkable: true }
    }
)";

} // namespace

/// The shared icon button's tooltip under a real pointer, and menus as wide as their entries.
class IconButtonTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void toolTipShows_data();
    void toolTipShows();
    void toolTipGoes_data();
    void toolTipGoes();
    void menuFitsItsLongestEntry();

private:
    QQuickItem *item(const char *name) const { return findItem(m_window->contentItem(), QLatin1String(name)); }
    // The item must already exist, so the tests wait for it with waitNamed() first. Scene
    // coordinates are what the QTest mouse functions expect for the window.
    QPoint centre(const char *name) const
    {
        QQuickItem *found = item(name);
        return found->mapToScene(QPointF(found->width() / 2, found->height() / 2)).toPoint();
    }

    // Declared before the window, so it is destroyed after it; the window's QML objects need a
    // living engine.
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

void IconButtonTest::initTestCase()
{
    prepareToolkit(m_engine);
    collectQmlWarnings();
}

void IconButtonTest::init()
{
    clearQmlWarnings();
    m_window = createWindow(m_engine, themedWindowQml({412, 500}, members),
                            QUrl(QStringLiteral("qrc:/icon_button_test.qml")));
    QVERIFY(m_window);
    // Near the bottom left of the 412 by 500 window, away from the button and the menu.
    QTest::mouseMove(m_window.get(), QPoint(5, 480));
}

void IconButtonTest::cleanup()
{
    // The window goes first, so that warnings raised during its destruction are checked as well.
    m_window.reset();
    QVERIFY2(qmlWarnings().isEmpty(), qPrintable(qmlWarnings().join(QLatin1Char('\n'))));
}

void IconButtonTest::toolTipShows_data()
{
    QTest::addColumn<bool>("longPress");
    QTest::newRow("hover") << false;
    QTest::newRow("long press") << true;
}

void IconButtonTest::toolTipShows()
{
    QFETCH(bool, longPress);
    UI_VERIFY(waitNamed(m_window.get(), QStringLiteral("button")));
    const QPoint button = centre("button");
    QTest::mouseMove(m_window.get(), button);
    if (longPress) {
        // As a finger: nothing shows before the press is held.
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, button);
        // Checked at once, without waiting, while the press has only just begun.
        QVERIFY(shownToolTip(m_window.get()).isEmpty());
    }
    QTRY_COMPARE(shownToolTip(m_window.get()), QStringLiteral("Limpiar búsqueda"));
    if (longPress) {
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, button);
        QCOMPARE(m_window->property("clicks").toInt(), 0); // a long press only shows the tooltip
        QTest::mouseMove(m_window.get(), QPoint(5, 480));
        // After a long press the tooltip outlasts the pointer's leaving for a moment, so it must
        // still be there now and vanish only later.
        QVERIFY(!shownToolTip(m_window.get()).isEmpty());
        QTRY_VERIFY(shownToolTip(m_window.get()).isEmpty());
    } else {
        QTest::mouseMove(m_window.get(), QPoint(5, 480));
        QTRY_VERIFY(shownToolTip(m_window.get()).isEmpty());
    }
}

void IconButtonTest::toolTipGoes_data()
{
    QTest::addColumn<bool>("covered"); // else pressed
    QTest::newRow("pressed") << false;
    QTest::newRow("covered") << true;
}

void IconButtonTest::toolTipGoes()
{
    QFETCH(bool, covered);
    UI_VERIFY(waitNamed(m_window.get(), QStringLiteral("button")));
    const QPoint button = centre("button");
    QTest::mouseMove(m_window.get(), button);
    QTRY_VERIFY(!shownToolTip(m_window.get()).isEmpty());
    if (covered) {
        // The cover's MouseArea now lies between the pointer and the button, though the pointer
        // itself has not moved.
        item("cover")->setVisible(true);
    } else {
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, button);
        QCOMPARE(m_window->property("clicks").toInt(), 1);
    }
    QTRY_VERIFY(shownToolTip(m_window.get()).isEmpty());
    // Still away while the pointer rests or moves on the button (or on its cover).
    QTest::mouseMove(m_window.get(), button + QPoint(3, 2));
    QTest::qWait(800); // longer than a tooltip takes to show
    QVERIFY(shownToolTip(m_window.get()).isEmpty());
    // Back when the pointer comes again to the uncovered button.
    item("cover")->setVisible(false);
    // The pointer has to leave first: resting on the button does not bring the tooltip back, a new
    // entry does.
    QTest::mouseMove(m_window.get(), QPoint(5, 480));
    QTest::mouseMove(m_window.get(), button);
    QTRY_COMPARE(shownToolTip(m_window.get()), QStringLiteral("Limpiar búsqueda"));
}

void IconButtonTest::menuFitsItsLongestEntry()
{
    QQuickItem *entry = nullptr;
    QObject *menu = m_window->findChild<QObject *>(QStringLiteral("menu"));
    QVERIFY(menu);
    QMetaObject::invokeMethod(menu, "open");
    // The lookup is repeated on each try, because the entry may join the window's items only once
    // the menu opens.
    QTRY_VERIFY((entry = item("longEntry")) && entry->isVisible());
    UI_VERIFY(waitReady(m_window.get(), entry)); // the menu laid out and opened
    // An entry narrower than its implicit width would have to cut its text.
    QVERIFY2(entry->width() >= entry->implicitWidth(),
             qPrintable(QStringLiteral("%1 < %2").arg(entry->width()).arg(entry->implicitWidth())));
}

QTEST_MAIN(IconButtonTest)
#include "icon_button_test.moc"
