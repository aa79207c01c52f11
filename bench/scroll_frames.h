#pragma once

// Frame intervals of a list scrolled from code, shared by the benches that hold a screen's
// scrolling against a plain ListView of rectangles.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

inline double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = std::min(values.size() - 1, std::size_t(share * double(values.size() - 1) + 0.5));
    return values[at];
}

/// The intervals between presented frames while `list` moves by `step` pixels along `property`
/// ("contentY" or "contentX") each presented frame, `frames` times.
inline std::vector<double> scrollFrames(QQuickWindow *window, QQuickItem *list, int frames, double step,
                                        const char *property = "contentY")
{
    std::vector<double> intervals;
    QElapsedTimer clock;
    QEventLoop loop;
    int presented = 0;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (presented > 0)
            intervals.push_back(double(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        if (++presented > frames) {
            loop.quit();
            return;
        }
        list->setProperty(property, list->property(property).toReal() + step);
        window->update();
    });
    window->update();
    QTimer::singleShot(std::chrono::seconds(60), &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return intervals;
}

} // namespace bench
