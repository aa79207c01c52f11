/*
 * Checks how record keys, codes and dates become Spanish display text. A value is shown according
 * to its JSON type and its key, which selects a code table, the date format or plain trimmed text.
 * The other tests call the code tables, the date formatter, the labels and the technical-field
 * check directly. Unknown input falls back to a readable form of itself instead of failing, and
 * many rows pin that fallback.
 */
#include "core/presentation/ui_text.h"

#include <QTest>

// Lets a test column carry a JSON value through QVariant, so that rows can mix null, booleans,
// numbers and text.
Q_DECLARE_METATYPE(Json)

/// The Spanish display of record keys and values.
class UiTextTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void values_data();
    void values();
    void codeTables_data();
    void codeTables();
    void dateTimes_data();
    void dateTimes();
    void labels_data();
    void labels();
    void technicalFields_data();
    void technicalFields();
};

void UiTextTest::values_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<Json>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("absent") << "status" << Json() << "";
    QTest::newRow("true") << "active" << Json(true) << "Sí";
    // The JSON type is decided before the key: a boolean under a date key is still shown as No.
    QTest::newRow("false on a date key") << "due_at" << Json(false) << "No";
    QTest::newRow("blank text") << "name" << Json("   ") << "";
    // Keys and codes are both matched without regard to case or surrounding blanks.
    QTest::newRow("status in capitals, key with blanks")
        << "  Status " << Json("IN_PROGRESS") << "En proceso";
    QTest::newRow("status with a blank") << "status" << Json(" In Progress ") << "En proceso";
    // A code missing from its table is made readable: underscores turn into blanks and each word
    // gets a capital.
    QTest::newRow("unknown status humanised") << "status" << Json("on_hold") << "On Hold";
    QTest::newRow("followup status") << "followup_status" << Json("waiting_customer")
                                     << "Pendiente del cliente";
    QTest::newRow("priority") << "priority" << Json("ALTA") << "Alta";
    QTest::newRow("relation") << "relation_status" << Json("none") << "Sin vinculación";
    QTest::newRow("task kind") << "task_kind" << Json("template") << "Plantilla";
    QTest::newRow("reminder") << "reminder_policy" << Json("disabled") << "Desactivada";
    QTest::newRow("lifecycle") << "lifecycle_stage" << Json("lead") << "Contacto potencial";
    // The same code reads differently by key. This row and the next two give three texts for
    // "pending", so the tables cannot be merged.
    QTest::newRow("pending as a status") << "status" << Json("pending") << "Pendiente de atención";
    QTest::newRow("pending as a payment") << "payment_status" << Json("pending") << "Pendiente";
    QTest::newRow("pending as a supply") << "supply_status" << Json("pending") << "Pendiente de piezas";
    QTest::newRow("received as a supply") << "supply_status" << Json("received") << "Recibida";
    QTest::newRow("draft as fiscal") << "verifactu_status" << Json("draft") << "Pendiente";
    QTest::newRow("client type") << "client_type" << Json("business") << "Empresa";
    QTest::newRow("prospect type") << "prospect_type" << Json("lead") << "Contacto potencial";
    QTest::newRow("other key trimmed") << "notes" << Json("  hola mundo ") << "hola mundo";
    // A key without a code table leaves its text alone apart from trimming. Free text that happens
    // to look like a code must not be translated.
    QTest::newRow("other key keeps codes") << "notes" << Json("in_progress") << "in_progress";
    QTest::newRow("integer") << "quantity" << Json(42) << "42";
    // A real keeps its decimal part, so 3.0 does not collapse to "3".
    QTest::newRow("real as written") << "total" << Json(3.0) << "3.0";
    QTest::newRow("date key") << "due_at" << Json("2024-03-04T09:05:00") << "04/03/2024 · 09:05";
    // The _date ending is matched whatever its case, and a date without a time is shown as
    // midnight.
    QTest::newRow("_date key") << "Invoice_Date" << Json("2024-03-04") << "04/03/2024 · 00:00";
    QTest::newRow("the key date") << "date" << Json("2024-03-04") << "04/03/2024 · 00:00";
    // Text under a date key that does not parse as a date is shown trimmed, so a word typed by a
    // person is not lost.
    QTest::newRow("date key with a word") << "due_at" << Json(" mañana ") << "mañana";
    // "date" at the start of a key is not enough, so the text stays in its stored form.
    QTest::newRow("date_created is no date key") << "date_created" << Json("2024-03-04") << "2024-03-04";
}

