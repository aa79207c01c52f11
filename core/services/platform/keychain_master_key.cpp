#include "keychain_master_key.h"

#include "storage_exception.h"

#include <qt6keychain/keychain.h>
#include <sodium.h>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

namespace {

constexpr int keySize = 32;

StorageException unreachable()
{
    return StorageException(QStringLiteral(
        "No se pudo acceder al almacén seguro del sistema. Sin él la sesión no puede guardarse en este dispositivo."));
}

} // namespace

KeychainMasterKey::KeychainMasterKey(QString service, QString entry)
    : m_service(std::move(service)), m_entry(std::move(entry))
{
}

KeychainMasterKey::~KeychainMasterKey()
{
    if (!m_key.isEmpty())
        sodium_memzero(m_key.data(), size_t(m_key.size()));
}

QCoro::Task<QByteArray> KeychainMasterKey::masterKey()
{
    // One look-up at a time: two first uses must not both create a key.
    while (m_busy)
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    // Returned as copies: QCoro moves out of an lvalue given to co_return.
    if (!m_key.isEmpty())
        co_return QByteArray(m_key);
    m_busy = true;
    try {
        m_key = co_await readOrCreate();
    } catch (...) {
        m_busy = false;
        throw;
    }
    m_busy = false;
    co_return QByteArray(m_key);
}

QCoro::Task<QByteArray> KeychainMasterKey::readOrCreate()
{
    {
        QKeychain::ReadPasswordJob job(m_service);
        job.setAutoDelete(false);
        job.setInsecureFallback(false);
        job.setKey(m_entry);
        job.start();
        co_await qCoro(&job, &QKeychain::Job::finished);
        if (job.error() == QKeychain::NoError) {
            const QByteArray key = job.binaryData();
            if (key.size() != keySize)
                throw unreachable();
            co_return key;
        }
        if (job.error() != QKeychain::EntryNotFound)
            throw unreachable();
    }

    // Only a key store that answered "no such entry" gets a new key: any other failure could
    // hide an existing key, and a new one would make every stored value unreadable.
    QByteArray key(keySize, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    QKeychain::WritePasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(m_entry);
    job.setBinaryData(key);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    if (job.error() != QKeychain::NoError)
        throw unreachable();
    co_return key;
}
