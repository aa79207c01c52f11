/*
 * Checks tickets from the bottom up without a window: status and priority wording and colours,
 * JSON parsing, the repository's list request, then the tab with its model, refresh and
 * navigation. Requests go through a fake CRM transport installed once, while init() gives each run
 * its own base address, app context and link. Tests register an answer, open the tab and let the
 * event loop deliver the result, so state checked right after opening is the loading state. Card
 * taps end in a replaced record route that stores its arguments in m_opened.
 */
#include "core/network/crm_api.h"
#include "core/domain/ticket.h"
#include "core/domain/tickets_repository.h"
#include "features/tickets/tickets_routes.h"
#include "features/tickets/tickets_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

// QTest stores column values through Qt's meta-type system, and answersWithoutItems_data() uses
// Json as a column.
Q_DECLARE_METATYPE(Json)

namespace {

/// What the ticket card asked the record detail route for.
struct OpenedRecord
{
    QString endpoint;
    QString title;
    QString icon;
    Json initialRecord;
};

} // namespace

/// The ticket model, its labels and colours, the list request and the tickets section.
class TicketsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first init(). The transport stays in place for all tests, so init()
    // resets the fake's state rather than configuring it again.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    void init();
    void cleanup();

    void labelsAndColours_data();
    void labelsAndColours();
    void priorities_data();
    void priorities();
    void fromJson();
    void listKeepsPositiveIdsInOrder();
    void answersWithoutItems_data();
    void answersWithoutItems();
    void listFailurePropagates();
    void tabLoadsAndShowsCards();
    void tabFailureAndRetry();
    void pullReloadsBehindSpinner();
    void cardOpensTheTicket();
    void registeredAsSection();

private:
    // Uses m_base, so the result belongs to the current test and must be built after init() has
    // set it.
    SessionData session() const;
    TicketsTab *openTab();
    // A later call replaces the earlier answer, which the retry and refresh tests rely on. The
    // path has no query, yet it also answers the real request, which ends in "?limit=100".
    void serveTickets(const Json &answer) { m_fake.on("GET", "/staff/tickets", FakeResponse::json(answer)); }

    FakeCrm m_fake;
    QString m_base;
    // Grows with each init(), which QTest also calls for each data row, so it counts runs rather
    // than test functions.
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
    // Sections hold this as a plain pointer, so it must outlive the tabs owned through m_app.
    std::unique_ptr<SectionLink> m_link;
    std::vector<OpenedRecord> m_opened;
};

void TicketsTest::init()
{
    m_fake.reset();
    // The first run gets a base ending in "/t1", the next "/t2", so a late request from an earlier
    // run cannot share the current address.
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>();
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{}, std::nullopt, nullptr);
    m_opened.clear();
    m_app->context.routes.recordDetail = [this](SessionData, QString endpoint, QString title, QString icon,
                                                Json initialRecord) {
        m_opened.push_back({endpoint, title, icon, initialRecord});
        auto *model = new QObject;
        // The name lets cardOpensTheTicket() recognise this model on top of the navigator.
        model->setObjectName(QStringLiteral("recordDetail"));
        return NavigatorPage{QUrl(QStringLiteral("qrc:/stand-in/recordDetail.qml")), model};
    };
}

void TicketsTest::cleanup()
{
    // The app context goes first, because tabs in its navigator still point to the link.
    m_app.reset();
    m_link.reset();
}

SessionData TicketsTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("luis@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("staff");
    return s;
}

TicketsTab *TicketsTest::openTab()
{
    SectionContext section;
    section.session = session();
    section.key = QStringLiteral("tickets");
    section.title = QStringLiteral("Tickets");
    section.screen = QStringLiteral("TicketsTab");
    section.link = m_link.get();
    auto *tab = new TicketsTab(m_app->context, section);
    // Makes the tab the sole page, so depth is 1 whatever was open before. Tests use the returned
    // pointer but do not delete it.
    m_app->navigator->replaceAll({TicketsTab::pageSource(), tab});
    return tab;
}

