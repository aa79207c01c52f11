/*
 * Drives a vehicle capture's detail screen against a fake CRM and checks what it shows, which
 * requests it sends and which dialogs it opens. A test registers canned answers, opens record 42
 * through openRecord(), then taps actions or awaits them directly and compares the screen, the
 * messenger text and the recorded requests. The fake CRM lives as long as the test object, while
 * the app context and the base URL are renewed before each run, so request counts start from zero.
 * Order matters: an answer has to be registered before the step that requests it, and what a tap
 * causes arrives later through the event loop, so it is waited for.
 */
#include "core/network/crm_api.h"
#include "features/vehicle_capture/vehicle_capture_detail_screen.h"
#include "features/vehicle_capture/vehicle_capture_dialogs.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"
#include "vehicle_capture_fixture.h"

#include <QPointer>
#include <QTest>

using namespace test_support;
using namespace vehicle_capture_test;
using namespace std::chrono_literals;

namespace {

/// A detail answer: `item` merged over a capture whose flags all grant.
Json detailAnswer(const Json &item = Json::object(), const Json &extra = Json::object())
{
    // Several odd values here are test input that reading() relies on: the padded phone, the blank
    // second phone and labels, the follow-up id given as text "7" beside a numeric 8, and the
    // history element that is not an object. Changing one means changing the expected rows there.
    Json data = parsed(R"({
        "item":{"id":42,"vehiculo":"Seat León 1.5 TSI","estado":"oferta","estado_label":"Oferta","matricula":"1234ABC",
                "comercial":"Luis","propietario":"Ana Ruiz","telefono":" 600111222 ","prop_tel2":"  ","prop_email":"ana@x.es",
                "vin":"VSSZZZ","plataforma_label":"Wallapop","precio_pedido":12500.0,"notas_internas":"<b>ojo</b>",
                "puede_cambiar_estado":true,"puede_reclamar":true,"puede_traspaso":true,"puede_editar":true,
                "followups":[{"id":"7","estado":"pendiente","motivo":"Llamar","fecha_prevista":"2026-12-18 10:00",
                              "prioridad_label":"Alta","resultado":"no visto"},
                             {"id":8,"estado":"cancelado","fecha_prevista":"2026-12-01 10:00","prioridad_label":" ",
                              "resultado":"Vendido a otro"}],
                "contacts":[{"fecha":"2026-12-15 12:00"},
                            {"fecha":"2026-12-14 09:30","tipo_label":"Llamada","resultado_label":"Interesado",
                             "usuario":"Luis","notas":"Quiere 13.000","interes_label":"Alto","objecion_label":"  "}],
                "history":[{"usuario":"Luis","accion":"Cambió el estado","nota":" "},{"z":1,"a":"2"},"not an entry"]},
        "allowed_states":[{"value":"nueva","label":"Nueva"}]})");
    // The merge is one level deep: a key in `item` replaces the whole value, so passing "contacts"
    // drops both default contacts. A null removes the key, which lets a test ask for a record
    // without that field.
    for (const auto &[key, value] : item.items()) {
        if (value.is_null())
            data["item"].erase(key);
        else
            data["item"][key] = value;
    }
    // These keys land beside "item", not inside it. Passing allowed_states therefore replaces the
    // default list with "nueva" as a whole, and a null is stored as null rather than removing the
    // key.
    for (const auto &[key, value] : extra.items())
        data[key] = value;
    return Json{{"data", data}};
}

// The form description for the activity dialogs. Its mismatches are deliberate test input: the
// default result "sin_respuesta" is not among the result options, the objection list is empty, and
// the priorities have a value but no label. contactDialog() and followupDialogs() depend on them.
Json activityAnswer()
{
    return parsed(R"({"data":{"defaults":{"tipo":"llamada","resultado":"sin_respuesta","prioridad":"media"},
        "options":{"contacto_tipo":[{"value":"llamada","label":"Llamada"},{"value":"visita","label":"Visita"}],
                   "contacto_resultado":[{"value":"interesado","label":"Interesado"}],
                   "interes":[{"value":"alto","label":"Alto"}],"objecion":[],
                   "prioridad":[{"value":"alta"},{"value":"media"}]}}})");
}

} // namespace

/// The capture record against the fake CRM: reading, permissions, the changes and their dialogs.
class VehicleCaptureDetailTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once, before the first test. The transport is shared by the whole run, so
    // tests are kept apart by the base URL set in init() and not by a new configuration.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    void init();
    void cleanup();

    void reading();
    void emptyRecord();
    void allowedStates();
    void permissions_data();
    void permissions();
    void changeState_data();
    void changeState();
    void transfer();
    void changeOutcomes();
    void activitySchemaGating();
    void activitySchemaOnce();
    void activitySchemaFailureKept();
    void contactDialog();
    void followupDialogs();
    void pressedAgainAfterAnUnknownOutcome_data();
    void pressedAgainAfterAnUnknownOutcome();
    void requiredDropDownsWithoutOptions();
    void oneChangeAtATime();

