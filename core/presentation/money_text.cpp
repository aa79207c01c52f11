#include "money_text.h"

QString moneyText(double amount, const QString &currency, DecimalSeparator separator)
{
    // QString::number is locale-free: always a point and never any grouping.
    QString text = QString::number(amount, 'f', 2);
    // Drift such as 0.3 - 0.1 - 0.2 rounds to zero: no "-0,00".
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    if (separator == DecimalSeparator::comma)
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text + QLatin1Char(' ') + currency;
}

QString dayText(const QDateTime &value)
{
    return value.date().toString(QStringLiteral("dd/MM/yyyy"));
}
