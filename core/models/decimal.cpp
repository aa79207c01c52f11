/*
 * Does decimal arithmetic on whole numbers: two values are brought to one scale by a power of ten,
 * then added or compared as 64-bit integers. `scaledUp` does that step for `plus`, `withScale` and
 * the comparison, and answers none where the product does not fit. No path that builds a value
 * lets its units become −2^63, which is why `negated`, `toString` and the sign change in `parse`
 * can negate without a check.
 */
#include "decimal.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

// The index is the number of decimals: entry 0 is 1, entry 18 is 10^18. Filled at compile time, so
// a larger `maxScale` would overflow and fail to build.
constexpr std::array<qint64, Decimal::maxScale + 1> powersOfTen = [] {
    std::array<qint64, Decimal::maxScale + 1> powers{1};
    for (std::size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 10;
    return powers;
}();

// The units range is symmetric, so negating never overflows.
bool fits(qint64 units)
{
    return units != std::numeric_limits<qint64>::min();
}

// `decimals` must lie within 0 to `maxScale`, as it indexes the table unchecked; callers pass the
// difference of two valid scales.
std::optional<qint64> scaledUp(qint64 units, int decimals)
{
    qint64 result = 0;
    if (__builtin_mul_overflow(units, powersOfTen[std::size_t(decimals)], &result) || !fits(result))
        return std::nullopt;
    return result;
}

// ASCII digits only. `QChar::isDigit` also accepts digits of other scripts, for which the
// subtraction of '0' in `parse` would give wrong values.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

std::optional<Decimal> Decimal::fromUnits(qint64 units, int scale)
{
    if (scale < 0 || scale > maxScale || !fits(units))
        return std::nullopt;
    return Decimal(units, scale);
}

std::optional<Decimal> Decimal::parse(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    qsizetype start = 0;
    bool negative = false;
    if (!trimmed.isEmpty() && (trimmed.front() == QLatin1Char('+') || trimmed.front() == QLatin1Char('-'))) {
        negative = trimmed.front() == QLatin1Char('-');
        start = 1;
    }
    const QStringView body = trimmed.mid(start);
    qsizetype mark = -1;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (isDigit(c))
            continue;
        if ((c == QLatin1Char(',') || c == QLatin1Char('.')) && mark < 0) {
            mark = i;
            continue;
        }
        return std::nullopt;
    }
    QStringView whole = mark < 0 ? body : body.left(mark);
    QStringView fraction = mark < 0 ? QStringView() : body.mid(mark + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // Zeros at the end add no value: drop them only when the decimals would not fit otherwise.
    while (fraction.size() > maxScale && fraction.back() == QLatin1Char('0'))
        fraction.chop(1);
    if (fraction.size() > maxScale)
        return std::nullopt;

    qint64 units = 0;
    // Both parts run into one integer: "2,50" goes 2, 25, 250 and keeps scale 2. The sign is
    // applied at the end, so the size stops at 2^63 − 1 for either sign.
    for (const QStringView part : {whole, fraction}) {
        for (const QChar c : part) {
            if (__builtin_mul_overflow(units, qint64(10), &units) ||
                __builtin_add_overflow(units, qint64(c.unicode() - '0'), &units))
                return std::nullopt;
        }
    }
    return Decimal(negative ? -units : units, int(fraction.size()));
}

std::optional<Decimal> Decimal::plus(const Decimal &other) const
{
    const int scale = std::max(m_scale, other.m_scale);
    const auto a = scaledUp(m_units, scale - m_scale);
    const auto b = scaledUp(other.m_units, scale - other.m_scale);
    qint64 sum = 0;
    // −0.02 + 0.003 becomes −20 + 3 at scale 3, so −0.017. A large operand that cannot take the
    // finer scale gives none, even when the other one is zero.
    if (!a || !b || __builtin_add_overflow(*a, *b, &sum) || !fits(sum))
        return std::nullopt;
    return Decimal(sum, scale);
}

std::optional<Decimal> Decimal::minus(const Decimal &other) const
{
    return plus(other.negated());
}

std::optional<Decimal> Decimal::withScale(int scale) const
{
    if (scale < 0 || scale > maxScale)
        return std::nullopt;
    if (scale >= m_scale) {
        const auto units = scaledUp(m_units, scale - m_scale);
        return units ? std::optional<Decimal>(Decimal(*units, scale)) : std::nullopt;
    }
    // Fewer decimals are allowed only if the dropped digits are zeros: 1.50 to one decimal is 150
    // / 10 = 15, while 1.55 leaves a remainder of 5 and is refused.
    const qint64 divisor = powersOfTen[std::size_t(m_scale - scale)];
    if (m_units % divisor != 0)
        return std::nullopt;
    return Decimal(m_units / divisor, scale);
}

QString Decimal::toString(DecimalSeparator separator) const
{
    QString digits = QString::number(m_units < 0 ? -m_units : m_units);
    // Leaves at least one digit before the separator: 5 units at scale 2 are padded to "005" and
    // written "0.05".
    if (digits.size() <= m_scale)
        digits.prepend(QString(m_scale + 1 - digits.size(), QLatin1Char('0')));
    if (m_scale > 0)
        digits.insert(digits.size() - m_scale,
                      separator == DecimalSeparator::comma ? QLatin1Char(',') : QLatin1Char('.'));
    return m_units < 0 ? QLatin1Char('-') + digits : digits;
}

std::strong_ordering operator<=>(const Decimal &a, const Decimal &b)
{
    if (a.m_scale == b.m_scale)
        return a.m_units <=> b.m_units;
    const bool aFiner = a.m_scale > b.m_scale;
    const Decimal &coarse = aFiner ? b : a;
    const Decimal &fine = aFiner ? a : b;
    const auto scaled = scaledUp(coarse.m_units, fine.m_scale - coarse.m_scale);
    // Too large to write with the finer scale: larger in size than any value that has it.
    const std::strong_ordering coarseToFine =
        scaled ? *scaled <=> fine.m_units
               : (coarse.m_units > 0 ? std::strong_ordering::greater : std::strong_ordering::less);
    // `coarseToFine` compares the coarse value with the fine one, so it is reversed when `a` is
    // the fine one: for 1.55 and 1.5, 150 against 155 says less, and the answer is greater.
    return aFiner ? 0 <=> coarseToFine : coarseToFine;
}
