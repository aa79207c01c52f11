/*
 * Checks how budgets are read from the CRM's JSON, listed, created, changed, sent and downloaded,
 * with a scripted HTTP server in place of the CRM. A test scripts the answers of the fake, runs a
 * repository call to its end with syncWait, then checks the result, the recorded requests and what
 * was left in storage. The repository, the outbox and the collection store built within a test
 * share one in-memory storage and one fixed clock, so a queued creation or a saved copy written
 * through one object is visible to the others. Connectivity is lost in the middle of a test by
 * making the fake close the connections, with the session identity unchanged.
 */
#include "core/network/crm_api.h"
#include "core/services/budgets_repository.h"
#include "tests/support/fake_crm.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/sync_wait.h"

#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

// Lets the filters table hold optional ids as columns, since QtTest stores and fetches cell values
// through the meta-type system.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Used for the scripted answers, the expected request paths and the outbox entries alike; a queued
// creation is listed as a budget only when it carries this route.
const QString listBase = QStringLiteral("/staff/commercial-documents");

/// Absent ids read as -1 in the tables.
qint64 orMinus(std::optional<qint64> id)
{
    return id.value_or(-1);
}

// The total is text, "12.10", so answers built here also go through the reading of numbers sent as
// strings.
Json budgetJson(qint64 id, const char *title, const char *status = "draft")
{
    return Json{{"id", id}, {"title", title}, {"status", status}, {"total", "12.10"}, {"currency", "EUR"}};
}

// Keeps the order of the list, so comparing its result checks the sorting as well as the contents.
std::vector<qint64> idsOf(const std::vector<Budget> &budgets)
{
    std::vector<qint64> ids;
    for (const Budget &budget : budgets)
        ids.push_back(budget.id);
    return ids;
}

} // namespace

/// The budget record, its lists with their device copies and queued creations, and its changes.
class BudgetsRepositoryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The configuration is static and outlives a single test. createTimeoutQueuesUnderItsOwnKey
    // shortens the limits and then puts these same values back, so a change here must be repeated
    // there.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    void init();

    void budgetFromJson_data();
    void budgetFromJson();
    void lineFromJson_data();
    void lineFromJson();
    void contactFallsBackToProspect();
    void listShapes_data();
    void listShapes();
    void filters_data();
    void filters();
    void queuedCreationsMatchBothIds();
    void offlineUsesCopyAndPlaceholders();
    void offlineWithoutCopy();
    void serverFailurePropagates();
    void placeholderPricesFirstUnitOnly();
    void createBodyAndAnswer();
    void createTimeoutQueuesUnderItsOwnKey();
    void createFailuresAreNotQueued_data();
    void createFailuresAreNotQueued();
    void createWithoutLinesOffline();
    void failedQueueingPropagates();
    void updateBodySendsZeros();
    void sendBody_data();
    void sendBody();
    void answersWithoutData_data();
    void answersWithoutData();
    void pdfMustBeAPdf();

private:
    SessionData session(const QString &base) const;
    SessionData online() const { return session(m_base); }
    /// Every request is hung up on: no connection, with the same identity.
    void goOffline()
    {
        // The reset comes first so that answers scripted earlier in the test stop being served;
        // the catch-all then closes whatever is requested.
        m_fake.reset();
        m_fake.otherwise([](const RecordedRequest &) { return FakeResponse::close(); });
    }
    // Builds a fresh repository for each call, so whatever one call sees of an earlier one has
    // come through the shared storage.
    [[nodiscard]] BudgetsRepository repository() const { return BudgetsRepository(m_storage, m_clock); }
    void queue(const SessionData &s, Json body, const QString &route = listBase) const;

    FakeCrm m_fake;
    QString m_base;
    // Incremented by init() and read by session(), which ties the base address and the destination
    // id to the same run.
    int m_counter = 0;
    std::shared_ptr<MemorySecureStorage> m_storage;
    std::shared_ptr<FixedClock> m_clock;
};

// QtTest calls this before each test function and again before each data row, so rows share no
// storage, clock or address. The third run, for example, uses the path /t3 and the destination d3.
void BudgetsRepositoryTest::init()
{
    m_fake.reset();
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_storage = std::make_shared<MemorySecureStorage>();
    m_clock = std::make_shared<FixedClock>(QDateTime(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC));
}

