/*
 * Uses the OS key store for the master key and checks that files written with it can be read by a
 * later provider and that a damaged file is reported. The key is stored under m_service, which
 * contains the process id, so two runs at once do not share it. initTestCase() must set that name
 * first, and without a D-Bus session it skips the whole class.
 */
#include "core/services/platform/encrypted_file_storage.h"
#include "core/services/platform/keychain_master_key.h"
#include "core/services/platform/storage_exception.h"
#include "tests/support/sync_wait.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace test_support;

// Runs against the real key store: scripts/test provides a D-Bus session with an unlocked keyring.
class KeychainStorageTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void keyIsCreatedOnceAndSurvivesANewProvider();
    void corruptedFileReadsAsFailure();

private:
    QString m_service;
};

void KeychainStorageTest::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("no D-Bus session: run inside scripts/with_keyring");
    m_service = QStringLiteral("VanteliaTest-%1").arg(QCoreApplication::applicationPid());
}

void KeychainStorageTest::keyIsCreatedOnceAndSurvivesANewProvider()
{
    QTemporaryDir dir;
    auto keys = std::make_shared<KeychainMasterKey>(m_service);
    EncryptedFileStorage storage(dir.path(), keys);
    // Two first uses at once must agree on one key.
    auto first = storage.write(QStringLiteral("a"), QStringLiteral("uno"));
    // QCoro tasks start running when they are called, so both writes are under way before either
    // is awaited.
    auto second = storage.write(QStringLiteral("b"), QStringLiteral("dos"));
    syncWait(std::move(first));
    syncWait(std::move(second));

    // The new provider has not used a key yet, so it must fetch it from the key store. Reading
    // both values shows that both writes used that key.
    EncryptedFileStorage again(dir.path(), std::make_shared<KeychainMasterKey>(m_service));
    QCOMPARE(syncWait(again.read(QStringLiteral("a"))), std::optional<QString>("uno"));
    QCOMPARE(syncWait(again.read(QStringLiteral("b"))), std::optional<QString>("dos"));
}

void KeychainStorageTest::corruptedFileReadsAsFailure()
{
    QTemporaryDir dir;
    EncryptedFileStorage storage(dir.path(), std::make_shared<KeychainMasterKey>(m_service));
    syncWait(storage.write(QStringLiteral("a"), QStringLiteral(R"({"x":1})")));
    QFile file(storage.filePath(QStringLiteral("a")));
    // ReadWrite keeps the existing bytes, so the file is damaged from offset 30 on and its
    // beginning stays as written.
    QVERIFY(file.open(QIODevice::ReadWrite));
    file.seek(30);
    file.write("garbage");
    file.close();
    QVERIFY(failureOf<StorageException>(storage.read(QStringLiteral("a"))));
}

QTEST_GUILESS_MAIN(KeychainStorageTest)
#include "keychain_storage_test.moc"
