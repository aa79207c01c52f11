/*
 * Takes pictures of the invoices section, the sheets over it and the rectification dialog, each in
 * a light and a dark run. A test sets the fake CRM's answers, opens the tab on the navigator with
 * openTab() and shows it in a window with show(); that window also hosts the app's messages,
 * sheets and dialogs. Detail sheets are opened by the tab itself, while draft forms are opened by
 * the test through openForm(), which leaves a coroutine waiting in m_tasks until the sheet closes.
 * Between two sheets a test waits for the one before to finish, so that pictures don't overlap.
 */
#include "core/network/crm_api.h"
#include "core/presentation/app_appearance.h"
#include "core/presentation/screen_tasks.h"
#include "features/invoices/invoice_detail_sheet.h"
#include "features/invoices/invoice_draft_form.h"
#include "features/invoices/invoices_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screen_screenshot_test.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_InvoicesPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// Newest first, and the order matters: tests address invoices by position, 0 for the draft, 1 for
// the rectification and 4 for the accepted one. The amounts agree with the lines where there are
// any. The draft has 180 + 4 × 12.75 = 231, plus 48.51 tax makes 279.51; the rectification has 2 ×
// -45 = -90, minus 18.9 makes -108.9.
const char invoicesAnswer[] = R"({"items":[
    {"id":208,"series_code":"F2026","invoice_number":"","customer_name":"Talleres Soria","customer_tax_id":"B42123456",
     "client_id":1,"verifactu_status":"draft","description":"Mantenimiento de diciembre","subtotal_amount":231,
     "tax_amount":48.51,"total_amount":279.51,"currency":"EUR","status":"draft","issue_date":"2026-12-15",
     "document_type":"FACTURA","lines":[{"description":"Revisión mensual","quantity":1,"unit_price":180,"line_total":180},
     {"description":"Filtros de aire","quantity":4,"unit_price":12.75,"line_total":51}]},
    {"id":206,"series_code":"R2026","invoice_number":"","customer_name":"Talleres Soria","verifactu_status":"draft",
     "description":"Rectificación de la F2026-0038","subtotal_amount":-90,"tax_amount":-18.9,"total_amount":-108.9,
     "status":"draft","issue_date":"2026-12-12","document_type":"RECTIFICATIVA","corrects_invoice_id":201,
     "rectification_reason_code":"R4","rectification_reason_desc":"Horas facturadas de más",
     "lines":[{"description":"Horas de instalación","quantity":2,"unit_price":-45,"line_total":-90}]},
    {"id":205,"series_code":"F2026","invoice_number":"0040","customer_name":"Farmacia Centro","verifactu_status":"rejected",
     "description":"Renovación de equipos","subtotal_amount":1415,"tax_amount":297.15,"total_amount":1712.15,
     "status":"issued","issue_date":"2026-12-05","document_type":"FACTURA","lines":[]},
    {"id":204,"series_code":"T2026","invoice_number":"0003","customer_name":"Acme Logística","verifactu_status":"ready",
     "description":"Factura de prueba","subtotal_amount":10,"tax_amount":2.1,"total_amount":12.1,"status":"test",
     "issue_date":"2026-12-03","document_type":"FACTURA","lines":[]},
    {"id":202,"series_code":"F2026","invoice_number":"0039","customer_name":"Acme Logística","customer_tax_id":"B87654321",
     "verifactu_status":"accepted","description":"Cableado de oficinas","subtotal_amount":820,"tax_amount":172.2,
     "total_amount":992.2,"status":"issued","issue_date":"2026-11-20","document_type":"FACTURA",
     "lines":[{"description":"Cableado categoría 6","quantity":40,"unit_price":12.5,"line_total":500},
     {"description":"Armario de red","quantity":1,"unit_price":320,"line_total":320}]}
]})";

// The tax number comes once as "dni" and once as "tax_id", so the client picker meets both
// spellings.
const char clientsAnswer[] = R"({"items":[{"id":1,"name":"Talleres Soria","dni":"B42123456"},
    {"id":2,"name":"Acme Logística","tax_id":"B87654321"}]})";

