/*
 * Checks the three ticket screens a client uses, the list, the form for a new ticket and one
 * ticket's conversation, by driving their models on the app context's navigator against a fake
 * CRM, without a window. openList(), openCompose() and openDetail() put a screen in place; the
 * checks then read the model, the messenger's snack text and the requests the fake recorded. Loads
 * run asynchronously, so a test waits with syncWait() on a returned task or polls with the QTRY
 * macros. Some tests swap the global CrmApi transport for one that fails and put testApi() back
 * once the failure has happened.
 */
#include "core/network/crm_api.h"
#include "features/portal/portal_routes.h"
#include "features/portal/portal_ticket_compose_screen.h"
#include "features/portal/portal_ticket_detail_screen.h"
#include "features/portal/portal_tickets_screen.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QPointer>
#include <QTest>

#include <stdexcept>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// The working settings, kept in one place because several tests replace them and need to restore
// the same ones.
CrmApiSettings testApi()
{
    return {FakeCrm::transport(), {2000ms, 2000ms}, 2ms};
}

/// The bubbles as "author|side|text", side "R" for the user's own and "L" for the staff's.
QStringList bubbles(const PortalMessageListModel &model)
{
    QStringList shown;
    for (const PortalMessageRow &row : model.rows())
        shown << row.author + (row.own ? QStringLiteral("|R|") : QStringLiteral("|L|")) + row.text;
    return shown;
}

} // namespace

/// The client's tickets: the list, a new ticket, one ticket's conversation and its reply.
class PortalTicketsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CrmApi::configure(testApi()); }
    void init();
    void cleanup();

    void labels();
    void listLoadsAndFails_data();
    void listLoadsAndFails();
    void emptyList();
    void composeChecks_data();
    void composeChecks();
    void composeLimitsAndPriority();
    void composeBackChangesNothing();
    void composeLeftWhileSendingClosesOnlyItself();
    void composeFailureKeepsTextAndPressesAgain();
    void composeOtherFailureIsShown();
    void detail_data();
    void detail();
    void replySendsTrimmedAndReloads();
    void replyFailureKeepsText();
    void replyAcceptedButReloadFails();
    void routeOpensTheList();

private:
    SessionData session() const;
    PortalTicketsScreen *openList();
    PortalTicketComposeScreen *openCompose(PortalTicketsScreen *list);
    // The default listed title is also the one a ticket without a title gets in the list, so
    // detail() can prove that the loaded page does not fall back on it.
    PortalTicketDetailScreen *openDetail(const Json &detail, qint64 id = 5,
                                         const QString &listedTitle = QStringLiteral("Ticket sin asunto"));
    [[nodiscard]] std::vector<RecordedRequest> requestsTo(const QString &apiPath,
                                                          const QByteArray &method) const;
    void serveList(const Json &answer) { m_fake.on("GET", "/portal/tickets", FakeResponse::json(answer)); }
    [[nodiscard]] QString snackText() const { return m_app->messenger->text(); }

    FakeCrm m_fake;
    QString m_base;
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
};

void PortalTicketsTest::init()
{
    // Repeated for each test: a failed check returns at once, which could leave the broken
    // transport of the previous test in place.
    CrmApi::configure(testApi());
    m_fake.reset();
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>();
    // The default list has one closed ticket without a priority. A test that needs another answer
    // registers it before the load that should receive it.
    serveList(
        {{"data", {{"items", Json::array({Json{{"id", 5}, {"title", "Factura"}, {"status", "closed"}}})}}}});
}

void PortalTicketsTest::cleanup()
{
    m_app.reset();
}

SessionData PortalTicketsTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("ana@cliente.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("portal");
    return s;
}

