#pragma once

#include "master_key_provider.h"
#include "secure_storage.h"

#include <memory>

/// Secure storage as one file per key, each sealed with XChaCha20-Poly1305 under the master
/// key and written atomically. The key name is bound into the seal, so a file moved to another
/// name does not open.
class EncryptedFileStorage : public SecureStorage
{
public:
    EncryptedFileStorage(QString directory, std::shared_ptr<MasterKeyProvider> keys);

    [[nodiscard]] QCoro::Task<std::optional<QString>> read(QString key) override;
    [[nodiscard]] QCoro::Task<> write(QString key, QString value) override;
    [[nodiscard]] QCoro::Task<> remove(QString key) override;
    [[nodiscard]] QCoro::Task<bool> contains(QString key) override;
    [[nodiscard]] QCoro::Task<std::optional<QByteArray>> readUtf8(QString key) override;
    [[nodiscard]] QCoro::Task<> writeUtf8(QString key, QByteArray value) override;

    /// The file that holds a key's value.
    [[nodiscard]] QString filePath(const QString &key) const;

private:
    QString m_directory;
    std::shared_ptr<MasterKeyProvider> m_keys;
};