// Reads the counter at the time of the call, so repeated calls within a test describe the same
// identity and find the same copies and outbox.
SessionData BudgetsRepositoryTest::session(const QString &base) const
{
    SessionData s;
    // One identity per test, whatever the address: the copies and the outbox follow it.
    s.destinationId = QStringLiteral("d%1").arg(m_counter);
    s.crmUrl = base;
    s.email = QStringLiteral("ana@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.userId = 7;
    s.audience = QStringLiteral("staff");
    return s;
}

// Puts a creation straight into the outbox without a request, so a test can shape bodies and
// routes that createDraft would not produce.
void BudgetsRepositoryTest::queue(const SessionData &s, Json body, const QString &route) const
{
    const MutationOutbox outbox(m_storage, m_clock);
    syncWait(outbox.enqueue(s, std::move(body), route, QString()));
}

// In the clientId column -1 stands for no client, which keeps it apart from a client sent as 0.
// The validDay column holds the date and its time spec, or nothing when no date is expected.
void BudgetsRepositoryTest::budgetFromJson_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<qint64>("clientId");
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("validDay");
    QTest::newRow("defaults") << "{}" << 0LL << "Presupuesto sin título" << "draft" << "EUR" << -1LL << 0.0 << "";
    QTest::newRow("null status") << R"({"status":null,"title":"  A  "})" << 0LL << "A" << "draft" << "EUR" << -1LL
                                 << 0.0 << "";
    // An empty status is kept as it came, while a blank currency falls back to EUR; only a missing
    // or null status becomes draft.
    QTest::newRow("empty status kept") << R"({"status":"","currency":" "})" << 0LL << "Presupuesto sin título" << ""
                                       << "EUR" << -1LL << 0.0 << "";
    // The status keeps its surrounding spaces, unlike the title, which is trimmed in the row for
    // the null status.
    QTest::newRow("status as sent") << R"({"status":" Sent "})" << 0LL << "Presupuesto sin título" << " Sent "
                                    << "EUR" << -1LL << 0.0 << "";
    QTest::newRow("abc client") << R"({"id":"12","client_id":"abc","total":"99.5"})" << 12LL
                                << "Presupuesto sin título" << "draft" << "EUR" << -1LL << 99.5 << "";
    // An id written as 3.0 is not taken as an integer and reads as 0. The client sent as 0 is kept
    // as a value, not treated as absent, and the unreadable total becomes 0.
    QTest::newRow("client 0 kept") << R"({"id":3.0,"client_id":0,"total":"n/a"})" << 0LL << "Presupuesto sin título"
                                   << "draft" << "EUR" << 0LL << 0.0 << "";
    // A date without a time is read in local time, whereas the Z in the next row keeps the value
    // in UTC, so 23:30 stays on 1 March whatever the zone of the machine.
    QTest::newRow("date only") << R"({"valid_until":"2025-03-01","currency":"USD"})" << 0LL
                               << "Presupuesto sin título" << "draft" << "USD" << -1LL << 0.0 << "2025-03-01 local";
    QTest::newRow("utc") << R"({"valid_until":"2025-03-01T23:30:00Z"})" << 0LL << "Presupuesto sin título" << "draft"
                         << "EUR" << -1LL << 0.0 << "2025-03-01 utc";
    QTest::newRow("unreadable date") << R"({"valid_until":"pronto"})" << 0LL << "Presupuesto sin título" << "draft"
                                     << "EUR" << -1LL << 0.0 << "";
}

void BudgetsRepositoryTest::budgetFromJson()
{
    QFETCH(QString, object);
    QFETCH(qint64, id);
    QFETCH(QString, title);
    QFETCH(QString, status);
    QFETCH(QString, currency);
    QFETCH(qint64, clientId);
    QFETCH(double, total);
    QFETCH(QString, validDay);
    // The parse result is dereferenced directly, so a new row must hold valid JSON.
    const Budget budget = Budget::fromJson(*json::parse(object));
    QCOMPARE(budget.id, id);
    QCOMPARE(budget.title, title);
    QCOMPARE(budget.status, status);
    QCOMPARE(budget.currency, currency);
    QCOMPARE(orMinus(budget.clientId), clientId);
    QCOMPARE(budget.total, total);
    // A budget read from a server object carries no local state; that is set on the placeholders
    // of queued creations.
    QVERIFY(!budget.localState);
    if (validDay.isEmpty()) {
        QVERIFY(!budget.validUntil);
    } else {
        QVERIFY(budget.validUntil);
        // Any spec other than UTC is labelled local here, so this check does not tell a fixed
        // offset from local time.
        const QString spec = budget.validUntil->timeSpec() == Qt::UTC ? QStringLiteral("utc") : QStringLiteral("local");
        QCOMPARE(budget.validUntil->date().toString(Qt::ISODate) + QLatin1Char(' ') + spec, validDay);
    }
}

