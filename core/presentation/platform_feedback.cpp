#include "platform_feedback.h"

#include <QJSEngine>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>

#include <qcoro/qcorodbus.h>
#endif

namespace {

#if !defined(Q_OS_WIN)
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

// The portal answers a variant that may wrap another variant.
bool isFalse(QVariant value)
{
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.isValid() && !value.toBool();
}
#endif

/// Desktops have nothing to tap with.
class NoHapticFeedback : public HapticFeedback
{
public:
    void lightTap() override {}
};

} // namespace

PlatformMotionSetting::PlatformMotionSetting(QObject *parent) : MotionSetting(parent)
{
#if defined(Q_OS_WIN)
    BOOL animate = TRUE;
    if (SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animate, 0))
        m_disabled = !animate;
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

void PlatformMotionSetting::setDisabled(bool disabled)
{
    if (disabled == m_disabled)
        return;
    m_disabled = disabled;
    Q_EMIT changed();
}

void PlatformMotionSetting::portalSettingChanged(const QString &group, const QString &key,
                                                 const QDBusVariant &value)
{
#if !defined(Q_OS_WIN)
    if (group == interfaceGroup && key == animationsKey)
        setDisabled(isFalse(value.variant()));
#else
    Q_UNUSED(group)
    Q_UNUSED(key)
    Q_UNUSED(value)
#endif
}

QCoro::Task<> PlatformMotionSetting::readPortal()
{
#if !defined(Q_OS_WIN)
    QPointer<PlatformMotionSetting> self(this);
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, QStringLiteral("Read"));
    call << interfaceGroup << animationsKey;
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (!self || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return; // no portal or no such setting: animations stay on
    self->setDisabled(isFalse(reply.arguments().constFirst()));
#else
    co_return;
#endif
}

PlatformFeedback::PlatformFeedback() : m_haptics(std::make_shared<NoHapticFeedback>())
{
    m_platformSetting = new PlatformMotionSetting(this);
    setMotionSetting(m_platformSetting);
}

PlatformFeedback &PlatformFeedback::instance()
{
    static PlatformFeedback feedback;
    return feedback;
}

PlatformFeedback *PlatformFeedback::create(QQmlEngine *, QJSEngine *)
{
    PlatformFeedback *feedback = &instance();
    QJSEngine::setObjectOwnership(feedback, QJSEngine::CppOwnership);
    return feedback;
}

void PlatformFeedback::setMotionSetting(MotionSetting *setting)
{
    const bool before = animationsEnabled();
    if (m_setting)
        disconnect(m_setting, nullptr, this, nullptr);
    m_setting = setting != nullptr ? setting : m_platformSetting;
    if (m_setting)
        connect(m_setting, &MotionSetting::changed, this, &PlatformFeedback::animationsEnabledChanged);
    if (before != animationsEnabled())
        Q_EMIT animationsEnabledChanged();
}

void PlatformFeedback::setHaptics(std::shared_ptr<HapticFeedback> haptics)
{
    m_haptics = haptics ? std::move(haptics) : std::make_shared<NoHapticFeedback>();
}

void PlatformFeedback::lightTap()
{
    m_haptics->lightTap();
}
