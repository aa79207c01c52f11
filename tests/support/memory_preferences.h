#pragma once

#include "core/services/platform/preferences.h"

#include <QMap>
#include <QVariant>

#include <chrono>

namespace test_support {

/// Preferences in memory that can fail or be slow on demand. As the device's preferences, they
/// read and change at the call; `delay` only holds the task back.
class MemoryPreferences : public Preferences
{
public:
    [[nodiscard]] QCoro::Task<std::optional<QString>> getString(QString key) override;
    [[nodiscard]] QCoro::Task<> setString(QString key, QString value) override;
    [[nodiscard]] QCoro::Task<std::optional<qint64>> getInt(QString key) override;
    [[nodiscard]] QCoro::Task<> setInt(QString key, qint64 value) override;
    [[nodiscard]] QCoro::Task<> remove(QString key) override;
    [[nodiscard]] QCoro::Task<bool> containsKey(QString key) override;

    QMap<QString, QVariant> values;
    bool failReads = false;
    bool failWrites = false;
    std::chrono::milliseconds delay{0};
    int writeCount = 0;

private:
    QCoro::Task<> pause();
    void check(bool fail) const;
};

} // namespace test_support
