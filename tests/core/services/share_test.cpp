/*
 * Exercises handing files and texts to other programs from a desktop session, and the owner-only
 * temporary folder those files pass through. A file is first written into the folder, which gives
 * back its path, and that path is then given to an opener; a text goes to the clipboard and, when
 * it has a subject, to a mail address as well. The tests swap the outer ends for recorders or for
 * a scripted opener found through PATH, then read modes, contents and recorded addresses back.
 * PATH, the umask and the clipboard belong to the whole process, so the tests that change PATH or
 * the umask put them back.
 */
#include "core/services/platform/private_temp_folder.h"
#include "core/services/platform/share.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/sync_wait.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// Uses lstat, so a symbolic link is reported as a link and not as the folder it points at. A path
// that cannot be examined gives 0, which fails both S_ISDIR and S_ISREG, so a missing entry cannot
// pass for a good one.
mode_t modeOf(const QString &path)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode;
}

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same
// here. Tests that care about the difference check existence separately.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Decodes fully so that expectations can be written as plain text: %26 in the address comes back
// as &. An absent key also gives an empty string, so absence has to be checked with hasQueryItem.
QString query(const QUrl &url, const QString &key)
{
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

/// The desktop share with file opening recorded instead of started.
class RecordingDesktopShare : public DesktopShare
{
public:
    using DesktopShare::DesktopShare;
    // Kept in call order. It stays empty when shareFiles turns a path down before it reaches the
    // opener, which is how the tests tell an early refusal from a failed opening.
    QList<QUrl> openedFiles;
    // The verdict openFile reports; set it to false to act out a desktop where no application
    // takes the file.
    bool succeed = true;

protected:
    // Records first and answers afterwards, so a refused opening still leaves its entry in the
    // list.
    QCoro::Task<bool> openFile(QUrl file) override
    {
        openedFiles.append(file);
        co_return succeed;
    }
};

/// A stand-in for xdg-open, alone on PATH while it lives: it writes its arguments to a log
/// and ends with `exitCode` (after `seconds`); with no exit code there is no xdg-open at all.
class FakeXdgOpen
{
public:
    // PATH is saved in the initialiser, before the body replaces it. Without an exit code the
    // directory stays empty, and a search through PATH then finds no program.
    explicit FakeXdgOpen(std::optional<int> exitCode, int seconds = 0) : m_path(qgetenv("PATH"))
    {
        if (exitCode) {
            QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
            if (script.open(QIODevice::WriteOnly)) {
                // Quoting "$@" keeps an argument with spaces whole, and printf repeats its format,
                // giving one line per argument. The log is appended to, so two runs in one test
                // leave both their arguments there.
                script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + QFile::encodeName(log()) + "'\n");
                // The arguments are logged before the sleep, so a test can see them while the
                // opener still runs. Sleep is named by its full path because PATH holds nothing
                // but this directory.
                if (seconds > 0)
                    script.write("/bin/sleep " + QByteArray::number(seconds) + "\n");
                script.write("exit " + QByteArray::number(*exitCode) + "\n");
                // Closing flushes the script and gives up the write handle; Linux refuses to
                // execute a file that is still open for writing.
                script.close();
                script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        }
        // Changes the environment of the whole process, which is what makes children started later
        // find the fake. Build the object before the share is asked to open something.
        qputenv("PATH", QFile::encodeName(m_dir.path()));
    }
    ~FakeXdgOpen() { qputenv("PATH", m_path); }
    // A copy would restore PATH when it died, while the first object still counted on the fake
    // being found.
    FakeXdgOpen(const FakeXdgOpen &) = delete;
    FakeXdgOpen &operator=(const FakeXdgOpen &) = delete;

    [[nodiscard]] QString log() const { return m_dir.filePath(QStringLiteral("opened.log")); }
    // Reads the log afresh on every call, so it can be polled. Before the first run there is no
    // log, which gives an empty list, and skipping empty parts drops the piece after the last
    // newline.
    [[nodiscard]] QStringList opened() const
    {
        return QString::fromUtf8(contentOf(log())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    // Deleted after the destructor body has put PATH back, so PATH does not name a removed
    // directory in between.
    QTemporaryDir m_dir;
    QByteArray m_path;
};

} // namespace

class ShareTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void missingFolderIsMadeOwnerOnly();
    void untrustedFolderIsReplaced_data();
    void untrustedFolderIsReplaced();
    void writeReplacesKeepingTheName();
    void filesGoWhenTheSessionEnds();
    void leftoversOfEarlierRunsGoAtStart();
    void writeRefusesNamesThatLeaveTheFolder_data();
    void writeRefusesNamesThatLeaveTheFolder();
    void textGoesToClipboardAndMail();
    void textWithoutSubjectIsOnlyCopied();
    void mailAddressEscapesAndLimits();
    void filesOpenInTheirApplication();
    void fileThatCannotBeOpenedFails_data();
    void fileThatCannotBeOpenedFails();
    void recordingShareRecords();
    void desktopOpenerTakesTheVerdict_data();
    void desktopOpenerTakesTheVerdict();
    void openerStillRunningHasStartedItsApplication();

private:
    // Parent of the folders under test. Assigning a new one destroys the previous directory with
    // what it holds.
    std::unique_ptr<QTemporaryDir> m_base;
};

// Qt Test runs this before each test function and again for each data row, so no row sees files or
// links left by another.
void ShareTest::init()
{
    m_base = std::make_unique<QTemporaryDir>();
    QVERIFY(m_base->isValid());
}

void ShareTest::missingFolderIsMadeOwnerOnly()
{
    // With the mask cleared, the mode found below is the one the class asked for. Under a mask of
    // 077 even a plain mkdir would end as 0700 and the check would prove nothing.
    const mode_t previous = ::umask(0);
    PrivateTempFolder folder(m_base->path(), QStringLiteral("vantelia-test"));
    // Both the construction and the first path() fall between the two umask calls, so the check
    // holds whichever of them makes the folder.
    const QString path = folder.path();
    ::umask(previous);
    QCOMPARE(path, m_base->filePath(QStringLiteral("vantelia-test")));
    QVERIFY(S_ISDIR(modeOf(path)));
    // The mask 07777 takes in the setuid, setgid and sticky bits too, so the mode must be exactly
    // 0700 and not merely closed to others.
    QCOMPARE(modeOf(path) & 07777, mode_t(0700));
    QVERIFY(!folder.usesStandIn());
    // A folder already there and trusted is used as it stands, with what it holds.
    QVERIFY(!PrivateTempFolder::writeAtomically(path, QStringLiteral("a.pdf"), "a").isEmpty());
    // A second object on the same name must arrive at the same folder and leave its contents
    // alone, since construction is not the moment for cleaning; removeLeftovers does that when
    // asked.
    PrivateTempFolder again(m_base->path(), QStringLiteral("vantelia-test"));
    QCOMPARE(again.path(), path);
    QVERIFY(QFile::exists(QDir(path).filePath(QStringLiteral("a.pdf"))));
}

void ShareTest::untrustedFolderIsReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("symbolic link to a private folder") << "symlink";
    QTest::newRow("others may enter (0755)") << "0755";
    QTest::newRow("group may enter (0750)") << "0750";
    QTest::newRow("a plain file") << "file";
    QTest::newRow("someone else's") << "foreign";
}