private:
    [[nodiscard]] SessionData session() const { return sessionAt(m_base); }
    VehicleCaptureDetailScreen *openRecord(const Json &answer,
                                           std::optional<StaffMobileModule> module = moduleWith());
    // Counts the requests made under this test's own base URL. The query is not part of the match:
    // a load of detail?id=42 counts for path("detail").
    [[nodiscard]] int count(const QString &apiPath) const
    {
        return int(requestsTo(m_fake, m_base, apiPath).size());
    }
    // Takes the last recorded request, so at least one must exist: back() on an empty list is
    // undefined. Callers first wait for the count to rise or await the whole action.
    [[nodiscard]] Json lastBody(const char *action) const
    {
        return sent(requestsTo(m_fake, m_base, path(action)).back());
    }
    // Polls for up to five seconds until the topmost modal is a T, since a tap opens its sheet or
    // dialog asynchronously. A T lying under another modal is not found, and a timeout gives null,
    // so check the result before using it.
    template <typename T> T *waitFor(ModalHost *host) const
    {
        if (!QTest::qWaitFor([host] { return qobject_cast<T *>(host->topModel()) != nullptr; }, 5000))
            return nullptr;
        return qobject_cast<T *>(host->topModel());
    }

    FakeCrm m_fake;
    QString m_base;
    // Raised by each init(), giving the bases /t1, /t2 and so on, so that no two runs share one.
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
};

// Qt Test runs this before each test function and again before each data row, so the rows of
// permissions() or changeState() do not see each other's requests, messages or open dialogs.
void VehicleCaptureDetailTest::init()
{
    m_fake.reset();
    // A fresh base for each run keeps a late request of an earlier test out of this test's counts,
    // because requestsTo() is asked for m_base.
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>();
    // Puts a page at the bottom of the stack, so the record opens on top of another page, not as
    // the root.
    m_app->navigator->replaceAll({QUrl(QStringLiteral("qrc:/opener.qml")), new QObject});
}

// Some tests end with a dialog still open, as requiredDropDownsWithoutOptions() does. Both hosts
// are emptied while the context that holds them still exists, and only then is the context
// destroyed.
void VehicleCaptureDetailTest::cleanup()
{
    m_app->sheets->closeAll();
    m_app->dialogs->closeAll();
    m_app.reset();
}

// Opens record 42 and returns once its first load has ended, whether with content or with an
// error. The id is fixed, which is why the expected bodies contain 42.
VehicleCaptureDetailScreen *VehicleCaptureDetailTest::openRecord(const Json &answer,
                                                                 std::optional<StaffMobileModule> module)
{
    // Registered before the screen exists, so that its first load finds the answer. Reloads ask
    // the same path: a test that wants them to see something else registers a new answer, as
    // allowedStates() does.
    m_fake.on("GET", path("detail"), FakeResponse::json(answer));
    auto *screen = new VehicleCaptureDetailScreen(m_app->context, session(), QStringLiteral("captacion"),
                                                  std::move(module), 42);
    m_app->navigator->open({VehicleCaptureDetailScreen::pageSource(), screen});
    // Running out of time only logs a warning; the screen is returned all the same and the
    // caller's own comparisons have to fail.
    if (!QTest::qWaitFor([screen] { return !screen->snapshot().waiting; }, 5000))
        qWarning("record did not load");
    return screen;
}

