/*
 * Checks the budgets section through its C++ models, with no window or QML: list, filters, detail
 * sheet, sending, PDF sharing and registered routes. For each test or data row, `init` builds a
 * new app context and a numbered address on the shared fake server. Tests script the answers, open
 * the tab or a sheet, call its methods as the interface would, then compare rows, messages and
 * counts of recorded requests. The tab's editor is a stub that records what it was given in
 * `m_edited` and returns `m_editorAnswer`, so a test decides what counts as saved.
 */
#include "core/network/crm_api.h"
#include "core/theme/status_colors.h"
#include "features/budgets/budget_detail_sheet.h"
#include "features/budgets/budget_texts.h"
#include "features/budgets/budgets_routes.h"
#include "features/budgets/budgets_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// The list is read from this path and creations are queued for it.
const QString listPath = QStringLiteral("/staff/commercial-documents");
// The detail path of budget 42, the id most tests use; the send and PDF paths are built by
// appending to it.
const QString budget42 = QStringLiteral("/staff/commercial-documents/budget/42");

// A complete budget with one line. The figures do not add up on purpose-relevant points: the total
// is 121 and the line total 45.38, while 3 x 12.5 is 37.5. A check on a displayed amount thus
// shows that the server's figure was used and not a product worked out locally.
Json budgetJson(qint64 id, const char *title, const char *status)
{
    return Json{{"id", id},       {"title", title},          {"status", status},
                {"total", 121.0}, {"currency", "EUR"},       {"client_name", "Talleres Soria"},
                {"client_email", "compras@soria.es"},       {"valid_until", "2027-01-31"},
                {"items", Json::array({{{"concept", "Pieza"}, {"qty", 3}, {"unit_price", 12.5}, {"line_total", 45.38}}})}};
}

// Turns a colour into "#rrggbb" text, so it fits a string column and a failed comparison prints
// something readable. Alpha is not part of that text.
QString colourOf(const QColor &colour)
{
    return colour.name();
}

} // namespace

/// The budgets section, its filters, the detail sheet with its send and PDF flows, and the
/// sheet the profiles open.
class BudgetsTabTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // `configure` is a static setup shared by the whole run, so it is done once here while `init`
    // renews the per-test state.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    void init();
    void cleanup();

    void statusTexts_data();
    void statusTexts();
    void quantities();
    void matching_data();
    void matching();
    void listsWithFiltersAndSearch();
    void offlineWithoutCopy();
    void pendingHeldForReviewOpensLocalSheet();
    void failureAndRetry();
    void rightsFollowTheLinkInPlace();
    void detailLoadsOncePerOpening();
    void detailActionsFollowStatusAndRights_data();
    void detailActionsFollowStatusAndRights();
    void returnedBudgetOpensEditorOrReloads_data();
    void returnedBudgetOpensEditorOrReloads();
    void savedBudgetTakesItsPlaceAtOnce_data();
    void savedBudgetTakesItsPlaceAtOnce();
    void sendWithoutRecipient();
    void sendSucceeds();
    void sendFailureRetriesWithTypedTexts();
    void failedSendShowsWhatTheTenantHolds();
    void secondSendWhileRunningIsIgnored();
    void sharePdfWritesPrivateFile();
    void sharePdfRefusesPages();
    void profileSheetShowsFailureMessage();
    void registeredRoutes();

private:
    SessionData session() const;
    BudgetsTab *openTab(bool canWrite = true);
    // Can be called again in the middle of a test: the later answer then serves the next load,
    // which is how tests change what the server holds.
    void serveList(Json items) { m_fake.on("GET", listPath, FakeResponse::json({{"items", std::move(items)}})); }
    BudgetDetailSheet *openDetail(BudgetsTab *tab, int row);
    BudgetSendDialog *waitForDialog();
    // The cast to int matters because QCOMPARE needs both sides to have the same type, and the
    // expected counts are int literals.
    int requests(const QString &path) const { return int(m_fake.requestsTo(path).size()); }

    FakeCrm m_fake;
    QString m_base;
    // Grows with each `init` and names both the address path and the session's destination.
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
    // The tab's section points to it without owning it, so it has to outlive the tab.
    std::unique_ptr<SectionLink> m_link;
    // Stands in for the system's share function and keeps the written paths and shared files for
    // the checks.
    std::shared_ptr<RecordingShare> m_share;
    // One entry per call of the stub editor, with the budget it was opened on; an empty optional
    // means a new budget was asked for.
    std::vector<std::optional<Budget>> m_edited;
    // What the stub editor returns. Empty stands for an editor closed without saving.
    std::optional<Budget> m_editorAnswer;
};

void BudgetsTabTest::init()
{
    m_fake.reset();
    // The number rises before each use: the first test works under "/t1" with destination "d1",
    // the next under "/t2" with "d2". Since `init` also runs for each data row, no two rows share
    // an address or a session.
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>();
    m_share = std::make_shared<RecordingShare>();
    // Replaced before a test builds its first sheet, so the sheets are created with the recording
    // share in their context.
    m_app->context.share = m_share;
    m_edited.clear();
    m_editorAnswer.reset();
}

// The order matters: open sheets and dialogs are closed while the context they use still exists,
// then the context goes, and last the link that the tab's section points to.
void BudgetsTabTest::cleanup()
{
    m_app->sheets->closeAll();
    m_app->dialogs->closeAll();
    m_app.reset();
    m_link.reset();
}

// Reads `m_base` when called, so a test that wants another address has to change it before
// `openTab`. Tests also queue changes with this session, so that the tab finds them as its own.
SessionData BudgetsTabTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d%1").arg(m_counter);
    s.crmUrl = m_base;
    s.email = QStringLiteral("luis@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("staff");
    return s;
}

