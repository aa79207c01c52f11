/*
 * Exercises invoice reading, the repository calls, the invoices tab, the detail sheet and the
 * draft form against a scripted CRM. A test first registers answers on m_fake, then calls the
 * repository or opens a screen, and at the end compares the shown state and the recorded requests.
 * init() gives each run its own base URL, app context and task holder, and cleanup() closes what
 * is open before those objects are destroyed. Functions ending in _data fill the table for the
 * test of the same name, which Qt Test runs once per row. Answers arrive through the event loop,
 * so tests either block with syncWait() or poll with the QTRY macros.
 */
#include "core/network/crm_api.h"
#include "core/presentation/ui_text.h"
#include "core/theme/status_colors.h"
#include "features/invoices/invoice_detail_sheet.h"
#include "features/invoices/invoice_draft_form.h"
#include "features/invoices/invoice_texts.h"
#include "core/domain/invoices_repository.h"
#include "features/invoices/invoices_routes.h"
#include "features/invoices/invoices_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// The list, the POST of a new draft and the prefix of the detail paths share this string, so
// counting requests by it mixes GET and POST.
const QString listPath = QStringLiteral("/staff/fiscal-invoices");
// The query string is part of the text, as tests register the answer and count the requests under
// exactly this path.
const QString clientsPath = QStringLiteral("/staff/clients?limit=100");

// The parse result is dereferenced without a check, so the text has to be valid JSON. Meant for
// literals written in this file.
Json parsed(const char *text)
{
    return *json::parse(std::string_view(text));
}

// The amounts agree with each other: 2 × 50 gives the subtotal 100, and 21 of tax gives 121. Tests
// compare the formatted sums with these, so change them together. Callers add or overwrite keys on
// the returned object for special cases. With the default fiscal argument the key is sent as an
// empty string, not left out.
Json invoiceJson(qint64 id, const char *series, const char *number, const char *status, const char *customer,
                 const char *fiscal = "", const char *type = "FACTURA")
{
    return Json{{"id", id},
                {"series_code", series},
                {"invoice_number", number},
                {"customer_name", customer},
                {"verifactu_status", fiscal},
                {"description", "Servicio"},
                {"subtotal_amount", 100},
                {"tax_amount", 21},
                {"total_amount", 121},
                {"status", status},
                {"issue_date", "2026-03-05"},
                {"document_type", type},
                {"lines", Json::array({{{"description", "Horas"}, {"quantity", 2}, {"unit_price", 50}, {"line_total", 100}}})}};
}

/// A value of a read invoice as text, by name, for the reading table.
QString field(const FiscalInvoice &invoice, const QString &name)
{
    // Built on the first call and kept for later rows. Optional values turn into "absent", which
    // keeps a missing client or date apart from 0 or an empty text. Flags turn into "1" or "0".
    // QString::number() keeps six significant digits by default, so an expected amount with more
    // digits would not match.
    static const std::map<QString, std::function<QString(const FiscalInvoice &)>> fields{
        {"id", [](const FiscalInvoice &i) { return QString::number(i.id); }},
        {"clientId", [](const FiscalInvoice &i) { return i.clientId ? QString::number(*i.clientId) : "absent"; }},
        {"customerName", [](const FiscalInvoice &i) { return i.customerName; }},
        {"total", [](const FiscalInvoice &i) { return QString::number(i.totalAmount); }},
        {"subtotal", [](const FiscalInvoice &i) { return QString::number(i.subtotalAmount); }},
        {"isDraft", [](const FiscalInvoice &i) { return QString::number(i.isDraft()); }},
        {"isRectification", [](const FiscalInvoice &i) { return QString::number(i.isRectification()); }},
        {"hasFiscalIssue", [](const FiscalInvoice &i) { return QString::number(i.hasFiscalIssue()); }},
        {"label", [](const FiscalInvoice &i) { return i.label(); }},
        {"documentType", [](const FiscalInvoice &i) { return i.documentType; }},
        {"issueDate",
         [](const FiscalInvoice &i) { return i.issueDate ? i.issueDate->toString(Qt::ISODate) : "absent"; }},
        {"lines",
         [](const FiscalInvoice &i) {
             // Two lines read as "A/1/2;B/2.5/3" (description, quantity, unit price), and an
             // invoice without lines gives an empty text.
             QStringList parts;
             for (const FiscalInvoiceLine &line : i.lines)
                 parts << line.description + "/" + QString::number(line.quantity) + "/"
                              + QString::number(line.unitPrice);
             return parts.join(';');
         }},
    };
    // at() throws for a name that is not in the map, so a misspelt name in the table stops the
    // test instead of passing as an empty value.
    return fields.at(name)(invoice);
}

} // namespace

/// The invoice model and repository, the invoices section, the detail sheet and the draft form,
/// against the fake CRM.
class InvoicesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first init(). The transport is therefore shared by the whole run, and
    // tests are kept apart by their base URL instead.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    void init();
    void cleanup();

    // Model and repository.
    void reading_data();
    void reading();
    void editTexts_data();
    void editTexts();
    void listAndClients();
    void draftBodies();
    void answersWithoutData();
    void rectificationPostsEmptyBodyThenReadsBack();
    void rectificationWithoutNewId_data();
    void rectificationWithoutNewId();

    // Section and detail sheet.
    void labels_data();
    void labels();
    void filtersAndSearch();
    void emptyStates();
    void listFailureAndRetry();
    void detailOfKinds_data();
    void detailOfKinds();
    void detailFailureRetries();
    void noRightNoActions();
    void closingDetailReloads();
    void cancelledRectificationSendsNothing();
    void rectificationCreatesAndCloses();
    void rectificationFailureShowsItsOwnText();
    void retriedRectificationKeepsItsKey();
    void editedDraftShownWithoutRequest();
    void newDraftReloadsOnlyWhenSaved();

    // Draft form.
    void estimateAndNewDraftBody();
    void validation_data();
    void validation();
    void editingStartsFromInvoice_data();
    void editingStartsFromInvoice();
    void unchangedSaveKeepsDecimals();
    void clientPicker();
    void clientLoadFailureKeepsLink();
    void longReasonRefused();
    void saveFailureKeepsForm();
    void secondPressWhileSavingIsIgnored();
    void registeredRoute();

private:
    SessionData session() const;
    InvoicesTab *openTab(bool canWrite = true);
    // May be called again within a test: emptyStates() and listFailureAndRetry() set a new list
    // this way and expect the next load to see it.
    void serveList(Json items) { m_fake.on("GET", listPath, FakeResponse::json({{"items", std::move(items)}})); }
    // The path comes from the invoice's own id, so id 7 is served under listPath + "/7". The
    // invoice is wrapped in "data", the shape the detail request reads.
    void serveDetail(const Json &invoice)
    {
        m_fake.on("GET", listPath + "/" + json::textOf(invoice, "id"), FakeResponse::json({{"data", invoice}}));
    }
    InvoiceDetailSheet *openDetail(InvoicesTab *tab, int row);
    InvoiceDraftForm *openForm(std::optional<FiscalInvoice> invoice);
    QCoro::Task<> showForm(ModalRequest request);
    /// The snack bar shown now (and clears it).
    QString takeSnack();
    // Counts requests of any method: after a load, a save and a reload of the list the result is 3
    // (GET, POST, GET). Use writes() to count a single method.
    int requests(const QString &path) const { return int(m_fake.requestsTo(path).size()); }
    std::vector<RecordedRequest> writes(const QByteArray &method, const QString &path) const;
    /// Fills one line of a form.
    static void setLine(InvoiceDraftForm *form, int row, const QString &description, const QString &quantity,
                        const QString &price);

    // Lives as long as the test class, because the transport is configured only once. init()
    // resets it for each run.
    FakeCrm m_fake;
    // Base URL of the current run. It goes into the session and into the fake's scope, and the two
    // have to match for requests to be answered.
    QString m_base;
    // Only ever goes up, so no two runs in one process share a base URL or a destination id, not
    // even two rows of one table.
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
    // Set by openTab() and null in tests without a tab. The tab's section keeps a raw pointer to
    // it, so it must outlive the tab. Destruction in reverse member order would free it before
    // m_app, which is why cleanup() resets both by hand.
    std::unique_ptr<SectionLink> m_link;
    // Holds the coroutine that openForm() starts. cleanup() waits for it to finish before anything
    // it uses is destroyed.
    std::unique_ptr<ScreenTasks> m_tasks;
    // Three states: outer empty while the form has not closed, outer set with an empty inner value
    // when it closed without an invoice, and both set when it returned a saved one.
    std::optional<std::optional<FiscalInvoice>> m_formResult;
};

// Qt Test calls this before each test function and also before each row of a table, so rows do not
// share state.
void InvoicesTest::init()
{
    // Tests count requests from zero, for example rectificationWithoutNewId(), which expects
    // exactly one in total. Whatever an earlier run left in the shared fake would spoil those
    // counts.
    m_fake.reset();
    // The first run gets the suffix /t1, the next /t2 and so on, so a late request of an earlier
    // run carries a different path from those of the current one.
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>();
    m_tasks = std::make_unique<ScreenTasks>();
    // A result left from an earlier run would end the waits on m_formResult at once, before the
    // new form has closed.
    m_formResult.reset();
}

void InvoicesTest::cleanup()
{
    // Closing the sheets gives showForm() the result it is waiting for. Without this a form left
    // open by a test would keep its task running and the wait below could not succeed.
    m_app->sheets->closeAll();
    m_app->dialogs->closeAll();
    // Runs the event loop until the launched tasks have ended. They use m_app and write
    // m_formResult, so the resets have to come after this.
    QTRY_COMPARE(m_tasks->running(), 0);
    // The app context goes before the link, since the tab opened in it holds a raw pointer to
    // m_link.
    m_app.reset();
    m_link.reset();
    m_tasks.reset();
}

