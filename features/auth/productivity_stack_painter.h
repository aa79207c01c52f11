#pragma once

#include <QColor>
#include <QPointF>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <vector>

class QPainter;

/// One of the task cards drifting behind the sign-in screen: where it stands across the
/// canvas (a fraction of its width), where in the loop it starts (a fraction of the loop),
/// how large it is and how far it leans (radians).
struct BackgroundCard
{
    qreal horizontalPosition;
    qreal phase;
    qreal sizeFactor;
    qreal tilt;
};

/// The cards' colours for one brightness, fully opaque before a card's own opacity.
struct BackgroundPalette
{
    QColor fill;
    QColor outline;
    QColor detail;

    [[nodiscard]] static BackgroundPalette forTheme(bool dark);
};

/// Where one card stands in one frame, in logical pixels of the canvas.
struct BackgroundCardFrame
{
    int index = 0;
    QPointF origin; ///< centre of the card before its tilt
    qreal tilt = 0; ///< radians
    qreal width = 0;
    qreal height = 0;
    qreal opacity = 0; ///< of the card's fill; its outline and details are drawn stronger
};

/// The seven cards, in drawing order.
[[nodiscard]] const std::array<BackgroundCard, 7> &backgroundCards();

/// The cards that are drawn on a canvas of `size` at loop progress `t` (0 to 1), in drawing
/// order; cards faded out at that moment are left out, and so is everything on a canvas
/// without area.
[[nodiscard]] std::vector<BackgroundCardFrame> backgroundCardFrames(QSizeF size, qreal t);

/// Draws one card of `cardSize` centred on the painter's origin, its fill at `opacity` and its
/// outline and details at their fixed multiples of it.
void paintBackgroundCard(QPainter &painter, QSizeF cardSize, qreal opacity, const BackgroundPalette &palette);

/// Draws the cards of one frame onto a canvas of `size`.
void paintProductivityStack(QPainter &painter, QSizeF size, qreal t, bool dark);

/// The canvas of `LoginProductivityBackground`. Each card is painted once into a texture of
/// its own (again only when the canvas width, the brightness or the pixel density change);
/// a frame only moves, turns and fades those textures, so a tick costs no painting and no
/// upload. It updates only when the loop's progress or the theme's brightness changes.
class ProductivityStackPainter : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    /// The loop's progress, 0 to 1.
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)
    /// Draw with the dark theme's palette.
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)

public:
    explicit ProductivityStackPainter(QQuickItem *parent = nullptr);
    ~ProductivityStackPainter() override;

    [[nodiscard]] qreal progress() const { return m_progress; }
    void setProgress(qreal progress);
    [[nodiscard]] bool dark() const { return m_dark; }
    void setDark(bool dark);
    /// Frames the cards were placed for so far (the benchmark and tests read it).
    [[nodiscard]] int updateCount() const { return m_updateCount; }
    /// Times the card textures were painted so far.
    [[nodiscard]] int texturePaintCount() const { return m_texturePaintCount; }

Q_SIGNALS:
    void progressChanged();
    void darkChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    struct TextureKey
    {
        qreal cardBase = -1;
        bool dark = false;
        qreal pixelRatio = 0;
        bool operator==(const TextureKey &) const = default;
    };

    void buildCards(QSGNode *root, const TextureKey &key);

    qreal m_progress = 0;
    bool m_dark = false;
    int m_updateCount = 0;
    int m_texturePaintCount = 0;
    TextureKey m_textureKey;
};