std::vector<RecordedRequest> PortalTicketsTest::requestsTo(const QString &apiPath,
                                                           const QByteArray &method) const
{
    std::vector<RecordedRequest> mine;
    // The closing slash keeps runs apart: without it the prefix "/t1" would also match targets
    // under "/t10".
    const QByteArray prefix = QUrl(m_base).path().toUtf8() + '/';
    for (const RecordedRequest &request : m_fake.requestsTo(apiPath)) {
        // The method matters because "/portal/tickets" serves both the list and the creation of a
        // ticket.
        if (request.target.startsWith(prefix) && request.method == method)
            mine.push_back(request);
    }
    return mine;
}

// The load starts with the opening, so a special answer or transport has to be set before this
// call.
PortalTicketsScreen *PortalTicketsTest::openList()
{
    auto *list = new PortalTicketsScreen(m_app->context, session());
    m_app->navigator->replaceAll({PortalTicketsScreen::pageSource(), list});
    return list;
}

// Goes through the list's own newTicket(), so the list is the screen that reloads when the form
// closes with success. Gives null if another screen is on top.
PortalTicketComposeScreen *PortalTicketsTest::openCompose(PortalTicketsScreen *list)
{
    list->newTicket();
    return qobject_cast<PortalTicketComposeScreen *>(m_app->navigator->topModel());
}

PortalTicketDetailScreen *PortalTicketsTest::openDetail(const Json &detail, qint64 id,
                                                        const QString &listedTitle)
{
    // The answer is registered before the screen is made, since opening it starts the load at
    // once.
    m_fake.on("GET", QStringLiteral("/portal/tickets/%1").arg(id), FakeResponse::json({{"data", detail}}));
    // The listed ticket is open and normal whatever the detail says, so a closed status or a high
    // priority on the page must come from the answer.
    PortalTicket listed;
    listed.id = id;
    listed.title = listedTitle;
    listed.status = QStringLiteral("open");
    listed.priority = QStringLiteral("normal");
    auto *screen = new PortalTicketDetailScreen(m_app->context, session(), listed);
    m_app->navigator->replaceAll({PortalTicketDetailScreen::pageSource(), screen});
    return screen;
}

void PortalTicketsTest::labels()
{
    using namespace portal_ticket_labels;
    QCOMPARE(status(QStringLiteral("answered_staff")), QStringLiteral("Respondido"));
    QCOMPARE(status(QStringLiteral("answered_customer")), QStringLiteral("Enviado por ti"));
    QCOMPARE(status(QStringLiteral("closed")), QStringLiteral("Cerrado"));
    // Codes match exactly: "Closed" with a capital, an empty code and an unknown one fall back to
    // "Abierto".
    for (const char *other : {"open", "", "Closed", "pending"})
        QCOMPARE(status(QString::fromLatin1(other)), QStringLiteral("Abierto"));
    QCOMPARE(priority(QStringLiteral("urgent")), QStringLiteral("Urgente"));
    QCOMPARE(priority(QStringLiteral("high")), QStringLiteral("Alta"));
    QCOMPARE(priority(QStringLiteral("low")), QStringLiteral("Baja"));
    for (const char *other : {"normal", "", "medium", "alta"})
        QCOMPARE(priority(QString::fromLatin1(other)), QStringLiteral("Normal"));
    QCOMPARE(summary(QStringLiteral("closed"), QStringLiteral("low")),
             QStringLiteral("Estado: Cerrado · Prioridad: Baja"));
}

void PortalTicketsTest::listLoadsAndFails_data()
{
    QTest::addColumn<int>("failure"); // 0: none, 1: the server's refusal, 2: no API failure
    QTest::addColumn<QString>("message");
    QTest::newRow("loaded") << 0 << "";
    QTest::newRow("the server's message") << 1 << "Portal desactivado.";
    QTest::newRow("not an API failure") << 2 << "No se pudieron cargar tus tickets.";
}

