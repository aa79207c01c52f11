/*
 * Checks when the id sent with a submission is kept for a repeat and when a new one is drawn. The
 * tests play the server: answerWith completes or fails as failureOf says for an Outcome, and the
 * ids handed out by submit and idFor show what was remembered. The same path and body get the same
 * id until an attempt settles it, which a success or a first-time refusal does and an unclear
 * ending does not. Each test makes its own SubmissionOperationId, so no id passes from one test or
 * table row to another.
 */
#include "core/network/crm_api_exception.h"
#include "core/network/submission_operation_id.h"
#include "tests/support/sync_wait.h"

#include <QTest>

#include <stdexcept>

using namespace test_support;

namespace {

// One value for each way an attempt can end: failureOf turns it into an exception, and the table
// further down says whether the id survives it.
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
    otherFailure,
    missingAfterTimeOut
};

// Gives a null pointer for success, which answerWith and settle take as no failure. The kind alone
// does not decide the expected result: a server error with 500 keeps the id and one with 422 drops
// it, so the status goes along wherever an answer arrived.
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
    // The 403 is wrapped, not thrown bare, and the table expects the id to stay, while it expects
    // a bare 401 to release it.
    case Outcome::readBackRefused:
        return std::make_exception_ptr(
            ReadBackFailure(CrmApiException(QStringLiteral("x"), CrmApiErrorKind::forbidden, 403)));
    case Outcome::otherFailure:
        return std::make_exception_ptr(std::runtime_error("roto"));
    // A 404 is a 4xx like the 422 above; the mark set by afterUnknownOutcome is what sets it
    // apart, and the table expects the id to stay.
    case Outcome::missingAfterTimeOut:
        return std::make_exception_ptr(
            CrmApiException(QStringLiteral("x"), CrmApiErrorKind::server, 404).afterUnknownOutcome());
    }
    // Every enumerator returns above, so only a value outside the enum gets here, and it counts as
    // success.
    return {};
}

// The co_return makes this a coroutine: the exception is rethrown inside it, held by the task and
// raised where the task is awaited, not where the callback is called. Both arguments are taken by
// value, so they live in the coroutine's own frame.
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
    void aConflictToARepeatKeepsTheId();
    void valuesFilledAtThePressStayWithTheId();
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
    QTest::newRow("404 after a time-out on the other form") << Outcome::missingAfterTimeOut << true;
}

void SubmissionOperationIdTest::keptOnlyWhileTheOutcomeIsUnknown()
{
    QFETCH(Outcome, outcome);
    QFETCH(bool, kept);
    const SubmissionOperationId submission;
    const Json body = {{"title", "Hola"}};
    // Written by the callback before a failure can surface, so the id is known even when submit
    // throws.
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
    // The task answers with the id it was given, so equality shows that submit returns the
    // callback's own result.
    if (answered)
        QCOMPARE(*answered, sent);
    QVERIFY(sent.startsWith(QStringLiteral("mob-")));
    // The attempt has settled by now, so this either returns the kept id or draws another: after a
    // 500 next equals sent, after a 422 it differs.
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
    // A time-out settles the attempt without releasing the id, so the equal body on the next line
    // must get it again.
    submission.settle(first, failureOf(Outcome::timeout));
    QCOMPARE(submission.idFor(path, Json{{"title", "Hola"}, {"ids", {1, 2}}}), first); // an equal body
    const QString changed = submission.idFor(path, Json{{"title", "Hola!"}, {"ids", {1, 2}}});
    QVERIFY(changed != first);
    submission.settle(changed, failureOf(Outcome::timeout));
    // The body equals the last one and only the path differs, so this shows that the path takes
    // part in the match.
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
    // The second idFor has replaced the first, so even a success reported for old must not release
    // current.
    submission.settle(old, {});
    QCOMPARE(submission.idFor(path, Json{{"a", 2}}), current);
    // The same call with the current id does release it, so the check before did not pass merely
    // because settle does nothing.
    submission.settle(current, {});
    QVERIFY(submission.idFor(path, Json{{"a", 2}}) != current);
}

/// A 409 to an id sent before may say that the server holds it already: the id stays. A 409 to
/// an id sent for the first time is a refusal like any other 4xx.
void SubmissionOperationIdTest::aConflictToARepeatKeepsTheId()
{
    const SubmissionOperationId submission;
    const Json body = {{"title", "Hola"}};
    // Returns the id the callback was given whatever the outcome, because the exception from
    // submit is swallowed here.
    const auto press = [&](Outcome outcome) {
        QString sent;
        try {
            (void)syncWait(submission.submit(path, body, [&](const QString &id) {
                sent = id;
                return answerWith(id, failureOf(outcome));
            }));
        } catch (...) {
        }
        return sent;
    };
    const QString first = press(Outcome::timeout);
    QCOMPARE(press(Outcome::conflict), first);
    // Still a repeat: the 409 before this one must not turn the id into one that counts as sent
    // for the first time.
    QCOMPARE(press(Outcome::conflict), first);
    QCOMPARE(press(Outcome::success), first);
    // The success released first, so this id goes out for the first time; its 409 releases it, and
    // the press after must draw another.
    const QString fresh = press(Outcome::conflict);
    QVERIFY(fresh != first);
    QVERIFY(press(Outcome::success) != fresh);
}

/// What a press adds by itself (a time) is taken at the first press and sent again with the
/// kept id; a settled attempt or other input takes it anew.
void SubmissionOperationIdTest::valuesFilledAtThePressStayWithTheId()
{
    const SubmissionOperationId submission;
    // Counts the runs of the filling function: 1 at the first press, none for the repeat, 2 for
    // the changed title, 3 after the success. A needless run at the repeat would make the changed
    // press carry 3.
    int clock = 0;
    const auto press = [&](const Json &input, Outcome outcome) {
        std::pair<QString, Json> sent;
        try {
            (void)syncWait(submission.submit(
                path, input, [&] { return Json(++clock); },
                [&](const QString &id, const Json &filled) {
                    sent = {id, filled};
                    return answerWith(id, failureOf(outcome));
                }));
        } catch (...) {
        }
        return sent;
    };
    const Json input = {{"title", "Hola"}};
    const auto first = press(input, Outcome::timeout);
    QVERIFY(first.second == Json(1));
    QVERIFY(press(input, Outcome::server) == first);
    // What is kept is compared with the input as pressed, not with the filled value; after a
    // success nothing is kept.
    QVERIFY(submission.kept() == input);
    const auto changed = press(Json{{"title", "Hola!"}}, Outcome::timeout);
    QVERIFY(changed.first != first.first);
    QVERIFY(changed.second == Json(2));
    QVERIFY(press(Json{{"title", "Hola!"}}, Outcome::success) == changed);
    QVERIFY(!submission.kept());
    QVERIFY(press(Json{{"title", "Hola!"}}, Outcome::success).second == Json(3));
}

QTEST_GUILESS_MAIN(SubmissionOperationIdTest)
#include "submission_operation_id_test.moc"
