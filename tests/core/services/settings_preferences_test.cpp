/*
 * Tests preferences kept in an INI file, using real files in temporary folders. A change can be
 * read back at once, while its task ends only when the file holds it, so the tests look through
 * the same object, at the raw bytes, or through a second object opened on the same path. Several
 * tests cover how the preferences end: destroyed with writes waiting, finished by hand, or
 * outliving the application. That last case runs this program again as a child, which is why it
 * has its own main.
 */
#include "core/services/platform/settings_preferences.h"
#include "core/services/platform/storage_exception.h"
#include "tests/support/sync_wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <sys/stat.h>

using namespace test_support;

namespace {

// A file that cannot be opened looks like an empty one, so a check that some text is absent means
// little without another that finds text present.
QByteArray fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mask drops the file type and keeps the permission bits. A failed stat gives 0, which matches
// none of the modes expected below.
mode_t modeOf(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

} // namespace

class SettingsPreferencesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void changesReachTheFileAndTheNextStart();
    void aChangeDoesNotWaitForTheDisk();
    void whatWaitsIsWrittenWhenThePreferencesGo();
    void theLastWriteOutlivesTheApplication();
    void finishWritesWhatWaitsAndLaterChangesAtOnce();
    void aFailedWriteFailsItsChanges();
    void theFileIsTheUsersAloneWhateverTheUmask();
};

void SettingsPreferencesTest::changesReachTheFileAndTheNextStart()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.ini"));
    {
        // The block destroys this object before the second one opens the file.
        SettingsPreferences preferences(path);
        syncWait(preferences.setString(QStringLiteral("a/b c"), QStringLiteral("uno")));
        syncWait(preferences.setInt(QStringLiteral("count"), 42));
        syncWait(preferences.setString(QStringLiteral("gone"), QStringLiteral("x")));
        syncWait(preferences.remove(QStringLiteral("gone")));
        // On the disk once the tasks end, not only in memory.
        const QByteArray written = fileText(path);
        // Looks for the value alone, since a key with a slash and a space need not appear
        // literally in an INI file. The whole key is checked by reading it back below.
        QVERIFY(written.contains("=uno"));
        QVERIFY(written.contains("count=42"));
        QVERIFY(!written.contains("gone"));
    }
    SettingsPreferences again(path);
    QCOMPARE(syncWait(again.getString(QStringLiteral("a/b c"))), std::optional<QString>(QStringLiteral("uno")));
    QCOMPARE(syncWait(again.getInt(QStringLiteral("count"))), std::optional<qint64>(42));
    // A number can be read as text, but text that is no number reads as no value, not as 0.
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
    // The tasks are kept so that each can be awaited afterwards.
    for (int i = 1; i <= 40; ++i) {
        writes.push_back(preferences.setString(QStringLiteral("draft"), QStringLiteral("texto ") + QString::number(i)));
        // A task that was ready here would mean the caller had been held up until the write was
        // done.
        QVERIFY(!writes.back().isReady());
        QCOMPARE(syncWait(preferences.getString(QStringLiteral("draft"))),
                 std::optional<QString>(QStringLiteral("texto ") + QString::number(i)));
    }
    for (QCoro::Task<> &write : writes)
        syncWait(std::move(write));
    // Forty changes to one key leave the last value in the file.
    QVERIFY(fileText(folder.filePath(QStringLiteral("preferences.ini"))).contains("draft=texto 40"));
}

void SettingsPreferencesTest::whatWaitsIsWrittenWhenThePreferencesGo()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.ini"));
    {
        SettingsPreferences preferences(path);
        for (int i = 1; i <= 20; ++i) {
            // Each task is dropped unawaited at the end of its turn, so nothing here waits for a
            // write and the destructor has to finish the work.
            auto write = preferences.setString(QStringLiteral("draft"), QString::number(i));
            Q_UNUSED(write)
        }
        // Removing a key that was never set comes last in line and must not cost the draft its
        // value.
        auto removal = preferences.remove(QStringLiteral("absent"));
        Q_UNUSED(removal)
    }
    SettingsPreferences again(path);
    QCOMPARE(syncWait(again.getString(QStringLiteral("draft"))), std::optional<QString>(QStringLiteral("20")));
}

void SettingsPreferencesTest::theLastWriteOutlivesTheApplication()
{
    // The app's preferences may be held by a static owner, gone after the application: this
    // program run again plays that, and must end with its change written.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.ini"));
    QProcess child;
    // These two arguments make the argc of 3 that main looks for before it starts any test.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--outlive"), path});
    QVERIFY(child.waitForStarted());
    // A child that hangs while destroying its preferences would never end, so the wait is limited
    // to a minute and the child is then killed.
    const bool ended = child.waitForFinished(60000);
    if (!ended)
        child.kill();
    QVERIFY2(ended, "the preferences did not let the program end");
    // Ending is not enough: the child must also exit normally, with its change in the file.
    QCOMPARE(child.exitCode(), 0);
    QVERIFY(fileText(path).contains("draft=kept"));
}

