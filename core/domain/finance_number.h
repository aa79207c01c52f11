#pragma once

#include <QString>

#include <optional>

/// How the finance editors write and read numbers typed into their fields.
namespace finance_number {

/// A whole value as that integer without decimals (3.0 → "3", −2.0 → "-2", also beyond 64
/// bits); any other value in the shortest decimal text with a point that reads back as the
/// same number (0.1 → "0.1"). An infinite or NaN value gives an empty text.
[[nodiscard]] QString text(double value);

/// The strict decimal reading of a text (blanks around allowed, no exponents, no "inf" or
/// "nan", no overflow); none when it does not parse.
[[nodiscard]] std::optional<double> parse(const QString &text);

/// A typed number: every "," counts as the decimal point; `fallback` when it does not parse.
[[nodiscard]] double readTyped(const QString &text, double fallback);

} // namespace finance_number