void ShareTest::untrustedFolderIsReplaced()
{
    QFETCH(QString, kind);
    const QString named = m_base->filePath(QStringLiteral("vantelia-test"));
    const QString target = m_base->filePath(QStringLiteral("elsewhere"));
    if (kind == QLatin1String("symlink")) {
        // The target is itself a private folder, so a check that followed the link would find
        // nothing wrong with it. Being a link is the one reason for refusal here.
        QVERIFY(QDir().mkdir(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QFile::link(target, named));
    } else if (kind == QLatin1String("file")) {
        QFile file(named);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QDir().mkdir(named));
        // The mode is set with chmod because mkdir is subject to the umask. The "foreign" row
        // falls through to 0700, which leaves ownership as the sole difference from a folder that
        // would be accepted.
        const mode_t mode = kind == QLatin1String("0755")   ? 0755
                            : kind == QLatin1String("0750") ? 0750
                                                            : 0700;
        QCOMPARE(::chmod(QFile::encodeName(named).constData(), mode), 0);
        if (kind == QLatin1String("foreign")) {
            // Changing a file's owner takes root, so an ordinary run skips this row and the other
            // four still run.
            if (::geteuid() != 0)
                QSKIP("giving a folder to another user takes root");
            QCOMPARE(::chown(QFile::encodeName(named).constData(), 65534, 65534), 0);
        }
    }

    PrivateTempFolder folder(m_base->path(), QStringLiteral("vantelia-test"));
    const QString path = folder.path();
    QVERIFY(!path.isEmpty());
    // The refused entry is left where it is and a folder under another name is used in its place;
    // usesStandIn tells the two cases apart.
    QVERIFY(path != named);
    QVERIFY(folder.usesStandIn());
    QCOMPARE(QFileInfo(path).dir().absolutePath(), QDir(m_base->path()).absolutePath());
    QVERIFY(S_ISDIR(modeOf(path)));
    QCOMPARE(modeOf(path) & 07777, mode_t(0700));
    // The stand-in stays for the life of the object, so a second share replaces the first file.
    QCOMPARE(folder.path(), path);
    QVERIFY(!PrivateTempFolder::writeAtomically(folder.path(), QStringLiteral("presupuesto-1.pdf"), "x")
                 .isEmpty());
    // Nothing went through the refused folder.
    QVERIFY(!QFile::exists(QDir(named).filePath(QStringLiteral("presupuesto-1.pdf"))));
}

