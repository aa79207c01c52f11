/*
 * Checks that MobileAttachmentReader hands over files of up to 8 MB unchanged and refuses larger
 * ones. Some tests read real files from a temporary directory through the default file access;
 * others plug in ScriptedFiles, whose reported length and contents can disagree. Together they
 * cover the two points where size matters: the length asked for before reading, and the number of
 * bytes that actually arrive.
 */
#include "core/presentation/mobile_attachment_reader.h"
#include "tests/support/sync_wait.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace test_support;

namespace {

/// File access whose reported length and contents the test sets; it records what was asked.
class ScriptedFiles : public LocalFileAccess
{
public:
    qint64 reportedLength = 0;
    QByteArray contents;
    int reads = 0;
    // Stays at -1 until a read happens, a value no real request would carry.
    qint64 askedAtMost = -1;

    QCoro::Task<qint64> length(QString) override { co_return reportedLength; }
    QCoro::Task<QByteArray> read(QString, qint64 maxBytes) override
    {
        ++reads;
        askedAtMost = maxBytes;
        // Honours the cap as a real read would, so the reader gets at most maxBytes even when the
        // contents are longer.
        co_return contents.left(maxBytes);
    }
};

} // namespace

class MobileAttachmentReaderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void readsFilesUpToTheLimit_data();
    void readsFilesUpToTheLimit();
    void refusesAnOversizedFileBeforeReading();
    void refusesAFileThatGrewWhileRead();
    void fileFailuresPassThrough();
    void validateSize_data();
    void validateSize();

private:
    QString writeFile(const QString &name, qint64 size);
    QTemporaryDir m_dir;
};

void MobileAttachmentReaderTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// Creates a file of exactly the given size and returns its path, or an empty path if it can't be
// opened, which the caller has to check.
QString MobileAttachmentReaderTest::writeFile(const QString &name, qint64 size)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray bytes(size, '\0');
    // Marks the start of every 4096-byte block with its block number, so blocks that were lost or
    // swapped show up in the comparison. The number wraps after 256 blocks; a file of 1234 bytes
    // has only the mark 0.
    for (qint64 i = 0; i < size; i += 4096)
        bytes[i] = char(i / 4096);
    file.write(bytes);
    return path;
}

void MobileAttachmentReaderTest::readsFilesUpToTheLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty") << qint64(0) << true;
    QTest::newRow("small") << qint64(1234) << true;
    // The limit itself is still allowed; only the row with one byte more is refused.
    QTest::newRow("exactly the limit") << mobileAttachmentSizeLimit << true;
    QTest::newRow("one byte more") << mobileAttachmentSizeLimit + 1 << false;
}

void MobileAttachmentReaderTest::readsFilesUpToTheLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, accepted);
    // The row's name serves as file name, so the rows don't overwrite each other in the shared
    // directory.
    const QString path = writeFile(QString::fromLatin1(QTest::currentDataTag()), size);
    QVERIFY(!path.isEmpty());
    const MobileAttachmentReader reader;
    if (accepted) {
        const QByteArray bytes = syncWait(reader.readPath(path));
        QCOMPARE(bytes.size(), size);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(bytes == file.readAll());
    } else {
        const auto failure = failureOf<MobileAttachmentTooLargeException>(reader.readPath(path));
        QVERIFY(failure.has_value());
        QCOMPARE(failure->message(), QStringLiteral("El archivo supera el límite de 8 MB."));
        // Code that knows only std::exception must see the same text, encoded as UTF-8.
        QCOMPARE(QString::fromUtf8(failure->what()), QStringLiteral("El archivo supera el límite de 8 MB."));
    }
}

void MobileAttachmentReaderTest::refusesAnOversizedFileBeforeReading()
{
    auto files = std::make_shared<ScriptedFiles>();
    // The reported length alone must lead to the refusal, since reading such a file first would
    // fill the memory for nothing.
    files->reportedLength = 50 * mobileAttachmentSizeLimit;
    const MobileAttachmentReader reader(files);
    QVERIFY(
        failureOf<MobileAttachmentTooLargeException>(reader.readPath(QStringLiteral("/big"))).has_value());
    QCOMPARE(files->reads, 0);
}

void MobileAttachmentReaderTest::refusesAFileThatGrewWhileRead()
{
    auto files = std::make_shared<ScriptedFiles>();
    // The reported 10 bytes pass the first check, but twice the limit is there to read. Asking for
    // limit + 1 bytes, 8388609, is enough to notice the excess without loading all 16777216.
    files->reportedLength = 10;
    files->contents = QByteArray(mobileAttachmentSizeLimit * 2, 'x');
    const MobileAttachmentReader reader(files);
    QVERIFY(
        failureOf<MobileAttachmentTooLargeException>(reader.readPath(QStringLiteral("/grew"))).has_value());
    // Never more than one byte past the limit is read.
    QCOMPARE(files->askedAtMost, mobileAttachmentSizeLimit + 1);
}

void MobileAttachmentReaderTest::fileFailuresPassThrough()
{
    const MobileAttachmentReader reader;
    const auto missing =
        failureOf<LocalFileException>(reader.readPath(m_dir.filePath(QStringLiteral("nada"))));
    QVERIFY(missing.has_value());
    QVERIFY(!missing->message().isEmpty());
    // A directory exists but can't be read as a file, and it fails with the same exception type as
    // a missing path.
    QVERIFY(failureOf<LocalFileException>(reader.readPath(m_dir.path())).has_value());
}

void MobileAttachmentReaderTest::validateSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0") << qint64(0) << true;
    // Written out as a number, 8 * 1024 * 1024, so that a changed constant makes this row or the
    // next one fail.
    QTest::newRow("limit") << qint64(8388608) << true;
    QTest::newRow("limit + 1") << qint64(8388609) << false;
}

void MobileAttachmentReaderTest::validateSize()
{
    QFETCH(qint64, bytes);
    QFETCH(bool, accepted);
    bool refused = false;
    try {
        MobileAttachmentReader::validateSize(bytes);
    } catch (const MobileAttachmentTooLargeException &) {
        refused = true;
    }
    QCOMPARE(refused, !accepted);
}

QTEST_GUILESS_MAIN(MobileAttachmentReaderTest)
#include "mobile_attachment_reader_test.moc"
