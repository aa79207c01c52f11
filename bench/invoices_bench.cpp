// The invoices section with 5,000 invoices (the list has no limit): one search keystroke and
// one chip change, each with its filter and model update, against the floor of decoding the
// answer and filling the list once in the same run.
//
//   invoices_bench [rounds]
//
// Prints the medians and their ratios; exits 1 when a keystroke or a chip change takes more
// than a quarter of the floor.

#include "core/network/crm_api.h"
#include "features/invoices/invoices_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

constexpr int invoiceCount = 5000;

// Makes the same invoices on each run. The status changes every three records and the fiscal state
// on each one, so the two combine instead of moving in step. "issued" stands twice in its table,
// which gives it to 2,501 of the 5,000. Every ninth record, from the first, is a "RECTIFICATIVA"
// of series "R2026".
Json invoices()
{
    static const char *customers[] = {"Talleres Soria", "Acme Logística", "Farmacia Centro", "Bar El Puente"};
    static const char *statuses[] = {"draft", "issued", "issued", "test"};
    static const char *fiscal[] = {"draft", "accepted", "rejected", "ready"};
    Json items = Json::array();
    for (int i = 0; i < invoiceCount; ++i) {
        items.push_back(Json{{"id", i + 1},
                             {"series_code", i % 9 ? "F2026" : "R2026"},
                             {"invoice_number", std::to_string(10000 + i)},
                             {"customer_name", customers[i % 4]},
                             {"customer_tax_id", "B42123456"},
                             {"verifactu_status", fiscal[i % 4]},
                             {"description", "Mantenimiento mensual " + std::to_string(i % 97)},
                             {"subtotal_amount", 100 + i % 50},
                             {"tax_amount", 21},
                             {"total_amount", "121,50"},
                             {"status", statuses[(i / 3) % 4]},
                             {"issue_date", "2026-12-15"},
                             {"document_type", i % 9 ? "FACTURA" : "RECTIFICATIVA"},
                             {"lines", Json::array({{{"description", "Horas"}, {"quantity", 2}, {"unit_price", 50}}})}});
    }
    // "items" is the key under which the floor's decoding in `main` looks for the invoices.
    return Json{{"items", items}};
}

// Sorts a copy and takes the middle value: index 7 of the default 15 rounds, the upper middle one
// when the count is even. An empty list is not allowed.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Gives milliseconds with their fraction: 2,500,000 ns returns 2.5. The clock is read after `run`
// has returned, so destroying the locals of `run` is part of the time; for the floor that includes
// the parsed tree and the model.
double timed(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // At least one round is run whatever the argument, since `median` needs a sample.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    CrmApi::configure({FakeCrm::transport(), {20000ms, 20000ms}, 2ms});
    FakeCrm fake;
    const Json answer = invoices();
    // The same text is served to the tab and decoded by the floor, so both work from identical
    // bytes. The floor's lambda holds it by reference.
    const std::string body = answer.dump();
    fake.on("GET", QStringLiteral("/staff/fiscal-invoices"), FakeResponse::raw(200, "application/json", QByteArray::fromStdString(body)));

    TestAppContext context;
    // The section keeps a plain pointer to this link, so it is declared before `tab` and destroyed
    // after it.
    SectionLink link(SectionLink::Arguments{{QStringLiteral("canWrite"), true}}, std::nullopt, nullptr);
    SectionContext section;
    section.session.destinationId = QStringLiteral("bench");
    section.session.crmUrl = fake.baseUrl();
    section.session.accessToken = QStringLiteral("tok");
    section.session.audience = QStringLiteral("staff");
    section.link = &link;
    InvoicesTab tab(context.context, section);
    // Waits for the load, so the invoices are in place before the first filter is timed and no
    // request falls inside a sample.
    syncWait(tab.reload());

    std::vector<double> floor;
    std::vector<double> keystroke;
    std::vector<double> chip;
    for (int round = 0; round < rounds; ++round) {
        // The floor: what every load does once, decoding the answer and filling a list.
        floor.push_back(timed([&body] {
            // The result is dereferenced unchecked because the text comes from `dump()` above.
            // Parsing through a view spares a copy of the body.
            const Json parsed = *json::parse(std::string_view(body));
            std::vector<InvoiceRow> rows;
            int position = 0;
            for (const Json &object : json::objectsOf(parsed, "items")) {
                const FiscalInvoice invoice = FiscalInvoice::fromJson(object);
                // Rows are numbered from 0 in the order of the answer.
                rows.push_back({position++, invoice.label() + QStringLiteral(" · ") + invoice.customerName,
                                invoice.description, QString::number(invoice.totalAmount), QColor()});
            }
            InvoiceListModel model;
            model.setRows(std::move(rows));
        }));
        // Puts the tab back to the whole list, untimed. Without it, each round after the first
        // would start from the "issued" filter left by the one before, and the keystroke would act
        // on fewer invoices.
        tab.selectFilter(QStringLiteral("all"));
        tab.setSearchText(QString());
        keystroke.push_back(timed([&tab] { tab.setSearchText(QStringLiteral("f")); }));
        // Clears the "f" outside the timing, so the chip change also starts from the full list
        // rather than from the matches of the search.
        tab.setSearchText(QString());
        chip.push_back(timed([&tab] { tab.selectFilter(QStringLiteral("issued")); }));
    }
    const double f = median(floor);
    const double k = median(keystroke);
    const double c = median(chip);
    std::printf("invoices: %d, floor (decode and fill) %.2f ms\n", invoiceCount, f);
    std::printf("keystroke %.2f ms (%.3f of the floor), chip %.2f ms (%.3f of the floor), goal <= 0.25\n", k, k / f,
                c, c / f);
    // Keystroke and chip must each hold, and a value equal to the limit passes: with a floor of 40
    // ms, both may take up to 10 ms. The limit follows the machine's speed because the floor is
    // measured in the same rounds.
    return k <= 0.25 * f && c <= 0.25 * f ? 0 : 1;
}
