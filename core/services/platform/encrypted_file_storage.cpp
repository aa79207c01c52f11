/*
 * Stores each value in its own encrypted file, named by a digest of its key and sealed with
 * XChaCha20-Poly1305 under a master key from the provider. Text calls convert to UTF-8 and pass
 * through the byte versions, which fetch the master key and then hand the file work to a single
 * worker thread. The worker functions report failure by their return value, and the awaiting
 * coroutine turns that into a `StorageException`. A sealed file is laid out as marker, nonce, then
 * ciphertext with its tag.
 */
#include "encrypted_file_storage.h"

#include "owner_only_files.h"
#include "storage_exception.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <sodium.h>

namespace {

constexpr char magic[] = "VSS1";
// Leaves out the terminating zero of the literal, for which `sizeof(magic)` would give 5.
constexpr qsizetype magicSize = 4;
constexpr qsizetype nonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr qsizetype tagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;

// Authenticated with the value but not stored in the file. Opening must supply the same marker and
// key text, so a file copied to the name of another key fails its tag check.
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
    // `sodium_init` returns 1 when the library was already initialised, so only a negative result
    // is a failure. The outcome is kept for the life of the process and a failure is not retried.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw readFailure();
}

// One worker thread for every value: work runs in the order it was asked for, so a read that
// follows a write sees it, and two writes of one key end with the later one.
QThreadPool &storageThread()
{
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(1);
        return created;
    }();
    return *pool;
}

// Both run on the storage thread: they touch only what they are handed.
std::optional<QByteArray> openSealed(const QString &path, const QString &key, const QByteArray &masterKey)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray sealed = file.readAll();
    file.close();
    // The smallest valid file, that of an empty value, is 4 + 24 + 16 = 44 bytes. Checking this
    // first keeps the pointers and sizes below within the data.
    if (sealed.size() < magicSize + nonceSize + tagSize || !sealed.startsWith(QByteArray(magic, magicSize)))
        return std::nullopt;

    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData() + magicSize);
    const auto *cipher = nonce + nonceSize;
    // The tag is counted here because libsodium expects it at the end of the ciphertext. A file of
    // 144 bytes gives 144 - 4 - 24 = 116, and 116 - 16 = 100 bytes of plain value.
    const qsizetype cipherSize = sealed.size() - magicSize - nonceSize;
    QByteArray plain(cipherSize - tagSize, Qt::Uninitialized);
    unsigned long long plainSize = 0;
    const QByteArray ad = associatedData(key);
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char *>(plain.data()), &plainSize, nullptr, cipher,
            static_cast<unsigned long long>(cipherSize), reinterpret_cast<const unsigned char *>(ad.constData()),
            static_cast<unsigned long long>(ad.size()), nonce,
            reinterpret_cast<const unsigned char *>(masterKey.constData())) != 0)
        return std::nullopt;
    plain.truncate(qsizetype(plainSize));
    return plain;
}

bool seal(const QString &directory, const QString &path, const QString &key, const QByteArray &masterKey,
          const QByteArray &plain)
{
    if (!owner_only::makeFolder(directory))
        return false;

    QByteArray sealed(magicSize + nonceSize + plain.size() + tagSize, Qt::Uninitialized);
    memcpy(sealed.data(), magic, magicSize);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data() + magicSize);
    // Every write draws a new nonce, also when the same value is stored again. Repeating one under
    // the same master key would break the cipher's protection; 24 random bytes make a repeat
    // negligible.
    randombytes_buf(nonce, size_t(nonceSize));
    unsigned long long cipherSize = 0;
    const QByteArray ad = associatedData(key);
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + nonceSize, &cipherSize, reinterpret_cast<const unsigned char *>(plain.constData()),
        static_cast<unsigned long long>(plain.size()), reinterpret_cast<const unsigned char *>(ad.constData()),
        static_cast<unsigned long long>(ad.size()), nullptr, nonce,
        reinterpret_cast<const unsigned char *>(masterKey.constData()));

    // Written beside the old value and renamed over it: a crash leaves the old or the new one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set before any sealed byte is written, so the contents do not wait in a file with wider
    // permissions.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // After a short write `commit` is not reached, and `QSaveFile` drops its temporary file,
    // leaving the previous value in place.
    return file.write(sealed) == sealed.size() && file.commit();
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
    std::optional<QByteArray> plain = co_await readUtf8(std::move(key));
    if (!plain)
        co_return std::nullopt;
    QString value = QString::fromUtf8(*plain);
    // `value` holds its own copy by now, so the decrypted bytes are wiped instead of being left in
    // freed memory.
    sodium_memzero(plain->data(), size_t(plain->size()));
    co_return value;
}

QCoro::Task<> EncryptedFileStorage::write(QString key, QString value)
{
    co_await writeUtf8(std::move(key), value.toUtf8());
}

QCoro::Task<std::optional<QByteArray>> EncryptedFileStorage::readUtf8(QString key)
{
    ensureSodium();
    const QString path = filePath(key);
    // A key with no file gives nothing, without asking for the master key. A file that exists but
    // cannot be opened throws below, so callers can tell an absent value from an unreadable one.
    if (!QFile::exists(path))
        co_return std::nullopt;
    const QByteArray masterKey = co_await m_keys->masterKey();
    // Reading and opening a large value takes milliseconds: kept off the interface's thread.
    QFuture<std::optional<QByteArray>> opening = QtConcurrent::run(&storageThread(), [path, key, masterKey] {
        return openSealed(path, key, masterKey);
    });
    std::optional<QByteArray> plain = co_await opening;
    if (!plain)
        throw readFailure();
    co_return plain;
}

QCoro::Task<> EncryptedFileStorage::writeUtf8(QString key, QByteArray value)
{
    ensureSodium();
    const QByteArray masterKey = co_await m_keys->masterKey();
    // The directory and path are copied so that the worker does not touch this object, which may
    // be gone before the queued work runs.
    const QString directory = m_directory;
    const QString path = filePath(key);
    // Sealing and writing a large value takes milliseconds: kept off the interface's thread.
    QFuture<bool> sealing = QtConcurrent::run(&storageThread(), [directory, path, key, masterKey, plain = std::move(value)]() mutable {
        const bool written = seal(directory, path, key, masterKey, plain);
        // Wiped whether or not sealing succeeded; the lambda is `mutable` so that it can overwrite
        // its captured bytes.
        sodium_memzero(plain.data(), size_t(plain.size()));
        return written;
    });
    const bool written = co_await sealing;
    if (!written)
        throw writeFailure();
}

QCoro::Task<> EncryptedFileStorage::remove(QString key)
{
    QFile file(filePath(key));
    if (file.exists() && !file.remove())
        throw StorageException(QStringLiteral("No se pudo borrar del almacenamiento seguro del dispositivo."));
    co_return;
}

// Tells only that a file exists, not that it can be decrypted; `read` may still throw for the same
// key.
QCoro::Task<bool> EncryptedFileStorage::contains(QString key)
{
    co_return QFile::exists(filePath(key));
}