// Depends only on m_base and m_counter, so repeated calls within one run give equal sessions, and
// a repository call and a screen talk to the same fake scope.
SessionData InvoicesTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d%1").arg(m_counter);
    s.crmUrl = m_base;
    s.email = QStringLiteral("luis@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("staff");
    return s;
}

// Returns without waiting for the list. Register the answers first, then wait on tab->snapshot().
// Call it once per test: a second call replaces m_link while the first tab still points to the old
// one.
InvoicesTab *InvoicesTest::openTab(bool canWrite)
{
    // The write right travels as a link argument and not as a tab parameter, which lets
    // noRightNoActions() change it later on the open tab.
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{{QStringLiteral("canWrite"), canWrite}},
                                           std::nullopt, nullptr);
    SectionContext section;
    section.session = session();
    section.key = QStringLiteral("invoices");
    section.screen = QStringLiteral("InvoicesTab");
    section.identity = QStringLiteral("invoices_0");
    section.link = m_link.get();
    auto *tab = new InvoicesTab(m_app->context, section);
    m_app->navigator->replaceAll({InvoicesTab::pageSource(), tab});
    return tab;
}

// Opens the given row of the list as it is shown now, so an active filter or search shifts the
// numbers. Returns null when the sheet did not open, is of another type or is still waiting after
// 5 seconds, so callers check the pointer. A sheet that ended in an error is returned too, which
// detailFailureRetries() needs.
InvoiceDetailSheet *InvoicesTest::openDetail(InvoicesTab *tab, int row)
{
    tab->openAt(row);
    // Exactly one sheet is expected, so no other sheet may be open when this is called.
    if (m_app->sheets->depth() != 1)
        return nullptr;
    auto *sheet = qobject_cast<InvoiceDetailSheet *>(m_app->sheets->topModel());
    if (sheet && !QTest::qWaitFor([sheet] { return !sheet->snapshot().waiting; }, 5000))
        return nullptr;
    return sheet;
}

// The request is taken by value because the coroutine is suspended while the form is open. Its
// frame then keeps its own copy, whatever happens to the caller's.
QCoro::Task<> InvoicesTest::showForm(ModalRequest request)
{
    auto shown = m_app->sheets->show<FiscalInvoice>(std::move(request));
    // Suspends here until the sheet closes, by a save, a dismissal or closeAll() in cleanup().
    std::optional<FiscalInvoice> result = co_await std::move(shown);
    // emplace() sets the outer optional even when the result is empty, so a dismissed form is
    // recorded as closed without an invoice and is not mistaken for one still open.
    m_formResult.emplace(std::move(result));
}

// Pass no invoice for a new draft. Register the client list before calling, since the form loads
// it on opening and this waits for that load.
InvoiceDraftForm *InvoicesTest::openForm(std::optional<FiscalInvoice> invoice)
{
    ModalRequest request = InvoiceDraftForm::request(m_app->context, session(), std::move(invoice));
    // The pointer is taken from the request before showing it, so the test keeps direct access to
    // the form that the sheet displays.
    auto *form = qobject_cast<InvoiceDraftForm *>(request.model);
    m_tasks->launch([this, request] { return showForm(request); });
    // Leaving "loading" is enough, so a failed client load returns the form as well.
    // clientLoadFailureKeepsLink() depends on that. Null means the load did not end within 5
    // seconds.
    if (!QTest::qWaitFor([form] { return form->clientState() != QLatin1String("loading"); }, 5000))
        return nullptr;
    return form;
}

QString InvoicesTest::takeSnack()
{
    const QString text = m_app->messenger->text();
    // Cleared so that a later wait for a non-empty text can only be met by a new message, as in
    // retriedRectificationKeepsItsKey().
    m_app->messenger->clearSnackBars();
    return text;
}

// Needed where one path receives several methods: after a new draft listPath has two GETs and one
// POST, and only the POST is of interest.
std::vector<RecordedRequest> InvoicesTest::writes(const QByteArray &method, const QString &path) const
{
    std::vector<RecordedRequest> found;
    for (const RecordedRequest &request : m_fake.requestsTo(path)) {
        if (request.method == method)
            found.push_back(request);
    }
    return found;
}

// The row must exist already, so add it with addLine() first. Values are given as typed text,
// which lets tests use a decimal comma or a blank price.
void InvoicesTest::setLine(InvoiceDraftForm *form, int row, const QString &description, const QString &quantity,
                           const QString &price)
{
    InvoiceDraftLine *line = form->lineAt(row);
    // QVERIFY returns from this helper only. For a missing row the test is marked as failed, yet
    // the calling function goes on.
    QVERIFY(line);
    line->description()->edit(description);
    line->quantity()->edit(quantity);
    line->price()->edit(price);
}

// --- Model and repository

void InvoicesTest::reading_data()
{
    // Each row is a JSON object, the name of one value known to field() and that value as text.
    // Keys left out of the object test the defaults at the same time.
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // A null total_amount counts as missing and gives way to total. Two rows below, total_amount
    // wins as soon as it has a value, even one sent as text.
    QTest::newRow("total null, else total") << R"({"total_amount":null,"total":120})" << "total" << "120";
    QTest::newRow("total missing") << R"({})" << "total" << "0";
    QTest::newRow("total_amount first") << R"({"total_amount":"10","total":120})" << "total" << "10";
    // A single comma is read as the decimal sign, so "1210,5" is 1210.5. The next row mixes a
    // point and a comma, which is not taken as a number and gives 0.
    QTest::newRow("comma amount") << R"({"subtotal_amount":"1210,5"})" << "subtotal" << "1210.5";
    QTest::newRow("grouped amount") << R"({"subtotal_amount":"1.210,50"})" << "subtotal" << "0";
    QTest::newRow("nan amount") << R"({"subtotal_amount":"nan"})" << "subtotal" << "0";
    QTest::newRow("DRAFT") << R"({"status":"DRAFT"})" << "isDraft" << "1";
    // Missing or null status means draft, while an unknown word such as "test" does not. Editing
    // is offered on drafts, so this decides which action an invoice gets.
    QTest::newRow("no status is a draft") << R"({"status":null})" << "isDraft" << "1";
    QTest::newRow("test is no draft") << R"({"status":"test"})" << "isDraft" << "0";
    QTest::newRow("rectificativa") << R"({"document_type":"rectificativa"})" << "isRectification" << "1";
    // An id of 0 is no link to a corrected invoice. The rows after it accept 15 and "15" but not
    // 15.0: ids have to be whole numbers or text of one, never a floating value.
    QTest::newRow("corrects 0") << R"({"document_type":"FACTURA","corrects_invoice_id":0})" << "isRectification"
                                << "0";
    QTest::newRow("corrects 15") << R"({"corrects_invoice_id":15})" << "isRectification" << "1";
    QTest::newRow("corrects \"15\"") << R"({"corrects_invoice_id":"15"})" << "isRectification" << "1";
    QTest::newRow("corrects 15.0") << R"({"corrects_invoice_id":15.0})" << "isRectification" << "0";
    // doc_type is read when document_type is null or missing. When both have a value,
    // document_type wins.
    QTest::newRow("doc_type else") << R"({"document_type":null,"doc_type":"RECTIFICATIVA"})" << "documentType"
                                   << "RECTIFICATIVA";
    QTest::newRow("doc_type only when missing") << R"({"document_type":"FACTURA","doc_type":"X"})" << "documentType"
                                                << "FACTURA";
    // The status is compared without regard to case. An acceptance with warnings is no fiscal
    // issue, as the next row shows.
    QTest::newRow("Failed") << R"({"verifactu_status":"Failed"})" << "hasFiscalIssue" << "1";
    QTest::newRow("with warnings") << R"({"verifactu_status":"accepted_with_warnings"})" << "hasFiscalIssue" << "0";
    // The label joins series and number with a dash and keeps the dash when one side is missing.
    // Only when both are missing does it fall back to "Factura".
    QTest::newRow("series only") << R"({"series_code":"A"})" << "label" << "A-";
    QTest::newRow("number only") << R"({"invoice_number":7})" << "label" << "-7";
    QTest::newRow("neither") << R"({"series_code":null})" << "label" << "Factura";
    // An unusable id becomes 0, whereas an unusable client_id becomes absent, so the two fields
    // differ in how they report a bad value.
    QTest::newRow("id 7.0") << R"({"id":7.0})" << "id" << "0";
    QTest::newRow("id text") << R"({"id":"12"})" << "id" << "12";
    QTest::newRow("client 7.0") << R"({"client_id":7.0})" << "clientId" << "absent";
    QTest::newRow("client null") << R"({"client_id":null})" << "clientId" << "absent";
    QTest::newRow("client 3") << R"({"client_id":3})" << "clientId" << "3";
    QTest::newRow("customer null") << R"({"customer_name":null})" << "customerName" << "Cliente";
    QTest::newRow("customer number") << R"({"customer_name":5})" << "customerName" << "5";
    // Without a zone the text stays as written, and the next row keeps its Z, so reading a date
    // does not shift it to the machine's zone.
    QTest::newRow("local date") << R"({"issue_date":"2024-03-05T10:00:00"})" << "issueDate" << "2024-03-05T10:00:00";
    QTest::newRow("utc date") << R"({"issue_date":"2024-03-05T10:00:00Z"})" << "issueDate" << "2024-03-05T10:00:00Z";
    QTest::newRow("bad date") << R"({"issue_date":"ayer"})" << "issueDate" << "absent";
    // The bare 5 is skipped and the lines around it stay in order. The second line uses the other
    // key names, concept and qty, and "2,5" becomes 2.5.
    QTest::newRow("mixed lines") << R"({"lines":[{"description":"A","quantity":1,"unit_price":2},5,{"concept":"B","qty":"2,5","unit_price":"3"}]})"
                                 << "lines" << "A/1/2;B/2.5/3";
    QTest::newRow("lines object") << R"({"lines":{"description":"A"}})" << "lines" << "";
    // A null quantity falls back to qty, a line without text is called "Línea" and a missing price
    // is 0.
    QTest::newRow("line without text") << R"({"lines":[{"quantity":null,"qty":4}]})" << "lines" << "Línea/4/0";
}

