/*
 * Feeds literal JSON to Expense::fromJson and expense_text::dateLabel, and runs ExpensesRepository
 * against a transport that answers registered routes and records what was sent. That transport is
 * installed once, before the first test. Before each run of a test function, and so before each
 * data row, init picks a new base URL, which session() then hands to the repository. A repository
 * test registers its answer first, runs the coroutine to its end with syncWait, and only then
 * looks at the result, the exception or the last recorded request.
 */
#include "core/domain/expenses_repository.h"
#include "core/network/crm_api.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"

#include <QTest>
#include <QTimeZone>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// Takes the parse result without checking it, so the text must be valid JSON; the callers pass
// literals.
Json parsed(const char *text)
{
    return *json::parse(std::string_view(text));
}

// Writes a missing id as "none", so one text column can expect either a number or no id, and a
// failed comparison prints which of them was read.
QString optionalId(const std::optional<qint64> &id)
{
    return id ? QString::number(*id) : QStringLiteral("none");
}

} // namespace

/// The expense record as read from the server and the repository's requests, against the fake CRM.
class ExpensesRepositoryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The tests build ExpensesRepository() without handing it a transport, so the fake has to be
    // in place here, before the first request.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    void init();

    void reading_data();
    void reading();
    void defaults();
    void dateLabels_data();
    void dateLabels();
    void listShapes_data();
    void listShapes();
    void detailAndSaveNeedAnObject();
    void saveBodies();
    void deleteSendsNoBodyButItsKey();

private:
    SessionData session() const;

    FakeCrm m_fake;
    QString m_base;
    // Grows with each init and is never set back, so no two runs share a base URL: the first uses
    // /t1 with destination d1, the next /t2 with d2.
    int m_counter = 0;
};

void ExpensesRepositoryTest::init()
{
    m_fake.reset();
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
}

// Reads m_base and m_counter at the time of the call, so it is of use only after init. The
// audience matches the "staff" segment in the routes the tests register.
SessionData ExpensesRepositoryTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d%1").arg(m_counter);
    s.crmUrl = m_base;
    s.email = QStringLiteral("luis@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("staff");
    return s;
}

void ExpensesRepositoryTest::reading_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("clientId");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<int>("lines");

    QTest::newRow("point text") << R"({"id": 3, "amount": "12.50", "client_id": 7, "lines": []})" << 12.5 << "7"
                                << qint64(3) << 0;
    // Only a point separates decimals in a text amount: "12,50" gives 0, neither 12.5 nor 12. An
    // id may be text, so "4" still gives 4.
    QTest::newRow("comma text is no amount") << R"({"id": "4", "amount": "12,50", "client_id": "7"})" << 0.0 << "7"
                                             << qint64(4) << 0;
    // A client id of 0 means no client, whereas a record without an id of its own gets 0, not
    // "none".
    QTest::newRow("missing amount, client 0") << R"({"client_id": 0})" << 0.0 << "none" << qint64(0) << 0;
    QTest::newRow("unreadable client and id") << R"({"id": "x", "amount": 8, "client_id": "siete"})" << 8.0 << "none"
                                              << qint64(0) << 0;
    // The id 5.0 is refused although its value is whole, which leaves 0. A negative client id
    // counts as none, but a negative amount is kept.
    QTest::newRow("negative client, real id") << R"({"id": 5.0, "amount": -12.5, "client_id": -2})" << -12.5 << "none"
                                              << qint64(0) << 0;
    // The text "1e3" is not read as 1000; it falls back to 0 like any amount that can't be read.
    QTest::newRow("exponent and nan refused") << R"({"amount": "1e3", "client_id": null})" << 0.0 << "none" << qint64(0)
                                              << 0;
    QTest::newRow("lines as text") << R"({"lines": "dos"})" << 0.0 << "none" << qint64(0) << 0;
    QTest::newRow("lines as object") << R"({"lines": {"title": "x"}})" << 0.0 << "none" << qint64(0) << 0;
    // Of the four entries only the two objects become lines; the 3 and the null are dropped
    // without failing the record.
    QTest::newRow("lines mixed") << R"({"lines": [{"title": "a"}, 3, {"amount": "2.5"}, null]})" << 0.0 << "none"
                                 << qint64(0) << 2;
}

void ExpensesRepositoryTest::reading()
{
    QFETCH(QString, row);
    QFETCH(double, amount);
    QFETCH(QString, clientId);
    QFETCH(qint64, id);
    QFETCH(int, lines);

    const Expense expense = Expense::fromJson(*json::parse(row));
    QCOMPARE(expense.amount, amount);
    QCOMPARE(optionalId(expense.clientId), clientId);
    QCOMPARE(expense.id, id);
    QCOMPARE(int(expense.lines.size()), lines);
}

