#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

/// Plain key-value preferences (not for secrets). Failures are StorageException.
class Preferences
{
public:
    virtual ~Preferences() = default;
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> getString(QString key) = 0;
    [[nodiscard]] virtual QCoro::Task<> setString(QString key, QString value) = 0;
    [[nodiscard]] virtual QCoro::Task<std::optional<qint64>> getInt(QString key) = 0;
    [[nodiscard]] virtual QCoro::Task<> setInt(QString key, qint64 value) = 0;
    [[nodiscard]] virtual QCoro::Task<> remove(QString key) = 0;
    [[nodiscard]] virtual QCoro::Task<bool> containsKey(QString key) = 0;
};