void TicketsTest::labelsAndColours_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("colour");
    // The colour follows the raw code, not the label: English closed codes stay blue.
    QTest::newRow("closed") << "closed" << "Cerrado" << "#72b7d3";
    QTest::newRow("cerrado") << "cerrado" << "Cerrado" << "#4ca878";
    // Matching ignores case, and the Spanish closed codes turn green, unlike "resolved", which has
    // the same label.
    QTest::newRow("resuelto") << "Resuelto" << "Resuelto" << "#4ca878";
    QTest::newRow("resolved") << "resolved" << "Resuelto" << "#72b7d3";
    QTest::newRow("waiting customer") << "waiting_customer" << "Pendiente del cliente" << "#72b7d3";
    QTest::newRow("pending") << "pending" << "Pendiente de atención" << "#c58b27";
    // Surrounding blanks are trimmed and upper case is folded before the code is looked up.
    QTest::newRow("pending staff") << " PENDING_STAFF " << "Pendiente de atención" << "#c58b27";
    QTest::newRow("en espera") << "en_espera" << "Pendiente de atención" << "#c58b27";
    // A blank between words counts as an underscore, so this matches "in_progress".
    QTest::newRow("in progress with a blank") << "In Progress" << "En proceso" << "#72b7d3";
    QTest::newRow("open") << "open" << "Recibido" << "#72b7d3";
    // The code has no fixed label and is merely put into words, yet its colour is still the urgent
    // red: label and colour are decided separately.
    QTest::newRow("urgent status") << "urgente_cliente" << "Urgente Cliente" << "#b43831";
    QTest::newRow("blank") << "  " << "Sin estado" << "#72b7d3";
    // Fallback for unknown codes: underscores become blanks and each word gets a capital followed
    // by lower case, so "NIVEL" turns into "Nivel".
    QTest::newRow("unknown code in words") << "escalado_NIVEL_2" << "Escalado Nivel 2" << "#72b7d3";
}

void TicketsTest::labelsAndColours()
{
    QFETCH(QString, code);
    QFETCH(QString, label);
    QFETCH(QString, colour);
    QCOMPARE(ticketStatusLabel(code), label);
    // QColor::name() gives "#rrggbb" in lower case, so expected colours in the tables must be
    // lower case too.
    QCOMPARE(ticket_colors::statusColor(code).name(), colour);
}

void TicketsTest::priorities_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("colour");
    QTest::newRow("urgent is green") << "urgent" << "Urgente" << "#4ca878";
    QTest::newRow("high") << "high" << "Alta" << "#b43831";
    QTest::newRow("alta") << "alta" << "Alta" << "#b43831";
    // Shares the label "Normal" with code "normal" but is amber, not green. The Spanish "media"
    // below keeps its own label, so the two codes are not interchangeable.
    QTest::newRow("medium") << "medium" << "Normal" << "#c58b27";
    QTest::newRow("media") << "MEDIA" << "Media" << "#c58b27";
    QTest::newRow("normal") << "normal" << "Normal" << "#4ca878";
    QTest::newRow("low") << "Low" << "Baja" << "#4ca878";
    QTest::newRow("blank") << "" << "Normal" << "#4ca878";
}

void TicketsTest::priorities()
{
    QFETCH(QString, code);
    QFETCH(QString, label);
    QFETCH(QString, colour);
    QCOMPARE(ticketPriorityLabel(code), label);
    QCOMPARE(ticket_colors::priorityColor(code).name(), colour);
}

