/*
 * Checks how a program path becomes the Linux default handler for the vantelia scheme, both as
 * text and as files on disk. install() takes a program path and a pair of folders and writes a
 * desktop entry under the data folder and a default in mimeapps.list under the config folder;
 * desktopEntry() and withDefaultHandler() give the text alone, so the data rows can test it
 * without touching a disk. Every test gets fresh folders from init(), so no test depends on what
 * an earlier one installed.
 */
#include "core/webauth/desktop_scheme_handler.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace desktop_scheme_handler;

namespace {

// A file that can't be opened gives a marker text, so a failed comparison tells a missing file
// from an empty one.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The mask drops the file type bits that stat puts in the same field: a regular file's 0100600
// comes back as 0600. A path that can't be read gives 0, which matches none of the modes expected
// below.
mode_t modeOf(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

} // namespace

/// The Linux desktop entry and mimeapps.list default, in temporary XDG folders, read back by the
/// real xdg-mime.
class DesktopSchemeHandlerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void installsOnceAndXdgMimeNamesIt();
    void keepsTheUsersOtherSettings_data();
    void keepsTheUsersOtherSettings();
    void execNamesTheProgram_data();
    void execNamesTheProgram();

private:
    std::unique_ptr<QTemporaryDir> m_home;
    Folders m_folders;
};

// Qt Test calls this before each test function and each data row. The two folders are only named
// here, not created, so install() has to make them itself and their modes can be checked.
void DesktopSchemeHandlerTest::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    m_folders = {m_home->filePath(QStringLiteral("data")), m_home->filePath(QStringLiteral("config"))};
}

void DesktopSchemeHandlerTest::installsOnceAndXdgMimeNamesIt()
{
    const QString program = QStringLiteral("/opt/vantelia/vantelia");
    const QString entry = m_folders.dataHome + QStringLiteral("/applications/vantelia.desktop");
    const QString mimeapps = m_folders.configHome + QStringLiteral("/mimeapps.list");
    // Under the usual umask what is made here is still the user's alone.
    const mode_t previous = ::umask(022);
    // With a mask of 022 a plainly created file would be 0644 and a folder 0755, so the 0600 and
    // 0700 below can only come from install() asking for them. The mask belongs to the whole
    // process, and QCOMPARE returns from the function on failure, so it is put back before the
    // first check.
    const Outcome first = install(program, m_folders);
    ::umask(previous);
    QCOMPARE(first, Outcome::written);
    QCOMPARE(modeOf(entry), mode_t(0600));
    QCOMPARE(modeOf(mimeapps), mode_t(0600));
    QCOMPARE(modeOf(m_folders.dataHome + QStringLiteral("/applications")), mode_t(0700));
    QCOMPARE(modeOf(m_folders.configHome), mode_t(0700));
    QCOMPARE(contentOf(entry), QByteArray("[Desktop Entry]\n"
                                          "Type=Application\n"
                                          "Name=Vantelia\n"
                                          "Exec=/opt/vantelia/vantelia %u\n"
                                          "Terminal=false\n"
                                          "NoDisplay=true\n"
                                          "MimeType=x-scheme-handler/vantelia;\n"));
    QCOMPARE(contentOf(mimeapps), QByteArray("[Default Applications]\nx-scheme-handler/vantelia=vantelia.desktop\n"));

    const QDateTime entryWritten = QFileInfo(entry).lastModified();
    const QDateTime mimeappsWritten = QFileInfo(mimeapps).lastModified();
    // The pause lets the clock move on, so that a rewrite with the same content would still show
    // as a later modification time.
    QTest::qWait(20);
    QCOMPARE(install(program, m_folders), Outcome::unchanged);
    QCOMPARE(QFileInfo(entry).lastModified(), entryWritten);
    QCOMPARE(QFileInfo(mimeapps).lastModified(), mimeappsWritten);

    // The desktop's own tool reads it back as the scheme's default.
    QProcess query;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child process must look in the temporary folders and not in the settings of whoever runs
    // the test. Without XDG_CURRENT_DESKTOP, xdg-mime has no desktop name from there to choose a
    // desktop's own lookup by.
    environment.insert(QStringLiteral("HOME"), m_home->path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_folders.dataHome);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folders.configHome);
    environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    query.setProcessEnvironment(environment);
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("x-scheme-handler/vantelia")});
    // This also fails when the tool can't be started, so the test needs xdg-utils installed.
    QVERIFY2(query.waitForFinished(10000), "xdg-mime (xdg-utils) runs");
    QCOMPARE(query.exitCode(), 0);
    QCOMPARE(query.readAllStandardOutput().trimmed(), QByteArray("vantelia.desktop"));

    // Another program path (the app moved) rewrites the entry only.
    QCOMPARE(install(QStringLiteral("/home/ana/vantelia"), m_folders), Outcome::written);
    QVERIFY(contentOf(entry).contains("Exec=/home/ana/vantelia %u\n"));
    // The default names vantelia.desktop and not the program, so a moved program leaves this file
    // as it was.
    QCOMPARE(QFileInfo(mimeapps).lastModified(), mimeappsWritten);
}

