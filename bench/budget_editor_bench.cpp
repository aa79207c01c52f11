// The budget editor opened on a budget of 500 lines against the same editor on one line: the
// time from the form's arrival to the first frame that shows it, and the peak memory of the
// process. Each size runs in a process of its own, so the peaks do not mix.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/budget_editor_bench
//
// Prints both sizes and the ratios; exits 1 when either ratio is above 3.

#include "core/network/crm_api.h"
#include "features/budgets/budget_create_sheet.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/test_app_context.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtQml/qqmlextensionplugin.h>

#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>

// The parent process starts itself twice with `--lines`, once for one line and once for 500, and
// each child builds the real editor window against a fake server that delivers the form. A child
// times its first frame with content, reads its own peak memory and prints both on one line of
// standard output. The parent parses that line, so the print in `measure` and the pattern in `run`
// must change together. A failure in either step ends in exit code 2, apart from the 1 of a ratio
// over the limit.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_BudgetsPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

constexpr int manyLines = 500;
constexpr double limit = 3.0;

// The tax rates offered here include 21 and 10, the two that `budgetOf` gives its lines.
Json form()
{
    Json items{{"key", "items"}, {"label", "Líneas"}};
    items["default_item"] = {{"concept", "Servicio"}, {"qty", 1}, {"unit_price", 45.0}, {"tax_percent", 21}};
    items["tax_rates"] = Json::array({21, 10, 4, 0});
    Json schema{{"title", "Nuevo presupuesto"}, {"submit_label", "Guardar"}};
    // The title field's label is the first thing the editor takes from the form.
    schema["fields"] = Json::array({Json{{"key", "title"}, {"label", "Título del presupuesto"}}, items});
    schema["references"] = {{"clients", Json::array({{{"id", 1}, {"label", "Talleres Soria"}}})}};
    return Json{{"schema", schema}};
}

Budget budgetOf(int lines)
{
    Json items = Json::array();
    // The values vary from line to line: i = 4 gives "Línea 5", quantity 1, price 16.5, tax 21 and
    // discount 4, while i = 0 gives tax 10 and no discount.
    for (int i = 0; i < lines; ++i)
        items.push_back({{"concept", "Línea " + std::to_string(i + 1)},
                         {"qty", 1 + i % 4},
                         {"unit_price", 12.5 + i},
                         {"tax_percent", i % 3 ? 21 : 10},
                         {"line_discount_pct", i % 5}});
    return Budget::fromJson(Json{{"id", 42}, {"title", "Obra grande"}, {"status", "draft"}, {"items", items}});
}

