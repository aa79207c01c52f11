/*
 * Draws two gradients into a texture about a quarter of the item's size on each axis, which is
 * stretched over the item when shown. Resizing sets the texture's size, and painting stays in item
 * coordinates.
 */
#include "backdrop_painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {
// Logical pixels per painted pixel: the layers have no detail finer than this.
constexpr qreal downscale = 4.0;
} // namespace

BackdropPainter::BackdropPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
    setOpaquePainting(false);
}

void BackdropPainter::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Rounds up and keeps at least one pixel: a width of 10 gives 3, a width of 0 gives 1.
    const QSize painted(std::max(1, int(std::ceil(newGeometry.width() / downscale))),
                        std::max(1, int(std::ceil(newGeometry.height() / downscale))));
    if (painted != textureSize())
        setTextureSize(painted);
}

void BackdropPainter::paint(QPainter *painter)
{
    // paint() works in item coordinates; the texture size only sets the resolution.
    const qreal w = width();
    const qreal h = height();
    if (w <= 0 || h <= 0)
        return;
    const QRectF box(0, 0, w, h);

    QLinearGradient linear(box.topLeft(), box.bottomRight());
    linear.setColorAt(0.0, m_start);
    linear.setColorAt(0.5, m_middle);
    linear.setColorAt(1.0, m_end);
    painter->fillRect(box, linear);

    // At a width of 200, an alignment of -1 gives x 0, 0 gives 100 and 1 gives 200.
    const QPointF centre(w * (1 + m_glowAlignment.x()) / 2, h * (1 + m_glowAlignment.y()) / 2);
    QRadialGradient glow(centre, std::min(w, h) * m_glowRadiusFactor);
    glow.setColorAt(0.0, m_glowCenter);
    glow.setColorAt(1.0, m_glowEdge);
    // Beyond its radius the glow continues in the edge colour, so the linear layer shows there
    // only as far as that colour is transparent.
    painter->fillRect(box, glow);
}
