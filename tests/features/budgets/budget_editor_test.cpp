/*
 * Runs the budget editor sheet, the schema reader behind it and the editors' number text against a
 * fake CRM server, then compares what the sheet shows with the JSON it sends. Sheet tests register
 * the form schema first, open a sheet through open(), which waits for loading to end, change its
 * fields, save, and read the outcome with result(). The fake server, the app context and the
 * pending sheet task are members renewed around every test, so a test must register its answers
 * before the code under test asks for them.
 */
#include "core/network/crm_api.h"
#include "core/services/mutation_outbox.h"
#include "features/budgets/budget_create_sheet.h"
#include "features/budgets/budgets_tab.h"
#include "features/budgets/budgets_routes.h"
#include "core/domain/finance_composer_repository.h"
#include "core/domain/finance_number.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// The schema is fetched from this path with GET; a cached copy of it lives in the storage of the
// test's app context.
const QString schemaPath = QStringLiteral("/staff/finance/composer/budget");
// One path serves two purposes: POST creates a budget and GET lists budgets. Tests that count
// requests here must tell the methods apart, as routes() does.
const QString createPath = QStringLiteral("/staff/commercial-documents");
const QString budget42 = QStringLiteral("/staff/commercial-documents/budget/42");

// Both arguments are plain Json, so a caller can pass a value of the wrong shape;
// defaultLineWithoutQuantity() hands over the string "21" where a list of rates belongs.
Json itemsField(Json defaultItem, Json taxRates)
{
    Json field = {{"key", "items"}, {"label", "Conceptos"}};
    field["default_item"] = std::move(defaultItem);
    field["tax_rates"] = std::move(taxRates);
    return field;
}

/// The "budget" form the tests start from; `items` replaces the lines field.
Json budgetSchema(Json items = itemsField({{"concept", "Servicio"}, {"qty", 2.0}, {"unit_price", 19.95},
                                           {"tax_percent", 21}},
                                          Json::array({"21", 10, "4"})))
{
    // Mixes valid entries with ones the reader has to drop: a string among the fields, a client
    // with id 0, a client with a blank label and a reference that is no list. What remains is two
    // fields, the client 8 "Ana" (its id given as text) and the prospect 3 "Luis". Several tests
    // rely on these exact survivors, and on their positions in the drop-downs.
    return Json{{"title", "Nuevo presupuesto"},
                {"submit_label", "Crear presupuesto"},
                {"defaults", {{"footer_terms", "Pago a 30 días"}, {"valid_until", "2027-02-01"}}},
                {"fields", Json::array({{{"key", "title"}, {"label", "Asunto"}}, std::move(items), "no es un campo"})},
                {"references",
                 {{"clients", Json::array({{{"id", 0}, {"label", "Cero"}},
                                           {{"id", 7}, {"label", "  "}},
                                           {{"id", "8"}, {"label", "Ana"}}})},
                  {"prospects", Json::array({{{"id", 3}, {"label", "Luis"}}})},
                  {"otros", "no es una lista"}}}};
}

// The saved record sits under "data" and carries only id, title and status, so tests can check the
// returned budget by those but must look at the request for everything else.
Json budgetAnswer(qint64 id, const char *title)
{
    return Json{{"data", {{"id", id}, {"title", title}, {"status", "draft"}}}};
}

// Differs from the form in the points the editing tests need: client 99 is not among the
// references, the 7 % rate is not offered, and there is neither a prospect nor a validity date.
// Quantities and prices come both as numbers and as text, so reading them is exercised too.
Budget draftBudget()
{
    return Budget::fromJson(Json::parse(R"({"id": 42, "title": "Reforma", "status": "draft",
        "client_id": 99, "client_name": "Fuera de la lista", "footer_terms": "Propias",
        "items": [{"concept": "Obra", "qty": 3, "unit_price": "12.5", "tax_percent": 7},
                  {"concept": "Pintura", "qty": "1.5", "unit_price": 0, "tax_percent": 10}]})"));
}

// Labels come back in option order, so comparing the list also checks the positions later passed
// to choose().
QStringList optionLabels(const FormDropDownModel *field)
{
    QStringList labels;
    for (const ChoiceOption &option : field->options())
        labels << option.label;
    return labels;
}

} // namespace

/// The server-described finance forms, the editors' number text and the budget editor.
class BudgetEditorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once for the whole class, so this configuration is shared by all tests; what has to be
    // fresh for each one is set up in init().
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    // Qt Test calls init() and cleanup() around each data row as well as around each plain test,
    // so rows of a table never see each other's storage or sheets.
    void init();
    void cleanup();

    void numberText_data();
    void numberText();
    void typedNumbers_data();
    void typedNumbers();
    void schemaReading();
    void schemaSources_data();
    void schemaSources();

    void opensNewBudgetFromTheForm();
    void defaultLineWithoutQuantity();
    void editingStartsFromTheBudget();
    void contactChoices();
    void silentRefusals_data();
    void silentRefusals();
    void sendsTypedLines();
    void updatesADraft();
    void twoQuickSavesSendOne();
    void offlineSaveQueuesOnce();
    void saveFailureKeepsValues();
    void deleteIconsAndLines();
    void schemaFailureAndRetry();
    void routes();

