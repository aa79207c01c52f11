/*
 * Runs the portal's screen models without any window against a fake CRM and compares their state,
 * rows, texts and requests with what is expected. A test registers answers for a path, opens a
 * screen through open(), waits until loading() drops and then checks it; where a list of answers
 * is registered, successive loads take them in order. init() gives each test its own base path,
 * and requestsTo() counts only requests under that path. The budget tests go on through the
 * dialog, the POST of the decision and the reload that follows a success. Formatting helpers are
 * also tested directly, without a server.
 */
#include "core/network/crm_api.h"
#include "features/portal/portal_budgets_screen.h"
#include "features/portal/portal_energy_screen.h"
#include "features/portal/portal_knowledge_screen.h"
#include "features/portal/portal_meetings_screen.h"
#include "features/portal/portal_routes.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// A function and not a constant because the settings are applied repeatedly: at the start, before
// each test, and after the test that swaps in a broken transport.
CrmApiSettings testApi()
{
    return {FakeCrm::transport(), {2000ms, 2000ms}, 2ms};
}

// Builds the shape the list screens expect: one item {"id":1} becomes
// {"data":{"items":[{"id":1}]}}. The doubled braces matter, since a list of pairs that start with
// a string turns into an object, while a single pair would become an array.
Json listAnswer(Json items)
{
    return Json{{"data", {{"items", std::move(items)}}}};
}

Json dataAnswer(Json data)
{
    return Json{{"data", std::move(data)}};
}

// An error answer whose "message" is the text that screens can show to the client. Tests pass
// another status where they need a 403, 404, 409 or 410.
FakeResponse refusal(const char *message, int status = 422)
{
    return FakeResponse::json(Json{{"message", message}}, status);
}

// Collects one role from top to bottom as text, so a single comparison checks the number of rows,
// their order and their content.
template <typename Model> QStringList column(const Model &model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.data(model.index(row), role).toString();
    return values;
}

} // namespace

/// The portal's read-only content (knowledge base, meetings, energy contracts) and the client's
/// budgets with their decision.
class PortalContentTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CrmApi::configure(testApi()); }
    void init();
    void cleanup();

    void knowledgeListLoadsAndFails_data();
    void knowledgeListLoadsAndFails();
    void knowledgeCardLines();
    void knowledgeDetail_data();
    void knowledgeDetail();
    void knowledgeDetailFailureIsFixed();

    void meetingsCardsAndSheet();
    void meetingsFailureAndEmpty();

    void budgetTexts();
    void budgetMoney_data();
    void budgetMoney();
    void budgetList();
    void budgetListShapesAndFailure();
    void budgetDetail_data();
    void budgetDetail();
    void decisionCancelledThenConfirmed();
    void decisionThenFailedReload();
    void decisionRefusedKeepsTheBudget();
    void secondDecisionWhileOneRunsIsIgnored();

    void energyList_data();
    void energyList();
    void energyListFailureAndShapes();
    void energyDetail_data();
    void energyDetail();

    void routesOpenTheScreens();

private:
    SessionData session() const;
    // Makes the screen the only entry of the navigator, so a topModel() of another type later
    // proves that a new screen was opened on it. The caller keeps the typed pointer for its checks
    // and does not delete it.
    template <typename Screen> Screen *open(Screen *screen)
    {
        m_app->navigator->replaceAll({Screen::pageSource(), screen});
        return screen;
    }
    [[nodiscard]] std::vector<RecordedRequest> requestsTo(const QString &apiPath,
                                                          const QByteArray &method) const;
    PortalBudgetDetailScreen *openBudget(const Json &budget, qint64 id = 41);
    // Null when the top dialog model is of another type, so tests that are not sure of a dialog
    // check this first.
    PortalBudgetDecisionDialog *dialog() const
    {
        return qobject_cast<PortalBudgetDecisionDialog *>(m_app->dialogs->topModel());
    }

    // Declared before m_app so that it is destroyed after it: members go in reverse order, and the
    // app context must not outlive the server its screens talk to.
    FakeCrm m_fake;
    QString m_base;
    // Grows over the whole run and is not reset between tests, as the base paths built from it
    // have to stay unique.
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
};

void PortalContentTest::init()
{
    // Applied again for each test because a failed check returns at once. The test that installs a
    // broken transport could otherwise leave it behind for the next one.
    CrmApi::configure(testApi());
    m_fake.reset();
    // Data rows count as tests here, so the first gets "/t1", the second "/t2" and so on. A late
    // request of an earlier test carries the old path and isn't mistaken for one of this test.
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>();
}

void PortalContentTest::cleanup()
{
    // Dialogs and sheets are closed while the context that owns them still exists; only then is
    // the context destroyed.
    m_app->dialogs->closeAll();
    m_app->sheets->closeAll();
    m_app.reset();
}

SessionData PortalContentTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    // Set by init(), so a session made before it would have no valid address.
    s.crmUrl = m_base;
    s.email = QStringLiteral("marta@cliente.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("portal");
    return s;
}