void ShareTest::filesGoWhenTheSessionEnds()
{
    PrivateTempFolder folder(m_base->path(), QStringLiteral("vantelia-test"));
    const QString pdf =
        PrivateTempFolder::writeAtomically(folder.path(), QStringLiteral("presupuesto-1.pdf"), "x");
    // The leading dot makes this a hidden file, which a plain directory listing leaves out;
    // clearing the folder has to find it all the same.
    const QString photo = PrivateTempFolder::writeAtomically(folder.path(), QStringLiteral(".foto.jpg"), "y");
    QVERIFY(QDir().mkdir(QDir(folder.path()).filePath(QStringLiteral("adjuntos"))));
    // A link inside goes, not what it points at.
    const QString outside = m_base->filePath(QStringLiteral("ajeno.txt"));
    // The temporary QFile creates an empty file and closes it again at the end of the statement.
    QVERIFY(QFile(outside).open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(outside, QDir(folder.path()).filePath(QStringLiteral("enlace"))));
    folder.removeFiles();
    QVERIFY(!QFile::exists(pdf) && !QFile::exists(photo));
    // Hidden and System are added because the default filter would overlook dot files and broken
    // links, and the folder could then seem empty when it was not.
    QVERIFY(
        QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    // Asking for the path after the clearing must still give an owner-only folder, so sharing can
    // go on with the same object.
    QCOMPARE(modeOf(folder.path()) & 07777, mode_t(0700));
    QVERIFY(QFile::exists(outside));

    // A stand-in's files go too; a refused folder is nobody's to empty.
    const QString named = m_base->filePath(QStringLiteral("compartida"));
    QVERIFY(QDir().mkdir(named));
    QCOMPARE(::chmod(QFile::encodeName(named).constData(), 0755), 0);
    QVERIFY(QFile(QDir(named).filePath(QStringLiteral("de-otro.pdf"))).open(QIODevice::WriteOnly));
    PrivateTempFolder refused(m_base->path(), QStringLiteral("compartida"));
    const QString shared =
        PrivateTempFolder::writeAtomically(refused.path(), QStringLiteral("presupuesto-2.pdf"), "z");
    QVERIFY(refused.usesStandIn() && !shared.isEmpty());
    refused.removeFiles();
    QVERIFY(!QFile::exists(shared));
    QVERIFY(QFile::exists(QDir(named).filePath(QStringLiteral("de-otro.pdf"))));
}

void ShareTest::leftoversOfEarlierRunsGoAtStart()
{
    const QString named = m_base->filePath(QStringLiteral("vantelia-test"));
    {
        // The inner scope ends this object before the next one is made, as when an earlier run is
        // over.
        PrivateTempFolder earlier(m_base->path(), QStringLiteral("vantelia-test"));
        QVERIFY(!PrivateTempFolder::writeAtomically(earlier.path(), QStringLiteral("presupuesto-1.pdf"), "x")
                     .isEmpty());
    }
    // A run that ended badly left its stand-in; a link of that form points elsewhere.
    const QString standIn = m_base->filePath(QStringLiteral("vantelia-test-a1B2c3"));
    QVERIFY(QDir().mkdir(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QFile(QDir(standIn).filePath(QStringLiteral("foto.jpg"))).open(QIODevice::WriteOnly));
    const QString elsewhere = m_base->filePath(QStringLiteral("otra"));
    QVERIFY(QDir().mkdir(elsewhere));
    QVERIFY(QFile(QDir(elsewhere).filePath(QStringLiteral("guardado.txt"))).open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(elsewhere, m_base->filePath(QStringLiteral("vantelia-test-zZ9yY8"))));
    // Other names of the temporary directory are not the app's.
    const QString other = m_base->filePath(QStringLiteral("vantelia-test-largo-1"));
    QVERIFY(QDir().mkdir(other));

    PrivateTempFolder now(m_base->path(), QStringLiteral("vantelia-test"));
    now.removeLeftovers();
    QVERIFY(!QFile::exists(QDir(named).filePath(QStringLiteral("presupuesto-1.pdf"))));
    QVERIFY(!QFileInfo::exists(standIn));
    QVERIFY(QFile::exists(QDir(elsewhere).filePath(QStringLiteral("guardado.txt"))));
    QVERIFY(QFileInfo(m_base->filePath(QStringLiteral("vantelia-test-zZ9yY8"))).isSymLink());
    QVERIFY(QFileInfo::exists(other));
    QCOMPARE(now.path(), named);
}

void ShareTest::writeReplacesKeepingTheName()
{
    auto launcher = std::make_shared<RecordingUrlLauncher>();
    auto folder = std::make_shared<PrivateTempFolder>(m_base->path(), QStringLiteral("vantelia-test"));
    DesktopShare share(launcher, folder);

    const QString first = syncWait(share.writeFile(QStringLiteral("presupuesto-42.pdf"), "%PDF-1 old"));
    const QString second = syncWait(share.writeFile(QStringLiteral("presupuesto-42.pdf"), "%PDF-1 new"));
    // The same name gives the same path, without a numbered variant, so a program that was handed
    // the first path finds the new content there.
    QCOMPARE(second, first);
    QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("presupuesto-42.pdf"));
    QCOMPARE(QFileInfo(second).absolutePath(), m_base->filePath(QStringLiteral("vantelia-test")));
    QCOMPARE(contentOf(second), QByteArray("%PDF-1 new"));
    QVERIFY(S_ISREG(modeOf(second)));
    // The file is closed to others by its own mode as well, independent of the 0700 folder around
    // it.
    QCOMPARE(modeOf(second) & 07777, mode_t(0600));
    // No half-written copy is left beside it.
    QCOMPARE(QDir(QFileInfo(second).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("presupuesto-42.pdf")});
    // Writing and sharing are separate steps: writeFile by itself starts no program.
    QVERIFY(launcher->opened.isEmpty());
}

void ShareTest::writeRefusesNamesThatLeaveTheFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    // Contains no separator, so a check that merely looks for slashes would let it through.
    QTest::newRow("parent") << "..";
    QTest::newRow("a path up") << "../presupuesto-1.pdf";
    QTest::newRow("a folder inside") << "sub/presupuesto-1.pdf";
    // On Linux a backslash is an ordinary character in a file name, so this name would not leave
    // the folder there. It is refused all the same, which keeps the rule equal across platforms.
    QTest::newRow("a Windows path") << "..\\presupuesto-1.pdf";
}

