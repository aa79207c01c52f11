/*
 * Drives the capture creation form without any QML window: a scripted schema goes in, the form's
 * inputs are edited through its model, and the requests that reach the fake CRM are compared with
 * what was expected. Each test gets its own base path and application context from init(), and
 * openForm() scripts the schema, opens the screen and waits for the load to end. Answers have to
 * be scripted before the action that requests them. A successful creation closes and deletes the
 * form, so tests that get that far watch it through a QPointer or read only the recorded requests
 * afterwards.
 */
#include "core/network/crm_api.h"
#include "features/vehicle_capture/vehicle_capture_form_screen.h"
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

// Packs the odd cases into one answer: a required flag given as text, a text field whose key is
// also a fixed choice (estado), one key used twice, a select without labels, a field without a
// label and an entry that is no object. The default "consigna" is deliberately absent from its
// options.
const char *schemaText = R"({"data":{
    "fields":[{"key":"propietario","label":"Propietario","required":true},
              {"key":"telefono","type":"tel","label":"Teléfono","required":"true"},
              {"key":"estado","label":"Estado en texto"},
              {"key":"matricula","label":"Matrícula"},
              {"key":"matricula","label":"Repite la matrícula"},
              {"key":"plataforma","type":"select","label":"Plataforma"},
              {"key":"combustible","type":"select","label":"Combustible"},
              {"key":"notas","type":"multiline"},
              "not a field"],
    "options":{"plataforma":[{"value":"wallapop","label":"Wallapop"},{"value":"coches_net","label":"Coches.net"}],
               "combustible":[{"value":"diesel"},{"value":"gasolina"}],
               "estado":[{"value":"nueva","label":"Nueva"},{"value":"contactada","label":"Contactada"}],
               "tipo_adquisicion":[{"value":"compra_directa","label":"Compra directa"}],
               "prioridad":[{"value":"alta","label":"Alta"},{"value":"media","label":"Media"}]},
    "defaults":{"estado":"contactada","tipo_adquisicion":"consigna","prioridad":"alta"}}})";

// The least a submission needs: one required text and no platform, so tests of the submit flow
// fill in a single field.
const char *plainSchema = R"({"data":{"fields":[{"key":"propietario","label":"Propietario","required":true}],
    "options":{"estado":[{"value":"nueva"}]}}})";

} // namespace

/// The creation form against the fake CRM: reading the schema, the values sent, the duplicate
/// flow and its failures.
class VehicleCaptureFormTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first test: every request of the API client then goes to the fake
    // CRM's transport.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    void init();
    void cleanup();

    void schemaReading();
    void values();
    void defaultsApplyOncePerLoad();
    void platformWithoutOptions();
    void requiredChecks();
    void duplicateFlow_data();
    void duplicateFlow();
    void repeatAfterAWarningKeepsItsToken();
    void failureKeepsTheForm();
    void schemaFailure();

private:
    [[nodiscard]] SessionData session() const { return sessionAt(m_base); }
    VehicleCaptureFormScreen *openForm(const char *schema);
    // The last path segment of each POST of this test, repeats included: ".../captacion/create"
    // gives "create". The schema's GET is left out, so an empty list means that nothing was
    // submitted.
    [[nodiscard]] QStringList posts() const
    {
        QStringList actions;
        for (const RecordedRequest &request : requestsTo(m_fake, m_base, QString()))
            if (request.method == "POST")
                actions << request.apiPath.section(QLatin1Char('/'), -1);
        return actions;
    }
    // Waits up to 5 seconds for a dialog of type T on top of the stack. Returns null if none comes
    // or if another type is on top, so callers check the result before using it.
    template <typename T> T *waitForDialog() const
    {
        if (!QTest::qWaitFor([this] { return qobject_cast<T *>(m_app->dialogs->topModel()) != nullptr; },
                             5000))
            return nullptr;
        return qobject_cast<T *>(m_app->dialogs->topModel());
    }

    // One fake CRM serves all the tests; init() clears it and gives it a new scope, because
    // scripted answers and recorded requests would otherwise carry over.
    FakeCrm m_fake;
    QString m_base;
    // Counts the tests run so far, which makes each base path unique.
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
};

