// One keystroke's filtering in a clients list of 5,000: the search typed a letter at a time
// ("m", "ma", "mar" …, then erased), each step the list's own filter and row update, against a
// plain pass over the same rows that only joins their texts and looks for the search, unfolded.
// Prints the median and the worst step of each and their ratio. With --scroll, the cards are
// then scrolled against a plain ListView of rectangles and the 95th percentiles compared.
//
//   section_list_bench [rounds]
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bench/section_list_bench 5 --scroll

#include "core/network/crm_api.h"
#include "features/home/section_list.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/sync_wait.h"
#include "tests/support/test_app_context.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>

#include "plain_list_floor.h"
#include "scroll_frames.h"
#include "typing_steps.h"

// Statically linked QML plugins must be referenced like this, or the linker may leave them out and
// their imports fail at run time. The macro has to stand outside any namespace.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_HomePlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

constexpr int clientCount = 5000;

Json clients()
{
    // Accents and capitals give the folding filter real work: the search "maria pe" can match
    // "María Peña" only once both are folded. That name comes every eighth row, 625 times in
    // 5,000.
    static const char *names[] = {"José Núñez", "María Peña", "Óscar Ibáñez", "Lucía Gómez", "Andrés Muñoz",
                                  "Talleres Soria", "Farmacia Centro", "Begoña Ruiz"};
    static const char *types[] = {"Empresa", "autónomo", "", "Sociedad limitada"};
    static const char *cities[] = {"Ávila", "Cáceres", "León", "Málaga", "Córdoba", "Soria"};
    Json list = Json::array();
    // The lists have 8, 4 and 6 entries, so their combination repeats every 24 rows; the number
    // added to name, email and phone keeps the rows distinct. Row 0 is "José Núñez 0", "Empresa",
    // in Ávila, province Cáceres.
    for (int i = 0; i < clientCount; ++i) {
        list.push_back(Json{{"id", i + 1},
                            {"name", std::string(names[i % 8]) + " " + std::to_string(i)},
                            {"client_type", types[i % 4]},
                            {"email", "cliente" + std::to_string(i) + "@correo.es"},
                            {"phone", "600 " + std::to_string(100000 + i)},
                            {"city", cities[i % 6]},
                            {"province", cities[(i + 1) % 6]},
                            {"lifecycle_stage", "Cliente activo"}});
    }
    return Json{{"data", list}};
}


/// Frame intervals of the section's cards scrolled, against a plain list of rectangles scrolled
/// the same way (run under xvfb-run).
int scrollFigures(QQmlEngine &engine, SectionList *list)
{
    // 600 steps of 24 pixels travel 14,400 pixels. The plain list is about 530,000 high (5,000
    // rows of 96 plus 10 spacing), so it never reaches its end, where scrolling would cost nothing
    // new.
    constexpr int frames = 600;
    constexpr double step = 24;
    std::unique_ptr<QQuickWindow> window = createPageWindow(engine, "", SectionList::pageSource(), list, {});
    QQuickItem *cards = window ? findItem(window->contentItem(), QStringLiteral("sectionCards")) : nullptr;
    // Covers both a window that could not be made and a page without the cards, since `cards` is
    // null in either case.
    if (!cards) {
        std::fprintf(stderr, "section_list_bench: the list was not shown\n");
        return 2;
    }
    const std::vector<double> shown = bench::scrollFrames(window.get(), cards, frames, step);
    // Closes the cards' window before the plain one opens, so the two never render at the same
    // time and the floor is measured alone.
    window.reset();
    const std::optional<std::vector<double>> plain =
        bench::plainListFloor(engine, 5000, 96, false, frames, step);
    if (!plain) {
        std::fprintf(stderr, "section_list_bench: the plain list did not load\n");
        return 2;
    }
    const std::vector<double> &floor = *plain;
    // With 600 intervals this picks index 569 of the sorted values, leaving the 30 longest above
    // it, so a few stray pauses do not decide the ratio.
    const double listP95 = bench::percentile(shown, 0.95);
    const double floorP95 = bench::percentile(floor, 0.95);
    // The limit is only printed; the exit code is 0 whatever the ratio.
    std::printf("scroll p95: section list %.2f ms, plain list %.2f ms (%zu and %zu frames); ratio %.2f (limit 1.50)\n",
                listP95, floorP95, shown.size(), floor.size(), floorP95 > 0 ? listP95 / floorP95 : 0.0);
    return 0;
}

