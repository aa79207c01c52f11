/*
 * Builds themed windows from QML text, looks items up in them, drives them with synthetic mouse
 * and wheel events and turns what they draw into PNG files. createPageWindow joins pageQml to the
 * caller's hosts, themedWindowQml sets that into windowQml, and createWindow compiles the text and
 * waits for the window to appear. The theme lives in the AppAppearance singleton, so a switch by
 * showDark outlasts the window it was made for, and grabAfter waits until the change has ended
 * before it takes a picture.
 */
#include "screenshot_harness.h"

#include "core/presentation/app_appearance.h"
#include "core/theme/app_theme.h"
#include "tests/support/ui_input.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace test_support {

namespace {

// %1 further imports, %2 × %3 the size, %4 the test's members.
const char windowQml[] = R"(import QtQuick
import QtQuick.Controls.Material
%1import Vantelia.Core.Presentation
import Vantelia.Core.Widgets

ApplicationWindow {
    id: window
    width: %2
    height: %3
    visible: true
    color: AppAppearance.theme.background
    font.family: AppAppearance.theme.fontFamily
    Material.theme: AppAppearance.dark ? Material.Dark : Material.Light
    Material.primary: AppAppearance.theme.primary
    Material.accent: AppAppearance.theme.primary
%4}
)";

// Both properties are required, so creation fails unless createPageWindow supplies them. setSource
// hands the page its model as an initial property, there before the page's bindings first run; set
// after loading, they would first see none.
const char pageQml[] = R"(
    required property url pageSource
    required property QtObject pageModel

    AppBackdrop {
        anchors.fill: parent
        Loader {
            objectName: "page"
            anchors.fill: parent
            Component.onCompleted: setSource(window.pageSource, { "model": window.pageModel })
        }
    }
)";

} // namespace

void prepareToolkit(QQmlEngine &engine)
{
    // Qt Quick Controls settles its style when it is first loaded, so this has to run before any
    // QML that imports it.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    (void)iconFontFamily();
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

QByteArray themedWindowQml(QSize size, const QByteArray &members, const QByteArray &imports)
{
    // One arg() call with four strings replaces all places in a single pass, so a "%1" inside
    // members or imports stays as written; chained calls would fill it in. The imports stand right
    // before the next import line and must end with a newline.
    return QString::fromUtf8(windowQml)
        .arg(QString::fromUtf8(imports), QString::number(size.width()), QString::number(size.height()),
             QString::fromUtf8(members))
        .toUtf8();
}

std::unique_ptr<QQuickWindow> createWindow(QQmlEngine &engine, const QByteArray &qml, const QUrl &url,
                                           const QVariantMap &properties)
{
    QQmlComponent component(&engine);
    component.setData(qml, url);
    if (!component.isReady()) {
        qWarning("%s", qPrintable(component.errorString()));
        return nullptr;
    }
    QObject *created = component.createWithInitialProperties(properties);
    // The cast is null both when creation failed and when the root is no window. In the second
    // case the object exists and nothing owns it yet, hence the delete below, which does nothing
    // for null.
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(created));
    if (!window) {
        delete created;
        qWarning("%s", qPrintable(component.errorString()));
        return nullptr;
    }
    if (!QTest::qWaitForWindowExposed(window.get())) {
        qWarning("%s: the window did not appear", qPrintable(url.toString()));
        return nullptr;
    }
    return window;
}

std::unique_ptr<QQuickWindow> createPageWindow(QQmlEngine &engine, const QByteArray &hosts, const QUrl &page,
                                               QObject *model, QVariantMap hostProperties)
{
    hostProperties.insert(QStringLiteral("pageSource"), page);
    hostProperties.insert(QStringLiteral("pageModel"), QVariant::fromValue(model));
    // The text comes from memory: the address only names it in error messages and serves as the
    // base for relative URLs.
    return createWindow(engine, themedWindowQml(QSize(412, 860), pageQml + hosts),
                        QUrl(QStringLiteral("qrc:/page_window.qml")), hostProperties);
}

QByteArray screenHostsQml()
{
    // All three properties are required, so hostProperties must hold sheets, dialogs and
    // messenger. The z values put these hosts over the backdrop, which stays at 0.
    return R"(
    required property SheetHost sheets
    required property DialogHost dialogs
    required property AppMessenger messenger
    Material.foreground: AppAppearance.theme.onSurface
    Material.background: AppAppearance.theme.surface
    AppSheetHost { host: window.sheets; riseDuration: 0; z: 5 }
    AppDialogHost { host: window.dialogs; z: 6 }
    AppSnackBarHost { messenger: window.messenger; z: 7 }
)";
}

QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    // Depth first, the item itself before its children, so the outermost match on a branch wins.
    // Hidden items are found too.
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

int countItems(QQuickItem *item, const QString &name)
{
    int count = item->objectName() == name ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        count += countItems(child, name);
    return count;
}

int countVisibleItems(QQuickItem *item, const QString &name)
{
    // isVisible() already takes the ancestors into account, so nothing below a hidden item could
    // count. An item that is transparent or scrolled out of view still does.
    if (!item->isVisible())
        return 0;
    int count = item->objectName() == name ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        count += countVisibleItems(child, name);
    return count;
}

