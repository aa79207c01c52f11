#pragma once

#include "core/domain/invoice.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

/// How invoices read on screen: status and fiscal labels, the status colour, days and amounts.
namespace invoice_texts {

/// "Borrador", "Prueba" or "Emitida" on the lower-cased status.
[[nodiscard]] QString statusLabel(const QString &status);
/// "Fiscal: …" on the lower-cased reporting state.
[[nodiscard]] QString fiscalStatusLabel(const QString &code);
/// Red with a fiscal issue, else amber for a draft, else green.
[[nodiscard]] QColor statusColor(const FiscalInvoice &invoice);
/// "05/03/2024" in the date-time's own time spec; "Sin fecha" without one.
[[nodiscard]] QString dateLabel(const std::optional<QDateTime> &date);
/// The amount with two decimals, a decimal comma, a blank and the currency.
[[nodiscard]] QString money(double amount, const QString &currency);

} // namespace invoice_texts