private:
    SessionData session() const;
    BudgetCreateSheet *open(std::optional<qint64> clientId = std::nullopt,
                            std::optional<qint64> prospectId = std::nullopt,
                            std::optional<Budget> budget = std::nullopt);
    [[nodiscard]] std::optional<Budget> result();
    // Builds a new repository on each call, but over the same storage and clock. A copy stored by
    // one call can therefore be found by the next, which schemaSources() depends on.
    [[nodiscard]] FinanceComposerRepository composer() const
    {
        return FinanceComposerRepository(m_app->storage, m_app->clock);
    }
    // Can be called again within a test to replace an earlier answer on the same path, as
    // schemaFailureAndRetry() does after a 403.
    void serveSchema(Json schema = budgetSchema()) { m_fake.on("GET", schemaPath, FakeResponse::json({{"schema", schema}})); }

    FakeCrm m_fake;
    QString m_base;
    // Only ever grows, so base address and destination id differ between any two tests: the first
    // gets "/t1" and "d1", the second "/t2" and "d2".
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
    // The task of the sheet now on show, held from open() until result() consumes it or cleanup()
    // drops it. One slot means one awaited sheet at a time.
    std::optional<QCoro::Task<std::optional<Budget>>> m_shown;
};

// The new base address has to exist before scopeTo() receives it, and session() hands the same
// address to the code under test. Requests built from any other base would not match this test's
// scope.
void BudgetEditorTest::init()
{
    m_fake.reset();
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>();
}

// Order matters: sheets and dialogs are closed while the app context still exists, then the
// waiting task is dropped, and the context goes last because the task was started on its sheets
// object.
void BudgetEditorTest::cleanup()
{
    m_app->sheets->closeAll();
    m_app->dialogs->closeAll();
    m_shown.reset();
    m_app.reset();
}

// Address and destination id both follow m_counter, so repeated calls within one test describe the
// same session and reach the same stored data.
SessionData BudgetEditorTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d%1").arg(m_counter);
    s.crmUrl = m_base;
    s.email = QStringLiteral("luis@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("staff");
    return s;
}

// Builds the request, shows the sheet and spins the event loop until loading has ended, for at
// most 5 seconds. Returns null on timeout, so callers check the pointer first. A failed load also
// ends the waiting and still gives a sheet, which then shows its error. The pointer is borrowed
// and must not be deleted by the test.
BudgetCreateSheet *BudgetEditorTest::open(std::optional<qint64> clientId, std::optional<qint64> prospectId,
                                          std::optional<Budget> budget)
{
    const ModalRequest request =
        BudgetCreateSheet::request(m_app->context, session(), clientId, prospectId, std::move(budget));
    auto *sheet = qobject_cast<BudgetCreateSheet *>(request.model);
    // The task is stored before waiting starts, since it has to stay alive for as long as the
    // sheet is shown.
    m_shown.emplace(m_app->sheets->show<Budget>(request));
    if (!QTest::qWaitFor([sheet] { return !sheet->snapshot().waiting; }, 5000))
        return nullptr;
    return sheet;
}

// Waits for the sheet to close and returns the saved budget, or nothing if it was dismissed. Needs
// a preceding open() or m_shown.emplace(), because it dereferences m_shown unchecked, and it
// empties that slot, so it works once per shown sheet.
std::optional<Budget> BudgetEditorTest::result()
{
    std::optional<Budget> value = syncWait(std::move(*m_shown));
    m_shown.reset();
    return value;
}

// Texts use a decimal point, no exponent and no trailing zeros: 3.0 gives "3" and 1e-7 gives
// "0.0000001". Negative zero loses its sign, and infinity has no text at all.
void BudgetEditorTest::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 3.0 << "3";
    QTest::newRow("negative whole") << -2.0 << "-2";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("half") << 2.5 << "2.5";
    QTest::newRow("tenth") << 0.1 << "0.1";
    QTest::newRow("price") << 19.95 << "19.95";
    QTest::newRow("beyond 64 bits") << 1e20 << "100000000000000000000";
    QTest::newRow("small") << 1e-7 << "0.0000001";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "";
}

// Checks the text first, then the way back. The fallback -99 is not a value of any row, so text
// the reader refuses shows up as a mismatch. The row 1e20 lies outside the limit and the infinite
// one has empty text, so both skip the second check.
void BudgetEditorTest::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(finance_number::text(value), text);
    // Within the strict reader's range the text reads back as the same value.
    if (!text.isEmpty() && std::fabs(value) < 1e18)
        QCOMPARE(finance_number::readTyped(text, -99), value);
}