std::vector<RecordedRequest> PortalContentTest::requestsTo(const QString &apiPath,
                                                           const QByteArray &method) const
{
    std::vector<RecordedRequest> mine;
    // The closing slash keeps similar numbers apart: without it "/t1" would also match requests to
    // "/t12/portal/budgets". Only the path is compared, because a request target has no host in
    // it.
    const QByteArray prefix = QUrl(m_base).path().toUtf8() + '/';
    for (const RecordedRequest &request : m_fake.requestsTo(apiPath)) {
        if (request.target.startsWith(prefix) && request.method == method)
            mine.push_back(request);
    }
    return mine;
}

// --- knowledge

void PortalContentTest::knowledgeListLoadsAndFails_data()
{
    QTest::addColumn<int>("failure"); // 0: none, 1: the server's refusal, 2: no API failure
    // The text expected from errorMessage(): empty after a good load, the server's own words after
    // a refusal, and the screen's fixed sentence when the failure brings no server message.
    QTest::addColumn<QString>("message");
    QTest::newRow("loaded") << 0 << "";
    QTest::newRow("the server's message") << 1 << "El portal no está disponible.";
    QTest::newRow("not an API failure") << 2 << "No se pudo cargar el contenido compartido.";
}

void PortalContentTest::knowledgeListLoadsAndFails()
{
    QFETCH(int, failure);
    QFETCH(QString, message);
    // Of the three entries only the first becomes a row. The bare 7 is not an object and the last
    // has no id, and the screen drops both, hence the row count of 1 below.
    m_fake.on("GET", "/portal/knowledge/pages",
              failure == 1 ? refusal("El portal no está disponible.")
                           : FakeResponse::json(listAnswer(Json::array(
                                 {Json{{"id", 4}, {"title", "Guía"}}, 7, Json{{"title", "Sin id"}}}))));
    // Must be in place before the screen is built, since it loads on its own once opened. The
    // answer registered above goes unused in this case.
    if (failure == 2)
        CrmApi::configure({std::make_shared<BrokenTransport>(), {2000ms, 2000ms}, 2ms});
    auto *list = open(new PortalKnowledgeScreen(m_app->context, session()));
    QTRY_VERIFY(!list->loading());
    // The first load is over, so the working transport can return; the reload further down needs
    // it.
    CrmApi::configure(testApi());
    QCOMPARE(list->failed(), failure != 0);
    QCOMPARE(list->errorMessage(), message);
    // "Empty" means that a load succeeded and brought nothing. After a failure there are no rows
    // either, yet this stays false, so the two states can't show together.
    QVERIFY(!list->empty());
    QCOMPARE(list->pages()->rowCount(), failure ? 0 : 1);

    // Every reload shows the spinner in place of the list; "Actualizar" after a failure too.
    m_fake.on("GET", "/portal/knowledge/pages", FakeResponse::json(listAnswer(Json::array())));
    // reload() has already begun when it returns, so the loading state can be checked before
    // syncWait() carries it to its end. Waiting first would hide that state.
    auto reloading = list->reload();
    QVERIFY(list->loading());
    QVERIFY(!list->failed() && !list->empty());
    syncWait(std::move(reloading));
    QVERIFY(list->empty());
    QVERIFY(!list->failed());
}

void PortalContentTest::knowledgeCardLines()
{
    // The title is not among the card's lines. Empty texts leave no blank line, and the order is
    // summary, book, article, whichever was set first.
    PortalKnowledgePage page;
    page.title = QStringLiteral("Guía");
    QCOMPARE(portal_knowledge::cardLines(page), QString());
    page.summary = QStringLiteral("Resumen");
    page.articleTitle = QStringLiteral("Artículo");
    QCOMPARE(portal_knowledge::cardLines(page), QStringLiteral("Resumen\nArtículo"));
    page.bookTitle = QStringLiteral("Libro");
    QCOMPARE(portal_knowledge::cardLines(page), QStringLiteral("Resumen\nLibro\nArtículo"));
}

void PortalContentTest::knowledgeDetail_data()
{
    QTest::addColumn<QByteArray>("detail");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QStringList>("steps"); // "number|title|body"
    QTest::newRow("book alone, no steps key")
        << QByteArray(R"({"title":"Facturas","book_title":"Guía","content_text":"Texto"})") << "Facturas"
        << "Guía" << QStringList();
    // Without a "title" key the page is called "Página", and the two names are joined by a dot.
    QTest::newRow("book and article, empty steps")
        << QByteArray(R"({"book_title":"Guía","article_title":"Pagos","steps":[]})") << "Página"
        << "Guía · Pagos" << QStringList();
    // An empty title is kept as it came, unlike a missing one. With neither book nor article the
    // subtitle falls back to a fixed sentence, and "steps" that isn't a list counts as no steps.
    QTest::newRow("neither, steps not a list")
        << QByteArray(R"({"title":"","book_title":"","steps":{"title":"x"}})") << ""
        << "Contenido compartido por tu equipo." << QStringList();
    // Numbers come from the place among the accepted entries. "n":9 is ignored and the text "no"
    // is skipped without using up a number, so "Guarda" is step 2. A missing title becomes "Paso",
    // and the numeric title 3 is shown as text, which gives "3|3|".
    QTest::newRow("numbered by place, whatever their keys")
        << QByteArray(
               R"({"article_title":"Pagos","steps":[{"n":9,"body":"Abre"},"no",{"title":"Guarda","body":""},{"title":3}]})")
        << "Página"
        << "Pagos" << QStringList{"1|Paso|Abre", "2|Guarda|", "3|3|"};
}