void InvoicesTest::reading()
{
    QFETCH(QString, object);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // The row's text has to parse as an object. Bad values belong inside it, since the parse
    // result itself is not checked.
    QCOMPARE(field(FiscalInvoice::fromJson(*json::parse(object)), name), expected);
}

void InvoicesTest::editTexts_data()
{
    // Whole numbers lose their decimals, others get at least two, and further decimals are kept
    // instead of rounded: 2.5 gives "2.50", but 1.4567 stays as it is.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 2.0 << "2";
    QTest::newRow("cents") << 2.5 << "2.50";
    QTest::newRow("negative") << -10.0 << "-10";
    QTest::newRow("four decimals kept") << 1.4567 << "1.4567";
    // General number formatting would give 1e-05 here. The edit field needs plain digits.
    QTest::newRow("tiny, no exponent") << 0.00001 << "0.00001";
    QTest::newRow("third decimal") << -0.005 << "-0.005";
}

void InvoicesTest::editTexts()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(invoice_numbers::editText(value), text);
    // Reads the text back and expects the same number, so opening a draft and saving it untouched
    // cannot change an amount. For doubles QCOMPARE allows a tiny relative difference.
    QCOMPARE(invoice_numbers::value(text), value);
}

void InvoicesTest::listAndClients()
{
    const InvoicesRepository repository;
    // items is null here, so the reader has to turn to data. The 7 is no object and is dropped,
    // and the answer's order (2, then 1) is kept without sorting.
    m_fake.on("GET", listPath,
              FakeResponse::json(parsed(R"({"items":null,"data":[{"id":2},7,{"id":1}]})")));
    // Ids 0 and -3 are dropped, which leaves 9, 4 and 5. The tax id comes from dni when it has a
    // value (X2 wins over B3) and otherwise from tax_id (B5). A client without a name is called
    // "Cliente".
    m_fake.on("GET", clientsPath,
              FakeResponse::json(parsed(R"({"items":[{"id":9,"name":"Zeta","tax_id":"B1"},{"id":0,"name":"Cero"},
                  {"id":-3},{"id":4,"name":"Alfa","dni":"X2","tax_id":"B3"},{"id":5,"dni":null,"tax_id":"B5"}]})")));
    const std::vector<FiscalInvoice> invoices = syncWait(repository.list(session()));
    QCOMPARE(invoices.size(), std::size_t(2));
    QCOMPARE(invoices[0].id, qint64(2));
    QCOMPARE(invoices[1].id, qint64(1));
    const std::vector<FiscalClient> clients = syncWait(repository.clients(session()));
    QCOMPARE(clients.size(), std::size_t(3));
    QCOMPARE(clients[0].taxId, QStringLiteral("B1"));
    QCOMPARE(clients[1].taxId, QStringLiteral("X2"));
    QCOMPARE(clients[2].name, QStringLiteral("Cliente"));
    QCOMPARE(clients[2].taxId, QStringLiteral("B5"));

    // Anything but a list is no invoice at all.
    m_fake.on("GET", listPath, FakeResponse::json(parsed(R"({"items":{"id":1}})")));
    QVERIFY(syncWait(repository.list(session())).empty());
}

void InvoicesTest::draftBodies()
{
    InvoiceDraftInput draft;
    draft.description = QStringLiteral("Concepto");
    draft.customerName = QStringLiteral("Acme");
    draft.taxRate = 21;
    // Half past eleven at night in UTC: converting to a zone ahead of UTC would turn 5 March into
    // 6 March. The body has to carry the date's own day.
    draft.issueDate = QDateTime(QDate(2024, 3, 5), QTime(23, 30), Qt::UTC);
    // The last value, 21, equals 2 × 10.5 and is not among the keys that the body sends for a
    // line.
    draft.lines = {{QStringLiteral("Horas"), 2, 10.5, 21}};
    const Json body = InvoicesRepository::draftBody(draft);
    // Comparing the whole text fixes the key order and the number form as well as the values: 21
    // is written as 21.0, and a draft without a client sends client_id 0.
    QCOMPARE(json::dump(body),
             QStringLiteral(R"({"customer_name":"Acme","customer_tax_id":"","client_id":0,"description":"Concepto",)"
                            R"("tax_rate":21.0,"issue_date":"2024-03-05","currency":"EUR",)"
                            R"("lines":[{"description":"Horas","quantity":2.0,"unit_price":10.5}]})"));

    const InvoicesRepository repository;
    m_fake.on("PUT", listPath + "/8", FakeResponse::json(parsed(R"({"data":{"id":8,"status":"draft"}})")));
    // Set only after the first check, so that the same draft covers both the unlinked body above
    // and the linked one below.
    draft.clientId = 4;
    const FiscalInvoice updated =
        syncWait(repository.updateDraft(session(), 8, draft, QStringLiteral("R2"), QStringLiteral("Motivo")));
    QCOMPARE(updated.id, qint64(8));
    const std::vector<RecordedRequest> sent = writes("PUT", listPath + "/8");
    QCOMPARE(sent.size(), std::size_t(1));
    // Collects the keys in the order they were sent. An update carries the keys of draftBody()
    // first, then the two reason keys and the operation id at the end.
    std::vector<std::string> keys;
    for (auto it = sent[0].json->begin(); it != sent[0].json->end(); ++it)
        keys.push_back(it.key());
    QVERIFY(keys
            == std::vector<std::string>({"customer_name", "customer_tax_id", "client_id", "description", "tax_rate",
                                         "issue_date", "currency", "lines", "rectification_reason_code",
                                         "rectification_reason_desc", "client_operation_id"}));
    QCOMPARE(json::integerOf(*sent[0].json, "client_id"), qint64(4));
}

void InvoicesTest::answersWithoutData()
{
    const InvoicesRepository repository;
    // Three ways of answering without an invoice object: an empty list, no data key at all and a
    // null. Each method has to turn its case into an error with its own message.
    m_fake.on("GET", listPath + "/3", FakeResponse::json(parsed(R"({"data":[]})")));
    m_fake.on("POST", listPath, FakeResponse::json(parsed(R"({"ok":true})")));
    m_fake.on("PUT", listPath + "/3", FakeResponse::json(parsed(R"({"data":null})")));
    const auto detail = failureOf<CrmApiException>(repository.detail(session(), 3));
    QVERIFY(detail && detail->kind() == CrmApiErrorKind::invalidResponse);
    QCOMPARE(detail->message(), QStringLiteral("El CRM no devolvió el detalle de la factura."));
    // The empty draft reaches the CRM and the failure comes from the answer, so the repository
    // does not check the content itself. The form does that before saving.
    const auto created = failureOf<CrmApiException>(repository.createDraft(session(), {}, QString()));
    QVERIFY(created);
    QCOMPARE(created->message(), QStringLiteral("El CRM no devolvió el borrador."));
    const auto updated = failureOf<CrmApiException>(repository.updateDraft(session(), 3, {}, {}, {}));
    QVERIFY(updated);
    QCOMPARE(updated->message(), QStringLiteral("El CRM no devolvió el borrador actualizado."));
}

void InvoicesTest::rectificationPostsEmptyBodyThenReadsBack()
{
    const InvoicesRepository repository;
    // The new id is sent as text here, and "31" has to be accepted as 31.
    m_fake.on("POST", listPath + "/5/rectification-draft", FakeResponse::json(parsed(R"({"data":{"id":"31"}})")));
    serveDetail(invoiceJson(31, "R", "", "draft", "Acme", "", "RECTIFICATIVA"));
    // Two requests in a row: the POST yields only an id, and the invoice returned comes from a GET
    // of that id.
    const FiscalInvoice draft = syncWait(repository.createRectificationDraft(session(), 5, QStringLiteral("mob-1")));
    QCOMPARE(draft.id, qint64(31));
    QVERIFY(draft.isRectification());
    const std::vector<RecordedRequest> posted = writes("POST", listPath + "/5/rectification-draft");
    QCOMPARE(posted.size(), std::size_t(1));
    // The body holds nothing but the operation id, and the same value goes out as the
    // Idempotency-Key header. The caller supplies it, which is what makes a repeat with the same
    // key possible.
    QCOMPARE(json::dump(*posted[0].json), QStringLiteral(R"({"client_operation_id":"mob-1"})"));
    QCOMPARE(posted[0].header("Idempotency-Key"), QByteArray("mob-1"));
    QCOMPARE(requests(listPath + "/31"), 1);
}

void InvoicesTest::rectificationWithoutNewId_data()
{
    // None of these answers holds a usable id: it sits outside data, is 0, is a floating number or
    // is inside a list.
    QTest::addColumn<QString>("answer");
    QTest::newRow("no data") << R"({"id":31})";
    QTest::newRow("id 0") << R"({"data":{"id":0}})";
    QTest::newRow("id 31.0") << R"({"data":{"id":31.0}})";
    QTest::newRow("data a list") << R"({"data":[31]})";
}

