/*
 * Exercises the expense composer sheet through its field models, without a window, against a fake
 * CRM that serves the form and receives the save. A test serves the form, calls open() to show the
 * sheet and wait for the load, edits fields, saves, and then compares the JSON body the CRM
 * received. The sheet's pending outcome is kept in m_shown between open() and result(), so
 * result() needs an open() before it. Every test run starts with a fresh app context and its own
 * base URL.
 */
#include "core/network/crm_api.h"
#include "core/presentation/date_picker_model.h"
#include "features/expenses/expense_composer_sheet.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// The form is read from one path and expenses are written to another: a new one is a POST to
// createPath, an edit a PUT to createPath plus the id, such as /staff/expenses/42.
const QString schemaPath = QStringLiteral("/staff/finance/composer/expense");
const QString createPath = QStringLiteral("/staff/expenses");

// Dereferences the parse result unchecked, so it is meant for well-formed literals alone.
Json parsed(const char *text)
{
    return *json::parse(std::string_view(text));
}

/// The "expense" form the tests start from.
Json expenseSchema()
{
    // The default category "dietas" is option 1 while the default line uses "viajes", option 0, so
    // the tests can tell the two sources apart. "expense_date" has a default but no entry in
    // "fields", and the amount has neither, so their labels come from the sheet itself.
    return parsed(R"({"title":"Nuevo gasto","submit_label":"Guardar gasto",
        "defaults":{"category":"dietas","expense_date":"2026-11-30"},
        "fields":[{"key":"title","label":"Concepto del gasto"},
                  {"key":"category","label":"Tipo","options":[{"value":"viajes","label":"Viajes"},
                                                                {"value":"dietas","label":"Dietas"}]},
                  {"key":"lines","default_item":{"title":"Peaje","category":"viajes","amount":"4.50"}}],
        "references":{"clients":[{"id":8,"label":"Ana"}],"prospects":[{"id":3,"label":"Luis"}]}})");
}

// The CRM's reply to a save. Its title differs from the ones the tests type, and the id is what
// shows which reply came back.
Json answer(qint64 id)
{
    Json data = Json::object();
    data["id"] = id;
    data["title"] = "Guardado";
    return Json{{"data", data}};
}

Expense threeLines()
{
    // The lines add up to the total, 10 + 1.5 + 0.845 = 12.345. The category and client 99 are
    // absent from the form, one amount is text and the date carries a time, so an edit has to
    // preserve or convert each of these.
    return Expense::fromJson(parsed(R"({"id":42,"title":"Viaje a Madrid","category":"Viajes propios",
        "amount":12.345,"expense_date":"2024-03-05T10:00:00","description":"Feria","client_id":99,
        "lines":[{"title":"Tren","category":"viajes","amount":10},
                 {"title":"Metro","category":"viajes","amount":"1.5"},
                 {"title":"Café","category":"dietas","amount":0.845}]})"));
}

// Labels keep the list's order, so a position here is the index that choose() takes: for clients,
// 0 is "Sin cliente" and 1 is "Ana".
QStringList optionLabels(const FormDropDownModel *field)
{
    QStringList labels;
    for (const ChoiceOption &option : field->options())
        labels << option.label;
    return labels;
}

} // namespace

/// The expense composer on the server's "expense" form, against the fake CRM.
class ExpenseComposerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Configured once for the whole run through a static call, so init() has only the fake's state
    // to renew.
    void initTestCase() { CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms}); }
    void init();
    void cleanup();

    void amountTexts_data();
    void amountTexts();
    void newExpenseFromTheForm();
    void labelsWithoutFields();
    void newLineSendsTypedValues();
    void editingThreeLines();
    void editingOneLineSendsOneLine();
    void unchangedEditKeepsTheAmount();
    void silentRefusals_data();
    void silentRefusals();
    void unknownChoicesAreSent();
    void clientThenProspect();
    void removingALineKeepsTheOthers();
    void pickedDay();
    void saveFailureKeepsInput_data();
    void saveFailureKeepsInput();
    void twoQuickSavesSendOne();
    void schemaFailureOnlyRetries();

