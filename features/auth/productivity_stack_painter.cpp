#include "productivity_stack_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal cornerRadius = 20;
constexpr qreal outlineWidth = 1.2;
constexpr qreal detailWidth = 3;
constexpr qreal dotRadius = 4;
constexpr qreal widestCard = 180;
constexpr qreal swayAmplitude = 10;
// Cards fainter than this are not worth a draw call.
constexpr qreal faintestOpacity = 0.001;

QColor withOpacity(QColor colour, qreal opacity)
{
    colour.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return colour;
}

} // namespace

BackgroundPalette BackgroundPalette::forTheme(bool dark)
{
    if (dark)
        return {QColor(0x6E, 0xB7, 0xDE), QColor(0x96, 0xD3, 0xF0), QColor(0xB4, 0xE0, 0xF4)};
    return {QColor(0x1E, 0x5A, 0x85), QColor(0x3F, 0x83, 0xAC), QColor(0x1E, 0x5A, 0x85)};
}

const std::array<BackgroundCard, 7> &backgroundCards()
{
    static const std::array<BackgroundCard, 7> cards{{
        {0.14, 0.06, 0.80, -0.16},
        {0.82, 0.20, 0.61, 0.13},
        {0.33, 0.33, 0.98, -0.08},
        {0.70, 0.49, 0.74, 0.18},
        {0.08, 0.67, 0.58, -0.11},
        {0.55, 0.82, 0.90, 0.09},
        {0.91, 0.94, 0.66, -0.15},
    }};
    return cards;
}

std::vector<BackgroundCardFrame> backgroundCardFrames(QSizeF size, qreal t)
{
    std::vector<BackgroundCardFrame> frames;
    const qreal w = size.width();
    const qreal h = size.height();
    if (!(w > 0) || !(h > 0))
        return frames;
    const std::array<BackgroundCard, 7> &cards = backgroundCards();
    for (int i = 0; i < int(cards.size()); ++i) {
        const BackgroundCard &card = cards[size_t(i)];
        qreal p = std::fmod(card.phase + t, 1.0);
        if (p < 0)
            p += 1.0;
        // Enters below the bottom edge, leaves above the top, brightest a little above the middle.
        const qreal y = 1.14 - 1.42 * p;
        const qreal fade = std::clamp(1 - 1.45 * std::abs(y - 0.48), 0.0, 1.0);
        const qreal scale = 0.68 + 0.3 * card.sizeFactor;
        const qreal opacity = 0.035 * (scale + 1) * fade;
        if (opacity <= faintestOpacity)
            continue;
        const qreal width = std::min(0.42 * w, widestCard) * scale;
        const qreal sway = swayAmplitude * std::sin(2 * M_PI * t + i);
        frames.push_back(
            {i, QPointF(w * card.horizontalPosition + sway, h * y), card.tilt, width, 0.62 * width, opacity});
    }
    return frames;
}

void paintProductivityStack(QPainter &painter, QSizeF size, qreal t, bool dark)
{
    const BackgroundPalette palette = BackgroundPalette::forTheme(dark);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const BackgroundCardFrame &frame : backgroundCardFrames(size, t)) {
        const qreal a = frame.opacity;
        const qreal cardWidth = frame.width;
        const qreal cardHeight = frame.height;
        painter.save();
        painter.translate(frame.origin);
        painter.rotate(qRadiansToDegrees(frame.tilt));

        QPainterPath card;
        card.addRoundedRect(QRectF(-cardWidth / 2, -cardHeight / 2, cardWidth, cardHeight), cornerRadius,
                            cornerRadius);
        painter.fillPath(card, withOpacity(palette.fill, a));
        painter.strokePath(card, QPen(withOpacity(palette.outline, 1.9 * a), outlineWidth));

        QPen detail(withOpacity(palette.detail, 1.7 * a), detailWidth, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(detail);
        painter.drawLine(QPointF(-0.3 * cardWidth, -0.16 * cardHeight),
                         QPointF(0.14 * cardWidth, -0.16 * cardHeight));
        detail.setColor(withOpacity(palette.detail, 0.95 * a));
        painter.setPen(detail);
        painter.drawLine(QPointF(-0.3 * cardWidth, 0.08 * cardHeight),
                         QPointF(0.28 * cardWidth, 0.08 * cardHeight));

        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(palette.detail, 1.35 * a));
        painter.drawEllipse(QPointF(0.29 * cardWidth, -0.16 * cardHeight), dotRadius, dotRadius);
        painter.restore();
    }
}

ProductivityStackPainter::ProductivityStackPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptTouchEvents(false);
    setAcceptHoverEvents(false);
}

void ProductivityStackPainter::paint(QPainter *painter)
{
    ++m_paintCount;
    paintProductivityStack(*painter, size(), m_progress, m_dark);
}

void ProductivityStackPainter::setProgress(qreal progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    update();
    Q_EMIT progressChanged();
}

void ProductivityStackPainter::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    update();
    Q_EMIT darkChanged();
}