// Replaces `m_link` on each call, which would leave an earlier tab pointing to a freed link; a
// test therefore opens one tab this way.
BudgetsTab *BudgetsTabTest::openTab(bool canWrite)
{
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{{QStringLiteral("canWrite"), canWrite}},
                                           std::nullopt, nullptr);
    SectionContext section;
    section.session = session();
    section.key = QStringLiteral("proposals");
    section.screen = QStringLiteral("BudgetsTab");
    section.identity = QStringLiteral("budgets_0");
    section.link = m_link.get();
    // The stub has no `co_await`, so it runs to its end inside the call and the tab has its answer
    // without the event loop turning. `savedBudgetTakesItsPlaceAtOnce` depends on this.
    BudgetEditorOpener editor = [this](SessionData, std::optional<Budget> budget) -> QCoro::Task<std::optional<Budget>> {
        m_edited.push_back(std::move(budget));
        co_return std::optional<Budget>(m_editorAnswer);
    };
    auto *tab = new BudgetsTab(m_app->context, section, std::move(editor));
    m_app->navigator->replaceAll({BudgetsTab::pageSource(), tab});
    return tab;
}

// Opens a row of the list as it is currently filtered and waits for the detail to finish loading.
// Finished may also mean failed, so callers check the snapshot. Null means that no sheet opened at
// once, that it was another kind such as the local sheet, or that loading took over five seconds.
BudgetDetailSheet *BudgetsTabTest::openDetail(BudgetsTab *tab, int row)
{
    tab->openAt(row);
    if (m_app->sheets->depth() != 1)
        return nullptr;
    auto *sheet = qobject_cast<BudgetDetailSheet *>(m_app->sheets->topModel());
    if (sheet && !QTest::qWaitFor([sheet] { return !sheet->snapshot().waiting; }, 5000))
        return nullptr;
    return sheet;
}

// Waits up to five seconds for exactly one dialog. Null means that none came or that the top one
// is not a send dialog, so callers verify the pointer before using it.
BudgetSendDialog *BudgetsTabTest::waitForDialog()
{
    if (!QTest::qWaitFor([this] { return m_app->dialogs->depth() == 1; }, 5000))
        return nullptr;
    return qobject_cast<BudgetSendDialog *>(m_app->dialogs->topModel());
}

void BudgetsTabTest::statusTexts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("colour");
    const QString green = colourOf(status_colors::green());
    const QString amber = colourOf(status_colors::amber());
    const QString red = colourOf(status_colors::red());
    const QString blue = colourOf(status_colors::blue());
    QTest::newRow("pending") << "pendiente_sincronizacion" << "Pendiente de envío" << amber;
    QTest::newRow("draft") << "draft" << "Borrador" << blue;
    QTest::newRow("sent") << "sent" << "Enviado" << blue;
    // Codes are compared without regard to case.
    QTest::newRow("SENT") << "SENT" << "Enviado" << blue;
    QTest::newRow("accepted") << "accepted" << "Aceptado" << green;
    QTest::newRow("aprobado") << "aprobado" << "Aprobado" << green;
    QTest::newRow("rejected") << "rejected" << "Rechazado" << red;
    QTest::newRow("cancelled") << "cancelled" << "Cancelado" << red;
    QTest::newRow("converted") << "converted" << "Convertido" << blue;
    // The label and the colour are decided separately: this code has no Spanish text and shows its
    // own name capitalised, yet it has a colour of its own.
    QTest::newRow("expired") << "expired" << "Expired" << red;
    // Reads the same as "sent" but is amber, not blue, so the colour follows the code and not the
    // label.
    QTest::newRow("enviado") << "enviado" << "Enviado" << amber;
    // A code without a text of its own becomes words: underscores turn into spaces and each word
    // is capitalised. Its colour is blue.
    QTest::newRow("en_revision") << "en_revision" << "En Revision" << blue;
    // A code of nothing but spaces counts as a draft.
    QTest::newRow("blank") << "  " << "Borrador" << blue;
}

void BudgetsTabTest::statusTexts()
{
    QFETCH(QString, code);
    QFETCH(QString, label);
    QFETCH(QString, colour);
    QCOMPARE(budget_texts::statusLabel(code), label);
    QCOMPARE(colourOf(budget_texts::statusColor(code)), colour);
}

// At least one decimal is kept, so 3 becomes "3.0", and 0.1 appears in its short form and not with
// the digits of its binary value. The separator is a point, unlike the comma used in amounts.
void BudgetsTabTest::quantities()
{
    QCOMPARE(budget_texts::quantity(3), QStringLiteral("3.0"));
    QCOMPARE(budget_texts::quantity(2.5), QStringLiteral("2.5"));
    QCOMPARE(budget_texts::quantity(0.1), QStringLiteral("0.1"));
    QCOMPARE(budget_texts::quantity(-2), QStringLiteral("-2.0"));
}

