/*
 * Checks, without a window, what the record detail screen and the form responses list load, what
 * they show when an answer lacks a record or fails, and where their links and rows lead. A test
 * registers an answer with m_fake, opens a screen through the navigator, waits until its
 * snapshot() has settled and then reads layout() or rowModel(). Answers have to be registered
 * before the screen opens, because it is already loading when open() returns. The fake CRM lives
 * as long as the test object, while init() and cleanup() give each run its own base address and
 * application context.
 */
#include "core/network/crm_api.h"
#include "features/records/form_submissions_screen.h"
#include "features/records/read_only_record_detail_screen.h"
#include "features/records/records_routes.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QSignalSpy>
#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;
using Kind = RecordDetailLayout::Kind;

// Makes the types known to Qt's meta-type system, through which QTest keeps its data columns. The
// Kind column of recordOrFallback_data() goes through it.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(RecordDetailLayout::Kind)

/// The record detail screen and the form responses list against the fake CRM: what they load,
/// what they fall back to, their failures, and where their taps lead.
class RecordsScreensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first init(), so that the requests of the screens go out through the
    // fake's transport from the start.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    void init();
    void cleanup();

    // Qt Test pairs slots by name: a _data slot fills the table, then the slot without the suffix
    // runs once per row, with init() and cleanup() around each row.
    void recordOrFallback_data();
    void recordOrFallback();
    void failureShowsRetryAlone_data();
    void failureShowsRetryAlone();
    void contactLinksOpenOutside();
    void routesOpenTheScreens();
    void submissionRows();
    void firstFiftyOnly();
    void emptyAndFailedList();
    void pullShowsSpinnerUntilAnswer();
    void openingResponses();

private:
    // Takes its address from m_base, so it gives a usable session only after init() has run.
    SessionData session() const;
    // Opens the screen as the navigator's top page and returns it for inspection. The initial
    // record is what the opener already knows; the tests show when it is used and when it is
    // dropped.
    ReadOnlyRecordDetailScreen *openDetail(const QString &endpoint, Json initial,
                                           const QString &title = QStringLiteral("Reserva"));
    FormSubmissionsScreen *openSubmissions(qint64 formId);
    [[nodiscard]] std::size_t requestCount(const QString &apiPath) const
    {
        return m_fake.requestsTo(apiPath).size();
    }

    FakeCrm m_fake;
    // The CRM address of the current run; init() sets it and session() hands it to the screens.
    QString m_base;
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
};

void RecordsScreensTest::init()
{
    m_fake.reset();
    // The counter goes up with each run, so the first base ends in /t1 and the second in /t2. A
    // request left over from an earlier run carries the older base and cannot pass for one of this
    // run.
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>();
}

void RecordsScreensTest::cleanup()
{
    m_app.reset();
}

SessionData RecordsScreensTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("luis@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("staff");
    return s;
}

ReadOnlyRecordDetailScreen *RecordsScreensTest::openDetail(const QString &endpoint, Json initial,
                                                           const QString &title)
{
    auto *screen = new ReadOnlyRecordDetailScreen(m_app->context, session(), endpoint, title,
                                                  QStringLiteral("event"), std::move(initial));
    m_app->navigator->open({ReadOnlyRecordDetailScreen::pageSource(), screen});
    return screen;
}

FormSubmissionsScreen *RecordsScreensTest::openSubmissions(qint64 formId)
{
    auto *screen = new FormSubmissionsScreen(m_app->context, session(), formId, QStringLiteral("Presupuesto web"));
    m_app->navigator->open({FormSubmissionsScreen::pageSource(), screen});
    return screen;
}

