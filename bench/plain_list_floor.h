#pragma once

// The floor the list benches hold a screen's scrolling against: a plain ListView of rounded
// rectangles in a phone-sized themed window, scrolled the way `scrollFrames` scrolls.

#include "tests/support/screenshot_harness.h"

#include "scroll_frames.h"

#include <QByteArray>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>
#include <optional>
#include <vector>

namespace bench {

/// The window of `rows` rectangles `rowHeight` (plus 0, 20 or 40 when `varied`) high, its list
/// named "plainList"; null when it cannot be made.
inline std::unique_ptr<QQuickWindow> plainListWindow(QQmlEngine &engine, int rows, int rowHeight, bool varied)
{
    const QByteArray list = QByteArray(R"(
    ListView {
        objectName: "plainList"
        anchors.fill: parent
        model: )") + QByteArray::number(rows) + R"(
        spacing: 10
        delegate: Rectangle {
            required property int index
            x: 16
            width: ListView.view.width - 32
            height: )" + QByteArray::number(rowHeight) + (varied ? " + (index % 3) * 20" : "") + R"(
            radius: 16
            color: index % 2 ? "#04132D" : "#DDE6F0"
        }
    }
)";
    return test_support::createWindow(engine, test_support::themedWindowQml(QSize(412, 860), list),
                                      QUrl(QStringLiteral("qrc:/plain.qml")));
}

/// The frame intervals of `plainListWindow`'s list scrolled like the screen; nothing when the
/// window cannot be made.
inline std::optional<std::vector<double>> plainListFloor(QQmlEngine &engine, int rows, int rowHeight, bool varied,
                                                         int frames, double step)
{
    std::unique_ptr<QQuickWindow> window = plainListWindow(engine, rows, rowHeight, varied);
    QQuickItem *plain = window ? test_support::findItem(window->contentItem(), QStringLiteral("plainList")) : nullptr;
    if (!plain)
        return std::nullopt;
    return scrollFrames(window.get(), plain, frames, step);
}

} // namespace bench