// The new base path is what separates the tests: a request that an earlier one left behind still
// carries its old path, /t1 for example, and requestsTo() skips it when the current base is /t2.
void VehicleCaptureFormTest::init()
{
    m_fake.reset();
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>();
    // A page below the form, so that the form can close itself after a creation and leave
    // something on the navigator.
    m_app->navigator->replaceAll({QUrl(QStringLiteral("qrc:/opener.qml")), new QObject});
}

// Open sheets and dialogs are closed while the context still exists, since they may belong to a
// submission that is waiting for an answer from them.
void VehicleCaptureFormTest::cleanup()
{
    m_app->sheets->closeAll();
    m_app->dialogs->closeAll();
    m_app.reset();
}

// Returns the screen once its first load has ended, in content or in error. After 5 seconds it
// only warns and returns the screen as it is, so the caller's own checks have to notice. The
// pointer dangles once the form closes.
VehicleCaptureFormScreen *VehicleCaptureFormTest::openForm(const char *schema)
{
    // Scripted before the screen exists, so that its first load already finds the answer.
    m_fake.on("GET", path("new_schema"), FakeResponse::raw(200, "application/json", schema));
    auto *screen = new VehicleCaptureFormScreen(m_app->context, session(), QStringLiteral("captacion"));
    m_app->navigator->open({VehicleCaptureFormScreen::pageSource(), screen});
    if (!QTest::qWaitFor([screen] { return !screen->snapshot().waiting; }, 5000))
        qWarning("schema did not load");
    return screen;
}

void VehicleCaptureFormTest::schemaReading()
{
    VehicleCaptureFormScreen *screen = openForm(schemaText);
    QVERIFY(screen->snapshot().showsContent());
    // Nine entries make eight inputs: the plain string is dropped, while both fields with the key
    // "matricula" stay.
    QCOMPARE(screen->inputs().size(), 8);
    // A required field carries " *" after its label.
    QCOMPARE(screen->textInput(QStringLiteral("propietario"))->label(), QStringLiteral("Propietario *"));
    // Only the JSON true makes a field required.
    QCOMPARE(screen->textInput(QStringLiteral("telefono"))->label(), QStringLiteral("Teléfono"));
    // Index 1 is the phone: the inputs keep the schema's order, and the type "tel" asks for a
    // keypad of dialable characters.
    QCOMPARE(screen->inputs()[1].value<VehicleFormInput>().inputHints, int(Qt::ImhDialableCharactersOnly));
    QCOMPARE(screen->textInput(QStringLiteral("notas"))->label(),
             QStringLiteral("notas")); // no label: the key
    // The type "multiline" gives a box of four lines.
    QCOMPARE(screen->textInput(QStringLiteral("notas"))->lines(), 4);
    // Fields of one key share their text.
    screen->textInput(QStringLiteral("matricula"), 1)->edit(QStringLiteral("1234ABC"));
    QCOMPARE(screen->textInput(QStringLiteral("matricula"))->text(), QStringLiteral("1234ABC"));
    // The platform starts on the first option; another select shows its first option too.
    QCOMPARE(screen->selectInput(QStringLiteral("plataforma"))->displayText(), QStringLiteral("Wallapop"));
    // The choice is the option's value, whereas displayText() above is its label.
    QCOMPARE(screen->platformChoice(), QStringLiteral("wallapop"));
    // These options have no label, so the value stands in for it.
    QCOMPARE(screen->selectInput(QStringLiteral("combustible"))->displayText(), QStringLiteral("diesel"));
    // A default among the options shows selected; one outside them shows nothing.
    QCOMPARE(screen->initialState()->displayText(), QStringLiteral("Contactada"));
    // "consigna" is not in the options, so no index is selected, yet the value itself is kept and
    // will be sent unless the user picks another.
    QCOMPARE(screen->captureType()->currentIndex(), -1);
    QCOMPARE(screen->captureType()->value(), QStringLiteral("consigna"));
    QCOMPARE(screen->priority()->displayText(), QStringLiteral("Alta"));
}

