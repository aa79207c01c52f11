/*
 * Bridges one desktop portal setting to a Qt signal over the session bus. `start` subscribes to
 * changes, then launches an asynchronous read; both routes strip nested variants and end in
 * `valueChanged`. On Windows the bodies do nothing.
 */
#include "portal_setting.h"

#include <QPointer>

#if !defined(Q_OS_WIN)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <qcoro/qcorodbus.h>
#endif

namespace {

#if !defined(Q_OS_WIN)
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The portal answers a variant that may wrap another variant.
QVariant unwrapped(QVariant value)
{
    // A value wrapped twice takes two passes; a plain one passes through untouched.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}
#endif

} // namespace

PortalSetting::PortalSetting(QString group, QString key, QObject *parent)
    : QObject(parent), m_group(std::move(group)), m_key(std::move(key))
{}

void PortalSetting::start()
{
#if !defined(Q_OS_WIN)
    // Without a desktop session there is no portal; connecting would start a bus of its own.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the read, so a change made while the read is under way is still reported.
    // SLOT is matched as text at run time: it must follow the slot's signature.
    bus.connect(portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    // The task is dropped; the coroutine runs on by itself and reports through the signal.
    read();
#endif
}

void PortalSetting::settingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
#if !defined(Q_OS_WIN)
    // The subscription names no setting, so changes to others are filtered out here.
    if (group == m_group && key == m_key)
        Q_EMIT valueChanged(unwrapped(value.variant()));
#else
    Q_UNUSED(group)
    Q_UNUSED(key)
    Q_UNUSED(value)
#endif
}

QCoro::Task<> PortalSetting::read()
{
#if !defined(Q_OS_WIN)
    // The object may be destroyed while the reply is awaited; the guard is then null and nothing
    // is emitted.
    QPointer<PortalSetting> self(this);
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, QStringLiteral("Read"));
    call << m_group << m_key;
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (!self || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return; // no portal or no such setting: the caller keeps its default
    Q_EMIT self->valueChanged(unwrapped(reply.arguments().constFirst()));
#else
    co_return;
#endif
}
