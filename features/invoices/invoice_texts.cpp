/*
 * Turns invoice codes, dates and amounts into the Spanish texts and badge colour shown on screen.
 * The functions keep no state; the label functions lower-case the code before comparing, so
 * "DRAFT" and "draft" read the same.
 */
#include "invoice_texts.h"

#include "core/presentation/money_text.h"
#include "core/presentation/ui_text.h"
#include "core/theme/status_colors.h"

namespace invoice_texts {

QString statusLabel(const QString &status)
{
    const QString code = status.toLower();
    if (code == QLatin1String("draft"))
        return QStringLiteral("Borrador");
    if (code == QLatin1String("test"))
        return QStringLiteral("Prueba");
    // Fallback for every other status, an empty one included, not just for issued invoices.
    return QStringLiteral("Emitida");
}

QString fiscalStatusLabel(const QString &code)
{
    const QString c = code.toLower();
    if (c == QLatin1String("draft"))
        return QStringLiteral("Fiscal: pendiente");
    if (c == QLatin1String("ready"))
        return QStringLiteral("Fiscal: preparado");
    if (c == QLatin1String("queued") || c == QLatin1String("sending"))
        return QStringLiteral("Fiscal: enviando");
    if (c == QLatin1String("accepted") || c == QLatin1String("accepted_with_warnings"))
        return QStringLiteral("Fiscal: aceptada");
    if (c == QLatin1String("rejected") || c == QLatin1String("failed"))
        return QStringLiteral("Fiscal: requiere revisión");
    // Codes without a text of their own go to the shared lookup as received, not lower-cased.
    return QStringLiteral("Fiscal: ") + UiText::value(QStringLiteral("verifactu_status"), Json(json::ss(code)));
}

QColor statusColor(const FiscalInvoice &invoice)
{
    // Tested before the draft state, so a draft with a fiscal issue shows red, not amber.
    if (invoice.hasFiscalIssue())
        return status_colors::red();
    return invoice.isDraft() ? status_colors::amber() : status_colors::green();
}

QString dateLabel(const std::optional<QDateTime> &date)
{
    return date ? dayText(*date) : QStringLiteral("Sin fecha");
}

QString money(double amount, const QString &currency)
{
    return moneyText(amount, currency, DecimalSeparator::comma);
}

} // namespace invoice_texts