void PortalTicketsTest::listLoadsAndFails()
{
    QFETCH(int, failure);
    QFETCH(QString, message);
    if (failure == 1)
        m_fake.on("GET", "/portal/tickets", FakeResponse::json({{"message", "Portal desactivado."}}, 422));
    // This transport throws instead of answering, so there is no server message and the screen
    // shows its own sentence.
    if (failure == 2)
        CrmApi::configure({std::make_shared<BrokenTransport>(), {2000ms, 2000ms}, 2ms});
    PortalTicketsScreen *list = openList();
    QVERIFY(list->loading() || failure == 2); // a transport that throws at once ends the load at once
    QTRY_VERIFY(!list->loading());
    // Put back before the reload below, which has to succeed after either kind of failure.
    CrmApi::configure(testApi());
    QCOMPARE(list->failed(), failure != 0);
    QCOMPARE(list->errorMessage(), message);
    QCOMPARE(list->tickets()->rowCount(), failure ? 0 : 1);
    if (!failure) {
        QCOMPARE(
            list->tickets()->data(list->tickets()->index(0), PortalTicketListModel::SummaryRole).toString(),
            QStringLiteral("Estado: Cerrado · Prioridad: Normal"));
    }

    // Every reload shows the spinner in place of the list, not beside it.
    serveList({{"data", {{"items", Json::array({Json{{"id", 6}}, Json{{"id", 5}}})}}}});
    // The task is kept and not yet waited for: loading is set before reload() first waits, so the
    // state in between can be checked. An earlier failure has to be cleared at that point too.
    auto reloading = list->reload();
    QVERIFY(list->loading());
    QVERIFY(!list->failed());
    syncWait(std::move(reloading));
    // Two rows, not three: a reload replaces the earlier ticket instead of adding to it.
    QCOMPARE(list->tickets()->rowCount(), 2);
    QCOMPARE(list->tickets()->rowAt(0).ticket.title, QStringLiteral("Ticket sin asunto"));
}

void PortalTicketsTest::emptyList()
{
    serveList({{"data", {{"items", Json::array()}}}});
    PortalTicketsScreen *list = openList();
    QTRY_VERIFY(!list->loading());
    // An empty answer is a success, so empty() and failed() must not be true together.
    QVERIFY(list->empty());
    QVERIFY(!list->failed());
    auto reloading = list->reload();
    QVERIFY(!list->empty()); // the spinner alone while it runs
    syncWait(std::move(reloading));
    QVERIFY(list->empty());
}

void PortalTicketsTest::composeChecks_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("sentSubject");
    QTest::addColumn<QString>("sentMessage");
    QTest::newRow("two characters") << "ab"
                                    << "Hola" << false << ""
                                    << "";
    // Four characters as typed but one after trimming, so the minimum of three is counted on the
    // trimmed subject.
    QTest::newRow("three blanks and a letter") << "   a"
                                               << "Hola" << false << ""
                                               << "";
    QTest::newRow("message of blanks") << "Factura"
                                       << " \n\t " << false << ""
                                       << "";
    QTest::newRow("empty message") << "Factura"
                                   << "" << false << ""
                                   << "";
    // The lower limits: three characters of subject and one of message are enough.
    QTest::newRow("three characters, one-character message") << "abc"
                                                             << "x" << true << "abc"
                                                             << "x";
    // Blanks and line breaks go from both ends while the spaces between words stay.
    QTest::newRow("trimmed") << "  Factura de marzo \n"
                             << "\n No la encuentro.  " << true << "Factura de marzo"
                             << "No la encuentro.";
}

