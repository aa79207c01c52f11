/*
 * Shows the budgets list, its sheets and send dialog, and the budget editor in a real window,
 * checks what they display and saves pictures of most of those states. A test usually registers
 * answers on the fake server, builds the tab with `openTab`, gives it a window with `show` and
 * goes on by clicking or through `openEditor`. The window, the fake, the app context and the test
 * number are inherited, and helpers that look up items need `show` to have filled `m_window`.
 * Checks that depend on loading or animation poll with QTRY macros; plain comparisons mark what
 * must already hold at that moment.
 */
#include "core/network/crm_api.h"
#include "core/presentation/app_appearance.h"
#include "features/budgets/budget_create_sheet.h"
#include "features/budgets/budget_detail_sheet.h"
#include "features/budgets/budgets_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screen_screenshot_test.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"
#include "tests/support/message_clearance.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>

// Statically linked QML plugins are not found by themselves: without these imports the linker may
// drop them and the QML modules they provide fail to load at run time.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_BudgetsPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// Tests rely on this order and count: five budgets, with 106 on top, so the first card leads to
// it. The records differ on purpose-relevant points: 106 carries its total as a string and the
// others as a number, the contact is a client, a prospect or absent, and one status is outside the
// usual set. The first record also serves as the detail answer and as the budget being edited.
const char budgetsAnswer[] = R"({"items":[
    {"id":106,"title":"Mantenimiento anual de la nave","status":"draft","total":"1046.94","currency":"EUR",
     "client_name":"Talleres Soria","client_email":"compras@talleres-soria.es","valid_until":"2027-01-31",
     "description":"Incluye cuatro visitas de revisión y los desplazamientos.",
     "items":[{"concept":"Revisión trimestral","qty":4,"unit_price":180,"line_total":871.2},
              {"concept":"Desplazamientos","qty":4,"unit_price":25.5,"line_total":111.08}]},
    {"id":105,"title":"Instalación de climatización con tres unidades interiores y una exterior","status":"sent",
     "total":3516.46,"prospect_name":"García S.L.","valid_until":"2027-01-15"},
    {"id":104,"title":"Renovación del cableado","status":"accepted","total":992.2,"client_name":"Acme Logística"},
    {"id":103,"title":"Cámaras de seguridad","status":"rejected","total":526.35},
    {"id":101,"title":"Auditoría energética","status":"en_revision","total":1092.5,"client_name":"Acme Logística"}
]})";

// The editor's form description. It holds the defaults, the tax rates, a default line and the
// client and prospect choices; a new budget opened on it is expected to show one line editor.
const char budgetForm[] = R"({"schema":{"title":"Nuevo presupuesto","submit_label":"Guardar presupuesto",
    "defaults":{"footer_terms":"Validez de 30 días. Pago a 30 días desde la aceptación.","valid_until":"2027-01-31"},
    "fields":[{"key":"title","label":"Título del presupuesto"},{"key":"client_id","label":"Cliente"},
              {"key":"items","label":"Líneas del presupuesto","tax_rates":[21,10,4,0],
               "default_item":{"concept":"Servicio técnico","qty":1,"unit_price":45.0,"tax_percent":21}}],
    "references":{"clients":[{"id":1,"label":"Talleres Soria"},{"id":0,"label":"Sin alta"}],
                  "prospects":[{"id":4,"label":"García S.L."}]}}})";

} // namespace

/// Renders the budgets section and its sheets under a display server, in both themes.
class BudgetsScreenshotTest : public test_support::ScreenScreenshotTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    // Shared table of the themed tests. Qt Test does not run a slot whose name ends in `_data` as
    // a test of its own.
    void themes_data();
    void list();
    // Qt Test finds a table by the test's name plus `_data`, so each themed test needs its own
    // forwarding slot. Without it, QFETCH would find no "dark" column.
    void list_data() { themes_data(); }
    void empty();
    void detailAndSend();
    void detailAndSend_data() { themes_data(); }
    void sendShowsAgainWhatWasTyped();
    void editor();
    void editor_data() { themes_data(); }
    void editorLoadingAndRetry();
    void editorLoadingAndRetry_data() { themes_data(); }
    void offlineSaveShowsThePendingBudgetAtOnce();

