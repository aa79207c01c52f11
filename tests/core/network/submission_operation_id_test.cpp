#include "core/network/crm_api_exception.h"
#include "core/network/submission_operation_id.h"
#include "tests/support/sync_wait.h"

#include <QTest>

#include <stdexcept>

using namespace test_support;

namespace {

enum class Outcome {
    success,
    network,
    timeout,
    invalidAnswer,
    invalidFailureAnswer,
    server,
    refused,
    conflict,
    unauthorized,
    readBackRefused,
    otherFailure
};

std::exception_ptr failureOf(Outcome outcome)
{
    const auto crm = [](CrmApiErrorKind kind, std::optional<int> status = std::nullopt) {
        return std::make_exception_ptr(CrmApiException(QStringLiteral("x"), kind, status));
    };
    switch (outcome) {
    case Outcome::success:
        return {};
    case Outcome::network:
        return crm(CrmApiErrorKind::network);
    case Outcome::timeout:
        return crm(CrmApiErrorKind::timeout);
    case Outcome::invalidAnswer:
        return crm(CrmApiErrorKind::invalidResponse, 200);
    case Outcome::invalidFailureAnswer:
        return crm(CrmApiErrorKind::invalidResponse, 502);
    case Outcome::server:
        return crm(CrmApiErrorKind::server, 500);
    case Outcome::refused:
        return crm(CrmApiErrorKind::server, 422);
    case Outcome::conflict:
        return crm(CrmApiErrorKind::server, 409);
    case Outcome::unauthorized:
        return crm(CrmApiErrorKind::unauthorized, 401);
    case Outcome::readBackRefused:
        return std::make_exception_ptr(
            ReadBackFailure(CrmApiException(QStringLiteral("x"), CrmApiErrorKind::forbidden, 403)));
    case Outcome::otherFailure:
        return std::make_exception_ptr(std::runtime_error("roto"));
    }
    return {};
}

QCoro::Task<QString> answerWith(QString id, std::exception_ptr failure)
{
    if (failure)
        std::rethrow_exception(failure);
    co_return id;
}

const QString path = QStringLiteral("/staff/notes");

} // namespace

class SubmissionOperationIdTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keptOnlyWhileTheOutcomeIsUnknown_data();
    void keptOnlyWhileTheOutcomeIsUnknown();
    void aChangedSubmissionDrawsANewId();
    void aStaleAttemptLeavesTheKeptIdAlone();
};

void SubmissionOperationIdTest::keptOnlyWhileTheOutcomeIsUnknown_data()
{
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<bool>("kept");
    QTest::newRow("success") << Outcome::success << false;
    QTest::newRow("no connection") << Outcome::network << true;
    QTest::newRow("time-out") << Outcome::timeout << true;
    QTest::newRow("2xx not the expected JSON") << Outcome::invalidAnswer << true;
    QTest::newRow("5xx not JSON") << Outcome::invalidFailureAnswer << true;
    QTest::newRow("500") << Outcome::server << true;
    QTest::newRow("422") << Outcome::refused << false;
    QTest::newRow("409") << Outcome::conflict << false;
    QTest::newRow("401") << Outcome::unauthorized << false;
    QTest::newRow("made, read back refused") << Outcome::readBackRefused << true;
    QTest::newRow("no API failure") << Outcome::otherFailure << true;
}

void SubmissionOperationIdTest::keptOnlyWhileTheOutcomeIsUnknown()
{
    QFETCH(Outcome, outcome);
    QFETCH(bool, kept);
    const SubmissionOperationId submission;
    const Json body = {{"title", "Hola"}};
    QString sent;
    std::optional<QString> answered;
    try {
        answered = syncWait(submission.submit(path, body, [&](const QString &id) {
            sent = id;
            return answerWith(id, failureOf(outcome));
        }));
    } catch (...) {
    }
    // The outcome is handed on unchanged.
    QCOMPARE(answered.has_value(), outcome == Outcome::success);
    if (answered)
        QCOMPARE(*answered, sent);
    QVERIFY(sent.startsWith(QStringLiteral("mob-")));
    const QString next = submission.idFor(path, body);
    QCOMPARE(next == sent, kept);
    // An id drawn anew is kept from then on, until its attempt settles.
    QCOMPARE(submission.idFor(path, body), next);
}

void SubmissionOperationIdTest::aChangedSubmissionDrawsANewId()
{
    const SubmissionOperationId submission;
    const Json body = {{"title", "Hola"}, {"ids", {1, 2}}};
    const QString first = submission.idFor(path, body);
    submission.settle(first, failureOf(Outcome::timeout));
    QCOMPARE(submission.idFor(path, Json{{"title", "Hola"}, {"ids", {1, 2}}}), first); // an equal body
    const QString changed = submission.idFor(path, Json{{"title", "Hola!"}, {"ids", {1, 2}}});
    QVERIFY(changed != first);
    submission.settle(changed, failureOf(Outcome::timeout));
    QVERIFY(submission.idFor(QStringLiteral("/staff/tasks"), Json{{"title", "Hola!"}, {"ids", {1, 2}}}) !=
            changed);
    // Going back to the first body is a new submission too: only the last one is kept.
    QVERIFY(submission.idFor(path, body) != first);

    // A copy shares the memory: a screen's running submission settles it after the screen went.
    const SubmissionOperationId copy = submission;
    const QString shared = copy.idFor(path, body);
    QCOMPARE(submission.idFor(path, body), shared);
}

void SubmissionOperationIdTest::aStaleAttemptLeavesTheKeptIdAlone()
{
    const SubmissionOperationId submission;
    const QString old = submission.idFor(path, Json{{"a", 1}});
    const QString current = submission.idFor(path, Json{{"a", 2}});
    submission.settle(old, {});
    QCOMPARE(submission.idFor(path, Json{{"a", 2}}), current);
    submission.settle(current, {});
    QVERIFY(submission.idFor(path, Json{{"a", 2}}) != current);
}

QTEST_GUILESS_MAIN(SubmissionOperationIdTest)
#include "submission_operation_id_test.moc"