void PortalTicketsTest::composeChecks()
{
    QFETCH(QString, subject);
    QFETCH(QString, message);
    QFETCH(bool, sent);
    QFETCH(QString, sentSubject);
    QFETCH(QString, sentMessage);
    // Registered for the refused rows too: a ticket sent by mistake would succeed and show up in
    // the count of posts.
    m_fake.on("POST", "/portal/tickets", FakeResponse::json({{"data", {{"id", 9}}}}, 201));
    PortalTicketsScreen *list = openList();
    QTRY_VERIFY(!list->loading());
    // The form may be deleted once it has closed; QPointer then turns null instead of dangling.
    QPointer<PortalTicketComposeScreen> compose = openCompose(list);
    QVERIFY(compose);
    compose->subject()->setText(subject);
    compose->message()->setText(message);
    syncWait(compose->submit());

    const auto posts = requestsTo(QStringLiteral("/portal/tickets"), "POST");
    QCOMPARE(posts.size(), std::size_t(sent ? 1 : 0));
    if (!sent) {
        QCOMPARE(snackText(), QStringLiteral("Indica asunto y mensaje."));
        QVERIFY(compose);
        QCOMPARE(m_app->navigator->topModel(), static_cast<QObject *>(compose.data()));
        return;
    }
    const Json &body = *posts.front().json;
    QCOMPARE(json::textOf(body, "subject"), sentSubject);
    QCOMPARE(json::textOf(body, "message"), sentMessage);
    QCOMPARE(json::textOf(body, "priority"), QStringLiteral("normal"));
    QVERIFY(json::textOf(body, "client_operation_id").startsWith(QStringLiteral("mob-")));
    // The compose screen closes with true and the list loads again.
    QTRY_COMPARE(m_app->navigator->topModel(), static_cast<QObject *>(list));
    // One GET from opening the list and one from the reload after the form closed.
    QTRY_COMPARE(requestsTo(QStringLiteral("/portal/tickets"), "GET").size(), std::size_t(2));
    QTRY_VERIFY(!list->loading());
}

void PortalTicketsTest::composeLimitsAndPriority()
{
    PortalTicketsScreen *list = openList();
    PortalTicketComposeScreen *compose = openCompose(list);
    QVERIFY(compose);
    QCOMPARE(compose->subject()->maxLength(), 180);
    QCOMPARE(compose->message()->maxLength(), 4000);
    // edit() cuts at the limit: 200 letters leave 180, and the 4100 below leave 4000.
    compose->subject()->edit(QString(200, QLatin1Char('a')));
    QCOMPARE(compose->subject()->text().size(), 180);
    compose->message()->edit(QString(4100, QLatin1Char('b')));
    QCOMPARE(compose->message()->text().size(), 4000);

    QCOMPARE(compose->priorityCode(), QStringLiteral("normal"));
    QCOMPARE(compose->priority()->displayText(), QStringLiteral("Normal"));
    QStringList labels;
    for (const ChoiceOption &option : compose->priority()->options())
        labels << option.value + QLatin1Char('=') + option.label;
    QCOMPARE(labels, (QStringList{"low=Baja", "normal=Normal", "high=Alta", "urgent=Urgente"}));
    // Index 3 is "urgent" in the options compared above.
    compose->priority()->choose(3);
    QCOMPARE(compose->priorityCode(), QStringLiteral("urgent"));

    // While sending the drop-down waits; the texts stay editable.
    m_fake.on("POST", "/portal/tickets", FakeResponse::json({{"data", {{"id", 9}}}}).afterHeaders(150ms));
    compose->subject()->setText(QStringLiteral("Asunto"));
    compose->message()->setText(QStringLiteral("Mensaje"));
    // The answer is held back for 150 ms, which leaves time to look at the form and to press again
    // while the request runs.
    auto sending = compose->submit();
    QVERIFY(compose->sending());
    QVERIFY(!compose->priority()->enabled());
    QVERIFY(compose->subject()->enabled());
    QVERIFY(compose->message()->enabled());
    // Index 0 would be "low"; the choice is ignored while the drop-down is disabled, and the
    // request still carries "urgent".
    compose->priority()->choose(0);
    QCOMPARE(compose->priorityCode(), QStringLiteral("urgent"));
    compose->create(); // a second press while one runs sends nothing more
    syncWait(std::move(sending));
    const auto posts = requestsTo(QStringLiteral("/portal/tickets"), "POST");
    QCOMPARE(posts.size(), std::size_t(1));
    QCOMPARE(json::textOf(*posts.front().json, "priority"), QStringLiteral("urgent"));
}