// Compares the dumped text and not the parsed object, so the order of the keys is checked as well.
// "matricula" appears once although two fields have it, and "estado" keeps the place of its text
// field, between telefono and matricula, while holding the fixed choice's value.
void VehicleCaptureFormTest::values()
{
    VehicleCaptureFormScreen *screen = openForm(schemaText);
    screen->textInput(QStringLiteral("propietario"))->edit(QStringLiteral(" Ana "));
    // This text must not reach the values: the fixed state choice has the same key and wins with
    // "contactada".
    screen->textInput(QStringLiteral("estado"))->edit(QStringLiteral("lo que sea"));
    screen->selectInput(QStringLiteral("plataforma"))->choose(1);
    screen->selectInput(QStringLiteral("combustible"))->choose(1); // shown, neither kept nor sent
    // Untrimmed, empty texts included; the fixed choices replace a text of their key in place.
    QCOMPARE(json::dump(screen->values()),
             QStringLiteral(
                 R"({"propietario":" Ana ","telefono":"","estado":"contactada","matricula":"","notas":"",)"
                 R"("tipo_adquisicion":"consigna","prioridad":"alta","plataforma":"coches_net"})"));
}

// Follows a changed choice from the model to the body of the creation. The schema's defaults are
// "contactada" and "alta"; the test picks "nueva" and "media", and neither default may come back.
void VehicleCaptureFormTest::defaultsApplyOncePerLoad()
{
    VehicleCaptureFormScreen *screen = openForm(schemaText);
    QCOMPARE(json::textOf(screen->values(), "estado"), QStringLiteral("contactada"));
    // Picking the value at start back is a choice like any other: the default does not return.
    screen->initialState()->choose(0);
    screen->priority()->choose(1);
    QCOMPARE(screen->initialState()->displayText(), QStringLiteral("Nueva"));
    // Turns the event loop for a moment, so that a default applied late would show before the
    // values are read.
    QTest::qWait(20);
    const Json values = screen->values();
    QCOMPARE(json::textOf(values, "estado"), QStringLiteral("nueva"));
    QCOMPARE(json::textOf(values, "prioridad"), QStringLiteral("media"));
    // No blocking match and no warning means no dialog: the form goes straight from the check to
    // the creation.
    m_fake.on("POST", path("duplicate_check"), FakeResponse::json({{"blocking", 0}, {"warnings", 0}}));
    m_fake.on("POST", path("create"), FakeResponse::json({{"ok", true}}));
    screen->textInput(QStringLiteral("propietario"))->edit(QStringLiteral("Ana"));
    screen->submit();
    // The two posts are the check and the creation. The form closes after the second one, so from
    // here on only the fake's records are read and not `screen`.
    QTRY_COMPARE(posts().size(), 2);
    const Json created = sent(requestsTo(m_fake, m_base, path("create")).back());
    QCOMPARE(json::textOf(created, "estado"), QStringLiteral("nueva"));
    QCOMPARE(json::textOf(created, "prioridad"), QStringLiteral("media"));
}

// A platform select with an empty option list has nothing to choose, so its key is missing from
// the values. The schema gives neither options nor defaults for the other three choices, and the
// form falls back to its own: nueva, compra_directa and media.
void VehicleCaptureFormTest::platformWithoutOptions()
{
    VehicleCaptureFormScreen *screen =
        openForm(R"({"data":{"fields":[{"key":"plataforma","type":"select"}],"options":{"plataforma":[]}}})");
    QCOMPARE(screen->selectInput(QStringLiteral("plataforma"))->options().size(), 0);
    QCOMPARE(json::dump(screen->values()),
             QStringLiteral(R"({"estado":"nueva","tipo_adquisicion":"compra_directa","prioridad":"media"})"));
}

void VehicleCaptureFormTest::requiredChecks()
{
    VehicleCaptureFormScreen *screen = openForm(schemaText);
    // Blanks alone count as empty for the check, although values() would send them untrimmed.
    screen->textInput(QStringLiteral("propietario"))->edit(QStringLiteral("   "));
    // Runs the submission to its end, so the empty list of posts below shows that it stopped at
    // the check and not that it had yet to start.
    syncWait(screen->submitForm());
    QCOMPARE(screen->textInput(QStringLiteral("propietario"))->errorText(),
             QStringLiteral("Este campo es obligatorio."));
    // Its "required" is the text "true", which does not make it required, so an empty phone raises
    // no error.
    QCOMPARE(screen->textInput(QStringLiteral("telefono"))->errorText(), QString());
    QVERIFY(posts().isEmpty());
}