void InvoicesTest::rectificationWithoutNewId()
{
    QFETCH(QString, answer);
    const InvoicesRepository repository;
    m_fake.on("POST", listPath + "/5/rectification-draft", FakeResponse::json(*json::parse(answer)));
    const auto failure =
        failureOf<CrmApiException>(repository.createRectificationDraft(session(), 5, QStringLiteral("mob-2")));
    QVERIFY(failure && failure->kind() == CrmApiErrorKind::invalidResponse);
    QCOMPARE(failure->message(), QStringLiteral("El CRM no devolvió la rectificativa."));
    // Only the POST was sent. Without a valid id there is no path to read the draft from.
    QCOMPARE(int(m_fake.requests().size()), 1); // no detail request
}

// --- Section and detail sheet

void InvoicesTest::labels_data()
{
    // Upper and lower case are treated alike, queued and sending share a label, and so do both
    // kinds of acceptance and both kinds of failure.
    QTest::addColumn<QString>("fiscal");
    QTest::addColumn<QString>("label");
    QTest::newRow("draft") << "draft" << "Fiscal: pendiente";
    QTest::newRow("ready") << "READY" << "Fiscal: preparado";
    QTest::newRow("queued") << "queued" << "Fiscal: enviando";
    QTest::newRow("sending") << "sending" << "Fiscal: enviando";
    QTest::newRow("accepted") << "accepted" << "Fiscal: aceptada";
    QTest::newRow("warnings") << "accepted_with_warnings" << "Fiscal: aceptada";
    QTest::newRow("rejected") << "rejected" << "Fiscal: requiere revisión";
    QTest::newRow("failed") << "Failed" << "Fiscal: requiere revisión";
    // A status without a label of its own goes to the shared UiText table. The expected text is
    // built with the same call, so the row holds whatever wording the table has.
    QTest::newRow("other") << "cancelled"
                           << QStringLiteral("Fiscal: ")
                                  + UiText::value(QStringLiteral("verifactu_status"), Json("cancelled"));
}

void InvoicesTest::labels()
{
    QFETCH(QString, fiscal);
    QFETCH(QString, label);
    QCOMPARE(invoice_texts::fiscalStatusLabel(fiscal), label);
    // These checks do not depend on the row and simply repeat with each one. A status other than
    // draft or test, such as "paid", reads as "Emitida".
    QCOMPARE(invoice_texts::statusLabel(QStringLiteral("Draft")), QStringLiteral("Borrador"));
    QCOMPARE(invoice_texts::statusLabel(QStringLiteral("TEST")), QStringLiteral("Prueba"));
    QCOMPARE(invoice_texts::statusLabel(QStringLiteral("paid")), QStringLiteral("Emitida"));
    // Late in the evening in UTC, so a shift to a zone ahead would show 06/03/2024 instead.
    QCOMPARE(invoice_texts::dateLabel(QDateTime(QDate(2024, 3, 5), QTime(23, 0), Qt::UTC)), QStringLiteral("05/03/2024"));
    QCOMPARE(invoice_texts::dateLabel(std::nullopt), QStringLiteral("Sin fecha"));
}

void InvoicesTest::filtersAndSearch()
{
    // Combines three special cases in one row: a draft without a number, a failed fiscal status
    // and an empty description.
    Json failedDraft = invoiceJson(4, "B", "", "draft", "Bar El Puente", "failed");
    failedDraft["description"] = "";
    // Each filter below has at least one invoice to find: two issued ones with different fiscal
    // results, a draft, a rectification and a test invoice.
    serveList(Json::array({invoiceJson(1, "A", "17", "issued", "Acme Logística", "accepted"),
                           invoiceJson(2, "A", "18", "issued", "Farmacia Centro", "rejected"), failedDraft,
                           invoiceJson(5, "R", "1", "issued", "Acme Logística", "accepted", "RECTIFICATIVA"),
                           invoiceJson(6, "T", "3", "test", "Talleres Soria")}));
    InvoicesTab *tab = openTab();
    QTRY_VERIFY(tab->snapshot().showsContent());
    QCOMPARE(tab->invoices()->rowCount(), 5);
    const auto row = [tab](int index, int role) { return tab->invoices()->index(index).data(role); };
    QCOMPARE(row(0, InvoiceListModel::TitleRole).toString(), QStringLiteral("A-17 · Acme Logística"));
    QCOMPARE(row(0, InvoiceListModel::SubtitleRole).toString(), QStringLiteral("Emitida · Servicio"));
    QCOMPARE(row(0, InvoiceListModel::AmountRole).toString(), QStringLiteral("121,00 EUR"));
    QCOMPARE(row(0, InvoiceListModel::StatusColorRole).value<QColor>(), status_colors::green());
    QCOMPARE(row(1, InvoiceListModel::StatusColorRole).value<QColor>(), status_colors::red());
    // A failed draft is red (the fiscal issue wins), and without description it has no " · ".
    QCOMPARE(row(2, InvoiceListModel::StatusColorRole).value<QColor>(), status_colors::red());
    QCOMPARE(row(2, InvoiceListModel::SubtitleRole).toString(), QStringLiteral("Borrador"));
    QCOMPARE(row(4, InvoiceListModel::SubtitleRole).toString(), QStringLiteral("Prueba · Servicio"));

    // Cuts each title at its first space, so "A-17 · Acme Logística" becomes "A-17", and joins
    // them to check content and order in one comparison.
    const auto titles = [tab] {
        QStringList shown;
        for (int i = 0; i < tab->invoices()->rowCount(); ++i)
            shown << tab->invoices()->index(i).data(InvoiceListModel::TitleRole).toString().section(' ', 0, 0);
        return shown.join(',');
    };
    // The rejected A-18 and the rectification R-1 are left out although both were issued. The test
    // invoice T-3 is included.
    tab->selectFilter(QStringLiteral("issued"));
    QCOMPARE(titles(), QStringLiteral("A-17,T-3"));
    // Filters overlap: the failed draft B- appears here and under "draft" as well.
    tab->selectFilter(QStringLiteral("issue"));
    QCOMPARE(titles(), QStringLiteral("A-18,B-"));
    tab->selectFilter(QStringLiteral("draft"));
    QCOMPARE(titles(), QStringLiteral("B-"));
    tab->selectFilter(QStringLiteral("rectification"));
    QCOMPARE(titles(), QStringLiteral("R-1"));
    // Back to the full list, so that the searches below are not narrowed by the last filter.
    tab->selectFilter(QStringLiteral("all"));

    // Matches the label without regard to case: "a-1" finds A-17 and A-18 but not R-1. The next
    // search shows that the customer name is matched too.
    tab->setSearchText(QStringLiteral("a-1"));
    QCOMPARE(titles(), QStringLiteral("A-17,A-18"));
    tab->setSearchText(QStringLiteral("FARMACIA"));
    QCOMPARE(titles(), QStringLiteral("A-18"));
    // Blanks only count as no search, so the five rows come back.
    tab->setSearchText(QStringLiteral("   "));
    QCOMPARE(tab->invoices()->rowCount(), 5);
    // Filter and search apply together. Clearing the search afterwards leaves the filter in place,
    // which gives A-17 and T-3 again.
    tab->selectFilter(QStringLiteral("issued"));
    tab->setSearchText(QStringLiteral("soria"));
    QCOMPARE(titles(), QStringLiteral("T-3"));
    tab->clearSearch();
    QCOMPARE(tab->searchText(), QString());
    QCOMPARE(titles(), QStringLiteral("A-17,T-3"));

    // Search and filter survive a reload.
    syncWait(tab->reload());
    QCOMPARE(tab->filterKey(), QStringLiteral("issued"));
    QCOMPARE(titles(), QStringLiteral("A-17,T-3"));
}

void InvoicesTest::emptyStates()
{
    Json twelve = Json::array();
    // The text from std::to_string() lives until the call ends, and by then invoiceJson() has
    // copied it into the JSON.
    for (int i = 1; i <= 12; ++i)
        twelve.push_back(invoiceJson(i, "A", std::to_string(i).c_str(), "issued", "Acme"));
    serveList(twelve);
    InvoicesTab *tab = openTab();
    QTRY_VERIFY(tab->snapshot().showsContent());
    // The list has rows but none match, so the empty state has to speak of the search and not of
    // missing invoices.
    tab->setSearchText(QStringLiteral("zzz"));
    QVERIFY(tab->empty());
    QCOMPARE(tab->emptyTitle(), QStringLiteral("Sin resultados"));
    QCOMPARE(tab->emptyMessage(), QStringLiteral("Prueba con otro filtro o término de búsqueda."));

    // The search text "zzz" is still set during this reload. With no invoices at all, the message
    // about an empty list has to win over the one about the search.
    serveList(Json::array());
    syncWait(tab->reload());
    QVERIFY(tab->empty());
    QCOMPARE(tab->emptyTitle(), QStringLiteral("Aún no hay facturas"));
    QCOMPARE(tab->emptyMessage(), QStringLiteral("Los nuevos documentos aparecerán aquí."));
}

void InvoicesTest::listFailureAndRetry()
{
    m_fake.on("GET", listPath, FakeResponse::json({{"message", "Error interno"}}, 500));
    InvoicesTab *tab = openTab();
    QTRY_VERIFY(tab->snapshot().showsError());
    // Checks the fixed text that the tab declares for failures. The snapshot above only tells that
    // an error is shown.
    QCOMPARE(InvoicesTab::labels().failure, QStringLiteral("No se pudieron cargar las facturas."));
    // The good answer has to be in place before retry(), which starts the request without waiting
    // for it.
    serveList(Json::array({invoiceJson(1, "A", "1", "issued", "Acme")}));
    tab->retry();
    QTRY_VERIFY(tab->snapshot().showsContent());
    QCOMPARE(tab->invoices()->rowCount(), 1);
}

