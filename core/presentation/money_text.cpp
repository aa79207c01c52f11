#include "money_text.h"

QString moneyText(double amount, const QString &currency, DecimalSeparator separator)
{
    // QString::number is locale-free: always a point and never any grouping.
    QString text = QString::number(amount, 'f', 2);
    if (separator == DecimalSeparator::comma)
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text + QLatin1Char(' ') + currency;
}