void PortalTicketsTest::composeBackChangesNothing()
{
    PortalTicketsScreen *list = openList();
    QTRY_VERIFY(!list->loading());
    QVERIFY(openCompose(list));
    QVERIFY(m_app->navigator->back());
    // The wait keeps the event loop running, so a reload started by mistake has time to show
    // before the requests are counted.
    QTest::qWait(50);
    QCOMPARE(m_app->navigator->topModel(), static_cast<QObject *>(list));
    QCOMPARE(requestsTo(QStringLiteral("/portal/tickets"), "GET").size(), std::size_t(1));
    QVERIFY(!list->loading());
}

void PortalTicketsTest::composeLeftWhileSendingClosesOnlyItself()
{
    // The view keeps a left page's model until its animation ends.
    m_app->navigator->setViewAttached(true);
    // Home, list and form make a depth of three. Going back leaves two, and a form that closed the
    // top page when its send ended would leave one, which the depth check at the end would catch.
    m_app->navigator->replaceAll({QUrl(QStringLiteral("qrc:/home.qml")), new QObject});
    auto *list = new PortalTicketsScreen(m_app->context, session());
    m_app->navigator->open({PortalTicketsScreen::pageSource(), list});
    QTRY_VERIFY(!list->loading());
    QPointer<PortalTicketComposeScreen> compose = openCompose(list);
    QVERIFY(compose);
    // The delay lets back() run before the answer comes, while the send is still under way.
    m_fake.on("POST", "/portal/tickets", FakeResponse::json({{"data", {{"id", 9}}}}).afterHeaders(150ms));
    compose->subject()->setText(QStringLiteral("Asunto"));
    compose->message()->setText(QStringLiteral("Mensaje"));
    compose->create();
    QVERIFY(m_app->navigator->back());
    QTRY_COMPARE(requestsTo(QStringLiteral("/portal/tickets"), "POST").size(), std::size_t(1));
    // The form has to be alive still, as a deleted one could not show that its task ran to the
    // end.
    QTRY_VERIFY(compose && compose->tasks()->running() == 0);
    QCOMPARE(m_app->navigator->depth(), 2);
    QCOMPARE(m_app->navigator->topModel(), static_cast<QObject *>(list));
    m_app->navigator->setViewAttached(false);
}

void PortalTicketsTest::composeFailureKeepsTextAndPressesAgain()
{
    // The answers are given in turn: the first press is refused with 422, the second accepted with
    // 201.
    m_fake.on("POST", "/portal/tickets",
              std::vector<FakeResponse>{FakeResponse::json({{"message", "El asunto ya existe."}}, 422),
                                        FakeResponse::json({{"data", {{"id", 9}}}}, 201)});
    PortalTicketsScreen *list = openList();
    QPointer<PortalTicketComposeScreen> compose = openCompose(list);
    compose->subject()->setText(QStringLiteral("Factura"));
    compose->message()->setText(QStringLiteral("No llega"));
    syncWait(compose->submit());
    QVERIFY(compose);
    QCOMPARE(snackText(), QStringLiteral("El asunto ya existe."));
    // A refusal has to reset this, or the second press would be ignored like the double press in
    // composeLimitsAndPriority().
    QVERIFY(!compose->sending());
    QCOMPARE(compose->subject()->text(), QStringLiteral("Factura"));
    QCOMPARE(compose->message()->text(), QStringLiteral("No llega"));

    // Pressed again: a new call with an operation id of its own.
    syncWait(compose->submit());
    const auto posts = requestsTo(QStringLiteral("/portal/tickets"), "POST");
    QCOMPARE(posts.size(), std::size_t(2));
    QVERIFY(posts[0].header("Idempotency-Key") != posts[1].header("Idempotency-Key"));
    QTRY_COMPARE(m_app->navigator->topModel(), static_cast<QObject *>(list));
}