// Null is treated like a missing key: title, category and currency take their defaults, while the
// optional fields stay unset. An empty text counts as given, so it replaces neither a default nor
// an unset optional.
void ExpensesRepositoryTest::defaults()
{
    const Expense none = Expense::fromJson(parsed(R"({"title": null, "category": null, "currency": null})"));
    QCOMPARE(none.title, QStringLiteral("Gasto"));
    QCOMPARE(none.category, QStringLiteral("General"));
    QCOMPARE(none.currency, QStringLiteral("EUR"));
    QVERIFY(!none.description && !none.clientName && !none.prospectName && !none.expenseDate && !none.prospectId);

    const Expense empty = Expense::fromJson(parsed(R"({"title": "", "description": "", "prospect_id": "9",
        "prospect_name": "Farmacia", "lines": [{"amount": "3.5"}]})"));
    QCOMPARE(empty.title, QString()); // an empty title stays empty
    QCOMPARE(empty.description, std::optional<QString>(QString()));
    QCOMPARE(optionalId(empty.prospectId), QStringLiteral("9"));
    QCOMPARE(empty.prospectName, std::optional<QString>(QStringLiteral("Farmacia")));
    // A line falls back to "Concepto" for its title, not to the "Gasto" of the expense; the
    // defaults for category and currency are the same for both.
    const ExpenseLine line = empty.lines.at(0);
    QCOMPARE(line.title, QStringLiteral("Concepto"));
    QCOMPARE(line.category, QStringLiteral("General"));
    QCOMPARE(line.currency, QStringLiteral("EUR"));
    QCOMPARE(line.amount, 3.5);
}

void ExpensesRepositoryTest::dateLabels_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("label");

    QTest::newRow("day") << "2024-03-05" << "05/03/2024";
    QTest::newRow("local time with T") << "2024-03-05T10:00:00" << "05/03/2024";
    // Without a zone the written day is shown unshifted, so 23:30 stays on the 5th.
    QTest::newRow("local time with blank") << "2024-03-05 23:30:00" << "05/03/2024";
    // Written with a zone: the UTC day, whatever the device's zone.
    QTest::newRow("zone suffix") << "2024-03-05T23:30:00-02:00" << "06/03/2024";
    // In a zone five hours behind UTC this moment is 19:10 on the 4th, yet the label must say the
    // 5th. The row before it crosses midnight the other way: 23:30 at -02:00 is 01:30 UTC on the
    // 6th.
    QTest::newRow("Z") << "2024-03-05T00:10:00Z" << "05/03/2024";
    QTest::newRow("unreadable") << "mañana" << "Sin fecha";
    QTest::newRow("missing") << "" << "Sin fecha";
}

void ExpensesRepositoryTest::dateLabels()
{
    QFETCH(QString, date);
    QFETCH(QString, label);
    // The key is added only for a row with text, so "missing" checks a record without expense_date
    // and not one with an empty date.
    Json row = Json::object();
    if (!date.isEmpty())
        row["expense_date"] = json::ss(date);
    QCOMPARE(expense_text::dateLabel(Expense::fromJson(row).expenseDate), label);
}

void ExpensesRepositoryTest::listShapes_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("titles");

    // When both keys hold a list, "data" wins and "items" is ignored.
    QTest::newRow("data first") << R"({"data": [{"title": "a"}], "items": [{"title": "b"}]})" << QStringList{"a"};
    QTest::newRow("null data, items") << R"({"data": null, "items": [{"title": "a"}, {"title": "b"}]})"
                                      << QStringList{"a", "b"};
    // A list nested one level deeper is not looked for: the result is empty, and no exception is
    // thrown.
    QTest::newRow("items under data") << R"({"data": {"items": [{"title": "a"}]}})" << QStringList{};
    // Only the bare 4 is dropped. Ids of 0 and -1 don't exclude a record, and the first one,
    // having no title, shows up as "Gasto".
    QTest::newRow("no id filter, non-objects dropped") << R"({"data": [{"id": 0}, 4, {"id": -1, "title": "c"}]})"
                                                       << QStringList{"Gasto", "c"};
    QTest::newRow("neither") << R"({"rows": []})" << QStringList{};
}

void ExpensesRepositoryTest::listShapes()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, titles);
    m_fake.on("GET", ExpensesRepository::listPath(), FakeResponse::json(*json::parse(answer)));
    const std::vector<Expense> expenses = syncWait(ExpensesRepository().list(session()));
    QStringList read;
    for (const Expense &expense : expenses)
        read << expense.title;
    QCOMPARE(read, titles);
    // Only the end of the target is compared, because what comes before it may differ from run to
    // run.
    QCOMPARE(m_fake.requests().back().target.endsWith("/staff/expenses?limit=50"), true);
}

