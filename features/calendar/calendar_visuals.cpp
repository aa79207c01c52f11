/*
 * Turns one agenda item's JSON into the texts, colours and icon names that present it. `itemKind`
 * gives the text that `calendarTypeTone` maps to a look, and `itemStart` the optional time that
 * `calendarUrgency` and `formatCalendarDate` both take. Those two get today's date from the
 * caller; pass both the same one, or the urgency label and the date text can disagree. Missing or
 * unreadable data ends in a fallback text or an empty optional.
 */
#include "calendar_visuals.h"

#include "core/models/iso_date_time.h"
#include "core/theme/status_colors.h"

#include <QRegularExpression>

namespace calendar_visuals {

namespace {

/// The first of the two members that is present and not blank; none otherwise.
std::optional<QString> firstText(const Json &item, std::string_view first, std::string_view second)
{
    // A blank first member gives way to the second: title "  " with name "Visita" gives "Visita".
    // The text comes back untrimmed.
    for (const std::string_view key : {first, second}) {
        const std::optional<QString> text = json::optionalTextOf(item, key);
        if (text && !text->trimmed().isEmpty())
            return text;
    }
    return std::nullopt;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString clockText(const QDateTime &start)
{
    return twoDigits(start.time().hour()) + QLatin1Char(':') + twoDigits(start.time().minute());
}

} // namespace

CalendarTone calendarTypeTone(const QString &kind)
{
    const QString k = kind.trimmed().toLower();
    if (k == QLatin1String("task") || k == QLatin1String("tarea"))
        return {status_colors::green(), QStringLiteral("task_alt"), QStringLiteral("Tarea")};
    // The accented spelling is a `QStringLiteral` because `QLatin1String` would read the two UTF-8
    // bytes of "ó" as two characters and not match.
    if (k == QLatin1String("meeting") || k == QLatin1String("reunion") || k == QStringLiteral("reunión"))
        return {status_colors::amber(), QStringLiteral("groups"), QStringLiteral("Reunión")};
    if (k == QLatin1String("call") || k == QLatin1String("llamada"))
        return {status_colors::blue(), QStringLiteral("call"), QStringLiteral("Llamada")};
    if (k == QLatin1String("booking") || k == QLatin1String("cita") || k == QLatin1String("appointment"))
        return {QColor(QStringLiteral("#BF9DE8")), QStringLiteral("event_available"), QStringLiteral("Cita")};
    return {status_colors::blue(), QStringLiteral("calendar_month"), QStringLiteral("Evento")};
}

QString itemKind(const Json &item)
{
    for (const std::string_view key : {std::string_view("type"), std::string_view("event_type")}) {
        if (const std::optional<QString> kind = json::optionalTextOf(item, key))
            return *kind;
    }
    return QStringLiteral("event");
}

QString itemTitle(const Json &item)
{
    return firstText(item, "title", "name").value_or(QStringLiteral("Evento"));
}

std::optional<QDateTime> itemStart(const Json &item)
{
    const std::optional<QString> text = firstText(item, "start_at", "start");
    if (!text)
        return std::nullopt;
    // `firstText` trims only for its blank test, so outer spaces are still there to remove before
    // parsing.
    const std::optional<IsoDateTime> parsed = IsoDateTime::parse(text->trimmed());
    if (!parsed)
        return std::nullopt;
    return parsed->wallClock();
}

std::optional<CalendarRecordLink> recordLink(const Json &item)
{
    const QStringList parts = json::textOf(item, "id").split(QLatin1Char(':'));
    // "task:12" splits into two parts; "12" gives one and "a:b:1" three, so neither is a link.
    if (parts.size() != 2)
        return std::nullopt;
    // Numbers of at most 18 digits fit in a `qint64`, so the conversion below cannot overflow. The
    // pattern also refuses signs and spaces, which `toLongLong` would accept, as in "task:+5".
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,18}")));
    if (!digits.match(parts[1]).hasMatch())
        return std::nullopt;
    const qint64 number = parts[1].toLongLong();
    // The pattern rules out negatives, so this turns away zeros such as "task:000".
    if (number <= 0)
        return std::nullopt;
    return CalendarRecordLink{parts[0], number};
}

CalendarUrgency calendarUrgency(const std::optional<QDateTime> &start, QDate today)
{
    if (!start)
        return {status_colors::red(), QStringLiteral("Sin fecha")};
    // Calendar days count, not hours: an item at 09:00 today is still "Hoy" at 18:00.
    const qint64 days = today.daysTo(start->date());
    if (days < 0)
        return {status_colors::red(), QStringLiteral("Vencido")};
    if (days == 0)
        return {status_colors::amber(), QStringLiteral("Hoy")};
    if (days == 1)
        return {status_colors::blue(), QStringLiteral("Mañana")};
    // Days 2 and 3 fall through to the last return; day 4 is the first "Programado".
    if (days > 3)
        return {status_colors::green(), QStringLiteral("Programado")};
    return {status_colors::blue(), QStringLiteral("Próximamente")};
}

QString formatCalendarDate(const std::optional<QDateTime> &start, QDate today)
{
    if (!start)
        return QStringLiteral("Fecha no disponible");
    const QDate day = start->date();
    if (day == today)
        return QStringLiteral("Hoy · ") + clockText(*start);
    // `addDays` crosses month ends: on 31 January, an item on 1 February is "Mañana".
    if (day == today.addDays(1))
        return QStringLiteral("Mañana · ") + clockText(*start);
    return twoDigits(day.day()) + QLatin1Char('/') + twoDigits(day.month()) + QStringLiteral(" · ") +
           clockText(*start);
}

} // namespace calendar_visuals
