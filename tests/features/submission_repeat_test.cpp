/*
 * Runs each screen that creates or sends something through two presses of its submit action
 * against a fake server, and compares the operation id and the body the two presses send. The
 * table built by screens() says how to open, fill, press and alter each screen, and
 * pressedAgain_data() crosses it with the kinds of repeat. For each row, pressedAgain() installs
 * one POST handler whose answer follows m_mode, lets the first press fail, moves the clock on,
 * then has the second press accepted. The helper press() drives the screen and returns the key of
 * the first request it caused. A new key is expected only after a changed field or a 422; in the
 * other cases the second press must reuse the first one's.
 */
#include "core/domain/expenses_repository.h"
#include "core/network/crm_api.h"
#include "features/budgets/budget_detail_sheet.h"
#include "features/calendar/calendar_create_sheet.h"
#include "features/chat/create_topic_sheet.h"
#include "features/chat/topic_screen.h"
#include "features/expenses/expense_composer_sheet.h"
#include "features/invoices/invoice_detail_sheet.h"
#include "features/invoices/invoice_draft_form.h"
#include "features/portal/portal_chat_screen.h"
#include "features/portal/portal_ticket_compose_screen.h"
#include "features/portal/portal_ticket_detail_screen.h"
#include "features/records/contact_create_sheet.h"
#include "features/workshop/workshop_reception_screen.h"
#include "submission_repeat.h"

#include <QElapsedTimer>
#include <QPointer>

using namespace test_support;
using namespace submission_repeat;
using namespace std::chrono_literals;