void BudgetsTabTest::matching_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("matches");
    const QString garcia = QStringLiteral(R"({"title":"Climatización","status":"sent","prospect_name":"García S.L."})");
    // The spaces around the search text are ignored, and so is case, accented letters included.
    QTest::newRow("prospect name") << garcia << " garcía " << "all" << true;
    QTest::newRow("upper case") << garcia << "GARCÍA" << "sent" << true;
    // The words are found across the border between title and contact: "climatización garcía"
    // occurs in neither alone, but does in the two joined by a space.
    QTest::newRow("title and contact joined") << garcia << "climatización garcía" << "all" << true;
    QTest::newRow("other status") << garcia << "" << "draft" << false;
    QTest::newRow("no hit") << garcia << "soria" << "all" << false;
    QTest::newRow("Sent is sent") << R"({"status":"Sent"})" << "" << "sent" << true;
    // The status has to match as a whole; starting with "sent" is not enough.
    QTest::newRow("sent_pending is not") << R"({"status":"sent_pending"})" << "" << "sent" << false;
    QTest::newRow("pending under all") << R"({"status":"pendiente_sincronizacion"})" << "" << "all" << true;
    // A queued budget shows up under "all" but does not count as a draft, so the draft filter
    // hides it.
    QTest::newRow("pending not a draft") << R"({"status":"pendiente_sincronizacion"})" << "" << "draft" << false;
}

void BudgetsTabTest::matching()
{
    QFETCH(QString, object);
    QFETCH(QString, search);
    QFETCH(QString, filter);
    QFETCH(bool, matches);
    // `matches` is static, so the rule is checked without a tab or a server.
    QCOMPARE(BudgetsTab::matches(Budget::fromJson(*json::parse(object)), search, filter), matches);
}

void BudgetsTabTest::listsWithFiltersAndSearch()
{
    serveList(Json::array({budgetJson(42, "Mantenimiento", "draft"), budgetJson(41, "Clima", "sent")}));
    const MutationOutbox outbox(m_app->storage, m_app->clock);
    syncWait(outbox.enqueue(session(), {{"document_type", "budget"}, {"title", "En cola"}}, listPath, QString()));
    BudgetsTab *tab = openTab();
    QTRY_VERIFY(tab->snapshot().showsContent());
    QVERIFY(!tab->fromCache());
    // Two from the server plus the queued one, which comes first and so is row 0.
    QCOMPARE(tab->budgets()->rowCount(), 3);
    const QModelIndex first = tab->budgets()->index(0);
    QCOMPARE(first.data(BudgetListModel::PillLabelRole).toString(), QStringLiteral("Pendiente de envío"));
    QCOMPARE(first.data(BudgetListModel::PillColorRole).value<QColor>(), status_colors::amber());
    // The queued budget was stored without lines, so its total is zero.
    QCOMPARE(first.data(BudgetListModel::TotalRole).toString(), QStringLiteral("0,00 EUR"));
    const QModelIndex second = tab->budgets()->index(1);
    QCOMPARE(second.data(BudgetListModel::ValidUntilRole).toString(), QStringLiteral("31/01/2027"));
    QCOMPARE(second.data(BudgetListModel::TotalRole).toString(), QStringLiteral("121,00 EUR"));
    QCOMPARE(second.data(BudgetListModel::ContactNameRole).toString(), QStringLiteral("Talleres Soria"));

    tab->selectFilter(QStringLiteral("draft"));
    // Budget 42 alone is left: 41 is sent, and the queued one is not a draft.
    QCOMPARE(tab->budgets()->rowCount(), 1);
    // "Clima" exists but is sent, so the draft filter still in force leaves no row. The empty
    // texts then speak of a search without results instead of a section without budgets.
    tab->setSearchText(QStringLiteral("clima"));
    QVERIFY(tab->empty());
    QCOMPARE(tab->emptyTitle(), QStringLiteral("Sin resultados"));
    QCOMPARE(tab->emptyMessage(), QStringLiteral("Prueba con otro estado o término de búsqueda."));
    tab->clearSearch();
    QCOMPARE(tab->searchText(), QString());
    QCOMPARE(tab->budgets()->rowCount(), 1);

    // The search and the filter survive a reload.
    syncWait(tab->reload());
    QCOMPARE(tab->filterKey(), QStringLiteral("draft"));
    QCOMPARE(tab->budgets()->rowCount(), 1);
    // One request for the first load and one for the reload; filtering and searching worked on the
    // rows already held.
    QCOMPARE(requests(listPath), 2);
}

void BudgetsTabTest::offlineWithoutCopy()
{
    // Has to come before `openTab`, whose session takes the address from here. A refused
    // connection with no saved copy is shown as empty content, marked as cached but without a
    // date, and not as an error.
    m_base = FakeCrm::refusedBaseUrl();
    BudgetsTab *tab = openTab();
    QTRY_VERIFY(tab->snapshot().showsContent());
    QVERIFY(tab->fromCache());
    QVERIFY(!tab->savedAt().isValid());
    QVERIFY(tab->empty());
    QCOMPARE(tab->emptyTitle(), QStringLiteral("Aún no hay presupuestos"));
    QCOMPARE(tab->emptyMessage(), QStringLiteral("Crea el primero para empezar a trabajar."));
}