void BudgetsRepositoryTest::lineFromJson_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("conceptText");
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("tax");
    QTest::addColumn<double>("discount");
    QTest::newRow("missing") << "{}" << "Linea" << 0.0 << 0.0 << 0.0;
    // A null tax_percent counts as missing and lets tax_rate supply the 10. The concept keeps its
    // spaces, unlike a budget title.
    QTest::newRow("null tax falls back") << R"({"concept":" Pieza ","qty":"3","tax_percent":null,"tax_rate":10})"
                                         << " Pieza " << 3.0 << 10.0 << 0.0;
    QTest::newRow("tax percent wins") << R"({"tax_percent":21,"tax_rate":10,"discount_percent":5})" << "Linea" << 0.0
                                      << 21.0 << 5.0;
    // The line's own discount, the text "7.5", is preferred to discount_percent 5, and 1e2 reads
    // as a quantity of 100.
    QTest::newRow("line discount wins") << R"({"line_discount_pct":"7.5","discount_percent":5,"qty":1e2})"
                                        << "Linea" << 100.0 << 0.0 << 7.5;
    // An unreadable tax_percent is present all the same, so it gives 0 and does not fall back to
    // the tax_rate of 10.
    QTest::newRow("unreadable numbers") << R"({"concept":null,"qty":"mucho","tax_percent":"x","tax_rate":10})"
                                        << "Linea" << 0.0 << 0.0 << 0.0;
}

void BudgetsRepositoryTest::lineFromJson()
{
    QFETCH(QString, object);
    QFETCH(QString, conceptText);
    QFETCH(double, qty);
    QFETCH(double, tax);
    QFETCH(double, discount);
    const BudgetLine line = BudgetLine::fromJson(*json::parse(object));
    QCOMPARE(line.conceptText, conceptText);
    QCOMPARE(line.qty, qty);
    QCOMPARE(line.taxPercent, tax);
    QCOMPARE(line.discountPercent, discount);
    // Only objects are lines.
    const Budget budget = Budget::fromJson(Json{{"items", Json::array({*json::parse(object), 3, "x", nullptr})}});
    // The array has four entries, the row's object, 3, "x" and null, and only the object is left.
    QCOMPARE(budget.items.size(), std::size_t(1));
}

// A client field that is blank or empty counts as missing, so the prospect's value is used,
// trimmed. With neither present the name is empty, not a default text.
void BudgetsRepositoryTest::contactFallsBackToProspect()
{
    const Budget budget = Budget::fromJson(*json::parse(std::string_view(
        R"({"client_name":"  ","prospect_name":" García S.L. ","client_email":"","prospect_email":" p@g.es "})")));
    QCOMPARE(budget.contactName(), QStringLiteral("García S.L."));
    QCOMPARE(budget.contactEmail(), QStringLiteral("p@g.es"));
    QCOMPARE(Budget::fromJson(Json::object()).contactName(), QString());
}

void BudgetsRepositoryTest::listShapes_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<std::vector<qint64>>("ids");
    QTest::addColumn<int>("copied");
    // When both lists are present items wins over data, and the received order 2, 1 is kept
    // without sorting.
    QTest::newRow("items") << R"({"items":[{"id":2},{"id":1}],"data":[{"id":9}]})" << std::vector<qint64>{2, 1} << 2;
    QTest::newRow("data") << R"({"data":[{"id":4},5,{"id":3}]})" << std::vector<qint64>{4, 3} << 2;
    QTest::newRow("null items") << R"({"items":null,"data":[{"id":4}]})" << std::vector<qint64>{4} << 1;
    // An object under data is not a list: the load succeeds with no budgets and does not fail.
    QTest::newRow("no list") << R"({"data":{"id":4}})" << std::vector<qint64>{} << 0;
    // Not listed, but kept in the copy as received.
    QTest::newRow("bad ids") << R"({"items":[{"id":0},{"id":-3},{"id":"x"},{"id":8}]})" << std::vector<qint64>{8}
                             << 4;
}