// The answers are raw bytes so that a row can hold a data member of the wrong shape, or none. In
// the three rows of that sort the heading stays "Impresora", the title of the opener's record.
void RecordsScreensTest::recordOrFallback_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("heading");
    // The opener knows a ticket's basics; the server's answer replaces them.
    QTest::newRow("ticket from the server")
        << "/staff/tickets/8" << QByteArray(R"({"data":{"id":8,"title":"Sin red","messages":[{"text":"Hola"}]}})")
        << Kind::StaffTicket << "Sin red";
    QTest::newRow("data null: what the opener had")
        << "/staff/tickets/8" << QByteArray(R"({"data":null})") << Kind::StaffTicket << "Impresora";
    QTest::newRow("data a list") << "/staff/tickets/8" << QByteArray(R"({"data":[{"title":"Otro"}]})")
                                 << Kind::StaffTicket << "Impresora";
    QTest::newRow("no data") << "/staff/tickets/8" << QByteArray(R"({"ok":true})") << Kind::StaffTicket
                             << "Impresora";
    // The kind is decided by the record's keys before the path: response_data makes this a form
    // submission although the endpoint is a ticket's, and the name gives the heading "Respuesta de
    // Ana".
    QTest::newRow("submission keys win over the path")
        << "/staff/tickets/8" << QByteArray(R"({"data":{"response_data":"{}","name":"Ana"}})")
        << Kind::FormSubmission << "Respuesta de Ana";
    // A subject does not serve as heading, so the screen's own title does. The opener's
    // "Impresora" does not come through either: the server's record replaces the opener's whole
    // and is not merged with it.
    QTest::newRow("booking") << "/staff/bookings/3" << QByteArray(R"({"data":{"subject":"Corte"}})") << Kind::Generic
                             << "Reserva";
    QTest::newRow("client profile") << "/staff/clients/3" << QByteArray(R"({"data":{"name":"Acme"}})")
                                    << Kind::ClientProfile << "Acme";
}

void RecordsScreensTest::recordOrFallback()
{
    QFETCH(QString, endpoint);
    QFETCH(QByteArray, answer);
    QFETCH(Kind, kind);
    QFETCH(QString, heading);
    m_fake.on("GET", endpoint, FakeResponse::raw(200, "application/json", answer));
    ReadOnlyRecordDetailScreen *screen =
        openDetail(endpoint, Json{{"id", 8}, {"title", "Impresora"}, {"status", "open"}});
    // The opener's record is not shown while the request runs; the screen starts on the spinner
    // and keeps the title it was given.
    QVERIFY(screen->snapshot().showsSpinner());
    QCOMPARE(screen->title(), QStringLiteral("Reserva"));
    QTRY_VERIFY(!screen->snapshot().waiting);
    QVERIFY(screen->snapshot().showsContent());
    QCOMPARE(screen->layout().heading, heading);
    QCOMPARE(screen->layout().kind, kind);

    // One opening makes one request, a plain GET. A second one here would mean that the screen
    // loads twice.
    const std::vector<RecordedRequest> requests = m_fake.requestsTo(endpoint);
    QCOMPARE(requests.size(), std::size_t(1));
    QCOMPARE(requests.front().method, QByteArray("GET"));
    QVERIFY(requests.front().body.isEmpty());
}

void RecordsScreensTest::failureShowsRetryAlone_data()
{
    QTest::addColumn<int>("status"); // 0: no connection
    QTest::newRow("server failure") << 500;
    QTest::newRow("not found") << 404;
    QTest::newRow("refused") << 403;
    QTest::newRow("no connection") << 0;
}

// The counterpart of recordOrFallback(): an answer of 200 without a record falls back to what the
// opener had, but a failed request does not.
void RecordsScreensTest::failureShowsRetryAlone()
{
    QFETCH(int, status);
    const QString endpoint = QStringLiteral("/staff/bookings/5");
    // Zero is no HTTP status; it selects the fake that closes the connection, so that failures
    // with and without an answer end in the same checks.
    if (status == 0)
        m_fake.on("GET", endpoint, FakeResponse::close());
    else
        m_fake.on("GET", endpoint, FakeResponse::json({{"message", "No disponible"}}, status));
    ReadOnlyRecordDetailScreen *screen = openDetail(endpoint, Json{{"name", "Corte de pelo"}});
    QTRY_VERIFY(!screen->snapshot().waiting);
    // No message and nothing of the opener's record.
    QVERIFY(screen->snapshot().showsError());
    // The server's own "No disponible" must not reach the user, so the failure text is empty even
    // when the answer carries a message.
    QVERIFY(screen->snapshot().failureText.isEmpty());
    QVERIFY(!screen->record());
    QVERIFY(screen->layout().heading.isEmpty());

    // "Reintentar": the spinner, then the record.
    m_fake.on("GET", endpoint, FakeResponse::json({{"data", {{"name", "Corte y tinte"}}}}).afterHeaders(50ms));
    // The new answer is held back for 50 ms, which leaves time to see the spinner before the
    // record arrives.
    screen->retry();
    QVERIFY(screen->snapshot().showsSpinner());
    QTRY_VERIFY(screen->snapshot().showsContent());
    QCOMPARE(screen->layout().heading, QStringLiteral("Corte y tinte"));
}