// Rows expecting -1 are refused input, since typedNumbers() passes -1 as the fallback. The
// accepted negative is -3.5, which keeps it distinct from a refusal.
void BudgetEditorTest::typedNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal comma") << "1,5" << 1.5;
    QTest::newRow("point and blanks") << "  2.25 " << 2.25;
    QTest::newRow("negative") << "-3,5" << -3.5;
    QTest::newRow("two commas") << "1,2,3" << -1.0;
    QTest::newRow("letters") << "abc" << -1.0;
    QTest::newRow("empty") << "" << -1.0;
    QTest::newRow("Infinity") << "Infinity" << -1.0;
    QTest::newRow("nan") << "nan" << -1.0;
    // Exponents are refused although a general number parser would read 1000 here.
    QTest::newRow("exponent") << "1e3" << -1.0;
    // Twenty-four digits form a valid number but exceed what the strict reader accepts, so the
    // fallback is returned instead of a rounded value.
    QTest::newRow("overflow") << "123456789012345678901234" << -1.0;
}

void BudgetEditorTest::typedNumbers()
{
    QFETCH(QString, typed);
    QFETCH(double, value);
    QCOMPARE(finance_number::readTyped(typed, -1), value);
}

// Covers three cases: a mostly valid form, one whose parts have the wrong types, and a single
// field with options. Bad parts are dropped or replaced by defaults one by one; none of them makes
// the whole schema fail.
void BudgetEditorTest::schemaReading()
{
    const FinanceComposerSchema schema = FinanceComposerSchema::fromJson(budgetSchema());
    QCOMPARE(schema.title, QStringLiteral("Nuevo presupuesto"));
    QCOMPARE(schema.submitLabel, QStringLiteral("Crear presupuesto"));
    // Three entries went in; the string is skipped.
    QCOMPARE(schema.fields.size(), std::size_t(2));
    QVERIFY(schema.field(QStringLiteral("items")));
    QVERIFY(schema.field(QStringLiteral("items"))->raw.contains("default_item"));
    QVERIFY(!schema.field(QStringLiteral("description")));
    // Id 0 and the blank label are dropped, while the text id "8" is read as the number 8.
    QCOMPARE(schema.reference(QStringLiteral("clients")), (std::vector<FinanceReference>{{8, QStringLiteral("Ana")}}));
    QCOMPARE(schema.reference(QStringLiteral("prospects")).size(), std::size_t(1));
    // A reference that is no list is left out of the map altogether, and asking for an unknown
    // name gives an empty list rather than an error.
    QVERIFY(!schema.references.contains(QStringLiteral("otros")));
    QVERIFY(schema.reference(QStringLiteral("nadie")).empty());

    // A null title and a missing submit label take the built-in texts, while defaults, fields and
    // references of the wrong type become empty.
    const FinanceComposerSchema bare = FinanceComposerSchema::fromJson(Json::parse(R"({"title": null,
        "defaults": [1], "fields": {"key": "x"}, "references": [],
        "extra": 1})"));
    QCOMPARE(bare.title, QStringLiteral("Nueva operación"));
    QCOMPARE(bare.submitLabel, QStringLiteral("Guardar"));
    QVERIFY(bare.defaults == Json::object());
    QVERIFY(bare.fields.empty() && bare.references.empty());
    // Only a null title is replaced by the built-in one; an empty text was given by the server and
    // is kept.
    QCOMPARE(FinanceComposerSchema::fromJson(Json{{"title", ""}}).title, QString());

    const FinanceComposerField field = FinanceComposerField::fromJson(Json::parse(R"({"key": "category",
        "options": [{"value": "viajes"}, {"value": "comida", "label": "Comidas"}, 3]})"));
    // A missing label falls back to the field's key, and for an option to its value. The bare
    // number 3 is no option and disappears.
    QCOMPARE(field.label, QStringLiteral("category"));
    QCOMPARE(field.options, (std::vector<FinanceOption>{{QStringLiteral("viajes"), QStringLiteral("viajes")},
                                                        {QStringLiteral("comida"), QStringLiteral("Comidas")}}));
}

