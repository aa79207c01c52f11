/*
 * Draws a faint stack of cards that drift upwards and repeat once per unit of t.
 * backgroundCardFrames() works out place, tilt and opacity from the size and t alone, and two
 * routes use it. paintProductivityStack() paints every visible card with a QPainter. The item
 * instead paints each card once into a texture in buildCards(), and updatePaintNode() then only
 * moves and fades the nodes until the texture key changes. Both share paintBackgroundCard(), and
 * the nodes must keep the order of backgroundCards().
 */
#include "productivity_stack_painter.h"

#include <QImage>
#include <QMatrix4x4>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGNode>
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

// Room around a card's texture for its outline and smooth edges when turned.
constexpr qreal textureMargin = 3;

qreal cardScale(const BackgroundCard &card)
{
    // A size factor of 0.8 gives 0.68 + 0.24 = 0.92. The scale also feeds brightestOpacity(), so
    // larger cards are slightly stronger: 0.035 * 1.92 is about 0.067.
    return 0.68 + 0.3 * card.sizeFactor;
}

/// A card's opacity where it is brightest, a little above the middle of the canvas.
qreal brightestOpacity(const BackgroundCard &card)
{
    return 0.035 * (cardScale(card) + 1);
}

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
    // Written as a negated comparison so that a NaN size is refused along with zero and negative
    // ones.
    if (!(w > 0) || !(h > 0))
        return frames;
    const std::array<BackgroundCard, 7> &cards = backgroundCards();
    for (int i = 0; i < int(cards.size()); ++i) {
        const BackgroundCard &card = cards[size_t(i)];
        // Wraps the card's position into one loop: a sum of 1.14 becomes 0.14. fmod keeps the sign
        // of its input, so -0.3 needs the step below to become 0.7.
        qreal p = std::fmod(card.phase + t, 1.0);
        if (p < 0)
            p += 1.0;
        // Enters below the bottom edge, leaves above the top, brightest a little above the middle.
        const qreal y = 1.14 - 1.42 * p;
        // The centre runs from 1.14 to -0.28 canvas heights. The fade is 1 at 0.48 and reaches 0
        // about 0.69 away, so a card is gone at roughly -0.21, before its position jumps back to
        // the bottom.
        const qreal fade = std::clamp(1 - 1.45 * std::abs(y - 0.48), 0.0, 1.0);
        const qreal scale = cardScale(card);
        const qreal opacity = brightestOpacity(card) * fade;
        if (opacity <= faintestOpacity)
            continue;
        // The base width stops growing at a canvas about 429 wide. With a scale of 0.92, a canvas
        // of 400 gives 168 * 0.92, about 155, and one of 1000 gives 180 * 0.92, about 166.
        const qreal width = std::min(0.42 * w, widestCard) * scale;
        // One full sine period per loop, so the sway at t = 1 joins the one at t = 0. Adding the
        // index, in radians, keeps the cards from swaying in step.
        const qreal sway = swayAmplitude * std::sin(2 * M_PI * t + i);
        frames.push_back(
            {i, QPointF(w * card.horizontalPosition + sway, h * y), card.tilt, width, 0.62 * width, opacity});
    }
    return frames;
}

// Draws around the origin, so the caller has to translate to the card's centre first. Pen and
// brush are left changed. The corner radius, line widths and dot keep their size whatever the
// card's size.
void paintBackgroundCard(QPainter &painter, QSizeF cardSize, qreal opacity, const BackgroundPalette &palette)
{
    const qreal a = opacity;
    const qreal cardWidth = cardSize.width();
    const qreal cardHeight = cardSize.height();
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

    // Without this the dot would also be outlined with the wide detail pen.
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(palette.detail, 1.35 * a));
    painter.drawEllipse(QPointF(0.29 * cardWidth, -0.16 * cardHeight), dotRadius, dotRadius);
}

void paintProductivityStack(QPainter &painter, QSizeF size, qreal t, bool dark)
{
    const BackgroundPalette palette = BackgroundPalette::forTheme(dark);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const BackgroundCardFrame &frame : backgroundCardFrames(size, t)) {
        painter.save();
        painter.translate(frame.origin);
        // Tilts are in radians and QPainter expects degrees: -0.16 becomes about -9.2.
        painter.rotate(qRadiansToDegrees(frame.tilt));
        paintBackgroundCard(painter, QSizeF(frame.width, frame.height), frame.opacity, palette);
        painter.restore();
    }
}

ProductivityStackPainter::ProductivityStackPainter(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag the scene graph does not call updatePaintNode() for the item.
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptTouchEvents(false);
    setAcceptHoverEvents(false);
}

ProductivityStackPainter::~ProductivityStackPainter() = default;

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