void RecordsScreensTest::contactLinksOpenOutside()
{
    m_fake.on("GET", "/staff/tickets/2",
              FakeResponse::json({{"data",
                                   {{"title", "Llamada"},
                                    {"client_phone", "+34 975-11 22 33"},
                                    {"client_email", "ana+soporte@acme.es"}}}}));
    ReadOnlyRecordDetailScreen *screen = openDetail(QStringLiteral("/staff/tickets/2"), Json::object());
    QTRY_VERIFY(screen->snapshot().showsContent());
    const QList<ContactAction> &actions = screen->layout().contacts;
    QCOMPARE(actions.size(), 3);
    // The links go through openLink(), as a tap's would, and the fake launcher notes them in the
    // order of the layout's contacts: telephone, WhatsApp, mail.
    for (const ContactAction &action : actions)
        screen->openLink(action.link);
    QCOMPARE(m_app->urlLauncher->opened.size(), 3);
    // The telephone link drops the spaces and keeps the plus and the hyphen, so "+34 975-11 22 33"
    // becomes +34975-112233. The WhatsApp link keeps digits alone, 34975112233, and the mail
    // address keeps its plus sign unescaped.
    QCOMPARE(m_app->urlLauncher->opened[0].toEncoded(), QByteArray("tel:+34975-112233"));
    QCOMPARE(m_app->urlLauncher->opened[1].toEncoded(), QByteArray("https://wa.me/34975112233"));
    QCOMPARE(m_app->urlLauncher->opened[2].toEncoded(), QByteArray("mailto:ana+soporte@acme.es"));

    // A link the launcher cannot open is ignored; nothing but the allowed schemes reaches it.
    m_app->urlLauncher->succeed = false;
    screen->openLink(actions[0].link);
    screen->openLink(QUrl(QStringLiteral("javascript:alert(1)")));
    // Three links from the loop plus the telephone link that failed to open make four; the
    // javascript one adds nothing.
    QCOMPARE(m_app->urlLauncher->opened.size(), 4);
    QVERIFY(!m_app->messenger->visible());
}

void RecordsScreensTest::routesOpenTheScreens()
{
    installRecordsRoutes(m_app->context);
    m_fake.on("GET", "/staff/bookings/4", FakeResponse::json({{"data", {{"name", "Sala"}}}}));
    // A route builds the page and its model but does not open it; the test does that itself, and
    // the model type is checked first.
    const NavigatorPage detail = m_app->context.routes.recordDetail(session(), QStringLiteral("/staff/bookings/4"),
                                                                    QStringLiteral("Reservas"),
                                                                    QStringLiteral("event"), Json{{"id", 4}});
    QCOMPARE(detail.source, ReadOnlyRecordDetailScreen::pageSource());
    auto *screen = qobject_cast<ReadOnlyRecordDetailScreen *>(detail.model);
    QVERIFY(screen);
    m_app->navigator->open(detail);
    QTRY_VERIFY(screen->snapshot().showsContent());
    QCOMPARE(screen->title(), QStringLiteral("Reservas"));

    m_fake.on("GET", "/staff/forms/6/submissions", FakeResponse::json({{"data", Json::array()}}));
    const NavigatorPage list =
        m_app->context.routes.formSubmissions(session(), 6, QStringLiteral("Contacto web"));
    auto *submissions = qobject_cast<FormSubmissionsScreen *>(list.model);
    QVERIFY(submissions);
    m_app->navigator->open(list);
    QCOMPARE(submissions->title(), QStringLiteral("Contacto web"));
    QTRY_VERIFY(submissions->empty());
}