// The index is also the row of the card in the unfiltered list, which is how details() pairs an
// opened row with its answer.
Json invoiceAt(int index)
{
    return json::parse(std::string_view(invoicesAnswer))->at("items").at(std::size_t(index));
}

} // namespace

/// Renders the invoices section, its detail sheet, the R4 dialog and the draft form under a
/// display server, in both themes.
class InvoicesScreenshotTest : public test_support::ScreenScreenshotTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startCase(); }
    void init();
    void cleanup();
    void cleanupTestCase() { endCase(); }
    // Qt Test looks for rows under the test's name plus "_data", so each themed test has a slot
    // that forwards here. disabledRemoveSaysWhatItIs() has none and runs once.
    void themes_data();
    void listPerChip();
    void listPerChip_data() { themes_data(); }
    void emptyStates();
    void emptyStates_data() { themes_data(); }
    void details();
    void details_data() { themes_data(); }
    void forms();
    void forms_data() { themes_data(); }
    void disabledRemoveSaysWhatItIs();

private:
    SessionData session() const;
    InvoicesTab *openTab();
    bool show(InvoicesTab *tab);
    /// A click on the `nth` from the top of the shown items named `name`: a card of a list.
    [[nodiscard]] UiStep tap(const QString &name, int nth = 0) { return clickListed(m_window.get(), name, nth); }
    void openForm(std::optional<FiscalInvoice> invoice);
    QCoro::Task<> showSheet(ModalRequest request);
    QQuickItem *item(const QString &name) const { return findItem(m_window->contentItem(), name); }
    // Waits 400 ms before grabbing, to let transitions end, and returns false if the picture could
    // not be saved, so calls belong inside QVERIFY. A name of "list_all" in the dark run gives
    // invoices_list_all_dark.
    bool shot(const QString &name, bool dark)
    {
        return saveScreenshot(grabAfter(m_window.get(), 400ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                              QStringLiteral("invoices_") + name + (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
    }

    std::unique_ptr<SectionLink> m_link;
    // Holds the coroutines started by openForm(); running() falls to 0 once their sheets have
    // closed.
    std::unique_ptr<ScreenTasks> m_tasks;
};

void InvoicesScreenshotTest::init()
{
    startTest();
    // canWrite is what brings up the button for a new draft that listPerChip() looks for.
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{{QStringLiteral("canWrite"), true}}, std::nullopt,
                                           nullptr);
    m_tasks = std::make_unique<ScreenTasks>();
}

void InvoicesScreenshotTest::cleanup()
{
    // Goes first: the tab holds a raw pointer to the link, and an open form still has a coroutine
    // in m_tasks.
    endTest();
    m_tasks.reset();
    m_link.reset();
}

void InvoicesScreenshotTest::themes_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

SessionData InvoicesScreenshotTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d%1").arg(m_counter);
    s.crmUrl = m_base;
    s.email = QStringLiteral("luis@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("staff");
    return s;
}

// Path, title and icon stay unset, as the tab asks for /staff/fiscal-invoices by itself. The
// fake's answer to that has to be set before this call.
InvoicesTab *InvoicesScreenshotTest::openTab()
{
    SectionContext section;
    section.session = session();
    section.key = QStringLiteral("invoices");
    section.screen = QStringLiteral("InvoicesTab");
    section.link = m_link.get();
    auto *tab = new InvoicesTab(m_app->context, section);
    m_app->navigator->replaceAll({InvoicesTab::pageSource(), tab});
    return tab;
}

// Returns a bool for the caller to check: a QVERIFY in here would leave only this helper, and the
// test would go on without a window.
bool InvoicesScreenshotTest::show(InvoicesTab *tab)
{
    m_window = createPageWindow(m_engine, screenHostsQml(), InvoicesTab::pageSource(), tab,
                                {{QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())},
                                 {QStringLiteral("sheets"), QVariant::fromValue(m_app->sheets.get())},
                                 {QStringLiteral("dialogs"), QVariant::fromValue(m_app->dialogs.get())}});
    return m_window != nullptr;
}

