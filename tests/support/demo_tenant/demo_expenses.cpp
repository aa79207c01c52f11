/*
 * Builds a fixed set of expense records, dated in the current month, and hands them to a record
 * store under the staff audience. The dates are worked out when the records are added, so a store
 * that outlives the month keeps the old ones. After that call nothing here holds state: the
 * records belong to the store.
 */
#include "demo_expenses.h"

#include "demo_record_store.h"

#include <QDate>

namespace test_support {

namespace {

/// A day this month, so the samples stay recent.
std::string day(int dayOfMonth)
{
    // Today is read once, so year, month and month length agree. The day is capped at the month's
    // length: 31 gives 30 in April, where QDate would otherwise be invalid and its text empty.
    // Early in a month the samples can lie ahead of today.
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), std::min(dayOfMonth, today.daysInMonth()))
        .toString(Qt::ISODate)
        .toStdString();
}

std::vector<Json> sampleExpenses()
{
    // Amounts come both as text ("86.40") and as numbers (240, -12.5), and expense 2 carries a
    // time after its date, so a reader has to cope with both forms. The lines of expense 6 do add
    // up: 28.7 + 6.5 = 35.20.
    return {
        Json{{"id", 1},
             {"title", "Gasolina furgoneta"},
             {"category", "Viajes"},
             {"amount", "86.40"},
             {"currency", "EUR"},
             {"expense_date", day(2)},
             {"description", "Ruta de revisiones por Soria y alrededores."},
             {"client_id", 12},
             {"client_name", "Talleres Soria"},
             {"lines", Json::array()}},
        Json{{"id", 2},
             {"title", "Tornillería y juntas"},
             {"category", "Material"},
             {"amount", 240},
             {"currency", "EUR"},
             {"expense_date", day(4) + "T10:00:00"},
             {"description", "Pedido al proveedor habitual."},
             // The lines add up to 215: the server's amount is what counts.
             {"lines", Json::array({Json{{"title", "Tornillería"}, {"category", "Material"}, {"amount", 140},
                                         {"currency", "EUR"}},
                                    Json{{"title", "Juntas"}, {"category", "Material"}, {"amount", 75},
                                         {"currency", "EUR"}}})}},
        Json{{"id", 3},
             {"title", "Comida con cliente"},
             {"category", "Dietas"},
             {"amount", "48.90"},
             {"currency", "EUR"},
             {"expense_date", day(5)},
             {"prospect_id", 7},
             {"prospect_name", "Farmacia Centro"},
             {"lines", Json::array()}},
        Json{{"id", 4},
             {"title", "Devolución de material"},
             {"category", "Material"},
             {"amount", -12.5},
             {"currency", "EUR"},
             {"expense_date", day(6)},
             {"description", "Abono del proveedor por juntas defectuosas."},
             {"lines", Json::array()}},
        Json{{"id", 5},
             {"title", "Aparcamiento"},
             {"category", ""},
             {"amount", "6.00"},
             {"currency", "EUR"},
             {"lines", Json::array()}},
        Json{{"id", 6},
             {"title", "Billete de tren a Madrid"},
             {"category", "Viajes"},
             {"amount", "35.20"},
             {"currency", "EUR"},
             {"expense_date", day(8)},
             {"client_id", 15},
             {"client_name", "Panadería Ruiz"},
             {"lines", Json::array({Json{{"title", "Billete de tren a Madrid"}, {"category", "Viajes"},
                                         {"amount", 28.7}, {"currency", "EUR"}},
                                    Json{{"title", "Metro"}, {"category", "Viajes"}, {"amount", 6.5},
                                         {"currency", "EUR"}}})}},
    };
}

} // namespace

void addDemoExpenses(DemoRecordStore &store)
{
    // The name is the last segment of the path the records are served under.
    store.add({
        .audience = QStringLiteral("staff"),
        .name = QStringLiteral("expenses"),
        .list = DemoKind::inData,
        .newRecord = {},
        .records = sampleExpenses(),
    });
}

} // namespace test_support
