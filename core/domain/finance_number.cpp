#include "finance_number.h"

#include "core/models/decimal.h"

#include <charconv>
#include <cmath>

namespace finance_number {

QString text(double value)
{
    if (!std::isfinite(value))
        return QString();
    if (value == 0)
        value = 0; // no "-0"
    // Fixed notation without a precision is the shortest text that reads back the same; a
    // whole value has no fraction to write, however large it is.
    char buffer[400];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (written.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, int(written.ptr - buffer));
}

std::optional<double> parse(const QString &text)
{
    const std::optional<Decimal> parsed = Decimal::parse(text);
    if (!parsed)
        return std::nullopt;
    // The decimal's own text converts to the nearest double.
    return parsed->toString().toDouble();
}

double readTyped(const QString &text, double fallback)
{
    QString pointed = text;
    pointed.replace(QLatin1Char(','), QLatin1Char('.'));
    return parse(pointed).value_or(fallback);
}

} // namespace finance_number