void TicketsTest::fromJson()
{
    // Loosely typed input is accepted: the text id "7" becomes 7, and the numeric priority 3
    // becomes the text "3", which is also its label because no known code matches.
    const Ticket full = Ticket::fromJson(Json::parse(
        R"({"id":"7","title":"","status":"open","priority":3,"client_name":"Acme"})"));
    QCOMPARE(full.id, 7);
    QCOMPARE(full.title, QString()); // an empty title stays empty
    QCOMPARE(full.status, QStringLiteral("open"));
    QCOMPARE(full.priority, QStringLiteral("3"));
    QCOMPARE(full.clientName, std::optional<QString>(QStringLiteral("Acme")));
    QCOMPARE(full.statusLabel, QStringLiteral("Recibido"));
    QCOMPARE(full.priorityLabel, QStringLiteral("3"));

    // A fractional-type number is not taken as an id, so 2.0 gives 0 rather than 2. Null counts as
    // absent: the title gets its default, whereas the empty title above was kept.
    const Ticket bare = Ticket::fromJson(Json::parse(R"({"id":2.0,"title":null,"client_name":null})"));
    QCOMPARE(bare.id, 0);
    QCOMPARE(bare.title, QStringLiteral("Ticket sin asunto"));
    QVERIFY(bare.status.isEmpty() && bare.priority.isEmpty());
    QVERIFY(!bare.clientName);
    QCOMPARE(bare.statusLabel, QStringLiteral("Sin estado"));
    QCOMPARE(bare.priorityLabel, QStringLiteral("Normal"));
}

void TicketsTest::listKeepsPositiveIdsInOrder()
{
    // Six entries, two survivors. A missing id, a non-numeric id, a negative id and an entry that
    // is not an object are skipped without failing the list; the text id "3" is converted and
    // kept.
    serveTickets(Json::parse(R"({"items":[
        {"id":5,"title":"Quinto"},
        {"title":"Sin id"},
        {"id":"abc","title":"Id de texto"},
        {"id":-1},
        "no es objeto",
        {"id":"3","status":"closed"}
    ]})"));
    // The temporary repository and session live until the end of this full expression, so they
    // last through the wait. Storing the pending call in a variable first would destroy them
    // before the answer arrives.
    const std::vector<Ticket> tickets = syncWait(TicketsRepository().list(session()));
    QCOMPARE(tickets.size(), std::size_t(2));
    QCOMPARE(tickets[0].id, 5);
    QCOMPARE(tickets[1].id, 3);
    QCOMPARE(tickets[1].title, QStringLiteral("Ticket sin asunto"));
    // One request with a limit of 100 is the whole exchange; no further page is asked for.
    const std::vector<RecordedRequest> requests = m_fake.requestsTo(QStringLiteral("/staff/tickets?limit=100"));
    QCOMPARE(requests.size(), std::size_t(1));
    QCOMPARE(requests.front().method, QByteArray("GET"));
}

void TicketsTest::answersWithoutItems_data()
{
    QTest::addColumn<Json>("answer");
    // Tickets are read from a top-level "items" array alone. These shapes give an empty list, not
    // an error, even where a ticket sits under another key.
    QTest::newRow("under data") << Json::parse(R"({"data":[{"id":1}]})");
    QTest::newRow("under data.items") << Json::parse(R"({"data":{"items":[{"id":1}]}})");
    QTest::newRow("items not a list") << Json::parse(R"({"items":{"id":1}})");
}

void TicketsTest::answersWithoutItems()
{
    QFETCH(Json, answer);
    serveTickets(answer);
    QVERIFY(syncWait(TicketsRepository().list(session())).empty());
}

void TicketsTest::listFailurePropagates()
{
    m_fake.on("GET", "/staff/tickets", FakeResponse::json({{"message", "Sin permiso"}}, 403));
    // Yields something testable rather than throwing, so it must be checked before kind() is read.
    // The repository passes the 403 on as forbidden instead of returning an empty list.
    const auto failure = failureOf<CrmApiException>(TicketsRepository().list(session()));
    QVERIFY(failure);
    QCOMPARE(failure->kind(), CrmApiErrorKind::forbidden);
}