void InvoicesTest::detailOfKinds_data()
{
    // An empty action means that the sheet offers none. An empty reasonField means that the reason
    // row must be missing, not merely blank.
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("reasonField");
    QTest::newRow("draft") << "draft" << "FACTURA" << "" << "Borrador" << "Editar borrador" << "";
    QTest::newRow("issued") << "issued" << "FACTURA" << "" << "Emitida" << "Crear rectificativa R4" << "";
    QTest::newRow("test") << "test" << "FACTURA" << "" << "Emitida" << "Crear rectificativa R4" << "";
    // A rectification without a code is labelled R4 and cannot be corrected again. Its description
    // "Motivo" is sent, but without a code the reason row stays hidden.
    QTest::newRow("rectification without code")
        << "issued" << "RECTIFICATIVA" << "" << "Rectificativa R4" << "" << "";
    QTest::newRow("rectification draft") << "draft" << "RECTIFICATIVA" << "R2" << "Rectificativa R2"
                                         << "Editar borrador" << "R2 · Motivo";
}

void InvoicesTest::detailOfKinds()
{
    QFETCH(QString, status);
    QFETCH(QString, type);
    QFETCH(QString, reason);
    QFETCH(QString, kind);
    QFETCH(QString, action);
    QFETCH(QString, reasonField);
    // The byte arrays made by toUtf8() last until the end of this statement, long enough for
    // invoiceJson() to copy the texts.
    Json invoice = invoiceJson(7, "A", "7", status.toUtf8().constData(), "Acme", "accepted", type.toUtf8().constData());
    invoice["customer_tax_id"] = "B123";
    invoice["rectification_reason_code"] = json::ss(reason);
    invoice["rectification_reason_desc"] = "Motivo";
    serveList(Json::array({invoice}));
    serveDetail(invoice);
    // Needed by the draft rows: their action opens the form, which loads the clients.
    m_fake.on("GET", clientsPath, FakeResponse::json({{"items", Json::array()}}));
    InvoicesTab *tab = openTab();
    QTRY_VERIFY(tab->snapshot().showsContent());
    InvoiceDetailSheet *sheet = openDetail(tab, 0);
    QVERIFY(sheet && sheet->snapshot().showsContent());
    QCOMPARE(sheet->heading(), QStringLiteral("A-7"));
    QCOMPARE(sheet->kindLabel(), kind);
    QCOMPARE(sheet->fiscalLabel(), QStringLiteral("Fiscal: aceptada"));
    QCOMPARE(sheet->actionLabel(), action);
    QStringList fields;
    QString shownReason;
    for (const QVariant &row : sheet->fields()) {
        const QVariantMap map = row.toMap();
        fields << map.value("label").toString();
        if (map.value("label") == QStringLiteral("Motivo de rectificación"))
            shownReason = map.value("value").toString();
    }
    // Labels are compared as one joined text, so a missing, extra or misplaced row fails. The
    // reason belongs between the concept and the date.
    const QString expectedFields = reasonField.isEmpty() ? QStringLiteral("Cliente,NIF/CIF,Concepto,Fecha")
                                                         : QStringLiteral("Cliente,NIF/CIF,Concepto,Motivo de rectificación,Fecha");
    QCOMPARE(fields.join(','), expectedFields);
    QCOMPARE(shownReason, reasonField);
    // The quantity is written with two decimals and a point, while the money uses a comma: 2.00 ×
    // 50,00.
    QCOMPARE(sheet->lines()->index(0).data(InvoiceLineListModel::SubtitleRole).toString(),
             QStringLiteral("2.00 × 50,00 EUR"));
    QCOMPARE(sheet->lines()->index(0).data(InvoiceLineListModel::TotalRole).toString(), QStringLiteral("100,00 EUR"));
    QCOMPARE(sheet->subtotal(), QStringLiteral("100,00 EUR"));
    QCOMPARE(sheet->tax(), QStringLiteral("21,00 EUR"));
    QCOMPARE(sheet->total(), QStringLiteral("121,00 EUR"));

    // Only draft rows go further. The action of an issued invoice opens a dialog, which the
    // rectification tests cover.
    if (action == QLatin1String("Editar borrador")) {
        sheet->runAction();
        // Checked right after runAction() without running the event loop, so the label and the
        // busy flag have to change before the call returns.
        QCOMPARE(sheet->actionLabel(), QStringLiteral("Abriendo..."));
        QVERIFY(sheet->busy());
        auto *form = qobject_cast<InvoiceDraftForm *>(m_app->sheets->topModel());
        QVERIFY(form);
        QCOMPARE(form->rectification(), type == QLatin1String("RECTIFICATIVA"));
        // Dismissing the form without saving has to release the sheet: it is no longer busy and
        // offers the same action again.
        m_app->sheets->dismiss();
        QTRY_VERIFY(!sheet->busy());
        QCOMPARE(sheet->actionLabel(), action);
    }
}

void InvoicesTest::detailFailureRetries()
{
    const Json invoice = invoiceJson(7, "A", "7", "issued", "Acme");
    serveList(Json::array({invoice}));
    // Two answers in order: the first GET is refused with 403 and the GET made by retry() gets the
    // invoice.
    m_fake.on("GET", listPath + "/7",
              {FakeResponse::json({{"message", "Sin permiso"}}, 403), FakeResponse::json({{"data", invoice}})});
    InvoicesTab *tab = openTab();
    QTRY_VERIFY(tab->snapshot().showsContent());
    InvoiceDetailSheet *sheet = openDetail(tab, 0);
    QVERIFY(sheet && sheet->snapshot().showsError());
    sheet->retry();
    QTRY_VERIFY(sheet->snapshot().showsContent());
    QCOMPARE(sheet->heading(), QStringLiteral("A-7"));
}

void InvoicesTest::noRightNoActions()
{
    // A draft, for which a user with the right would be offered editing. The empty action below is
    // thus due to the missing right and not to the kind of invoice.
    const Json invoice = invoiceJson(7, "A", "7", "draft", "Acme");
    serveList(Json::array({invoice}));
    serveDetail(invoice);
    InvoicesTab *tab = openTab(false);
    QTRY_VERIFY(tab->snapshot().showsContent());
    QVERIFY(!tab->canWrite());
    // Without the right, create() must do nothing, not even open an empty form.
    tab->create();
    QCOMPARE(m_app->sheets->depth(), 0);
    InvoiceDetailSheet *sheet = openDetail(tab, 0);
    QVERIFY(sheet && sheet->snapshot().showsContent());
    QCOMPARE(sheet->action(), QString());
    // The shell turns the right on in place.
    m_app->sheets->closeAll();
    // The spy has to exist before the argument changes, or it would miss the signal. The count is
    // read without waiting, so the signal has to be sent during setArguments().
    QSignalSpy rights(tab, &InvoicesTab::rightsChanged);
    m_link->setArguments({{QStringLiteral("canWrite"), true}});
    QCOMPARE(rights.count(), 1);
    QVERIFY(tab->canWrite());
}

void InvoicesTest::closingDetailReloads()
{
    const Json invoice = invoiceJson(7, "A", "7", "issued", "Acme");
    serveList(Json::array({invoice}));
    serveDetail(invoice);
    InvoicesTab *tab = openTab();
    QTRY_VERIFY(tab->snapshot().showsContent());
    QVERIFY(openDetail(tab, 0));
    // Opening the detail asks for another path, so the list has been loaded just once so far.
    QCOMPARE(requests(listPath), 1);
    m_app->sheets->dismiss(); // a drag down
    // The second request comes after a plain dismissal. The list reloads even though nothing was
    // changed in the sheet.
    QTRY_COMPARE(requests(listPath), 2);
}

void InvoicesTest::cancelledRectificationSendsNothing()
{
    const Json invoice = invoiceJson(7, "A", "7", "issued", "Acme");
    serveList(Json::array({invoice}));
    serveDetail(invoice);
    InvoicesTab *tab = openTab();
    QTRY_VERIFY(tab->snapshot().showsContent());
    InvoiceDetailSheet *sheet = openDetail(tab, 0);
    QVERIFY(sheet);
    sheet->runAction();
    // The action of an issued invoice asks first. No POST may go out until the dialog is
    // confirmed.
    QCOMPARE(m_app->dialogs->depth(), 1);
    auto *dialog = qobject_cast<InvoiceRectificationDialog *>(m_app->dialogs->topModel());
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("Crear rectificativa"));
    dialog->cancel();
    // Waits for the sheet's task to end before looking for a POST. Checked earlier, the empty
    // result would prove nothing, as a request might still follow.
    QTRY_COMPARE(sheet->tasks()->running(), 0);
    QVERIFY(writes("POST", listPath + "/7/rectification-draft").empty());
    QCOMPARE(m_app->sheets->depth(), 1);
    QVERIFY(!sheet->busy());
}

void InvoicesTest::rectificationCreatesAndCloses()
{
    const Json invoice = invoiceJson(7, "A", "7", "issued", "Acme");
    serveList(Json::array({invoice}));
    serveDetail(invoice);
    // The delay of 100 ms keeps the creation under way long enough for the test to see
    // "Creando...". An immediate answer could finish it between two polls.
    m_fake.on("POST", listPath + "/7/rectification-draft",
              FakeResponse::json(parsed(R"({"data":{"id":40}})")).afterHeaders(100ms));
    serveDetail(invoiceJson(40, "R", "", "draft", "Acme", "", "RECTIFICATIVA"));
    InvoicesTab *tab = openTab();
    QTRY_VERIFY(tab->snapshot().showsContent());
    InvoiceDetailSheet *sheet = openDetail(tab, 0);
    QVERIFY(sheet);
    sheet->runAction();
    qobject_cast<InvoiceRectificationDialog *>(m_app->dialogs->topModel())->confirm();
    QTRY_VERIFY(sheet->creating());
    QCOMPARE(sheet->actionLabel(), QStringLiteral("Creando..."));
    // On success the sheet closes itself and the notice is shown after that. The list is then
    // loaded a second time, and draft 40 is read exactly once.
    QTRY_COMPARE(m_app->sheets->depth(), 0);
    QCOMPARE(takeSnack(), QStringLiteral("Borrador rectificativo creado."));
    QTRY_COMPARE(requests(listPath), 2);
    QCOMPARE(requests(listPath + "/40"), 1);
}