private:
    SessionData session() const;
    ExpenseComposerSheet *open(std::optional<Expense> expense = std::nullopt);
    // Waits for the shown sheet to close and gives the saved expense, or nothing if it closed
    // without one.
    [[nodiscard]] std::optional<Expense> result();
    // Call it before open(), which loads the form at once, and again after m_fake.reset().
    void serveSchema(const Json &schema = expenseSchema())
    {
        m_fake.on("GET", schemaPath, FakeResponse::json({{"schema", schema}}));
    }
    // Reads the first request to the path, so a test that saves twice must reset the fake in
    // between. There must be one, with a JSON body: nothing is checked before the dereference.
    [[nodiscard]] Json sentBody(const QString &path) const { return *m_fake.requestsTo(path).front().json; }

    FakeCrm m_fake;
    QString m_base;
    int m_counter = 0;
    std::unique_ptr<TestAppContext> m_app;
    // Optional because a test may end with its sheet still open; cleanup() then drops the task.
    std::optional<QCoro::Task<std::optional<Expense>>> m_shown;
};

void ExpenseComposerTest::init()
{
    m_fake.reset();
    // The counter is raised before use, giving /t1, /t2 and so on. Qt Test calls init() for each
    // data row, so rows do not share a URL either. scopeTo() must receive the same base that
    // session() hands to the sheet.
    m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
    m_fake.scopeTo(m_base);
    m_app = std::make_unique<TestAppContext>();
}

void ExpenseComposerTest::cleanup()
{
    // Order matters: the modals close while the pending task still exists, then the task goes, and
    // the context that the task was started on goes last.
    m_app->dialogs->closeAll();
    m_app->sheets->closeAll();
    m_shown.reset();
    m_app.reset();
}

SessionData ExpenseComposerTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d%1").arg(m_counter);
    s.crmUrl = m_base;
    s.email = QStringLiteral("luis@acme.es");
    s.accessToken = QStringLiteral("tok");
    s.audience = QStringLiteral("staff");
    return s;
}

// Returns null if the form is still loading after five seconds, so callers check the pointer
// first. A failed load also ends the wait, which lets a test examine the error state.
ExpenseComposerSheet *ExpenseComposerTest::open(std::optional<Expense> expense)
{
    const ModalRequest request =
        ExpenseComposerSheet::request(m_app->context, session(), ExpensesRepository(), std::move(expense));
    auto *sheet = qobject_cast<ExpenseComposerSheet *>(request.model);
    // The task has to be stored: it delivers the sheet's outcome later, when result() awaits it.
    m_shown.emplace(m_app->sheets->show<Expense>(request));
    // qWaitFor() is used because the QTRY macros return without a value on failure, which this
    // function's return type does not allow.
    if (!QTest::qWaitFor([sheet] { return !sheet->snapshot().waiting; }, 5000))
        return nullptr;
    return sheet;
}

std::optional<Expense> ExpenseComposerTest::result()
{
    // The task is moved out and can be awaited once; a second call without a new open() would
    // dereference an empty optional.
    std::optional<Expense> value = syncWait(std::move(*m_shown));
    m_shown.reset();
    return value;
}

void ExpenseComposerTest::amountTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Two decimals are the minimum, not a limit: 12.5 gains a zero, while 12.345 keeps its third
    // digit instead of being rounded.
    QTest::newRow("cents") << 12.5 << "12.50";
    QTest::newRow("whole") << 12.0 << "12.00";
    QTest::newRow("negative") << -3.25 << "-3.25";
    QTest::newRow("third decimal kept") << 12.345 << "12.345";
    QTest::newRow("tiny") << 0.001 << "0.001";
    // The minus applies to a double literal, so a real negative zero reaches amountText(), and its
    // sign must not show.
    QTest::newRow("negative zero") << -0.0 << "0.00";
}

void ExpenseComposerTest::amountTexts()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(ExpenseComposerSheet::amountText(value), text);
}

