#pragma once

#include "core/services/platform/secure_storage.h"

#include <QMap>
#include <QSet>

#include <chrono>

namespace test_support {

/// Secure storage in memory that can fail or be slow on demand.
class MemorySecureStorage : public SecureStorage
{
public:
    [[nodiscard]] QCoro::Task<std::optional<QString>> read(QString key) override;
    [[nodiscard]] QCoro::Task<> write(QString key, QString value) override;
    [[nodiscard]] QCoro::Task<> remove(QString key) override;
    [[nodiscard]] QCoro::Task<bool> contains(QString key) override;

    QMap<QString, QString> values;
    bool failReads = false;
    bool failWrites = false;
    bool failRemoves = false;
    QSet<QString> failingKeys;           ///< every operation on these keys fails
    std::chrono::milliseconds delay{0};  ///< each operation waits this long before acting
    int writeCount = 0;

private:
    QCoro::Task<> pause();
    void check(bool fail, const QString &key) const;
};

} // namespace test_support