void RecordsScreensTest::submissionRows()
{
    // Each row bends the format in one way: an id as text, an empty name, a null name, an id that
    // is no whole number, an entry that is no object, and a date that cannot be read.
    m_fake.on("GET", "/staff/forms/7/submissions?limit=50",
              FakeResponse::raw(200, "application/json", R"({"data":[
                  {"id":"12","submitter_name":" Ana ","submitter_email":" ana@acme.es ","submitted_at":"2026-03-01T09:15:00"},
                  {"id":13,"submitter_name":"","name":"Luis"},
                  {"id":"x","submitter_name":null,"name":"Marta"},
                  {"id":3.0},
                  "no es objeto",
                  {"id":15,"submitted_at":"ayer"}
              ]})"));
    FormSubmissionsScreen *screen = openSubmissions(7);
    QVERIFY(screen->snapshot().showsSpinner());
    QTRY_VERIFY(screen->snapshot().showsContent());
    QVERIFY(!screen->empty());
    const std::vector<SubmissionRow> &rows = screen->rowModel()->rows();
    // Malformed entries keep their place as rows and are not skipped, so row positions match those
    // of the answer.
    QCOMPARE(rows.size(), std::size_t(6));
    QCOMPARE(rows[0].id, 12);
    QCOMPARE(rows[0].title, QStringLiteral(" Ana ")); // untrimmed
    // The address is trimmed here, unlike the title, and the timestamp is split into a day and a
    // time, joined by middle dots.
    QCOMPARE(rows[0].subtitle, QStringLiteral("ana@acme.es · 01/03/2026 · 09:15"));
    QCOMPARE(rows[1].title, QString()); // only null falls back to the name
    QCOMPARE(rows[1].subtitle, QString());
    // An id that cannot be read becomes 0: "x" is no number, and 3.0 is a floating-point value in
    // JSON, not an integer. With no name either, the title is built from that 0, "Respuesta #0".
    QCOMPARE(rows[2].id, 0);
    QCOMPARE(rows[2].title, QStringLiteral("Marta"));
    QCOMPARE(rows[3].id, 0);
    QCOMPARE(rows[3].title, QStringLiteral("Respuesta #0"));
    QCOMPARE(rows[4].title, QStringLiteral("Respuesta #0"));
    QVERIFY(rows[4].record == Json::object());
    QCOMPARE(rows[5].subtitle, QStringLiteral("ayer"));
    // A row opens only with a usable id: row 0 has 12, row 2 has 0.
    QCOMPARE(screen->rowModel()->data(screen->rowModel()->index(0), SubmissionListModel::OpensRole).toBool(), true);
    QCOMPARE(screen->rowModel()->data(screen->rowModel()->index(2), SubmissionListModel::OpensRole).toBool(), false);
    QCOMPARE(requestCount(QStringLiteral("/staff/forms/7/submissions?limit=50")), std::size_t(1));
}

void RecordsScreensTest::firstFiftyOnly()
{
    Json rows = Json::array();
    // The server sends 60 rows although the list asks for 50, so the cut has to be made on this
    // side. It keeps the first ones: the last id left is 50.
    for (int id = 1; id <= 60; ++id)
        rows.push_back({{"id", id}});
    m_fake.on("GET", "/staff/forms/2/submissions", FakeResponse::json({{"data", rows}}));
    FormSubmissionsScreen *screen = openSubmissions(2);
    QTRY_VERIFY(screen->snapshot().showsContent());
    QCOMPARE(screen->rowModel()->rowCount(), 50);
    QCOMPARE(screen->rowModel()->rows().back().id, 50);
}

