#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

/// Key-value storage encrypted at rest. Every operation fails with StorageException when the
/// facility itself fails; a value that cannot be decrypted is such a failure, never data.
class SecureStorage
{
public:
    virtual ~SecureStorage() = default;
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    [[nodiscard]] virtual QCoro::Task<> write(QString key, QString value) = 0;
    [[nodiscard]] virtual QCoro::Task<> remove(QString key) = 0;
    [[nodiscard]] virtual QCoro::Task<bool> contains(QString key) = 0;
};
