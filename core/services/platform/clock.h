#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

/// Where "now" and the device's time zone come from, so tests can set them.
class Clock
{
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual QDateTime now() const = 0;
    /// The device's local time-zone name as the system reports it (an IANA id such as
    /// "Europe/Madrid"); "UTC" when the system names none.
    [[nodiscard]] virtual QString timeZoneName() const = 0;
};

class SystemClock : public Clock
{
public:
    [[nodiscard]] QDateTime now() const override { return QDateTime::currentDateTime(); }
    [[nodiscard]] QString timeZoneName() const override
    {
        const QString id = QString::fromUtf8(QTimeZone::systemTimeZoneId()).trimmed();
        return id.isEmpty() ? QStringLiteral("UTC") : id;
    }
};