private:
    /// With `editor`, "Nuevo" opens the budget editor as the installed section does.
    BudgetsTab *openTab(const QString &base, bool editor = false);
    SessionData session() const;
    /// The editor over the list, until `closeEditor`.
    BudgetCreateSheet *openEditor(std::optional<Budget> budget = std::nullopt);
    void closeEditor();
    // The pending result of the sheet shown by `openEditor`. It is filled there and emptied by
    // `closeEditor`, so each opened editor has to be closed before the next one is opened.
    std::optional<QCoro::Task<std::optional<Budget>>> m_editor;
    bool show(BudgetsTab *tab);
    /// A click on the topmost shown item named `name`: the first card of a list.
    [[nodiscard]] UiStep tap(const QString &name) { return clickListed(m_window.get(), name); }
    // Searches the item tree again on each call, so a polled check also sees items created later.
    // It can give null, which is why waiting checks test the pointer before `isVisible`.
    QQuickItem *item(const QString &name) const { return findItem(m_window->contentItem(), name); }
    bool shot(const QString &name, bool dark)
    {
        // The grab waits 400 ms first. The file name joins prefix, state and theme: "list" with
        // `dark` true becomes "budgets_list_dark", so the two rows of a themed test do not
        // overwrite each other.
        return saveScreenshot(grabAfter(m_window.get(), 400ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                              QStringLiteral("budgets_") + name + (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
    }

    // Section contexts refer to this link by raw pointer, so it has to outlive the tabs built on
    // it.
    std::unique_ptr<SectionLink> m_link;
};

void BudgetsScreenshotTest::initTestCase()
{
    startCase();
}

void BudgetsScreenshotTest::init()
{
    startTest();
    // Set up before a test can call `openTab`, which takes the pointer from here. The write right
    // is granted because the tests look for the create, send and edit buttons.
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{{QStringLiteral("canWrite"), true}}, std::nullopt,
                                           nullptr);
}

void BudgetsScreenshotTest::cleanup()
{
    endTest();
    // Released after `endTest`, not before, since the section of a tab still points to it.
    m_link.reset();
}

void BudgetsScreenshotTest::cleanupTestCase()
{
    endCase();
}

void BudgetsScreenshotTest::themes_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Builds a tab on the given address and makes it the navigator's only page. The session's identity
// comes from the test number and matches `session()` when `base` is `m_base`, so two tabs opened
// in one test share saved data and queued changes. The tests use the returned pointer but do not
// delete it.
BudgetsTab *BudgetsScreenshotTest::openTab(const QString &base, bool editor)
{
    SectionContext section;
    section.session.destinationId = QStringLiteral("d%1").arg(m_counter);
    section.session.crmUrl = base;
    section.session.email = QStringLiteral("luis@acme.es");
    section.session.accessToken = QStringLiteral("tok");
    section.session.audience = QStringLiteral("staff");
    section.key = QStringLiteral("proposals");
    section.screen = QStringLiteral("BudgetsTab");
    section.link = m_link.get();
    BudgetEditorOpener opener;
    // With `editor` false the opener stays default-constructed, and such a test reaches the editor
    // through `openEditor` instead.
    if (editor) {
        // The session and the budget are taken by value because a coroutine keeps its parameters
        // in its frame while it is suspended. The capture lives in the lambda object instead,
        // which is why the opener is moved into the tab rather than left in this function.
        opener = [this](SessionData session, std::optional<Budget> budget) -> QCoro::Task<std::optional<Budget>> {
            auto shown = m_app->sheets->show<Budget>(BudgetCreateSheet::request(
                m_app->context, std::move(session), std::nullopt, std::nullopt, std::move(budget)));
            co_return co_await std::move(shown);
        };
    }
    auto *tab = new BudgetsTab(m_app->context, section, std::move(opener));
    m_app->navigator->replaceAll({BudgetsTab::pageSource(), tab});
    return tab;
}

// Puts the tab's page in a window with the messenger, sheets and dialogs passed in as properties,
// so messages and modals opened through the app context can be seen and clicked there. Gives false
// if no window was made; callers stop on that, as later lookups dereference `m_window`.
bool BudgetsScreenshotTest::show(BudgetsTab *tab)
{
    m_window = createPageWindow(m_engine, screenHostsQml(), BudgetsTab::pageSource(), tab,
                                {{QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())},
                                 {QStringLiteral("sheets"), QVariant::fromValue(m_app->sheets.get())},
                                 {QStringLiteral("dialogs"), QVariant::fromValue(m_app->dialogs.get())}});
    return m_window != nullptr;
}