void PortalTicketsTest::composeOtherFailureIsShown()
{
    PortalTicketsScreen *list = openList();
    // The list must have finished first, or its own load could meet the broken transport set
    // below.
    QTRY_VERIFY(!list->loading());
    PortalTicketComposeScreen *compose = openCompose(list);
    compose->subject()->setText(QStringLiteral("Factura"));
    compose->message()->setText(QStringLiteral("No llega"));
    CrmApi::configure({std::make_shared<BrokenTransport>(), {2000ms, 2000ms}, 2ms});
    compose->create();
    QTRY_VERIFY(!compose->tasks()->busy());
    CrmApi::configure(testApi());
    QVERIFY(!compose->sending());
    // The form shows the text of the failure itself, while the list puts its own sentence in place
    // of it.
    QCOMPARE(snackText(), QStringLiteral("transporte roto"));
    QCOMPARE(m_app->navigator->topModel(), static_cast<QObject *>(compose));
}

void PortalTicketsTest::detail_data()
{
    QTest::addColumn<QByteArray>("detail");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<bool>("canReply");
    QTest::addColumn<QStringList>("bubbles");
    QTest::newRow("closed") << QByteArray(R"({"title":"Factura","status":"closed","priority":"high"})")
                            << "Factura"
                            << "Estado: Cerrado · Prioridad: Alta" << false << QStringList{};
    // The exact code "closed" bars a reply; "Closed" and "closed " with a blank at the end still
    // allow one.
    for (const char *status :
         {"answered_staff", "answered_customer", "open", "pending", "Closed", "closed "}) {
        // The expected label comes from the same function that labels() tests, so these rows check
        // the joined line and the right to reply, not the words.
        QTest::addRow("status %s", status)
            << QByteArray(R"({"title":"T","status":")") + status + R"("})"
            << "T"
            << "Estado: " + portal_ticket_labels::status(QString::fromLatin1(status)) + " · Prioridad: Normal"
            << true << QStringList{};
    }
    QTest::newRow("no status, no title: the detail's own default")
        << QByteArray(R"({"messages":[]})") << "Ticket"
        << "Estado: Abierto · Prioridad: Normal" << true << QStringList{};
    // The number 1 and true mark the staff, and 1.0 counts as 1. The text "1", 1.5, -1, 0, false
    // and a missing key leave the message on the user's side.
    QTest::newRow("who wrote") << QByteArray(R"({"title":"T","messages":[
            {"is_staff_reply":1,"message":"a"},{"is_staff_reply":true,"message":"b"},
            {"is_staff_reply":0,"message":"c"},{"is_staff_reply":false,"message":"d"},
            {"is_staff_reply":"1","message":"e"},{"message":"f"},{"is_staff_reply":1.0,"message":"g"},
            {"is_staff_reply":1.5,"message":"h"},{"is_staff_reply":-1,"message":"i"}]})")
                               << "T"
                               << "Estado: Abierto · Prioridad: Normal" << true
                               << QStringList{"Equipo|L|a", "Equipo|L|b", "Tú|R|c", "Tú|R|d",
                                              "Tú|R|e",     "Tú|R|f",     "Equipo|L|g", "Tú|R|h", "Tú|R|i"};
    // "message_text" wins over "message" unless it is missing or null. The entry 7 is no object
    // and is skipped, while {} still gives a bubble with no text, so six entries make five
    // bubbles. The number 12 becomes the text "12".
    QTest::newRow("which text") << QByteArray(R"({"title":"T","messages":[
            {"message_text":"primero","message":"no"},{"message":"solo"},{},7,
            {"message_text":12,"is_staff_reply":1},{"message_text":null,"message":"de reserva"}]})")
                                << "T"
                                << "Estado: Abierto · Prioridad: Normal" << true
                                << QStringList{"Tú|R|primero", "Tú|R|solo", "Tú|R|", "Equipo|L|12",
                                               "Tú|R|de reserva"};
    // An object in place of the list gives no bubbles, but title and status are still shown.
    QTest::newRow("messages not a list")
        << QByteArray(R"({"title":"T","status":"answered_staff","messages":{"0":{"message":"x"}}})") << "T"
        << "Estado: Respondido · Prioridad: Normal" << true << QStringList{};
}

