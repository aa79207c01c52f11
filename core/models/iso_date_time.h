#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

/// A date or date-time read from ISO-8601 text, the one reader of the app.
///
/// Accepts the extended and basic forms ("2024-03-05T10:30:00", "20240305T103000"), a blank in
/// place of "T", minutes and seconds left out, a fraction of any length after "." or ",",
/// years of 4 to 6 digits with an optional sign, and a zone suffix "Z", "+hh", "+hhmm" or
/// "+hh:mm" (a blank before it allowed).
struct IsoDateTime {
    QDate date;
    QTime time;           ///< midnight when the text holds a date only
    int microsecond = 0;  ///< within the second
    bool hasTime = false;
    bool hasZone = false; ///< a zone suffix was written
    int offsetSeconds = 0;

    [[nodiscard]] static std::optional<IsoDateTime> parse(const QString &text);

    /// The instant: the written time in UTC when a zone was written, else local time.
    [[nodiscard]] QDateTime toDateTime() const;
    /// The wall-clock time as written, or in UTC when a zone was written.
    [[nodiscard]] QDateTime wallClock() const;

    /// The value of a date-time as the writer sees it: a local one as it stands, any other in
    /// UTC (with a zone).
    [[nodiscard]] static IsoDateTime of(const QDateTime &value);
    /// The one ISO-8601 writer of the app: extended form with milliseconds
    /// ("2024-03-05T10:30:00.000"), three more digits when the microseconds within the
    /// millisecond are not zero, and "Z" after a value with a zone (written in UTC).
    [[nodiscard]] QString text() const;
    /// `of(value).text()`; empty for an invalid value.
    [[nodiscard]] static QString write(const QDateTime &value);
};
