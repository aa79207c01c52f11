// One keystroke in a server-defined module's list of 5,000 records: the search typed a letter
// at a time ("f", "fe", "fer" …, then erased), each step the list's own filter and card update.
// Prints the median and the worst step; the goal is a median under one 60 Hz frame (16 ms).
//
//   generic_module_list_bench [rounds]
//
// Exits 1 when the median keystroke takes 16 ms or more.

#include "core/network/crm_api.h"
#include "features/modules/generic_module_list_screen.h"
#include "tests/support/fake_crm.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

#include "typing_steps.h"

using namespace test_support;
using namespace std::chrono_literals;

namespace {

constexpr int recordCount = 5000;

// Five columns: texts, a real amount, a status and a date, so that every display form is read.
StaffMobileModule visits()
{
    // The keys named here are the ones `records()` writes, and the slug with the operation id
    // "list" matches the route served in `main`; renaming one side means renaming the other.
    return StaffMobileModule::fromJson(Json::parse(R"({
        "slug":"visitas","title":"Visitas","screen_type":"list_v1",
        "operations":[{"id":"list","methods":["GET"]},{"id":"save","methods":["PUT","POST"]}],
        "ui":{"list":{"operation":"list","item_id":"id","title_field":"cliente",
                      "subtitle_fields":["direccion","ciudad"],
                      "columns":[{"key":"cliente","label":"Cliente"},{"key":"motivo","label":"Motivo"},
                                 {"key":"importe","label":"Importe"},{"key":"status","label":"Estado"},
                                 {"key":"scheduled_for","label":"Fecha"}]},
              "form":{"save_operation":"save","fields":[{"key":"cliente","label":"Cliente"}]}}})"));
}

// Builds the same records on each run, their values cycling with different periods so that
// neighbours differ. Reason and status share the period of 4, so "Revisión anual" comes with
// "pending" throughout. The day is 10 + i % 18, from 10 to 27: two digits and a valid December
// date for any index.
Json records()
{
    static const char *clients[] = {"Ferretería López", "Panadería Sol", "Talleres Soria", "Farmacia Centro",
                                    "Bar El Puente", "Óptica Visión"};
    static const char *reasons[] = {"Revisión anual", "Entrega de catálogo", "Reparación", "Presupuesto"};
    static const char *statuses[] = {"pending", "done", "cancelled", "in_progress"};
    Json items = Json::array();
    for (int i = 0; i < recordCount; ++i) {
        items.push_back(Json{{"id", i + 1},
                             {"cliente", std::string(clients[i % 6]) + " " + std::to_string(i)},
                             {"direccion", "Calle Mayor " + std::to_string(i % 200)},
                             {"ciudad", i % 3 ? "Soria" : "Zaragoza"},
                             {"motivo", reasons[i % 4]},
                             {"importe", 120.5 + i % 97},
                             {"status", statuses[i % 4]},
                             {"scheduled_for", "2026-12-" + std::to_string(10 + i % 18) + "T09:30:00"},
                             {"notas", "Llamar antes de ir"}});
    }
    return Json{{"items", items}};
}

// Sorts a copy, so the caller's samples keep their order for the later search of the worst one.
// The list must not be empty; an even count gives the upper middle value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // An argument that is zero, negative or not a number becomes one round, so there are samples
    // for `median` and `max_element` to read.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    CrmApi::configure({FakeCrm::transport(), {20000ms, 20000ms}, 2ms});
    FakeCrm fake;
    fake.on("GET", QStringLiteral("/staff/modules/visitas/list"), FakeResponse::json(records()));
    // `fake` and `context` are declared before `list`, and so outlive it.
    TestAppContext context;
    SessionData session;
    session.destinationId = QStringLiteral("bench");
    session.crmUrl = fake.baseUrl();
    session.accessToken = QStringLiteral("tok");
    session.audience = QStringLiteral("staff");
    GenericModuleListScreen list(context.context, session, visits());
    // The load is finished before any timing starts, so the figures hold no network or decoding
    // work.
    syncWait(list.reload());
    // A list that loaded short would make typing look fast, so the count is checked first. Exit
    // code 2 keeps a failed set-up apart from 1, a median over the goal.
    if (list.cards()->rowCount() != recordCount) {
        std::fprintf(stderr, "generic_module_list_bench: %d cards loaded, not %d\n", list.cards()->rowCount(),
                     recordCount);
        return 2;
    }

    // Narrows the list step by step: every sixth client is "Ferretería López", 834 of the 5,000,
    // and with case set aside 20 of them go on with "12" (12, 120, 126, then 1200 to 1296 in
    // sixes).
    const QString typed = QStringLiteral("ferretería lópez 12");
    std::vector<double> keystrokeMs;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        // Each step is the whole search text at that moment, not the letter added. The rounds
        // follow one another on the same list, with no reload between them.
        for (const QString &step : bench::typingSteps(typed)) {
            timer.start();
            list.setSearchText(step);
            // The clock is read before the sample is stored, so growing the vector is not counted.
            // The event loop does not run between steps: the figure is what `setSearchText` does
            // before it returns.
            keystrokeMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    const double keystroke = median(keystrokeMs);
    std::printf("module list keystroke (%d records, 5 columns): median %.2f ms, worst %.2f ms (goal < 16 ms)\n",
                recordCount, keystroke, *std::max_element(keystrokeMs.begin(), keystrokeMs.end()));
    // The median alone decides the exit code; the worst step is printed for information.
    return keystroke < 16.0 ? 0 : 1;
}