// Each row says whether a copy is stored first, what the server then answers, and which title or
// failure results. Status 0 stands for a connection closed without an answer.
void BudgetEditorTest::schemaSources_data()
{
    QTest::addColumn<bool>("copied");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("title");   // empty: the load fails
    QTest::addColumn<QString>("failure"); // the failure's text
    const QByteArray fresh = R"({"schema": {"title": "Fresco"}})";
    QTest::newRow("schema") << false << 200 << fresh << "Fresco" << "";
    // A null "schema" counts as absent, so "data" is used in its place.
    QTest::newRow("schema null, data") << false << 200 << QByteArray(R"({"schema": null, "data": {"title": "Datos"}})")
                                       << "Datos" << "";
    // A "schema" that is present but of the wrong type does not fall through to "data". It fails
    // even though a copy exists, because the server did answer.
    QTest::newRow("no object, with a copy")
        << true << 200 << QByteArray(R"({"schema": [1], "data": {"title": "x"}})") << ""
        << "El CRM no devolvió la configuración del formulario.";
    QTest::newRow("neither, with a copy") << true << 200 << QByteArray(R"({"ok": true})") << ""
                                          << "El CRM no devolvió la configuración del formulario.";
    // The copy stands in for answers that may pass with time, here 503, 429 and 408, and for a
    // lost connection. A 403 is a decision by the server, so its own message is reported despite
    // the copy.
    QTest::newRow("503 with a copy") << true << 503 << QByteArray(R"({"message": "Mantenimiento"})") << "Copia" << "";
    QTest::newRow("429 with a copy") << true << 429 << QByteArray(R"({"message": "Despacio"})") << "Copia" << "";
    QTest::newRow("408 with a copy") << true << 408 << QByteArray(R"({"message": "Tarde"})") << "Copia" << "";
    QTest::newRow("503 without a copy") << false << 503 << QByteArray(R"({"message": "Mantenimiento"})") << ""
                                        << "Mantenimiento";
    QTest::newRow("403 with a copy") << true << 403 << QByteArray(R"({"message": "Sin permiso"})") << ""
                                     << "Sin permiso";
    QTest::newRow("no connection with a copy") << true << 0 << QByteArray() << "Copia" << "";
}

// Optionally loads once to fill the cache, then loads again against the row's answer. The second
// load asks the server even when a copy exists; otherwise the 403 row would return "Copia".
void BudgetEditorTest::schemaSources()
{
    QFETCH(bool, copied);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, title);
    QFETCH(QString, failure);
    if (copied) {
        m_fake.on("GET", schemaPath, FakeResponse::json({{"data", {{"title", "Copia"}}}}));
        QCOMPARE(syncWait(composer().load(session(), QStringLiteral("budget"))).title, QStringLiteral("Copia"));
        // Confirms that the first load really stored one record under this collection name;
        // without it, a later fallback failure could not be told from a copy never written.
        QCOMPARE(syncWait(CachedCollectionStore(m_app->storage, m_app->clock)
                              .read(session(), QStringLiteral("finance_composer_budget")))
                     .size(),
                 std::size_t(1));
    }
    // Removes the answer that produced the copy, so a "Copia" title below can only come from
    // storage.
    m_fake.reset();
    if (status == 0)
        m_fake.otherwise([](const RecordedRequest &) { return FakeResponse::close(); });
    else
        m_fake.on("GET", schemaPath, FakeResponse::raw(status, "application/json", body));
    if (title.isEmpty()) {
        const std::optional<CrmApiException> error =
            failureOf<CrmApiException>(composer().load(session(), QStringLiteral("budget")));
        QVERIFY(error);
        QVERIFY2(error->message().contains(failure), qPrintable(error->message()));
    } else {
        QCOMPARE(syncWait(composer().load(session(), QStringLiteral("budget"))).title, title);
    }
}

// Follows the schema into a new sheet: labels, defaults, contact lists and the first line. Where
// the form names no field, as with the description and the validity date, the built-in labels
// "Notas" and "Válido hasta" appear.
void BudgetEditorTest::opensNewBudgetFromTheForm()
{
    serveSchema();
    BudgetCreateSheet *sheet = open();
    QVERIFY(sheet && sheet->snapshot().showsContent());
    QCOMPARE(sheet->heading(), QStringLiteral("Nuevo presupuesto"));
    QCOMPARE(sheet->submitLabel(), QStringLiteral("Crear presupuesto"));
    QCOMPARE(sheet->titleField()->label(), QStringLiteral("Asunto"));
    QCOMPARE(sheet->itemsLabel(), QStringLiteral("Conceptos"));
    QCOMPARE(sheet->descriptionField()->label(), QStringLiteral("Notas"));
    QCOMPARE(sheet->validityLabel(), QStringLiteral("Válido hasta"));
    QCOMPARE(sheet->footerField()->text(), QStringLiteral("Pago a 30 días"));
    // The form's "2027-02-01" is shown day first.
    QCOMPARE(sheet->validityText(), QStringLiteral("01/02/2027"));
    // Position 0 is the "none" entry and real contacts start at 1, which is why other tests pick
    // the first contact with choose(1).
    QCOMPARE(optionLabels(sheet->clientField()), (QStringList{"Sin cliente", "Ana"}));
    QCOMPARE(optionLabels(sheet->prospectField()), (QStringList{"Sin prospecto", "Luis"}));
    QCOMPARE(sheet->lines()->count(), 1);
    const BudgetLineDraft *line = sheet->lines()->at(0);
    QCOMPARE(line->conceptField()->text(), QStringLiteral("Servicio"));
    QCOMPARE(line->quantityField()->text(), QStringLiteral("2"));
    QCOMPARE(line->priceField()->text(), QStringLiteral("19.95"));
    // The default line has no discount, so the field starts at 0.
    QCOMPARE(line->discountField()->text(), QStringLiteral("0"));
    // Rates given as text ("21", "4") and as a number (10) end up as the same kind of option, in
    // the form's order.
    QCOMPARE(optionLabels(line->taxField()), (QStringList{"21 %", "10 %", "4 %"}));
    QCOMPARE(line->taxField()->displayText(), QStringLiteral("21 %"));
}