void RecordsScreensTest::emptyAndFailedList()
{
    m_fake.on("GET", "/staff/forms/3/submissions", FakeResponse::json({{"message", "Error interno"}}, 500));
    FormSubmissionsScreen *screen = openSubmissions(3);
    QTRY_VERIFY(!screen->snapshot().waiting);
    QVERIFY(screen->snapshot().showsError());
    QVERIFY(screen->snapshot().failureText.isEmpty());
    // A failed load must not pass for a form without responses, so empty() stays false although
    // there are no rows.
    QVERIFY(!screen->empty());

    // A successful answer without a data member counts as an empty list, not as a failure.
    m_fake.on("GET", "/staff/forms/3/submissions", FakeResponse::json({{"items", Json::array()}}));
    screen->retry();
    QTRY_VERIFY(screen->empty());
    QCOMPARE(FormSubmissionsScreen::labels().emptyTitle, QStringLiteral("Todavía no hay respuestas"));
}

void RecordsScreensTest::pullShowsSpinnerUntilAnswer()
{
    // The innermost two pairs of braces make the object {"id": 1} and the third makes a list
    // around it; with one pair fewer, data would be the object itself.
    m_fake.on("GET", "/staff/forms/4/submissions", FakeResponse::json({{"data", {{{"id", 1}}}}}));
    FormSubmissionsScreen *screen = openSubmissions(4);
    QTRY_VERIFY(screen->snapshot().showsContent());
    // The 100 ms delay keeps the second answer away long enough to see that refresh() has finished
    // while the screen still waits.
    m_fake.on("GET", "/staff/forms/4/submissions",
              FakeResponse::json({{"data", {{{"id", 1}}, {{"id", 2}}}}}).afterHeaders(100ms));
    // The pull itself ends at once; the body waits behind the spinner.
    syncWait(screen->refresher()->refresh());
    QVERIFY(!screen->refresher()->refreshing());
    QVERIFY(screen->snapshot().waiting);
    QTRY_VERIFY(!screen->snapshot().waiting);
    QCOMPARE(screen->rowModel()->rowCount(), 2);
    // One request from the opening and one from the pull.
    QCOMPARE(requestCount(QStringLiteral("/staff/forms/4/submissions?limit=50")), std::size_t(2));
}

void RecordsScreensTest::openingResponses()
{
    m_fake.on("GET", "/staff/forms/5/submissions",
              FakeResponse::json({{"data", {{{"id", 21}, {"submitter_name", "Ana"}}, {{"id", 0}}}}}));
    // With data null, the detail has to fall back on the row it was opened from, which is what the
    // end of this test looks at.
    m_fake.on("GET", "/staff/form-submissions/21", FakeResponse::json({{"data", nullptr}}));
    FormSubmissionsScreen *screen = openSubmissions(5);
    QTRY_VERIFY(screen->snapshot().showsContent());
    screen->openAt(1); // no id: nothing
    // Past the two rows of the list; an index out of range is ignored like a row without an id,
    // and the navigator still holds the list alone.
    screen->openAt(7);
    QCOMPARE(m_app->navigator->depth(), 1);

    screen->openAt(0);
    QCOMPARE(m_app->navigator->depth(), 2);
    auto *detail = qobject_cast<ReadOnlyRecordDetailScreen *>(m_app->navigator->topModel());
    QVERIFY(detail);
    QCOMPARE(detail->endpoint(), QStringLiteral("/staff/form-submissions/21"));
    QCOMPARE(detail->title(), QStringLiteral("Respuesta"));
    QTRY_VERIFY(detail->snapshot().showsContent());
    // The listed row stands in for the record: it has no submission keys, so it is generic.
    QCOMPARE(detail->layout().kind, Kind::Generic);
    QCOMPARE(detail->layout().heading, QStringLiteral("Ana"));

    // Coming back does not load the list again.
    QVERIFY(m_app->navigator->back());
    // A reload would start only after back() returns, so the test gives it 50 ms to reach the fake
    // before counting.
    QTest::qWait(50);
    QCOMPARE(requestCount(QStringLiteral("/staff/forms/5/submissions?limit=50")), std::size_t(1));
}

// No window or page is created here, so an application object without the GUI is enough.
QTEST_GUILESS_MAIN(RecordsScreensTest)
#include "records_screens_test.moc"
