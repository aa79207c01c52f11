#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

/// The brightness a theme is drawn with.
enum class Brightness { light, dark };

/// The app's look for one brightness: the palette, the component settings of every shared
/// screen component and the colours of `AppBackdrop`. Sizes are logical pixels. QML reads
/// it as `AppAppearance.theme`. The colours are writable so that a theme change can be drawn
/// as a blend of the two themes (`blendThemes`).
struct AppTheme
{
    Q_GADGET
    QML_VALUE_TYPE(appTheme)

    // Palette
    Q_PROPERTY(bool dark MEMBER dark CONSTANT)
    Q_PROPERTY(QColor primary MEMBER primary)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary)
    Q_PROPERTY(QColor secondary MEMBER secondary)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary)
    Q_PROPERTY(QColor error MEMBER error)
    Q_PROPERTY(QColor onError MEMBER onError)
    Q_PROPERTY(QColor surface MEMBER surface)
    Q_PROPERTY(QColor onSurface MEMBER onSurface)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant)
    Q_PROPERTY(QColor outline MEMBER outline)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant)
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor onBackground MEMBER onBackground)
    Q_PROPERTY(QColor fill MEMBER fill)
    Q_PROPERTY(QString fontFamily MEMBER fontFamily CONSTANT)
    Q_PROPERTY(QString iconFontFamily MEMBER iconFontFamily CONSTANT)
    Q_PROPERTY(int changeDuration MEMBER changeDuration CONSTANT)
    // Screens and app bar
    Q_PROPERTY(QColor screenBackground MEMBER screenBackground)
    Q_PROPERTY(QColor appBarBackground MEMBER appBarBackground)
    Q_PROPERTY(int appBarHeight MEMBER appBarHeight CONSTANT)
    Q_PROPERTY(int appBarTitleSize MEMBER appBarTitleSize CONSTANT)
    Q_PROPERTY(int appBarTitleWeight MEMBER appBarTitleWeight CONSTANT)
    Q_PROPERTY(qreal appBarTitleLineHeight MEMBER appBarTitleLineHeight CONSTANT)
    // Cards
    Q_PROPERTY(QColor cardColor MEMBER cardColor)
    Q_PROPERTY(int cardRadius MEMBER cardRadius CONSTANT)
    Q_PROPERTY(int cardBorderWidth MEMBER cardBorderWidth CONSTANT)
    Q_PROPERTY(QColor cardBorderColor MEMBER cardBorderColor)
    Q_PROPERTY(int cardElevation MEMBER cardElevation CONSTANT)
    Q_PROPERTY(QColor cardShadowColor MEMBER cardShadowColor)
    // Side drawer and bottom navigation bar
    Q_PROPERTY(QColor drawerColor MEMBER drawerColor)
    Q_PROPERTY(int drawerRadius MEMBER drawerRadius CONSTANT)
    Q_PROPERTY(int navigationBarHeight MEMBER navigationBarHeight CONSTANT)
    Q_PROPERTY(QColor navigationIndicatorColor MEMBER navigationIndicatorColor)
    Q_PROPERTY(int navigationIndicatorRadius MEMBER navigationIndicatorRadius CONSTANT)
    Q_PROPERTY(QColor navigationSelectedColor MEMBER navigationSelectedColor)
    Q_PROPERTY(QColor navigationUnselectedColor MEMBER navigationUnselectedColor)
    Q_PROPERTY(int navigationSelectedWeight MEMBER navigationSelectedWeight CONSTANT)
    Q_PROPERTY(int navigationUnselectedWeight MEMBER navigationUnselectedWeight CONSTANT)
    Q_PROPERTY(int navigationIconSize MEMBER navigationIconSize CONSTANT)
    // Buttons
    Q_PROPERTY(int iconButtonMinSize MEMBER iconButtonMinSize CONSTANT)
    Q_PROPERTY(int filledButtonMinHeight MEMBER filledButtonMinHeight CONSTANT)
    Q_PROPERTY(int buttonLabelWeight MEMBER buttonLabelWeight CONSTANT)
    Q_PROPERTY(QColor floatingButtonColor MEMBER floatingButtonColor)
    Q_PROPERTY(QColor onFloatingButton MEMBER onFloatingButton)
    // Chips
    Q_PROPERTY(QColor chipColor MEMBER chipColor)
    Q_PROPERTY(QColor chipSelectedColor MEMBER chipSelectedColor)
    Q_PROPERTY(QColor chipBorderColor MEMBER chipBorderColor)
    Q_PROPERTY(int chipRadius MEMBER chipRadius CONSTANT)
    Q_PROPERTY(QColor chipLabelColor MEMBER chipLabelColor)
    Q_PROPERTY(int chipLabelWeight MEMBER chipLabelWeight CONSTANT)
    // Text fields, dividers, snack bars
    Q_PROPERTY(QColor fieldColor MEMBER fieldColor)
    Q_PROPERTY(int fieldRadius MEMBER fieldRadius CONSTANT)
    Q_PROPERTY(QColor fieldBorderColor MEMBER fieldBorderColor)
    Q_PROPERTY(QColor fieldFocusedBorderColor MEMBER fieldFocusedBorderColor)
    Q_PROPERTY(qreal fieldFocusedBorderWidth MEMBER fieldFocusedBorderWidth CONSTANT)
    Q_PROPERTY(QColor dividerColor MEMBER dividerColor)
    // The keyboard focus ring around buttons, chips, entries and cards (FocusRing)
    Q_PROPERTY(QColor focusRingColor MEMBER focusRingColor)
    Q_PROPERTY(qreal focusRingWidth MEMBER focusRingWidth CONSTANT)
    Q_PROPERTY(qreal focusRingGap MEMBER focusRingGap CONSTANT)
    Q_PROPERTY(QColor snackBarColor MEMBER snackBarColor)
    // A tool tip (AppIconButton): opaque, its text at least 4.5:1 over it in each brightness
    Q_PROPERTY(QColor toolTipColor MEMBER toolTipColor)
    Q_PROPERTY(QColor onToolTip MEMBER onToolTip)
    Q_PROPERTY(int snackBarRadius MEMBER snackBarRadius CONSTANT)
    // AppBackdrop: a linear gradient top-left to bottom-right, a radial glow over it
    Q_PROPERTY(QColor backdropStart MEMBER backdropStart)
    Q_PROPERTY(QColor backdropMiddle MEMBER backdropMiddle)
    Q_PROPERTY(QColor backdropEnd MEMBER backdropEnd)
    Q_PROPERTY(QColor glowCenterColor MEMBER glowCenterColor)
    Q_PROPERTY(QColor glowEdgeColor MEMBER glowEdgeColor)
    Q_PROPERTY(QPointF glowAlignment MEMBER glowAlignment CONSTANT)
    Q_PROPERTY(qreal glowRadiusFactor MEMBER glowRadiusFactor CONSTANT)