void ExpenseComposerTest::newExpenseFromTheForm()
{
    serveSchema();
    ExpenseComposerSheet *sheet = open();
    QVERIFY(sheet && sheet->snapshot().showsContent());
    QCOMPARE(sheet->heading(), QStringLiteral("Nuevo gasto"));
    QCOMPARE(sheet->submitLabel(), QStringLiteral("Guardar gasto"));
    QCOMPARE(sheet->titleField()->label(), QStringLiteral("Concepto del gasto"));
    QCOMPARE(sheet->categoryField()->label(), QStringLiteral("Tipo"));
    // The form gives no label for the amount, the date or the notes, so the sheet's own words
    // appear among the form's.
    QCOMPARE(sheet->amountField()->label(), QStringLiteral("Importe"));
    QCOMPARE(sheet->dateTitle(), QStringLiteral("Fecha"));
    QCOMPARE(sheet->notesField()->label(), QStringLiteral("Notas"));
    QCOMPARE(sheet->notesField()->lines(), 3);
    QCOMPARE(sheet->clientField()->label(), QStringLiteral("Cliente (opcional)"));
    // The sheet puts its "none" choice in front of the form's references, which is why the first
    // real client has index 1.
    QCOMPARE(optionLabels(sheet->clientField()), (QStringList{"Sin cliente", "Ana"}));
    QCOMPARE(optionLabels(sheet->prospectField()), (QStringList{"Sin prospecto", "Luis"}));
    // The form's default category and day.
    QCOMPARE(sheet->category(), std::optional<QString>(QStringLiteral("dietas")));
    QCOMPARE(sheet->categoryField()->displayText(), QStringLiteral("Dietas"));
    QCOMPARE(sheet->dateText(), QStringLiteral("30/11/2026"));
    QVERIFY(sheet->canAddLines());
    // The form's default line is a template for addLine(); it does not add a line by itself.
    QCOMPARE(sheet->lines()->count(), 0);
    QCOMPARE(ExpenseComposerSheet::labels().hint,
             QStringLiteral("La primera línea se edita arriba. Cada línea adicional puede tener su propia "
                            "categoría e importe."));
}

void ExpenseComposerTest::labelsWithoutFields()
{
    // No fields, no references and no default category: labels fall back to the sheet's own, and
    // the category becomes "General" even though there are no options to choose from.
    serveSchema(parsed(R"({"title":"Gasto","defaults":{"expense_date":"pronto"}})"));
    ExpenseComposerSheet *sheet = open();
    QVERIFY(sheet);
    QCOMPARE(sheet->titleField()->label(), QStringLiteral("Concepto"));
    QCOMPARE(sheet->categoryField()->label(), QStringLiteral("Categoría"));
    QCOMPARE(sheet->prospectField()->label(), QStringLiteral("Prospecto (opcional)"));
    QVERIFY(sheet->categoryField()->options().isEmpty());
    QCOMPARE(sheet->category(), std::optional<QString>(QStringLiteral("General")));
    // A default day that does not parse leaves today (the test clock's).
    QCOMPARE(sheet->dateText(), QStringLiteral("16/12/2026"));
    // A form without a default line adds an empty one: "General", amount 0.
    sheet->addLine();
    const ExpenseExtraLine *line = sheet->lines()->at(0);
    QCOMPARE(line->titleField()->text(), QString());
    QCOMPARE(line->category(), QStringLiteral("General"));
    QCOMPARE(line->amountField()->text(), QStringLiteral("0"));
    // Invalid twice over, with a blank title and an amount of 0, so it would hold up a save until
    // it is filled in.
    QVERIFY(!line->isValid());
}