// Checks how raw fields become display text: values are trimmed, blank ones leave no row and no
// separator, and missing ones fall back to a default or to empty text.
void VehicleCaptureDetailTest::reading()
{
    VehicleCaptureDetailScreen *screen = openRecord(detailAnswer());
    QCOMPARE(requestsTo(m_fake, m_base, path("detail")).back().apiPath,
             path("detail") + QStringLiteral("?id=42"));
    QCOMPARE(screen->heroTitle(), QStringLiteral("Seat León 1.5 TSI"));
    QCOMPARE(screen->stateTag(), QStringLiteral("Oferta"));
    QCOMPARE(screen->plateTag(), QStringLiteral("1234ABC"));
    QCOMPARE(screen->salespersonLine(), QStringLiteral("Comercial: Luis"));
    QStringList owner;
    for (const QVariant &row : screen->ownerRows())
        owner << row.value<VehicleInfoRow>().label + QLatin1Char('=') + row.value<VehicleInfoRow>().value;
    // " 600111222 " loses its padding, and the blank prop_tel2 yields no second phone row, so
    // three rows remain.
    QCOMPARE(owner, (QStringList{"Nombre=Ana Ruiz", "Teléfono=600111222", "Email=ana@x.es"}));
    QStringList vehicle;
    for (const QVariant &row : screen->vehicleRows())
        vehicle << row.value<VehicleInfoRow>().value;
    // The price keeps its decimal, "12500.0", and the notes keep their tags as literal characters:
    // the row value is the text as received.
    QCOMPARE(vehicle, (QStringList{"1234ABC", "VSSZZZ", "Wallapop", "12500.0", "<b>ojo</b>"}));

    const QVariantList contacts = screen->contacts();
    QCOMPARE(contacts.size(), 2);
    // With nothing but a date in the entry, the other parts must be empty strings, with no stray
    // separators or prefixes.
    const auto onlyDate = contacts[0].value<VehicleContactCard>();
    QCOMPARE(onlyDate.date, QStringLiteral("2026-12-15 12:00"));
    QVERIFY(onlyDate.headline.isEmpty() && onlyDate.notes.isEmpty() && onlyDate.details.isEmpty());
    const auto full = contacts[1].value<VehicleContactCard>();
    // Type, result and user are joined in that order, and only the user gets the "por " prefix.
    QCOMPARE(full.headline, QStringLiteral("Llamada · Interesado · por Luis"));
    QCOMPARE(full.notes, QStringLiteral("Quiere 13.000"));
    // The blank objecion_label adds nothing, so the details hold the interest alone.
    QCOMPARE(full.details, QStringLiteral("Interés: Alto"));

    const QVariantList followups = screen->followups();
    const auto pending = followups[0].value<VehicleFollowupCard>();
    QCOMPARE(pending.title, QStringLiteral("Llamar"));
    QCOMPARE(pending.line, QStringLiteral("2026-12-18 10:00 · Alta")); // a pending one shows no result
    QVERIFY(pending.completable);
    // Has no "motivo", so the title falls back to "Seguimiento". Its blank priority is skipped
    // and, unlike the pending one, it shows its result after the date.
    const auto cancelled = followups[1].value<VehicleFollowupCard>();
    QCOMPARE(cancelled.title, QStringLiteral("Seguimiento"));
    QCOMPARE(cancelled.line, QStringLiteral("2026-12-01 10:00 · Vendido a otro"));
    QVERIFY(!cancelled.completable);
    QCOMPARE(cancelled.tag, QStringLiteral("Completado"));
    // QColor built from an RGB number ignores the alpha bits and is opaque, so 0x4CAF50 needs no
    // leading FF.
    QCOMPARE(cancelled.tagColor, QColor(0x4CAF50));

    // History lines keep each entry's key order and leave blanks out.
    QCOMPARE(screen->history(), (QStringList{"Luis · Cambió el estado", "1 · 2"}));
}

// An answer without "item" still counts as a loaded record: texts fall back to placeholders or
// stay empty, lists are empty, and absent permission flags grant nothing. The second half lets a
// reload fail.
void VehicleCaptureDetailTest::emptyRecord()
{
    VehicleCaptureDetailScreen *screen = openRecord(parsed(R"({"data":{"allowed_states":[]}})"));
    QVERIFY(screen->snapshot().showsContent());
    QCOMPARE(screen->heroTitle(), QStringLiteral("Vehículo"));
    QCOMPARE(screen->stateTag(), QString());
    QCOMPARE(screen->plateTag(), QString());
    QCOMPARE(screen->salespersonLine(), QStringLiteral("Comercial: Sin asignar"));
    QVERIFY(screen->ownerRows().isEmpty() && screen->vehicleRows().isEmpty());
    QVERIFY(screen->contacts().isEmpty() && screen->followups().isEmpty() && screen->history().isEmpty());
    QVERIFY(!screen->showsChangeState() && !screen->showsClaim() && !screen->showsTransfer() &&
            !screen->showsContact() && !screen->showsFollowup());

    m_fake.on("GET", path("detail"), FakeResponse::json({{"message", "x"}}, 500));
    screen->retry();
    // Has to stand directly after retry(), before the event loop runs again. Once the 500 is
    // processed the screen turns to the error state, which the next line waits for.
    QVERIFY(screen->snapshot().showsContent()); // the record stays while the reload runs
    QTRY_VERIFY(screen->snapshot().showsError());
    QCOMPARE(VehicleCaptureDetailScreen::labels().failed, QStringLiteral("No se pudo cargar la ficha."));
}

// The allowed states belong to the latest answer: a reload replaces the list, here from two
// entries to one, and does not add to it. An entry without a label is kept.
void VehicleCaptureDetailTest::allowedStates()
{
    VehicleCaptureDetailScreen *screen = openRecord(detailAnswer(
        parsed(R"({"allowed_states":[{"value":"cita","label":"Cita"},{"value":"rechazada"}]})")));
    QCOMPARE(screen->allowedStates().size(), std::size_t(2));
    QCOMPARE(json::textOf(screen->allowedStates()[0], "value"), QStringLiteral("cita"));
    m_fake.on("GET", path("detail"), FakeResponse::json(detailAnswer()));
    syncWait(screen->reload());
    QCOMPARE(screen->allowedStates().size(), std::size_t(1));
    QCOMPARE(json::textOf(screen->allowedStates()[0], "value"), QStringLiteral("nueva"));
}