void PortalContentTest::knowledgeDetail()
{
    QFETCH(QByteArray, detail);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QStringList, steps);
    m_fake.on("GET", "/portal/knowledge/pages/5",
              FakeResponse::raw(200, "application/json", R"({"data":)" + detail + "}"));
    PortalKnowledgePage listed;
    listed.id = 5;
    auto *page = open(new PortalKnowledgeDetailScreen(m_app->context, session(), listed));
    QTRY_VERIFY(!page->loading());
    QVERIFY(!page->failed());
    QCOMPARE(page->title(), title);
    QCOMPARE(page->subtitle(), subtitle);
    QStringList shown;
    for (const PortalKnowledgeStepRow &step : page->steps()->rows())
        shown << QString::number(step.number) + QLatin1Char('|') + step.title + QLatin1Char('|') + step.body;
    QCOMPARE(shown, steps);
}

void PortalContentTest::knowledgeDetailFailureIsFixed()
{
    // The first load takes the refusal and the reload takes the second answer.
    m_fake.on("GET", "/portal/knowledge/pages/5",
              {refusal("Página retirada."), FakeResponse::json(dataAnswer({}))});
    PortalKnowledgePage listed;
    listed.id = 5;
    auto *page = open(new PortalKnowledgeDetailScreen(m_app->context, session(), listed));
    QTRY_VERIFY(!page->loading());
    QVERIFY(page->failed());
    // The failure text is static and takes no argument, so the server's "Página retirada." cannot
    // be part of it.
    QCOMPARE(PortalKnowledgeDetailScreen::loadFailureText(), QStringLiteral("No se pudo abrir esta página."));
    syncWait(page->reload());
    QVERIFY(!page->failed());
    // The second answer has no title, so the default one appears and the load still counts as
    // good.
    QCOMPARE(page->title(), QStringLiteral("Página"));
    QCOMPARE(requestsTo(QStringLiteral("/portal/knowledge/pages/5"), "GET").size(), std::size_t(2));
}

// --- meetings

void PortalContentTest::meetingsCardsAndSheet()
{
    // The second meeting has only an end and the third has neither end, location nor description,
    // to show what each missing field does to the card and the sheet.
    m_fake.on(
        "GET", "/portal/meetings",
        FakeResponse::json(listAnswer(Json::array({Json{{"title", "Revisión"},
                                                        {"start_at", "2026-12-18 10:00"},
                                                        {"end_at", "11:00"},
                                                        {"location", "Sala 2"},
                                                        {"description", "Repaso"}},
                                                   Json{{"end_at", "2026-12-21 13:00"}},
                                                   Json{{"title", "Visita"}, {"start_at", "2027-01-12"}}}))));
    auto *screen = open(new PortalMeetingsScreen(m_app->context, session()));
    QTRY_VERIFY(!screen->loading());
    const PortalMeetingListModel &cards = *screen->meetings();
    QCOMPARE(column(cards, PortalMeetingListModel::TitleRole),
             (QStringList{"Revisión", "Reunión", "Visita"}));
    // Times are shown as received, even an end without a date. The dot goes in front of the end
    // whenever there is one, so a meeting without a start begins with " · "; without an end there
    // is no dot.
    QCOMPARE(column(cards, PortalMeetingListModel::WhenRole),
             (QStringList{"2026-12-18 10:00 · 11:00", " · 2026-12-21 13:00", "2027-01-12"}));

    // The sheet of the meeting that has only an end: the start line keeps its label with nothing
    // after it, while the location line is empty altogether.
    screen->openAt(1);
    auto *sheet = qobject_cast<PortalMeetingSheet *>(m_app->sheets->topModel());
    QVERIFY(sheet);
    QCOMPARE(sheet->title(), QStringLiteral("Reunión"));
    QCOMPARE(sheet->startLine(), QStringLiteral("Inicio: "));
    QCOMPARE(sheet->endLine(), QStringLiteral("Fin: 2026-12-21 13:00"));
    QCOMPARE(sheet->locationLine(), QString());
    // Closes the first sheet so that the one opened next is the top model. The old pointer is not
    // used again; it is reassigned below.
    m_app->sheets->dismiss();

    screen->openAt(0);
    sheet = qobject_cast<PortalMeetingSheet *>(m_app->sheets->topModel());
    QVERIFY(sheet);
    QCOMPARE(sheet->startLine(), QStringLiteral("Inicio: 2026-12-18 10:00"));
    QCOMPARE(sheet->locationLine(), QStringLiteral("Lugar: Sala 2"));
    QCOMPARE(sheet->description(), QStringLiteral("Repaso"));
}

