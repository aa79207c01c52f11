#include "system_theme.h"

#include <QPointer>

#if defined(Q_OS_WIN)
#include <QSettings>
#else
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingReply>

#include <qcoro/qcorodbus.h>
#endif

namespace {

#if !defined(Q_OS_WIN)
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// The portal answers a variant that may wrap another variant; 1 means "prefer dark".
bool isDarkScheme(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toUInt() == 1;
}
#endif

} // namespace

PlatformSystemTheme::PlatformSystemTheme(QObject *parent) : SystemTheme(parent)
{
#if defined(Q_OS_WIN)
    const QSettings personalize(
        QStringLiteral(
            "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
    m_dark = light.isValid() && light.toInt() == 0;
#else
    // Without a desktop session there is no portal; connecting would start a bus of its own.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"), this,
                SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    readPortal();
#endif
}

void PlatformSystemTheme::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT changed();
}

void PlatformSystemTheme::portalSettingChanged(const QString &group, const QString &key,
                                               const QDBusVariant &value)
{
#if !defined(Q_OS_WIN)
    if (group == appearanceGroup && key == colorSchemeKey)
        setDark(isDarkScheme(value.variant()));
#else
    Q_UNUSED(group)
    Q_UNUSED(key)
    Q_UNUSED(value)
#endif
}

QCoro::Task<> PlatformSystemTheme::readPortal()
{
#if !defined(Q_OS_WIN)
    QPointer<PlatformSystemTheme> self(this);
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, QStringLiteral("Read"));
    call << appearanceGroup << colorSchemeKey;
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (!self || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return; // no portal: stay light
    self->setDark(isDarkScheme(reply.arguments().constFirst()));
#else
    co_return;
#endif
}
