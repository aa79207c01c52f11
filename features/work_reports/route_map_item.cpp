/*
 * Draws a route's stops over web-mercator map tiles inside one painted item and fetches those
 * tiles in the background. Painting asks the shared source for each tile in view; a missing one is
 * queued, downloaded by a coroutine and put in the cache, and its arrival triggers a repaint. The
 * camera is a whole zoom plus a centre in world pixels of that zoom, so the two must change
 * together. Projected stops, markers, the line overlay and the corner path are caches that paint()
 * rebuilds in that order once a setter, a zoom or a resize has made them stale.
 */
#include "route_map_item.h"

#include "build_config.h"
#include "core/network/qt_http_transport.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QQuickWindow>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>

using namespace std::chrono_literals;

QString RouteMapSettings::defaultTileUrlTemplate()
{
    return QString::fromUtf8(BuildConfig::mapTileUrl);
}

QByteArray RouteMapSettings::defaultUserAgent()
{
    return QByteArrayLiteral("RouteMapItem (") + QByteArray(BuildConfig::appId) + ')';
}

namespace route_map {

// The world is a square of 256 × 2^zoom pixels with longitude -180 at x = 0 and north at y = 0. At
// zoom 0, (0, 0) gives lng = 180 and so x = 128, y = 128.
QPointF project(double latitude, double longitude, int zoom)
{
    const double lat = std::clamp(latitude, -maxLatitude, maxLatitude);
    // fmod keeps the sign of its input, so a negative remainder needs one more turn: longitude
    // -190 gives -10, then 350. Longitude 180 wraps to 0, the left edge.
    double lng = std::fmod(longitude + 180.0, 360.0);
    if (lng < 0)
        lng += 360.0;
    const double world = tileSize * std::ldexp(1.0, std::clamp(zoom, minZoom, maxZoom));
    const double phi = lat * std::numbers::pi / 180.0;
    const double x = lng / 360.0 * world;
    const double y = (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / std::numbers::pi) / 2.0 * world;
    return {x, std::clamp(y, 0.0, world)};
}

int initialZoom(int locatedStops)
{
    return locatedStops == 1 ? 14 : 11;
}

} // namespace route_map

// --- RouteTileSource

namespace {

/// A tile in the painter's own format. One without a single see-through pixel loses its alpha
/// channel, so that drawing it is a plain copy of its rows and nothing needs to lie beneath it.
QImage paintReady(const QImage &decoded)
{
    if (!decoded.hasAlphaChannel())
        return decoded.convertToFormat(QImage::Format_RGB32);
    QImage image = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        if (!std::all_of(line, line + image.width(), [](QRgb pixel) { return qAlpha(pixel) == 255; }))
            return image;
    }
    // The rows can be relabelled in place because both formats hold 32 bits per pixel and RGB32
    // expects an alpha byte of 255, which the loop has just established for every pixel.
    // Premultiplying by full alpha leaves the colours unchanged.
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

const QColor groundColor(0xE0, 0xE0, 0xE0);
/// Room around a stop for its marker (38 pixels wide) and the line's round end.
constexpr qreal markerReach = 20;
/// Device pixels drawn beyond the view on each side, so that a pan reuses the overlay.
constexpr qreal overlayMargin = 128;

} // namespace

RouteTileSource::RouteTileSource(RouteMapSettings settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings))
{
    if (!m_settings.transport)
        m_settings.transport = std::make_shared<QtHttpTransport>();
    // Both limits need at least 1. With no request allowed pump() would never start one, and with
    // no room in the cache each tile would be evicted on arrival, just before the repaint that
    // asks for it again.
    m_settings.maxRequests = std::max(1, m_settings.maxRequests);
    m_settings.cachedTiles = std::max(1, m_settings.cachedTiles);
}

// Fills in the template by plain text replacement, so a template ending in "/{z}/{x}/{y}.png"
// gives "/11/1036/764.png" for zoom 11, column 1036, row 764. The column must already be wrapped
// into the world; the painting methods do that.
QString RouteTileSource::tileUrl(int zoom, int x, int y) const
{
    QString url = m_settings.tileUrlTemplate;
    url.replace(QLatin1String("{z}"), QString::number(zoom));
    url.replace(QLatin1String("{x}"), QString::number(x));
    url.replace(QLatin1String("{y}"), QString::number(y));
    return url;
}

