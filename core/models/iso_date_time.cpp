#include "iso_date_time.h"

#include <QRegularExpression>


std::optional<IsoDateTime> IsoDateTime::parse(const QString &text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        "([+-]?[0-9]{4,6})-?([0-9]{2})-?([0-9]{2})"
        "(?:[T ]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?"
        "( ?[zZ]| ?([+-])([0-9]{2})(?::?([0-9]{2}))?)?)?")));
    const auto m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;

    IsoDateTime result;
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    result.date = QDate(year, month, day);
    if (!result.date.isValid())
        return std::nullopt;

    int hour = 0, minute = 0, second = 0, millisecond = 0;
    if (m.capturedLength(4) > 0) {
        result.hasTime = true;
        hour = m.captured(4).toInt();
        minute = m.capturedLength(5) ? m.captured(5).toInt() : 0;
        second = m.capturedLength(6) ? m.captured(6).toInt() : 0;
        if (m.capturedLength(7) > 0) {
            const QString micros = (m.captured(7) + QStringLiteral("000000")).left(6);
            result.microsecond = micros.toInt();
            millisecond = result.microsecond / 1000;
        }
    }
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    result.time = QTime(hour, minute, second, millisecond);

    if (m.capturedLength(8) > 0) {
        result.hasZone = true;
        if (m.capturedLength(9) > 0) {
            const int hours = m.captured(10).toInt();
            const int minutes = m.capturedLength(11) ? m.captured(11).toInt() : 0;
            if (hours > 23 || minutes > 59)
                return std::nullopt;
            result.offsetSeconds = (hours * 3600 + minutes * 60) * (m.captured(9) == QLatin1String("-") ? -1 : 1);
        }
    }
    return result;
}

QDateTime IsoDateTime::toDateTime() const
{
    if (hasZone)
        return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
    return QDateTime(date, time, Qt::LocalTime);
}

QDateTime IsoDateTime::wallClock() const
{
    if (hasZone)
        return toDateTime();
    return QDateTime(date, time, Qt::UTC);
}

IsoDateTime IsoDateTime::of(const QDateTime &value)
{
    IsoDateTime result;
    result.hasTime = true;
    const QDateTime shown = value.timeSpec() == Qt::LocalTime ? value : value.toUTC();
    result.hasZone = value.timeSpec() != Qt::LocalTime;
    result.date = shown.date();
    result.time = shown.time();
    result.microsecond = shown.time().msec() * 1000;
    return result;
}

QString IsoDateTime::text() const
{
    // A written zone is turned into UTC, so the text needs no offset of its own.
    const QDateTime utc = hasZone ? toDateTime() : QDateTime();
    const QDate d = hasZone ? utc.date() : date;
    const QTime t = hasZone ? utc.time() : time;
    QString result = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                         .arg(d.year(), 4, 10, QLatin1Char('0'))
                         .arg(d.month(), 2, 10, QLatin1Char('0'))
                         .arg(d.day(), 2, 10, QLatin1Char('0'))
                         .arg(t.hour(), 2, 10, QLatin1Char('0'))
                         .arg(t.minute(), 2, 10, QLatin1Char('0'))
                         .arg(t.second(), 2, 10, QLatin1Char('0'))
                         .arg(microsecond / 1000, 3, 10, QLatin1Char('0'));
    if (microsecond % 1000 != 0)
        result += QStringLiteral("%1").arg(microsecond % 1000, 3, 10, QLatin1Char('0'));
    if (hasZone)
        result += QLatin1Char('Z');
    return result;
}

QString IsoDateTime::write(const QDateTime &value)
{
    return value.isValid() ? of(value).text() : QString();
}
