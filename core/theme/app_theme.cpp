/*
 * Fills an AppTheme for the light or the dark look and mixes two such themes into an intermediate
 * one. Both public builders go through buildTheme, which sets the palette first and derives the
 * component colours from it, and which stores the icon font's family name in the theme.
 * blendThemes works on finished themes through the gadget's meta-object. The only state kept
 * between calls is the cached family name in iconFontFamily.
 */
#include "app_theme.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QMetaProperty>

#include <algorithm>

namespace {

// Replaces the alpha instead of multiplying it, so whatever opacity the colour had is lost.
QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

// One builder for both brightnesses, so the two themes differ only where the palette does.
AppTheme buildTheme(Brightness brightness)
{
    const bool dark = brightness == Brightness::dark;
    // Members not assigned below, such as the sizes, the text font and the transparent screen
    // background, keep the defaults of the struct in both themes.
    AppTheme theme;
    theme.dark = dark;
    theme.primary = dark ? QColor(0x8F, 0xC7, 0xE4) : QColor(0x2B, 0x66, 0x82);
    theme.onPrimary = dark ? QColor(0x06, 0x21, 0x2C) : QColor(Qt::white);
    theme.secondary = dark ? QColor(0x75, 0xC9, 0x9B) : QColor(0x4C, 0xA8, 0x78);
    theme.onSecondary = dark ? QColor(0x06, 0x29, 0x1A) : QColor(Qt::white);
    theme.error = dark ? QColor(0xFF, 0xB4, 0xAB) : QColor(0xB4, 0x38, 0x31);
    theme.onError = dark ? QColor(Qt::black) : QColor(Qt::white);
    theme.surface = dark ? QColor(0x11, 0x1B, 0x2E) : QColor(Qt::white);
    theme.onSurface = dark ? QColor(0xF4, 0xF7, 0xFC) : QColor(0x17, 0x21, 0x2B);
    theme.onSurfaceVariant = dark ? QColor(0xB9, 0xC4, 0xD5) : QColor(0x61, 0x70, 0x83);
    theme.outline = dark ? QColor(0x2B, 0x3A, 0x54) : QColor(0xE1, 0xE7, 0xE3);
    theme.outlineVariant = dark ? QColor(0x23, 0x31, 0x48) : QColor(0xE1, 0xE7, 0xE3);
    theme.background = dark ? QColor(0x12, 0x12, 0x12) : QColor(Qt::white);
    theme.onBackground = dark ? QColor(Qt::white) : QColor(Qt::black);
    theme.fill = dark ? QColor(0x19, 0x24, 0x3A) : QColor(0xFB, 0xFC, 0xF8);
    // Copied as a string: a theme built before the application object exists keeps an empty
    // family, even once the font can be loaded.
    theme.iconFontFamily = iconFontFamily();

    theme.cardColor = dark ? withOpacity(QColor(0x11, 0x1B, 0x2E), 0.94) : QColor(Qt::white);
    theme.cardBorderWidth = dark ? 1 : 0;
    // From here on palette members are read back by value, so they must already be set; read
    // earlier, they would give an invalid colour.
    theme.cardBorderColor = theme.outline;
    theme.cardElevation = dark ? 2 : 1;
    theme.cardShadowColor = withOpacity(Qt::black, dark ? 0.24 : 0.08);

    theme.drawerColor = dark ? QColor(0x11, 0x1B, 0x2E) : QColor(Qt::white);
    theme.navigationIndicatorColor = withOpacity(theme.primary, 0.12);
    theme.navigationSelectedColor = theme.primary;
    theme.navigationUnselectedColor = theme.onSurfaceVariant;

    // The light theme's primary in both themes, unlike the navigation colours, which follow
    // theme.primary; hence the label stays white too.
    theme.floatingButtonColor = QColor(0x2B, 0x66, 0x82);
    theme.onFloatingButton = Qt::white;

    theme.chipColor = theme.fill;
    theme.chipSelectedColor = withOpacity(theme.primary, 0.12);
    theme.chipBorderColor = dark ? theme.outline : withOpacity(theme.outline, 0.70);
    theme.chipLabelColor = theme.onSurface;

    theme.fieldColor = theme.fill;
    theme.fieldBorderColor = theme.outline;
    theme.fieldFocusedBorderColor = QColor(0x2B, 0x66, 0x82);
    theme.dividerColor = theme.outline;
    // The primary of each brightness: it stands out from the surfaces, the fields and the backdrop.
    theme.focusRingColor = theme.primary;
    theme.snackBarColor = theme.fill;
    // The surface's text colour with the surface's own on it: it stands out from both.
    theme.toolTipColor = theme.onSurface;
    theme.onToolTip = theme.surface;

    theme.backdropStart = dark ? QColor(0x0A, 0x10, 0x20) : QColor(0xF7, 0xF8, 0xF3);
    theme.backdropMiddle = dark ? QColor(0x11, 0x1B, 0x31) : QColor(0xEF, 0xF4, 0xF2);
    theme.backdropEnd = dark ? QColor(0x08, 0x0D, 0x19) : QColor(0xF5, 0xF6, 0xF0);
    // The fourth number is the alpha: 0x66 is 102 of 255, or 40%, and 0x33 is 20%. The edge has
    // alpha 0, so the glow fades out completely.
    theme.glowCenterColor = dark ? QColor(0x2A, 0x4C, 0x78, 0x66) : QColor(0x4B, 0xA5, 0xB8, 0x33);
    theme.glowEdgeColor = dark ? QColor(0x10, 0x1C, 0x35, 0x00) : QColor(0xFF, 0xFF, 0xFF, 0x00);
    return theme;
}

} // namespace

AppTheme buildAppTheme()
{
    return buildTheme(Brightness::light);
}

AppTheme buildDarkAppTheme()
{
    return buildTheme(Brightness::dark);
}

QString iconFontFamily()
{
    // Stays empty when loading fails, so the next call tries again; once set, the font is not
    // registered a second time.
    static QString family;
    // Fonts need the application object; without one there is nothing to load yet.
    if (family.isEmpty() && QGuiApplication::instance() != nullptr) {
        const int id =
            QFontDatabase::addApplicationFont(QStringLiteral(":/vantelia/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            family = families.constFirst();
    }
    return family;
}

// Whatever is not a colour switches at once: even at progress 0 the result has the `dark` flag and
// card border width of `to`.
AppTheme blendThemes(const AppTheme &from, const AppTheme &to, qreal progress)
{
    const qreal t = std::clamp(progress, 0.0, 1.0);
    AppTheme blended = to;
    // Every colour the gadget shows, so that a colour added to the theme blends without a list here.
    const QMetaObject &meta = AppTheme::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        if (property.metaType() != QMetaType::fromType<QColor>())
            continue;
        const QColor a = property.readOnGadget(&from).value<QColor>();
        const QColor b = property.readOnGadget(&to).value<QColor>();
        // Alpha is mixed like the other channels: a card shadow going from 0.08 to 0.24 has 0.08 +
        // 0.16 * 0.25 = 0.12 at a quarter of the way.
        const auto mix = [t](float x, float y) { return x + (y - x) * float(t); };
        const QColor mixed = QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()),
                                              mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF()));
        // Needs a writable property: a colour declared CONSTANT would refuse the write and show
        // the value of `to` from the start.
        property.writeOnGadget(&blended, mixed);
    }
    return blended;
}