// Takes a copy to sort, so the samples in main keep their order. It needs at least one value; main
// always runs at least one round.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Recognised only as the last argument, so the number of rounds has to come before it.
    const bool scroll = argc > 1 && QByteArray(argv[argc - 1]) == "--scroll";
    // With --scroll a rounds argument exists only from argc 3 on: "5 --scroll" gives 5 from
    // argv[1], while "--scroll" alone falls back to the default instead of being read as a number.
    const int rounds = argc > (scroll ? 2 : 1) ? std::max(1, atoi(argv[1])) : 5;
    CrmApi::configure({FakeCrm::transport(), {20000ms, 20000ms}, 2ms});
    FakeCrm fake;
    // The answer must be registered before the SectionList below is created and asks for its
    // clients.
    fake.on("GET", QStringLiteral("/staff/clients"), FakeResponse::json(clients()));
    TestAppContext context;
    SessionData session;
    session.destinationId = QStringLiteral("bench");
    session.crmUrl = fake.baseUrl() + QStringLiteral("/bench");
    session.accessToken = QStringLiteral("tok");
    // The section keeps a pointer to this link, so it is declared before the list: locals go in
    // reverse order, and the link outlives it.
    SectionLink link({}, std::nullopt, nullptr);
    SectionContext section{session, QStringLiteral("clients"), QStringLiteral("/staff/clients"),
                           QStringLiteral("Clientes"), QStringLiteral("groups"), QString(),
                           QStringLiteral("SectionList"), QStringLiteral("clients"), &link};
    SectionList list(context.context, section);
    // The clients arrive through the event loop, so it has to turn until they are there; typing
    // earlier would time a filter over no rows.
    while (!list.snapshot().showsContent())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    // The raw rows, as a filter that does not fold would read them.
    std::vector<Json> raw = list.result()->items;
    const QString typed = QStringLiteral("maria pe");
    std::vector<double> filterMs;
    std::vector<double> plainMs;
    // Summed over all steps and printed, so the plain pass has a result that is used and cannot be
    // optimised away.
    std::size_t plainHits = 0;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        for (const QString &step : bench::typingSteps(typed)) {
            timer.start();
            // Only work done inside this call is timed; anything it leaves for the event loop is
            // not.
            list.setSearchText(step);
            filterMs.push_back(double(timer.nsecsElapsed()) / 1e6);

            timer.start();
            std::size_t hits = 0;
            for (const Json &row : raw) {
                const QString text = json::textOf(row, "name") + QLatin1Char(' ') + json::textOf(row, "email") +
                                     QLatin1Char(' ') + json::textOf(row, "phone") + QLatin1Char(' ') +
                                     json::textOf(row, "city") + QLatin1Char(' ') + json::textOf(row, "province");
                // Adds 1 for a match and 0 otherwise. The comparison is exact: "ma" is found in
                // "Farmacia" but not in "María", so the hits differ from what a folding filter
                // shows.
                hits += text.contains(step);
            }
            plainHits += hits;
            plainMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    const double filter = median(filterMs);
    const double plain = median(plainMs);
    std::printf("section list keystroke (5,000 clients): median %.2f ms, worst %.2f ms\n", filter,
                *std::max_element(filterMs.begin(), filterMs.end()));
    std::printf("plain pass over the same rows:          median %.2f ms, worst %.2f ms (%zu hits)\n", plain,
                *std::max_element(plainMs.begin(), plainMs.end()), plainHits);
    std::printf("ratio: %.2f\n", plain > 0 ? filter / plain : 0.0);
    if (!scroll)
        return 0;
    // Drops whatever search the last step left, so the cards scroll over the whole list.
    list.setSearchText(QString());
    // Declared after the list, so the engine is destroyed first and no QML outlives the object it
    // shows.
    QQmlEngine engine;
    prepareToolkit(engine);
    return scrollFigures(engine, &list);
}