void UiTextTest::values()
{
    QFETCH(QString, key);
    QFETCH(Json, value);
    QFETCH(QString, shown);
    QCOMPARE(UiText::value(key, value), shown);
}

using CodeFunction = QString (*)(const QString &);
// Lets a row name the function it tests. The functions share one signature, so a single test body
// can call any table through the pointer.
Q_DECLARE_METATYPE(CodeFunction)

void UiTextTest::codeTables_data()
{
    QTest::addColumn<CodeFunction>("function");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    QTest::newRow("status shared text") << &UiText::status << "waiting_staff"
                                        << "Pendiente de atención";
    // The accent and the "de" show that this text comes from the table: humanising the code would
    // give "Pendiente Sincronizacion".
    QTest::newRow("status sync") << &UiText::status << "PENDIENTE_SINCRONIZACION"
                                 << "Pendiente de sincronización";
    // Shares its first word with the known code waiting_staff, yet must not match it: codes are
    // compared whole.
    QTest::newRow("status unknown") << &UiText::status << "waiting_on_vendor"
                                    << "Waiting On Vendor";
    // Humanising also lowers the remaining letters, or this would read "IN REVIEW".
    QTest::newRow("status unknown capitals") << &UiText::status << "IN_REVIEW"
                                             << "In Review";
    QTest::newRow("humanise as passed") << &UiText::priority << "  custom_field "
                                        << "Custom Field";
    // Two underscores in a row, and a non-breaking space followed by a blank, each shrink to one
    // blank.
    QTest::newRow("humanise runs of blanks") << &UiText::priority << "very__high\u00a0 now"
                                             << "Very High Now";
    QTest::newRow("humanise empty") << &UiText::priority << ""
                                    << "";
    // Separators with no word between them leave an empty text, not a stray blank.
    QTest::newRow("humanise only blanks") << &UiText::priority << " _ "
                                          << "";
    QTest::newRow("priority normal") << &UiText::priority << "medium"
                                     << "Normal";
    QTest::newRow("payment partial") << &UiText::paymentStatus << "partially_paid"
                                     << "Pago parcial";
    QTest::newRow("supply stock") << &UiText::supplyStatus << "in_stock"
                                  << "En stock";
    // Acceptance with warnings is shown just like plain acceptance; the warnings are not visible
    // in this text.
    QTest::newRow("fiscal warnings") << &UiText::fiscalStatus << "accepted_with_warnings"
                                     << "Aceptada";
    QTest::newRow("fiscal failed") << &UiText::fiscalStatus << "failed"
                                   << "Requiere revisión";
    QTest::newRow("contact person") << &UiText::contactType << "person"
                                    << "Persona";
    QTest::newRow("lifecycle client") << &UiText::lifecycleStage << "client"
                                      << "Cliente";
    QTest::newRow("relation matched") << &UiText::relationStatus << "matched_prospect"
                                      << "Vinculada a un contacto";
    QTest::newRow("task kind") << &UiText::taskKind << "standard"
                               << "Estándar";
    QTest::newRow("reminder") << &UiText::reminderPolicy << "inherit"
                              << "Heredada";
}

void UiTextTest::codeTables()
{
    QFETCH(CodeFunction, function);
    QFETCH(QString, code);
    QFETCH(QString, shown);
    QCOMPARE(function(code), shown);
}