void InvoicesTest::rectificationFailureShowsItsOwnText()
{
    const Json invoice = invoiceJson(7, "A", "7", "issued", "Acme");
    serveList(Json::array({invoice}));
    serveDetail(invoice);
    // A conflict with a message from the CRM. For this action the common 409 text about reloading
    // the record would mislead the user.
    m_fake.on("POST", listPath + "/7/rectification-draft",
              FakeResponse::json({{"message", "Ya existe una rectificativa de esta factura."}}, 409));
    InvoicesTab *tab = openTab();
    QTRY_VERIFY(tab->snapshot().showsContent());
    InvoiceDetailSheet *sheet = openDetail(tab, 0);
    QVERIFY(sheet);
    sheet->runAction();
    qobject_cast<InvoiceRectificationDialog *>(m_app->dialogs->topModel())->confirm();
    QTRY_VERIFY(!m_app->messenger->text().isEmpty());
    // Read without waiting: once the message is visible, the creating state must already be over.
    // The sheet stays open for another attempt.
    QVERIFY(!sheet->creating());
    QCOMPARE(m_app->sheets->depth(), 1);
    const QString shown = takeSnack();
    // saveFailureKeepsForm() expects these words for a 409 on saving a draft. Here only their
    // absence is fixed, not the exact wording.
    QVERIFY2(!shown.contains(QStringLiteral("Recarga la ficha")), qPrintable(shown));
    QVERIFY(!shown.isEmpty());
}

void InvoicesTest::retriedRectificationKeepsItsKey()
{
    const Json invoice = invoiceJson(7, "A", "7", "issued", "Acme");
    serveList(Json::array({invoice}));
    serveDetail(invoice);
    // The draft is made, but reading it back fails: pressing again must not make a second one.
    m_fake.on("POST", listPath + "/7/rectification-draft", FakeResponse::json(parsed(R"({"data":{"id":40}})")));
    // Reading draft 40 is refused the first time and works the second time, while the POST
    // succeeds both times.
    m_fake.on("GET", listPath + "/40",
              {FakeResponse::json({{"message", "Sin permiso"}}, 403),
               FakeResponse::json({{"data", invoiceJson(40, "R", "", "draft", "Acme", "", "RECTIFICATIVA")}})});
    InvoicesTab *tab = openTab();
    QTRY_VERIFY(tab->snapshot().showsContent());
    InvoiceDetailSheet *sheet = openDetail(tab, 0);
    QVERIFY(sheet);
    sheet->runAction();
    qobject_cast<InvoiceRectificationDialog *>(m_app->dialogs->topModel())->confirm();
    QTRY_VERIFY(!m_app->messenger->text().isEmpty());
    // Clears the first failure's message, so it cannot be taken for one from the second attempt.
    takeSnack();
    QCOMPARE(m_app->sheets->depth(), 1);
    sheet->runAction();
    QTRY_COMPARE(m_app->dialogs->depth(), 1);
    qobject_cast<InvoiceRectificationDialog *>(m_app->dialogs->topModel())->confirm();
    QTRY_COMPARE(m_app->sheets->depth(), 0);
    QCOMPARE(m_app->sheets->depth(), 0);
    const std::vector<RecordedRequest> posted = writes("POST", listPath + "/7/rectification-draft");
    QCOMPARE(posted.size(), std::size_t(2));
    // Two missing headers would compare as equal below, so the key is first shown to exist.
    QVERIFY(!posted[0].header("Idempotency-Key").isEmpty());
    // Both attempts carry one key, so a CRM that honours it can treat the second POST as a repeat
    // of the first and not as a new draft. The body's operation id has to match as well.
    QCOMPARE(posted[1].header("Idempotency-Key"), posted[0].header("Idempotency-Key"));
    QCOMPARE(json::textOf(*posted[1].json, "client_operation_id"),
             QString::fromUtf8(posted[0].header("Idempotency-Key")));
}

void InvoicesTest::editedDraftShownWithoutRequest()
{
    const Json invoice = invoiceJson(7, "A", "", "draft", "Acme");
    serveList(Json::array({invoice}));
    serveDetail(invoice);
    m_fake.on("GET", clientsPath, FakeResponse::json({{"items", Json::array()}}));
    // Differs from the listed invoice only in the customer name, which marks the data as coming
    // from the answer to the PUT.
    Json saved = invoice;
    saved["customer_name"] = "Acme Logística";
    m_fake.on("PUT", listPath + "/7", FakeResponse::json({{"data", saved}}));
    InvoicesTab *tab = openTab();
    QTRY_VERIFY(tab->snapshot().showsContent());
    InvoiceDetailSheet *sheet = openDetail(tab, 0);
    QVERIFY(sheet);
    sheet->runAction();
    auto *form = qobject_cast<InvoiceDraftForm *>(m_app->sheets->topModel());
    QVERIFY(form);
    // The clients have to be loaded before saving, so that the save starts from a settled form.
    QTRY_COMPARE(form->clientState(), QStringLiteral("loaded"));
    syncWait(form->save());
    QTRY_VERIFY(!sheet->busy());
    QCOMPARE(m_app->sheets->depth(), 1);
    // The form was not edited and still holds "Acme". The new name can only come from the saved
    // invoice that the form hands back to the sheet.
    QCOMPARE(sheet->fields().first().toMap().value("value").toString(), QStringLiteral("Acme Logística"));
    QCOMPARE(requests(listPath + "/7"), 2); // the first GET and the PUT
}

void InvoicesTest::newDraftReloadsOnlyWhenSaved()
{
    serveList(Json::array());
    m_fake.on("GET", clientsPath, FakeResponse::json({{"items", Json::array()}}));
    m_fake.on("POST", listPath, FakeResponse::json(parsed(R"({"data":{"id":50,"status":"draft"}})")));
    InvoicesTab *tab = openTab();
    QTRY_VERIFY(tab->snapshot().showsContent());
    tab->create();
    auto *form = qobject_cast<InvoiceDraftForm *>(m_app->sheets->topModel());
    QVERIFY(form);
    // A form closed without saving has changed nothing, so the list must not be loaded again.
    m_app->sheets->dismiss();
    // The tab's task has to end first, since a reload would be sent from it and the count below
    // could miss it.
    QTRY_COMPARE(tab->tasks()->running(), 0);
    QCOMPARE(requests(listPath), 1);

    tab->create();
    // The second create() makes a new form, so the pointer has to be fetched again. The first form
    // was dismissed.
    form = qobject_cast<InvoiceDraftForm *>(m_app->sheets->topModel());
    QVERIFY(form);
    // Customer, concept and one line with an amount are the least that the form accepts. With
    // less, the save would be refused and send nothing.
    form->customerName()->edit(QStringLiteral("Acme"));
    form->conceptField()->edit(QStringLiteral("Horas"));
    setLine(form, 0, QStringLiteral("Hora"), QStringLiteral("1"), QStringLiteral("40"));
    syncWait(form->save());
    QTRY_COMPARE(tab->tasks()->running(), 0);
    QCOMPARE(m_app->sheets->depth(), 0);
    QCOMPARE(requests(listPath), 3); // GET, POST, GET
}

// --- Draft form

void InvoicesTest::estimateAndNewDraftBody()
{
    // Registered before openForm(), which does not return until the client request has been
    // answered.
    m_fake.on("GET", clientsPath, FakeResponse::json({{"items", Json::array()}}));
    m_fake.on("POST", listPath, FakeResponse::json(parsed(R"({"data":{"id":50,"status":"draft"}})")));
    InvoiceDraftForm *form = openForm(std::nullopt);
    QVERIFY(form);
    QCOMPARE(form->heading(), QStringLiteral("Nuevo borrador de factura"));
    QVERIFY(!form->rectification());
    // A new draft starts with 21 %, one line, quantity 1 and the current day. The expected day is
    // fixed, so the form must not take it from the machine's clock.
    QCOMPARE(form->taxRate()->text(), QStringLiteral("21"));
    QCOMPARE(form->lineCount(), 1);
    QCOMPARE(form->lineAt(0)->quantity()->text(), QStringLiteral("1"));
    QCOMPARE(form->dateLabel(), QStringLiteral("16/12/2026"));
    // Base 1 × 100, total 100 plus 21 % of tax, so 121. Typing alone has to update both.
    setLine(form, 0, QStringLiteral(" Hora "), QStringLiteral("1"), QStringLiteral("100"));
    QCOMPARE(form->baseText(), QStringLiteral("100,00 EUR"));
    QCOMPARE(form->totalText(), QStringLiteral("121,00 EUR"));
    form->addLine();
    // "10,5" is read with a decimal comma: 100 + 2 × 10.5 makes a base of 121, which only happens
    // to equal the earlier total.
    setLine(form, 1, QStringLiteral("Material"), QStringLiteral("2"), QStringLiteral("10,5"));
    QCOMPARE(form->baseText(), QStringLiteral("121,00 EUR"));
    // Removes the first line, so the base falls to the 21 of the second one, now at row 0.
    form->removeLine(0);
    QCOMPARE(form->lineCount(), 1);
    QCOMPARE(form->baseText(), QStringLiteral("21,00 EUR"));
    form->removeLine(0); // the last line stays
    QCOMPARE(form->lineCount(), 1);
    QVERIFY(!form->lines()->index(0).data(InvoiceDraftLineListModel::RemovableRole).toBool());

    // The surrounding spaces are there to be trimmed: the body below has plain "Acme".
    form->customerName()->edit(QStringLiteral("  Acme  "));
    form->conceptField()->edit(QStringLiteral("Horas"));
    syncWait(form->save());
    // Set by showForm() once the form closes itself after the save. The next check looks at the
    // inner value, as a dismissed form would also set the outer one.
    QTRY_VERIFY(m_formResult.has_value());
    QVERIFY(m_formResult->has_value());
    QCOMPARE((*m_formResult)->id, qint64(50));
    const std::vector<RecordedRequest> posted = writes("POST", listPath);
    QCOMPARE(posted.size(), std::size_t(1));
    // The operation id differs from run to run, so the text is cut before it. That is why the
    // expected body lacks its closing brace.
    QCOMPARE(json::dump(*posted[0].json).section(R"(,"client_operation_id")", 0, 0),
             QStringLiteral(R"({"customer_name":"Acme","customer_tax_id":"","client_id":0,"description":"Horas",)"
                            R"("tax_rate":21.0,"issue_date":"2026-12-16","currency":"EUR",)"
                            R"("lines":[{"description":"Material","quantity":2.0,"unit_price":10.5}])"));
}