// Gives the form as little as possible: a line with only a concept, rates that are no list and a
// date that cannot be read. Quantity then starts at 1, price and rate at 0.
void BudgetEditorTest::defaultLineWithoutQuantity()
{
    Json schema = budgetSchema(itemsField({{"concept", "Hora"}}, "21"));
    // Replaces the whole defaults object, so the footer default vanishes along with the valid
    // date.
    schema["defaults"] = {{"valid_until", "pronto"}};
    serveSchema(schema);
    BudgetCreateSheet *sheet = open();
    QVERIFY(sheet);
    // The clock stands at 16/12/2026: 15 days on.
    QCOMPARE(sheet->validityText(), QStringLiteral("31/12/2026"));
    QCOMPARE(sheet->footerField()->text(), QString());
    const BudgetLineDraft *line = sheet->lines()->at(0);
    QCOMPARE(line->quantityField()->text(), QStringLiteral("1"));
    QCOMPARE(line->priceField()->text(), QStringLiteral("0"));
    // Rates that are no list offer none; the line keeps its own.
    QVERIFY(line->taxField()->options().isEmpty());
    QCOMPARE(line->taxPercent(), 0.0);
}

// Passes client 5 and prospect 3 together with a budget to show that the budget wins over both.
void BudgetEditorTest::editingStartsFromTheBudget()
{
    serveSchema();
    BudgetCreateSheet *sheet = open(5, 3, draftBudget());
    QVERIFY(sheet);
    QCOMPARE(sheet->heading(), QStringLiteral("Editar presupuesto"));
    QCOMPARE(sheet->titleField()->text(), QStringLiteral("Reforma"));
    // The budget's own contact replaces the initial ones, its absent prospect too.
    QCOMPARE(sheet->clientId(), std::optional<qint64>(99));
    QCOMPARE(sheet->prospectId(), std::optional<qint64>());
    // The drop-down can only show listed contacts, so client 99 appears as "Sin cliente" while the
    // id itself is kept. Display and stored id must not be treated as the same thing.
    QCOMPARE(sheet->clientField()->displayText(), QStringLiteral("Sin cliente"));
    // No validity of its own: 15 days on, not the form's default; its own footer stays.
    QCOMPARE(sheet->validityText(), QStringLiteral("31/12/2026"));
    QCOMPARE(sheet->footerField()->text(), QStringLiteral("Propias"));
    QCOMPARE(sheet->lines()->count(), 2);
    const BudgetLineDraft *first = sheet->lines()->at(0);
    QCOMPARE(first->quantityField()->text(), QStringLiteral("3"));
    QCOMPARE(first->priceField()->text(), QStringLiteral("12.5"));
    // The 7 % rate is not on offer, so nothing is selected; updatesADraft() checks that the value
    // survives the save.
    QCOMPARE(first->taxField()->displayText(), QString());
    QCOMPARE(sheet->lines()->at(1)->taxField()->displayText(), QStringLiteral("10 %"));
    QCOMPARE(sheet->lines()->at(1)->quantityField()->text(), QStringLiteral("1.5"));
}

// Client and prospect exclude each other: choosing one clears the other, both the id and the text
// shown. An id passed on opening stays even when the list does not contain it.
void BudgetEditorTest::contactChoices()
{
    serveSchema();
    m_fake.on("POST", createPath, FakeResponse::json(budgetAnswer(50, "Con cliente")));
    BudgetCreateSheet *sheet = open(99, std::nullopt);
    QVERIFY(sheet);
    QCOMPARE(sheet->clientField()->displayText(), QStringLiteral("Sin cliente"));
    QCOMPARE(sheet->clientId(), std::optional<qint64>(99));
    sheet->prospectField()->choose(1);
    QCOMPARE(sheet->prospectId(), std::optional<qint64>(3));
    QCOMPARE(sheet->clientId(), std::optional<qint64>());
    QCOMPARE(sheet->prospectField()->displayText(), QStringLiteral("Luis"));
    sheet->clientField()->choose(1);
    QCOMPARE(sheet->clientId(), std::optional<qint64>(8));
    QCOMPARE(sheet->prospectId(), std::optional<qint64>());
    QCOMPARE(sheet->prospectField()->displayText(), QStringLiteral("Sin prospecto"));
    // The prospect clears client 8, and going back to "none" then leaves both empty; the earlier
    // client does not return.
    sheet->prospectField()->choose(1);
    sheet->prospectField()->choose(0);
    QCOMPARE(sheet->prospectId(), std::optional<qint64>());
    QCOMPARE(sheet->clientId(), std::optional<qint64>());

    QVERIFY(m_app->sheets->dismiss());
    // Dismissal ends the task without a budget. Collecting it here also frees m_shown for the
    // second open().
    QVERIFY(!result());

    // An unknown client is still sent.
    BudgetCreateSheet *other = open(99, std::nullopt);
    QVERIFY(other);
    other->titleField()->setText(QStringLiteral("Con cliente"));
    syncWait(other->save());
    QCOMPARE(result()->id, 50);
    const Json sent = *m_fake.requestsTo(createPath).front().json;
    QVERIFY(sent["client_id"] == 99);
    // On creation an unset contact is left out of the body entirely, unlike an update, which sends
    // 0.
    QVERIFY(!sent.contains("prospect_id"));
}