void BudgetsTabTest::pendingHeldForReviewOpensLocalSheet()
{
    serveList(Json::array());
    // Held for review by a replay that the server refused.
    const MutationOutbox outbox(m_app->storage, m_app->clock);
    // The replay gets a 422, a refusal of the data itself, so the change is kept for review with
    // the server's message.
    m_fake.on("POST", listPath, FakeResponse::json({{"message", "Datos no válidos"}}, 422));
    SessionData replaying = session();
    // The replay is given a session that states the write capability, which `session()` leaves
    // out.
    replaying.capabilities = Json{{"proposals", {{"write", true}}}};
    syncWait(outbox.enqueue(replaying,
                            {{"document_type", "budget"},
                             {"title", "Revisar"},
                             {"items", Json::array({{{"concept", "A"}, {"unit_price", 10}}})}},
                            listPath, QString()));
    // Runs the replay to its end before the tab is opened, so the tab's first load already finds
    // the budget held for review.
    syncWait(outbox.sync(replaying));
    BudgetsTab *tab = openTab();
    QTRY_VERIFY(tab->snapshot().showsContent());
    QCOMPARE(tab->budgets()->rowCount(), 1);
    const QModelIndex row = tab->budgets()->index(0);
    QCOMPARE(row.data(BudgetListModel::PillLabelRole).toString(), QStringLiteral("Revisión necesaria"));
    QCOMPARE(row.data(BudgetListModel::PillColorRole).value<QColor>(), status_colors::red());
    tab->selectFilter(QStringLiteral("draft"));
    QCOMPARE(tab->emptyTitle(), QStringLiteral("Sin resultados"));
    // Row numbers refer to the filtered list, which is empty under "draft"; without going back to
    // "all", `openAt(0)` would have no row to open.
    tab->selectFilter(QStringLiteral("all"));

    tab->openAt(0);
    QCOMPARE(m_app->sheets->depth(), 1);
    auto *local = qobject_cast<BudgetLocalSheet *>(m_app->sheets->topModel());
    QVERIFY(local);
    QVERIFY(local->requiresReview());
    QCOMPARE(local->title(), QStringLiteral("Revisar"));
    // The queued line gives just a unit price of 10. The shown total is that of one unit with 21 %
    // added: 10 x 1.21 = 12.10.
    QCOMPARE(local->total(), QStringLiteral("12,10 EUR"));
    QVERIFY(local->description().startsWith(QStringLiteral("Guardado localmente hoy a las ")));
    QVERIFY(local->description().contains(QStringLiteral("Datos no válidos")));
    // A queued budget has no server id, so opening it must not ask the server for budget 0.
    QCOMPARE(requests(QStringLiteral("/staff/commercial-documents/budget/0")), 0);
}

// An answered 500 puts the tab in its error state, unlike the refused connection in
// `offlineWithoutCopy`. The good answer is registered before `retry`, as the new load may start at
// once.
void BudgetsTabTest::failureAndRetry()
{
    m_fake.on("GET", listPath, FakeResponse::json({{"message", "Error interno"}}, 500));
    BudgetsTab *tab = openTab();
    QTRY_VERIFY(tab->snapshot().showsError());
    QCOMPARE(BudgetsTab::labels().failure, QStringLiteral("No se pudieron cargar los presupuestos."));
    serveList(Json::array({budgetJson(42, "A", "draft")}));
    tab->retry();
    QTRY_VERIFY(tab->snapshot().showsContent());
    QCOMPARE(tab->budgets()->rowCount(), 1);
}

// Changing the link's arguments has to reach the open tab as one signal, without a new load: the
// request count stays at one, so the list is not fetched again.
void BudgetsTabTest::rightsFollowTheLinkInPlace()
{
    serveList(Json::array());
    BudgetsTab *tab = openTab(false);
    QTRY_VERIFY(tab->snapshot().showsContent());
    QVERIFY(!tab->canWrite());
    QSignalSpy rights(tab, &BudgetsTab::rightsChanged);
    // The shell's rebuild after going offline keeps the screen and changes its right.
    m_link->setArguments({{QStringLiteral("canWrite"), true}});
    QCOMPARE(rights.count(), 1);
    QVERIFY(tab->canWrite());
    QVERIFY(tab->canCreate());
    QCOMPARE(requests(listPath), 1);
}

void BudgetsTabTest::detailLoadsOncePerOpening()
{
    serveList(Json::array({budgetJson(42, "Mantenimiento", "draft")}));
    // The two answers are used in turn: the first load gets the 403, the retry gets the budget.
    m_fake.on("GET", budget42, {FakeResponse::json({{"message", "Sin permiso"}}, 403),
                                FakeResponse::json({{"data", budgetJson(42, "Mantenimiento", "draft")}})});
    BudgetsTab *tab = openTab();
    QTRY_VERIFY(tab->snapshot().showsContent());
    BudgetDetailSheet *sheet = openDetail(tab, 0);
    QVERIFY(sheet);
    QVERIFY(sheet->snapshot().showsError());
    // For this 403 the sheet shows its general text and not the server's "Sin permiso", and it
    // offers a retry.
    QCOMPARE(sheet->failureMessage(), QStringLiteral("No se pudo cargar el presupuesto."));
    QVERIFY(sheet->retryable());
    sheet->retry();
    QTRY_VERIFY(sheet->snapshot().showsContent());
    // The failed load and the retry make two; showing the sheet caused no further request.
    QCOMPARE(requests(budget42), 2);
    QCOMPARE(sheet->lines()->rowCount(), 1);
    QCOMPARE(sheet->lines()->index(0).data(BudgetLineListModel::QuantityTextRole).toString(),
             QStringLiteral("3.0 x 12,50 EUR"));
    QCOMPARE(sheet->lines()->index(0).data(BudgetLineListModel::TotalRole).toString(), QStringLiteral("45,38 EUR"));
    QCOMPARE(sheet->total(), QStringLiteral("121,00 EUR"));
    // Closing without a value changes nothing.
    m_app->sheets->dismiss();
    // The tab's task lasts as long as the sheet is open. Once it has ended, the unchanged list
    // count shows that closing without a value caused no reload.
    QTRY_COMPARE(tab->tasks()->running(), 0);
    QCOMPARE(requests(listPath), 1);
    QVERIFY(m_edited.empty());
}