// The returned pointer leads into m_cache and holds only until the cache next changes, so callers
// draw from it at once and do not keep it. Callers also keep zoom, column and row within the tile
// grid, as nothing is checked here.
const QImage *RouteTileSource::tile(int zoom, int x, int y)
{
    const Key key{zoom, x, y};
    const auto found = m_cache.constFind(key);
    if (found != m_cache.constEnd())
        return &found.value();
    if (!m_asked.contains(key)) {
        // Marked before the key is queued: several repaints may come before the queued call runs
        // or the answer arrives, and each of them would otherwise add the same tile again.
        m_asked.insert(key);
        // A threaded render loop paints on its own thread while the UI thread waits; the
        // request itself is made on the UI thread, where its answer can arrive.
        if (QThread::currentThread() == thread()) {
            m_queue.append(key);
            pump();
        } else {
            QMetaObject::invokeMethod(
                this,
                [this, key] {
                    m_queue.append(key);
                    pump();
                },
                Qt::QueuedConnection);
        }
    }
    return nullptr;
}

// Starts requests until the limit is reached or no wish is left. It runs after each new wish and
// after each finished request, which keeps the queue moving without a timer.
void RouteTileSource::pump()
{
    while (m_inFlight < m_settings.maxRequests && !m_queue.isEmpty()) {
        // The newest wish first: it is what the map shows now.
        const Key key = m_queue.takeLast();
        HttpRequest request;
        request.method = "GET";
        request.url = QUrl(tileUrl(key.zoom, key.x, key.y));
        request.headers = {{"User-Agent", m_settings.userAgent}, {"Accept", "image/png"}};
        // Counted before fetch() is called, because a coroutine may run to its end inside the
        // call; arrived() would then take away a request that had not yet been added.
        ++m_inFlight;
        // The request's frame ends on its own; nobody awaits it.
        static_cast<void>(fetch(QPointer<RouteTileSource>(this), key, std::move(request), m_settings.transport));
    }
}

// Static, with its arguments held by value in the coroutine frame, so a running request does not
// depend on the source staying alive. The shared pointer keeps the transport in existence until
// the answer is in, and the guarded pointer tells whether anyone is left to receive it.
QCoro::Task<> RouteTileSource::fetch(QPointer<RouteTileSource> self, Key key, HttpRequest request,
                                     std::shared_ptr<HttpTransport> transport)
{
    std::optional<QImage> image;
    try {
        auto sending = transport->send(std::move(request), HttpLimits{10s, 10s, answer_size::picture});
        const HttpResponse response = co_await std::move(sending);
        if (response.status == 200) {
            QImage decoded;
            if (decoded.loadFromData(response.body) && !decoded.isNull())
                image = paintReady(decoded);
        }
    } catch (...) {
        // A tile that does not come leaves the grey ground.
    }
    // Reached after success, an error status, undecodable data and an exception alike. Each
    // started request must report back once, or its place under maxRequests would stay taken.
    if (self)
        self->arrived(key, std::move(image));
}

// Ends one request: frees its place, stores the picture if there is one and starts the next wish.
// Eviction follows the order of arrival, not of last use, so with room for 96 tiles the 97th
// pushes out the first.
void RouteTileSource::arrived(Key key, std::optional<QImage> image)
{
    --m_inFlight;
    if (image) {
        m_cache.insert(key, std::move(*image));
        m_order.append(key);
        while (m_order.size() > m_settings.cachedTiles) {
            const Key oldest = m_order.takeFirst();
            m_cache.remove(oldest);
            // Forgotten together with the picture; while the key stays in m_asked, tile() would
            // return nothing for the evicted tile without requesting it again.
            m_asked.remove(oldest);
        }
        Q_EMIT tileArrived();
    }
    pump();
}

// --- RouteMapItem

RouteMapItem::RouteMapItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAntialiasing(true);
}

