#pragma once

#include <QColor>

/// The four colours that mark a state at a glance wherever a screen marks one (done, waiting,
/// needing attention, neutral); the same in the light and the dark theme.
namespace status_colors {

inline constexpr QRgb greenRgb = 0xFF4CA878;
inline constexpr QRgb amberRgb = 0xFFC58B27;
inline constexpr QRgb redRgb = 0xFFB43831;
inline constexpr QRgb blueRgb = 0xFF72B7D3;

[[nodiscard]] inline QColor green() { return QColor::fromRgb(greenRgb); }
[[nodiscard]] inline QColor amber() { return QColor::fromRgb(amberRgb); }
[[nodiscard]] inline QColor red() { return QColor::fromRgb(redRgb); }
[[nodiscard]] inline QColor blue() { return QColor::fromRgb(blueRgb); }

} // namespace status_colors