// Compares what the caller sees with what is stored. The copy keeps the received objects, so the
// row with bad ids lists only budget 8 but stores four records; in the data row the bare 5 is in
// neither.
void BudgetsRepositoryTest::listShapes()
{
    QFETCH(QString, answer);
    QFETCH(std::vector<qint64>, ids);
    QFETCH(int, copied);
    m_fake.on("GET", listBase, FakeResponse::raw(200, "application/json", answer.toUtf8()));
    const CachedCollectionLoad<Budget> loaded = syncWait(repository().load(online()));
    // Data fresh from the server is not marked as cached and has no saved time, even though the
    // load has just written a copy.
    QVERIFY(!loaded.fromCache);
    QVERIFY(!loaded.savedAt);
    QCOMPARE(idsOf(loaded.items), ids);
    const CachedCollectionStore store(m_storage, m_clock);
    QCOMPARE(int(syncWait(store.read(online(), QStringLiteral("budgets"))).size()), copied);
}

// Zero and negative ids mean no filter. A valid client takes precedence over a prospect: client 5
// with prospect 9 gives &client_id=5 and the collection budgets_client_5. The collection follows
// the filter so that a filtered answer does not overwrite the copy of the full list.
void BudgetsRepositoryTest::filters_data()
{
    QTest::addColumn<std::optional<qint64>>("clientId");
    QTest::addColumn<std::optional<qint64>>("prospectId");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("collection");
    const QString all = QStringLiteral("?document_type=budget&limit=50");
    QTest::newRow("none") << std::optional<qint64>() << std::optional<qint64>() << all << "budgets";
    QTest::newRow("client 0") << std::optional<qint64>(0) << std::optional<qint64>() << all << "budgets";
    QTest::newRow("client -3") << std::optional<qint64>(-3) << std::optional<qint64>(-3) << all << "budgets";
    QTest::newRow("client and prospect") << std::optional<qint64>(5) << std::optional<qint64>(9)
                                         << all + "&client_id=5" << "budgets_client_5";
    QTest::newRow("prospect") << std::optional<qint64>(0) << std::optional<qint64>(9) << all + "&prospect_id=9"
                              << "budgets_prospect_9";
}

void BudgetsRepositoryTest::filters()
{
    QFETCH(std::optional<qint64>, clientId);
    QFETCH(std::optional<qint64>, prospectId);
    QFETCH(QString, query);
    QFETCH(QString, collection);
    // Registered without a query, yet it answers requests that have one; the query itself is
    // checked on the recorded path below.
    m_fake.on("GET", listBase, FakeResponse::json({{"items", Json::array({budgetJson(1, "A")})}}));
    syncWait(repository().load(online(), clientId, prospectId));
    QCOMPARE(m_fake.requests().size(), std::size_t(1));
    QCOMPARE(m_fake.requests()[0].apiPath, listBase + query);
    QCOMPARE(BudgetsRepository::collectionName(clientId, prospectId), collection);
    const CachedCollectionStore store(m_storage, m_clock);
    // Reading under the expected name proves that load() wrote its copy there, not merely that
    // collectionName() returns the right text.
    QCOMPARE(syncWait(store.read(online(), collection)).size(), std::size_t(1));
}

