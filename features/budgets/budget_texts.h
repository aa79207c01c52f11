#pragma once

#include "core/services/budget.h"

#include <QColor>
#include <QString>

/// How budgets read on screen: status labels and colours, amounts, days and quantities.
namespace budget_texts {

/// "Pendiente de envío", "Borrador" … on the lower-cased code; any other code as the generic
/// status label; "Borrador" when blank.
[[nodiscard]] QString statusLabel(const QString &code);
/// By substrings of the lower-cased code: pending amber, accepted green, rejected, cancelled or
/// expired red, sent amber, anything else blue.
[[nodiscard]] QColor statusColor(const QString &code);
/// The pill of a budget: "Revisión necesaria" in red for a queued one held for review, else the
/// status label and colour.
[[nodiscard]] QString pillLabel(const Budget &budget);
[[nodiscard]] QColor pillColor(const Budget &budget);
/// The amount with two decimals and a decimal comma, a blank and the budget's currency.
[[nodiscard]] QString money(double amount, const QString &currency);
/// A quantity in its plain decimal form, a whole one with ".0" (3.0, 2.5).
[[nodiscard]] QString quantity(double value);
/// Whether the lower-cased status is `code`.
[[nodiscard]] bool hasStatus(const Budget &budget, const QString &code);

} // namespace budget_texts