// Each refused row breaks one rule: title and concept must not be blank, the quantity must be a
// number above 0, and the price a number not below 0. An empty price is refused, yet an explicit
// "0" is sent.
void BudgetEditorTest::silentRefusals_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("conceptText");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<bool>("sent");
    QTest::newRow("blank title") << "  " << "Obra" << "1" << "10" << false;
    QTest::newRow("blank concept") << "Reforma" << " " << "1" << "10" << false;
    QTest::newRow("quantity 0") << "Reforma" << "Obra" << "0" << "10" << false;
    QTest::newRow("quantity abc") << "Reforma" << "Obra" << "abc" << "10" << false;
    QTest::newRow("negative price") << "Reforma" << "Obra" << "1" << "-1" << false;
    QTest::newRow("empty price") << "Reforma" << "Obra" << "1" << "" << false;
    QTest::newRow("price 0") << "Reforma" << "Obra" << "1" << "0" << true;
}

// A refusal shows no message and sends nothing: the sheet stays open with the typed text, and it
// is not left in the saving state.
void BudgetEditorTest::silentRefusals()
{
    QFETCH(QString, title);
    QFETCH(QString, conceptText);
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(bool, sent);
    serveSchema();
    m_fake.on("POST", createPath, FakeResponse::json(budgetAnswer(51, "Reforma")));
    BudgetCreateSheet *sheet = open();
    QVERIFY(sheet);
    sheet->titleField()->setText(title);
    BudgetLineDraft *line = sheet->lines()->at(0);
    line->conceptField()->setText(conceptText);
    line->quantityField()->setText(quantity);
    line->priceField()->setText(price);
    syncWait(sheet->save());
    // The POST answer is registered for every row, so a count of 0 means the sheet held the
    // request back.
    QCOMPARE(int(m_fake.requestsTo(createPath).size()), sent ? 1 : 0);
    QVERIFY(!sheet->saving());
    if (!sent) {
        QCOMPARE(m_app->sheets->depth(), 1);
        QVERIFY(!m_app->messenger->visible());
        QCOMPARE(line->quantityField()->text(), quantity);
    }
}

// Traces typed text into the request body. Surrounding blanks are cut, "1,5" becomes 1.5, the
// unreadable discount "x" becomes 0, and choose(1) picks the second rate, 10 %.
void BudgetEditorTest::sendsTypedLines()
{
    serveSchema();
    m_fake.on("POST", createPath, FakeResponse::json(budgetAnswer(60, "Reforma")));
    BudgetCreateSheet *sheet = open(std::nullopt, 3);
    QVERIFY(sheet);
    sheet->titleField()->setText(QStringLiteral("  Reforma  "));
    sheet->descriptionField()->setText(QStringLiteral(" Cocina "));
    BudgetLineDraft *first = sheet->lines()->at(0);
    first->conceptField()->setText(QStringLiteral(" Azulejo "));
    first->quantityField()->setText(QStringLiteral("1,5"));
    first->discountField()->setText(QStringLiteral("x"));
    first->taxField()->choose(1);
    // The added line starts from the form's default line, so "Servicio", quantity 2 and 21 % reach
    // the body though only price and discount are typed here.
    sheet->addLine();
    BudgetLineDraft *second = sheet->lines()->at(1);
    second->priceField()->setText(QStringLiteral("7,25"));
    second->discountField()->setText(QStringLiteral("5"));
    syncWait(sheet->save());
    const std::optional<Budget> saved = result();
    QVERIFY(saved);
    QCOMPARE(saved->id, 60);
    const Json sent = *m_fake.requestsTo(createPath).front().json;
    std::vector<std::string> keys;
    for (const auto &item : sent.items())
        keys.push_back(item.key());
    // Compares the keys in sequence, so adding, dropping or reordering a body field fails here.
    // The client_operation_id is checked for presence only, not for its value.
    QVERIFY2(keys == (std::vector<std::string>{"document_type", "title", "status", "currency", "prospect_id",
                                             "description", "footer_terms", "valid_until", "items", "client_operation_id"}),
             sent.dump().c_str());
    QVERIFY(sent["title"] == "Reforma");
    QVERIFY(sent["description"] == "Cocina");
    QVERIFY(sent["valid_until"] == "2027-02-01");
    QVERIFY(sent["prospect_id"] == 3);
    const Json expected = Json::parse(R"([
        {"concept": "Azulejo", "qty": 1.5, "unit_price": 19.95, "tax_percent": 10.0, "line_discount_pct": 0.0},
        {"concept": "Servicio", "qty": 2.0, "unit_price": 7.25, "tax_percent": 21.0, "line_discount_pct": 5.0}])");
    QVERIFY2(sent["items"] == expected, sent["items"].dump().c_str());
    // The line's keys are checked in their order as well, separately from the values above.
    std::vector<std::string> lineKeys;
    for (const auto &item : sent["items"][0].items())
        lineKeys.push_back(item.key());
    QVERIFY(lineKeys == (std::vector<std::string>{"concept", "qty", "unit_price", "tax_percent", "line_discount_pct"}));
}

