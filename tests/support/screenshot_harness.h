#pragma once

#include "tests/support/qml_warning_guard.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <memory>

class QObject;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

/// What the tests that draw the app's pages under a display server share: the toolkit set up as
/// the app sets it, a window in the app's theme, items found in the visual tree and the
/// pictures kept for a person to look at.
namespace test_support {

/// The Material style, the icon font loaded, and `engine` finding the app's QML modules.
void prepareToolkit(QQmlEngine &engine);

/// QML text of a window as the app draws one: `size`, the app theme's background, font and
/// Material palette, over the Vantelia.Core.Presentation and Vantelia.Core.Widgets imports with
/// `imports` before them. `members` are the test's own properties, items and functions.
[[nodiscard]] QByteArray themedWindowQml(QSize size, const QByteArray &members,
                                         const QByteArray &imports = {});

/// The window `qml` describes, created with `properties` and shown; null when it cannot be made
/// or does not appear, the reason given as a warning.
[[nodiscard]] std::unique_ptr<QQuickWindow> createWindow(QQmlEngine &engine, const QByteArray &qml,
                                                         const QUrl &url, const QVariantMap &properties = {});

/// A phone-sized themed window with `page` loaded over the backdrop (the Loader "page"), given
/// `model` as its model. `hosts` are the items over the page, bottom first, with the properties
/// they read and `hostProperties` their values.
[[nodiscard]] std::unique_ptr<QQuickWindow> createPageWindow(QQmlEngine &engine, const QByteArray &hosts,
                                                             const QUrl &page, QObject *model,
                                                             QVariantMap hostProperties);

/// `hosts` for createPageWindow: the sheets (risen at once), dialogs and, over them, the snack bars,
/// as the root view stacks them, in the surface colours; they read the window's `messenger`,
/// `sheets` and `dialogs`.
[[nodiscard]] QByteArray screenHostsQml();

// Delegates, sheets and loaded dialogs are found through the visual tree, not the object tree.
[[nodiscard]] QQuickItem *findItem(QQuickItem *item, const QString &name);
[[nodiscard]] int countItems(QQuickItem *item, const QString &name);
/// The items named `name` shown, counting none below a hidden item.
[[nodiscard]] int countVisibleItems(QQuickItem *item, const QString &name);

/// Pulls the vertical `list` down with the mouse on `window` as a thumb does: a press near its
/// top, a slow drag of `distance` pixels and a release, each move given a frame.
void pullDown(QQuickWindow *window, QQuickItem *list, int distance = 200);

/// The text of the icon-button tooltip `window` shows, open; empty when none is.
[[nodiscard]] QString shownToolTip(QQuickWindow *window);

/// Light or dark through the app's own theme switch.
void showDark(bool dark);
/// How long the app animates a change of theme over.
[[nodiscard]] std::chrono::milliseconds themeChangeDuration();

/// What `window` shows once `settle` has passed and the theme change and the picture have come to
/// rest (two grabs a few frames apart alike; a spinner's last picture after some tries).
[[nodiscard]] QImage grabAfter(QQuickWindow *window, std::chrono::milliseconds settle);
/// `dir`/`name`.png, the folder made when missing.
[[nodiscard]] QString screenshotPath(const QString &dir, const QString &name);
/// Saves `image` as screenshotPath(dir, name); false when it is null or cannot be written.
[[nodiscard]] bool saveScreenshot(const QImage &image, const QString &dir, const QString &name);

[[nodiscard]] int lightness(const QImage &image, int x, int y);

/// One notch of a mouse wheel turned down (towards the user) at `point` of `window`.
void wheelDown(QQuickWindow *window, QPointF point);
/// A wheel turned by `angleDelta` (eighths of a degree; 120 a notch, x sideways) at `point` of
/// `window`, with `modifiers` held.
void turnWheel(QQuickWindow *window, QPointF point, QPoint angleDelta, Qt::KeyboardModifiers modifiers = {});
/// The rows of a board's wheel test: columns `angleDelta`, `modifiers` and `sideways` (whether
/// the turn scrolls the board); Shift+wheel and a sideways wheel do, a plain wheel does not.
void addBoardWheelRows();

} // namespace test_support
