/*
 * Starts a writer process again and again on one folder, kills it with SIGKILL around a storage
 * write, and checks that the encrypted outbox list still opens with its entries in order. The
 * writer's standard output is the only progress signal: the test parses it to choose the moment of
 * the kill and to learn which length was acknowledged. The folder and the stored count carry over
 * between rounds, so each round builds on the list the previous kill left.
 */
#include "core/services/mutation_outbox.h"
#include "core/services/platform/encrypted_file_storage.h"
#include "core/services/platform/storage_exception.h"
#include "tests/core/services/fixed_key_provider.h"
#include "tests/core/services/outbox_crash_session.h"
#include "tests/support/sync_wait.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace test_support;

class OutboxCrashTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void killedWriterLeavesLastCompleteList();
};

namespace {

constexpr int rounds = 20;
constexpr quint32 killWindowMicroseconds = 4000;

// The writer prints "+" when an enqueue starts, "w" when a storage write starts and the list's
// length when an enqueue has completed.
int lastCount(const QByteArray &output)
{
    // Scanning from the end finds the newest count: "6\n+\nw\n" gives 6, because the empty tail,
    // "w" and "+" are skipped.
    const QList<QByteArray> lines = output.split('\n');
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (!it->isEmpty() && *it != "+" && *it != "w")
            return it->toInt();
    }
    // Below any wanted count, so the caller keeps reading until a first length arrives.
    return -1;
}

bool writeStarted(const QByteArray &output)
{
    // True only while no count follows the last "w": "6\n+\nw\n" matches, "6\n+\nw\n7\n" does not.
    return output.endsWith("w\n");
}

} // namespace

void OutboxCrashTest::killedWriterLeavesLastCompleteList()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/secure");
    EncryptedFileStorage storage(folder, std::make_shared<FixedKeyProvider>());
    const SessionData session = crash_test::session();
    // The test reads storage directly, so this key must equal the one the outbox uses for the
    // session.
    const QString key = QStringLiteral("outbox_v2_") +
                        MutationOutbox::identityText({session.destinationId, session.crmUrl, session.audience,
                                                      QString::number(session.userId), session.email});
    int stored = 0;
    int killedMidWrite = 0; // kills after a write began and before it was acknowledged
    QRandomGenerator random(20240305);

    for (int round = 0; round < rounds; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(OUTBOX_CRASH_WRITER), {folder});
        QVERIFY(writer.waitForStarted());
        QByteArray output;
        // Asks for 2 to 7 entries beyond the stored list: with 10 stored, the kill waits for a
        // count of 12 to 17.
        const int wanted = stored + 2 + int(random.bounded(6));
        while (lastCount(output) < wanted || !writeStarted(output)) {
            QVERIFY2(writer.waitForReadyRead(10000), "the writer stopped writing");
            output += writer.readAllStandardOutput();
        }
        // Somewhere inside the write that has just begun (or, now and then, just after it).
        QThread::usleep(random.bounded(killWindowMicroseconds));
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished(10000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        // Collects what was printed between the last read and the kill. Without it a count could
        // be missed and the list could seem two entries ahead.
        output += writer.readAllStandardOutput();
        const int acknowledged = lastCount(output);

        if (writeStarted(output))
            ++killedMidWrite;

        // The stored list opens and decodes whole: the last acknowledged version or the one after.
        std::optional<QString> text;
        try {
            text = syncWait(storage.read(key));
        } catch (const StorageException &) {
            QFAIL(qPrintable(QStringLiteral("round %1: the stored list no longer opens").arg(round)));
        }
        QVERIFY(text);
        const std::optional<Json> list = json::parse(*text);
        QVERIFY(list && list->is_array());
        // With 6 acknowledged, a kill during the seventh write may leave 6 or 7 entries.
        QVERIFY2(
            int(list->size()) == acknowledged || int(list->size()) == acknowledged + 1,
            qPrintable(QStringLiteral("%1 stored, %2 acknowledged").arg(list->size()).arg(acknowledged)));
        for (int seq = 0; seq < int(list->size()); ++seq) {
            const PendingMutation entry = PendingMutation::fromJson((*list)[size_t(seq)]);
            QCOMPARE(entry.operationId, crash_test::operationId(seq));
            QVERIFY(entry.body == crash_test::body(seq));
        }
        QVERIFY(!syncWait(storage.contains(key + QStringLiteral(".corrupt"))));
        stored = int(list->size());
    }
    // Reads the list once more through a new outbox and storage, which must find as many entries
    // as the last round did.
    QCOMPARE(int(syncWait(MutationOutbox(std::make_shared<EncryptedFileStorage>(
                                             folder, std::make_shared<FixedKeyProvider>()),
                                         std::make_shared<SystemClock>())
                              .list(session))
                     .size()),
             stored);
    qInfo("%d of %d kills landed after a write began and before its enqueue completed", killedMidWrite,
          rounds);
}

QTEST_GUILESS_MAIN(OutboxCrashTest)
#include "outbox_crash_test.moc"