void ExpenseComposerTest::newLineSendsTypedValues()
{
    serveSchema();
    m_fake.on("POST", createPath, FakeResponse::json(answer(70)));
    ExpenseComposerSheet *sheet = open();
    QVERIFY(sheet);
    // The spaces around the title and notes are there to be trimmed, and the comma in "12,5" must
    // be read as a decimal point.
    sheet->titleField()->setText(QStringLiteral("  Viaje  "));
    sheet->amountField()->setText(QStringLiteral("12,5"));
    sheet->notesField()->setText(QStringLiteral(" Feria "));
    // Moves from the default "dietas" to "viajes", so the body proves that the choice was sent and
    // not the default.
    sheet->categoryField()->choose(0);
    sheet->addLine();
    ExpenseExtraLine *line = sheet->lines()->at(0);
    QCOMPARE(line->titleField()->text(), QStringLiteral("Peaje"));
    // The template's "4.50" is read as a number and written back in its shortest form, unlike
    // amountText(), which pads to two decimals.
    QCOMPARE(line->amountField()->text(), QStringLiteral("4.5"));
    QCOMPARE(line->categoryField()->displayText(), QStringLiteral("Viajes"));
    line->amountField()->setText(QStringLiteral("4,75"));
    line->categoryField()->choose(1);
    // A successful save closes the sheet with the stored expense, so result() can finish right
    // after it.
    syncWait(sheet->save());
    const std::optional<Expense> saved = result();
    QVERIFY(saved);
    QCOMPARE(saved->id, 70);
    const Json sent = sentBody(createPath);
    // Compared as a list, so the order of the keys counts too, and a stray client_id or
    // prospect_id would fail. client_operation_id is checked for presence, not for its value.
    std::vector<std::string> keys;
    for (const auto &item : sent.items())
        keys.push_back(item.key());
    QVERIFY2(keys == (std::vector<std::string>{"title", "category", "amount", "expense_date", "description",
                                               "currency", "lines", "client_operation_id"}),
             sent.dump().c_str());
    QVERIFY(sent["title"] == "Viaje");
    QVERIFY(sent["category"] == "viajes");
    // The top amount is that of the main fields, 12.5, and not the sum with the extra line, which
    // would be 17.25.
    QVERIFY(sent["amount"] == 12.5);
    QVERIFY(sent["expense_date"] == "2026-11-30");
    QVERIFY(sent["description"] == "Feria");
    // The main fields are sent again as the first line, and the extra lines follow in their order,
    // each with a currency that nobody typed.
    const Json expected = parsed(R"([{"title":"Viaje","category":"viajes","amount":12.5,"currency":"EUR"},
        {"title":"Peaje","category":"dietas","amount":4.75,"currency":"EUR"}])");
    QVERIFY2(sent["lines"] == expected, sent["lines"].dump().c_str());
}

void ExpenseComposerTest::editingThreeLines()
{
    serveSchema();
    m_fake.on("PUT", createPath + "/42", FakeResponse::json(answer(42)));
    ExpenseComposerSheet *sheet = open(threeLines());
    QVERIFY(sheet);
    QCOMPARE(sheet->heading(), QStringLiteral("Editar gasto"));
    QVERIFY(!sheet->canAddLines());
    // Has to do nothing here, as this sheet reports that it cannot add lines. The count stays at 2
    // because the first of the three stored lines is edited through the main fields.
    sheet->addLine();
    QCOMPARE(sheet->lines()->count(), 2);
    // Its own category and day stay, though the form offers neither.
    QCOMPARE(sheet->category(), std::optional<QString>(QStringLiteral("Viajes propios")));
    // The field has no option to display for the stored category, yet the sheet still holds the
    // value and sends it back below.
    QCOMPARE(sheet->categoryField()->displayText(), QString());
    QCOMPARE(sheet->dateText(), QStringLiteral("05/03/2024"));
    QCOMPARE(sheet->notesField()->text(), QStringLiteral("Feria"));
    QCOMPARE(sheet->lines()->at(0)->titleField()->text(), QStringLiteral("Metro"));
    // An amount stored as the text "1.5" and one stored as the number 0.845 appear in the same
    // way.
    QCOMPARE(sheet->lines()->at(0)->amountField()->text(), QStringLiteral("1.5"));
    QCOMPARE(sheet->lines()->at(1)->amountField()->text(), QStringLiteral("0.845"));
    QCOMPARE(sheet->lines()->at(1)->categoryField()->displayText(), QStringLiteral("Dietas"));
    sheet->titleField()->setText(QStringLiteral("Feria de Madrid"));
    sheet->amountField()->setText(QStringLiteral("20"));
    syncWait(sheet->save());
    QVERIFY(result());
    const Json sent = sentBody(createPath + "/42");
    QVERIFY(sent["expense_date"] == "2024-03-05");
    // Client 99 is not among the form's references, but an edit that leaves the client alone must
    // keep it.
    QVERIFY(sent["client_id"] == 99);
    // Line one is rebuilt from the main fields, so the stored "Tren", "viajes" and 10 give way to
    // the new title, the expense's own category and 20. The other two go back as they were read.
    const Json expected =
        parsed(R"([{"title":"Feria de Madrid","category":"Viajes propios","amount":20.0,"currency":"EUR"},
        {"title":"Metro","category":"viajes","amount":1.5,"currency":"EUR"},
        {"title":"Café","category":"dietas","amount":0.845,"currency":"EUR"}])");
    QVERIFY2(sent["lines"] == expected, sent["lines"].dump().c_str());
}