// Each row scripts the check's answer and says what the user does. An empty outcome means that no
// dialog is expected, and an empty confirmation leaves duplicate_confirm without an answer, as
// those rows must not request it.
void VehicleCaptureFormTest::duplicateFlow_data()
{
    QTest::addColumn<QByteArray>("check");
    QTest::addColumn<QString>("outcome"); // what the user does with the dialog
    QTest::addColumn<QByteArray>("confirmation");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("token"); // of the creation: "absent", "null" or the value
    const QStringList checkOnly{"duplicate_check"};
    QTest::newRow("blocking wins over warnings")
        << QByteArray(R"({"blocking":1,"warnings":3,"candidates":[{"vehiculo":"Seat"}]})") << "close"
        << QByteArray() << checkOnly << "absent";
    // A count written as text is read too: "2" blocks just as 2 would.
    QTest::newRow("blocking, dismissed")
        << QByteArray(R"({"blocking":"2"})") << "dismiss" << QByteArray() << checkOnly << "absent";
    QTest::newRow("warnings, Cerrar")
        << QByteArray(R"({"blocking":0,"warnings":2})") << "close" << QByteArray() << checkOnly << "absent";
    // Without a "blocking" count there is nothing that blocks, so the warnings decide.
    QTest::newRow("warnings, dismissed")
        << QByteArray(R"({"warnings":2})") << "dismiss" << QByteArray() << checkOnly << "absent";
    QTest::newRow("warnings, No es la misma")
        << QByteArray(R"({"blocking":0,"warnings":2})") << "different"
        << QByteArray(R"({"data":{"token":"tk-9"}})")
        << QStringList{"duplicate_check", "duplicate_confirm", "create"} << "tk-9";
    // The user's confirmation is enough to go on: the creation is still sent, with the token
    // present as null.
    QTest::newRow("confirmation without a token")
        << QByteArray(R"({"warnings":1})") << "different" << QByteArray(R"({"ok":true})")
        << QStringList{"duplicate_check", "duplicate_confirm", "create"} << "null";
    QTest::newRow("nothing found") << QByteArray(R"({"blocking":0,"warnings":0})") << "" << QByteArray()
                                   << QStringList{"duplicate_check", "create"} << "absent";
    // Neither 1.5 nor "2.0" is read as a whole number, so both counts are 0 and the creation
    // follows without a dialog.
    QTest::newRow("real counts read as 0")
        << QByteArray(R"({"blocking":1.5,"warnings":"2.0"})") << "" << QByteArray()
        << QStringList{"duplicate_check", "create"} << "absent";
}