void InvoicesTest::validation_data()
{
    // One table covers ordinary drafts and rectifications, since their rules for prices differ.
    // The number of prices sets the number of lines.
    QTest::addColumn<bool>("rectification");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QStringList>("prices"); // one line each, quantity 1
    QTest::addColumn<QString>("message");    // empty: saved
    const QString lines = QStringLiteral("Completa correctamente todas las líneas.");
    const QString data = QStringLiteral("Indica cliente, concepto y al menos una línea con importe.");
    // The customer is missing as well, but the message speaks of the lines: lines are checked
    // before the rest.
    QTest::newRow("empty form: lines first") << false << "" << "21" << QStringList{""} << lines;
    QTest::newRow("no customer") << false << "" << "21" << QStringList{"10"} << data;
    // The rate may run from 0 to 100 with both ends allowed, so 100.5 and -1 are refused. "nan" is
    // read as 0 and passes.
    QTest::newRow("rate 100") << false << "Acme" << "100" << QStringList{"10"} << "";
    QTest::newRow("rate 100.5") << false << "Acme" << "100.5" << QStringList{"10"} << data;
    QTest::newRow("rate -1") << false << "Acme" << "-1" << QStringList{"10"} << data;
    QTest::newRow("rate nan counts 0") << false << "Acme" << "nan" << QStringList{"10"} << "";
    // The line itself is allowed at price 0, but the subtotal has to be above 0. With a second
    // line of 5 the same zero line is accepted.
    QTest::newRow("price 0 line, subtotal 0") << false << "Acme" << "21" << QStringList{"0"} << data;
    QTest::newRow("price 0 beside another") << false << "Acme" << "21" << QStringList{"0", "5"} << "";
    // An ordinary line cannot be negative. The rectification rows below allow it, as they state
    // differences.
    QTest::newRow("negative price") << false << "Acme" << "21" << QStringList{"-5"} << lines;
    // Not zero, yet so small that the line is refused like one at 0. A price of -0.02, three rows
    // further down, is accepted.
    QTest::newRow("rect -0.00005") << true << "Acme" << "21" << QStringList{"-0.00005"} << lines;
    QTest::newRow("rect -5") << true << "Acme" << "21" << QStringList{"-5"} << "";
    // Each line is valid, but they add up to 0 and a rectification has to change something. The
    // next row leaves 0.01 and is saved.
    QTest::newRow("rect +5 -5") << true << "Acme" << "21" << QStringList{"5", "-5"} << data;
    QTest::newRow("rect -0.02 +0.03") << true << "Acme" << "21" << QStringList{"-0,02", "0.03"} << "";
    QTest::newRow("rect zero") << true << "Acme" << "21" << QStringList{"0"} << lines;
}

void InvoicesTest::validation()
{
    QFETCH(bool, rectification);
    QFETCH(QString, customer);
    QFETCH(QString, rate);
    QFETCH(QStringList, prices);
    QFETCH(QString, message);
    m_fake.on("GET", clientsPath, FakeResponse::json({{"items", Json::array()}}));
    m_fake.on("POST", listPath, FakeResponse::json(parsed(R"({"data":{"id":50}})")));
    m_fake.on("PUT", listPath + "/9", FakeResponse::json(parsed(R"({"data":{"id":9}})")));
    std::optional<FiscalInvoice> edited;
    // A new draft is not a rectification, so these rows edit invoice 9 and are saved with PUT
    // instead of POST.
    if (rectification) {
        edited = FiscalInvoice::fromJson(parsed(R"({"id":9,"status":"draft","document_type":"RECTIFICATIVA",
            "customer_name":"","description":"","lines":[]})"));
    }
    InvoiceDraftForm *form = openForm(edited);
    QVERIFY(form);
    QCOMPARE(form->rectification(), rectification);
    form->customerName()->edit(customer);
    form->conceptField()->edit(QStringLiteral("Concepto"));
    form->taxRate()->edit(rate);
    // The form already has one line, even for the invoice with an empty list, so addLine() is only
    // needed from the second price on.
    for (int i = 0; i < prices.size(); ++i) {
        if (i > 0)
            form->addLine();
        // A blank price stands for an untouched line and leaves the description blank too.
        setLine(form, i, prices[i].isEmpty() ? QString() : QStringLiteral("Línea"), QStringLiteral("1"), prices[i]);
    }
    syncWait(form->save());
    // Rows that save have an empty message, so this also shows that a successful save raises no
    // notice here.
    QCOMPARE(takeSnack(), message);
    const std::vector<RecordedRequest> sent =
        rectification ? writes("PUT", listPath + "/9") : writes("POST", listPath);
    // A refused draft must not reach the CRM at all, and an accepted one is sent exactly once.
    QCOMPARE(sent.size(), std::size_t(message.isEmpty() ? 1 : 0));
    if (!sent.empty()) {
        const Json *taxRate = json::member(*sent[0].json, "tax_rate");
        // The rate has to be sent as a number and not as the typed text. For "nan" that number is
        // 0.
        QVERIFY(taxRate && taxRate->is_number());
        QCOMPARE(taxRate->get<double>(), invoice_numbers::value(rate));
    }
}

void InvoicesTest::editingStartsFromInvoice_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("code");
    // The rate is worked out from the amounts: 42 of 200 is 21 %. With a subtotal of 0 there is
    // nothing to divide by, so the next row falls back to 21.
    QTest::newRow("21 %") << R"({"subtotal_amount":200,"tax_amount":42})" << "21.00" << "R4";
    QTest::newRow("no subtotal") << R"({"subtotal_amount":0,"tax_amount":5})" << "21.00" << "R4";
    // "50,00" is read with a decimal comma, and 5 of 50 gives 10 %.
    QTest::newRow("10 %") << R"({"subtotal_amount":"50,00","tax_amount":5})" << "10.00" << "R4";
    // A code that the form does not accept, or none at all, becomes R4. R2 in the last row is
    // kept, and there the corrected invoice's id alone makes it a rectification.
    QTest::newRow("R7") << R"({"document_type":"RECTIFICATIVA","rectification_reason_code":"R7"})" << "21.00" << "R4";
    QTest::newRow("empty code") << R"({"document_type":"RECTIFICATIVA"})" << "21.00" << "R4";
    QTest::newRow("R2") << R"({"corrects_invoice_id":3,"rectification_reason_code":"R2"})" << "21.00" << "R2";
}

void InvoicesTest::editingStartsFromInvoice()
{
    QFETCH(QString, object);
    QFETCH(QString, rate);
    QFETCH(QString, code);
    m_fake.on("GET", clientsPath, FakeResponse::json({{"items", Json::array()}}));
    InvoiceDraftForm *form = openForm(FiscalInvoice::fromJson(*json::parse(object)));
    QVERIFY(form);
    QCOMPARE(form->heading(), QStringLiteral("Editar borrador de factura"));
    QCOMPARE(form->taxRate()->text(), rate);
    QCOMPARE(form->reasonCode()->value(), code);
    // None of the rows has lines, yet the form still opens with one to fill in.
    QCOMPARE(form->lineCount(), 1);
    QCOMPARE(form->priceLabel(),
             form->rectification() ? QStringLiteral("Diferencia unitaria") : QStringLiteral("Precio unitario"));
}

void InvoicesTest::unchangedSaveKeepsDecimals()
{
    m_fake.on("GET", clientsPath, FakeResponse::json({{"items", Json::array()}}));
    m_fake.on("PUT", listPath + "/9", FakeResponse::json(parsed(R"({"data":{"id":9}})")));
    // Values chosen to suffer from careless rounding: a quantity with four decimals, a price sent
    // as text and a tax that is not an exact 21 %.
    const FiscalInvoice invoice = FiscalInvoice::fromJson(parsed(R"({"id":9,"status":"draft","customer_name":"Acme",
        "description":"Pieza","subtotal_amount":14.57,"tax_amount":3.06,"issue_date":"2019-06-30T00:00:00Z",
        "lines":[{"description":"Pieza","quantity":1.4567,"unit_price":"10,00"},{"description":"B","quantity":2.5,"unit_price":-3}]})"));
    InvoiceDraftForm *form = openForm(invoice);
    QVERIFY(form);
    QCOMPARE(form->lineAt(0)->quantity()->text(), QStringLiteral("1.4567"));
    QCOMPARE(form->lineAt(0)->price()->text(), QStringLiteral("10"));
    QCOMPARE(form->lineAt(1)->quantity()->text(), QStringLiteral("2.50"));
    // 3.06 of 14.57 is about 21.002 %, shown with two decimals.
    QCOMPARE(form->taxRate()->text(), QStringLiteral("21.00"));
    // A date before the picker's range opens it on its first day.
    QCOMPARE(form->pickerDay(), QDate(2020, 1, 1));
    // A price of -3 would be refused in an ordinary draft, so it is changed to let the save
    // through. The first line stays untouched.
    form->lineAt(1)->price()->edit(QStringLiteral("3"));
    syncWait(form->save());
    const std::vector<RecordedRequest> sent = writes("PUT", listPath + "/9");
    QCOMPARE(sent.size(), std::size_t(1));
    const Json &body = *sent[0].json;
    // The quantity must arrive as 1.4567, not as the rounded 1.46.
    QCOMPARE(json::text(body["lines"][0]["quantity"]), QStringLiteral("1.4567"));
    // The invoice keeps its own date. The day on which the picker opens is only a starting point
    // and must not be saved unless chosen.
    QCOMPARE(json::textOf(body, "issue_date"), QStringLiteral("2019-06-30"));
    // An ordinary draft has no reason, so the R4 that the form preselects must not be sent.
    QCOMPARE(json::textOf(body, "rectification_reason_code"), QString());
    QCOMPARE(json::textOf(body, "rectification_reason_desc"), QString());
}

