/*
 * Turns budget codes, amounts and quantities into what the screens show, with no state beyond a
 * constant label table. Labels are looked up by the exact lower-cased code, while colours go by
 * parts of it, so a code without a label of its own can still get a colour. The pill functions
 * look at the local outbox state first and fall back on the plain status.
 */
#include "budget_texts.h"

#include "core/presentation/money_text.h"
#include "core/presentation/ui_text.h"
#include "core/theme/status_colors.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <initializer_list>

namespace budget_texts {

QString statusLabel(const QString &code)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("pendiente_sincronizacion"), QStringLiteral("Pendiente de envío")},
        {QStringLiteral("draft"), QStringLiteral("Borrador")},
        {QStringLiteral("sent"), QStringLiteral("Enviado")},
        {QStringLiteral("accepted"), QStringLiteral("Aceptado")},
        {QStringLiteral("rejected"), QStringLiteral("Rechazado")},
        {QStringLiteral("cancelled"), QStringLiteral("Cancelado")},
        {QStringLiteral("converted"), QStringLiteral("Convertido")},
    };
    const QString lower = code.toLower();
    if (const auto found = labels.constFind(lower); found != labels.cend())
        return *found;
    if (code.trimmed().isEmpty())
        return QStringLiteral("Borrador");
    return UiText::status(code);
}

QColor statusColor(const QString &code)
{
    const QString c = code.toLower();
    const auto holds = [&c](std::initializer_list<const char *> parts) {
        return std::any_of(parts.begin(), parts.end(), [&c](const char *part) { return c.contains(QLatin1String(part)); });
    };
    if (holds({"pendiente_sincronizacion"}))
        return status_colors::amber();
    if (holds({"accept", "aprob"}))
        return status_colors::green();
    // Parts cover variants of a code: "cancelled" and "cancelado" both contain "cancel". The first
    // group that matches wins.
    if (holds({"reject", "cancel", "expir"}))
        return status_colors::red();
    if (holds({"send", "envi"}))
        return status_colors::amber();
    return status_colors::blue();
}

QString pillLabel(const Budget &budget)
{
    if (budget.localState)
        return budget.localState->requiresReview ? QStringLiteral("Revisión necesaria")
                                                 : QStringLiteral("Pendiente de envío");
    return statusLabel(budget.status);
}

QColor pillColor(const Budget &budget)
{
    if (budget.localState && budget.localState->requiresReview)
        return status_colors::red();
    return statusColor(budget.status);
}

QString money(double amount, const QString &currency)
{
    return moneyText(amount, currency, DecimalSeparator::comma);
}

QString quantity(double value)
{
    // Gives the shortest text that reads back as the same double: 2.5 stays "2.5" and 3 becomes
    // "3", then "3.0". Exponents such as "1e+20" get no suffix, nor do "nan" and "inf", which the
    // 'n' test catches.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

bool hasStatus(const Budget &budget, const QString &code)
{
    // Only the budget's side is lower-cased, so `code` must be passed in lower case.
    return budget.status.toLower() == code;
}

} // namespace budget_texts
