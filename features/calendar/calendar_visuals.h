#pragma once

#include "core/models/json.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

/// How an agenda item's kind looks: its colour, icon (a name `AppIcon` draws) and label.
struct CalendarTone
{
    QColor color;
    QString icon;
    QString label;
    bool operator==(const CalendarTone &) const = default;
};

/// How soon an agenda item is: its colour and label.
struct CalendarUrgency
{
    QColor color;
    QString label;
    bool operator==(const CalendarUrgency &) const = default;
};

/// The record an agenda item opens: the kind part of its id and the number after the ":".
struct CalendarRecordLink
{
    QString kind;
    qint64 number = 0;
    bool operator==(const CalendarRecordLink &) const = default;
};

namespace calendar_visuals {

/// The kind's look, on the kind trimmed and lower-cased; every unknown kind is an "Evento".
[[nodiscard]] CalendarTone calendarTypeTone(const QString &kind);
/// The item's kind: "type", else "event_type", else "event".
[[nodiscard]] QString itemKind(const Json &item);
/// The item's title: "title", else "name", else "Evento".
[[nodiscard]] QString itemTitle(const Json &item);
/// The item's start ("start_at", else "start") as written: a value with a zone in UTC, else
/// as the wall-clock time written; none when it does not read as an ISO-8601 date-time.
[[nodiscard]] std::optional<QDateTime> itemStart(const Json &item);
/// The record an item opens: only an id with exactly one ":" and a whole number above 0 after it.
[[nodiscard]] std::optional<CalendarRecordLink> recordLink(const Json &item);

/// "Sin fecha", "Vencido", "Hoy", "Mañana", "Próximamente" (two or three days) or "Programado".
[[nodiscard]] CalendarUrgency calendarUrgency(const std::optional<QDateTime> &start, QDate today);
/// "Hoy · HH:mm", "Mañana · HH:mm", "dd/MM · HH:mm", or "Fecha no disponible".
[[nodiscard]] QString formatCalendarDate(const std::optional<QDateTime> &start, QDate today);

} // namespace calendar_visuals