/// One size in this process: prints "first_frame_ms=… peak_kb=…".
int measure(int lines)
{
    QQmlEngine engine;
    prepareToolkit(engine);
    CrmApi::configure({FakeCrm::transport(), {20000ms, 20000ms}, 2ms});
    FakeCrm fake;
    // The handlers that time the form are connected only after the window is made, so the answer
    // has to come later than that; the 300 ms leave room for it.
    fake.on("GET", "/staff/finance/composer/budget",
            FakeResponse::raw(200, "application/json", QByteArray::fromStdString(form().dump())).afterHeaders(300ms));
    TestAppContext context;
    SessionData session;
    session.destinationId = QStringLiteral("d1");
    session.crmUrl = fake.baseUrl();
    session.email = QStringLiteral("ana@acme.es");
    session.accessToken = QStringLiteral("tok");
    session.audience = QStringLiteral("staff");
    auto *sheet = new BudgetCreateSheet(context.context, session,
                                        BudgetsRepository(context.context.secureStorage, context.context.clock),
                                        std::nullopt, std::nullopt, budgetOf(lines));
    // Declared after the engine, so the window is destroyed before it.
    std::unique_ptr<QQuickWindow> window = createPageWindow(engine, "", BudgetCreateSheet::source(), sheet, {});
    if (!window) {
        std::fprintf(stderr, "budget_editor_bench: the editor did not load\n");
        return 2;
    }
    // From the form's arrival (before the lines are made) to the first frame synchronised after
    // it shows.
    QElapsedTimer arrived;
    bool started = false;
    // Atomic because the scene graph may emit its signals on a render thread, where the direct
    // connections below run, while this thread writes `shown` and polls `firstFrameNs`.
    std::atomic<bool> shown = false;
    std::atomic<bool> synced = false;
    std::atomic<qint64> firstFrameNs = -1;
    // Only the first change starts the clock; a later one must not shorten the measured time.
    QObject::connect(sheet->titleField(), &FormFieldModel::settingsChanged, sheet, [&] {
        if (!started) {
            arrived.start();
            started = true;
        }
    });
    QObject::connect(sheet, &BudgetCreateSheet::schemaChanged, sheet, [&] {
        if (sheet->snapshot().showsContent())
            shown = true;
    });
    // A frame synchronised before the content was there can still be swapped after it. `synced`
    // therefore turns true only at a synchronisation that already sees `shown`, and then stays
    // true.
    QObject::connect(
        window.get(), &QQuickWindow::afterSynchronizing, window.get(), [&] { synced = synced || shown; },
        Qt::DirectConnection);
    QObject::connect(
        window.get(), &QQuickWindow::frameSwapped, window.get(),
        [&] {
            // Still -1 means not measured yet, so later swaps leave the first time alone.
            if (synced && firstFrameNs < 0)
                firstFrameNs = arrived.nsecsElapsed();
        },
        Qt::DirectConnection);
    QElapsedTimer wait;
    wait.start();
    // Each round asks for another frame, so that a still scene keeps swapping. The 60 s end before
    // the parent's 120 s, which lets the child report the failure itself.
    while (firstFrameNs < 0 && wait.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        window->update();
    }
    // A quick frame counts only when the editor really holds the whole budget.
    if (firstFrameNs < 0 || sheet->lines()->count() != lines) {
        std::fprintf(stderr, "budget_editor_bench: the lines were not shown\n");
        return 2;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Nanoseconds become milliseconds: 12345678 prints as 12.3. On Linux `ru_maxrss` is in
    // kilobytes and is the high-water mark of the whole process, toolkit included.
    std::printf("first_frame_ms=%.1f peak_kb=%ld\n", double(firstFrameNs) / 1e6, usage.ru_maxrss);
    return 0;
}

struct Figures
{
    double firstFrameMs = 0;
    double peakKb = 0;
};

// Gives nothing when the child times out, fails or prints no figures; a child still running is
// killed when `child` is destroyed.
std::optional<Figures> run(const QString &self, int lines)
{
    QProcess child;
    child.start(self, {QStringLiteral("--lines"), QString::number(lines)});
    if (!child.waitForFinished(120000) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s", child.readAllStandardError().constData());
        return std::nullopt;
    }
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("first_frame_ms=([0-9.]+) peak_kb=([0-9]+)")).match(out);
    if (!match.hasMatch())
        return std::nullopt;
    return Figures{match.captured(1).toDouble(), match.captured(2).toDouble()};
}

} // namespace

int main(int argc, char **argv)
{
    // Checked before an application object exists, because the two roles need different ones: only
    // the child opens a window.
    if (argc == 3 && std::strcmp(argv[1], "--lines") == 0) {
        QGuiApplication app(argc, argv);
        return measure(std::atoi(argv[2]));
    }
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    // One after the other, so the two runs do not compete for the processor.
    const std::optional<Figures> one = run(self, 1);
    const std::optional<Figures> many = run(self, manyLines);
    if (!one || !many) {
        std::fprintf(stderr, "budget_editor_bench: a run failed\n");
        return 2;
    }
    const double frameRatio = one->firstFrameMs > 0 ? many->firstFrameMs / one->firstFrameMs : 0;
    const double memoryRatio = one->peakKb > 0 ? many->peakKb / one->peakKb : 0;
    std::printf("first frame: %d lines %.1f ms, 1 line %.1f ms (ratio %.2f)\n", manyLines, many->firstFrameMs,
                one->firstFrameMs, frameRatio);
    std::printf("peak memory: %d lines %.0f KB, 1 line %.0f KB (ratio %.2f)\n", manyLines, many->peakKb, one->peakKb,
                memoryRatio);
    std::printf("limit: %.2f\n", limit);
    // Both ratios must hold, and exactly 3 still passes: 20 ms against 50 ms is 2.5 and fits, 20
    // ms against 61 ms is 3.05 and exits 1.
    return frameRatio <= limit && memoryRatio <= limit ? 0 : 1;
}