void TicketsTest::tabLoadsAndShowsCards()
{
    // The second ticket covers the hidden pills: status "_" and a client made of blanks.
    serveTickets(Json::parse(R"({"items":[
        {"id":12,"title":"La impresora no imprime","status":"cerrado","priority":"high","client_name":"Acme"},
        {"id":13,"title":"Sin red","status":"_","priority":"low","client_name":"  "}
    ]})"));
    TicketsTab *tab = openTab();
    // Must come before any waiting macro: those run the event loop, which could deliver the answer
    // and end the loading state.
    QVERIFY(tab->snapshot().showsSpinner());
    QTRY_VERIFY(tab->snapshot().showsContent());
    QVERIFY(!tab->empty());
    TicketListModel *cards = tab->tickets();
    QCOMPARE(cards->rowCount(), 2);
    const auto data = [cards](int row, TicketListModel::Role role) { return cards->data(cards->index(row), role); };
    QCOMPARE(data(0, TicketListModel::NumberRole).toString(), QStringLiteral("#12"));
    QCOMPARE(data(0, TicketListModel::StatusLabelRole).toString(), QStringLiteral("Cerrado"));
    // Compares QColor values, so the upper-case hex digits do not matter here, unlike in the
    // name() comparisons.
    QCOMPARE(data(0, TicketListModel::StatusColorRole).value<QColor>(), QColor(QStringLiteral("#4CA878")));
    QCOMPARE(data(0, TicketListModel::PriorityColorRole).value<QColor>(), QColor(QStringLiteral("#B43831")));
    QVERIFY(data(0, TicketListModel::ShowsClientRole).toBool());
    // A label that is blank after trimming shows no pill.
    QCOMPARE(data(1, TicketListModel::StatusLabelRole).toString(), QString());
    QVERIFY(!data(1, TicketListModel::ShowsStatusRole).toBool());
    QVERIFY(data(1, TicketListModel::ShowsPriorityRole).toBool());
    QVERIFY(!data(1, TicketListModel::ShowsClientRole).toBool());
    QCOMPARE(TicketsTab::labels().subtitle, QStringLiteral("Sigue incidencias, prioridades y respuestas pendientes."));
}

void TicketsTest::tabFailureAndRetry()
{
    m_fake.on("GET", "/staff/tickets", FakeResponse::json({{"message", "Error interno"}}, 500));
    TicketsTab *tab = openTab();
    QTRY_VERIFY(!tab->snapshot().waiting);
    QVERIFY(tab->snapshot().showsError());
    // For a 500 the tab reports an error but carries no text, so the server's message does not
    // reach the user.
    QVERIFY(tab->snapshot().failureText.isEmpty());

    // Tickets under "data" only: the empty state.
    serveTickets(Json::parse(R"({"data":[{"id":1}]})"));
    tab->retry();
    // Retrying goes back to the spinner at once, before the new answer is in, so the old error is
    // no longer shown.
    QVERIFY(tab->snapshot().showsSpinner());
    QTRY_VERIFY(tab->empty());
    QCOMPARE(TicketsTab::labels().emptyTitle, QStringLiteral("No hay tickets recientes"));
}

void TicketsTest::pullReloadsBehindSpinner()
{
    serveTickets(Json::parse(R"({"items":[{"id":1}]})"));
    TicketsTab *tab = openTab();
    QTRY_VERIFY(tab->snapshot().showsContent());
    // The delayed second answer has two tickets, so the later row count tells a real reload from
    // the old value.
    m_fake.on("GET", "/staff/tickets",
              FakeResponse::json(Json::parse(R"({"items":[{"id":1},{"id":2}]})")).afterHeaders(80ms));
    // The reload starts on this call, not when it is waited for, which is why the checks below
    // already see it running.
    auto pull = tab->refresher()->refresh();
    // The value is still held, but the spinner shows until the new answer.
    QVERIFY(tab->snapshot().waiting && tab->snapshot().hasValue);
    QVERIFY(tab->refresher()->refreshing());
    // The pending call is moved in and consumed; afterwards the new data is in the model and the
    // wait flag is cleared.
    syncWait(std::move(pull));
    QVERIFY(!tab->snapshot().waiting);
    QCOMPARE(tab->tickets()->rowCount(), 2);
    // One request from opening the tab and one from the pull: refreshing does not send duplicates.
    QCOMPARE(m_fake.requestsTo(QStringLiteral("/staff/tickets?limit=100")).size(), std::size_t(2));
}