void ProductivityStackPainter::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move needs no new frame from here, as the card positions are relative to the item.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

// Replaces all children of the root with one chain per card: transform, opacity, image. Child i
// belongs to card i, which updatePaintNode() relies on.
void ProductivityStackPainter::buildCards(QSGNode *root, const TextureKey &key)
{
    while (QSGNode *old = root->firstChild()) {
        root->removeChildNode(old);
        delete old; // with its fade, picture and texture
    }
    const BackgroundPalette palette = BackgroundPalette::forTheme(key.dark);
    const std::array<BackgroundCard, 7> &cards = backgroundCards();
    for (size_t i = 0; i < cards.size(); ++i) {
        const qreal scale = cardScale(cards[i]);
        const QSizeF cardSize(key.cardBase * scale, 0.62 * key.cardBase * scale);
        // Rounded up to whole pixels: a card 165.6 wide at ratio 2 needs (165.6 + 6) * 2 = 343.2,
        // so 344.
        const QSize pixels(int(std::ceil((cardSize.width() + 2 * textureMargin) * key.pixelRatio)),
                           int(std::ceil((cardSize.height() + 2 * textureMargin) * key.pixelRatio)));
        QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(key.pixelRatio);
        picture.fill(Qt::transparent);
        // The rectangle is derived back from the rounded pixels, 344 / 2 = 172 here, so the
        // texture is shown at its own resolution and not stretched.
        const QSizeF logical = QSizeF(pixels) / key.pixelRatio;
        {
            // The inner scope ends the painter before the picture is turned into a texture.
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(logical.width() / 2, logical.height() / 2);
            paintBackgroundCard(painter, cardSize, brightestOpacity(cards[i]), palette);
        }
        QSGImageNode *image = window()->createImageNode();
        image->setTexture(window()->createTextureFromImage(picture, QQuickWindow::TextureHasAlphaChannel));
        image->setOwnsTexture(true);
        image->setFiltering(QSGTexture::Linear);
        image->setRect(QRectF(QPointF(-logical.width() / 2, -logical.height() / 2), logical));
        auto *fade = new QSGOpacityNode;
        fade->setOpacity(0);
        fade->appendChildNode(image);
        auto *place = new QSGTransformNode;
        place->appendChildNode(fade);
        root->appendChildNode(place);
    }
    ++m_texturePaintCount;
}

QSGNode *ProductivityStackPainter::updatePaintNode(QSGNode *node, UpdatePaintNodeData *)
{
    const QSizeF canvas = size();
    if (!(canvas.width() > 0) || !(canvas.height() > 0) || window() == nullptr) {
        delete node;
        // The textures went with the node, so the key is cleared too; otherwise a matching key
        // would later leave a new root without cards.
        m_textureKey = {};
        return nullptr;
    }
    if (node == nullptr) {
        node = new QSGNode;
        m_textureKey = {};
    }
    // Holds all that the textures depend on. Widening a canvas from 500 to 900 keeps the base at
    // 180, so nothing is repainted; a new theme or pixel ratio rebuilds the cards.
    const TextureKey key{std::min(0.42 * canvas.width(), widestCard), m_dark,
                         window()->effectiveDevicePixelRatio()};
    if (!(key == m_textureKey)) {
        buildCards(node, key);
        m_textureKey = key;
    }

    const std::vector<BackgroundCardFrame> frames = backgroundCardFrames(canvas, m_progress);
    // Frames leave out cards that are too faint, so they are sorted back by card index; an empty
    // slot means hidden. The pointers refer into the vector above, which must stay unchanged until
    // the loop ends.
    std::array<const BackgroundCardFrame *, 7> drawn{};
    for (const BackgroundCardFrame &frame : frames)
        drawn[size_t(frame.index)] = &frame;
    size_t i = 0;
    for (QSGNode *child = node->firstChild(); child != nullptr; child = child->nextSibling(), ++i) {
        auto *place = static_cast<QSGTransformNode *>(child);
        auto *fade = static_cast<QSGOpacityNode *>(place->firstChild());
        const BackgroundCardFrame *frame = drawn[i];
        if (frame == nullptr) {
            fade->setOpacity(0); // a blocked subtree is not drawn
            continue;
        }
        QMatrix4x4 matrix;
        matrix.translate(float(frame->origin.x()), float(frame->origin.y()));
        matrix.rotate(float(qRadiansToDegrees(frame->tilt)), 0, 0, 1);
        place->setMatrix(matrix);
        // The texture holds the card at its brightest: the frame's fade is what is left.
        fade->setOpacity(frame->opacity / brightestOpacity(backgroundCards()[i]));
    }
    ++m_updateCount;
    return node;
}