// A budget with an id is saved with PUT to its own path instead of POST to the list.
void BudgetEditorTest::updatesADraft()
{
    serveSchema();
    m_fake.on("PUT", budget42, FakeResponse::json(budgetAnswer(42, "Reforma")));
    BudgetCreateSheet *sheet = open(std::nullopt, std::nullopt, draftBudget());
    QVERIFY(sheet);
    syncWait(sheet->save());
    QVERIFY(result());
    const Json sent = *m_fake.requestsTo(budget42).front().json;
    QVERIFY(sent["client_id"] == 99);
    // The budget has no prospect, and an update says so with an explicit 0.
    QVERIFY(sent["prospect_id"] == 0);
    // A rate the form does not offer goes as it was.
    QVERIFY(sent["items"][0]["tax_percent"] == 7.0);
    // The quantity arrived as the text "1.5" and leaves as a number.
    QVERIFY(sent["items"][1]["qty"] == 1.5);
    QCOMPARE(int(sent["items"].size()), 2);
}

// The delayed answer keeps the first save running while the other two calls come in. The saving
// state is set before submit() returns, which is what turns the later calls away.
void BudgetEditorTest::twoQuickSavesSendOne()
{
    serveSchema();
    m_fake.on("POST", createPath, FakeResponse::json(budgetAnswer(61, "Una vez")).afterHeaders(200ms));
    BudgetCreateSheet *sheet = open();
    QVERIFY(sheet);
    sheet->titleField()->setText(QStringLiteral("Una vez"));
    sheet->submit();
    QVERIFY(sheet->saving());
    sheet->submit();
    syncWait(sheet->save());
    // Still saving after save() was awaited: the third call returned at once and did not wait for
    // the first request, which result() then collects.
    QVERIFY(sheet->saving());
    const std::optional<Budget> saved = result();
    QVERIFY(saved);
    QCOMPARE(int(m_fake.requestsTo(createPath).size()), 1);
}

// The connection is cut only after the sheet has loaded its form. The save still closes the sheet,
// with a budget marked as local and pending, and one mutation for the create path waits in the
// outbox.
void BudgetEditorTest::offlineSaveQueuesOnce()
{
    serveSchema();
    BudgetCreateSheet *sheet = open();
    QVERIFY(sheet);
    m_fake.reset();
    m_fake.otherwise([](const RecordedRequest &) { return FakeResponse::close(); });
    sheet->titleField()->setText(QStringLiteral("Sin red"));
    syncWait(sheet->save());
    const std::optional<Budget> saved = result();
    QVERIFY(saved && saved->localState);
    QCOMPARE(saved->title, QStringLiteral("Sin red"));
    QCOMPARE(saved->status, Budget::pendingStatus());
    const std::vector<PendingMutation> queued =
        syncWait(MutationOutbox(m_app->storage, m_app->clock).list(session()));
    QCOMPARE(queued.size(), std::size_t(1));
    QCOMPARE(queued[0].route, createPath);
    // The queued body holds the number 19.95, not the text of the price field, so it has the same
    // form as a body sent directly.
    QVERIFY(queued[0].body["items"][0]["unit_price"] == 19.95);
}

// A 409 is shown as a fixed text telling the user to reload, not as the server's "Conflicto". The
// sheet stays open, keeps its values and can be saved again.
void BudgetEditorTest::saveFailureKeepsValues()
{
    serveSchema();
    m_fake.on("POST", createPath, FakeResponse::json({{"message", "Conflicto"}}, 409));
    BudgetCreateSheet *sheet = open();
    QVERIFY(sheet);
    sheet->titleField()->setText(QStringLiteral("Choque"));
    syncWait(sheet->save());
    QCOMPARE(m_app->messenger->text(),
             QStringLiteral("El registro cambió en el CRM. Recarga la ficha antes de continuar."));
    QVERIFY(!sheet->saving());
    QCOMPARE(m_app->sheets->depth(), 1);
    QCOMPARE(sheet->titleField()->text(), QStringLiteral("Choque"));
    QCOMPARE(sheet->lines()->count(), 1);
}