void ExpenseComposerTest::editingOneLineSendsOneLine()
{
    serveSchema();
    m_fake.on("PUT", createPath + "/5", FakeResponse::json(answer(5)));
    const Expense one =
        Expense::fromJson(parsed(R"({"id":5,"title":"Taxi","category":"viajes","amount":"8.00",
        "lines":[{"title":"Otro","category":"dietas","amount":3}]})"));
    ExpenseComposerSheet *sheet = open(one);
    QVERIFY(sheet);
    // A single stored line yields no extra lines, since its place is taken by the main fields:
    // "Taxi", "viajes" and 8 are sent instead of "Otro", "dietas" and 3.
    QCOMPARE(sheet->lines()->count(), 0);
    QCOMPARE(sheet->amountField()->text(), QStringLiteral("8.00"));
    // No day of its own: today.
    QCOMPARE(sheet->dateText(), QStringLiteral("16/12/2026"));
    syncWait(sheet->save());
    QVERIFY(result());
    const Json sent = sentBody(createPath + "/5");
    QVERIFY2(sent["lines"] ==
                 parsed(R"([{"title":"Taxi","category":"viajes","amount":8.0,"currency":"EUR"}])"),
             sent["lines"].dump().c_str());
    QVERIFY(sent["expense_date"] == "2026-12-16");
    // Without a client or prospect the keys are left out altogether, not sent as null.
    QVERIFY(!sent.contains("client_id") && !sent.contains("prospect_id"));
}

void ExpenseComposerTest::unchangedEditKeepsTheAmount()
{
    serveSchema();
    m_fake.on("PUT", createPath + "/42", FakeResponse::json(answer(42)));
    ExpenseComposerSheet *sheet = open(threeLines());
    QVERIFY(sheet);
    // The text shown is also what gets parsed on save, so rounding it for display to two decimals
    // would change the stored amount without any edit.
    QCOMPARE(sheet->amountField()->text(), QStringLiteral("12.345"));
    syncWait(sheet->save());
    QVERIFY(result());
    const Json sent = sentBody(createPath + "/42");
    // An exact comparison: 12.345 must survive the way from number to text and back.
    QVERIFY2(sent["amount"] == 12.345, sent.dump().c_str());
}

