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
};