void UiTextTest::dateTimes_data()
{
    // The tests run in Europe/Madrid: a zone-suffixed value must not move by the local offset.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Without a zone the digits are shown as they stand, with no conversion from or to local time.
    QTest::newRow("no zone, as written") << "2024-03-04T09:05:00"
                                         << "04/03/2024 · 09:05";
    // A blank may stand in for the T. Seconds are cut off and not rounded: rounding 23:59:59.999
    // would move the value into the next year.
    QTest::newRow("blank separator, seconds dropped") << " 2024-12-31 23:59:59.999 "
                                                      << "31/12/2024 · 23:59";
    // Missing minutes are filled with 00.
    QTest::newRow("hours only") << "2024-03-04T09"
                                << "04/03/2024 · 09:00";
    QTest::newRow("date only") << "2024-03-04"
                               << "04/03/2024 · 00:00";
    QTest::newRow("basic form") << "20240304T0905"
                                << "04/03/2024 · 09:05";
    // Madrid is at UTC+2 in July, so a conversion to local time would give 02/07/2024 · 00:30.
    QTest::newRow("utc stays utc") << "2024-07-01T22:30:00Z"
                                   << "01/07/2024 · 22:30";
    // Values with an offset are shown in UTC: 00:30 less two hours is 22:30 on the previous day.
    QTest::newRow("offset to utc, day before") << "2024-03-04T00:30:00+02:00"
                                               << "03/03/2024 · 22:30";
    // A negative offset is added back: 09:05 plus 1:30 gives 10:35. The blank and the missing
    // colon in the offset are both accepted.
    QTest::newRow("blank before offset") << "2024-03-04T09:05 -0130"
                                         << "04/03/2024 · 10:35";
    // The signed long form of the year is accepted and printed with four digits.
    QTest::newRow("six-digit year") << "+002024-03-04"
                                    << "04/03/2024 · 00:00";
    QTest::newRow("words unchanged") << "  pronto  "
                                     << "pronto";
    // A day that does not exist is returned as text; it must not roll over to 1 March.
    QTest::newRow("impossible date unchanged") << "2024-02-30"
                                               << "2024-02-30";
    // The whole text has to be a date. A valid beginning is not enough, since formatting it would
    // drop the word "hoy".
    QTest::newRow("trailing text unchanged") << "2024-03-04T09:05 hoy"
                                             << "2024-03-04T09:05 hoy";
    QTest::newRow("empty") << ""
                           << "";
}

void UiTextTest::dateTimes()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(UiText::dateTime(text), shown);
}

void UiTextTest::labels_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("serverLabel");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("builtIn"); // fieldLabel
    // Sets the order of preference for labelFor: the built-in label first, then the server's
    // label, then the humanised key.
    QTest::newRow("built-in wins") << " STATUS "
                                   << "Situación"
                                   << "Estado"
                                   << "Estado";
    // The two results differ here because fieldLabel receives no server label and has to humanise
    // the key.
    QTest::newRow("server label trimmed") << "color_hex"
                                          << "  Color  "
                                          << "Color"
                                          << "Color Hex";
    // A blank server label counts as absent, otherwise the field would have an empty caption.
    QTest::newRow("humanised key") << "color_hex"
                                   << " "
                                   << "Color Hex"
                                   << "Color Hex";
    QTest::newRow("humanised key in capitals") << " CUSTOM_Field "
                                               << ""
                                               << "Custom Field"
                                               << "Custom Field";
    QTest::newRow("accented label") << "reminder_policy"
                                    << ""
                                    << "Política de recordatorios"
                                    << "Política de recordatorios";
    QTest::newRow("postal code") << "postal_code"
                                 << ""
                                 << "Código postal"
                                 << "Código postal";
}

void UiTextTest::labels()
{
    QFETCH(QString, key);
    QFETCH(QString, serverLabel);
    QFETCH(QString, label);
    QFETCH(QString, builtIn);
    QCOMPARE(UiText::labelFor(key, serverLabel), label);
    QCOMPARE(UiText::fieldLabel(key), builtIn);
}

void UiTextTest::technicalFields_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("technical");
    // The key is trimmed and lowered before it is compared.
    QTest::newRow("client id with blanks and capitals") << "  Client_ID " << true;
    // Sharing a prefix with client_id does not make a field technical; the step_id and step_name
    // rows below show the same.
    QTest::newRow("client name") << "client_name" << false;
    QTest::newRow("schema snapshot") << "schema_snapshot" << true;
    QTest::newRow("escalation key") << "automation_last_escalation_key" << true;
    QTest::newRow("step id") << "step_id" << true;
    QTest::newRow("step name") << "step_name" << false;
}

void UiTextTest::technicalFields()
{
    QFETCH(QString, key);
    QFETCH(bool, technical);
    QCOMPARE(UiText::isTechnicalField(key), technical);
}

// No application object is created: the functions under test are synchronous and need no event
// loop.
QTEST_APPLESS_MAIN(UiTextTest)
#include "ui_text_test.moc"