public:
    bool dark = false;
    QColor primary, onPrimary, secondary, onSecondary, error, onError, surface, onSurface, onSurfaceVariant,
        outline, outlineVariant, background, onBackground, fill;
    QString fontFamily = QStringLiteral("Roboto");
    QString iconFontFamily;
    int changeDuration = 200; ///< ms a theme change is animated over

    QColor screenBackground = Qt::transparent;
    QColor appBarBackground = Qt::transparent;
    int appBarHeight = 64;
    int appBarTitleSize = 21;
    int appBarTitleWeight = 700;
    qreal appBarTitleLineHeight = 1.2;

    QColor cardColor;
    int cardRadius = 22;
    int cardBorderWidth = 0;
    QColor cardBorderColor;
    int cardElevation = 1;
    QColor cardShadowColor;

    QColor drawerColor;
    int drawerRadius = 24;
    int navigationBarHeight = 80;
    QColor navigationIndicatorColor;
    int navigationIndicatorRadius = 18;
    QColor navigationSelectedColor, navigationUnselectedColor;
    int navigationSelectedWeight = 700;
    int navigationUnselectedWeight = 500;
    int navigationIconSize = 24;

    int iconButtonMinSize = 48;
    int filledButtonMinHeight = 52;
    int buttonLabelWeight = 700;
    QColor floatingButtonColor, onFloatingButton;

    QColor chipColor, chipSelectedColor, chipBorderColor;
    int chipRadius = 14;
    QColor chipLabelColor;
    int chipLabelWeight = 600;

    QColor fieldColor;
    int fieldRadius = 16;
    QColor fieldBorderColor, fieldFocusedBorderColor;
    qreal fieldFocusedBorderWidth = 1.5;
    QColor dividerColor;
    QColor focusRingColor;
    qreal focusRingWidth = 3;
    qreal focusRingGap = 2; ///< between the control's edge and the ring
    QColor snackBarColor;
    QColor toolTipColor, onToolTip;
    int snackBarRadius = 14;

    QColor backdropStart, backdropMiddle, backdropEnd, glowCenterColor, glowEdgeColor;
    QPointF glowAlignment{-0.2, -0.45}; ///< centre of the glow, -1 to 1 on each axis of the box
    qreal glowRadiusFactor = 1.25;      ///< glow radius as a multiple of the box's shorter side

    friend bool operator==(const AppTheme &, const AppTheme &) = default;
};

/// The light theme.
[[nodiscard]] AppTheme buildAppTheme();
/// The dark theme.
[[nodiscard]] AppTheme buildDarkAppTheme();

/// `to` with each colour taken `progress` (0 to 1) of the way from `from`'s; the rest is `to`'s.
[[nodiscard]] AppTheme blendThemes(const AppTheme &from, const AppTheme &to, qreal progress);

/// The family of the Material icon font bundled with the app; loads it on first use.
[[nodiscard]] QString iconFontFamily();