void ShareTest::writeRefusesNamesThatLeaveTheFolder()
{
    QFETCH(QString, name);
    auto folder = std::make_shared<PrivateTempFolder>(m_base->path(), QStringLiteral("vantelia-test"));
    DesktopShare share(std::make_shared<RecordingUrlLauncher>(), folder);
    const auto failure = failureOf<ShareException>(share.writeFile(name, "x"));
    QVERIFY(failure);
    QCOMPARE(failure->message(), QStringLiteral("No se pudo guardar el archivo para compartir."));
    // The base directory is one level above the share folder, so this is where
    // "../presupuesto-1.pdf" would have landed.
    QCOMPARE(QDir(m_base->path()).entryList(QDir::Files), QStringList());
}

void ShareTest::textGoesToClipboardAndMail()
{
    auto launcher = std::make_shared<RecordingUrlLauncher>();
    DesktopShare share(launcher, std::make_shared<PrivateTempFolder>(m_base->path(), QStringLiteral("v")));
    const QString text = QStringLiteral("Extracto\nEntrada; 2025-03-01 08:00; Europe/Madrid");
    const ShareOutcome outcome =
        syncWait(share.shareText({text, QStringLiteral("Extracto personal de registros de jornada"),
                                  QStringLiteral("Mis registros de jornada")}));
    QCOMPARE(outcome, ShareOutcome::presented);
    // The text is on the clipboard even when the mail did open, so it can still be pasted
    // elsewhere.
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    QCOMPARE(launcher->opened.size(), 1);
    const QUrl mail = launcher->opened.front();
    QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
    QCOMPARE(query(mail, QStringLiteral("subject")),
             QStringLiteral("Extracto personal de registros de jornada"));
    // Line breaks in a mail body are sent as CR LF, so the lone \n after "Extracto" arrives as
    // \r\n. The clipboard copy above keeps the text as given.
    QCOMPARE(query(mail, QStringLiteral("body")),
             QStringLiteral("Extracto\r\nEntrada; 2025-03-01 08:00; Europe/Madrid"));

    // Without a mail program the text is still on the clipboard, and the screen hears so.
    launcher->succeed = false;
    QCOMPARE(syncWait(share.shareText({QStringLiteral("otro"), QStringLiteral("Asunto"), {}})),
             ShareOutcome::copiedToClipboard);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("otro"));
}

