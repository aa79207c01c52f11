/*
 * Turns the chosen mode and the system's brightness into the one to show. A toggle sets the
 * opposite of what is shown, so it leaves system mode for a fixed light or dark.
 */
#include "app_theme_mode.h"

Brightness AppThemeMode::resolve(Brightness system) const
{
    switch (m_mode) {
    case ThemeMode::light:
        return Brightness::light;
    case ThemeMode::dark:
        return Brightness::dark;
    case ThemeMode::system:
        break;
    }
    return system;
}

void AppThemeMode::setMode(ThemeMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged();
}

AppThemeMode &appThemeMode()
{
    static AppThemeMode mode;
    return mode;
}

void toggleAppTheme(Brightness shown, AppThemeMode &mode)
{
    mode.setMode(shown == Brightness::dark ? ThemeMode::light : ThemeMode::dark);
}