// Plays one row from the press on "submit" to the last request, then checks three things: the
// order of the posts, that they share the same values under different operation ids, and how the
// token is sent with the creation.
void VehicleCaptureFormTest::duplicateFlow()
{
    QFETCH(QByteArray, check);
    QFETCH(QString, outcome);
    QFETCH(QByteArray, confirmation);
    QFETCH(QStringList, expected);
    QFETCH(QString, token);
    m_fake.on("POST", path("duplicate_check"), FakeResponse::raw(200, "application/json", check));
    if (!confirmation.isEmpty())
        m_fake.on("POST", path("duplicate_confirm"),
                  FakeResponse::raw(200, "application/json", confirmation));
    m_fake.on("POST", path("create"), FakeResponse::json({{"data", {{"message", "Captación 77 creada"}}}}));
    // A QPointer, because a row that reaches the creation ends with the form deleted.
    QPointer<VehicleCaptureFormScreen> screen = openForm(plainSchema);
    screen->textInput(QStringLiteral("propietario"))->edit(QStringLiteral("Ana"));
    screen->submit();
    if (!outcome.isEmpty()) {
        auto *dialog = waitForDialog<VehicleDuplicateDialog>();
        QVERIFY(dialog);
        // Looks for the two spellings that the blocking rows use. The text would match 1.5 as
        // well, but that row has no outcome and never gets here.
        QCOMPARE(dialog->blocking(),
                 check.contains("\"blocking\":1") || check.contains("\"blocking\":\"2\""));
        QVERIFY(!screen->busy()); // the runner is free while the dialog is open
        if (outcome == QLatin1String("close"))
            dialog->closeDialog();
        else if (outcome == QLatin1String("different"))
            dialog->confirmDifferent();
        else
            QVERIFY(m_app->dialogs->dismiss());
    }
    // Rows with more than the check in their list are the ones that end in a creation.
    if (expected.size() > 1) {
        QTRY_VERIFY(!screen); // closed with true after the creation
        QCOMPARE(m_app->messenger->text(), QStringLiteral("Captación 77 creada"));
    } else {
        // Leaves time for an unwanted creation to be sent before the posts are counted.
        QTest::qWait(50);
        QVERIFY(screen);
    }
    QCOMPARE(posts(), expected);
    const std::vector<RecordedRequest> all = requestsTo(m_fake, m_base, QString());
    QSet<QByteArray> ids;
    Json values;
    for (const RecordedRequest &request : all) {
        if (request.method != "POST")
            continue;
        ids.insert(request.header("Idempotency-Key"));
        Json body = sent(request);
        // Only the creation may carry the token, so it is taken out before the bodies are
        // compared.
        body.erase("duplicate_token");
        // The first POST, the duplicate check, sets the values that the later ones are measured
        // against.
        if (values.is_null())
            values = body;
        QVERIFY(body == values); // the same values every time
    }
    QCOMPARE(ids.size(), expected.size()); // each request its own operation id
    if (expected.last() == QLatin1String("create")) {
        const Json created = *requestsTo(m_fake, m_base, path("create")).back().json;
        // Looked up as a pointer, since a missing token and a token sent as null are different
        // outcomes here.
        const Json *sentToken = json::member(created, "duplicate_token");
        if (token == QLatin1String("absent"))
            QVERIFY(!sentToken);
        else if (token == QLatin1String("null"))
            QVERIFY(sentToken && sentToken->is_null());
        else
            QCOMPARE(json::textOf(created, "duplicate_token"), token);
    }
}

/// Pressed again after a creation whose outcome is unknown, a capture confirmed as no duplicate
/// sends the first press's token under the same key and asks for no other.
void VehicleCaptureFormTest::repeatAfterAWarningKeepsItsToken()
{
    m_fake.on("POST", path("duplicate_check"), FakeResponse::json({{"blocking", 0}, {"warnings", 1}}));
    // Numbers the tokens given out: a second confirmation would answer "tk-2" and show up in the
    // checks at the end.
    int tokens = 0;
    m_fake.onHandler("POST", path("duplicate_confirm"), [&tokens](const RecordedRequest &) {
        return FakeResponse::json({{"data", {{"token", json::ss(QStringLiteral("tk-%1").arg(++tokens))}}}});
    });
    // A 502 does not tell whether the capture was created, which is why the second press has to
    // repeat the same request.
    m_fake.on("POST", path("create"), FakeResponse::json({{"message", "Error interno"}}, 502));
    QPointer<VehicleCaptureFormScreen> screen = openForm(plainSchema);
    screen->textInput(QStringLiteral("propietario"))->edit(QStringLiteral("Ana"));
    // One whole press: submit, wait for the warning, confirm it, then wait for a creation beyond
    // those counted before and for the form to be idle. `screen` may be null by then, because the
    // successful press deletes it. Returns false if a wait runs out.
    const auto press = [&] {
        const qsizetype before = posts().count(QStringLiteral("create"));
        screen->submit();
        auto *dialog = waitForDialog<VehicleDuplicateDialog>();
        if (!dialog)
            return false;
        dialog->confirmDifferent();
        return QTest::qWaitFor([&] { return posts().count(QStringLiteral("create")) > before; }, 5000) &&
               QTest::qWaitFor([&] { return !screen || !screen->busy(); }, 5000);
    };
    QVERIFY(press());
    // The failed creation must leave the form open, or there would be nothing to press again.
    QVERIFY(screen);
    m_fake.on("POST", path("create"), FakeResponse::json({{"data", {{"message", "Captación 77 creada"}}}}));
    QVERIFY(press());
    QTRY_VERIFY(!screen);
    // The second press runs the check and shows the dialog again, but confirming it reuses the
    // token already held.
    QCOMPARE(posts().count(QStringLiteral("duplicate_confirm")), 1);
    const std::vector<RecordedRequest> creates = requestsTo(m_fake, m_base, path("create"));
    // Goes over all the creations recorded, however many attempts each press took.
    for (const RecordedRequest &request : creates) {
        QCOMPARE(json::textOf(*request.json, "duplicate_token"), QStringLiteral("tk-1"));
        QCOMPARE(request.header("Idempotency-Key"), creates.front().header("Idempotency-Key"));
    }
}