void pullDown(QQuickWindow *window, QQuickItem *list, int distance)
{
    // At most 40 pixels below the top edge, but never past the middle: a list 600 high is pressed
    // at 40, one 50 high at 25.
    const QPointF top = list->mapToScene(QPointF(list->width() / 2, std::min(list->height() / 2, 40.0)));
    QPoint at = top.toPoint();
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    constexpr int step = 10;
    // Whole steps only, so the distance is rounded up: 200 takes 20 moves, 205 takes 21 and ends
    // at 210.
    for (int moved = 0; moved < distance; moved += step) {
        at.ry() += step;
        QTest::mouseMove(window, at);
        QTest::qWait(16);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
}

QString shownToolTip(QQuickWindow *window)
{
    // The tooltip's text lies in the window's popup overlay, under the content item. Its popup
    // counts once open: the text is there, and drawn, from the moment the tooltip is made (a
    // tooltip about to go may never have shown at all).
    const auto opened = [](const QQuickItem *text) {
        // A popup is no item, so the chain of parent items never meets it; it shows up as the
        // object parent of one of them. The nearest object parent that has an "opened" property
        // decides.
        for (const QQuickItem *item = text->parentItem(); item != nullptr; item = item->parentItem()) {
            const QVariant open = item->parent() != nullptr ? item->parent()->property("opened") : QVariant();
            if (open.isValid())
                return open.toBool();
        }
        return false;
    };
    const std::function<QString(QQuickItem *)> find = [&find, &opened](QQuickItem *item) -> QString {
        if (!item->isVisible())
            return {};
        // A tooltip that is not open gives an empty text, which the caller's loop takes as not
        // found, and the search goes on with the next sibling.
        if (item->objectName() == QLatin1String("toolTipText"))
            return opened(item) ? item->property("text").toString() : QString();
        for (QQuickItem *child : item->childItems()) {
            if (QString text = find(child); !text.isEmpty())
                return text;
        }
        return {};
    };
    return find(window->contentItem());
}

void showDark(bool dark)
{
    // toggle() can only flip the theme, so asking for the one already shown must do nothing.
    if (AppAppearance::instance().dark() != dark)
        AppAppearance::instance().toggle();
}

std::chrono::milliseconds themeChangeDuration()
{
    return std::chrono::milliseconds(AppAppearance::instance().theme().changeDuration);
}

QImage grabAfter(QQuickWindow *window, std::chrono::milliseconds settle)
{
    QTest::qWait(int(settle.count()));
    // A shot shows a theme, not a moment of its change.
    (void)QTest::qWaitFor([] { return !AppAppearance::instance().changing(); }, int(uiPatience.count()));
    // On a busy machine an animation may not have ended by then: the shot is the first of two
    // alike a few frames apart. A spinner never stops; after some tries its last picture is kept.
    QImage shot = window->grabWindow();
    // At most four grabs, each compared with the one before: pictures A, B, B end after the second
    // try with B. When no frames come, the last picture stands.
    for (int tries = 0; tries < 3; ++tries) {
        if (!waitFrames(window, 2))
            break;
        QImage next = window->grabWindow();
        const bool same = next == shot;
        shot = std::move(next);
        if (same)
            break;
    }
    return shot;
}

QString screenshotPath(const QString &dir, const QString &name)
{
    // The result is not looked at here: a folder that could not be made shows up when
    // saveScreenshot fails to write.
    QDir().mkpath(dir);
    return dir + QStringLiteral("/%1.png").arg(name);
}

bool saveScreenshot(const QImage &image, const QString &dir, const QString &name)
{
    // Said on the error stream: the collected warnings take only the app's own.
    if (image.isNull()) {
        std::fprintf(stderr, "%s: the window gave no picture\n", qPrintable(name));
        return false;
    }
    if (!image.save(screenshotPath(dir, name))) {
        std::fprintf(stderr, "%s: the picture could not be written\n", qPrintable(screenshotPath(dir, name)));
        return false;
    }
    return true;
}

int lightness(const QImage &image, int x, int y)
{
    // HSL lightness, the mean of the largest and smallest channel: black 0, pure red 127, white
    // 255. x and y are pixels of the image, which differ from window coordinates on a scaled
    // display.
    return image.pixelColor(x, y).lightness();
}

void wheelDown(QQuickWindow *window, QPointF point)
{
    turnWheel(window, point, QPoint(0, -120));
}

void turnWheel(QQuickWindow *window, QPointF point, QPoint angleDelta, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent wheel(point, window->mapToGlobal(point), QPoint(), angleDelta, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    // A hand turns the wheel later than the turn before (a Flickable that sees two turns at one
    // time moves for the first only) and later than the press before it, which a list measures
    // the turn against: on QTest's mouse clock, which the mouse events after it go on from.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    // With the clock at 500 and the first turn at 0 ms elapsed, the stamp is max(516, 1000) =
    // 1000; a second turn 5 ms later gets max(1016, 1005) = 1016. Turns are thus at least 16 ms
    // apart however fast they are sent.
    QTest::lastMouseTimestamp = std::max(QTest::lastMouseTimestamp + 16, int(clock.elapsed()) + 1000);
    wheel.setTimestamp(ulong(QTest::lastMouseTimestamp));
    QGuiApplication::sendEvent(window, &wheel);
}

void addBoardWheelRows()
{
    QTest::addColumn<QPoint>("angleDelta");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("sideways");
    // QTest compares each value's type with its column's, so the single modifier has to be wrapped
    // as KeyboardModifiers.
    QTest::newRow("shift and wheel") << QPoint(0, -120) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
    QTest::newRow("sideways wheel") << QPoint(-120, 0) << Qt::KeyboardModifiers() << true;
    QTest::newRow("plain wheel") << QPoint(0, -120) << Qt::KeyboardModifiers() << false;
}

} // namespace test_support
