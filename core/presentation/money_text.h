#pragma once

#include "core/models/decimal.h"

#include <QString>

/// The app's one money text: the amount with exactly two decimals (rounded on the exact
/// double value, so 2.675 gives 2.67), a leading minus for negative amounts, no grouping of
/// thousands, the view's decimal separator, a blank and the currency code.
[[nodiscard]] QString moneyText(double amount, const QString &currency, DecimalSeparator separator);
