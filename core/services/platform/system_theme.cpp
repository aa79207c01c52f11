/*
 * Keeps one cached dark flag: on Windows it is read once during construction, elsewhere the
 * portal's valueChanged signal updates it for as long as this object lives.
 */
#include "system_theme.h"

#include "portal_setting.h"

#if defined(Q_OS_WIN)
#include <QSettings>
#endif

PlatformSystemTheme::PlatformSystemTheme(QObject *parent) : SystemTheme(parent)
{
#if defined(Q_OS_WIN)
    const QSettings personalize(
        QStringLiteral(
            "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
    // The isValid check matters: a missing value also converts to 0 and would read as dark.
    m_dark = light.isValid() && light.toInt() == 0;
#else
    // The portal's colour scheme: 1 means "prefer dark".
    auto *scheme =
        new PortalSetting(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), this);
    connect(scheme, &PortalSetting::valueChanged, this,
            [this](const QVariant &value) { setDark(value.toUInt() == 1); });
    // Started after connecting, so no early answer is lost.
    scheme->start();
#endif
}

void PlatformSystemTheme::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT changed();
}
