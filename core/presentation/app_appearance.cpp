#include "app_appearance.h"

#include <QJSEngine>
#include <QQmlEngine>

AppAppearance::AppAppearance(AppThemeMode &mode, QObject *parent) : QObject(parent), m_mode(mode)
{
    connect(&m_mode, &AppThemeMode::modeChanged, this, &AppAppearance::update);
    update();
}

AppAppearance &AppAppearance::instance()
{
    static AppAppearance appearance(appThemeMode());
    return appearance;
}

AppAppearance *AppAppearance::create(QQmlEngine *, QJSEngine *)
{
    AppAppearance *appearance = &instance();
    QJSEngine::setObjectOwnership(appearance, QJSEngine::CppOwnership);
    return appearance;
}

void AppAppearance::setSystemTheme(SystemTheme *systemTheme)
{
    if (m_systemTheme)
        disconnect(m_systemTheme, nullptr, this, nullptr);
    m_systemTheme = systemTheme;
    if (m_systemTheme)
        connect(m_systemTheme, &SystemTheme::changed, this, &AppAppearance::update);
    update();
}

void AppAppearance::toggle()
{
    toggleAppTheme(m_brightness, m_mode);
}

void AppAppearance::update()
{
    const Brightness system =
        m_systemTheme && m_systemTheme->prefersDark() ? Brightness::dark : Brightness::light;
    const Brightness shown = m_mode.resolve(system);
    // The icon font may have been loaded since the theme was last built.
    AppTheme theme = shown == Brightness::dark ? buildDarkAppTheme() : buildAppTheme();
    if (shown == m_brightness && theme == m_theme)
        return;
    m_brightness = shown;
    m_theme = std::move(theme);
    Q_EMIT changed();
}
