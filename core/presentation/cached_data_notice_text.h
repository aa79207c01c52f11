#pragma once

#include <QDateTime>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// The save time of a device copy as the notice writes it: local time, "dd/MM/yyyy HH:mm"
/// (the year as a plain number), or "sin fecha disponible" without one.
[[nodiscard]] QString cachedDataSavedWhen(const std::optional<QDateTime> &savedAt);
/// "Datos guardados · Última sincronización: " and the save time.
[[nodiscard]] QString cachedDataNoticeText(const std::optional<QDateTime> &savedAt);
/// What a screen reader says for the notice.
[[nodiscard]] QString cachedDataNoticeAccessibleLabel(const std::optional<QDateTime> &savedAt);

/// The notice's texts for QML (`CachedDataNotice`); an invalid or missing time counts as none.
class CachedDataNoticeTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QString text(const QVariant &savedAt) const;
    Q_INVOKABLE QString accessibleLabel(const QVariant &savedAt) const;

    [[nodiscard]] static std::optional<QDateTime> savedAtOf(const QVariant &savedAt);
};