void DesktopSchemeHandlerTest::keepsTheUsersOtherSettings_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    const QByteArray ours = "x-scheme-handler/vantelia=vantelia.desktop";
    QTest::newRow("empty") << QByteArray() << "[Default Applications]\n" + ours + "\n";
    // The new line joins the end of the section's entries, before the blank line that parts it
    // from the next section. Comments and foreign sections stay byte for byte.
    QTest::newRow("other sections and defaults kept")
        << QByteArray("# mine\n[Added Associations]\ntext/plain=gedit.desktop;\n\n"
                      "[Default Applications]\ntext/html=firefox.desktop\n\n[Removed Associations]\nimage/png=x.desktop;\n")
        << "# mine\n[Added Associations]\ntext/plain=gedit.desktop;\n\n"
           "[Default Applications]\ntext/html=firefox.desktop\n" +
               ours + "\n\n[Removed Associations]\nimage/png=x.desktop;\n";
    // The first line for the scheme is replaced where it stands, even with blanks round the equals
    // sign and a closing semicolon; the later one is dropped.
    QTest::newRow("another handler replaced, duplicates gone")
        << QByteArray("[Default Applications]\nx-scheme-handler/vantelia = old.desktop;\na/b=c.desktop\n"
                      "x-scheme-handler/vantelia=older.desktop\n")
        << "[Default Applications]\n" + ours + "\na/b=c.desktop\n";
    // The last line first gets its missing newline; otherwise the new section header would run on
    // from it.
    QTest::newRow("no defaults section, no final newline")
        << QByteArray("[Added Associations]\ntext/plain=gedit.desktop;")
        << "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n" + ours + "\n";
    QTest::newRow("already ours") << "[Default Applications]\n" + ours + "\n"
                                  << "[Default Applications]\n" + ours + "\n";
}

void DesktopSchemeHandlerTest::keepsTheUsersOtherSettings()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QCOMPARE(withDefaultHandler(before), after);
    // A second pass over the result must change nothing, which is what lets a repeated install()
    // report unchanged.
    QCOMPARE(withDefaultHandler(after), after);
}

void DesktopSchemeHandlerTest::execNamesTheProgram_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("exec"); // empty: cannot be written down
    QTest::newRow("plain") << "/usr/bin/vantelia" << QByteArray("Exec=/usr/bin/vantelia %u");
    // A percent sign starts a field code such as %u in an Exec line, so a literal one is written
    // twice.
    QTest::newRow("percent doubled") << "/opt/100%/vantelia" << QByteArray("Exec=/opt/100%%/vantelia %u");
    QTest::newRow("blank quoted") << "/home/ana/Mis apps/vantelia"
                                  << QByteArray("Exec=\"/home/ana/Mis apps/vantelia\" %u");
    // Two layers of escaping meet here. Quoting puts a backslash before the quote, the dollar and
    // the backslash; the string rules of desktop files then double every backslash. So a quote
    // ends up behind two backslashes, and a single backslash becomes four.
    QTest::newRow("quote, dollar and backslash escaped")
        << "/opt/a\"b$c\\d/vantelia" << QByteArray("Exec=\"/opt/a\\\\\"b\\\\$c\\\\\\\\d/vantelia\" %u");
    QTest::newRow("accent kept") << "/opt/año/vantelia" << QByteArray("Exec=/opt/año/vantelia %u");
    QTest::newRow("newline refused") << "/opt/a\nb/vantelia" << QByteArray();
}

void DesktopSchemeHandlerTest::execNamesTheProgram()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, exec);
    const QByteArray entry = desktopEntry(program);
    // A path with a newline would break the entry into extra lines. The refusal has to come before
    // the default is written, or mimeapps.list would name an entry that was never made.
    if (exec.isEmpty()) {
        QVERIFY(entry.isEmpty());
        QCOMPARE(install(program, m_folders), Outcome::failed);
        QVERIFY(!QFile::exists(m_folders.configHome + QStringLiteral("/mimeapps.list")));
        return;
    }
    // Splitting first compares whole lines, so extra text before or after the expected Exec line
    // fails.
    QVERIFY(entry.split('\n').contains(exec));
}

QTEST_GUILESS_MAIN(DesktopSchemeHandlerTest)
#include "desktop_scheme_handler_test.moc"