// When both ids are given a queued creation must match both, although the request to the server
// filters by client alone. Of the four entries, the second lacks prospect 9, the third is an
// invoice and the fourth has another route, so only the first is listed.
void BudgetsRepositoryTest::queuedCreationsMatchBothIds()
{
    const SessionData s = online();
    queue(s, {{"document_type", "budget"}, {"title", "Ambos"}, {"client_id", 5}, {"prospect_id", 9}});
    queue(s, {{"document_type", "budget"}, {"title", "Solo cliente"}, {"client_id", 5}});
    queue(s, {{"document_type", "invoice"}, {"title", "Factura"}, {"client_id", 5}, {"prospect_id", 9}});
    queue(s, {{"document_type", "budget"}, {"title", "Tarea"}, {"client_id", 5}, {"prospect_id", 9}},
          QStringLiteral("/staff/tasks"));
    m_fake.on("GET", listBase, FakeResponse::json({{"items", Json::array({budgetJson(1, "Servidor")})}}));

    const std::vector<Budget> both = syncWait(repository().list(s, 5, 9));
    QCOMPARE(both.size(), std::size_t(2));
    // Queued creations come before the server's budgets.
    QCOMPARE(both[0].title, QStringLiteral("Ambos"));
    QCOMPARE(both[0].status, Budget::pendingStatus());
    QCOMPARE(both[1].title, QStringLiteral("Servidor"));

    // Without filters both queued budgets are listed ahead of the server's one, which makes three;
    // the invoice and the task stay out.
    const std::vector<Budget> full = syncWait(repository().list(s));
    QCOMPARE(full.size(), std::size_t(3));
    QCOMPARE(full[1].title, QStringLiteral("Solo cliente"));
}

// Loads once online to create the copy, then goes offline and expects that copy with the queued
// creation in front of it.
void BudgetsRepositoryTest::offlineUsesCopyAndPlaceholders()
{
    m_fake.on("GET", listBase, FakeResponse::json({{"items", Json::array({budgetJson(2, "B"), budgetJson(1, "A")})}}));
    syncWait(repository().load(online()));
    const QDateTime savedAt = m_clock->now();
    // Separates the time of the copy from the time of the queued creation; without the step,
    // mixing up savedAt and createdAt would go unnoticed.
    m_clock->advance(60000);
    goOffline();
    queue(online(), {{"document_type", "budget"},
                      {"title", "En cola"},
                      {"items", Json::array({{{"concept", "Pieza"}, {"unit_price", "10"}}})}});
    const CachedCollectionLoad<Budget> loaded = syncWait(repository().load(online()));
    QVERIFY(loaded.fromCache);
    QVERIFY(loaded.savedAt);
    QCOMPARE(loaded.savedAt->toUTC(), savedAt.toUTC());
    // The placeholder has id 0 because the server has not given it one yet; 2 and 1 follow in the
    // order of the copy.
    QCOMPARE(idsOf(loaded.items), (std::vector<qint64>{0, 2, 1}));
    QCOMPARE(loaded.items[0].items[0].conceptText, QStringLiteral("Pieza"));
    QCOMPARE(loaded.items[0].localState->createdAt.toUTC(), m_clock->now().toUTC());
}

// With no copy for client 4, being offline gives an empty list marked as cached and without a
// saved time, not an exception.
void BudgetsRepositoryTest::offlineWithoutCopy()
{
    goOffline();
    const CachedCollectionLoad<Budget> loaded = syncWait(repository().load(online(), 4));
    QVERIFY(loaded.fromCache);
    QVERIFY(!loaded.savedAt);
    QVERIFY(loaded.items.empty());
}

// The first load leaves a copy on purpose, so the 503 has something it could fall back to. An
// answer from the server, even a failure, is reported; only a lost connection leads to the copy.
void BudgetsRepositoryTest::serverFailurePropagates()
{
    m_fake.on("GET", listBase, FakeResponse::json({{"items", Json::array({budgetJson(1, "A")})}}));
    syncWait(repository().load(online()));
    m_fake.on("GET", listBase, FakeResponse::json({{"message", "Mantenimiento"}}, 503));
    try {
        syncWait(repository().load(online()));
        QFAIL("a 5xx answer must not fall back to the copy");
    } catch (const CrmApiException &failure) {
        QCOMPARE(failure.kind(), CrmApiErrorKind::server);
        QCOMPARE(failure.statusCode(), std::optional<int>(503));
    }
}

