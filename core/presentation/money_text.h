#pragma once

#include "core/models/decimal.h"

#include <QDateTime>
#include <QString>

/// The app's one money text: the amount with exactly two decimals (rounded on the exact
/// double value, so 2.675 gives 2.67), a leading minus for negative amounts, no grouping of
/// thousands, the view's decimal separator, a blank and the currency code. An amount that
/// rounds to zero is written without a minus.
[[nodiscard]] QString moneyText(double amount, const QString &currency, DecimalSeparator separator);

/// The dashboards' amounts: euros with a decimal comma.
[[nodiscard]] inline QString dashboardMoney(double amount)
{
    return moneyText(amount, QStringLiteral("EUR"), DecimalSeparator::comma);
}

/// A day as "dd/MM/yyyy", read in the date-time's own time spec (a UTC value gives its UTC day).
[[nodiscard]] QString dayText(const QDateTime &value);
