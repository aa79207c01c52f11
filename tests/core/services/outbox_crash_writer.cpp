// Queues outbox entries on the real encrypted storage until it is killed, printing "+" as each
// enqueue starts, "w" as each storage write starts and the list's length once an enqueue has
// completed. Driven by outbox_crash_test, which kills it just after a "w".

#include "core/services/mutation_outbox.h"
#include "core/services/platform/encrypted_file_storage.h"
#include "tests/core/services/fixed_key_provider.h"
#include "tests/core/services/outbox_crash_session.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

void announce(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

/// The real storage, telling the test when a write begins.
class AnnouncingStorage : public SecureStorage
{
public:
    explicit AnnouncingStorage(std::shared_ptr<SecureStorage> inner) : m_inner(std::move(inner)) {}
    QCoro::Task<std::optional<QString>> read(QString key) override { return m_inner->read(std::move(key)); }
    QCoro::Task<> write(QString key, QString value) override
    {
        announce("w");
        return m_inner->write(std::move(key), std::move(value));
    }
    QCoro::Task<> remove(QString key) override { return m_inner->remove(std::move(key)); }
    QCoro::Task<bool> contains(QString key) override { return m_inner->contains(std::move(key)); }

private:
    std::shared_ptr<SecureStorage> m_inner;
};

QCoro::Task<> writeUntilKilled(MutationOutbox outbox)
{
    int code = 0;
    try {
        const SessionData session = crash_test::session();
        auto existing = outbox.list(session);
        const std::vector<PendingMutation> queued = co_await std::move(existing);
        for (int seq = int(queued.size()); seq < crash_test::maxEntries; ++seq) {
            announce("+");
            auto queuing = outbox.enqueue(session, crash_test::body(seq), QStringLiteral("/staff/notes"),
                                          crash_test::operationId(seq));
            co_await std::move(queuing);
            announce(QByteArray::number(seq + 1).constData());
        }
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        code = 2;
    }
    QCoreApplication::exit(code);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2)
        return 1;
    auto storage = std::make_shared<AnnouncingStorage>(std::make_shared<EncryptedFileStorage>(
        app.arguments().at(1), std::make_shared<test_support::FixedKeyProvider>()));
    MutationOutbox outbox(storage, std::make_shared<SystemClock>());
    QTimer::singleShot(0, &app, [outbox] { writeUntilKilled(outbox); });
    return app.exec();
}
