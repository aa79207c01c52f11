/*
 * Builds the Spanish texts that tell when saved data was last synchronised. QML passes a QVariant,
 * savedAtOf reduces it to a valid time or none, and both texts take their date from
 * cachedDataSavedWhen.
 */
#include "cached_data_notice_text.h"

QString cachedDataSavedWhen(const std::optional<QDateTime> &savedAt)
{
    if (!savedAt || !savedAt->isValid())
        return QStringLiteral("sin fecha disponible");
    const QDateTime local = savedAt->toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    // Day, month, hour and minute are padded to two digits: 5 March 2024 at 9:07 local time gives
    // 05/03/2024 09:07.
    return QStringLiteral("%1/%2/%3 %4:%5")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year())
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QString cachedDataNoticeText(const std::optional<QDateTime> &savedAt)
{
    return QStringLiteral("Datos guardados · Última sincronización: ") + cachedDataSavedWhen(savedAt);
}

QString cachedDataNoticeAccessibleLabel(const std::optional<QDateTime> &savedAt)
{
    return QStringLiteral("Datos guardados localmente. Última sincronización ") +
           cachedDataSavedWhen(savedAt) + QLatin1Char('.');
}

std::optional<QDateTime> CachedDataNoticeTexts::savedAtOf(const QVariant &savedAt)
{
    // Undefined or null from QML counts as no time, as does a type that cannot become a date.
    if (!savedAt.isValid() || savedAt.isNull() || !savedAt.canConvert<QDateTime>())
        return std::nullopt;
    const QDateTime time = savedAt.toDateTime();
    // A string passes canConvert even when it does not parse as a date, so the result is checked
    // too.
    return time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
}

QString CachedDataNoticeTexts::text(const QVariant &savedAt) const
{
    return cachedDataNoticeText(savedAtOf(savedAt));
}

QString CachedDataNoticeTexts::accessibleLabel(const QVariant &savedAt) const
{
    return cachedDataNoticeAccessibleLabel(savedAtOf(savedAt));
}