void BudgetsTabTest::detailActionsFollowStatusAndRights_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("canWrite");
    QTest::addColumn<bool>("send");
    QTest::addColumn<QString>("sendLabel");
    QTest::addColumn<bool>("edit");
    QTest::newRow("draft") << "draft" << true << true << "Enviar presupuesto" << true;
    // Rights and status decide together: a draft can be sent and edited, a sent budget just sent
    // again, an accepted one neither. Case in the status makes no difference here either.
    QTest::newRow("Draft") << "Draft" << true << true << "Enviar presupuesto" << true;
    QTest::newRow("sent") << "sent" << true << true << "Reenviar presupuesto" << false;
    QTest::newRow("accepted") << "accepted" << true << false << "Enviar presupuesto" << false;
    // Without the write right both actions are hidden, although the status alone would allow them.
    QTest::newRow("no right") << "draft" << false << false << "Enviar presupuesto" << false;
}

void BudgetsTabTest::detailActionsFollowStatusAndRights()
{
    QFETCH(QString, status);
    QFETCH(bool, canWrite);
    QFETCH(bool, send);
    QFETCH(QString, sendLabel);
    QFETCH(bool, edit);
    // The temporary UTF-8 text lives until the end of this statement, which is long enough because
    // the JSON value copies the string.
    const Json budget = budgetJson(42, "A", status.toUtf8().constData());
    serveList(Json::array({budget}));
    m_fake.on("GET", budget42, FakeResponse::json({{"data", budget}}));
    BudgetsTab *tab = openTab(canWrite);
    QTRY_VERIFY(tab->snapshot().showsContent());
    QCOMPARE(tab->canWrite(), canWrite);
    BudgetDetailSheet *sheet = openDetail(tab, 0);
    QVERIFY(sheet && sheet->snapshot().showsContent());
    QCOMPARE(sheet->sendVisible(), send);
    QCOMPARE(sheet->sendLabel(), sendLabel);
    QCOMPARE(sheet->editVisible(), edit);
}

void BudgetsTabTest::returnedBudgetOpensEditorOrReloads_data()
{
    QTest::addColumn<QString>("returnedStatus");
    QTest::addColumn<bool>("editorOpens");
    QTest::newRow("still a draft") << "draft" << true;
    QTest::newRow("sent") << "sent" << false;
}

// Follows the budget a sheet returns to the tab. If sending leaves it a draft, the tab passes it
// to the editor; if it comes back as sent, the tab reloads the list instead.
void BudgetsTabTest::returnedBudgetOpensEditorOrReloads()
{
    QFETCH(QString, returnedStatus);
    QFETCH(bool, editorOpens);
    serveList(Json::array({budgetJson(42, "A", "draft")}));
    m_fake.on("GET", budget42, FakeResponse::json({{"data", budgetJson(42, "A", "draft")}}));
    m_fake.on("POST", budget42 + "/send-email",
              FakeResponse::json({{"data", budgetJson(42, "A", returnedStatus.toUtf8().constData())}}));
    BudgetsTab *tab = openTab();
    QTRY_VERIFY(tab->snapshot().showsContent());
    BudgetDetailSheet *sheet = openDetail(tab, 0);
    QVERIFY(sheet);
    sheet->startSend();
    BudgetSendDialog *dialog = waitForDialog();
    QVERIFY(dialog);
    dialog->confirm();
    // Waits for the whole chain of sheet, editor and reload, so the counts below are final.
    QTRY_COMPARE(tab->tasks()->running(), 0);
    QCOMPARE(m_app->sheets->depth(), 0);
    QCOMPARE(m_edited.size(), std::size_t(editorOpens ? 1 : 0));
    if (editorOpens)
        QCOMPARE(m_edited[0]->status, QStringLiteral("draft"));
    // The editor returned nothing: no reload after it.
    QCOMPARE(requests(listPath), editorOpens ? 1 : 2);

    // "Editar presupuesto" hands the shown draft to the editor; a saved budget reloads.
    m_edited.clear();
    m_fake.on("GET", budget42, FakeResponse::json({{"data", budgetJson(42, "A", "draft")}}));
    // Now the stub editor returns a saved budget, so the tab has to reload once more: one becomes
    // two for the draft row, two becomes three for the sent row.
    m_editorAnswer = Budget::fromJson(budgetJson(42, "B", "draft"));
    sheet = openDetail(tab, 0);
    QVERIFY(sheet);
    sheet->editBudget();
    QTRY_COMPARE(tab->tasks()->running(), 0);
    QCOMPARE(m_edited.size(), std::size_t(1));
    QCOMPARE(m_edited[0]->title, QStringLiteral("A"));
    QCOMPARE(requests(listPath), editorOpens ? 2 : 3);
}

void BudgetsTabTest::savedBudgetTakesItsPlaceAtOnce_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("queued");
    QTest::addColumn<QStringList>("titles");
    // Queued budgets stay on top in the order they were queued, so the new one follows "En cola"
    // and precedes the server's budgets.
    QTest::newRow("queued after the older queued one") << R"({"title":"Nueva"})" << true
                                                       << QStringList{"En cola", "Nueva", "A", "Clima"};
    // The known id 42 replaces its old row, so "B" stands where "A" was and the number of rows
    // stays the same.
    QTest::newRow("a draft in its own place") << R"({"id":42,"title":"B","status":"draft"})" << false
                                              << QStringList{"En cola", "B", "Clima"};
    // An id the list does not hold goes in front of the server's budgets but still after the
    // queued one.
    QTest::newRow("a new one before the listed ones") << R"({"id":43,"title":"C","status":"draft"})" << false
                                                      << QStringList{"En cola", "C", "A", "Clima"};
}

