/*
 * Fetches pictures over HTTP, decodes them at the size shown and paints them clipped to rounded
 * corners. Setting a source resets the item and starts a coroutine, which takes the bytes from the
 * cache or the transport and passes them to decoding; that sets the final status, and painting
 * draws only when it is Ready. The encoded bytes are kept, so a new size, fill mode or pixel
 * density decodes again without another fetch. Transport settings and cache are shared by all
 * items, and a generation counter discards answers to an earlier source.
 */
#include "remote_picture.h"

#include "core/network/qt_http_transport.h"
#include "core/presentation/identity_picture.h"

#include <QBuffer>
#include <QCache>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <algorithm>

namespace {

RemotePictureSettings &pictureSettings()
{
    static RemotePictureSettings settings{std::make_shared<QtHttpTransport>(), {}};
    return settings;
}

/// Fetched pictures by address, so the same avatar on several screens is fetched once.
QCache<QString, QByteArray> &pictureCache()
{
    // The limit of 16384 KiB is 16 MiB; beyond it the least recently used pictures are dropped.
    static QCache<QString, QByteArray> cache(16 * 1024); // cost in KiB
    return cache;
}

// The address is taken by value because the coroutine may outlive the caller's copy. Transport
// failures, statuses outside 2xx and empty bodies all give no value.
QCoro::Task<std::optional<QByteArray>> fetch(QUrl url)
{
    const QString key = url.toString(QUrl::FullyEncoded);
    // The cache owns the array and may delete it on a later insert, so a copy is returned.
    if (const QByteArray *known = pictureCache().object(key))
        co_return QByteArray(*known);

    // A copy keeps this transport alive across the wait, even if configure() replaces the shared
    // settings meanwhile.
    const RemotePictureSettings settings = pictureSettings();
    HttpLimits limits = settings.limits;
    limits.maxBodyBytes = std::min(limits.maxBodyBytes, answer_size::picture);
    HttpRequest request;
    request.method = "GET";
    request.url = url;
    std::optional<QByteArray> bytes;
    try {
        const HttpResponse response = co_await settings.transport->send(std::move(request), limits);
        if (response.status >= 200 && response.status < 300 && !response.body.isEmpty())
            bytes = response.body;
    } catch (const HttpTransportException &) {
        // no picture: the face stays
    }
    // The cost is in whole KiB but at least 1, so a 300-byte picture is not counted as free.
    // Failures are not stored, so a later request tries again.
    if (bytes)
        pictureCache().insert(key, new QByteArray(*bytes), int(std::max<qsizetype>(1, bytes->size() / 1024)));
    co_return bytes;
}

} // namespace

RemotePicture::RemotePicture(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RemotePicture::configure(RemotePictureSettings settings)
{
    // fetch() uses the transport without checking it, so it must never be null.
    if (!settings.transport)
        settings.transport = std::make_shared<QtHttpTransport>();
    pictureSettings() = std::move(settings);
}

void RemotePicture::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    m_svg = identity_picture::isSvgSource(source.trimmed());
    // Raised even when the new source is empty or refused, so that a load still running for the
    // old one is ignored.
    const quint64 generation = ++m_generation;
    // Without the old bytes, a change of fill mode during loading cannot bring the previous
    // picture back.
    m_bytes.clear();
    m_image = {};
    update();
    Q_EMIT sourceChanged();

    if (source.trimmed().isEmpty()) {
        setStatus(Status::Null);
        return;
    }
    const std::optional<QUrl> url = identity_picture::loadableAddress(source);
    if (!url) {
        setStatus(Status::Error);
        return;
    }
    // Set before load(), which can run to the end at once on a cached picture; set afterwards,
    // Loading would overwrite its result.
    setStatus(Status::Loading);
    load(generation, *url);
}

void RemotePicture::setFillMode(FillMode fillMode)
{
    if (fillMode == m_fillMode)
        return;
    m_fillMode = fillMode;
    decode();
    Q_EMIT fillModeChanged();
}

void RemotePicture::setCornerRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_cornerRadius))
        return;
    // The radius matters only to the clip in paint(), so a repaint is enough.
    m_cornerRadius = radius;
    update();
    Q_EMIT cornerRadiusChanged();
}

bool RemotePicture::showsFallback() const
{
    switch (m_status) {
    case Status::Loading:
        return m_svg; // a bitmap shows nothing while it loads
    case Status::Ready:
        return false;
    case Status::Null:
    case Status::Error:
        break;
    }
    return true;
}

void RemotePicture::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

QCoro::Task<> RemotePicture::load(quint64 generation, QUrl url)
{
    // The item may be destroyed while the fetch is under way.
    QPointer<RemotePicture> self(this);
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await fetch(std::move(url));
    } catch (...) {
        // a picture that cannot be fetched leaves the face
    }
    // The pointer is tested first, since reading m_generation needs a living item. If source A
    // starts as generation 1 and B as 2, a late answer for A stops here.
    if (!self || generation != m_generation)
        co_return;
    if (!bytes) {
        setStatus(Status::Error);
        co_return;
    }
    m_bytes = std::move(*bytes);
    decode();
}

void RemotePicture::decode()
{
    if (m_bytes.isEmpty())
        return;
    // Outside a window the ratio is 1; itemChange() decodes again once the item enters one. At
    // ratio 2 a 40x40 item asks for 80x80 pixels.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize target = (size() * ratio).toSize();

    QBuffer buffer(&m_bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, m_svg ? QByteArray("svg") : QByteArray());
    const QSize natural = reader.size();
    if (!target.isEmpty() && natural.isValid() && !natural.isEmpty()) {
        // For a 400x200 picture and an 80x80 target, Cover gives 160x80 and Contain 80x40. A 40x20
        // bitmap would have to grow, so it is read as it is and enlarged when painted.
        const QSize fitted = natural.scaled(
            target, m_fillMode == FillMode::Cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        // A drawing is drawn at the size shown; a bitmap is only ever made smaller.
        if (m_svg || fitted.width() < natural.width())
            reader.setScaledSize(fitted);
    }
    m_image = reader.read();
    setStatus(m_image.isNull() ? Status::Error : Status::Ready);
    update();
}

void RemotePicture::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A move alone needs no decoding, and a picture still loading will use the size current when
    // it arrives.
    if (newGeometry.size() != oldGeometry.size() && m_status == Status::Ready)
        decode();
}

void RemotePicture::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    // Drawn again at the pixel density of the screen it is now on.
    if ((change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged) && m_status == Status::Ready)
        decode();
}

void RemotePicture::paint(QPainter *painter)
{
    if (m_image.isNull() || m_status != Status::Ready)
        return;
    const QRectF bounds = boundingRect();
    // The image is in device pixels and is fitted again to the item's own units: 160x80 covering a
    // 40x40 item is drawn as 80x40, with 20 cut off on either side.
    const QSizeF drawn =
        QSizeF(m_image.size())
            .scaled(bounds.size(),
                    m_fillMode == FillMode::Cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    QRectF target(QPointF(), drawn);
    target.moveCenter(bounds.center());

    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    // Needed at radius 0 as well, because a covering picture reaches beyond the bounds.
    clip.addRoundedRect(bounds, m_cornerRadius, m_cornerRadius);
    painter->setClipPath(clip);
    painter->drawImage(target, m_image);
}

QString IdentityVisuals::initial(const QString &name) const
{
    return identity_picture::identityInitial(name);
}
