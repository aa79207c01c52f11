#pragma once

#include "core/network/http_transport.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

/// Where the route map's raster tiles come from and how politely they are fetched. The
/// defaults are the production values; tests serve tiles of their own.
struct RouteMapSettings
{
    /// "{z}", "{x}" and "{y}" are replaced by the tile's zoom and column and row.
    QString tileUrlTemplate = defaultTileUrlTemplate();
    /// The real transport when unset; tiles never go through the CRM client.
    std::shared_ptr<HttpTransport> transport;
    /// The map component's name and, in parentheses, the application's id.
    QByteArray userAgent = defaultUserAgent();
    /// Tile requests in flight at once (the tile service asks for few).
    int maxRequests = 2;
    /// Decoded tiles kept for the rest of the process.
    int cachedTiles = 96;

    [[nodiscard]] static QString defaultTileUrlTemplate();
    [[nodiscard]] static QByteArray defaultUserAgent();
};

/// Web-mercator projection of the route map: world pixels of 256-pixel tiles at a zoom.
namespace route_map {
inline constexpr int tileSize = 256;
inline constexpr int minZoom = 0;
inline constexpr int maxZoom = 19;
inline constexpr double maxLatitude = 85.0511;
/// The world pixel of (latitude, longitude) at `zoom`; the latitude is clamped and the
/// longitude wrapped first, so any finite input gives a point inside the world.
[[nodiscard]] QPointF project(double latitude, double longitude, int zoom);
/// The first zoom of a map: 14 for a single stop, 11 for more.
[[nodiscard]] int initialZoom(int locatedStops);
} // namespace route_map

/// The tiles of the route map, fetched with no session headers, a few at a time, and kept in
/// a small cache that every map of the process shares.
class RouteTileSource : public QObject
{
    Q_OBJECT

public:
    explicit RouteTileSource(RouteMapSettings settings = {}, QObject *parent = nullptr);

    /// The tile when it is cached; otherwise nothing, and it is asked for (once).
    [[nodiscard]] const QImage *tile(int zoom, int x, int y);
    /// The address of one tile.
    [[nodiscard]] QString tileUrl(int zoom, int x, int y) const;
    [[nodiscard]] int requestsInFlight() const { return m_inFlight; }

Q_SIGNALS:
    /// A tile arrived: maps repaint.
    void tileArrived();

private:
    struct Key
    {
        int zoom, x, y;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed) { return qHashMulti(seed, key.zoom, key.x, key.y); }
    void pump();
    static QCoro::Task<> fetch(QPointer<RouteTileSource> self, Key key, HttpRequest request,
                               std::shared_ptr<HttpTransport> transport);
    void arrived(Key key, std::optional<QImage> image);

    RouteMapSettings m_settings;
    QHash<Key, QImage> m_cache;
    QList<Key> m_order; ///< oldest first
    QList<Key> m_queue;
    QSet<Key> m_asked;
    int m_inFlight = 0;
};

/// The map of a route's located stops, drawn in one painted item so that tiles, line and
/// markers share the rounded corners: grey ground, OSM tiles, the line through the stops in
/// order and one numbered marker per stop. Drag pans, the wheel and a pinch zoom (0 to 19).
class RouteMapItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    /// Located stops in order: maps with "lat", "lng" (numbers) and "color" (a colour; the
    /// line colour when invalid).
    Q_PROPERTY(QVariantList stops READ stops WRITE setStops NOTIFY stopsChanged)
    /// Where tiles come from; without one only the ground, line and markers are drawn.
    Q_PROPERTY(QObject *tileSource READ tileSource WRITE setTileSource NOTIFY tileSourceChanged)
    Q_PROPERTY(QColor lineColor MEMBER m_lineColor WRITE setLineColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor markerTextColor MEMBER m_markerTextColor WRITE setMarkerTextColor NOTIFY colorsChanged)
    Q_PROPERTY(int zoom READ zoom NOTIFY cameraChanged)
    Q_PROPERTY(qreal cornerRadius MEMBER m_radius NOTIFY colorsChanged)

public:
    explicit RouteMapItem(QQuickItem *parent = nullptr);

    [[nodiscard]] QVariantList stops() const { return m_stopList; }
    void setStops(const QVariantList &stops);
    [[nodiscard]] QObject *tileSource() const { return m_tiles; }
    void setTileSource(QObject *source);
    void setLineColor(const QColor &color);
    void setMarkerTextColor(const QColor &color);
    [[nodiscard]] int zoom() const { return m_zoom; }
    /// The world pixel at the item's centre.
    [[nodiscard]] QPointF center() const { return m_center; }

    /// Moves the map by a drag of (dx, dy) pixels.
    Q_INVOKABLE void panBy(qreal dx, qreal dy);
    /// Zooms in (positive) or out by whole steps, keeping the centre.
    Q_INVOKABLE void zoomBy(int steps);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void stopsChanged();
    void tileSourceChanged();
    void colorsChanged();
    void cameraChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    struct Stop
    {
        double lat = 0;
        double lng = 0;
        QColor color;
    };
    /// The line and the markers, drawn once in device pixels and copied while a pan only moves
    /// them by whole pixels.
    struct Overlay
    {
        QImage image;
        QRect rect; ///< what `image` covers, in device pixels of the world less `phase`
        QPointF phase;
        qreal scale = 0;
        int zoom = -1;
        bool valid = false;
    };
    void resetCamera();
    void renderMarkers();
    void projectStops();
    [[nodiscard]] bool paintTilesAsCopies(QPainter *painter, const QRectF &bounds, const QPointF &origin);
    void paintTilesScaled(QPainter *painter, const QRectF &bounds, const QPointF &origin);
    [[nodiscard]] bool paintOverlay(QPainter *painter, const QPointF &origin);
    void paintLineAndMarkers(QPainter *painter, const QPointF &shift, const QRectF &visible);

    QVariantList m_stopList;
    std::vector<Stop> m_stops;
    std::vector<QImage> m_markers;
    /// The stops in world pixels at `m_worldZoom`, and the box around them.
    std::vector<QPointF> m_world;
    QRectF m_worldBox;
    int m_worldZoom = -1;
    Overlay m_overlay;
    /// What the rounded corners clear, for `m_cornersSize` and `m_cornersRadius`.
    QPainterPath m_corners;
    QSizeF m_cornersSize;
    qreal m_cornersRadius = -1;
    QPointer<RouteTileSource> m_tiles;
    QColor m_lineColor = QColor(0x1e, 0x5e, 0xd6);
    QColor m_markerTextColor = Qt::white;
    qreal m_radius = 16;
    int m_zoom = 11;
    QPointF m_center;
    QPointF m_lastMouse;
    int m_wheel = 0;
};