// A subject of two spaces counts as none, and the title "Título" is not used in its place. No mail
// is started, although the launcher would have succeeded.
void ShareTest::textWithoutSubjectIsOnlyCopied()
{
    auto launcher = std::make_shared<RecordingUrlLauncher>();
    DesktopShare share(launcher, std::make_shared<PrivateTempFolder>(m_base->path(), QStringLiteral("v")));
    QCOMPARE(syncWait(share.shareText(
                 {QStringLiteral("solo texto"), QStringLiteral("  "), QStringLiteral("Título")})),
             ShareOutcome::copiedToClipboard);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("solo texto"));
    QVERIFY(launcher->opened.isEmpty());
}

void ShareTest::mailAddressEscapesAndLimits()
{
    // Delimiters in the subject or body cannot add fields to the address.
    const QUrl tricky = DesktopShare::mailAddress(
        {QStringLiteral("a&b=c+d %25 ñ#x"), QStringLiteral("Asunto & cc=x@y.z"), {}});
    QVERIFY(tricky.isValid());
    QVERIFY(UrlLauncher::isAllowed(tricky));
    QCOMPARE(query(tricky, QStringLiteral("subject")), QStringLiteral("Asunto & cc=x@y.z"));
    // The body already holds "%25", which must come back as those three characters. That works
    // when the percent sign is itself escaped, as %2525; a single pass of decoding would otherwise
    // leave a bare "%".
    QCOMPARE(query(tricky, QStringLiteral("body")), QStringLiteral("a&b=c+d %25 ñ#x"));
    QVERIFY(!QUrlQuery(tricky).hasQueryItem(QStringLiteral("cc")));
    // An unescaped # would end the query and push the rest of the text into the fragment.
    QVERIFY(tricky.fragment().isEmpty());

    // A text too long for a mail address goes by the clipboard alone; the mail keeps its subject.
    const QUrl longOne = DesktopShare::mailAddress(
        {QString(DesktopShare::mailAddressLimit, QLatin1Char('x')), QStringLiteral("S"), {}});
    QVERIFY(longOne.isValid());
    // The body alone is mailAddressLimit characters long, so together with the scheme and the
    // subject the address would exceed the limit. The body is then dropped whole, not cut short.
    QCOMPARE(query(longOne, QStringLiteral("subject")), QStringLiteral("S"));
    QVERIFY(!QUrlQuery(longOne).hasQueryItem(QStringLiteral("body")));
}