void ExpenseComposerTest::silentRefusals_data()
{
    // An empty lineAmount means that the test adds no extra line; lineTitle is then ignored.
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("lineTitle");
    QTest::addColumn<QString>("lineAmount");
    QTest::addColumn<bool>("sent");
    QTest::newRow("blank title") << "  "
                                 << "10"
                                 << ""
                                 << "" << false;
    QTest::newRow("amount 0") << "Taxi"
                              << "0"
                              << ""
                              << "" << false;
    QTest::newRow("negative amount") << "Taxi"
                                     << "-5"
                                     << ""
                                     << "" << false;
    QTest::newRow("text amount") << "Taxi"
                                 << "diez"
                                 << ""
                                 << "" << false;
    // Grouping is refused rather than interpreted: "1.234,5" is not taken as 1234.5.
    QTest::newRow("grouped amount") << "Taxi"
                                    << "1.234,5"
                                    << ""
                                    << "" << false;
    // The main fields are valid here, so one bad extra line is enough to stop the whole save.
    QTest::newRow("line without title") << "Taxi"
                                        << "10"
                                        << " "
                                        << "3" << false;
    QTest::newRow("line amount 0") << "Taxi"
                                   << "10"
                                   << "Peaje"
                                   << "0" << false;
    QTest::newRow("line amount text") << "Taxi"
                                      << "10"
                                      << "Peaje"
                                      << "x" << false;
    // Shows that extra lines accept a decimal comma as well, and that amounts below 1 are fine as
    // long as they exceed 0.
    QTest::newRow("valid line") << "Taxi"
                                << "10"
                                << "Peaje"
                                << "0,5" << true;
    QTest::newRow("no line") << "Taxi"
                             << "10"
                             << ""
                             << "" << true;
}

void ExpenseComposerTest::silentRefusals()
{
    QFETCH(QString, title);
    QFETCH(QString, amount);
    QFETCH(QString, lineTitle);
    QFETCH(QString, lineAmount);
    QFETCH(bool, sent);
    serveSchema();
    m_fake.on("POST", createPath, FakeResponse::json(answer(71)));
    ExpenseComposerSheet *sheet = open();
    QVERIFY(sheet);
    sheet->titleField()->setText(title);
    sheet->amountField()->setText(amount);
    if (!lineAmount.isEmpty()) {
        sheet->addLine();
        sheet->lines()->at(0)->titleField()->setText(lineTitle);
        sheet->lines()->at(0)->amountField()->setText(lineAmount);
    }
    syncWait(sheet->save());
    // Counts requests rather than looking at the result, because a refused save still finishes
    // normally and leaves the sheet open.
    QCOMPARE(int(m_fake.requestsTo(createPath).size()), sent ? 1 : 0);
    QVERIFY(!sheet->saving());
    if (!sent) {
        // What makes a refusal silent: the sheet stays, no message appears and the typed text is
        // left untouched, even "diez".
        QCOMPARE(m_app->sheets->depth(), 1);
        QVERIFY(!m_app->messenger->visible());
        QCOMPARE(sheet->amountField()->text(), amount);
    }
}

void ExpenseComposerTest::unknownChoicesAreSent()
{
    serveSchema();
    m_fake.on("PUT", createPath + "/6", FakeResponse::json(answer(6)));
    // The prospect id is text and must go out as the number 77. The time is 22:30 UTC; two hours
    // further east it is already 00:30 on 2 December, so converting to local time could shift the
    // day.
    const Expense foreign = Expense::fromJson(parsed(R"({"id":6,"title":"Hotel","category":"Alojamiento",
        "amount":90,"prospect_id":"77","expense_date":"2026-12-01T22:30:00Z"})"));
    ExpenseComposerSheet *sheet = open(foreign);
    QVERIFY(sheet);
    QCOMPARE(sheet->categoryField()->displayText(), QString());
    // An unknown prospect shows the "none" label although the id is still held, so the display
    // alone does not tell whether a prospect is set.
    QCOMPARE(sheet->prospectField()->displayText(), QStringLiteral("Sin prospecto"));
    syncWait(sheet->save());
    QVERIFY(result());
    const Json sent = sentBody(createPath + "/6");
    QVERIFY(sent["category"] == "Alojamiento");
    QVERIFY(sent["prospect_id"] == 77);
    QVERIFY(!sent.contains("client_id"));
    // A day read with a zone goes back as its UTC day.
    QVERIFY(sent["expense_date"] == "2026-12-01");
}