// Each QFAIL stands directly after the call inside the try, so it is reached only if the call
// returned instead of throwing.
void ExpensesRepositoryTest::detailAndSaveNeedAnObject()
{
    m_fake.on("GET", QStringLiteral("/staff/expenses/4"), FakeResponse::json(parsed(R"({"data": [1]})")));
    try {
        (void)syncWait(ExpensesRepository().detail(session(), 4));
        QFAIL("a detail without an object was read");
    } catch (const CrmApiException &failure) {
        QCOMPARE(failure.message(), QStringLiteral("El CRM no devolvió el detalle del gasto."));
        QCOMPARE(failure.kind(), CrmApiErrorKind::invalidResponse);
    }
    // The answer is an object, but has no expense in it. Since Expense::fromJson fills gaps with
    // defaults, reading it anyway would yield a "Gasto" with id 0 that looks like a saved record.
    m_fake.on("POST", QStringLiteral("/staff/expenses"), FakeResponse::json(parsed(R"({"message": "ok"})")));
    try {
        (void)syncWait(ExpensesRepository().save(session(), std::nullopt, {}, QString()));
        QFAIL("a save without an object was read");
    } catch (const CrmApiException &failure) {
        QCOMPARE(failure.message(), QStringLiteral("El CRM no devolvió el gasto."));
    }
    // A server refusal comes through unchanged.
    m_fake.on("GET", QStringLiteral("/staff/expenses/5"),
              FakeResponse::json(parsed(R"({"message": "No existe."})"), 404));
    try {
        (void)syncWait(ExpensesRepository().detail(session(), 5));
        QFAIL("a refusal was read");
    } catch (const CrmApiException &failure) {
        QCOMPARE(failure.statusCode(), std::optional<int>(404));
    }
}

void ExpensesRepositoryTest::saveBodies()
{
    m_fake.on("POST", QStringLiteral("/staff/expenses"),
              FakeResponse::json(parsed(R"({"data": {"id": 9, "title": "Taxi", "amount": "12.50"}})")));
    m_fake.on("PUT", QStringLiteral("/staff/expenses/9"),
              FakeResponse::json(parsed(R"({"data": {"id": 9, "title": "Taxi"}})")));

    // Created without client or prospect, on a local date-time.
    ExpenseInput input;
    input.title = QStringLiteral("Taxi");
    input.category = QStringLiteral("Viajes");
    input.amount = 12.5;
    input.expenseDate = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    // A client id of 0 means no link, like the prospect id that is left unset; the key list
    // further down has neither client_id nor prospect_id.
    input.clientId = 0;
    input.lines = Json::array({Json{{"title", "Taxi"}, {"category", "Viajes"}, {"amount", 12.5}, {"currency", "EUR"}}});
    // With no existing expense the save is a POST to the collection. Given one, as in the second
    // half, it is a PUT to that record's id, here 9.
    const Expense created = syncWait(ExpensesRepository().save(session(), std::nullopt, input, QString()));
    QCOMPARE(created.amount, 12.5);
    const Json sent = *m_fake.requests().back().json;
    QStringList keys;
    for (auto it = sent.begin(); it != sent.end(); ++it)
        keys << QString::fromStdString(it.key());
    // The keys are compared in the order the object yields them, so adding, dropping or moving one
    // in the body fails here.
    QCOMPARE(keys, (QStringList{"title", "category", "amount", "expense_date", "description", "currency", "lines",
                                "client_operation_id"}));
    // The amount goes out as a JSON number, though the server may answer with text such as
    // "12.50".
    QVERIFY(sent.at("amount").is_number_float());
    QCOMPARE(json::textOf(sent, "expense_date"), QStringLiteral("2024-03-05"));
    // The input sets neither description nor currency, yet both keys are sent: the first empty,
    // the second as EUR.
    QCOMPARE(json::textOf(sent, "description"), QString());
    QCOMPARE(json::textOf(sent, "currency"), QStringLiteral("EUR"));

    // Updated with both links; a date read with a zone keeps its UTC day.
    Expense existing = created;
    input.clientId = 7;
    input.prospectId = 3;
    // At UTC+1 this moment is already 00:30 on the 6th; the body must still carry the 5th.
    input.expenseDate = QDateTime(QDate(2024, 3, 5), QTime(23, 30), QTimeZone::utc());
    (void)syncWait(ExpensesRepository().save(session(), existing, input, QString()));
    const RecordedRequest put = m_fake.requests().back();
    QCOMPARE(put.method, QByteArray("PUT"));
    QCOMPARE(json::integerOf(*put.json, "client_id"), 7);
    QCOMPARE(json::integerOf(*put.json, "prospect_id"), 3);
    QCOMPARE(json::textOf(*put.json, "expense_date"), QStringLiteral("2024-03-05"));
}

// A save carries its client_operation_id in the body; a delete has no body, so the key by which a
// server can recognise a repeated request travels in a header.
void ExpensesRepositoryTest::deleteSendsNoBodyButItsKey()
{
    m_fake.on("DELETE", QStringLiteral("/staff/expenses/4"), FakeResponse::json(parsed(R"({"message": "Borrado."})")));
    const Json answer = syncWait(ExpensesRepository().remove(session(), 4));
    QCOMPARE(json::textOf(answer, "message"), QStringLiteral("Borrado."));
    const RecordedRequest request = m_fake.requests().back();
    QCOMPARE(request.method, QByteArray("DELETE"));
    QVERIFY(request.body.isEmpty());
    QVERIFY(!request.header("Idempotency-Key").isEmpty());
}

// The coroutines need an application object but no window, so the variant without a GUI is enough.
QTEST_GUILESS_MAIN(ExpensesRepositoryTest)
#include "expenses_repository_test.moc"
