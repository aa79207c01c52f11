#pragma once

#include <QByteArray>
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

    /// The same value as UTF-8 bytes, for large values a caller already holds as UTF-8 (a
    /// storage that seals bytes skips the round trip through UTF-16).
    [[nodiscard]] virtual QCoro::Task<std::optional<QByteArray>> readUtf8(QString key);
    [[nodiscard]] virtual QCoro::Task<> writeUtf8(QString key, QByteArray value);
};