void InvoicesScreenshotTest::openForm(std::optional<FiscalInvoice> invoice)
{
    ModalRequest request = InvoiceDraftForm::request(m_app->context, session(), std::move(invoice));
    // The lambda passes a copy of the request, and showSheet() takes it by value, so the coroutine
    // owns its request while it is suspended.
    m_tasks->launch([this, request] { return showSheet(request); });
}

QCoro::Task<> InvoicesScreenshotTest::showSheet(ModalRequest request)
{
    // What the form returns is not used. Awaiting it keeps the task counted in m_tasks for as long
    // as the sheet is open.
    auto shown = m_app->sheets->showForResult(std::move(request));
    co_await std::move(shown);
}

void InvoicesScreenshotTest::listPerChip()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    m_fake.on("GET", "/staff/fiscal-invoices", FakeResponse::raw(200, "application/json", invoicesAnswer));
    InvoicesTab *tab = openTab();
    QVERIFY(show(tab));
    // The cards appear only once the answer has arrived and the view has built them, so this also
    // waits for the load.
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("invoiceCard")), 5);
    QVERIFY(item("newDraftButton")->isVisible());
    for (const char *key : {"all", "draft", "issued", "rectification", "issue"}) {
        // Chosen through the model, not by a click, so the pictures don't depend on where a chip
        // lies in its row.
        tab->selectFilter(QString::fromLatin1(key));
        QVERIFY(shot(QStringLiteral("list_") + QString::fromLatin1(key), dark));
    }
}

void InvoicesScreenshotTest::emptyStates()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    m_fake.on("GET", "/staff/fiscal-invoices", FakeResponse::json({{"items", Json::array()}}));
    InvoicesTab *tab = openTab();
    QVERIFY(show(tab));
    QTRY_VERIFY(item("invoicesEmpty") && item("invoicesEmpty")->isVisible());
    // The same item serves both empty states: here the CRM has no invoices, further down there are
    // five but the search matches none.
    QVERIFY(shot(QStringLiteral("empty_none"), dark));
    m_fake.on("GET", "/staff/fiscal-invoices", FakeResponse::raw(200, "application/json", invoicesAnswer));
    // Waits for the reload to end before searching; otherwise the empty item could still be the
    // one from the first answer.
    syncWait(tab->reload());
    tab->setSearchText(QStringLiteral("sin coincidencias"));
    QTRY_VERIFY(item("invoicesEmpty") && item("invoicesEmpty")->isVisible());
    QVERIFY(shot(QStringLiteral("empty_search"), dark));
}

void InvoicesScreenshotTest::details()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    m_fake.on("GET", "/staff/fiscal-invoices", FakeResponse::raw(200, "application/json", invoicesAnswer));
    // An opened card fetches its invoice by id, here 208, 206 and 202. Only the rows opened below
    // get an answer.
    for (int index : {0, 1, 4})
        m_fake.on("GET", "/staff/fiscal-invoices/" + json::textOf(invoiceAt(index), "id"),
                  FakeResponse::json({{"data", invoiceAt(index)}}));
    InvoicesTab *tab = openTab();
    QVERIFY(show(tab));
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("invoiceCard")), 5);
    const std::vector<std::pair<int, QString>> shown{{0, "detail_draft"}, {1, "detail_rectification"}, {4, "detail_issued"}};
    for (const auto &[row, name] : shown) {
        tab->openAt(row);
        QTRY_COMPARE(m_app->sheets->depth(), 1);
        // Depth 1 says only that the sheet was requested; the heading shows that its content is on
        // screen.
        QTRY_VERIFY(item("detailHeading") && item("detailHeading")->isVisible());
        QVERIFY(shot(name, dark));
        // A message over the sheet keeps clear of its buttons, not of the page's button under it.
        m_app->raiseSnackBar();
        UI_VERIFY(snackBarClearOfButtons(m_window.get()));
        // Takes the message away again, so it is not in the pictures that follow.
        m_app->messenger->clearSnackBars();
        // Row 4 is the issued invoice that the CRM has accepted; its action leads to the dialog
        // for a rectification.
        if (row == 4) {
            UI_VERIFY(tap(QStringLiteral("detailAction")));
            QTRY_COMPARE(m_app->dialogs->depth(), 1);
            QTRY_VERIFY(item("rectificationTitle") && item("rectificationTitle")->isVisible());
            QVERIFY(shot(QStringLiteral("rectification_dialog"), dark));
            // Cancelled so that no rectification is created, and awaited because the dialog lies
            // over the sheet dismissed next.
            UI_VERIFY(tap(QStringLiteral("rectificationCancel")));
            QTRY_COMPARE(m_app->dialogs->depth(), 0);
        }
        m_app->sheets->dismiss();
        QTRY_COMPARE(m_app->sheets->depth(), 0);
        // The tab's own task for the sheet ends a little after the sheet has gone; waiting for it
        // lets the next row open on an idle tab.
        QTRY_COMPARE(tab->tasks()->running(), 0);
    }
}