// Replaces the route and moves the camera back to its first stop. Entries without two finite
// numbers are left out of m_stops and so take no marker number, while m_stopList keeps the list as
// given for the property to read back.
void RouteMapItem::setStops(const QVariantList &stops)
{
    m_stopList = stops;
    m_stops.clear();
    for (const QVariant &entry : stops) {
        const QVariantMap map = entry.toMap();
        bool latOk = false;
        bool lngOk = false;
        const double lat = map.value(QStringLiteral("lat")).toDouble(&latOk);
        const double lng = map.value(QStringLiteral("lng")).toDouble(&lngOk);
        if (!latOk || !lngOk || !std::isfinite(lat) || !std::isfinite(lng))
            continue;
        m_stops.push_back({lat, lng, map.value(QStringLiteral("color")).value<QColor>()});
    }
    m_markers.clear();
    // No zoom is -1, so the next projectStops() must compute the points anew even if the zoom
    // stays as it was.
    m_worldZoom = -1;
    m_overlay.valid = false;
    resetCamera();
    Q_EMIT stopsChanged();
    update();
}

void RouteMapItem::setTileSource(QObject *source)
{
    // An object of another type casts to null and counts as having no source.
    auto *tiles = qobject_cast<RouteTileSource *>(source);
    if (tiles == m_tiles)
        return;
    // The old source may live on and serve other maps; left connected, its arrivals would go on
    // repainting this one.
    if (m_tiles)
        disconnect(m_tiles, nullptr, this, nullptr);
    m_tiles = tiles;
    if (m_tiles)
        connect(m_tiles, &RouteTileSource::tileArrived, this, [this] { update(); });
    Q_EMIT tileSourceChanged();
    update();
}

void RouteMapItem::setLineColor(const QColor &color)
{
    m_lineColor = color;
    // The line colour also fills markers whose stop has no valid colour, so the markers are stale
    // as well as the line. An empty list differs in size from m_stops, which is how paint()
    // notices.
    m_markers.clear();
    m_overlay.valid = false;
    Q_EMIT colorsChanged();
    update();
}

void RouteMapItem::setMarkerTextColor(const QColor &color)
{
    m_markerTextColor = color;
    m_markers.clear();
    m_overlay.valid = false;
    Q_EMIT colorsChanged();
    update();
}

void RouteMapItem::resetCamera()
{
    m_zoom = route_map::initialZoom(int(m_stops.size()));
    m_center = m_stops.empty() ? QPointF() : route_map::project(m_stops.front().lat, m_stops.front().lng, m_zoom);
    Q_EMIT cameraChanged();
}

void RouteMapItem::panBy(qreal dx, qreal dy)
{
    const double world = route_map::tileSize * std::ldexp(1.0, m_zoom);
    // Dragging right moves the centre left, hence the minus. East-west the centre wraps: at zoom 0
    // (256 pixels), x = 10 dragged by 30 gives -20 and then 236. North-south it stops at the edge
    // of the world.
    double x = std::fmod(m_center.x() - dx, world);
    if (x < 0)
        x += world;
    m_center = QPointF(x, std::clamp(m_center.y() - dy, 0.0, world));
    update();
}

void RouteMapItem::zoomBy(int steps)
{
    const int zoom = std::clamp(m_zoom + steps, route_map::minZoom, route_map::maxZoom);
    if (zoom == m_zoom)
        return;
    // World pixels double with each zoom step, so the centre is scaled to stay on the same place:
    // from 11 to 13 it is multiplied by 4, from 11 to 10 by 0.5. The actual difference counts,
    // since clamping may have cut the requested steps.
    m_center = m_center * std::ldexp(1.0, zoom - m_zoom);
    m_zoom = zoom;
    Q_EMIT cameraChanged();
    update();
}