void PortalContentTest::meetingsFailureAndEmpty()
{
    // Taken in order by the opening load, the reload and the pull: a refusal, then "data" that is
    // not an object, then one meeting.
    m_fake.on("GET", "/portal/meetings",
              {refusal("Servicio no disponible."), FakeResponse::json(Json{{"data", "nada"}}),
               FakeResponse::json(listAnswer(Json::array({Json{{"title", "Visita"}}})))});
    auto *screen = open(new PortalMeetingsScreen(m_app->context, session()));
    QTRY_VERIFY(!screen->loading());
    QVERIFY(screen->failed());
    QVERIFY(!screen->empty());

    // An answer of another shape is an empty list, which a pull still reloads.
    syncWait(screen->reload());
    QVERIFY(!screen->failed());
    QVERIFY(screen->empty());
    // Pulling goes through the refresher but acts like reload(): loading is set at once and the
    // empty state disappears until the answer is in.
    auto pulling = screen->refresher()->refresh();
    QVERIFY(screen->loading());
    QVERIFY(!screen->empty());
    syncWait(std::move(pulling));
    QCOMPARE(screen->meetings()->rowCount(), 1);
    // Opening, reloading and pulling make one request each; a higher number would mean that some
    // load asked twice.
    QCOMPARE(requestsTo(QStringLiteral("/portal/meetings"), "GET").size(), std::size_t(3));
}

// --- budgets

void PortalContentTest::budgetTexts()
{
    using namespace portal_budget;
    // Statuses are matched exactly, capitals included. Anything unknown, "SENT" and an empty text
    // among them, is labelled as a draft.
    QCOMPARE(statusLabel(QStringLiteral("sent")), QStringLiteral("Enviado"));
    QCOMPARE(statusLabel(QStringLiteral("accepted")), QStringLiteral("Aceptado"));
    QCOMPARE(statusLabel(QStringLiteral("rejected")), QStringLiteral("Rechazado"));
    QCOMPARE(statusLabel(QStringLiteral("expired")), QStringLiteral("Vencido"));
    for (const char *other : {"draft", "", "SENT", "Sent", "pending"})
        QCOMPARE(statusLabel(QString::fromLatin1(other)), QStringLiteral("Borrador"));

    // The dialog is given the verb and builds both texts from it: capitalised at the start of the
    // title, unchanged within the question.
    PortalBudgetDecisionDialog accept(QStringLiteral("aceptar"), nullptr);
    QCOMPARE(accept.title(), QStringLiteral("Aceptar presupuesto"));
    QCOMPARE(accept.text(), QStringLiteral("¿Confirmas que deseas aceptar este presupuesto? Esta decisión se "
                                           "notificará al equipo."));
    QCOMPARE(PortalBudgetDecisionDialog(QStringLiteral("rechazar"), nullptr).title(),
             QStringLiteral("Rechazar presupuesto"));
}

void PortalContentTest::budgetMoney_data()
{
    QTest::addColumn<QByteArray>("value"); // JSON text; empty: the key is missing
    QTest::addColumn<QString>("shown");
    // Text and numbers are read alike and shown with two decimals, so 99.9 becomes "99.90".
    QTest::newRow("text 99.9") << QByteArray(R"("99.9")") << "99.90 EUR";
    QTest::newRow("number 1234.5") << QByteArray("1234.5") << "1234.50 EUR";
    QTest::newRow("integer") << QByteArray("150") << "150.00 EUR";
    QTest::newRow("negative") << QByteArray(R"("-3.5")") << "-3.50 EUR";
    QTest::newRow("missing") << QByteArray() << "0.00 EUR";
    QTest::newRow("null") << QByteArray("null") << "0.00 EUR";
    QTest::newRow("not a number") << QByteArray(R"("mucho")") << "0.00 EUR";
    // Only plain decimals with a point are accepted. "12,50" and "1e3" are rejected as a whole and
    // shown as 0.00, not as 12.00 or 1000.00.
    QTest::newRow("decimal comma") << QByteArray(R"("12,50")") << "0.00 EUR";
    QTest::newRow("exponent") << QByteArray(R"("1e3")") << "0.00 EUR";
    QTest::newRow("boolean") << QByteArray("true") << "0.00 EUR";
}

void PortalContentTest::budgetMoney()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, shown);
    // An empty value gives the object {}, so the key is truly missing, which is a different case
    // from null. The result is dereferenced without a check, so a row's value has to be valid
    // JSON.
    const Json budget =
        *json::parse(value.isEmpty() ? std::string("{}") : "{\"total\":" + value.toStdString() + "}");
    QCOMPARE(portal_budget::money(json::member(budget, "total"), QStringLiteral("EUR")), shown);
}