void TicketsTest::cardOpensTheTicket()
{
    serveTickets(Json::parse(R"({"items":[
        {"id":12,"title":"La impresora no imprime","status":"open","priority":"high","client_name":"Acme","extra":1},
        {"id":13,"status":"pending"}
    ]})"));
    TicketsTab *tab = openTab();
    QTRY_VERIFY(tab->snapshot().showsContent());
    tab->openAt(0);
    tab->openAt(1);
    // There are two rows, so index 5 is out of range and is ignored; the count of two below proves
    // it.
    tab->openAt(5);
    QCOMPARE(m_opened.size(), std::size_t(2));
    QCOMPARE(m_opened[0].endpoint, QStringLiteral("/staff/tickets/12"));
    QCOMPARE(m_opened[0].title, QStringLiteral("Ticket #12"));
    QCOMPARE(m_opened[0].icon, QStringLiteral("confirmation_number"));
    // The record is rebuilt from the parsed ticket's five fields, so the unknown key "extra" does
    // not reach the record screen.
    QVERIFY(m_opened[0].initialRecord == Json::parse(R"({"id":12,"title":"La impresora no imprime",
                                                        "status":"open","priority":"high","client_name":"Acme"})"));
    // Gaps are filled as parsing left them: default title, empty priority, and null for a missing
    // client.
    QVERIFY(m_opened[1].initialRecord == Json::parse(R"({"id":13,"title":"Ticket sin asunto","status":"pending",
                                                        "priority":"","client_name":null})"));
    // The tab plus two pushed records makes three pages; the ignored tap added none.
    QCOMPARE(m_app->navigator->depth(), 3);
    QCOMPARE(m_app->navigator->topModel()->objectName(), QStringLiteral("recordDetail"));

    // Without a record screen the card opens nothing.
    m_app->context.routes.recordDetail = nullptr;
    TicketsTab *bare = openTab();
    QTRY_VERIFY(bare->snapshot().showsContent());
    bare->openAt(0);
    // Opening the second tab dropped the earlier three pages, so a depth of 1 means this tap
    // pushed nothing.
    QCOMPARE(m_app->navigator->depth(), 1);
}

void TicketsTest::registeredAsSection()
{
    installTicketsRoutes(m_app->context);
    // The lookup name must match the screen name that section contexts carry, or the section
    // cannot be resolved to this tab.
    const SectionScreenFactory *factory = m_app->context.routes.sectionScreen(QStringLiteral("TicketsTab"));
    QVERIFY(factory);
    serveTickets(Json::parse(R"({"items":[]})"));
    // Just the session and link are filled in; the tab still loads without a key, title or screen
    // name.
    SectionContext section;
    section.session = session();
    section.link = m_link.get();
    const NavigatorPage page = (*factory)(section);
    QCOMPARE(page.source, TicketsTab::pageSource());
    auto *tab = qobject_cast<TicketsTab *>(page.model);
    QVERIFY(tab);
    QTRY_VERIFY(tab->empty());
    // This page was never handed to the navigator, so the test owns the tab and deletes it before
    // cleanup() releases the app context and link.
    delete tab;
}

// Runs with a core application and no display; QColor and the models work without a GUI
// application.
QTEST_GUILESS_MAIN(TicketsTest)
#include "tickets_test.moc"