void InvoicesScreenshotTest::forms()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    // The form does not need the list, so the tab behind it is left empty and is ready once its
    // empty item shows.
    m_fake.on("GET", "/staff/fiscal-invoices", FakeResponse::json({{"items", Json::array()}}));
    m_fake.on("GET", "/staff/clients?limit=100", FakeResponse::raw(200, "application/json", clientsAnswer));
    InvoicesTab *tab = openTab();
    QVERIFY(show(tab));
    QTRY_VERIFY(item("invoicesEmpty") && item("invoicesEmpty")->isVisible());

    // No invoice gives a blank form, the draft one filled in for editing, and the rectification
    // one with negative amounts.
    const std::vector<std::pair<std::optional<FiscalInvoice>, QString>> cases{
        {std::nullopt, "form_new"},
        {FiscalInvoice::fromJson(invoiceAt(0)), "form_editing"},
        {FiscalInvoice::fromJson(invoiceAt(1)), "form_rectification"},
    };
    for (const auto &[invoice, name] : cases) {
        openForm(invoice);
        QTRY_COMPARE(m_app->sheets->depth(), 1);
        QTRY_VERIFY(item("clientPicker") && item("clientPicker")->isVisible());
        QVERIFY(shot(name, dark));
        m_app->sheets->dismiss();
        QTRY_COMPARE(m_tasks->running(), 0);
    }
    // Each form asks for the clients anew when it opens, so the lists fetched by the three forms
    // before don't hide this failure.
    m_fake.on("GET", "/staff/clients?limit=100", FakeResponse::json({{"message", "Sin permiso"}}, 403));
    openForm(std::nullopt);
    QTRY_VERIFY(item("clientsFailed") && item("clientsFailed")->isVisible());
    QVERIFY(shot(QStringLiteral("form_clients_failed"), dark));
}

void InvoicesScreenshotTest::disabledRemoveSaysWhatItIs()
{
    // A new draft's only line cannot be removed: its button is disabled, and still names itself
    // under the pointer.
    m_fake.on("GET", "/staff/fiscal-invoices", FakeResponse::json({{"items", Json::array()}}));
    m_fake.on("GET", "/staff/clients?limit=100", FakeResponse::raw(200, "application/json", clientsAnswer));
    InvoicesTab *tab = openTab();
    QVERIFY(show(tab));
    QTRY_VERIFY(item("invoicesEmpty") && item("invoicesEmpty")->isVisible());
    openForm(std::nullopt);
    QQuickItem *remove = nullptr;
    // Looked up again on each try, because the button does not exist until the sheet has been
    // built; afterwards remove points to the item found.
    QTRY_VERIFY((remove = item("removeLine")) && remove->isVisible());
    QVERIFY(!remove->isEnabled());
    // Starts from a corner, so that the next move really enters the button and counts as hovering.
    QTest::mouseMove(m_window.get(), QPoint(5, 5));
    // The centre is taken in the button's own coordinates and mapped to the window's: for a button
    // 40 wide and 40 high, (20, 20) plus its position in the scene.
    QTest::mouseMove(m_window.get(), remove->mapToScene(QPointF(remove->width() / 2, remove->height() / 2)).toPoint());
    QTRY_COMPARE(shownToolTip(m_window.get()), QStringLiteral("Eliminar línea"));
    m_app->sheets->dismiss();
    QTRY_COMPARE(m_tasks->running(), 0);
}

QTEST_MAIN(InvoicesScreenshotTest)
#include "invoices_screenshot_test.moc"