void PortalTicketsTest::detail()
{
    QFETCH(QByteArray, detail);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(bool, canReply);
    QFETCH(QStringList, bubbles);
    const std::optional<Json> parsed =
        json::parse(std::string_view(detail.constData(), size_t(detail.size())));
    QVERIFY(parsed);
    PortalTicketDetailScreen *screen = openDetail(*parsed);
    QVERIFY(screen->loading());
    // No reply is offered until the detail has come, even though the listed ticket is open.
    QVERIFY(!screen->canReply());
    QTRY_VERIFY(!screen->loading());
    QVERIFY(!screen->failed());
    QCOMPARE(screen->title(), title); // never the listed "Ticket sin asunto"
    QCOMPARE(screen->subtitle(), subtitle);
    QCOMPARE(screen->canReply(), canReply);
    // The "::" is needed because the fetched column is a local variable that hides the function of
    // the same name.
    QCOMPARE(::bubbles(*screen->messages()), bubbles);
    QCOMPARE(requestsTo(QStringLiteral("/portal/tickets/5"), "GET").size(), std::size_t(1));
}

void PortalTicketsTest::replySendsTrimmedAndReloads()
{
    PortalTicketDetailScreen *screen = openDetail(Json{{"title", "T"}, {"status", "open"}});
    QTRY_VERIFY(!screen->loading());
    QCOMPARE(screen->reply()->maxLength(), 4000);
    screen->reply()->edit(QString(4100, QLatin1Char('r')));
    QCOMPARE(screen->reply()->text().size(), 4000);

    // Blanks alone send nothing.
    screen->reply()->setText(QStringLiteral("   \n "));
    // Waits until the task has ended, so a post sent by mistake would already be recorded.
    syncWait(screen->sendReply());
    QVERIFY(requestsTo(QStringLiteral("/portal/tickets/5/messages"), "POST").empty());

    m_fake.on("POST", "/portal/tickets/5/messages", FakeResponse::json({{"ok", true}}).afterHeaders(80ms));
    // The reload after the reply gets this detail, with the new message in it, in place of the
    // first one.
    m_fake.on("GET", "/portal/tickets/5",
              FakeResponse::json(
                  {{"data", {{"title", "T"}, {"messages", Json::array({Json{{"message", "Gracias"}}})}}}}));
    screen->reply()->setText(QStringLiteral("  Gracias \n"));
    screen->send();
    QVERIFY(screen->replying());
    QVERIFY(!screen->reply()->enabled());
    screen->send(); // refused while one runs
    // replying() has to cover the reload as well as the post: the counts and the bubble below are
    // compared once, without polling.
    QTRY_VERIFY(!screen->replying());
    QVERIFY(screen->reply()->enabled());
    const auto posts = requestsTo(QStringLiteral("/portal/tickets/5/messages"), "POST");
    QCOMPARE(posts.size(), std::size_t(1));
    QCOMPARE(json::textOf(*posts.front().json, "message"), QStringLiteral("Gracias"));
    QCOMPARE(screen->reply()->text(), QString());
    QCOMPARE(requestsTo(QStringLiteral("/portal/tickets/5"), "GET").size(), std::size_t(2));
    QCOMPARE(::bubbles(*screen->messages()), QStringList{"Tú|R|Gracias"});
}