void BudgetsTabTest::savedBudgetTakesItsPlaceAtOnce()
{
    QFETCH(QString, saved);
    QFETCH(bool, queued);
    QFETCH(QStringList, titles);
    serveList(Json::array({budgetJson(42, "A", "draft"), budgetJson(41, "Clima", "sent")}));
    const MutationOutbox outbox(m_app->storage, m_app->clock);
    syncWait(outbox.enqueue(session(), {{"document_type", "budget"}, {"title", "En cola"}}, listPath, QString()));
    BudgetsTab *tab = openTab();
    QTRY_VERIFY(tab->snapshot().showsContent());
    m_editorAnswer = Budget::fromJson(*json::parse(saved));
    // The local state is what marks a budget as queued; a budget without it is treated as one the
    // server has accepted.
    if (queued)
        m_editorAnswer->localState = LocalMutationState{m_app->clock->now()};
    // The stub editor answers within this call and no event loop runs before the checks, so the
    // rows read below cannot come from the reload.
    tab->create();
    // The list holds it before the reload has answered.
    QVERIFY(tab->snapshot().waiting);
    QStringList shown;
    for (int row = 0; row < tab->budgets()->rowCount(); ++row)
        shown << tab->budgets()->rowAt(row).budget.title;
    QCOMPARE(shown, titles);
}

void BudgetsTabTest::sendWithoutRecipient()
{
    Json budget = budgetJson(42, "A", "draft");
    budget.erase("client_email");
    m_fake.on("GET", budget42, FakeResponse::json({{"data", budget}}));
    auto *sheet = new BudgetDetailSheet(m_app->context, session(), 42, {true, true, false});
    // The task is kept until the test ends although its result is not used; the sheet is shown
    // here without a tab behind it.
    [[maybe_unused]] auto shown = m_app->sheets->showForResult({BudgetDetailSheet::source(), sheet});
    QTRY_VERIFY(sheet->snapshot().showsContent());
    // Cancelling and confirming without an address both have to end in the same message. The
    // messages are cleared at the start of each round, so the second round cannot pass on the text
    // left by the first.
    for (bool cancel : {true, false}) {
        m_app->messenger->clearSnackBars();
        sheet->startSend();
        BudgetSendDialog *dialog = waitForDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Enviar presupuesto"));
        QCOMPARE(dialog->email()->text(), QString());
        QCOMPARE(dialog->subject()->text(), QStringLiteral("Presupuesto A"));
        if (cancel)
            dialog->cancel();
        else
            dialog->confirm();
        QTRY_COMPARE(m_app->messenger->text(), QStringLiteral("Indica un correo destinatario."));
    }
    // Neither round may reach the server, and the sheet has to stay open for another try.
    QCOMPARE(requests(budget42 + "/send-email"), 0);
    QCOMPARE(m_app->sheets->depth(), 1);
}

// The budget is already sent, so title and button speak of sending again, and the address comes
// filled in from the client's mail.
void BudgetsTabTest::sendSucceeds()
{
    m_fake.on("GET", budget42, FakeResponse::json({{"data", budgetJson(42, "A", "sent")}}));
    m_fake.on("POST", budget42 + "/send-email", FakeResponse::json({{"data", budgetJson(42, "A", "sent")}}));
    auto *sheet = new BudgetDetailSheet(m_app->context, session(), 42, {true, true, false});
    auto shown = m_app->sheets->show<Budget>({BudgetDetailSheet::source(), sheet});
    QTRY_VERIFY(sheet->snapshot().showsContent());
    sheet->startSend();
    BudgetSendDialog *dialog = waitForDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("Reenviar presupuesto"));
    QCOMPARE(dialog->confirmLabel(), QStringLiteral("Reenviar"));
    QCOMPARE(dialog->email()->text(), QStringLiteral("compras@soria.es"));
    dialog->message()->setText(QStringLiteral("  Adjunto el presupuesto  "));
    dialog->confirm();
    // A successful send closes the sheet with the budget the server returned, which lets this wait
    // finish.
    const std::optional<Budget> returned = syncWait(std::move(shown));
    QVERIFY(returned);
    QCOMPARE(returned->status, QStringLiteral("sent"));
    QCOMPARE(m_app->messenger->text(), QStringLiteral("Presupuesto en cola de envío."));
    const Json body = *m_fake.requestsTo(budget42 + "/send-email").at(0).json;
    // The spaces typed around the message are trimmed before it is sent.
    QCOMPARE(json::textOf(body, "message"), QStringLiteral("Adjunto el presupuesto"));
    QCOMPARE(json::textOf(body, "subject"), QStringLiteral("Presupuesto A"));
}

void BudgetsTabTest::sendFailureRetriesWithTypedTexts()
{
    m_fake.on("GET", budget42, FakeResponse::json({{"data", budgetJson(42, "A", "draft")}}));
    m_fake.on("POST", budget42 + "/send-email", FakeResponse::json({{"message", "Buzón lleno"}}, 400));
    auto *sheet = new BudgetDetailSheet(m_app->context, session(), 42, {true, true, false});
    auto shown = m_app->sheets->show<Budget>({BudgetDetailSheet::source(), sheet});
    QTRY_VERIFY(sheet->snapshot().showsContent());
    sheet->startSend();
    BudgetSendDialog *dialog = waitForDialog();
    QVERIFY(dialog);
    dialog->email()->setText(QStringLiteral("otra@soria.es"));
    dialog->subject()->setText(QStringLiteral("Asunto propio"));
    dialog->message()->setText(QStringLiteral("Texto"));
    dialog->confirm();
    // For this 400 the server's own message is shown instead of a general one.
    QTRY_COMPARE(m_app->messenger->text(), QStringLiteral("Buzón lleno"));
    QVERIFY(m_app->messenger->current());
    // No duration means the message does not go away by itself, so the user has time to use its
    // retry action.
    QVERIFY(!m_app->messenger->current()->duration);
    QCOMPARE(m_app->messenger->actionLabel(), QStringLiteral("Reintentar"));
    QCOMPARE(m_app->sheets->depth(), 1);
    QVERIFY(!sheet->sending()->busy());

    // The retry opens the dialog again with the typed texts, not with the values the budget would
    // fill in.
    m_app->messenger->triggerAction();
    dialog = waitForDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->email()->text(), QStringLiteral("otra@soria.es"));
    QCOMPARE(dialog->subject()->text(), QStringLiteral("Asunto propio"));
    QCOMPARE(dialog->message()->text(), QStringLiteral("Texto"));
    dialog->cancel();
    // Cancelling the dialog leaves the sheet open, so it has to be closed before the wait below
    // can finish. It then gives an empty result, as nothing was sent.
    m_app->sheets->closeAll();
    QVERIFY(!syncWait(std::move(shown)));
}