// Builds 6 actions times 5 cases, 30 rows. An action is offered if its flag is the JSON value true
// and the module also has its operation; neither is enough alone. Contact, follow-up and complete
// share the flag puede_editar but differ in operation.
void VehicleCaptureDetailTest::permissions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("flagKey");
    QTest::addColumn<QByteArray>("flagValue");
    QTest::addColumn<bool>("withOperation");
    QTest::addColumn<bool>("shown");
    struct Action
    {
        const char *name;
        const char *operation;
        const char *flag;
    };
    const Action actions[] = {{"changeState", "update_status:POST", "puede_cambiar_estado"},
                              {"claim", "claim:POST", "puede_reclamar"},
                              {"transfer", "transfer_request:POST", "puede_traspaso"},
                              {"contact", "contact_create:POST", "puede_editar"},
                              {"followup", "followup_create:POST", "puede_editar"},
                              {"complete", "followup_complete:POST", "puede_editar"}};
    for (const Action &a : actions) {
        // `value` is JSON source, parsed later by the test. The inner quotes therefore matter:
        // "\"true\"" becomes a string and "1" a number, and both must be refused, as only a real
        // boolean grants.
        const auto row = [&](const char *what, const char *value, bool withOperation, bool shown) {
            QTest::addRow("%s, %s", a.name, what)
                << a.name << a.operation << a.flag << QByteArray(value) << withOperation << shown;
        };
        row("true", "true", true, true);
        row("text true", "\"true\"", true, false);
        row("number 1", "1", true, false);
        row("false", "false", true, false);
        row("true without the operation", "true", false, false);
    }
}

void VehicleCaptureDetailTest::permissions()
{
    QFETCH(QString, action);
    QFETCH(QString, operation);
    QFETCH(QString, flagKey);
    QFETCH(QByteArray, flagValue);
    QFETCH(bool, withOperation);
    QFETCH(bool, shown);
    Json item = Json::object();
    // Overrides this one flag; the others keep the true of detailAnswer(), so a hidden action can
    // be traced to the row's own flag or operation.
    item[json::ss(flagKey)] = parsed(flagValue.toStdString());
    VehicleCaptureDetailScreen *screen =
        openRecord(detailAnswer(item), withOperation ? moduleWith() : moduleWithout(operation));
    // Completing is read from follow-up 0, the pending one. Follow-up 1 is cancelled and not
    // completable even with all the permissions.
    const QHash<QString, bool> visible{
        {"changeState", screen->showsChangeState()},
        {"claim", screen->showsClaim()},
        {"transfer", screen->showsTransfer()},
        {"contact", screen->showsContact()},
        {"followup", screen->showsFollowup()},
        {"complete", screen->followups()[0].value<VehicleFollowupCard>().completable}};
    QCOMPARE(visible.value(action), shown);
    // Losing the permission takes away the button but not the state: the follow-up still reads as
    // pending.
    if (action == QLatin1String("complete") && !shown)
        QCOMPARE(screen->followups()[0].value<VehicleFollowupCard>().tag, QStringLiteral("Pendiente"));
    // A tap on an action not offered does nothing.
    if (!shown) {
        // The taps are stored as functions so that just the row's own action is run; calling them
        // in the table would fire all six.
        const QHash<QString, std::function<void()>> taps{{"changeState", [screen] { screen->tapChangeState(); }},
                                                         {"claim", [screen] { screen->tapClaim(); }},
                                                         {"transfer", [screen] { screen->tapTransfer(); }},
                                                         {"contact", [screen] { screen->tapContact(); }},
                                                         {"followup", [screen] { screen->tapFollowup(); }},
                                                         {"complete", [screen] { screen->tapComplete(0); }}};
        taps.value(action)();
        // That nothing happens cannot be waited for, so the event loop gets a short time in which
        // a wrongly opened dialog or a request would show up.
        QTest::qWait(30);
        QCOMPARE(m_app->sheets->depth() + m_app->dialogs->depth(), 0);
        // An empty path matches any request under the base, so a call to an unexpected endpoint is
        // caught too.
        QCOMPARE(int(requestsTo(m_fake, m_base, QString()).size()), 1); // the record's load only
    }
}