void PortalContentTest::budgetList()
{
    // The ids are a text, missing and a number. "suelto" is dropped because it isn't an object,
    // but the row without an id stays, unlike in the knowledge list. It is therefore row 1, the
    // one opened below.
    m_fake.on(
        "GET", "/portal/budgets",
        FakeResponse::json(listAnswer(Json::array(
            {Json{{"id", "41"}, {"title", "Caja"}, {"status", "sent"}, {"total", "99.9"}},
             Json{{"status", "SENT"}, {"total", 10}, {"currency", "USD"}}, "suelto",
             Json{{"id", 43}, {"title", "Mantenimiento"}, {"status", "accepted"}, {"total", "mucho"}}}))));
    auto *list = open(new PortalBudgetsScreen(m_app->context, session()));
    QTRY_VERIFY(!list->loading());
    QCOMPARE(column(*list->budgets(), PortalBudgetListModel::TitleRole),
             (QStringList{"Caja", "Presupuesto", "Mantenimiento"}));
    // "SENT" in capitals falls back to the draft label, a missing currency to EUR, and the
    // unreadable total "mucho" to 0.00.
    QCOMPARE(column(*list->budgets(), PortalBudgetListModel::SubtitleRole),
             (QStringList{"Enviado · 99.90 EUR", "Borrador · 10.00 USD", "Aceptado · 0.00 EUR"}));

    // A row without "id" opens the detail of budget 0.
    m_fake.on("GET", "/portal/budgets/0", refusal("No encontrado.", 404));
    list->openAt(1);
    auto *detail = qobject_cast<PortalBudgetDetailScreen *>(m_app->navigator->topModel());
    QVERIFY(detail);
    QCOMPARE(detail->budgetId(), qint64(0));
    // openAt() returns before the detail has its answer, so the refusal is waited for here. The id
    // above is known straight away.
    QTRY_VERIFY(!detail->loading());
    QVERIFY(detail->failed());
    QVERIFY(!requestsTo(QStringLiteral("/portal/budgets/0"), "GET").empty());
    // Opening a budget must not load the list again. The request for budget 0 isn't counted here,
    // because its path is a different one.
    QCOMPARE(requestsTo(QStringLiteral("/portal/budgets"), "GET").size(), std::size_t(1));
}

void PortalContentTest::budgetListShapesAndFailure()
{
    // The first answer has its items at the top level and not under "data", so the screen finds
    // none. The second is a refusal and the third is well formed.
    m_fake.on("GET", "/portal/budgets",
              {FakeResponse::json(Json{{"items", Json::array({Json{{"id", 1}}})}}),
               refusal("Sin acceso.", 403), FakeResponse::json(listAnswer(Json::array({Json{{"id", 1}}})))});
    auto *list = open(new PortalBudgetsScreen(m_app->context, session()));
    QTRY_VERIFY(!list->loading());
    QVERIFY(list->empty()); // an answer of another shape is no failure
    QVERIFY(!list->failed());
    syncWait(list->reload());
    QVERIFY(list->failed());
    QVERIFY(!list->empty());
    // A good answer after a failure fills the list again, so a failed load doesn't leave the
    // screen stuck.
    syncWait(list->reload());
    QCOMPARE(list->budgets()->rowCount(), 1);
}

void PortalContentTest::budgetDetail_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("validUntil");
    QTest::addColumn<QStringList>("lines"); // "title|quantity|total"
    QTest::addColumn<QString>("terms");
    QTest::addColumn<bool>("decision");
    // The budget's currency applies to every line, even to one that names EUR. The loose text is
    // skipped, a line without a concept is called "Concepto", and its missing quantity is shown as
    // 0.
    QTest::newRow("sent, in USD whatever the lines say")
        << QByteArray(R"({"data":{"title":"Caja","status":"sent","total":"1842.9","currency":"USD",
              "valid_until":"15/01/2027","items":[{"concept":"Terminal","qty":2,"unit_price":"690","line_total":"1380",
              "currency":"EUR"},"suelto",{"unit_price":12,"line_total":0}],"footer_terms":"Pago a 30 días."}})")
        << "Caja"
        << "Enviado · 1842.90 USD"
        << "Válido hasta: 15/01/2027"
        << QStringList{"Terminal|2 × 690.00 USD|1380.00 USD", "Concepto|0 × 12.00 USD|0.00 USD"}
        << "Pago a 30 días." << true;
    // The capitals matter: only "sent" itself opens the decision. "items" is an object here and
    // not a list, so there are no lines.
    QTest::newRow("SENT in capitals")
        << QByteArray(R"({"data":{"status":"SENT","items":{"concept":"x"},"qty":"1.50"}})") << "Presupuesto"
        << "Borrador · 0.00 EUR"
        << "" << QStringList() << "" << false;
    // The quantity stays the text it was, "1.50", while prices are reformatted. A missing line
    // total is shown as 0.00 and is not worked out from 1.50 × 40.
    QTest::newRow("empty status, quantity as received")
        << QByteArray(
               R"({"data":{"status":"","items":[{"concept":"Horas","qty":"1.50","unit_price":"40"}]}})")
        << "Presupuesto"
        << "Borrador · 0.00 EUR"
        << "" << QStringList{"Horas|1.50 × 40.00 EUR|0.00 EUR"} << "" << false;
    // "data" that isn't an object gives a screen full of defaults, not a failure.
    QTest::newRow("no data object") << QByteArray(R"({"data":[1]})") << "Presupuesto"
                                    << "Borrador · 0.00 EUR"
                                    << "" << QStringList() << "" << false;
}

void PortalContentTest::budgetDetail()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QString, validUntil);
    QFETCH(QStringList, lines);
    QFETCH(QString, terms);
    QFETCH(bool, decision);
    m_fake.on("GET", "/portal/budgets/41", FakeResponse::raw(200, "application/json", answer));
    auto *detail = open(new PortalBudgetDetailScreen(m_app->context, session(), 41));
    QTRY_VERIFY(!detail->loading());
    QVERIFY(!detail->failed());
    QCOMPARE(detail->title(), title);
    QCOMPARE(detail->subtitle(), subtitle);
    QCOMPARE(detail->validUntil(), validUntil);
    QStringList shown;
    for (const PortalBudgetLineRow &line : detail->lines()->rows())
        shown << line.title + QLatin1Char('|') + line.quantity + QLatin1Char('|') + line.total;
    QCOMPARE(shown, lines);
    QCOMPARE(detail->footerTerms(), terms);
    QCOMPARE(detail->decisionVisible(), decision);
}

