#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

class QDBusVariant;

/// Watches one value of the desktop settings portal (Linux): reads it once and reports each
/// change. Without a desktop session nothing is read and nothing is reported; the caller keeps
/// its default. Does nothing on other platforms.
class PortalSetting : public QObject
{
    Q_OBJECT
public:
    PortalSetting(QString group, QString key, QObject *parent = nullptr);

    /// Connects to the portal and reads the current value (reported through `valueChanged`).
    void start();

Q_SIGNALS:
    /// The value, unwrapped from the variants the portal nests it in.
    void valueChanged(const QVariant &value);

private Q_SLOTS:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    QCoro::Task<> read();

    QString m_group;
    QString m_key;
};