// Each row is a state picked in the sheet and the body that must follow. The first three send
// nothing: picking the state the record already has, cancelling the reason dialog, and giving a
// reason that is empty once trimmed.
void VehicleCaptureDetailTest::changeState_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("reason");   // typed in the rejection dialog; "<cancel>" cancels it
    QTest::addColumn<QString>("expected"); // the body sent; empty: nothing sent
    QTest::newRow("current state") << "oferta"
                                   << ""
                                   << "";
    QTest::newRow("rejection cancelled") << "rechazada"
                                         << "<cancel>"
                                         << "";
    QTest::newRow("rejection blank") << "rechazada"
                                     << "   "
                                     << "";
    // The reason is trimmed before sending: "  precio alto " goes out as "precio alto".
    QTest::newRow("rejection with reason")
        << "rechazada"
        << "  precio alto "
        << R"({"id":42,"estado":"rechazada","motivo_rechazo":"precio alto"})";
    QTest::newRow("other state") << "cita"
                                 << ""
                                 << R"({"id":42,"estado":"cita"})";
}

// Follows a state change from the tap through the sheet, for "rechazada" also through the reason
// dialog, to the request, the reload and the message.
void VehicleCaptureDetailTest::changeState()
{
    QFETCH(QString, chosen);
    QFETCH(QString, reason);
    QFETCH(QString, expected);
    m_fake.on("POST", path("update_status"), FakeResponse::json({{"message", "Estado actualizado"}}));
    // The list includes "oferta", the record's present state, so the sheet has a choice to mark as
    // current. "cita" has no label and is shown by its value.
    VehicleCaptureDetailScreen *screen = openRecord(detailAnswer(parsed(
        R"({"allowed_states":[{"value":"oferta","label":"Oferta"},{"value":"cita"},{"value":"rechazada","label":"Rechazada"}]})")));
    screen->tapChangeState();
    auto *sheet = waitFor<VehicleStateSheet>(m_app->sheets.get());
    QVERIFY(sheet);
    const QVariantList choices = sheet->choices();
    QCOMPARE(choices.size(), 3);
    QVERIFY(choices[0].value<VehicleStateChoice>().current);
    QCOMPARE(choices[1].value<VehicleStateChoice>().label, QStringLiteral("cita"));
    sheet->choose(chosen);
    if (chosen == QLatin1String("rechazada")) {
        auto *ask = waitFor<VehicleAskTextDialog>(m_app->dialogs.get());
        QVERIFY(ask);
        QCOMPARE(ask->title(), QStringLiteral("Motivo del rechazo"));
        QCOMPARE(ask->input()->hint(), QStringLiteral("Indica el motivo"));
        if (reason == QLatin1String("<cancel>")) {
            ask->cancel();
        } else {
            ask->input()->edit(reason);
            ask->accept();
        }
    }
    // For rows that send nothing, the wait gives a wrong request time to arrive before the count
    // is taken.
    if (expected.isEmpty()) {
        QTest::qWait(50);
        QCOMPARE(count(path("update_status")), 0);
        return;
    }
    QTRY_COMPARE(count(path("update_status")), 1);
    // Compares the serialized text, so the key order and the absence of extra keys are checked
    // along with the values. In the "cita" row this proves that no motivo_rechazo is sent.
    QCOMPARE(json::dump(lastBody("update_status")), expected);
    QTRY_COMPARE(count(path("detail")), 2); // reloaded after the change
    QCOMPARE(m_app->messenger->text(), QStringLiteral("Estado actualizado"));
}

// Asks for a transfer twice on one screen: a reason of blanks and a line break sends nothing, and
// the action can then be tapped again with a real one.
void VehicleCaptureDetailTest::transfer()
{
    m_fake.on("POST", path("transfer_request"), FakeResponse::json({{"ok", true}}));
    VehicleCaptureDetailScreen *screen = openRecord(detailAnswer());
    screen->tapTransfer();
    auto *ask = waitFor<VehicleAskTextDialog>(m_app->dialogs.get());
    QVERIFY(ask);
    QCOMPARE(ask->title(), QStringLiteral("Solicitar traspaso"));
    ask->input()->edit(QStringLiteral("  \n "));
    ask->accept();
    // Besides showing that no request follows, this lets the first dialog go away. waitFor() below
    // takes whichever VehicleAskTextDialog is on top and could otherwise return the old one.
    QTest::qWait(50);
    QCOMPARE(count(path("transfer_request")), 0);
    screen->tapTransfer();
    ask = waitFor<VehicleAskTextDialog>(m_app->dialogs.get());
    ask->input()->edit(QStringLiteral(" Es mi cliente "));
    ask->accept();
    QTRY_COMPARE(count(path("transfer_request")), 1);
    QCOMPARE(json::dump(lastBody("transfer_request")),
             QStringLiteral(R"({"id":42,"motivo":"Es mi cliente"})"));
}