// Registers the budget's answer, opens its detail and waits for the load. Tests that need another
// answer for the reload register it after this call, because the opening load has then used the
// first one.
PortalBudgetDetailScreen *PortalContentTest::openBudget(const Json &budget, qint64 id)
{
    m_fake.on("GET", QStringLiteral("/portal/budgets/%1").arg(id), FakeResponse::json(dataAnswer(budget)));
    auto *detail = open(new PortalBudgetDetailScreen(m_app->context, session(), id));
    // On failure QTRY_VERIFY returns without a value, which doesn't compile in a function that
    // returns a pointer. The lambda gives it a void function to leave. A timeout is therefore
    // recorded as a failure, but the caller still gets the screen and carries on.
    [&] { QTRY_VERIFY(!detail->loading()); }();
    return detail;
}

void PortalContentTest::decisionCancelledThenConfirmed()
{
    // Registered from the start, so that a POST sent by mistake after a cancel would succeed and
    // show up in the count below.
    m_fake.on("POST", "/portal/budgets/41/decision",
              FakeResponse::json(dataAnswer({{"status", "rejected"}})));
    PortalBudgetDetailScreen *detail = openBudget({{"title", "Caja"}, {"status", "sent"}});
    QVERIFY(detail->decisionVisible());

    // Cancelling, then dismissing, sends nothing.
    detail->reject();
    QVERIFY(dialog());
    QCOMPARE(dialog()->title(), QStringLiteral("Rechazar presupuesto"));
    // The decision counts as running from the moment the dialog opens, not only while it is being
    // sent. Both ways of closing the dialog have to end it, or later taps would be ignored.
    QVERIFY(detail->deciding());
    dialog()->answer(false);
    QTRY_VERIFY(!detail->deciding());
    detail->reject();
    QVERIFY(m_app->dialogs->dismiss());
    QTRY_VERIFY(!detail->deciding());
    // Checked after both cancellations and before the confirmed one, as from then on a POST is
    // expected.
    QVERIFY(requestsTo(QStringLiteral("/portal/budgets/41/decision"), "POST").empty());

    // Set before confirming, because a successful decision reloads the budget straight away and
    // must then find the new status.
    m_fake.on("GET", "/portal/budgets/41", FakeResponse::json(dataAnswer({{"status", "rejected"}})));
    detail->reject();
    dialog()->answer(true);
    QTRY_VERIFY(!detail->deciding());
    const auto posts = requestsTo(QStringLiteral("/portal/budgets/41/decision"), "POST");
    QCOMPARE(posts.size(), std::size_t(1));
    QVERIFY(posts.front().json);
    // A copy, so that the key added by the API client can be removed. What remains is compared
    // whole, which also catches extra fields. The server is sent "reject", while the dialog speaks
    // of "rechazar".
    Json sent = *posts.front().json;
    sent.erase("client_operation_id"); // the API client's own
    QVERIFY(sent == (Json{{"decision", "reject"}}));
    // Only its presence is checked, since the value is not known here.
    QVERIFY(!posts.front().header("Idempotency-Key").isEmpty());
    QCOMPARE(m_app->messenger->text(), QStringLiteral("Presupuesto rechazado."));
    // None waiting means that the success message is the only one: the reload that went well adds
    // nothing.
    QCOMPARE(m_app->messenger->waitingCount(), 0);
    // The reload shows the new status: no decision any more.
    QCOMPARE(requestsTo(QStringLiteral("/portal/budgets/41"), "GET").size(), std::size_t(2));
    QVERIFY(!detail->decisionVisible());
    QCOMPARE(detail->subtitle(), QStringLiteral("Rechazado · 0.00 EUR"));
}

void PortalContentTest::decisionThenFailedReload()
{
    m_fake.on("POST", "/portal/budgets/41/decision", FakeResponse::json(dataAnswer({})));
    PortalBudgetDetailScreen *detail = openBudget({{"status", "sent"}});
    // Replaces the answer after the budget has opened, so the decision is accepted and only the
    // reload behind it fails.
    m_fake.on("GET", "/portal/budgets/41", refusal("El presupuesto ya no está disponible.", 410));
    detail->accept();
    dialog()->answer(true);
    QTRY_VERIFY(!detail->deciding());
    QCOMPARE(m_app->messenger->text(), QStringLiteral("Presupuesto aceptado."));
    // Two messages result: the success is on show and the reload's error waits behind it. Hiding
    // the first brings up the second, so neither is lost.
    QCOMPARE(m_app->messenger->waitingCount(), 1);
    m_app->messenger->hideCurrentSnackBar();
    QCOMPARE(m_app->messenger->text(), QStringLiteral("El presupuesto ya no está disponible."));
    QVERIFY(detail->failed());
    // The budget was "sent" when last loaded, yet a failed reload withdraws the decision as well.
    QVERIFY(!detail->decisionVisible());
}