void BudgetsTabTest::failedSendShowsWhatTheTenantHolds()
{
    serveList(Json::array({budgetJson(42, "A", "draft")}));
    m_fake.on("GET", budget42, FakeResponse::json({{"data", budgetJson(42, "A", "draft")}}));
    BudgetsTab *tab = openTab(true);
    QTRY_COMPARE(tab->budgets()->rowCount(), 1);
    BudgetDetailSheet *sheet = openDetail(tab, 0);
    QVERIFY(sheet);
    // The tenant sends it, but its answer is lost on the way.
    m_fake.on("POST", budget42 + "/send-email", FakeResponse::close());
    // The list now reports the budget as sent, as it would if the mail had gone out before the
    // connection broke. The failed send has to make the tab load again for row 0 to change.
    serveList(Json::array({budgetJson(42, "A", "sent")}));
    sheet->startSend();
    BudgetSendDialog *dialog = waitForDialog();
    QVERIFY(dialog);
    dialog->confirm();
    QTRY_COMPARE(m_app->messenger->actionLabel(), QStringLiteral("Reintentar"));
    QTRY_COMPARE(tab->budgets()->rowAt(0).budget.status, QStringLiteral("sent"));
    // Its retry belongs to the sheet: closed, the message goes with it.
    const QPointer<BudgetDetailSheet> closing(sheet);
    // The sheet is not necessarily deleted during this call, so the test polls the QPointer, which
    // turns null on deletion, before it checks that the message has gone.
    m_app->sheets->closeAll();
    QTRY_VERIFY(!closing);
    QVERIFY(!m_app->messenger->visible());
}

void BudgetsTabTest::secondSendWhileRunningIsIgnored()
{
    m_fake.on("GET", budget42, FakeResponse::json({{"data", budgetJson(42, "A", "draft")}}));
    // The delayed answer keeps the first send running long enough for the second attempt to fall
    // within it.
    m_fake.on("POST", budget42 + "/send-email",
              FakeResponse::json({{"data", budgetJson(42, "A", "sent")}}).afterHeaders(300ms));
    auto *sheet = new BudgetDetailSheet(m_app->context, session(), 42, {true, true, false});
    auto shown = m_app->sheets->show<Budget>({BudgetDetailSheet::source(), sheet});
    QTRY_VERIFY(sheet->snapshot().showsContent());
    sheet->startSend();
    BudgetSendDialog *dialog = waitForDialog();
    QVERIFY(dialog);
    dialog->confirm();
    // Waits until the request has reached the server, so the second `startSend` surely meets a
    // send in progress.
    QTRY_COMPARE(requests(budget42 + "/send-email"), 1);
    QVERIFY(sheet->sending()->busy());
    sheet->startSend();
    // No second dialog opens, and the count at the end confirms that one request was made in all.
    QCOMPARE(m_app->dialogs->depth(), 0);
    QVERIFY(syncWait(std::move(shown)));
    QCOMPARE(requests(budget42 + "/send-email"), 1);
}

void BudgetsTabTest::sharePdfWritesPrivateFile()
{
    m_fake.on("GET", budget42, FakeResponse::json({{"data", budgetJson(42, "Mantenimiento", "draft")}}));
    // Two different contents, used in turn. The first is delayed so that the second tap falls into
    // a running download.
    m_fake.on("GET", budget42 + "/pdf", {FakeResponse::raw(200, "application/pdf", "%PDF-1.4 uno").afterHeaders(200ms),
                                         FakeResponse::raw(200, "application/pdf", "%PDF-1.4 dos")});
    auto *sheet = new BudgetDetailSheet(m_app->context, session(), 42, {true, true, false});
    [[maybe_unused]] auto shown = m_app->sheets->showForResult({BudgetDetailSheet::source(), sheet});
    QTRY_VERIFY(sheet->snapshot().showsContent());
    sheet->startShare();
    QVERIFY(sheet->sharing()->busy());
    // A tap while it runs does not download again.
    sheet->startShare();
    QTRY_COMPARE(int(m_share->files.size()), 1);
    // One download for two taps, as the second came while the first was still running.
    QCOMPARE(requests(budget42 + "/pdf"), 1);
    // Once the first share has ended, a new tap downloads again instead of reusing the earlier
    // file.
    sheet->startShare();
    QTRY_COMPARE(int(m_share->files.size()), 2);
    const QString path = m_share->files.at(1).paths.at(0);
    // The file name comes from the budget's id, so sharing it twice writes to the same path, and
    // the content read below has to be that of the second download.
    QCOMPARE(path, m_share->folder() + QStringLiteral("/presupuesto-42.pdf"));
    QCOMPARE(m_share->written.at(0), path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("%PDF-1.4 dos"));
    QCOMPARE(m_share->files.at(1).message.text, QStringLiteral("Mantenimiento"));
    QCOMPARE(m_share->files.at(1).message.subject, QStringLiteral("Mantenimiento"));
    QCOMPARE(m_share->files.at(1).message.title, QStringLiteral("Mantenimiento"));
    QVERIFY(!m_app->messenger->visible());
    m_app->sheets->closeAll();
}