// Awaits claim() directly instead of tapping, so that request, message and any reload are finished
// when the checks run. It covers a success without a message, a conflict and a lost session.
void VehicleCaptureDetailTest::changeOutcomes()
{
    VehicleCaptureDetailScreen *screen = openRecord(detailAnswer());
    // No message: the screen's own text, then a reload.
    m_fake.on("POST", path("claim"), FakeResponse::json({{"data", {{"id", 42}}}}));
    syncWait(screen->claim());
    QCOMPARE(m_app->messenger->text(), QStringLiteral("Operación realizada."));
    QCOMPARE(json::dump(lastBody("claim")), QStringLiteral(R"({"id":42})"));
    QCOMPARE(count(path("detail")), 2);
    // A failure shows its text and keeps the record as it is.
    m_app->messenger->clearSnackBars();
    // For 409, and for 401 below, the user sees the screen's own text and not the server's
    // "Cambiado" or "No".
    m_fake.on("POST", path("claim"), FakeResponse::json({{"message", "Cambiado"}}, 409));
    syncWait(screen->claim());
    QCOMPARE(m_app->messenger->text(),
             QStringLiteral("El registro cambió en el CRM. Recarga la ficha antes de continuar."));
    // Still the first load plus the reload after the successful claim: a refused change does not
    // reload.
    QCOMPARE(count(path("detail")), 2);
    QCOMPARE(screen->heroTitle(), QStringLiteral("Seat León 1.5 TSI"));
    m_app->messenger->clearSnackBars();
    m_fake.on("POST", path("claim"), FakeResponse::json({{"message", "No"}}, 401));
    syncWait(screen->claim());
    QCOMPARE(m_app->messenger->text(),
             QStringLiteral("Tu sesión o permiso ha cambiado. Vuelve a cargar la pantalla."));
}

void VehicleCaptureDetailTest::activitySchemaGating()
{
    // contact_create allowed but activity_schema not: the button shows and does nothing.
    VehicleCaptureDetailScreen *screen =
        openRecord(detailAnswer(), moduleWithout(QStringLiteral("activity_schema:GET")));
    QVERIFY(screen->showsContact());
    screen->tapContact();
    screen->tapFollowup();
    QTest::qWait(50);
    // The tap has to stop before asking for the form description, so the count is zero and not one
    // refused request.
    QCOMPARE(count(path("activity_schema")), 0);
    QCOMPARE(m_app->dialogs->depth(), 0);
}

// Covers both ways of sharing the form description: actions that arrive while it loads join the
// running request, and a later one uses the result already held.
void VehicleCaptureDetailTest::activitySchemaOnce()
{
    // The delay keeps the request under way long enough for both taps to come before its answer.
    m_fake.on("GET", path("activity_schema"), FakeResponse::json(activityAnswer()).afterHeaders(100ms));
    VehicleCaptureDetailScreen *screen = openRecord(detailAnswer());
    // Two actions while the description loads share its one request.
    screen->tapContact();
    screen->tapComplete(0);
    // Both waiting actions go on once the answer is in, so two dialogs are stacked.
    QTRY_COMPARE(m_app->dialogs->depth(), 2);
    m_app->dialogs->closeAll();
    screen->tapFollowup();
    QVERIFY(waitFor<VehicleFollowupDialog>(m_app->dialogs.get()));
    QCOMPARE(count(path("activity_schema")), 1);
}

// A failed load of the form description is remembered as well: all three actions report it and
// open no dialog, yet the server is asked once.
void VehicleCaptureDetailTest::activitySchemaFailureKept()
{
    m_fake.on("GET", path("activity_schema"), FakeResponse::json({{"message", "Sin acceso"}}, 403));
    VehicleCaptureDetailScreen *screen = openRecord(detailAnswer());
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Cleared on each pass, so every attempt has to show the error again by itself.
        m_app->messenger->clearSnackBars();
        if (attempt == 0)
            syncWait(screen->registerContact());
        else if (attempt == 1)
            syncWait(screen->scheduleFollowup());
        else
            syncWait(screen->completeFollowup(0));
        QCOMPARE(m_app->messenger->text(), QStringLiteral("No tienes permiso para realizar esta acción."));
        QCOMPARE(m_app->dialogs->depth(), 0);
    }
    QCOMPARE(count(path("activity_schema")), 1);
}