void ExpenseComposerTest::clientThenProspect()
{
    serveSchema();
    m_fake.on("POST", createPath,
              std::vector<FakeResponse>{FakeResponse::json(answer(72)), FakeResponse::json(answer(73))});
    ExpenseComposerSheet *sheet = open();
    QVERIFY(sheet);
    sheet->titleField()->setText(QStringLiteral("Taxi"));
    sheet->amountField()->setText(QStringLiteral("9"));
    // Client and prospect exclude each other: choosing the client afterwards must clear prospect
    // 3, both in the sheet and in the body.
    sheet->prospectField()->choose(1);
    sheet->clientField()->choose(1);
    QCOMPARE(sheet->clientId(), std::optional<qint64>(8));
    QCOMPARE(sheet->prospectId(), std::optional<qint64>());
    QCOMPARE(sheet->prospectField()->displayText(), QStringLiteral("Sin prospecto"));
    syncWait(sheet->save());
    QVERIFY(result());
    Json sent = sentBody(createPath);
    QVERIFY(sent["client_id"] == 8 && !sent.contains("prospect_id"));

    // Clears the recorded requests so that sentBody() sees the second save first. The answers are
    // registered again before the new sheet opens.
    m_fake.reset();
    serveSchema();
    m_fake.on("POST", createPath, FakeResponse::json(answer(73)));
    sheet = open();
    QVERIFY(sheet);
    sheet->titleField()->setText(QStringLiteral("Taxi"));
    sheet->amountField()->setText(QStringLiteral("9"));
    // The reverse order: the prospect replaces the client, and going back to the client's "none"
    // choice must not touch the prospect.
    sheet->clientField()->choose(1);
    sheet->prospectField()->choose(1);
    // "Sin cliente" clears the client only.
    sheet->clientField()->choose(0);
    QCOMPARE(sheet->prospectId(), std::optional<qint64>(3));
    syncWait(sheet->save());
    QVERIFY(result());
    sent = sentBody(createPath);
    QVERIFY(sent["prospect_id"] == 3 && !sent.contains("client_id"));
}

void ExpenseComposerTest::removingALineKeepsTheOthers()
{
    serveSchema();
    ExpenseComposerSheet *sheet = open();
    QVERIFY(sheet);
    sheet->addLine();
    sheet->addLine();
    sheet->addLine();
    ExpenseExtraLine *first = sheet->lines()->at(0);
    ExpenseExtraLine *third = sheet->lines()->at(2);
    // Distinct titles on the outer lines show whether the right one disappears from the middle.
    first->titleField()->setText(QStringLiteral("Uno"));
    third->titleField()->setText(QStringLiteral("Tres"));
    sheet->removeLine(sheet->lines()->at(1));
    QCOMPARE(sheet->lines()->count(), 2);
    // Compares pointers: the remaining lines must be the same objects, moved up and not rebuilt,
    // so that their fields keep what was typed.
    QCOMPARE(sheet->lines()->at(0), first);
    QCOMPARE(sheet->lines()->at(1), third);
    QCOMPARE(third->titleField()->text(), QStringLiteral("Tres"));
    // A line already gone changes nothing.
    sheet->removeLine(nullptr);
    QCOMPARE(sheet->lines()->count(), 2);
}

void ExpenseComposerTest::pickedDay()
{
    serveSchema();
    ExpenseComposerSheet *sheet = open();
    QVERIFY(sheet);
    sheet->pickDate();
    // The dialog may open after pickDate() has returned, so its depth is awaited before the model
    // is read.
    QTRY_COMPARE(m_app->dialogs->depth(), 1);
    auto *picker = qobject_cast<DatePickerModel *>(m_app->dialogs->topModel());
    QVERIFY(picker);
    // The picker starts from the day the sheet holds, here the form's default.
    QCOMPARE(picker->selectedDate(), QDate(2026, 11, 30));
    QVERIFY(m_app->dialogs->dismiss());
    // Waits until the picking task has really ended. Checked earlier, the unchanged day would
    // prove nothing, as the dismissal might not have been handled yet.
    QTRY_COMPARE(sheet->tasks()->running(), 0);
    QCOMPARE(sheet->dateText(), QStringLiteral("30/11/2026"));
    sheet->pickDate();
    QTRY_COMPARE(m_app->dialogs->depth(), 1);
    // The result travels as std::any, which is unpacked by exact type, so it must hold a QDate and
    // not, for example, a text.
    QVERIFY(m_app->dialogs->closeTop(std::any(QDate(2027, 1, 2))));
    QTRY_COMPARE(sheet->dateText(), QStringLiteral("02/01/2027"));
}