// The placeholder is an estimate from the first line alone: one unit at 100 plus 21 percent makes
// 121. The quantity of 3, the 10 percent discount and the second line are all left out, so this
// total can differ from the one the CRM computes.
void BudgetsRepositoryTest::placeholderPricesFirstUnitOnly()
{
    queue(online(), {{"document_type", "budget"},
                     {"title", nullptr},
                     {"items", Json::array({{{"concept", "Motor"}, {"qty", 3}, {"unit_price", 100}, {"line_discount_pct", 10}},
                                            {{"concept", "Otro"}, {"qty", 1}, {"unit_price", 50}}})}});
    goOffline();
    const std::vector<Budget> budgets = syncWait(repository().list(online()));
    QCOMPARE(budgets.size(), std::size_t(1));
    const Budget &pending = budgets[0];
    QCOMPARE(pending.title, QStringLiteral("Presupuesto sin título"));
    QCOMPARE(pending.total, 121.0);
    QCOMPARE(pending.currency, QStringLiteral("EUR"));
    QCOMPARE(pending.items.size(), std::size_t(1));
    QCOMPARE(pending.items[0].qty, 1.0);
    QCOMPARE(pending.items[0].lineTotal, 121.0);
    QCOMPARE(pending.items[0].discountPercent, 0.0);
}

// Here a client of 0 is left out of the body, while an empty description and footer_terms are
// still sent. The title goes out with its spaces.
void BudgetsRepositoryTest::createBodyAndAnswer()
{
    m_fake.on("POST", listBase, FakeResponse::json({{"data", budgetJson(40, "Nuevo")}}, 201));
    BudgetDraftInput draft;
    draft.title = QStringLiteral(" Nuevo ");
    draft.clientId = 0;
    draft.prospectId = 9;
    // Late on the 1st in UTC is the 2nd in Madrid: the date's own day is sent.
    draft.validUntil = QDateTime(QDate(2025, 3, 1), QTime(23, 30), Qt::UTC);
    draft.items = Json::array({{{"concept", "A"}, {"unit_price", 5}}});
    const Budget created = syncWait(repository().createDraft(online(), draft, QString()));
    QCOMPARE(created.id, 40LL);
    const RecordedRequest &request = m_fake.requests().at(0);
    QVERIFY(request.json);
    std::vector<std::string> keys;
    for (auto it = request.json->begin(); it != request.json->end(); ++it)
        keys.push_back(it.key());
    // The order of the keys is compared too, which works because Json keeps them as inserted;
    // moving a field in the body breaks this check.
    QCOMPARE(keys, (std::vector<std::string>{"document_type", "title", "status", "currency", "prospect_id",
                                             "description", "footer_terms", "valid_until", "items",
                                             "client_operation_id"}));
    QCOMPARE(json::textOf(*request.json, "title"), QStringLiteral(" Nuevo "));
    QCOMPARE(json::textOf(*request.json, "valid_until"), QStringLiteral("2025-03-01"));
    QCOMPARE(json::textOf(*request.json, "description"), QString());
    // The same operation key travels in the header and in the body.
    QCOMPARE(QString::fromUtf8(request.header("Idempotency-Key")), json::textOf(*request.json, "client_operation_id"));
    // A creation that the server has answered leaves nothing queued.
    QVERIFY(syncWait(MutationOutbox(m_storage, m_clock).list(online())).empty());
}

// After a timeout the client cannot know whether the server created the budget. The queued entry
// must therefore keep the key that was already sent, so that a later replay can be recognised as
// the same operation.
void BudgetsRepositoryTest::createTimeoutQueuesUnderItsOwnKey()
{
    // Short limits, so the attempts on both addresses time out quickly.
    CrmApi::configure({FakeCrm::transport(), {150ms, 150ms}, 2ms});
    // The 2000 ms delay is far beyond the 150 ms limit, so the answer is not read in time.
    m_fake.on("POST", listBase, FakeResponse::json({{"data", budgetJson(40, "Tarde")}}).afterHeaders(2000ms));
    BudgetDraftInput draft;
    draft.title = QStringLiteral("Tarde");
    draft.validUntil = QDateTime(QDate(2025, 3, 1), QTime(12, 0));
    draft.items = Json::array({{{"concept", "Motor"}, {"unit_price", "100"}}});
    const Budget pending = syncWait(repository().createDraft(online(), draft, QString()));
    // Restored before the checks, because a failed QCOMPARE returns from the function at once and
    // would leave the short limits to the tests that follow.
    CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms});

    QCOMPARE(pending.status, Budget::pendingStatus());
    QCOMPARE(pending.total, 121.0);
    QCOMPARE(pending.items[0].conceptText, QStringLiteral("Motor"));
    const std::vector<PendingMutation> queued = syncWait(MutationOutbox(m_storage, m_clock).list(online()));
    QCOMPARE(queued.size(), std::size_t(1));
    // Without this check the loop below would pass on an empty list of requests.
    QVERIFY(!m_fake.requestsTo(listBase).empty());
    for (const RecordedRequest &request : m_fake.requestsTo(listBase))
        QCOMPARE(QString::fromUtf8(request.header("Idempotency-Key")), queued[0].operationId);
    QCOMPARE(queued[0].route, listBase);
    // The key is held as the entry's operationId and not within the stored body.
    QVERIFY(!json::member(queued[0].body, "client_operation_id"));
    // The returned placeholder describes the very entry in the outbox, so the caller can match the
    // two.
    QCOMPARE(pending.localState, std::optional<LocalMutationState>(queued[0].localState()));
}