// Three submissions on one form: the check fails, then the creation fails, then both succeed. Each
// failure has to leave the form usable for the next press.
void VehicleCaptureFormTest::failureKeepsTheForm()
{
    m_fake.on("POST", path("duplicate_check"), FakeResponse::json({{"message", "Conflicto"}}, 409));
    VehicleCaptureFormScreen *screen = openForm(plainSchema);
    screen->textInput(QStringLiteral("propietario"))->edit(QStringLiteral("Ana"));
    syncWait(screen->submitForm());
    // For a 409 the user reads the app's own sentence and not the "Conflicto" of the answer.
    QCOMPARE(m_app->messenger->text(),
             QStringLiteral("El registro cambió en el CRM. Recarga la ficha antes de continuar."));
    QCOMPARE(screen->textInput(QStringLiteral("propietario"))->text(), QStringLiteral("Ana"));
    QVERIFY(!screen->busy());
    QCOMPARE(m_app->navigator->topModel(), screen);
    // The creation's own failure too; a press while one runs starts nothing.
    m_app->messenger->clearSnackBars();
    // The 200 ms delay keeps the first press running long enough for the second one to meet a busy
    // form.
    m_fake.on("POST", path("duplicate_check"), FakeResponse::json({{"blocking", 0}}).afterHeaders(200ms));
    m_fake.on("POST", path("create"), FakeResponse::json({{"message", "Sin permiso"}}, 403));
    screen->submit();
    QTRY_VERIFY(screen->busy());
    screen->submit();
    QTRY_COMPARE(m_app->messenger->text(), QStringLiteral("No tienes permiso para realizar esta acción."));
    // The first check is the one that failed with 409; the other two posts belong to one press.
    // Had the second press started anything, there would be another check.
    QCOMPARE(posts(), (QStringList{"duplicate_check", "duplicate_check", "create"}));
    // Without a message the creation says so itself.
    m_app->messenger->clearSnackBars();
    m_fake.on("POST", path("duplicate_check"), FakeResponse::json({{"blocking", 0}}));
    // The answer carries an id but no message, so the form's own text is shown.
    m_fake.on("POST", path("create"), FakeResponse::json({{"data", {{"id", 5}}}}));
    // Follows the form from here, because this submission succeeds and deletes it.
    QPointer<VehicleCaptureFormScreen> guard(screen);
    screen->submit();
    QTRY_VERIFY(!guard);
    QCOMPARE(m_app->messenger->text(), QStringLiteral("Captación creada."));
}

// A schema that fails to load leaves an error and nothing to send; retry() then loads it on the
// same screen. It opens the screen by hand to script the failing answer itself, which openForm()
// would replace with a 200.
void VehicleCaptureFormTest::schemaFailure()
{
    m_fake.on("GET", path("new_schema"), FakeResponse::json({{"message", "boom"}}, 500));
    auto *screen = new VehicleCaptureFormScreen(m_app->context, session(), QStringLiteral("captacion"));
    m_app->navigator->open({VehicleCaptureFormScreen::pageSource(), screen});
    QTRY_VERIFY(!screen->snapshot().waiting);
    QVERIFY(screen->snapshot().showsError());
    syncWait(screen->submitForm()); // nothing to submit
    QVERIFY(posts().isEmpty());
    // Replaces the failing answer before the retry, which requests the same path again.
    m_fake.on("GET", path("new_schema"), FakeResponse::raw(200, "application/json", plainSchema));
    screen->retry();
    QTRY_VERIFY(screen->snapshot().showsContent());
    QCOMPARE(screen->inputs().size(), 1);
}

// The test class is declared in a .cpp, so the code that moc generates for it has to be included
// below.
QTEST_MAIN(VehicleCaptureFormTest)
#include "vehicle_capture_form_test.moc"