void ShareTest::filesOpenInTheirApplication()
{
    auto launcher = std::make_shared<RecordingUrlLauncher>();
    RecordingDesktopShare share(
        launcher, std::make_shared<PrivateTempFolder>(m_base->path(), QStringLiteral("vantelia-test")));
    const QString path = syncWait(share.writeFile(QStringLiteral("presupuesto-7.pdf"), "%PDF"));
    syncWait(share.shareFiles(
        {path}, {QStringLiteral("Reforma"), QStringLiteral("Reforma"), QStringLiteral("Reforma")}));
    // The opener receives a file URL built from the very path writeFile returned.
    QCOMPARE(share.openedFiles, QList<QUrl>{QUrl::fromLocalFile(path)});
    QVERIFY(share.openedFiles.front().isLocalFile());
    // Files never go through the allow-listed URL launcher, and no mail is started for them.
    QVERIFY(launcher->opened.isEmpty());
}

void ShareTest::fileThatCannotBeOpenedFails_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a desktop launcher") << "launcher";
    QTest::newRow("no application starts") << "refused";
}

void ShareTest::fileThatCannotBeOpenedFails()
{
    QFETCH(QString, kind);
    RecordingDesktopShare share(
        std::make_shared<RecordingUrlLauncher>(),
        std::make_shared<PrivateTempFolder>(m_base->path(), QStringLiteral("vantelia-test")));
    // Nothing creates this file, so the "missing" row uses the path as it stands; the other rows
    // replace it.
    QString path = m_base->filePath(QStringLiteral("gone.pdf"));
    if (kind == QLatin1String("folder"))
        path = m_base->path();
    else if (kind == QLatin1String("launcher"))
        path = syncWait(share.writeFile(QStringLiteral("x.desktop"), "[Desktop Entry]\nExec=sh\n"));
    else if (kind == QLatin1String("refused"))
        path = syncWait(share.writeFile(QStringLiteral("presupuesto-1.pdf"), "%PDF"));
    // In the "refused" row the file is sound and the opener is reached, so the failure comes from
    // its verdict. In the other rows the opener would succeed, so the failure must come from an
    // earlier check.
    share.succeed = kind != QLatin1String("refused");

    const auto failure = failureOf<ShareException>(share.shareFiles({path}, {}));
    QVERIFY(failure);
    QCOMPARE(failure->message(), QStringLiteral("No se pudo abrir el archivo para compartirlo."));
    // The exception carries the same text in both forms, with what() in UTF-8, so code that
    // catches a std::exception shows the same message.
    QCOMPARE(QString::fromUtf8(failure->what()), failure->message());
    if (kind != QLatin1String("refused"))
        QVERIFY(share.openedFiles.isEmpty());
}