void PortalContentTest::decisionRefusedKeepsTheBudget()
{
    m_fake.on("POST", "/portal/budgets/41/decision", refusal("Este presupuesto ya no admite cambios.", 409));
    PortalBudgetDetailScreen *detail = openBudget({{"title", "Caja"}, {"status", "sent"}});
    detail->accept();
    dialog()->answer(true);
    QTRY_VERIFY(!detail->deciding());
    QCOMPARE(m_app->messenger->text(), QStringLiteral("Este presupuesto ya no admite cambios."));
    QCOMPARE(m_app->messenger->waitingCount(), 0);
    // A refused decision is reported as a message and leaves the screen as it was, still open for
    // another try.
    QVERIFY(!detail->failed());
    QVERIFY(detail->decisionVisible());
    // The one request is the opening load: only an accepted decision triggers a reload.
    QCOMPARE(requestsTo(QStringLiteral("/portal/budgets/41"), "GET").size(), std::size_t(1));
}

void PortalContentTest::secondDecisionWhileOneRunsIsIgnored()
{
    FakeResponse slow = FakeResponse::json(dataAnswer({{"status", "accepted"}}));
    // Holds the answer back long enough for the extra taps below to happen while the decision is
    // still on its way.
    slow.delayBeforeHeaders = 150ms;
    m_fake.on("POST", "/portal/budgets/41/decision", slow);
    PortalBudgetDetailScreen *detail = openBudget({{"status", "sent"}});
    // The reload after the decision gets the new status, which is why the buttons are gone at the
    // end.
    m_fake.on("GET", "/portal/budgets/41", FakeResponse::json(dataAnswer({{"status", "accepted"}})));
    detail->accept();
    dialog()->answer(true);
    // While the decision is sent (and reloaded) further taps start nothing, not even a dialog.
    QVERIFY(detail->deciding());
    detail->accept();
    detail->reject();
    // The confirmed dialog has already closed and neither tap opened another.
    QCOMPARE(m_app->dialogs->depth(), 0);
    QTRY_VERIFY(!detail->deciding());
    // Counted only once the decision has ended, so a second POST sent in the meantime would be
    // seen.
    QCOMPARE(requestsTo(QStringLiteral("/portal/budgets/41/decision"), "POST").size(), std::size_t(1));
    QVERIFY(!detail->decisionVisible());
}

// --- energy

void PortalContentTest::energyList_data()
{
    QTest::addColumn<QByteArray>("contract");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("with company") << QByteArray(
                                         R"({"service_label":"Luz","status":"Activo","company":"Iberluz"})")
                                  << "Luz"
                                  << "Activo · Iberluz";
    QTest::newRow("company missing") << QByteArray(R"({"service_label":"Gas","status":"Activo"})") << "Gas"
                                     << "Activo";
    // A missing and an empty company are treated alike: the name and its dot are both left out. A
    // missing service label becomes "Suministro".
    QTest::newRow("company empty") << QByteArray(R"({"status":"Activo","company":""})") << "Suministro"
                                   << "Activo";
    // A null status counts as no status and gets a text of its own, so the line doesn't start with
    // the dot.
    QTest::newRow("no status") << QByteArray(R"({"company":"Iberluz","status":null})") << "Suministro"
                               << "Sin estado · Iberluz";
}

void PortalContentTest::energyList()
{
    QFETCH(QByteArray, contract);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    // The helpers take the bare contract as parsed JSON, so no server or screen is involved.
    const Json row = *json::parse(contract.toStdString());
    QCOMPARE(portal_energy::title(row), title);
    QCOMPARE(portal_energy::subtitle(row), subtitle);
}

void PortalContentTest::energyListFailureAndShapes()
{
    // In order: a refusal, "items" that is a text and not a list, and two contracts, the first
    // without an id and the second without a status.
    m_fake.on("GET", "/portal/modules/energia/contracts",
              {refusal("Módulo desactivado.", 403), FakeResponse::json(Json{{"data", {{"items", "x"}}}}),
               FakeResponse::json(listAnswer(Json::array({Json{{"status", "Activo"}}, Json{{"id", 8}}})))});
    auto *list = open(new PortalEnergyScreen(m_app->context, session()));
    QTRY_VERIFY(!list->loading());
    QVERIFY(list->failed());
    QVERIFY(!list->empty());
    // The wrong shape is taken as an empty list and clears the earlier failure.
    syncWait(list->reload());
    QVERIFY(list->empty());
    syncWait(list->reload());
    // The contract without an id keeps its row, so it can be opened below.
    QCOMPARE(column(*list->contracts(), PortalEnergyListModel::SubtitleRole),
             (QStringList{"Activo", "Sin estado"}));

    // A row without "id" opens the detail of contract 0.
    m_fake.on("GET", "/portal/modules/energia/contract?id=0", FakeResponse::json(dataAnswer({})));
    list->openAt(0);
    auto *detail = qobject_cast<PortalEnergyDetailScreen *>(m_app->navigator->topModel());
    QVERIFY(detail);
    QCOMPARE(detail->contractId(), qint64(0));
    QTRY_VERIFY(!detail->loading());
    QCOMPARE(requestsTo(QStringLiteral("/portal/modules/energia/contract?id=0"), "GET").size(),
             std::size_t(1));
}