void InvoicesTest::clientPicker()
{
    m_fake.on("GET", clientsPath,
              FakeResponse::json(parsed(R"({"items":[{"id":1,"name":"Talleres Soria","dni":"B42"},
                  {"id":2,"name":"Acme"},{"id":0,"name":"Cero"}]})")));
    m_fake.on("PUT", listPath + "/9", FakeResponse::json(parsed(R"({"data":{"id":9}})")));
    // Linked to client 77, which the served list lacks, and with its own name and tax id to see
    // what a choice overwrites.
    const FiscalInvoice invoice = FiscalInvoice::fromJson(parsed(R"({"id":9,"status":"draft","client_id":77,
        "customer_name":"Otro","customer_tax_id":"X1","description":"Pieza",
        "lines":[{"description":"Pieza","quantity":1,"unit_price":10}]})"));
    InvoiceDraftForm *form = openForm(invoice);
    QVERIFY(form);
    QCOMPARE(form->clientState(), QStringLiteral("loaded"));
    QStringList labels;
    for (const ChoiceOption &option : form->clientPicker()->options())
        labels << option.label;
    // The entry for no link comes first, so client rows start at 1. A client without a tax id
    // shows only its name, and id 0 is not offered.
    QCOMPARE(labels.join('|'), QStringLiteral("Sin vincular|Talleres Soria · B42|Acme"));
    // Client 77 is not listed: "Sin vincular" is shown, the link stays.
    QCOMPARE(form->clientPicker()->currentIndex(), 0);
    QCOMPARE(form->linkedClientId(), std::optional<qint64>(77));

    form->clientPicker()->choose(2); // Acme: no tax id, so the typed one stays
    QCOMPARE(form->customerName()->text(), QStringLiteral("Acme"));
    QCOMPARE(form->customerTaxId()->text(), QStringLiteral("X1"));
    form->clientPicker()->choose(1);
    QCOMPARE(form->customerTaxId()->text(), QStringLiteral("B42"));
    QCOMPARE(form->linkedClientId(), std::optional<qint64>(1));
    // Removing the link clears only the client id. The name filled in by the earlier choice stays
    // as ordinary text.
    form->clientPicker()->choose(0);
    QVERIFY(!form->linkedClientId());
    QCOMPARE(form->customerName()->text(), QStringLiteral("Talleres Soria"));
    form->clientPicker()->choose(1);
    syncWait(form->save());
    const std::vector<RecordedRequest> sent = writes("PUT", listPath + "/9");
    QCOMPARE(sent.size(), std::size_t(1));
    // The last choice, client 1, replaces the original 77 in the saved body.
    QCOMPARE(json::integerOf(*sent[0].json, "client_id"), qint64(1));
}

void InvoicesTest::clientLoadFailureKeepsLink()
{
    m_fake.on("GET", clientsPath, FakeResponse::json({{"message", "Sin permiso"}}, 403));
    m_fake.on("PUT", listPath + "/9", FakeResponse::json(parsed(R"({"data":{"id":9}})")));
    const FiscalInvoice invoice = FiscalInvoice::fromJson(parsed(R"({"id":9,"status":"draft","client_id":77,
        "customer_name":"Otro","description":"Pieza","lines":[{"description":"Pieza","quantity":1,"unit_price":10}]})"));
    InvoiceDraftForm *form = openForm(invoice);
    QVERIFY(form);
    // openForm() returns here because the load has ended, although in failure.
    QCOMPARE(form->clientState(), QStringLiteral("failed"));
    // A missing client list must not block saving. The body still carries 77, as sending 0 would
    // drop a link that the user never touched.
    syncWait(form->save());
    const std::vector<RecordedRequest> sent = writes("PUT", listPath + "/9");
    QCOMPARE(sent.size(), std::size_t(1));
    QCOMPARE(json::integerOf(*sent[0].json, "client_id"), qint64(77));
    QCOMPARE(requests(clientsPath), 1); // not retried
}

void InvoicesTest::longReasonRefused()
{
    m_fake.on("GET", clientsPath, FakeResponse::json({{"items", Json::array()}}));
    Json object = parsed(R"({"id":9,"status":"draft","document_type":"RECTIFICATIVA","customer_name":"Acme",
        "description":"Abono","rectification_reason_code":"R3","lines":[{"description":"A","quantity":1,"unit_price":-4}]})");
    // One character over the limit of 500.
    object["rectification_reason_desc"] = std::string(501, 'x');
    InvoiceDraftForm *form = openForm(FiscalInvoice::fromJson(object));
    QVERIFY(form);
    QVERIFY(form->reasonDescription()->overLimit());
    syncWait(form->save());
    QCOMPARE(takeSnack(), QStringLiteral("La descripción del motivo no puede superar 500 caracteres."));
    // Refused by the form itself: no PUT goes out, and no answer for one has been registered yet.
    QVERIFY(writes("PUT", listPath + "/9").empty());

    m_fake.on("PUT", listPath + "/9", FakeResponse::json(parsed(R"({"data":{"id":9}})")));
    // The same form can be saved after the correction, and the spaces around the text are trimmed
    // before sending.
    form->reasonDescription()->setText(QStringLiteral("  Tipo erróneo  "));
    syncWait(form->save());
    const std::vector<RecordedRequest> sent = writes("PUT", listPath + "/9");
    QCOMPARE(sent.size(), std::size_t(1));
    QCOMPARE(json::textOf(*sent[0].json, "rectification_reason_code"), QStringLiteral("R3"));
    QCOMPARE(json::textOf(*sent[0].json, "rectification_reason_desc"), QStringLiteral("Tipo erróneo"));
    // A negative price is valid in a rectification. It is sent as a floating number, hence -4.0.
    QCOMPARE(json::text((*sent[0].json)["lines"][0]["unit_price"]), QStringLiteral("-4.0"));
}

void InvoicesTest::saveFailureKeepsForm()
{
    m_fake.on("GET", clientsPath, FakeResponse::json({{"items", Json::array()}}));
    // The CRM's own text "Conflicto" is not what the user sees: for a 409 on saving, the form
    // shows the common advice to reload.
    m_fake.on("POST", listPath, FakeResponse::json({{"message", "Conflicto"}}, 409));
    InvoiceDraftForm *form = openForm(std::nullopt);
    QVERIFY(form);
    form->customerName()->edit(QStringLiteral("Acme"));
    form->conceptField()->edit(QStringLiteral("Horas"));
    setLine(form, 0, QStringLiteral("Hora"), QStringLiteral("1"), QStringLiteral("40"));
    syncWait(form->save());
    QCOMPARE(takeSnack(), QStringLiteral("El registro cambió en el CRM. Recarga la ficha antes de continuar."));
    // The form has to be usable again after the failure, still open and with the typed values, so
    // that nothing has to be entered twice.
    QVERIFY(!form->saving());
    QCOMPARE(m_app->sheets->depth(), 1);
    QCOMPARE(form->customerName()->text(), QStringLiteral("Acme"));
}

void InvoicesTest::secondPressWhileSavingIsIgnored()
{
    m_fake.on("GET", clientsPath, FakeResponse::json({{"items", Json::array()}}));
    // The answer is held back for 200 ms, so the first save is still running when the second press
    // comes.
    m_fake.on("POST", listPath, FakeResponse::json(parsed(R"({"data":{"id":50}})")).afterHeaders(200ms));
    InvoiceDraftForm *form = openForm(std::nullopt);
    QVERIFY(form);
    form->customerName()->edit(QStringLiteral("Acme"));
    form->conceptField()->edit(QStringLiteral("Horas"));
    setLine(form, 0, QStringLiteral("Hora"), QStringLiteral("1"), QStringLiteral("40"));
    // submit() returns at once, unlike the awaited save() of the other tests, and saving() has to
    // be true by then. That flag is what the second press meets.
    form->submit();
    QVERIFY(form->saving());
    form->submit();
    QVERIFY(form->saving());
    QTRY_VERIFY(m_formResult.has_value());
    // Counted after the form has closed, so a second POST would have been recorded by now.
    QCOMPARE(writes("POST", listPath).size(), std::size_t(1));
}

void InvoicesTest::registeredRoute()
{
    // The name looked up is the one that openTab() puts in section.screen, so the two have to stay
    // the same.
    installInvoicesRoutes(m_app->context);
    QVERIFY(m_app->context.routes.sectionScreen(QStringLiteral("InvoicesTab")));
}

// Runs with a QCoreApplication and no GUI, so tabs, sheets and forms are tested through their
// models without being drawn. The moc file is included below because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(InvoicesTest)
#include "invoices_test.moc"
