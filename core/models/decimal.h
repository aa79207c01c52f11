#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <compare>
#include <optional>

/// The decimal separator a view writes numbers and amounts with.
enum class DecimalSeparator { comma, point };

/// An exact decimal number: a 64-bit integer of units and the number of decimals they carry
/// (`units` / 10^`scale`), so sums of typed amounts never pick up binary rounding (−0.02 + 0.03
/// is 0.01). The units stay within ±(2^63 − 1) and the scale within 0 to `maxScale`; a result
/// outside that range is refused (none), never wrapped or rounded. Comparison is by value:
/// 1.5 equals 1.50, which still writes its two decimals.
class Decimal
{
public:
    /// Most decimals a value carries: 10^18 is the largest power of ten in 64 bits.
    static constexpr int maxScale = 18;

    /// Zero, without decimals.
    constexpr Decimal() = default;

    /// `units` / 10^`scale`; none when the scale is outside 0 to `maxScale` or the units are
    /// the one 64-bit value without a positive twin (−2^63).
    [[nodiscard]] static std::optional<Decimal> fromUnits(qint64 units, int scale);

    /// Reads a number as a person types it: an optional "+" or "-", decimal digits 0 to 9 with
    /// at most one decimal mark, either "," or "." (there is no grouping of thousands, so
    /// "1.234" is one point two three four and "1.234,5" is refused), digits on at least one
    /// side of the mark; blanks around it are ignored. Anything else is refused: empty text,
    /// exponents ("1e3"), "inf" and "nan", inner blanks, other characters, and values that do
    /// not fit exactly (more significant decimals than `maxScale`, or too large). Trailing
    /// zeros are kept ("2,50" has two decimals) unless dropping them is what lets it fit.
    [[nodiscard]] static std::optional<Decimal> parse(QStringView text);

    [[nodiscard]] qint64 units() const { return m_units; }
    [[nodiscard]] int scale() const { return m_scale; }
    [[nodiscard]] bool isZero() const { return m_units == 0; }
    [[nodiscard]] bool isNegative() const { return m_units < 0; }

    /// The exact sum or difference, with the larger of both scales; none when it does not fit.
    [[nodiscard]] std::optional<Decimal> plus(const Decimal &other) const;
    [[nodiscard]] std::optional<Decimal> minus(const Decimal &other) const;
    /// Always fits: the units range is symmetric.
    [[nodiscard]] Decimal negated() const { return Decimal(-m_units, m_scale); }

    /// The same value written with `scale` decimals; none when that would drop a non-zero
    /// digit or does not fit.
    [[nodiscard]] std::optional<Decimal> withScale(int scale) const;

    /// Plain decimal text: a leading "-" when negative, no grouping, exactly `scale` decimals
    /// after the separator (none without decimals). "-0.02" + "0.03" writes "0.01".
    [[nodiscard]] QString toString(DecimalSeparator separator = DecimalSeparator::point) const;

    friend std::strong_ordering operator<=>(const Decimal &a, const Decimal &b);
    friend bool operator==(const Decimal &a, const Decimal &b) { return (a <=> b) == 0; }

private:
    constexpr Decimal(qint64 units, int scale) : m_units(units), m_scale(scale) {}

    qint64 m_units = 0;
    int m_scale = 0;
};