// Checks the test double that other tests lean on: it writes real files, keeps what was shared,
// and can be told to fail.
void ShareTest::recordingShareRecords()
{
    RecordingShare share;
    const QString path = syncWait(share.writeFile(QStringLiteral("presupuesto-42.pdf"), "%PDF"));
    QCOMPARE(share.written, QStringList{path});
    QCOMPARE(contentOf(path), QByteArray("%PDF"));
    syncWait(share.shareFiles({path}, {QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("Ti")}));
    QCOMPARE(share.files.size(), 1);
    QCOMPARE(share.files.front().paths, QStringList{path});
    QCOMPARE(share.files.front().message.subject, QStringLiteral("S"));
    QCOMPARE(syncWait(share.shareText({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")})),
             ShareOutcome::presented);
    QCOMPARE(share.texts.front().title, QStringLiteral("z"));

    share.failShare = QStringLiteral("No se pudo compartir.");
    const auto failure = failureOf<ShareException>(share.shareText({}));
    QVERIFY(failure);
    QCOMPARE(failure->message(), QStringLiteral("No se pudo compartir."));
    // Still one entry: a share that fails is not recorded, so tests can count the successful ones.
    QCOMPARE(share.texts.size(), 1);
}

void ShareTest::desktopOpenerTakesTheVerdict_data()
{
    QTest::addColumn<int>("exitCode"); // -1: no xdg-open
    QTest::addColumn<bool>("opens");
    QTest::newRow("an application opens it") << 0 << true;
    QTest::newRow("no application for it") << 3 << false;
    QTest::newRow("the application failed") << 4 << false;
    QTest::newRow("no xdg-open") << -1 << false;
}

void ShareTest::desktopOpenerTakesTheVerdict()
{
    QFETCH(int, exitCode);
    QFETCH(bool, opens);
    // A negative code in the data becomes nullopt, so that row runs with an empty PATH directory.
    // The object lives to the end of the function, covering both the file and the text below.
    const FakeXdgOpen opener(exitCode >= 0 ? std::optional<int>(exitCode) : std::nullopt);
    DesktopShare share(std::make_shared<DesktopUrlLauncher>(),
                       std::make_shared<PrivateTempFolder>(m_base->path(), QStringLiteral("vantelia-test")));

    // A file: shared when an application took it, else the share's own failure.
    const QString path = syncWait(share.writeFile(QStringLiteral("presupuesto-7.pdf"), "%PDF"));
    const auto failure = failureOf<ShareException>(share.shareFiles({path}, {}));
    // One comparison covers both directions: a failure has to appear exactly when the row says the
    // file does not open.
    QCOMPARE(!failure, opens);
    if (failure)
        QCOMPARE(failure->message(), QStringLiteral("No se pudo abrir el archivo para compartirlo."));

    // A text: a mail that did not open leaves it on the clipboard alone, and says so.
    const ShareOutcome outcome =
        syncWait(share.shareText({QStringLiteral("Extracto"), QStringLiteral("Asunto"), QStringLiteral("T")}));
    QCOMPARE(outcome, opens ? ShareOutcome::presented : ShareOutcome::copiedToClipboard);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Extracto"));

    // One argument each, the file by its path and the mail by its address.
    if (exitCode >= 0) {
        // Two arguments from two runs, the file first and the mail second. Codes 3 and 4 give the
        // same count because the script logs before it exits.
        QCOMPARE(opener.opened().size(), 2);
        QCOMPARE(opener.opened().at(0), path);
        QVERIFY(opener.opened().at(1).startsWith(QLatin1String("mailto:?subject=Asunto&body=Extracto")));
    }
}

void ShareTest::openerStillRunningHasStartedItsApplication()
{
    // Without a desktop xdg-open runs the application in its foreground until it ends.
    const FakeXdgOpen opener(1, 30);
    QElapsedTimer waited;
    waited.start();
    QVERIFY(syncWait(desktop_opener::open(QUrl::fromLocalFile(m_base->filePath(QStringLiteral("a.pdf"))), 300ms)));
    // Well above the 300 ms limit, to allow for a slow machine, and well below the script's 30
    // seconds, so waiting for its end would fail here.
    QVERIFY(waited.elapsed() < 5000);
    // The shell may not have written its log yet when open() returns, so the list is polled.
    QTRY_COMPARE(opener.opened().size(), 1);
}

// The clipboard needs a GUI application object, which this macro provides when Qt Gui is in use.
QTEST_MAIN(ShareTest)
#include "share_test.moc"