void BudgetsRepositoryTest::createFailuresAreNotQueued_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("409") << 409;
    QTest::newRow("422") << 422;
    QTest::newRow("503") << 503;
}

// A refusal or a server error is an answer, so the exception reaches the caller and nothing is
// queued, in contrast to a timeout or a closed connection.
void BudgetsRepositoryTest::createFailuresAreNotQueued()
{
    QFETCH(int, status);
    m_fake.on("POST", listBase, FakeResponse::json({{"message", "No"}}, status));
    BudgetDraftInput draft;
    draft.title = QStringLiteral("X");
    QVERIFY_THROWS_EXCEPTION(CrmApiException, syncWait(repository().createDraft(online(), draft, QString())));
    QVERIFY(syncWait(MutationOutbox(m_storage, m_clock).list(online())).empty());
}

// A draft without lines still yields a placeholder with one line and a total of 0. The two views
// name that line differently: createDraft returns "Línea", while the list read back from the
// outbox gives "Linea", as BudgetLine does for a missing concept. Both spellings are pinned here.
void BudgetsRepositoryTest::createWithoutLinesOffline()
{
    BudgetDraftInput draft;
    draft.title = QStringLiteral("Vacío");
    goOffline();
    const Budget saved = syncWait(repository().createDraft(online(), draft, QString()));
    QCOMPARE(saved.items.at(0).conceptText, QStringLiteral("Línea"));
    QCOMPARE(saved.total, 0.0);
    const std::vector<Budget> listed = syncWait(repository().list(online()));
    QCOMPARE(listed.at(0).items.at(0).conceptText, QStringLiteral("Linea"));
    QCOMPARE(listed.at(0).title, QStringLiteral("Vacío"));
}

// With the connection closed and storage refusing writes, the creation is saved nowhere, so the
// caller must get an error and not a placeholder. The handler for the CRM exception stands first,
// so a connection error cannot be counted as the expected failure.
void BudgetsRepositoryTest::failedQueueingPropagates()
{
    m_storage->failWrites = true;
    goOffline();
    BudgetDraftInput draft;
    draft.title = QStringLiteral("X");
    bool failed = false;
    try {
        syncWait(repository().createDraft(online(), draft, QString()));
    } catch (const CrmApiException &) {
        QFAIL("the queueing failure, not the connection's, must reach the editor");
    } catch (const std::exception &) {
        failed = true;
    }
    QVERIFY(failed);
}

// Unlike a creation, an update sends client_id and prospect_id as 0 when the draft sets neither.
// It also carries no document_type, status or currency.
void BudgetsRepositoryTest::updateBodySendsZeros()
{
    m_fake.on("PUT", listBase + "/budget/7", FakeResponse::json({{"data", budgetJson(7, "Editado")}}));
    BudgetDraftInput draft;
    draft.title = QStringLiteral("Editado");
    draft.validUntil = QDateTime(QDate(2025, 3, 1), QTime(0, 0));
    QCOMPARE(syncWait(repository().updateDraft(online(), 7, draft)).title, QStringLiteral("Editado"));
    const Json &body = *m_fake.requests().at(0).json;
    std::vector<std::string> keys;
    for (auto it = body.begin(); it != body.end(); ++it)
        keys.push_back(it.key());
    QCOMPARE(keys, (std::vector<std::string>{"title", "description", "footer_terms", "client_id", "prospect_id",
                                             "valid_until", "items", "client_operation_id"}));
    QVERIFY(body["client_id"] == 0);
    QVERIFY(body["prospect_id"] == 0);
}