void SettingsPreferencesTest::finishWritesWhatWaitsAndLaterChangesAtOnce()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.ini"));
    // Still owned elsewhere (a coroutine that never resumes): the app's end finishes it anyway.
    auto preferences = std::make_shared<SettingsPreferences>(path);
    auto write = preferences->setString(QStringLiteral("draft"), QStringLiteral("último"));
    preferences->finish();
    // Only the key is looked for, because the accented letter may be escaped in the file. The
    // second object checks the full value.
    QVERIFY(fileText(path).contains("draft="));
    QCOMPARE(syncWait(SettingsPreferences(path).getString(QStringLiteral("draft"))),
             std::optional<QString>(QStringLiteral("último")));
    // What comes after the end is on the disk when its task is, without an event loop.
    auto late = preferences->setString(QStringLiteral("late"), QStringLiteral("tarde"));
    // After finish() a change is written before setString returns, so its task is ready without an
    // event loop.
    QVERIFY(late.isReady());
    QVERIFY(fileText(path).contains("late=tarde"));
    // A second call is allowed and has nothing left to write.
    preferences->finish();
    // The task begun before finish() must still come to its end without an error.
    syncWait(std::move(write));
    syncWait(std::move(late));
}

void SettingsPreferencesTest::aFailedWriteFailsItsChanges()
{
    QTemporaryDir folder;
    // The file's folder is a file: nothing can be written there (not even by root).
    QFile blocker(folder.filePath(QStringLiteral("blocked")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Constructing on an impossible path does not throw; the failure shows in the task of each
    // change.
    SettingsPreferences preferences(folder.filePath(QStringLiteral("blocked/preferences.ini")));
    QVERIFY_THROWS_EXCEPTION(StorageException,
                             syncWait(preferences.setString(QStringLiteral("k"), QStringLiteral("v"))));
    QVERIFY_THROWS_EXCEPTION(StorageException, syncWait(preferences.remove(QStringLiteral("k"))));
}

void SettingsPreferencesTest::theFileIsTheUsersAloneWhateverTheUmask()
{
    QTemporaryDir folder;
    // The usual umask lets everyone read new files and folders.
    const mode_t previous = ::umask(022);
    // Neither folder exists yet. Under this umask a file would usually get 0644 (0666 without 022)
    // and a folder 0755, so the stricter modes expected below have to be set on purpose.
    const QString path = folder.filePath(QStringLiteral("datos/app/preferences.ini"));
    {
        SettingsPreferences preferences(path);
        syncWait(preferences.setString(QStringLiteral("borrador"), QStringLiteral("privado")));
        // A second write, to show that the mode holds when an existing file is updated.
        syncWait(preferences.setString(QStringLiteral("borrador"), QStringLiteral("otra vez")));
    }
    // A file an earlier run left open to others.
    const QString earlier = folder.filePath(QStringLiteral("antes.ini"));
    {
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nk=v\n");
    }
    // Gives mode 0604, readable by others.
    QVERIFY(QFile::setPermissions(earlier, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    {
        SettingsPreferences preferences(earlier);
        QCOMPARE(syncWait(preferences.getString(QStringLiteral("k"))),
                 std::optional<QString>(QStringLiteral("v")));
        // Besides keeping the content readable, a change to the older file must leave it at 0600.
        syncWait(preferences.setString(QStringLiteral("k"), QStringLiteral("w")));
    }
    ::umask(previous);
    QCOMPARE(modeOf(path), mode_t(0600));
    QCOMPARE(modeOf(folder.filePath(QStringLiteral("datos/app"))), mode_t(0700));
    // The outer folder was created along the way and has to be as private as the inner one.
    QCOMPARE(modeOf(folder.filePath(QStringLiteral("datos"))), mode_t(0700));
    QVERIFY(fileText(path).contains("borrador=otra vez"));
    QCOMPARE(modeOf(earlier), mode_t(0600));
    QVERIFY(fileText(earlier).contains("k=w"));
}

// Written by hand in place of a QTEST macro because the child run needs control over when the
// application object is destroyed.
int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--outlive") {
        // Declared outside the block that holds the application, so it is still there once the
        // application is gone.
        std::unique_ptr<SettingsPreferences> preferences;
        {
            QCoreApplication app(argc, argv);
            preferences = std::make_unique<SettingsPreferences>(QString::fromLocal8Bit(argv[2]));
            auto write = preferences->setString(QStringLiteral("draft"), QStringLiteral("kept"));
            Q_UNUSED(write)
        }
        // The change may still be waiting here, with no application left; destroying the
        // preferences has to write it and return.
        preferences.reset();
        return 0;
    }
    QCoreApplication app(argc, argv);
    SettingsPreferencesTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "settings_preferences_test.moc"
