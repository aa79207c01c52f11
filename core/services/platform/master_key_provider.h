#pragma once

#include <QByteArray>

#include <qcoro/qcorotask.h>

/// Supplies the 32-byte key that encrypts the secure storage's files.
class MasterKeyProvider
{
public:
    virtual ~MasterKeyProvider() = default;
    /// The key, created on first use. Fails with StorageException when no key store is reachable.
    [[nodiscard]] virtual QCoro::Task<QByteArray> masterKey() = 0;
};
