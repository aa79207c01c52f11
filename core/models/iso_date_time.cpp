/*
 * Reads ISO 8601 dates and times and writes them back, remembering whether a time and a zone were
 * given. `parse` tries the fixed positions of `commonForm` first and the pattern of `fullForm`
 * second; both merely fill a `Parts`, and the range checks follow in `parse` for either. A parsed
 * value keeps the clock time as written beside its offset. `toDateTime` applies that offset, and
 * `text` goes through it, so the output is either UTC with "Z" or has no zone. `write` chains `of`
 * and `text`.
 */
#include "iso_date_time.h"

#include <QRegularExpression>


namespace {

// What a text says, before it is checked.
struct Parts
{
    // What the text leaves out stays zero, so a date alone reads as midnight. `fraction` is a view
    // into the trimmed text held by `parse` and must not outlive it.
    int year = 0, month = 0, day = 0;
    bool hasTime = false;
    int hour = 0, minute = 0, second = 0;
    QStringView fraction;
    bool hasZone = false;
    bool negative = false;
    int zoneHours = 0, zoneMinutes = 0;
};

// Gives -1 when a character is no digit, which no real value can be. The caller makes sure the
// range lies inside the text.
int digitsAt(QStringView text, qsizetype at, qsizetype count)
{
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The form servers send ("2024-03-10T09:30:00", a fraction, "Z" or "+01:00") read by hand:
// lists read thousands of them. Anything else is left to the full pattern.
std::optional<Parts> commonForm(QStringView t)
{
    // The length is tested first because the fixed positions after it are read without a check of
    // their own.
    if (t.size() < 19 || t[4] != u'-' || t[7] != u'-' || t[10] != u'T' || t[13] != u':' || t[16] != u':')
        return std::nullopt;
    Parts p;
    p.year = digitsAt(t, 0, 4);
    p.month = digitsAt(t, 5, 2);
    p.day = digitsAt(t, 8, 2);
    p.hour = digitsAt(t, 11, 2);
    p.minute = digitsAt(t, 14, 2);
    p.second = digitsAt(t, 17, 2);
    if (p.year < 0 || p.month < 0 || p.day < 0 || p.hour < 0 || p.minute < 0 || p.second < 0)
        return std::nullopt;
    p.hasTime = true;
    qsizetype at = 19;
    if (at < t.size() && (t[at] == u'.' || t[at] == u',')) {
        // Steps over the mark and notes where the digits begin; a mark without digits is refused.
        const qsizetype from = ++at;
        while (at < t.size() && t[at] >= u'0' && t[at] <= u'9')
            ++at;
        if (at == from)
            return std::nullopt;
        p.fraction = t.mid(from, at - from);
    }
    if (at == t.size())
        return p;
    if ((t[at] == u'Z' || t[at] == u'z') && at + 1 == t.size()) {
        p.hasZone = true;
        return p;
    }
    if (t[at] != u'+' && t[at] != u'-')
        return std::nullopt;
    p.negative = t[at] == u'-';
    // Characters after the sign: 2 for "+01", 4 for "+0100", 5 for "+01:00". The minutes are the
    // last two in both longer forms.
    const qsizetype rest = t.size() - at - 1;
    if (rest != 2 && rest != 4 && !(rest == 5 && t[at + 3] == u':'))
        return std::nullopt;
    p.zoneHours = digitsAt(t, at + 1, 2);
    p.zoneMinutes = rest == 2 ? 0 : digitsAt(t, t.size() - 2, 2);
    if (p.zoneHours < 0 || p.zoneMinutes < 0)
        return std::nullopt;
    p.hasZone = true;
    return p;
}

std::optional<Parts> fullForm(const QString &text)
{
    // Groups: 1 to 3 date, 4 to 6 time, 7 fraction, 8 the whole zone, 9 to 11 its sign, hours and
    // minutes. The year takes up to six digits but gives back what month and day need, so
    // "20240310" is 2024, 03, 10. The zone sits inside the time group: a date followed directly by
    // "Z" does not match.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        "([+-]?[0-9]{4,6})-?([0-9]{2})-?([0-9]{2})"
        "(?:[T ]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?"
        "( ?[zZ]| ?([+-])([0-9]{2})(?::?([0-9]{2}))?)?)?")));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    Parts p;
    p.year = m.captured(1).toInt();
    p.month = m.captured(2).toInt();
    p.day = m.captured(3).toInt();
    if (m.capturedLength(4) > 0) {
        p.hasTime = true;
        p.hour = m.captured(4).toInt();
        p.minute = m.capturedLength(5) ? m.captured(5).toInt() : 0;
        p.second = m.capturedLength(6) ? m.captured(6).toInt() : 0;
        if (m.capturedLength(7) > 0)
            p.fraction = m.capturedView(7);
    }
    if (m.capturedLength(8) > 0) {
        p.hasZone = true;
        if (m.capturedLength(9) > 0) {
            p.negative = m.capturedView(9) == QLatin1String("-");
            p.zoneHours = m.captured(10).toInt();
            p.zoneMinutes = m.capturedLength(11) ? m.captured(11).toInt() : 0;
        }
    }
    return p;
}

} // namespace