void ExpenseComposerTest::saveFailureKeepsInput_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("snack");
    // The CRM sends the same message in all three rows. For 409 and 403 the app's own sentence is
    // expected instead, while 422 lets the server's text through.
    QTest::newRow("conflict") << 409 << "El registro cambió en el CRM. Recarga la ficha antes de continuar.";
    QTest::newRow("forbidden") << 403 << "No tienes permiso para realizar esta acción.";
    QTest::newRow("server's text") << 422 << "Importe fuera de rango";
}

void ExpenseComposerTest::saveFailureKeepsInput()
{
    QFETCH(int, status);
    QFETCH(QString, snack);
    serveSchema();
    m_fake.on("POST", createPath, FakeResponse::json({{"message", "Importe fuera de rango"}}, status));
    ExpenseComposerSheet *sheet = open();
    QVERIFY(sheet);
    sheet->titleField()->setText(QStringLiteral("Taxi"));
    sheet->amountField()->setText(QStringLiteral("9,90"));
    syncWait(sheet->save());
    // Looks for the sentence within the message, so wording around it is allowed.
    QVERIFY(m_app->messenger->text().contains(snack));
    QCOMPARE(m_app->sheets->depth(), 1);
    QVERIFY(!sheet->saving());
    // Still the text as typed, with its comma and final zero, not a reformatted 9.9.
    QCOMPARE(sheet->amountField()->text(), QStringLiteral("9,90"));
}

void ExpenseComposerTest::twoQuickSavesSendOne()
{
    serveSchema();
    // The delay keeps the first save in flight while submit() is called again.
    m_fake.on("POST", createPath, FakeResponse::json(answer(74)).afterHeaders(200ms));
    ExpenseComposerSheet *sheet = open();
    QVERIFY(sheet);
    sheet->titleField()->setText(QStringLiteral("Una vez"));
    sheet->amountField()->setText(QStringLiteral("3"));
    sheet->submit();
    // submit() has to raise the flag before it returns; the second call finds it set and must send
    // nothing.
    QVERIFY(sheet->saving());
    sheet->submit();
    QVERIFY(sheet->saving());
    // There is no save task to await here, so waiting for the sheet to close is what lets the
    // request finish before the count.
    QVERIFY(result());
    QCOMPARE(int(m_fake.requestsTo(createPath).size()), 1);
}

void ExpenseComposerTest::schemaFailureOnlyRetries()
{
    m_fake.on("GET", schemaPath, FakeResponse::json({{"message", "Sin permiso"}}, 403));
    ExpenseComposerSheet *sheet = open();
    QVERIFY(sheet && sheet->snapshot().showsError());
    QCOMPARE(sheet->heading(), QString());
    // Nothing can be saved or added without the form.
    sheet->titleField()->setText(QStringLiteral("Taxi"));
    // Title and amount are valid on purpose, so the missing form is the one reason left for
    // refusing the save.
    sheet->amountField()->setText(QStringLiteral("9"));
    syncWait(sheet->save());
    sheet->addLine();
    QCOMPARE(sheet->lines()->count(), 0);
    QCOMPARE(int(m_fake.requestsTo(createPath).size()), 0);
    serveSchema();
    // Loads the form into the same sheet: the heading, empty until now, is filled without opening
    // another one.
    sheet->retry();
    QTRY_VERIFY(sheet->snapshot().showsContent());
    QCOMPARE(sheet->heading(), QStringLiteral("Nuevo gasto"));
}

// Generates main(), and the moc output is included below because the Q_OBJECT class lives in this
// .cpp.
QTEST_MAIN(ExpenseComposerTest)
#include "expense_composer_test.moc"
