#pragma once

#include "core/theme/app_theme.h"

#include <QObject>

/// What the theme follows: the system's setting, or a choice made in this run.
enum class ThemeMode { system, light, dark };

/// The process-wide, observable theme mode. It starts as follow-the-system and is not stored;
/// only `toggleAppTheme` changes it.
class AppThemeMode : public QObject
{
    Q_OBJECT
public:
    explicit AppThemeMode(QObject *parent = nullptr) : QObject(parent) {}

    [[nodiscard]] ThemeMode mode() const { return m_mode; }
    /// The brightness shown under this mode when the system asks for `system`.
    [[nodiscard]] Brightness resolve(Brightness system) const;

Q_SIGNALS:
    void modeChanged();

private:
    friend void toggleAppTheme(Brightness shown, AppThemeMode &mode);
    void setMode(ThemeMode mode);

    ThemeMode m_mode = ThemeMode::system;
};

/// The one theme mode of the process.
[[nodiscard]] AppThemeMode &appThemeMode();

/// Switches to the opposite of the brightness now shown: light when it is dark, else dark.
void toggleAppTheme(Brightness shown, AppThemeMode &mode = appThemeMode());