std::optional<IsoDateTime> IsoDateTime::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    std::optional<Parts> parts = commonForm(trimmed);
    if (!parts)
        parts = fullForm(trimmed);
    if (!parts)
        return std::nullopt;

    IsoDateTime result;
    result.date = QDate(parts->year, parts->month, parts->day);
    // Refuses days the calendar lacks, such as 30 February, and year 0, which `QDate` does not
    // have.
    if (!result.date.isValid())
        return std::nullopt;
    int millisecond = 0;
    if (parts->hasTime) {
        result.hasTime = true;
        if (!parts->fraction.isEmpty()) {
            // The first six digits, padded: microseconds.
            int micros = 0;
            // "5" becomes 500000 and "1234567" becomes 123456: digits past the sixth are cut, not
            // rounded.
            for (qsizetype i = 0; i < 6; ++i)
                micros = micros * 10 + (i < parts->fraction.size() ? parts->fraction[i].unicode() - u'0' : 0);
            result.microsecond = micros;
            millisecond = micros / 1000;
        }
    }
    // Hour 24 and a leap second written as 60 are refused too.
    if (parts->hour > 23 || parts->minute > 59 || parts->second > 59)
        return std::nullopt;
    result.time = QTime(parts->hour, parts->minute, parts->second, millisecond);

    if (parts->hasZone) {
        result.hasZone = true;
        if (parts->zoneHours > 23 || parts->zoneMinutes > 59)
            return std::nullopt;
        // The sign covers hours and minutes together: "-03:30" is −(10800 + 1800) = −12600.
        result.offsetSeconds = (parts->zoneHours * 3600 + parts->zoneMinutes * 60) * (parts->negative ? -1 : 1);
    }
    return result;
}

QDateTime IsoDateTime::toDateTime() const
{
    // The offset is subtracted to reach UTC: 09:30 at +01:00 is 08:30. Without a zone the device's
    // own is assumed.
    if (hasZone)
        return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
    return QDateTime(date, time, Qt::LocalTime);
}

QDateTime IsoDateTime::wallClock() const
{
    if (hasZone)
        return toDateTime();
    // Labelled UTC without any shift, so the written hour stays as it is, even one that a daylight
    // saving change skips locally.
    return QDateTime(date, time, Qt::UTC);
}

IsoDateTime IsoDateTime::of(const QDateTime &value)
{
    IsoDateTime result;
    result.hasTime = true;
    // A value that is not in local time is moved to UTC first, so it can be marked as zoned
    // without recording an offset.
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
    // The fraction below comes from `microsecond`, not from this time, which holds milliseconds at
    // best; offsets are whole seconds, so the shift leaves it unchanged.
    const QTime t = hasZone ? utc.time() : time;
    QString result = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                         .arg(d.year(), 4, 10, QLatin1Char('0'))
                         .arg(d.month(), 2, 10, QLatin1Char('0'))
                         .arg(d.day(), 2, 10, QLatin1Char('0'))
                         .arg(t.hour(), 2, 10, QLatin1Char('0'))
                         .arg(t.minute(), 2, 10, QLatin1Char('0'))
                         .arg(t.second(), 2, 10, QLatin1Char('0'))
                         .arg(microsecond / 1000, 3, 10, QLatin1Char('0'));
    // Three more digits are written only when needed: 500000 ends in ".500", 123456 in ".123456".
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
