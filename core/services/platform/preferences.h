#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

/// Plain key-value preferences (not for secrets). Failures are StorageException.
///
/// A value is read, and a change takes effect, when the call is made, not when its task ends:
/// reads and changes that come later see it, so changes apply in the order they were made
/// whatever the order in which their writes end.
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