void BudgetsTabTest::sharePdfRefusesPages()
{
    m_fake.on("GET", budget42, FakeResponse::json({{"data", budgetJson(42, "A", "draft")}}));
    // A page with status 200 is not a PDF: the content type decides, and nothing may be written or
    // shared.
    m_fake.on("GET", budget42 + "/pdf", FakeResponse::raw(200, "text/html", "<html>Inicia sesión</html>"));
    auto *sheet = new BudgetDetailSheet(m_app->context, session(), 42, {true, true, false});
    [[maybe_unused]] auto shown = m_app->sheets->showForResult({BudgetDetailSheet::source(), sheet});
    QTRY_VERIFY(sheet->snapshot().showsContent());
    // Awaits the task itself where the previous test uses `startShare`, so the download has ended
    // one way or the other when the checks run.
    syncWait(sheet->sharePdf());
    QCOMPARE(m_app->messenger->text(), QStringLiteral("No fue posible descargar el PDF."));
    QVERIFY(m_share->written.isEmpty());
    QVERIFY(m_share->files.isEmpty());
    // A write that fails says so.
    m_app->messenger->clearSnackBars();
    m_fake.on("GET", budget42 + "/pdf", FakeResponse::raw(200, "application/pdf", "%PDF-1.4"));
    // The download now succeeds and just the writing fails, so the user has to see the share's own
    // text and not the one about downloading.
    m_share->failWrite = ShareException::writeFailedText();
    syncWait(sheet->sharePdf());
    QCOMPARE(m_app->messenger->text(), ShareException::writeFailedText());
    m_app->sheets->closeAll();
}

void BudgetsTabTest::profileSheetShowsFailureMessage()
{
    installBudgetsRoutes(m_app->context);
    QVERIFY(m_app->context.routes.budgetDetail);
    m_fake.on("GET", budget42, FakeResponse::json({{"message", "No tienes acceso a este presupuesto."}}, 404));
    ModalRequest request = m_app->context.routes.budgetDetail(session(), 42, true);
    // The model is taken out before the request is moved into `showForResult`; the sheet can then
    // be checked through this pointer.
    auto *sheet = qobject_cast<BudgetDetailSheet *>(request.model);
    QVERIFY(sheet);
    [[maybe_unused]] auto first = m_app->sheets->showForResult(std::move(request));
    QTRY_VERIFY(sheet->snapshot().showsError());
    // For this 404 the server's message is shown and no retry is offered, unlike the 403 in
    // `detailLoadsOncePerOpening`.
    QCOMPARE(sheet->failureMessage(), QStringLiteral("No tienes acceso a este presupuesto."));
    QVERIFY(!sheet->retryable());

    m_fake.on("GET", budget42, FakeResponse::json({{"data", budgetJson(42, "A", "draft")}}));
    // A new request means a new sheet with its own load, so the earlier failure does not carry
    // over.
    ModalRequest again = m_app->context.routes.budgetDetail(session(), 42, true);
    sheet = qobject_cast<BudgetDetailSheet *>(again.model);
    [[maybe_unused]] auto second = m_app->sheets->showForResult(std::move(again));
    QTRY_VERIFY(sheet->snapshot().showsContent());
    QVERIFY(sheet->sendVisible());
    // The budget is a draft that can be sent, yet a sheet made by this route offers no editing.
    QVERIFY(!sheet->editVisible());
    m_app->sheets->closeAll();
}

void BudgetsTabTest::registeredRoutes()
{
    installBudgetsRoutes(m_app->context);
    const SectionScreenFactory *factory = m_app->context.routes.sectionScreen(QStringLiteral("BudgetsTab"));
    QVERIFY(factory);
    serveList(Json::array());
    m_link = std::make_unique<SectionLink>(SectionLink::Arguments{{QStringLiteral("canWrite"), true}},
                                           std::nullopt, nullptr);
    SectionContext section;
    section.session = session();
    section.link = m_link.get();
    // Each identity the shell hands out makes a screen of its own, which loads.
    section.identity = QStringLiteral("budgets_0");
    // The context is passed again for each page with just the identity changed. Two different
    // models and two list requests show that pages are neither shared nor reused.
    const NavigatorPage first = (*factory)(section);
    section.identity = QStringLiteral("budgets_1");
    const NavigatorPage second = (*factory)(section);
    QCOMPARE(first.source, BudgetsTab::pageSource());
    auto *a = qobject_cast<BudgetsTab *>(first.model);
    auto *b = qobject_cast<BudgetsTab *>(second.model);
    QVERIFY(a && b && a != b);
    QTRY_VERIFY(a->empty() && b->empty());
    QCOMPARE(requests(listPath), 2);
    // The installed section opens the editor with "Nuevo".
    QVERIFY(a->canWrite());
    QVERIFY(a->canCreate());
    QVERIFY(m_app->context.routes.budgetCreateSheet);
    // These pages were not handed to a navigator, so the test deletes them itself, while the link
    // they point to still exists; `cleanup` releases it later.
    delete a;
    delete b;
}

// Runs on a core application without a GUI, so no display is needed. The include after it holds
// the moc output for the test class declared in this source file.
QTEST_GUILESS_MAIN(BudgetsTabTest)
#include "budgets_tab_test.moc"