// Follows the contact form from its prefilled fields through a save refused for a missing result
// to the body sent and the reload.
void VehicleCaptureDetailTest::contactDialog()
{
    m_fake.on("GET", path("activity_schema"), FakeResponse::json(activityAnswer()));
    m_fake.on("POST", path("contact_create"), FakeResponse::json({{"message", "Contacto registrado"}}));
    VehicleCaptureDetailScreen *screen = openRecord(detailAnswer());
    screen->tapContact();
    auto *dialog = waitFor<VehicleContactDialog>(m_app->dialogs.get());
    QVERIFY(dialog);
    // The date is prefilled from the context's clock, not the system time, so it can be compared
    // exactly.
    QCOMPARE(dialog->date()->text(), vehicle_capture::activityDate(m_app->clock->current));
    QCOMPARE(dialog->date()->label(), QStringLiteral("Fecha y hora *"));
    QCOMPARE(dialog->type()->displayText(), QStringLiteral("Llamada")); // the default, among the options
    QCOMPARE(dialog->result()->currentIndex(), -1); // a default outside them shows nothing
    // An optional drop-down appears when the form description gives it options: interest has one,
    // objection an empty list.
    QVERIFY(dialog->showsInterest());
    QVERIFY(!dialog->showsObjection());
    // The result is still unselected, so saving marks that field and leaves the dialog open with
    // nothing sent.
    dialog->save();
    QCOMPARE(dialog->result()->errorText(), QStringLiteral("Selecciona una opción."));
    QCOMPARE(m_app->dialogs->depth(), 1);
    dialog->result()->choose(0);
    dialog->interest()->choose(0);
    dialog->notes()->edit(QStringLiteral("  Llamar tarde  "));
    dialog->followupReason()->edit(QStringLiteral("   "));
    dialog->nextFollowup()->edit(QStringLiteral(" 2026-12-20 10:00 "));
    dialog->save();
    QTRY_COMPARE(count(path("contact_create")), 1);
    // The body carries option values, "llamada" and not "Llamada", and trimmed texts. The
    // follow-up reason of blanks and the hidden objection have no key at all.
    QCOMPARE(
        json::dump(lastBody("contact_create")),
        QStringLiteral(R"({"captacion_id":42,"fecha":"%1","tipo":"llamada","resultado":"interesado",)"
                       R"("notas":"Llamar tarde","interes":"alto","proximo_seguimiento":"2026-12-20 10:00"})")
            .arg(vehicle_capture::activityDate(m_app->clock->current)));
    QTRY_COMPARE(count(path("detail")), 2);
    QCOMPARE(m_app->messenger->text(), QStringLiteral("Contacto registrado"));
}

// Schedules a follow-up and then completes one on the same screen, checking the prefilled values,
// the required reason and both bodies.
void VehicleCaptureDetailTest::followupDialogs()
{
    m_fake.on("GET", path("activity_schema"), FakeResponse::json(activityAnswer()));
    m_fake.on("POST", path("followup_create"), FakeResponse::json({{"ok", true}}));
    m_fake.on("POST", path("followup_complete"), FakeResponse::json({{"ok", true}}));
    VehicleCaptureDetailScreen *screen = openRecord(detailAnswer());
    screen->tapFollowup();
    auto *followup = waitFor<VehicleFollowupDialog>(m_app->dialogs.get());
    QVERIFY(followup);
    // The suggested date is one day, 86400 seconds, after the context's clock.
    QCOMPARE(followup->date()->text(), vehicle_capture::activityDate(m_app->clock->current.addSecs(86400)));
    QCOMPARE(followup->priority()->value(), QStringLiteral("media"));
    followup->save();
    QCOMPARE(followup->reason()->errorText(), QStringLiteral("Este campo es obligatorio."));
    followup->reason()->edit(QStringLiteral(" Volver a llamar "));
    followup->save();
    QTRY_COMPARE(count(path("followup_create")), 1);
    QCOMPARE(
        json::dump(lastBody("followup_create")),
        QStringLiteral(
            R"({"captacion_id":42,"fecha_prevista":"%1","motivo":"Volver a llamar","prioridad":"media"})")
            .arg(vehicle_capture::activityDate(m_app->clock->current.addSecs(86400))));
    QTRY_COMPARE(count(path("detail")), 2);

    // The argument is the position in followups(), not an id: position 0 is the entry whose id is
    // "7".
    screen->tapComplete(0);
    auto *complete = waitFor<VehicleCompleteFollowupDialog>(m_app->dialogs.get());
    QVERIFY(complete);
    complete->result()->edit(QStringLiteral(" Hablado "));
    complete->save();
    QTRY_COMPARE(count(path("followup_complete")), 1);
    // An empty "Reprogramar para" sends no new date; the follow-up's text id is read as a number.
    QCOMPARE(json::dump(lastBody("followup_complete")),
             QStringLiteral(R"({"captacion_id":42,"seguimiento_id":7,"resultado":"Hablado"})"));
}

void VehicleCaptureDetailTest::pressedAgainAfterAnUnknownOutcome_data()
{
    QTest::addColumn<bool>("contact");
    QTest::newRow("contact") << true;
    QTest::newRow("follow-up") << false;
}

