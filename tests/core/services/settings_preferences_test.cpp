#include "core/services/platform/settings_preferences.h"
#include "core/services/platform/storage_exception.h"
#include "tests/support/sync_wait.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace test_support;

namespace {

QByteArray fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class SettingsPreferencesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void changesReachTheFileAndTheNextStart();
    void aChangeDoesNotWaitForTheDisk();
    void whatWaitsIsWrittenWhenThePreferencesGo();
    void aFailedWriteFailsItsChanges();
};

void SettingsPreferencesTest::changesReachTheFileAndTheNextStart()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.ini"));
    {
        SettingsPreferences preferences(path);
        syncWait(preferences.setString(QStringLiteral("a/b c"), QStringLiteral("uno")));
        syncWait(preferences.setInt(QStringLiteral("count"), 42));
        syncWait(preferences.setString(QStringLiteral("gone"), QStringLiteral("x")));
        syncWait(preferences.remove(QStringLiteral("gone")));
        // On the disk once the tasks end, not only in memory.
        const QByteArray written = fileText(path);
        QVERIFY(written.contains("=uno"));
        QVERIFY(written.contains("count=42"));
        QVERIFY(!written.contains("gone"));
    }
    SettingsPreferences again(path);
    QCOMPARE(syncWait(again.getString(QStringLiteral("a/b c"))), std::optional<QString>(QStringLiteral("uno")));
    QCOMPARE(syncWait(again.getInt(QStringLiteral("count"))), std::optional<qint64>(42));
    QCOMPARE(syncWait(again.getString(QStringLiteral("count"))), std::optional<QString>(QStringLiteral("42")));
    QVERIFY(!syncWait(again.containsKey(QStringLiteral("gone"))));
    QCOMPARE(syncWait(again.getInt(QStringLiteral("a/b c"))), std::nullopt);
}

void SettingsPreferencesTest::aChangeDoesNotWaitForTheDisk()
{
    QTemporaryDir folder;
    SettingsPreferences preferences(folder.filePath(QStringLiteral("preferences.ini")));
    // Typed at once, as a draft is at every key: each change is read back at once, and the
    // write that holds it ends later, after the caller went on.
    std::vector<QCoro::Task<>> writes;
    for (int i = 1; i <= 40; ++i) {
        writes.push_back(preferences.setString(QStringLiteral("draft"), QStringLiteral("texto ") + QString::number(i)));
        QVERIFY(!writes.back().isReady());
        QCOMPARE(syncWait(preferences.getString(QStringLiteral("draft"))),
                 std::optional<QString>(QStringLiteral("texto ") + QString::number(i)));
    }
    for (QCoro::Task<> &write : writes)
        syncWait(std::move(write));
    QVERIFY(fileText(folder.filePath(QStringLiteral("preferences.ini"))).contains("draft=texto 40"));
}

void SettingsPreferencesTest::whatWaitsIsWrittenWhenThePreferencesGo()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.ini"));
    {
        SettingsPreferences preferences(path);
        for (int i = 1; i <= 20; ++i) {
            auto write = preferences.setString(QStringLiteral("draft"), QString::number(i));
            Q_UNUSED(write)
        }
        auto removal = preferences.remove(QStringLiteral("absent"));
        Q_UNUSED(removal)
    }
    SettingsPreferences again(path);
    QCOMPARE(syncWait(again.getString(QStringLiteral("draft"))), std::optional<QString>(QStringLiteral("20")));
}

void SettingsPreferencesTest::aFailedWriteFailsItsChanges()
{
    QTemporaryDir folder;
    // The file's folder is a file: nothing can be written there (not even by root).
    QFile blocker(folder.filePath(QStringLiteral("blocked")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsPreferences preferences(folder.filePath(QStringLiteral("blocked/preferences.ini")));
    QVERIFY_THROWS_EXCEPTION(StorageException,
                             syncWait(preferences.setString(QStringLiteral("k"), QStringLiteral("v"))));
    QVERIFY_THROWS_EXCEPTION(StorageException, syncWait(preferences.remove(QStringLiteral("k"))));
}

QTEST_GUILESS_MAIN(SettingsPreferencesTest)
#include "settings_preferences_test.moc"
