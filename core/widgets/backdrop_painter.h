#pragma once

#include <QColor>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/// Paints `AppBackdrop`'s two layers: a linear gradient from the top-left to the
/// bottom-right corner, and over it a radial glow whose centre is given in the box's
/// alignment space (-1 to 1 on each axis) and whose radius is a multiple of the box's
/// shorter side. Both are smooth, so they are painted small and scaled up.
class BackdropPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor startColor MEMBER m_start WRITE setStartColor)
    Q_PROPERTY(QColor middleColor MEMBER m_middle WRITE setMiddleColor)
    Q_PROPERTY(QColor endColor MEMBER m_end WRITE setEndColor)
    Q_PROPERTY(QColor glowCenterColor MEMBER m_glowCenter WRITE setGlowCenterColor)
    Q_PROPERTY(QColor glowEdgeColor MEMBER m_glowEdge WRITE setGlowEdgeColor)
    Q_PROPERTY(QPointF glowAlignment MEMBER m_glowAlignment WRITE setGlowAlignment)
    Q_PROPERTY(qreal glowRadiusFactor MEMBER m_glowRadiusFactor WRITE setGlowRadiusFactor)

public:
    explicit BackdropPainter(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;

    void setStartColor(const QColor &color) { setAndRepaint(m_start, color); }
    void setMiddleColor(const QColor &color) { setAndRepaint(m_middle, color); }
    void setEndColor(const QColor &color) { setAndRepaint(m_end, color); }
    void setGlowCenterColor(const QColor &color) { setAndRepaint(m_glowCenter, color); }
    void setGlowEdgeColor(const QColor &color) { setAndRepaint(m_glowEdge, color); }
    void setGlowAlignment(const QPointF &alignment) { setAndRepaint(m_glowAlignment, alignment); }
    void setGlowRadiusFactor(qreal factor) { setAndRepaint(m_glowRadiusFactor, factor); }

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    template <typename T> void setAndRepaint(T &member, const T &value)
    {
        if (member == value)
            return;
        member = value;
        update();
    }

    QColor m_start, m_middle, m_end, m_glowCenter, m_glowEdge;
    QPointF m_glowAlignment;
    qreal m_glowRadiusFactor = 1.0;
};
