#include "encrypted_file_storage.h"

#include "storage_exception.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <sodium.h>

namespace {

constexpr char magic[] = "VSS1";
constexpr qsizetype magicSize = 4;
constexpr qsizetype nonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr qsizetype tagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;

QByteArray associatedData(const QString &key)
{
    return QByteArray(magic, magicSize) + key.toUtf8();
}

StorageException readFailure()
{
    return StorageException(QStringLiteral("No se pudo leer el almacenamiento seguro del dispositivo."));
}

StorageException writeFailure()
{
    return StorageException(QStringLiteral("No se pudo escribir en el almacenamiento seguro del dispositivo."));
}

void ensureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw readFailure();
}

} // namespace

EncryptedFileStorage::EncryptedFileStorage(QString directory, std::shared_ptr<MasterKeyProvider> keys)
    : m_directory(std::move(directory)), m_keys(std::move(keys))
{
}

QString EncryptedFileStorage::filePath(const QString &key) const
{
    // Key texts may hold any character; the file name is their digest.
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex();
    return m_directory + QLatin1Char('/') + QString::fromLatin1(digest) + QStringLiteral(".vss");
}

QCoro::Task<std::optional<QString>> EncryptedFileStorage::read(QString key)
{
    ensureSodium();
    QFile file(filePath(key));
    if (!file.exists())
        co_return std::nullopt;
    const QByteArray masterKey = co_await m_keys->masterKey();
    if (!file.open(QIODevice::ReadOnly))
        throw readFailure();
    const QByteArray sealed = file.readAll();
    file.close();
    if (sealed.size() < magicSize + nonceSize + tagSize || !sealed.startsWith(QByteArray(magic, magicSize)))
        throw readFailure();

    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData() + magicSize);
    const auto *cipher = nonce + nonceSize;
    const qsizetype cipherSize = sealed.size() - magicSize - nonceSize;
    QByteArray plain(cipherSize - tagSize, Qt::Uninitialized);
    unsigned long long plainSize = 0;
    const QByteArray ad = associatedData(key);
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char *>(plain.data()), &plainSize, nullptr, cipher,
            static_cast<unsigned long long>(cipherSize), reinterpret_cast<const unsigned char *>(ad.constData()),
            static_cast<unsigned long long>(ad.size()), nonce,
            reinterpret_cast<const unsigned char *>(masterKey.constData())) != 0)
        throw readFailure();
    plain.truncate(qsizetype(plainSize));
    QString value = QString::fromUtf8(plain);
    sodium_memzero(plain.data(), size_t(plain.size()));
    co_return value;
}

QCoro::Task<> EncryptedFileStorage::write(QString key, QString value)
{
    ensureSodium();
    const QByteArray masterKey = co_await m_keys->masterKey();
    if (!QDir().mkpath(m_directory))
        throw writeFailure();
    QFile::setPermissions(m_directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QByteArray plain = value.toUtf8();
    QByteArray sealed(magicSize + nonceSize + plain.size() + tagSize, Qt::Uninitialized);
    memcpy(sealed.data(), magic, magicSize);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data() + magicSize);
    randombytes_buf(nonce, size_t(nonceSize));
    unsigned long long cipherSize = 0;
    const QByteArray ad = associatedData(key);
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + nonceSize, &cipherSize, reinterpret_cast<const unsigned char *>(plain.constData()),
        static_cast<unsigned long long>(plain.size()), reinterpret_cast<const unsigned char *>(ad.constData()),
        static_cast<unsigned long long>(ad.size()), nullptr, nonce,
        reinterpret_cast<const unsigned char *>(masterKey.constData()));
    sodium_memzero(plain.data(), size_t(plain.size()));

    // Written beside the old value and renamed over it: a crash leaves the old or the new one.
    QSaveFile file(filePath(key));
    if (!file.open(QIODevice::WriteOnly))
        throw writeFailure();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (file.write(sealed) != sealed.size() || !file.commit())
        throw writeFailure();
}

QCoro::Task<> EncryptedFileStorage::remove(QString key)
{
    QFile file(filePath(key));
    if (file.exists() && !file.remove())
        throw StorageException(QStringLiteral("No se pudo borrar del almacenamiento seguro del dispositivo."));
    co_return;
}

QCoro::Task<bool> EncryptedFileStorage::contains(QString key)
{
    co_return QFile::exists(filePath(key));
}