namespace {

// Serves both as the client's limit in initTestCase() and as the base of the late answer, which
// waits twice as long (3000 ms). Deriving one from the other keeps the answer late if this value
// changes.
constexpr auto headersLimit = 1500ms;

// What lies between the two presses. Under changedInput and afterRefusal the second press must
// carry a new key; under the other four it must carry the first key and the same body.
enum class Repeat { sameInput, pastMidnight, asItOpens, changedInput, afterRefusal, afterOneFormMissing };

// Builds one invoice whose amounts agree with each other: one line of 1 x 100 gives the subtotal
// of 100, and 21 of tax brings the total to 121. Only the id and status vary between callers.
Json invoiceJson(qint64 id, const char *status)
{
    return Json{{"id", id},
                {"series_code", "A"},
                {"customer_name", "Acme"},
                {"description", "Servicio"},
                {"subtotal_amount", 100},
                {"tax_amount", 21},
                {"total_amount", 121},
                {"status", status},
                {"issue_date", "2026-03-05"},
                {"document_type", "FACTURA"},
                {"lines", Json::array({{{"description", "Hora"}, {"quantity", 1}, {"unit_price", 100}}})}};
}

// Each entry is filled by position: POST path, accepting answer, open, press, change, busy flag
// and, for some, a final true that adds the asItOpens row. Where change is nullptr, the changed
// input has to be entered by the press callback itself, told by env.changed. Except where a dialog
// is filled at each press, the press callbacks type nothing, so an equal second body also shows
// that the screen kept its input after the failure.
Screens screens()
{
    Screens all;
    all["invoice draft"] = {
        QStringLiteral("/staff/fiscal-invoices"),
        Json{{"data", invoiceJson(9, "draft")}},
        [](Env &env) -> QObject * {
            // Answers are registered before the form is requested, so that whatever it loads on
            // opening finds one.
            env.fake.on("GET", "/staff/clients?limit=100", FakeResponse::json({{"items", Json::array()}}));
            const ModalRequest request = InvoiceDraftForm::request(env.app.context, env.staff, std::nullopt);
            env.showSheet(request);
            auto *form = qobject_cast<InvoiceDraftForm *>(request.model);
            (void)QTest::qWaitFor([form] { return form->clientState() != QLatin1String("loading"); }, 5000);
            // Filled in only once the client list has left its loading state, or the wait has run
            // out after 5 s.
            form->customerName()->edit(QStringLiteral("Acme"));
            form->conceptField()->edit(QStringLiteral("Horas"));
            form->lineAt(0)->description()->edit(QStringLiteral("Hora"));
            form->lineAt(0)->price()->edit(QStringLiteral("40"));
            return form;
        },
        [](Env &, QObject *screen) { qobject_cast<InvoiceDraftForm *>(screen)->submit(); },
        [](QObject *screen) {
            // Turns "Horas" into "Horas extra" and leaves the other fields alone, so this one
            // field must be enough to make a new submission.
            qobject_cast<InvoiceDraftForm *>(screen)->conceptField()->edit(QStringLiteral("Horas extra"));
        },
        flag<InvoiceDraftForm>([](InvoiceDraftForm *form) { return form->saving(); })};
    all["invoice rectification"] = {
        QStringLiteral("/staff/fiscal-invoices/7/rectification-draft"),
        Json{{"data", {{"id", 40}}}},
        [](Env &env) -> QObject * {
            // Invoice 7 is the issued one that gets opened; its id is also the one in the POST
            // path.
            env.fake.on("GET", "/staff/fiscal-invoices/7",
                        FakeResponse::json({{"data", invoiceJson(7, "issued")}}));
            // The POST answer names id 40, so the new draft can be fetched should the app go on to
            // it after the accepted press.
            env.fake.on("GET", "/staff/fiscal-invoices/40",
                        FakeResponse::json({{"data", invoiceJson(40, "draft")}}));
            const ModalRequest request = InvoiceDetailSheet::request(
                env.app.context, env.staff, FiscalInvoice::fromJson(invoiceJson(7, "issued")), true);
            env.showSheet(request);
            auto *sheet = qobject_cast<InvoiceDetailSheet *>(request.model);
            (void)QTest::qWaitFor([sheet] { return sheet->snapshot().showsContent(); }, 5000);
            return sheet;
        },
        [](Env &env, QObject *screen) {
            // The action only brings up the dialog; confirming there submits. If no dialog appears
            // nothing is confirmed, so without a request press() returns an empty key and the
            // "mob-" check fails the row.
            qobject_cast<InvoiceDetailSheet *>(screen)->runAction();
            if (auto *dialog = env.topDialog<InvoiceRectificationDialog>())
                dialog->confirm();
        },
        nullptr,
        flag<InvoiceDetailSheet>([](InvoiceDetailSheet *sheet) { return sheet->busy(); }),
        true};
    all["expense"] = {
        QStringLiteral("/staff/expenses"),
        Json{{"data", {{"id", 70}, {"title", "Viaje"}}}},
        [](Env &env) -> QObject * {
            // The composer takes its fields from this schema, so they can be filled only after it
            // has loaded. The default category, "dietas", is also one of the offered options.
            env.fake.on("GET", "/staff/finance/composer/expense",
                        FakeResponse::json({{"schema", Json::parse(R"({"title":"Nuevo gasto",
                            "defaults":{"category":"dietas"},
                            "fields":[{"key":"title"},
                                      {"key":"category","options":[{"value":"dietas","label":"Dietas"}]}]})")}}));
            const ModalRequest request =
                ExpenseComposerSheet::request(env.app.context, env.staff, ExpensesRepository(), std::nullopt);
            env.showSheet(request);
            auto *sheet = qobject_cast<ExpenseComposerSheet *>(request.model);
            (void)QTest::qWaitFor([sheet] { return sheet->snapshot().showsContent(); }, 5000);
            sheet->titleField()->setText(QStringLiteral("Viaje"));
            // Typed with a decimal comma. The changed-input row replaces it with 13, a different
            // amount and not just another spelling of the same one.
            sheet->amountField()->setText(QStringLiteral("12,5"));
            return sheet;
        },
        [](Env &, QObject *screen) { qobject_cast<ExpenseComposerSheet *>(screen)->submit(); },
        [](QObject *screen) {
            qobject_cast<ExpenseComposerSheet *>(screen)->amountField()->setText(QStringLiteral("13"));
        },
        flag<ExpenseComposerSheet>([](ExpenseComposerSheet *sheet) { return sheet->saving(); })};
    all["budget send"] = {
        QStringLiteral("/staff/commercial-documents/budget/42/send-email"),
        Json{{"data", {{"id", 42}, {"title", "A"}, {"status", "sent"}}}},
        [](Env &env) -> QObject * {
            env.fake.on("GET", "/staff/commercial-documents/budget/42",
                        FakeResponse::json({{"data",
                                             {{"id", 42},
                                              {"title", "A"},
                                              {"status", "draft"},
                                              {"client_email", "compras@soria.es"},
                                              {"items", Json::array()}}}}));
            // Only the sheet is tracked as the screen's model. The send dialog is a separate
            // object looked up again at each press, so the busy flag has to be read from the
            // sheet.
            auto *sheet = new BudgetDetailSheet(env.app.context, env.staff, 42, {true, true, false});
            env.showSheet({BudgetDetailSheet::source(), sheet});
            (void)QTest::qWaitFor([sheet] { return sheet->snapshot().showsContent(); }, 5000);
            return sheet;
        },
        [](Env &env, QObject *screen) {
            // After a failure the snack bar's "Reintentar" reopens the dialog with what was typed;
            // the sheet's own "Enviar" opens it anew.
            if (env.app.messenger->text().isEmpty() || env.changed || env.asItOpens)
                qobject_cast<BudgetDetailSheet *>(screen)->startSend();
            else
                env.app.messenger->triggerAction();
            // Cleared only after the bar's action has been used, since the action belongs to the
            // bar. It also leaves the messenger empty before confirming, so text found at the next
            // press comes from this attempt.
            env.app.messenger->clearSnackBars();
            auto *dialog = env.topDialog<BudgetSendDialog>();
            if (!dialog)
                return;
            // The flag is set only after the first press, which therefore does type this message.
            // The second press then sends the dialog just as it opened, and since both bodies must
            // match, the dialog has to come back with the message already in it.
            if (!env.asItOpens)
                dialog->message()->setText(QStringLiteral("Adjunto el presupuesto."));
            // The message above is typed again unchanged, so the subject is the only difference.
            // It is set here because the dialog does not exist yet when pressedAgain() would run a
            // change callback.
            if (env.changed)
                dialog->subject()->setText(QStringLiteral("Presupuesto A (revisado)"));
            dialog->confirm();
        },
        nullptr,
        flag<BudgetDetailSheet>([](BudgetDetailSheet *sheet) { return sheet->sending()->busy(); }),
        true};
    all["agenda event"] = {
        QStringLiteral("/staff/calendar"),
        Json{{"data", {{"id", 3}}}},
        [](Env &env) -> QObject * {
            // An empty member list is enough, as the entry picks nobody and does not wait for the
            // list before typing the title.
            env.fake.on("GET", "/staff/members?for=calendar", FakeResponse::json({{"data", Json::array()}}));
            const ModalRequest request = CalendarCreateSheet::request(env.app.context, env.staff);
            env.showSheet(request);
            auto *sheet = qobject_cast<CalendarCreateSheet *>(request.model);
            sheet->titleField()->setText(QStringLiteral("Visita"));
            return sheet;
        },
        [](Env &, QObject *screen) { qobject_cast<CalendarCreateSheet *>(screen)->submit(); },
        [](QObject *screen) {
            // The description was left empty on the first press, so filling in a field that was
            // blank must count as changed input too.
            qobject_cast<CalendarCreateSheet *>(screen)->descriptionField()->setText(
                QStringLiteral("Con Ana"));
        },
        flag<CalendarCreateSheet>([](CalendarCreateSheet *sheet) { return sheet->saving(); })};
    all["chat message"] = {
        QStringLiteral("/staff/talvora/topics/8/messages"),
        Json{{"message", {{"body_text", "Hola"}, {"actor", {{"id", 1}, {"name", "Ana"}}}}}},
        [](Env &env) -> QObject * {
            // The topic grants can_post, so the screen has the right to send; its message list
            // starts empty.
            env.fake.on("GET", "/staff/talvora/topics/8",
                        FakeResponse::json(
                            {{"topic", {{"id", 8}, {"title", "Obra"}, {"permissions", {{"can_post", true}}}}},
                             {"messages", Json::array()}}));
            // Only the id is set, as on an entry whose details are still to be fetched; the title
            // and permissions come with the GET above.
            ChatTopic listed;
            listed.id = 8;
            auto *screen = new TopicScreen(env.app.context, env.staff, listed, true);
            env.app.navigator->replaceAll({TopicScreen::pageSource(), screen});
            (void)QTest::qWaitFor([screen] { return screen->snapshot().showsContent(); }, 5000);
            screen->setDraft(QStringLiteral("Hola"));
            return screen;
        },
        [](Env &, QObject *screen) { qobject_cast<TopicScreen *>(screen)->send(); },
        [](QObject *screen) {
            qobject_cast<TopicScreen *>(screen)->setDraft(QStringLiteral("Hola a todos"));
        },
        flag<TopicScreen>([](TopicScreen *screen) { return screen->sending(); })};
    all["chat topic"] = {QStringLiteral("/staff/talvora/topics"),
                         Json{{"topic", {{"id", 31}, {"title", "Tema"}}}},
                         [](Env &env) -> QObject * {
                             // A channel with nothing but an id is given to the sheet, which
                             // leaves the subject as the one field to fill.
                             ChatChannel channel;
                             channel.id = 4;
                             auto *sheet = new CreateTopicSheet(env.app.context, env.staff, {channel});
                             env.showSheet({CreateTopicSheet::pageSource(), sheet});
                             sheet->subjectField()->edit(QStringLiteral("Tema"));
                             return sheet;
                         },
                         [](Env &, QObject *screen) { qobject_cast<CreateTopicSheet *>(screen)->save(); },
                         [](QObject *screen) {
                             qobject_cast<CreateTopicSheet *>(screen)->subjectField()->edit(
                                 QStringLiteral("Tema 2"));
                         },
                         flag<CreateTopicSheet>([](CreateTopicSheet *sheet) { return sheet->saving(); })};
    // Clients and prospects share one sheet and differ in kind and POST path, so both entries come
    // from the same code.
    for (const ContactKind kind : {ContactKind::client, ContactKind::prospect}) {
        const bool client = kind == ContactKind::client;
        all[client ? "client" : "prospect"] = {
            client ? QStringLiteral("/staff/clients") : QStringLiteral("/staff/prospects"),
            Json{{"data", {{"id", 5}, {"name", "Ana"}}}},
            [kind](Env &env) -> QObject * {
                // The kind is captured by value because the lambda is stored in the map and runs
                // long after the loop variable is gone.
                const ModalRequest request = ContactCreateSheet::request(env.app.context, env.staff, kind);
                env.showSheet(request);
                auto *sheet = qobject_cast<ContactCreateSheet *>(request.model);
                sheet->nameField()->setText(QStringLiteral("Ana"));
                return sheet;
            },
            [](Env &, QObject *screen) { qobject_cast<ContactCreateSheet *>(screen)->save(); },
            [](QObject *screen) {
                qobject_cast<ContactCreateSheet *>(screen)->cityField()->setText(QStringLiteral("Soria"));
            },
            flag<ContactCreateSheet>([](ContactCreateSheet *sheet) { return sheet->saving(); })};
    }
    all["portal ticket"] = {
        QStringLiteral("/portal/tickets"),
        Json{{"data", {{"id", 1}}}},
        [](Env &env) -> QObject * {
            // The portal screens are opened with env.portal, the session whose audience is
            // "portal", where the others use env.staff.
            auto *screen = new PortalTicketComposeScreen(env.app.context, env.portal);
            env.app.navigator->open({PortalTicketComposeScreen::pageSource(), screen});
            screen->subject()->setText(QStringLiteral("Factura de marzo"));
            screen->message()->setText(QStringLiteral("No se descarga."));
            return screen;
        },
        [](Env &, QObject *screen) { qobject_cast<PortalTicketComposeScreen *>(screen)->create(); },
        [](QObject *screen) {
            qobject_cast<PortalTicketComposeScreen *>(screen)->message()->setText(
                QStringLiteral("No se descarga nada."));
        },
        flag<PortalTicketComposeScreen>([](PortalTicketComposeScreen *screen) { return screen->sending(); })};
    all["portal ticket reply"] = {
        QStringLiteral("/portal/tickets/3/messages"),
        Json::object(),
        [](Env &env) -> QObject * {
            // One earlier staff reply is in the thread, and the ticket is open, so the customer is
            // answering an ongoing conversation.
            env.fake.on("GET", "/portal/tickets/3",
                        FakeResponse::json(Json::parse(R"({"data":{"title":"Factura","status":"open",
                            "messages":[{"is_staff_reply":true,"message_text":"Hola"}]}})")));
            PortalTicket listed;
            listed.id = 3;
            auto *screen = new PortalTicketDetailScreen(env.app.context, env.portal, listed);
            env.app.navigator->open({PortalTicketDetailScreen::pageSource(), screen});
            (void)QTest::qWaitFor([screen] { return !screen->loading(); }, 5000);
            // Set after the wait for the ticket, so the reply is written on the loaded screen.
            screen->reply()->setText(QStringLiteral("Gracias"));
            return screen;
        },
        [](Env &, QObject *screen) { qobject_cast<PortalTicketDetailScreen *>(screen)->send(); },
        [](QObject *screen) {
            qobject_cast<PortalTicketDetailScreen *>(screen)->reply()->setText(
                QStringLiteral("Gracias, ya va."));
        },
        flag<PortalTicketDetailScreen>([](PortalTicketDetailScreen *screen) { return screen->replying(); })};
    all["portal chat message"] = {
        QStringLiteral("/portal/chat/topics/1/messages"),
        Json::object(),
        [](Env &env) -> QObject * {
            // An empty history will do: the test looks only at what is posted to this topic.
            env.fake.on("GET", "/portal/chat/topics/1",
                        FakeResponse::json(Json::parse(R"({"data":{"messages":[]}})")));
            auto *screen =
                new PortalChatTopicScreen(env.app.context, env.portal, Json{{"id", 1}, {"title", "Tienda"}});
            env.app.navigator->open({PortalChatTopicScreen::pageSource(), screen});
            (void)QTest::qWaitFor([screen] { return !screen->loading(); }, 5000);
            screen->setDraft(QStringLiteral("Hola"));
            return screen;
        },
        [](Env &, QObject *screen) { qobject_cast<PortalChatTopicScreen *>(screen)->send(); },
        [](QObject *screen) {
            qobject_cast<PortalChatTopicScreen *>(screen)->setDraft(QStringLiteral("Hola, ¿qué tal?"));
        },
        flag<PortalChatTopicScreen>([](PortalChatTopicScreen *screen) { return screen->sending(); })};
    all["workshop reception"] = {
        QStringLiteral("/staff/modules/taller/create_reception"),
        Json{{"data", {{"id", 99}}}},
        [](Env &env) -> QObject * {
            env.fake.on("GET", "/staff/modules/taller/reception_options",
                        FakeResponse::json(Json::parse(R"({"data":{"clients":[{"id":1,"name":"Ana Ruiz"}],
                            "vehicles":[],"priorities":[{"value":"media","label":"Media"}],
                            "order_types":[{"value":"reparacion","label":"Reparación"}]}})")));
            auto *screen = new WorkshopReceptionScreen(env.app.context, env.staff, QStringLiteral("taller"));
            env.app.navigator->open({WorkshopReceptionScreen::pageSource(), screen});
            (void)QTest::qWaitFor([screen] { return !screen->snapshot().waiting; }, 5000);
            // Picks by position in the loaded options, where index 0 is "Ana Ruiz". It depends on
            // the wait above, because there is no client to choose before the options arrive.
            screen->chooseClient(0);
            screen->plate()->setText(QStringLiteral("7777XYZ"));
            screen->reason()->setText(QStringLiteral("No arranca"));
            screen->surname()->setText(QStringLiteral("Ruiz"));
            return screen;
        },
        [](Env &, QObject *screen) { qobject_cast<WorkshopReceptionScreen *>(screen)->submit(); },
        [](QObject *screen) {
            // The mileage was blank on the first press, so here too an optional field filled in
            // later must lead to a new submission.
            qobject_cast<WorkshopReceptionScreen *>(screen)->mileage()->setText(QStringLiteral("1200"));
        },
        flag<WorkshopReceptionScreen>([](WorkshopReceptionScreen *screen) { return screen->saving(); })};
    // Adds further entries to the same map. It has to run before the return so that they get the
    // same rows as the ones above.
    addFieldScreens(all);
    return all;
}

} // namespace

/// Pressing again after a creation or send whose outcome is unknown repeats it under the same
/// operation id, on every screen that keeps its form filled after a failure.
class SubmissionRepeatTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The client is configured once for the whole run, with the fake's transport in place of the
    // real network and limits short enough for the time-out rows.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {headersLimit, 3000ms}, 1ms}); }
    void init();
    void cleanup();
    void pressedAgain_data();
    void pressedAgain();

private:
    // How the POST handler answers at the moment a request arrives. The first press meets one of
    // the first three modes and the second press meets accept.
    enum class Mode { failing, lateThenMissing, refuse, accept };
    [[nodiscard]] SessionData session(const char *audience) const;
    /// Presses and waits until the screen is idle again (or gone), closing what it shows over
    /// itself after the request (a receipt); the key of its first request.
    QByteArray press(Env &env, const Screen &screen, QPointer<QObject> model);

    FakeCrm m_fake;
    QString m_base;
    // Never reset, so that each row gets its own base address and destination id: /t1 with d1,
    // then /t2 with d2.
    int m_counter = 0;
    Mode m_mode = Mode::accept;
    // Counts the POSTs answered on the first address form in lateThenMissing mode; only the one
    // that finds it at 0 gets the late answer.
    int m_formAttempts = 0;
    std::unique_ptr<TestAppContext> m_app;
};

void SubmissionRepeatTest::init()
{
    m_fake.reset();
    // Under a base address of its own, a request still on its way from an earlier row cannot be
    // taken for one of this row's.
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>();
    m_mode = Mode::accept;
    // Must start at 0 in each row, or no attempt would be answered late and the time-out case
    // would become a plain 502.
    m_formAttempts = 0;
}

void SubmissionRepeatTest::cleanup()
{
    // What is on display is closed and left to settle while the app context still exists; only
    // then is the context destroyed.
    m_app->dialogs->closeAll();
    m_app->sheets->closeAll();
    m_app->settle();
    m_app.reset();
}

// The staff and portal sessions of a row share base address, destination and token, and differ
// only in audience.
SessionData SubmissionRepeatTest::session(const char *audience) const
{
    SessionData s;
    s.destinationId = QStringLiteral("d%1").arg(m_counter);
    s.crmUrl = m_base;
    s.email = QStringLiteral("ana@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QString::fromLatin1(audience);
    return s;
}

QByteArray SubmissionRepeatTest::press(Env &env, const Screen &screen, QPointer<QObject> model)
{
    // The count before pressing is also the index of the first request this press makes. If the
    // first press made three requests (0 to 2), the second starts with 3 and reads its key at
    // index 3.
    const std::size_t before = m_fake.requestsTo(screen.path).size();
    screen.press(env, model);
    // Waits for the request first, because a screen that has not begun to send yet would look idle
    // to the wait below. The empty key returned when none comes in 5 s fails the caller's "mob-"
    // check.
    if (!QTest::qWaitFor([&] { return m_fake.requestsTo(screen.path).size() > before; }, 5000))
        return {};
    (void)QTest::qWaitFor(
        [&] {
            // Done only once the request has been recorded, so the dialog that submits is not
            // closed before it has sent. It is repeated at each poll because a receipt may open
            // later.
            if (m_app->dialogs->depth() > 0)
                m_app->dialogs->closeAll();
            // The pointer turns null when the screen is destroyed, as may happen after success, so
            // it is tested before the busy flag is read.
            return !model || !screen.busy(model);
        },
        10000);
    return m_fake.requestsTo(screen.path).at(before).header("Idempotency-Key");
}

void SubmissionRepeatTest::pressedAgain_data()
{
    // The column names must match the variable names in the QFETCH lines of pressedAgain().
    QTest::addColumn<QString>("name");
    QTest::addColumn<Repeat>("repeat");
    for (const auto &[name, screen] : screens()) {
        // An ordinary screen gets five rows. The budget send gets six, with asItOpens added; the
        // rectification gets that one too but loses changedInput, which makes five again.
        QTest::addRow("%s, same input after a 502", qPrintable(name)) << name << Repeat::sameInput;
        QTest::addRow("%s, the same input after a 502 that ends past midnight", qPrintable(name))
            << name << Repeat::pastMidnight;
        // Only for screens whose press opens a dialog, where the input has to survive in a dialog
        // that is opened anew.
        if (screen.opensAtPress)
            QTest::addRow("%s, pressed again as it opens after a 502", qPrintable(name))
                << name << Repeat::asItOpens;
        // The rectification sends no input of its own.
        if (name != QLatin1String("invoice rectification"))
            QTest::addRow("%s, one field changed after a 502", qPrintable(name))
                << name << Repeat::changedInput;
        QTest::addRow("%s, same input after a 422", qPrintable(name)) << name << Repeat::afterRefusal;
        QTest::addRow("%s, same input after a time-out on one address form and a 404 on the other",
                      qPrintable(name))
            << name << Repeat::afterOneFormMissing;
    }
}

void SubmissionRepeatTest::pressedAgain()
{
    QFETCH(QString, name);
    QFETCH(Repeat, repeat);
    // Copied out, because the map is a temporary that is gone at the end of this statement. The
    // handler below takes its own copy as well.
    const Screen screen = screens().at(name);
    // Nobody can tell whether a creation answered by a server error was made. Nor one whose
    // first attempt is answered only after the client gave up waiting, on a tenant that serves
    // one address form only: the client's further tries there meet a gateway's error page, and
    // the other form, where it turns then, answers 404.
    m_fake.onHandler("POST", screen.path, [this, screen](const RecordedRequest &request) {
        // The mode is read at each request, so setting m_mode between the presses changes the
        // answers without registering the handler again.
        switch (m_mode) {
        case Mode::failing:
            return FakeResponse::json({{"message", "Error interno"}}, 502);
        case Mode::lateThenMissing:
            if (request.form == 1)
                return FakeResponse::json({{"message", "Ruta no encontrada"}}, 404);
            // The first attempt gets the accepting answer, but only after 3000 ms against a limit
            // of 1500 ms, so the client has stopped waiting although the server accepted. Later
            // attempts on this form get the gateway page below.
            if (m_formAttempts++ == 0)
                return FakeResponse::json(screen.answer).afterHeaders(headersLimit * 2);
            return FakeResponse::raw(502, "text/html", "<html>Bad gateway</html>");
        case Mode::refuse:
            // A refusal is a definite outcome: nothing was created, so the next press counts as a
            // new submission with a new key.
            return FakeResponse::json({{"message", "Revisa los datos."}}, 422);
        case Mode::accept:
            break;
        }
        return FakeResponse::json(screen.answer);
    });
    Env env{m_fake, *m_app, session("staff"), session("portal"), {}};
    // What a screen fills in by itself is of the day before the repeat.
    const QDate firstDay(2026, 12, 16);
    // Set before the screen opens, so that a date it fills in by itself is the 16th. The later
    // advance of at least 60 s takes 23:59:30 to 00:00:30 or beyond on the 17th.
    if (repeat == Repeat::pastMidnight)
        m_app->clock->current = QDateTime(firstDay, QTime(23, 59, 30));
    // A guarded pointer, so the test can tell below whether the screen outlived the failure.
    const QPointer<QObject> model = screen.open(env);
    QVERIFY(model);

    // Chosen after opening, just in time for the first press. The four kinds not named here all
    // start from a plain 502.
    m_mode = repeat == Repeat::afterRefusal          ? Mode::refuse
             : repeat == Repeat::afterOneFormMissing ? Mode::lateThenMissing
                                                     : Mode::failing;
    QElapsedTimer attempt;
    attempt.start();
    const QByteArray first = press(env, screen, model);
    // Fails both for a key of another form and for the empty one press() returns when no request
    // was made.
    QVERIFY(first.startsWith("mob-"));
    QVERIFY2(model, "a failed submission keeps its form");
    // The user presses again once the failure shows: by then the clock has moved on by what the
    // attempt took, which under the real limits (20 s to the headers, three tries on each
    // address form) is a minute or more.
    m_app->clock->advance(attempt.elapsed() + 60'000);
    // Confirms that the date really changed; otherwise the row would pass without testing anything
    // beyond sameInput.
    if (repeat == Repeat::pastMidnight)
        QCOMPARE(m_app->clock->now().date(), firstDay.addDays(1));
    // Raised only now, so that the first press still types its input and the second finds it, or
    // not, in the reopened dialog.
    env.asItOpens = repeat == Repeat::asItOpens;
    // May be more than one, since a single press can try several times. The second press's
    // requests start at this index.
    const std::size_t firstCount = m_fake.requestsTo(screen.path).size();
    const Json firstBody = *m_fake.requestsTo(screen.path).front().json;

    if (repeat == Repeat::changedInput) {
        if (screen.change)
            screen.change(model);
        else
            env.changed = true;
    }
    // With the answer now accepting, the second press needs a single attempt, which is why exactly
    // one more request is expected below.
    m_mode = Mode::accept;
    const QByteArray second = press(env, screen, model);
    QVERIFY(second.startsWith("mob-"));
    QCOMPARE(m_fake.requestsTo(screen.path).size(), firstCount + 1);
    const Json secondBody = *m_fake.requestsTo(screen.path).back().json;
    // Every attempt of one press carries one key, in the header and in the body.
    for (const RecordedRequest &request : m_fake.requestsTo(screen.path))
        QCOMPARE(request.header("Idempotency-Key"),
                 json::textOf(*request.json, "client_operation_id").toUtf8());
    // The last request of the first press still bears the key of its first one, so retries within
    // a press do not make new operations.
    QCOMPARE(m_fake.requestsTo(screen.path).at(firstCount - 1).header("Idempotency-Key"), first);

    // The operation id is taken out of copies before comparing. It is different for a new
    // submission, and left in it would make the bodies differ even where the input is the same.
    Json firstSent = firstBody;
    Json secondSent = secondBody;
    firstSent.erase("client_operation_id");
    secondSent.erase("client_operation_id");
    // A repeat sends the first press's body; after a refusal the press is a new submission,
    // and what it fills in by itself (a time) may differ.
    if (repeat != Repeat::afterRefusal)
        QVERIFY2((firstSent == secondSent) == (repeat != Repeat::changedInput),
                 qPrintable(json::dump(firstSent) + QStringLiteral("\n") + json::dump(secondSent)));
    // The same body must go with the same key, past midnight as well: the second body then still
    // holds the date of the first press. A changed field or an earlier refusal requires a key that
    // differs.
    if (repeat != Repeat::changedInput && repeat != Repeat::afterRefusal)
        QCOMPARE(second, first);
    else
        QVERIFY(second != first);
}

// Provides main() for the test. The moc include after it is needed because the Q_OBJECT class is
// defined in this source and not in a header.
QTEST_MAIN(SubmissionRepeatTest)
#include "submission_repeat_test.moc"