/// A server error leaves the user not knowing whether the activity was saved: the same one
/// saved again carries the same operation id, so the server takes it once.
void VehicleCaptureDetailTest::pressedAgainAfterAnUnknownOutcome()
{
    QFETCH(bool, contact);
    const char *action = contact ? "contact_create" : "followup_create";
    m_fake.on("GET", path("activity_schema"), FakeResponse::json(activityAnswer()));
    m_fake.on("POST", path(action), FakeResponse::json({{"message", "Error interno"}}, 502));
    VehicleCaptureDetailScreen *screen = openRecord(detailAnswer());
    // Enters the same activity on both calls. The date is prefilled from the context's clock,
    // which the test does not move, so the second save matches the first in content.
    const auto save = [&] {
        if (contact) {
            screen->tapContact();
            auto *dialog = waitFor<VehicleContactDialog>(m_app->dialogs.get());
            QVERIFY(dialog);
            dialog->result()->choose(0);
            dialog->interest()->choose(0);
            dialog->save();
        } else {
            screen->tapFollowup();
            auto *dialog = waitFor<VehicleFollowupDialog>(m_app->dialogs.get());
            QVERIFY(dialog);
            dialog->reason()->edit(QStringLiteral("Volver a llamar"));
            dialog->save();
        }
    };
    const auto key = [&](int request) {
        return requestsTo(m_fake, m_base, path(action)).at(request).header("Idempotency-Key");
    };
    save();
    // Waits until the first attempt is completely over, with the dialog closed and the screen no
    // longer busy, so that no further request of it arrives after `first` is read.
    QTRY_VERIFY(count(path(action)) > 0 && m_app->dialogs->depth() == 0 && !screen->busy());
    // The count is read and not assumed to be 1, so the check below holds however many requests
    // the failed save made.
    const int first = count(path(action));
    m_fake.on("POST", path(action), FakeResponse::json({{"ok", true}}));
    save();
    QTRY_COMPARE(count(path(action)), first + 1);
    // Guards the comparison below: two missing headers would be equal as well.
    QVERIFY(!key(0).isEmpty());
    // Indexes start at zero, so key(first) is the first request of the second save. With one
    // request in the first save, request 1 is compared with request 0.
    QCOMPARE(key(first), key(0));
}

// Here "options" is a list instead of an object and there are no defaults. The dialogs still open,
// but their required drop-downs are empty and keep the save from going out.
void VehicleCaptureDetailTest::requiredDropDownsWithoutOptions()
{
    m_fake.on("GET", path("activity_schema"), FakeResponse::json(parsed(R"({"data":{"options":[]}})")));
    VehicleCaptureDetailScreen *screen = openRecord(detailAnswer());
    screen->tapContact();
    auto *contact = waitFor<VehicleContactDialog>(m_app->dialogs.get());
    QVERIFY(contact);
    QCOMPARE(contact->type()->options().size(), 0);
    contact->save();
    QCOMPARE(contact->type()->errorText(), QStringLiteral("Selecciona una opción."));
    QCOMPARE(m_app->dialogs->depth(), 1);
    // The contact dialog is closed first, so that the depth of 1 checked later stands for the
    // follow-up dialog alone.
    contact->cancel();
    QTRY_COMPARE(m_app->dialogs->depth(), 0);
    screen->tapFollowup();
    auto *followup = waitFor<VehicleFollowupDialog>(m_app->dialogs.get());
    // With the reason filled in, the priority is the field left to block the save.
    followup->reason()->edit(QStringLiteral("x"));
    followup->save();
    QCOMPARE(followup->priority()->errorText(), QStringLiteral("Selecciona una opción."));
    QCOMPARE(m_app->dialogs->depth(), 1);
    QCOMPARE(count(path("contact_create")) + count(path("followup_create")), 0);
}

void VehicleCaptureDetailTest::oneChangeAtATime()
{
    // The slow answer keeps the claim running while the transfer dialog is opened and accepted;
    // the refusal is tested only if that fits into these 300 ms.
    m_fake.on("POST", path("claim"), FakeResponse::json({{"ok", true}}).afterHeaders(300ms));
    m_fake.on("POST", path("transfer_request"), FakeResponse::json({{"ok", true}}));
    VehicleCaptureDetailScreen *screen = openRecord(detailAnswer());
    screen->tapClaim();
    QTRY_VERIFY(screen->busy());
    // Being busy does not stop the dialog from opening. The second change is turned down later,
    // when it would be sent.
    screen->tapTransfer();
    auto *ask = waitFor<VehicleAskTextDialog>(m_app->dialogs.get());
    ask->input()->edit(QStringLiteral("mío"));
    ask->accept();
    QTRY_VERIFY(!screen->busy());
    // Extra time after the claim has ended, so a transfer that had been queued instead of refused
    // would show up in the count.
    QTest::qWait(50);
    QCOMPARE(count(path("claim")), 1);
    QCOMPARE(count(path("transfer_request")), 0); // refused while the claim ran, silently
}

// Supplies main() and runs the private slots as tests. The .moc include after it is needed because
// the Q_OBJECT class is declared in a source file: without it the class's meta-object code would
// be missing at link time.
QTEST_MAIN(VehicleCaptureDetailTest)
#include "vehicle_capture_detail_test.moc"
