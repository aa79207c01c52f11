// One pan frame of the route map: 20 cached tiles, 100 markers and the line through them,
// against the same-size empty map painted in the same run (the floor), both with the painter
// the scene graph hands an antialiased item. Prints the medians and their ratio; the goal is at
// most 3× the floor and well under a 16 ms frame. Last, a pan by half pixels, where the line
// and markers cannot be reused and are drawn again each frame.
//
//   route_map_bench [frames]

#include "features/work_reports/route_map_item.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

/// Answers every tile at once with the same picture.
class InstantTiles : public HttpTransport
{
public:
    InstantTiles()
    {
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(QColor(0xF2, 0xEF, 0xE9));
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        tile.save(&buffer, "PNG");
    }
    QCoro::Task<HttpResponse> send(HttpRequest, HttpLimits) override
    {
        co_return HttpResponse{200, "image/png", m_png};
    }

private:
    QByteArray m_png;
};

double medianMs(std::vector<qint64> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0.0 : double(samples[samples.size() / 2]) / 1e6;
}

std::vector<qint64> frames(RouteMapItem &item, int count, qreal step = 3)
{
    QImage canvas(int(item.width()), int(item.height()), QImage::Format_ARGB32_Premultiplied);
    std::vector<qint64> samples;
    QElapsedTimer timer;
    for (int i = 0; i < count; ++i) {
        // A small pan back and forth keeps every frame on the cached tiles.
        item.panBy(i % 2 ? step : -step, 0);
        timer.start();
        QPainter painter(&canvas);
        // The hints the scene graph's painter node gives an antialiased item.
        if (item.antialiasing())
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                   QPainter::SmoothPixmapTransform);
        item.paint(&painter);
        painter.end();
        samples.push_back(timer.nsecsElapsed());
    }
    return samples;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 200;

    RouteMapSettings settings;
    settings.tileUrlTemplate = QStringLiteral("https://tiles.invalid/{z}/{x}/{y}.png");
    settings.transport = std::make_shared<InstantTiles>();
    settings.maxRequests = 32;
    RouteTileSource tiles(settings);

    RouteMapItem map;
    map.setSize(QSizeF(1024, 768)); // 4 × 3 tiles when aligned, 5 × 4 = 20 as it pans
    QVariantList stops;
    for (int i = 0; i < 100; ++i)
        stops.append(QVariantMap{{QStringLiteral("lat"), 41.60 + 0.001 * (i % 10) * (i % 3 ? 1 : -1)},
                                 {QStringLiteral("lng"), -0.90 + 0.0012 * (i / 10)}});
    map.setStops(stops);
    map.setTileSource(&tiles);
    // Warm the cache: the first paint asks for the tiles, the answers arrive on the loop.
    for (int round = 0; round < 5; ++round) {
        QImage warm(1024, 768, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&warm);
        map.paint(&painter);
        painter.end();
        QCoreApplication::processEvents();
    }

    RouteMapItem empty;
    empty.setSize(QSizeF(1024, 768));

    const double floor = medianMs(frames(empty, count));
    const double full = medianMs(frames(map, count));
    // Half-pixel steps move the line by a fraction of a pixel: it is drawn again every frame.
    const double redrawn = medianMs(frames(map, count, 0.5));
    std::printf("empty map frame  %.3f ms\n", floor);
    std::printf("route map frame  %.3f ms (20 tiles, 100 markers, line)\n", full);
    std::printf("ratio            %.2fx (goal <= 3x, well under 16 ms)\n", floor > 0 ? full / floor : 0.0);
    std::printf("sub-pixel pan    %.3f ms (line and markers drawn again)\n", redrawn);
    return 0;
}
