/*
 * Writes values through EncryptedFileStorage into a temporary folder and checks both what comes
 * back and what lies on the disk. FixedKey supplies the master key, so no OS key store is involved
 * and a test can choose a matching or a different key. Several tests reach the file directly
 * through filePath(), change or copy it, and then read it again through the storage. A key that
 * was never written reads as nullopt, while a file that cannot be opened must raise
 * StorageException, so callers can tell the two apart.
 */
#include "core/services/platform/encrypted_file_storage.h"
#include "core/services/platform/storage_exception.h"
#include "tests/support/sync_wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace test_support;

namespace {
// Repeats one character 32 times, so two providers given the same character open each other's
// files and two given different ones do not.
class FixedKey : public MasterKeyProvider
{
public:
    explicit FixedKey(char fill) : m_key(32, fill) {}
    // Returns a temporary copy, because co_return with the member itself could let QCoro move it
    // out and leave an empty key for the next call.
    QCoro::Task<QByteArray> masterKey() override { co_return QByteArray(m_key); }

private:
    QByteArray m_key;
};
} // namespace

class EncryptedFileStorageTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTripAndNothingInTheClear();
    void damagedFilesFailToRead_data();
    void damagedFilesFailToRead();
    void fileMovedToAnotherKeyDoesNotOpen();
    void removeAndContains();
    void filesAreOwnerOnly();
};

void EncryptedFileStorageTest::roundTripAndNothingInTheClear()
{
    QTemporaryDir dir;
    // The subfolder does not exist yet in the fresh temporary folder, so the first write also has
    // to create it.
    EncryptedFileStorage storage(dir.path() + QStringLiteral("/secure"), std::make_shared<FixedKey>('k'));
    // The accented letters check that the text survives the conversion to bytes and back.
    const QString value = QStringLiteral(R"({"accessToken":"very-secret-token","name":"Añón"})");
    syncWait(storage.write(QStringLiteral("brivanta_mobile_session_v3_a"), value));
    QCOMPARE(syncWait(storage.read(QStringLiteral("brivanta_mobile_session_v3_a"))), std::optional<QString>(value));
    QCOMPARE(syncWait(storage.read(QStringLiteral("missing"))), std::nullopt);

    QFile file(storage.filePath(QStringLiteral("brivanta_mobile_session_v3_a")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    QVERIFY(!raw.contains("very-secret-token"));
    // The stored key contains "session", so this shows that the file name does not give the key's
    // name away.
    QVERIFY(!QFileInfo(file).fileName().contains(QStringLiteral("session")));

    // Overwriting leaves exactly one file: the old value is replaced atomically.
    syncWait(storage.write(QStringLiteral("brivanta_mobile_session_v3_a"), QStringLiteral("{}")));
    QCOMPARE(QDir(dir.path() + QStringLiteral("/secure")).entryList(QDir::Files).size(), 1);
    QCOMPARE(syncWait(storage.read(QStringLiteral("brivanta_mobile_session_v3_a"))), std::optional<QString>("{}"));
}

void EncryptedFileStorageTest::damagedFilesFailToRead_data()
{
    // Values 0 to 2 change the bytes on the disk; 3 leaves the file as it is and changes the
    // reader's master key instead.
    QTest::addColumn<int>("damage");
    QTest::newRow("flipped byte") << 0;
    QTest::newRow("truncated") << 1;
    QTest::newRow("empty") << 2;
    QTest::newRow("other key") << 3;
}

void EncryptedFileStorageTest::damagedFilesFailToRead()
{
    QFETCH(int, damage);
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/secure");
    EncryptedFileStorage storage(folder, std::make_shared<FixedKey>('k'));
    syncWait(storage.write(QStringLiteral("k1"), QStringLiteral("[1,2,3]")));
    const QString path = storage.filePath(QStringLiteral("k1"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // Flips the lowest bit of the third byte from the end, for example 0x41 to 0x40. The length
    // stays the same, so only a check of the content can notice it.
    if (damage == 0)
        bytes[bytes.size() - 3] = char(bytes[bytes.size() - 3] ^ 0x01);
    else if (damage == 1)
        bytes.chop(5);
    else if (damage == 2)
        bytes.clear();
    if (damage != 3) {
        // Truncate matters for the shortened and the empty case: without it the old tail would
        // stay behind the new bytes.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
    }
    // Reads through a new storage object, so the value cannot come from anything the writing
    // object still holds.
    EncryptedFileStorage reader(folder, std::make_shared<FixedKey>(damage == 3 ? 'x' : 'k'));
    QVERIFY(failureOf<StorageException>(reader.read(QStringLiteral("k1"))));
}

// The copied file is intact and the master key is the same, so the read can only fail because the
// content is tied to the name it was written under.
void EncryptedFileStorageTest::fileMovedToAnotherKeyDoesNotOpen()
{
    QTemporaryDir dir;
    EncryptedFileStorage storage(dir.path(), std::make_shared<FixedKey>('k'));
    syncWait(storage.write(QStringLiteral("a"), QStringLiteral("A")));
    // QFile::copy does not overwrite, so this also relies on "b" not having been written before.
    QVERIFY(QFile::copy(storage.filePath(QStringLiteral("a")), storage.filePath(QStringLiteral("b"))));
    QVERIFY(failureOf<StorageException>(storage.read(QStringLiteral("b"))));
}

void EncryptedFileStorageTest::removeAndContains()
{
    QTemporaryDir dir;
    EncryptedFileStorage storage(dir.path(), std::make_shared<FixedKey>('k'));
    syncWait(storage.write(QStringLiteral("a"), QStringLiteral("A")));
    QVERIFY(syncWait(storage.contains(QStringLiteral("a"))));
    syncWait(storage.remove(QStringLiteral("a")));
    // Removing a key that is already gone must succeed quietly; an exception would come out of
    // syncWait and fail the test.
    syncWait(storage.remove(QStringLiteral("a")));
    QVERIFY(!syncWait(storage.contains(QStringLiteral("a"))));
}

void EncryptedFileStorageTest::filesAreOwnerOnly()
{
    QTemporaryDir dir;
    EncryptedFileStorage storage(dir.path() + QStringLiteral("/s"), std::make_shared<FixedKey>('k'));
    syncWait(storage.write(QStringLiteral("a"), QStringLiteral("A")));
    const auto permissions = QFile::permissions(storage.filePath(QStringLiteral("a")));
    // Masks out the group and other bits: a mode of 0600 leaves nothing, while 0640 would leave
    // ReadGroup set and fail.
    QVERIFY(!(permissions & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)));
}

QTEST_GUILESS_MAIN(EncryptedFileStorageTest)
#include "encrypted_file_storage_test.moc"