// A blank subject or message is left out of the body instead of being sent empty; otherwise it is
// trimmed, as the address is.
void BudgetsRepositoryTest::sendBody_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blank") << "  " << "" << R"({"to_email":"a@b.es","source":"mobile_app"})";
    QTest::newRow("both") << " Hola " << " Adjunto "
                          << R"({"to_email":"a@b.es","source":"mobile_app","subject":"Hola","message":"Adjunto"})";
}

void BudgetsRepositoryTest::sendBody()
{
    QFETCH(QString, subject);
    QFETCH(QString, message);
    QFETCH(QString, expected);
    m_fake.on("POST", listBase + "/budget/3/send-email", FakeResponse::json({{"data", budgetJson(3, "A", "sent")}}));
    // The message is passed before the subject, the reverse of their order in the body; both are
    // text, so swapping them would still compile.
    const Budget sent =
        syncWait(repository().send(online(), 3, QStringLiteral(" a@b.es "), message, subject, QString()));
    QCOMPARE(sent.status, QStringLiteral("sent"));
    Json body = *m_fake.requests().at(0).json;
    // The operation key has no value known in advance, so it is removed before the body is
    // compared as text.
    body.erase("client_operation_id");
    QCOMPARE(json::dump(body), expected);
}

// The operation numbers select the cases of the switch in answersWithoutData; 3 falls to its
// default branch, so a new operation needs a case of its own.
void BudgetsRepositoryTest::answersWithoutData_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("message");
    QTest::newRow("detail") << 0 << "El CRM no devolvió el presupuesto.";
    QTest::newRow("create") << 1 << "El CRM no devolvió el presupuesto creado.";
    QTest::newRow("update") << 2 << "El CRM no devolvió el presupuesto actualizado.";
    QTest::newRow("send") << 3 << "El CRM no devolvió el estado del envío.";
}

void BudgetsRepositoryTest::answersWithoutData()
{
    QFETCH(int, operation);
    QFETCH(QString, message);
    // One catch-all serves the four routes with status 200 and an array where the budget object
    // belongs. Each operation must report this as an invalid response with its own message.
    m_fake.otherwise([](const RecordedRequest &) { return FakeResponse::json({{"data", Json::array()}}); });
    const BudgetsRepository budgets = repository();
    try {
        switch (operation) {
        case 0: syncWait(budgets.detail(online(), 3)); break;
        case 1:
            syncWait(budgets.createDraft(online(), {}, QString()));
            break;
        case 2: syncWait(budgets.updateDraft(online(), 3, {})); break;
        default:
            syncWait(budgets.send(online(), 3, QStringLiteral("a@b.es"), {}, {}, QString()));
            break;
        }
        QFAIL("an answer without a budget must fail");
    } catch (const CrmApiException &failure) {
        QCOMPARE(failure.kind(), CrmApiErrorKind::invalidResponse);
        QCOMPARE(failure.message(), message);
    }
    // For the creation this matters most: the server did answer, so queueing it as well could
    // create the budget twice.
    QVERIFY(syncWait(MutationOutbox(m_storage, m_clock).list(online())).empty());
}

// Status 200 is not enough for a download to be accepted. The rejected answer differs in both
// content type and leading bytes, so this test does not show which of the two decides.
void BudgetsRepositoryTest::pdfMustBeAPdf()
{
    const QString path = listBase + "/budget/42/pdf";
    m_fake.on("GET", path, FakeResponse::raw(200, "application/pdf", "%PDF-1.4\n%%EOF\n"));
    QCOMPARE(syncWait(repository().downloadPdf(online(), 42)), QByteArray("%PDF-1.4\n%%EOF\n"));
    m_fake.on("GET", path, FakeResponse::raw(200, "text/html", "<html>Acceso</html>"));
    try {
        syncWait(repository().downloadPdf(online(), 42));
        QFAIL("a page is no PDF");
    } catch (const CrmApiException &failure) {
        QCOMPARE(failure.message(), QStringLiteral("No fue posible descargar el PDF."));
    }
}

// Supplies a main with a core application but no GUI. The include after it brings in the
// meta-object code, needed here because the Q_OBJECT class is declared in a source file and not in
// a header.
QTEST_GUILESS_MAIN(BudgetsRepositoryTest)
#include "budgets_repository_test.moc"