// A budget keeps at least one line, so removing the only one does nothing. With two lines,
// removing the first moves the second to index 0 with its typed text intact.
void BudgetEditorTest::deleteIconsAndLines()
{
    serveSchema();
    BudgetCreateSheet *sheet = open();
    QVERIFY(sheet);
    QVERIFY(!sheet->linesRemovable());
    sheet->removeLine(0);
    QCOMPARE(sheet->lines()->count(), 1);
    sheet->addLine();
    QVERIFY(sheet->linesRemovable());
    QCOMPARE(sheet->lines()->at(1)->conceptField()->text(), QStringLiteral("Servicio"));
    sheet->lines()->at(1)->conceptField()->setText(QStringLiteral("Segunda"));
    sheet->removeLine(0);
    QCOMPARE(sheet->lines()->count(), 1);
    QVERIFY(!sheet->linesRemovable());
    QCOMPARE(sheet->lines()->at(0)->conceptField()->text(), QStringLiteral("Segunda"));
}

// After a refused form the sheet has no lines and save() sends nothing. Calling load() again on
// the same sheet recovers once the server answers properly.
void BudgetEditorTest::schemaFailureAndRetry()
{
    m_fake.on("GET", schemaPath, FakeResponse::json({{"message", "Sin permiso"}}, 403));
    BudgetCreateSheet *sheet = open();
    QVERIFY(sheet);
    QVERIFY(sheet->snapshot().showsError());
    QCOMPARE(sheet->lines()->count(), 0);
    syncWait(sheet->save());
    QVERIFY(m_fake.requestsTo(createPath).empty());
    serveSchema();
    syncWait(sheet->load());
    QVERIFY(sheet->snapshot().showsContent());
    QCOMPARE(sheet->lines()->count(), 1);
}

// Checks the wiring in two ways: the modal route called directly, and the list section opening the
// editor by itself. The second part shows that a save reaches the list as a reload.
void BudgetEditorTest::routes()
{
    // Fills in the context's route functions; they have to be installed before either is called
    // below.
    installBudgetsRoutes(m_app->context);
    QVERIFY(m_app->context.routes.budgetCreateSheet);
    serveSchema();
    // Client 8 is in the form's list, so unlike client 99 elsewhere it is shown by name.
    const ModalRequest request = m_app->context.routes.budgetCreateSheet(session(), 8, std::nullopt);
    auto *sheet = qobject_cast<BudgetCreateSheet *>(request.model);
    QVERIFY(sheet);
    QCOMPARE(request.source, BudgetCreateSheet::source());
    m_shown.emplace(m_app->sheets->show<Budget>(request));
    QTRY_VERIFY(sheet->snapshot().showsContent());
    QCOMPARE(sheet->clientField()->displayText(), QStringLiteral("Ana"));
    QVERIFY(m_app->sheets->dismiss());
    QVERIFY(!result());

    // The installed section's "Nuevo" opens the editor and reloads on the budget it saved.
    m_fake.on("GET", createPath, FakeResponse::json({{"items", Json::array()}}));
    m_fake.on("POST", createPath, FakeResponse::json(budgetAnswer(70, "Desde la sección")));
    // The section holds a plain pointer to this link. Declared before the tab, it is destroyed
    // after it.
    SectionLink link(SectionLink::Arguments{{QStringLiteral("canWrite"), true}}, std::nullopt, nullptr);
    SectionContext section;
    section.session = session();
    section.link = &link;
    section.identity = QStringLiteral("budgets_0");
    const NavigatorPage page = (*m_app->context.routes.sectionScreen(QStringLiteral("BudgetsTab")))(section);
    // The test takes ownership of the page's model here, and a wrong type leaves the pointer null
    // for the check below.
    std::unique_ptr<BudgetsTab> tab(qobject_cast<BudgetsTab *>(page.model));
    QVERIFY(tab);
    QTRY_VERIFY(tab->empty());
    // Counts GET requests only, because the POST that creates the budget goes to the same path.
    const auto listLoads = [this] {
        int loads = 0;
        for (const RecordedRequest &request : m_fake.requestsTo(createPath))
            loads += request.method == "GET" ? 1 : 0;
        return loads;
    };
    QCOMPARE(listLoads(), 1);
    // The tab shows this sheet itself, so m_shown stays empty and the editor is fetched from the
    // top of the sheet stack instead of through open() and result().
    tab->create();
    QTRY_COMPARE(m_app->sheets->depth(), 1);
    auto *editor = qobject_cast<BudgetCreateSheet *>(m_app->sheets->topModel());
    QVERIFY(editor);
    QTRY_VERIFY(editor->snapshot().showsContent());
    editor->titleField()->setText(QStringLiteral("Desde la sección"));
    editor->submit();
    QTRY_COMPARE(m_app->sheets->depth(), 0);
    // One load came from opening the tab, the second follows the saved budget.
    QTRY_COMPARE(listLoads(), 2);
    // Lets the reload finish before the tab is destroyed at the end of the test.
    QTRY_VERIFY(!tab->tasks()->busy());
}

// Starts the tests with a core application and no GUI. The moc output is included below because
// the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(BudgetEditorTest)
#include "budget_editor_test.moc"