void PortalTicketsTest::replyFailureKeepsText()
{
    PortalTicketDetailScreen *screen = openDetail(Json{{"title", "T"}});
    QTRY_VERIFY(!screen->loading());
    m_fake.on("POST", "/portal/tickets/5/messages",
              FakeResponse::json({{"message", "Ticket cerrado."}}, 409));
    screen->reply()->setText(QStringLiteral("Hola"));
    syncWait(screen->sendReply());
    QCOMPARE(snackText(), QStringLiteral("Ticket cerrado."));
    QCOMPARE(screen->reply()->text(), QStringLiteral("Hola"));
    QVERIFY(!screen->replying());
    // Still the one GET from opening: a refused reply does not reload the ticket.
    QCOMPARE(requestsTo(QStringLiteral("/portal/tickets/5"), "GET").size(), std::size_t(1));

    // A failure that is no API failure is shown too, and the bar is free again.
    m_app->messenger->clearSnackBars();
    CrmApi::configure({std::make_shared<BrokenTransport>(), {2000ms, 2000ms}, 2ms});
    screen->send();
    QTRY_VERIFY(!screen->tasks()->busy());
    // Restored before the checks, because a failed check returns from the function.
    CrmApi::configure(testApi());
    QCOMPARE(snackText(), QStringLiteral("transporte roto"));
    QVERIFY(!screen->replying());
    QCOMPARE(screen->reply()->text(), QStringLiteral("Hola"));
}

void PortalTicketsTest::replyAcceptedButReloadFails()
{
    PortalTicketDetailScreen *screen = openDetail(Json{{"title", "T"}});
    QTRY_VERIFY(!screen->loading());
    // The post succeeds and the load after it fails, so the two results must not be mixed up.
    m_fake.on("POST", "/portal/tickets/5/messages", FakeResponse::json({{"ok", true}}));
    m_fake.on("GET", "/portal/tickets/5", FakeResponse::json({{"message", "Ticket no disponible."}}, 404));
    screen->reply()->setText(QStringLiteral("Hola"));
    syncWait(screen->sendReply());
    // Cleared although the page now shows an error: the server has accepted the message, and
    // keeping the text would invite sending it twice.
    QCOMPARE(screen->reply()->text(), QString());
    // The failed reload appears both in the snack bar and as the page's own error.
    QCOMPARE(snackText(), QStringLiteral("Ticket no disponible."));
    QVERIFY(screen->failed());
    QCOMPARE(screen->errorMessage(), QStringLiteral("Ticket no disponible."));
    QVERIFY(!screen->canReply());
    QVERIFY(!screen->replying());
}

void PortalTicketsTest::routeOpensTheList()
{
    // Fills the routes in the shared context, which the test then calls as another screen would.
    installPortalRoutes(m_app->context);
    QVERIFY(m_app->context.routes.portalTickets);
    const NavigatorPage page = m_app->context.routes.portalTickets(session());
    QCOMPARE(page.source, PortalTicketsScreen::pageSource());
    auto *list = qobject_cast<PortalTicketsScreen *>(page.model);
    QVERIFY(list);
    // The route returns the page without opening it; the page gets on the navigator here, and the
    // test waits for its load.
    m_app->navigator->replaceAll(page);
    QTRY_VERIFY(!list->loading());
    QCOMPARE(requestsTo(QStringLiteral("/portal/tickets"), "GET").front().header("X-Portal-Token"),
             QByteArray("tok"));

    // A card opens the ticket's detail, which loads that ticket.
    list->openAt(0);
    auto *detail = qobject_cast<PortalTicketDetailScreen *>(m_app->navigator->topModel());
    QVERIFY(detail);
    // The id comes from the default list in init(), whose first ticket is 5.
    QCOMPARE(detail->ticketId(), qint64(5));
}

QTEST_MAIN(PortalTicketsTest)
#include "portal_tickets_test.moc"
