#pragma once

#include "master_key_provider.h"

#include <QString>

/// Keeps the storage key in the operating system's key store. Never falls back to storing
/// the key in the clear.
class KeychainMasterKey : public MasterKeyProvider
{
public:
    explicit KeychainMasterKey(QString service = QStringLiteral("Vantelia"),
                               QString entry = QStringLiteral("secure-storage-master-key"));
    ~KeychainMasterKey() override;

    [[nodiscard]] QCoro::Task<QByteArray> masterKey() override;

private:
    QCoro::Task<QByteArray> readOrCreate();

    QString m_service;
    QString m_entry;
    QByteArray m_key;
    bool m_busy = false;
};