void BudgetsScreenshotTest::list()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    // A copy saved online, then offline with a queued creation.
    m_fake.on("GET", "/staff/commercial-documents", FakeResponse::raw(200, "application/json", budgetsAnswer));
    // This tab is opened just to leave a saved copy behind. Waiting for its content matters:
    // resetting the fake earlier could cut the load short and leave the second tab nothing to
    // show.
    BudgetsTab *online = openTab(m_base);
    QTRY_VERIFY(online->snapshot().showsContent());
    // Works on the app's own storage and clock, so what is queued here is what the next tab reads.
    const MutationOutbox outbox(m_app->storage, m_app->clock);
    SessionData offline;
    offline.destinationId = QStringLiteral("d%1").arg(m_counter);
    offline.crmUrl = m_base;
    offline.email = QStringLiteral("luis@acme.es");
    offline.accessToken = QStringLiteral("tok");
    offline.audience = QStringLiteral("staff");
    // Queued under the same destination, address and user that `openTab` gives its section; with
    // another identity the tab would not be expected to list it.
    syncWait(outbox.enqueue(offline,
                            {{"document_type", "budget"},
                             {"title", "Reforma del almacén"},
                             {"items", Json::array({{{"concept", "Estanterías"}, {"unit_price", 850}}})}},
                            QStringLiteral("/staff/commercial-documents"), QString()));
    m_fake.reset();
    // With the earlier answers gone, each request has its connection closed. What the next tab
    // shows can therefore come just from the saved copy and the queue.
    m_fake.otherwise([](const RecordedRequest &) { return FakeResponse::close(); });
    BudgetsTab *tab = openTab(m_base);
    QVERIFY(show(tab));
    QTRY_VERIFY(item("budgetsList") && item("budgetsList")->isVisible());
    // Five saved budgets plus the queued one make six.
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("budgetCard")), 6);
    QVERIFY(item("cachedNotice")->isVisible());
    QVERIFY(item("newBudgetButton")->isVisible());
    QVERIFY(shot(QStringLiteral("list"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    // The local sheet of the queued budget.
    UI_VERIFY(tap(QStringLiteral("budgetTapArea")));
    QTRY_COMPARE(m_app->sheets->depth(), 1);
    QTRY_VERIFY(item("localTitle") && item("localTitle")->isVisible());
    QVERIFY(shot(QStringLiteral("local_sheet"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
}

// The address refuses connections and nothing was saved before, so the list ends up empty rather
// than failed, and the notice about saved data is shown all the same. Runs once and saves the
// light picture.
void BudgetsScreenshotTest::empty()
{
    BudgetsTab *tab = openTab(FakeCrm::refusedBaseUrl());
    QVERIFY(show(tab));
    QTRY_VERIFY(item("budgetsEmpty") && item("budgetsEmpty")->isVisible());
    QVERIFY(item("cachedNotice")->isVisible());
    QVERIFY(shot(QStringLiteral("empty"), false));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
}

void BudgetsScreenshotTest::detailAndSend()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    m_fake.on("GET", "/staff/commercial-documents", FakeResponse::raw(200, "application/json", budgetsAnswer));
    // Budget 106 is cut out of the list answer, so the detail shows the same record as the card
    // that opens it. The detail endpoint wraps it in "data", unlike the list's "items".
    const Json first = json::parse(std::string_view(budgetsAnswer))->at("items").at(0);
    m_fake.on("GET", "/staff/commercial-documents/budget/106", FakeResponse::json({{"data", first}}));
    BudgetsTab *tab = openTab(m_base);
    QVERIFY(show(tab));
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("budgetCard")), 5);
    UI_VERIFY(tap(QStringLiteral("budgetTapArea")));
    QTRY_COMPARE(m_app->sheets->depth(), 1);
    QTRY_VERIFY(item("detailTitle") && item("detailTitle")->isVisible());
    // Budget 106 has two lines, the quarterly visits and the travel.
    QCOMPARE(countVisibleItems(m_window->contentItem(), QStringLiteral("detailLine")), 2);
    QVERIFY(item("sendButton")->isVisible());
    QVERIFY(item("editButton")->isVisible());
    QVERIFY(shot(QStringLiteral("detail"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    UI_VERIFY(tap(QStringLiteral("sendButton")));
    QTRY_COMPARE(m_app->dialogs->depth(), 1);
    QTRY_VERIFY(item("sendTitle") && item("sendTitle")->isVisible());
    QVERIFY(shot(QStringLiteral("send_dialog"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    // Cancelling is expected to end in the missing-recipient message even though budget 106 has a
    // client address: a dialog closed without a value is reported like one without a recipient.
    UI_VERIFY(tap(QStringLiteral("sendCancel")));
    QTRY_COMPARE(m_app->messenger->text(), QStringLiteral("Indica un correo destinatario."));
}

/// After a send whose outcome is unknown, the sheet's own "Enviar" opens the dialog with what
/// was typed: sending it again is the same send under the same key.
void BudgetsScreenshotTest::sendShowsAgainWhatWasTyped()
{
    const QString action = QStringLiteral("/staff/commercial-documents/budget/106/send-email");
    const QString typed = QStringLiteral("Adjunto el presupuesto revisado.");
    m_fake.on("GET", "/staff/commercial-documents",
              FakeResponse::raw(200, "application/json", budgetsAnswer));
    Json first = json::parse(std::string_view(budgetsAnswer))->at("items").at(0);
    m_fake.on("GET", "/staff/commercial-documents/budget/106", FakeResponse::json({{"data", first}}));
    // The server does answer, but a 502 does not tell whether the mail went out. That is what
    // makes the next send a repetition instead of a new one.
    m_fake.on("POST", action, FakeResponse::json({{"message", "Error interno"}}, 502));
    QVERIFY(show(openTab(m_base)));
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("budgetCard")), 5);
    UI_VERIFY(tap(QStringLiteral("budgetTapArea")));
    QTRY_COMPARE(m_app->sheets->depth(), 1);
    auto *sheet = qobject_cast<BudgetDetailSheet *>(m_app->sheets->topModel());
    QVERIFY(sheet);
    // Presses the sheet's button and waits for the dialog's confirm button. A failed click is
    // returned as it is, so UI_VERIFY reports the step that broke.
    const auto openDialog = [&]() -> UiStep {
        if (UiStep step = clickNamed(m_window.get(), QStringLiteral("sendButton")); !step)
            return step;
        return waitNamed(m_window.get(), QStringLiteral("sendConfirm"));
    };
    // The text of a named input. A missing input gives "(none)" rather than an empty string, so it
    // cannot pass for an empty field.
    const auto shown = [&](const char *name) {
        QQuickItem *input = findInput(m_window->contentItem(), QString::fromLatin1(name));
        return input ? input->property("text").toString() : QStringLiteral("(none)");
    };
    UI_VERIFY(openDialog());
    UI_VERIFY(clickAndType(m_window.get(), findInput(m_window->contentItem(), QStringLiteral("sendMessage")),
                           typed));
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("sendConfirm")));
    // Both waits are needed before the requests are read: the message shows that the failure was
    // reported, and the end of `busy` that no attempt is still running and about to add another
    // request.
    QTRY_VERIFY(!m_app->messenger->text().isEmpty());
    QTRY_VERIFY(!sheet->sending()->busy());
    const std::vector<RecordedRequest> failed = m_fake.requestsTo(action);
    QVERIFY(!failed.empty());
    // The user puts the failure aside and presses "Enviar" on the sheet, not "Reintentar".
    m_app->messenger->clearSnackBars();

    // From here the server accepts the send and returns the budget as sent, so the second attempt
    // can close the flow.
    first["status"] = "sent";
    m_fake.on("POST", action, FakeResponse::json({{"data", first}}));
    UI_VERIFY(openDialog());
    QCOMPARE(shown("sendMessage"), typed);
    QCOMPARE(shown("sendEmail"), QStringLiteral("compras@talleres-soria.es"));
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("sendConfirm")));
    QTRY_COMPARE(m_app->messenger->text(), QStringLiteral("Presupuesto en cola de envío."));
    const std::vector<RecordedRequest> all = m_fake.requestsTo(action);
    // Compared with the earlier count instead of a fixed number, because the failed send may have
    // made more than one attempt: one failed request means two in the end, three mean four.
    QCOMPARE(all.size(), failed.size() + 1);
    // The same key and an equal body let the server recognise the repetition. A new key here could
    // mail the customer twice.
    QCOMPARE(all.back().header("Idempotency-Key"), failed.front().header("Idempotency-Key"));
    QVERIFY(*all.back().json == *failed.front().json);
}

// Repeats the identity `openTab` gives its section for `m_base`, so an editor opened directly
// works on the same destination as the tab beneath it.
SessionData BudgetsScreenshotTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d%1").arg(m_counter);
    s.crmUrl = m_base;
    s.email = QStringLiteral("luis@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("staff");
    return s;
}

// Shows the editor directly, without the tab's opener. The model is read from the request, which
// stays intact because it is passed as an lvalue. Without a budget the sheet creates one; with a
// budget it edits that one.
BudgetCreateSheet *BudgetsScreenshotTest::openEditor(std::optional<Budget> budget)
{
    const ModalRequest request =
        BudgetCreateSheet::request(m_app->context, session(), std::nullopt, std::nullopt, std::move(budget));
    m_editor.emplace(m_app->sheets->show<Budget>(request));
    return qobject_cast<BudgetCreateSheet *>(request.model);
}

// Closing comes first because it is what ends the sheet's task; waiting before it would block on a
// sheet that nobody closes. The final reset is needed because moving the task out leaves the
// optional engaged. Does nothing to the task if no editor was opened.
void BudgetsScreenshotTest::closeEditor()
{
    m_app->sheets->closeAll();
    if (m_editor)
        syncWait(std::move(*m_editor));
    m_editor.reset();
}

void BudgetsScreenshotTest::editor()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    m_fake.on("GET", "/staff/commercial-documents", FakeResponse::raw(200, "application/json", budgetsAnswer));
    m_fake.on("GET", "/staff/finance/composer/budget", FakeResponse::raw(200, "application/json", budgetForm));
    BudgetsTab *tab = openTab(m_base);
    QVERIFY(show(tab));
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("budgetCard")), 5);

    BudgetCreateSheet *created = openEditor();
    QTRY_VERIFY(item("editorList") && item("editorList")->isVisible());
    QVERIFY(created->snapshot().showsContent());
    QTRY_COMPARE(countVisibleItems(m_window->contentItem(), QStringLiteral("lineEditor")), 1);
    // A sole line offers no remove button; with the two lines of budget 106 further down, each
    // line has one.
    QCOMPARE(countVisibleItems(m_window->contentItem(), QStringLiteral("removeLine")), 0);
    QVERIFY(shot(QStringLiteral("editor_new"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    closeEditor();

    const Json first = json::parse(std::string_view(budgetsAnswer))->at("items").at(0);
    // From here the same sheet runs in editing mode, filled from a parsed budget instead of the
    // form's default line.
    BudgetCreateSheet *edited = openEditor(Budget::fromJson(first));
    QTRY_VERIFY(item("editorList") && item("editorList")->isVisible());
    QCOMPARE(edited->lines()->count(), 2);
    QTRY_COMPARE(countVisibleItems(m_window->contentItem(), QStringLiteral("removeLine")), 2);
    QCOMPARE(item("editorHeading")->property("text").toString(), QStringLiteral("Editar presupuesto"));
    QVERIFY(shot(QStringLiteral("editor_editing"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));

    // The first line removed with its button: the other stays as it was, and the card the list
    // keeps reads nothing of the line that went (the deferred deletes run before the check).
    UI_VERIFY(tap(QStringLiteral("removeLine")));
    QTRY_COMPARE(edited->lines()->count(), 1);
    QCOMPARE(edited->lines()->at(0)->conceptField()->text(), QStringLiteral("Desplazamientos"));
    QTRY_COMPARE(item("editorList")->property("count").toInt(), 1);
    // Deferred deletes are delivered explicitly, then two frames are drawn, so a delegate still
    // bound to the removed line would be evaluated after that line is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UI_VERIFY(waitFrames(m_window.get(), 2));
    closeEditor();
}

void BudgetsScreenshotTest::editorLoadingAndRetry()
{
    QFETCH(bool, dark);
    m_system.setDark(dark);
    m_fake.on("GET", "/staff/commercial-documents", FakeResponse::raw(200, "application/json", budgetsAnswer));
    // The answer is held back for three seconds, which leaves time to find the spinner and take
    // its picture. The editor is then closed while the form is still on its way.
    m_fake.on("GET", "/staff/finance/composer/budget",
              FakeResponse::raw(200, "application/json", budgetForm).afterHeaders(3000ms));
    BudgetsTab *tab = openTab(m_base);
    QVERIFY(show(tab));
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("budgetCard")), 5);
    openEditor();
    QTRY_VERIFY(item("schemaSpinner") && item("schemaSpinner")->isVisible());
    QVERIFY(shot(QStringLiteral("editor_loading"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    closeEditor();

    // Drops the delayed answer, so the second editor meets the 403 at once and has to show its
    // retry button instead of the spinner.
    m_fake.reset();
    m_fake.on("GET", "/staff/finance/composer/budget", FakeResponse::json({{"message", "Sin permiso"}}, 403));
    BudgetCreateSheet *failed = openEditor();
    QTRY_VERIFY(item("schemaRetry") && item("schemaRetry")->isVisible());
    QVERIFY(failed->snapshot().showsError());
    QVERIFY(shot(QStringLiteral("editor_retry"), dark));
    UI_VERIFY(messageClearOfButtons(*m_app, m_window.get()));
    closeEditor();
}

void BudgetsScreenshotTest::offlineSaveShowsThePendingBudgetAtOnce()
{
    // The list loads once; after that the connection is gone: the creation is hung up on and
    // the list's reload waits out its time limits.
    m_fake.on("GET", "/staff/commercial-documents",
              std::vector<FakeResponse>{FakeResponse::raw(200, "application/json", budgetsAnswer),
                                        FakeResponse::raw(200, "application/json", budgetsAnswer).afterHeaders(20s)});
    m_fake.on("GET", "/staff/finance/composer/budget", FakeResponse::raw(200, "application/json", budgetForm));
    m_fake.on("POST", "/staff/commercial-documents", FakeResponse::close());
    // The one test that passes `editor`, so the tab's own button opens the sheet and the tab
    // receives the saved budget from it.
    BudgetsTab *tab = openTab(m_base, true);
    QVERIFY(show(tab));
    QTRY_COMPARE(countItems(m_window->contentItem(), QStringLiteral("budgetCard")), 5);

    UI_VERIFY(tap(QStringLiteral("newBudgetButton")));
    // The line editor appears once the form has loaded, so typing before this point could miss the
    // title field.
    QTRY_COMPARE(countVisibleItems(m_window->contentItem(), QStringLiteral("lineEditor")), 1);
    UI_VERIFY(clickAndType(m_window.get(), findInput(m_window->contentItem(), QStringLiteral("titleField")),
                           QStringLiteral("Reforma sin red")));
    UI_VERIFY(scrollIntoView(m_window.get(), item("saveButton")));
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("saveButton")));
    // The sheet closes although the creation got no answer: the budget was queued and the save
    // counts as done.
    QTRY_COMPARE(m_app->sheets->depth(), 0);

    // In the first frames without the sheet, the queued budget leads the list, the old cards
    // after it, while the reload still waits.
    UI_VERIFY(waitFrames(m_window.get(), 2));
    // Six cards, five loaded and one queued. Compared at once and not polled, because a card that
    // turned up later would defeat the test.
    QCOMPARE(countItems(m_window->contentItem(), QStringLiteral("budgetCard")), 6);
    QQuickItem *first = findListed(m_window->contentItem(), QStringLiteral("budgetTitle"));
    QVERIFY(first);
    QCOMPARE(first->property("text").toString(), QStringLiteral("Reforma sin red"));
    // Looked up under the title's parent, so the pill belongs to the same card as the title and
    // not to a neighbour.
    QQuickItem *pill = findItem(first->parentItem(), QStringLiteral("statusPill"));
    QVERIFY(pill);
    QCOMPARE(pill->property("label").toString(), QStringLiteral("Pendiente de envío"));
    // The reload is still waiting, which shows that the new card did not come from the server's
    // second answer.
    QVERIFY(tab->snapshot().waiting);
}

// Starts a GUI application, which the windows need. The include after it brings in the moc output
// for a Q_OBJECT class declared in a source file; without it the test does not link.
QTEST_MAIN(BudgetsScreenshotTest)
#include "budgets_screenshot_test.moc"