void RouteMapItem::paint(QPainter *painter)
{
    const QRectF bounds(0, 0, width(), height());
    painter->setRenderHint(QPainter::Antialiasing);
    // Clipping every tile to the rounded path is costly; the corners are cleared at the end.
    painter->setClipRect(bounds);

    const QPointF origin = m_center - QPointF(width() / 2.0, height() / 2.0);
    // The copying path decides before it draws anything, so a false result leaves a clean start
    // for the scaling one.
    if (!paintTilesAsCopies(painter, bounds, origin))
        paintTilesScaled(painter, bounds, origin);

    projectStops();
    if (m_markers.size() != m_stops.size())
        renderMarkers();
    if (!paintOverlay(painter, origin))
        paintLineAndMarkers(painter, origin, bounds);

    if (m_cornersSize != bounds.size() || m_cornersRadius != m_radius) {
        QPainterPath corners;
        corners.addRect(bounds);
        QPainterPath rounded;
        rounded.addRoundedRect(bounds, m_radius, m_radius);
        m_corners = corners.subtracted(rounded);
        m_cornersSize = bounds.size();
        m_cornersRadius = m_radius;
    }
    // Erases whatever tiles, line and markers left outside the rounded rectangle, so it has to
    // follow all other drawing. The usual mode is then put back for later users of the painter.
    painter->setCompositionMode(QPainter::CompositionMode_Clear);
    painter->fillPath(m_corners, Qt::transparent);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

bool RouteMapItem::paintTilesAsCopies(QPainter *painter, const QRectF &bounds, const QPointF &origin)
{
    // Only where an item pixel is a device pixel, at a whole-pixel offset, is a tile copied as
    // it is; elsewhere the painter scales it.
    const QTransform device = painter->deviceTransform();
    if (!m_tiles || device.type() > QTransform::TxTranslate || device.dx() != std::round(device.dx()) ||
        device.dy() != std::round(device.dy()))
        return false;
    constexpr int size = route_map::tileSize;
    const int tiles = 1 << m_zoom;
    const int firstX = int(std::floor(origin.x() / size));
    // Tile indices may leave the grid here. With origin.x = 300 and a width of 500 the columns are
    // 1 to 3, and left is 256 - 300 = -44, which puts the cells at -44, 212 and 468.
    const int lastX = int(std::floor((origin.x() + width()) / size));
    const int firstY = int(std::floor(origin.y() / size));
    const int lastY = int(std::floor((origin.y() + height()) / size));
    // The painter puts a tile on the nearest whole pixel; all of them share that rounding, so
    // they meet without a seam and the ground can be filled under the missing ones alone.
    const int left = qRound(firstX * double(size) - origin.x());
    const int top = qRound(firstY * double(size) - origin.y());
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    // Smoothing an unscaled copy changes no pixel and only takes the painter off its plain copy.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int ty = firstY; ty <= lastY; ++ty) {
        for (int tx = firstX; tx <= lastX; ++tx) {
            const QRect cell(left + (tx - firstX) * size, top + (ty - firstY) * size, size, size);
            // Columns repeat around the globe, rows do not. At zoom 11 there are 2048 columns, so
            // column -1 becomes 2047; the second % is needed because the first keeps the minus
            // sign. A row outside the grid shows plain ground.
            const QImage *image =
                ty >= 0 && ty < tiles ? m_tiles->tile(m_zoom, ((tx % tiles) + tiles) % tiles, ty) : nullptr;
            if (!image || image->hasAlphaChannel())
                painter->fillRect(QRectF(cell) & bounds, groundColor);
            if (image)
                painter->drawImage(cell.topLeft(), *image);
        }
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    return true;
}

void RouteMapItem::paintTilesScaled(QPainter *painter, const QRectF &bounds, const QPointF &origin)
{
    painter->fillRect(bounds, groundColor);
    if (!m_tiles)
        return;
    const int tiles = 1 << m_zoom;
    const int firstX = int(std::floor(origin.x() / route_map::tileSize));
    const int lastX = int(std::floor((origin.x() + width()) / route_map::tileSize));
    // Rows are cut to the grid up front, as the ground already covers the whole view; columns are
    // wrapped in the loop instead.
    const int firstY = std::max(0, int(std::floor(origin.y() / route_map::tileSize)));
    const int lastY = std::min(tiles - 1, int(std::floor((origin.y() + height()) / route_map::tileSize)));
    for (int ty = firstY; ty <= lastY; ++ty) {
        for (int tx = firstX; tx <= lastX; ++tx) {
            const int wrapped = ((tx % tiles) + tiles) % tiles;
            if (const QImage *image = m_tiles->tile(m_zoom, wrapped, ty)) {
                // Placed by the unwrapped column, so that a tile from the far side of the globe
                // lands next to its neighbour.
                const QRectF target(tx * route_map::tileSize - origin.x(), ty * route_map::tileSize - origin.y(),
                                    route_map::tileSize, route_map::tileSize);
                painter->drawImage(target, *image);
            }
        }
    }
}

// Keeps m_world and its box in step with the zoom. A pan changes neither, so this does work only
// after a zoom or a new stop list.
void RouteMapItem::projectStops()
{
    if (m_worldZoom == m_zoom)
        return;
    m_world.clear();
    m_world.reserve(m_stops.size());
    QPointF low(std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    QPointF high(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest());
    for (const Stop &stop : m_stops) {
        const QPointF point = route_map::project(stop.lat, stop.lng, m_zoom);
        m_world.push_back(point);
        low = QPointF(std::min(low.x(), point.x()), std::min(low.y(), point.y()));
        high = QPointF(std::max(high.x(), point.x()), std::max(high.y(), point.y()));
    }
    m_worldBox = m_world.empty() ? QRectF() : QRectF(low, high);
    m_worldZoom = m_zoom;
}

// Returns true when the stops are dealt with, even if nothing had to be drawn, and false when the
// transform is rotated, mirrored or unevenly scaled, in which case the caller draws directly.
bool RouteMapItem::paintOverlay(QPainter *painter, const QPointF &origin)
{
    if (m_world.empty())
        return true;
    const QTransform device = painter->deviceTransform();
    const qreal scale = device.m11();
    if (device.type() > QTransform::TxScale || scale <= 0 || device.m22() != scale)
        return false;
    // A device pixel is scale × world − offset; the overlay is drawn for the offset's fraction
    // (the phase) and copied at its whole part, so the line falls exactly where it would.
    const QPointF offset = origin * scale - QPointF(device.dx(), device.dy());
    // Rounding down, not towards zero, keeps the phase between 0 and 1 for negative offsets too:
    // 150.75 splits into 150 and 0.75, -0.25 into -1 and 0.75.
    const QPoint whole(int(std::floor(offset.x())), int(std::floor(offset.y())));
    const QPointF phase = offset - QPointF(whole);
    const int reach = int(std::ceil(markerReach * scale));
    const QPointF low = m_worldBox.topLeft() * scale - phase;
    const QPointF high = m_worldBox.bottomRight() * scale - phase;
    const QRect content(QPoint(int(std::floor(low.x())) - reach, int(std::floor(low.y())) - reach),
                        QPoint(int(std::ceil(high.x())) + reach, int(std::ceil(high.y())) + reach));
    // Shifting by the whole part brings the view into the overlay's coordinates, so it can be
    // intersected with the content and compared with the stored rectangle.
    const QRect view = device.mapRect(QRectF(0, 0, width(), height())).toAlignedRect().translated(whole);
    const QRect needed = content & view;
    if (needed.isEmpty())
        return true;

    constexpr qreal samePhase = 1e-3; // far below what the rasteriser resolves
    const bool reusable = m_overlay.valid && m_overlay.zoom == m_zoom && m_overlay.scale == scale &&
                          std::abs(m_overlay.phase.x() - phase.x()) < samePhase &&
                          std::abs(m_overlay.phase.y() - phase.y()) < samePhase && m_overlay.rect.contains(needed);
    if (!reusable) {
        const int margin = int(std::ceil(overlayMargin * scale));
        // Limited to the view and its margin, so the image does not grow with the route's length
        // at high zooms. At scale 1 a pan of 100 whole pixels stays within the 128 spare ones and
        // needs only a copy.
        const QRect rect = content & view.adjusted(-margin, -margin, margin, margin);
        if (m_overlay.image.size() != rect.size())
            m_overlay.image = QImage(rect.size(), QImage::Format_ARGB32_Premultiplied);
        m_overlay.image.fill(Qt::transparent);
        QPainter layer(&m_overlay.image);
        layer.setRenderHints(painter->renderHints());
        layer.scale(scale, scale);
        // The layer multiplies by scale after the shift is taken off, so the shift is divided by
        // it here; a point then lands at scale × world - phase, less the image's corner.
        paintLineAndMarkers(&layer, (QPointF(rect.topLeft()) + phase) / scale,
                            QRectF(QPointF(), QSizeF(rect.size()) / scale));
        layer.end();
        m_overlay.rect = rect;
        m_overlay.phase = phase;
        m_overlay.scale = scale;
        m_overlay.zoom = m_zoom;
        m_overlay.valid = true;
    }

    // Copied in device pixels, whatever the painter's scale.
    painter->save();
    // The device transform is the world transform followed by the painter's own scaling. Isolating
    // that second part and setting its inverse as the world transform makes the two cancel out,
    // leaving one unit per device pixel.
    const QTransform hidpi = painter->worldTransform().inverted() * device;
    painter->setWorldTransform(hidpi.inverted());
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(needed.topLeft() - whole, m_overlay.image, needed.translated(-m_overlay.rect.topLeft()));
    painter->restore();
    return true;
}

void RouteMapItem::paintLineAndMarkers(QPainter *painter, const QPointF &shift, const QRectF &visible)
{
    std::vector<QPointF> points;
    points.reserve(m_world.size());
    for (const QPointF &point : m_world)
        points.push_back(point - shift);

    if (points.size() >= 2) {
        QPen pen(m_lineColor, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPolyline(points.data(), int(points.size()));
    }

    // Markers come after the line and so cover it, and a later stop covers an earlier one where
    // they overlap.
    for (std::size_t i = 0; i < points.size() && i < m_markers.size(); ++i) {
        const QImage &marker = m_markers[i];
        const QSizeF size = marker.deviceIndependentSize();
        const QRectF target(points[i].x() - size.width() / 2, points[i].y() - size.height() / 2, size.width(),
                            size.height());
        if (target.intersects(visible))
            painter->drawImage(target, marker);
    }
}

void RouteMapItem::renderMarkers()
{
    // Drawn once per stop list and colours: text layout on every frame would dominate a pan.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    m_markers.clear();
    QFont font;
    font.setWeight(QFont::Black);
    font.setPixelSize(14);
    for (std::size_t i = 0; i < m_stops.size(); ++i) {
        // Sized in device pixels but drawn in units: at a ratio of 2 the image is 76 pixels wide
        // and still counts as 38. The circle with its outline spans 1 to 37 and so fits inside.
        QImage marker(QSize(38, 38) * ratio, QImage::Format_ARGB32_Premultiplied);
        marker.setDevicePixelRatio(ratio);
        marker.fill(Qt::transparent);
        QPainter painter(&marker);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(2, 2, 34, 34);
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(m_stops[i].color.isValid() ? m_stops[i].color : m_lineColor);
        painter.drawEllipse(circle);
        painter.setFont(font);
        painter.setPen(m_markerTextColor);
        painter.drawText(circle, Qt::AlignCenter, QString::number(i + 1));
        // The painter must let go of the image before it is moved into the list.
        painter.end();
        m_markers.push_back(std::move(marker));
    }
}

void RouteMapItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A new size shows other tiles.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void RouteMapItem::mousePressEvent(QMouseEvent *event)
{
    // Panning works with the distance since the last event, so a drag has to begin from the point
    // of the press. Accepting the press is what brings the following moves here.
    m_lastMouse = event->position();
    event->accept();
}

void RouteMapItem::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF delta = event->position() - m_lastMouse;
    m_lastMouse = event->position();
    panBy(delta.x(), delta.y());
    event->accept();
}

void RouteMapItem::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void RouteMapItem::wheelEvent(QWheelEvent *event)
{
    // One step per notch of 120, however the device splits it.
    m_wheel += event->angleDelta().y();
    const int steps = m_wheel / 120;
    if (steps != 0) {
        // The remainder waits for the next event: three turns of 50 make 150 after the third,
        // which zooms one step and keeps 30. Division towards zero does the same for the opposite
        // direction.
        m_wheel -= steps * 120;
        zoomBy(steps);
    }
    event->accept();
}