void PortalContentTest::energyDetail_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QStringList>("values"); // "label|value"
    QTest::newRow("five values")
        << QByteArray(
               R"({"data":{"service_label":"Luz","status":"Activo","company":"Iberluz","reference":"ES00",
              "started_at":"2024-03-01","renewal_due_at":"2027-03-01","cancelled_at":"2027-04-30"}})")
        << "Luz"
        << "Activo"
        << QStringList{"Referencia|ES00", "Comercializadora|Iberluz", "Inicio|2024-03-01",
                       "Próxima renovación|2027-03-01", "Cancelación|2027-04-30"};
    // Reference, company and start have a row in any case, while renewal and cancellation are left
    // out when empty or null. An empty reference stays empty, a null company becomes a dash, and
    // the numeric start 20240301 is shown as text.
    QTest::newRow("three values, empty reference, null company")
        << QByteArray(R"({"data":{"reference":"","company":null,"started_at":20240301,"renewal_due_at":"",
              "cancelled_at":null}})")
        << "Suministro"
        << "Sin estado" << QStringList{"Referencia|", "Comercializadora|—", "Inicio|20240301"};
    // Without "data" the three fixed rows show dashes, and the load does not count as failed.
    QTest::newRow("no data object") << QByteArray(R"({"message":"ok"})") << "Suministro"
                                    << "Sin estado"
                                    << QStringList{"Referencia|—", "Comercializadora|—", "Inicio|—"};
}

void PortalContentTest::energyDetail()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QStringList, values);
    m_fake.on("GET", "/portal/modules/energia/contract?id=7",
              FakeResponse::raw(200, "application/json", answer));
    auto *detail = open(new PortalEnergyDetailScreen(m_app->context, session(), 7));
    QTRY_VERIFY(!detail->loading());
    QVERIFY(!detail->failed());
    QCOMPARE(detail->title(), title);
    QCOMPARE(detail->subtitle(), subtitle);
    QStringList shown;
    for (const PortalEnergyValueRow &row : detail->values()->rows())
        shown << row.label + QLatin1Char('|') + row.value;
    QCOMPARE(shown, values);

    // Every row goes on to a failed reload of a contract that had loaded, so the failure is tested
    // with values already in the model.
    m_fake.on("GET", "/portal/modules/energia/contract?id=7", refusal("Contrato no encontrado.", 404));
    auto reloading = detail->reload();
    QVERIFY(detail->loading());
    syncWait(std::move(reloading));
    QVERIFY(detail->failed());
    // The old values are removed and do not stay on screen beside the error.
    QCOMPARE(detail->values()->rowCount(), 0);
}

// --- routes

void PortalContentTest::routesOpenTheScreens()
{
    installPortalRoutes(m_app->context);
    const AppRoutes &routes = m_app->context.routes;
    // The routes are filled in by installPortalRoutes(), so they are checked before they are
    // called below.
    QVERIFY(routes.portalMeetings && routes.portalKnowledge && routes.portalBudgets && routes.portalEnergy);
    // Calling a route builds the page with its model but doesn't open it. The order here is the
    // one the casts below rely on by index.
    const std::vector<std::pair<NavigatorPage, QUrl>> pages{
        {routes.portalMeetings(session()), PortalMeetingsScreen::pageSource()},
        {routes.portalKnowledge(session()), PortalKnowledgeScreen::pageSource()},
        {routes.portalBudgets(session()), PortalBudgetsScreen::pageSource()},
        {routes.portalEnergy(session()), PortalEnergyScreen::pageSource()},
    };
    for (const auto &[page, source] : pages) {
        QCOMPARE(page.source, source);
        QVERIFY(page.model);
        // Opened one above the other, so the energy screen is on top when the loop ends.
        m_app->navigator->open(page);
    }
    QVERIFY(qobject_cast<PortalMeetingsScreen *>(pages[0].first.model));
    QVERIFY(qobject_cast<PortalKnowledgeScreen *>(pages[1].first.model));
    QVERIFY(qobject_cast<PortalBudgetsScreen *>(pages[2].first.model));
    QVERIFY(qobject_cast<PortalEnergyScreen *>(pages[3].first.model));

    // The knowledge list opens a page's detail with that page's id.
    m_fake.on("GET", "/portal/knowledge/pages",
              FakeResponse::json(listAnswer(Json::array({Json{{"id", 9}}}))));
    auto *knowledge = qobject_cast<PortalKnowledgeScreen *>(pages[1].first.model);
    QTRY_VERIFY(!knowledge->loading());
    knowledge->openAt(0);
    // The energy screen was on top until now, so a knowledge detail here can only come from
    // openAt().
    auto *detail = qobject_cast<PortalKnowledgeDetailScreen *>(m_app->navigator->topModel());
    QVERIFY(detail);
    // The id comes from the list's row and is known at once, so there is no need to wait for the
    // detail's own load.
    QCOMPARE(detail->page().id, qint64(9));
}

// Supplies main(). The .moc file is included below because the Q_OBJECT class is declared in this
// .cpp.
QTEST_MAIN(PortalContentTest)
#include "portal_content_test.moc"
