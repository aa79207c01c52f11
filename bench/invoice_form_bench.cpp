// The invoice draft form opened on a rectification draft of 500 lines against the same form on
// one line, in the same run: from the form's making to the first frame that shows it (median
// of several rounds, the sizes taken in turn). Then, on the 500-line form, one keystroke in a
// line's amount: the model's edit (estimate worked out again and shown) and the key press
// itself, median and worst.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bench/invoice_form_bench [rounds]
//
// Exits 1 when the first frame is above 3 times the one-line form's or the worst estimate of a
// keystroke (the model's edit) takes 1 ms or more.

#include "core/network/crm_api.h"
#include "features/invoices/invoice_draft_form.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/test_app_context.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>

Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_InvoicesPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

constexpr int manyLines = 500;
constexpr int keystrokes = 200;
constexpr double frameLimit = 3.0;
constexpr double keystrokeLimitMs = 1.0;

// The form is loaded into an empty page after the window is up, so the window's own making
// stays out of the figure.
const char host[] = R"(
    Loader {
        id: page
        objectName: "page"
        anchors.fill: parent
    }
    function open(source, model) { page.setSource(source, { "model": model }) }
    function close() { page.source = "" }
)";

FiscalInvoice rectification(int lines)
{
    Json items = Json::array();
    for (int i = 0; i < lines; ++i)
        items.push_back({{"description", "Horas de instalación " + std::to_string(i + 1)},
                         {"quantity", 1 + i % 4},
                         {"unit_price", i % 2 ? -12.5 - i % 7 : 0.03 * (i % 5 + 1)}});
    return FiscalInvoice::fromJson(Json{{"id", 206},
                                        {"series_code", "R2026"},
                                        {"customer_name", "Talleres Soria"},
                                        {"customer_tax_id", "B42123456"},
                                        {"client_id", 1},
                                        {"description", "Rectificación de la F2026-0038"},
                                        {"subtotal_amount", -90},
                                        {"tax_amount", -18.9},
                                        {"status", "draft"},
                                        {"verifactu_status", "draft"},
                                        {"issue_date", "2026-12-12"},
                                        {"document_type", "RECTIFICATIVA"},
                                        {"corrects_invoice_id", 201},
                                        {"rectification_reason_code", "R4"},
                                        {"lines", items}});
}

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

std::vector<double> timedKeystrokes(const std::function<void(int)> &press);

struct Keystrokes
{
    std::vector<double> edits;
    std::vector<double> keys;
    bool reached = false;
};

struct Bench
{
    QQuickWindow *window = nullptr;
    TestAppContext *context = nullptr;
    SessionData session;

    /// Milliseconds from making the form on `invoice` to the first frame that shows it; the
    /// form stays open in `*form`.
    double open(const FiscalInvoice &invoice, InvoiceDraftForm **form)
    {
        std::atomic<bool> loaded = false;
        std::atomic<bool> synced = false;
        std::atomic<qint64> shownNs = -1;
        QElapsedTimer clock;
        const auto sync = QObject::connect(
            window, &QQuickWindow::afterSynchronizing, window, [&] { synced = synced || loaded; },
            Qt::DirectConnection);
        const auto swap = QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [&] {
                if (synced && shownNs < 0)
                    shownNs = clock.nsecsElapsed();
            },
            Qt::DirectConnection);
        clock.start();
        *form = new InvoiceDraftForm(context->context, session, invoice);
        QMetaObject::invokeMethod(window, "open", Q_ARG(QVariant, QVariant(InvoiceDraftForm::source())),
                                  Q_ARG(QVariant, QVariant::fromValue<QObject *>(*form)));
        loaded = true;
        window->update();
        QElapsedTimer wait;
        wait.start();
        while (shownNs < 0 && wait.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QObject::disconnect(sync);
        QObject::disconnect(swap);
        return double(shownNs) / 1e6;
    }

    void close(InvoiceDraftForm *form)
    {
        QMetaObject::invokeMethod(window, "close");
        delete form;
        settle(100);
    }

    std::optional<Keystrokes> type(const FiscalInvoice &invoice)
    {
        InvoiceDraftForm *form = nullptr;
        open(invoice, &form);
        settle(300);
        Keystrokes result;
        FormTextFieldModel *price = form->lineAt(form->lineCount() / 2)->price();
        const QString text = price->text();
        result.edits = timedKeystrokes([&](int i) { price->edit(i % 2 ? text : QLatin1Char('5') + text); });

        QQuickItem *field = findItem(window->contentItem(), QStringLiteral("linePrice"));
        QQuickItem *input = field ? field->property("input").value<QQuickItem *>() : nullptr;
        if (!input) {
            close(form);
            return std::nullopt;
        }
        input->forceActiveFocus();
        // Typed in front of the amount, so each key moves the estimate by whole units.
        QTest::keyClick(window, Qt::Key_Home);
        settle(100);
        const QString before = form->totalText();
        result.keys = timedKeystrokes([&](int i) {
            QTest::keyClick(window, i % 2 ? Qt::Key_Backspace : Qt::Key_1);
        });
        QTest::keyClick(window, Qt::Key_1);
        result.reached = form->totalText() != before;
        close(form);
        return result;
    }
};

struct Spread
{
    double median = 0;
    double worst = 0;
};

Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

std::vector<double> timedKeystrokes(const std::function<void(int)> &press)
{
    std::vector<double> times;
    for (int i = 0; i < keystrokes; ++i) {
        QElapsedTimer timer;
        timer.start();
        press(i);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Each keystroke's frame is drawn before the next one, as when typing.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QQmlEngine engine;
    prepareToolkit(engine);
    CrmApi::configure({FakeCrm::transport(), {20000ms, 20000ms}, 2ms});
    FakeCrm fake;
    fake.on("GET", InvoicesRepository::clientsPath(),
            FakeResponse::json({{"items", Json::array({{{"id", 1}, {"name", "Talleres Soria"}, {"dni", "B42123456"}}})}}));
    TestAppContext context;
    Bench bench;
    bench.context = &context;
    bench.session.destinationId = QStringLiteral("d1");
    bench.session.crmUrl = fake.baseUrl();
    bench.session.email = QStringLiteral("ana@acme.es");
    bench.session.accessToken = QStringLiteral("tok");
    bench.session.audience = QStringLiteral("staff");
    std::unique_ptr<QQuickWindow> window =
        createWindow(engine, themedWindowQml(QSize(412, 860), host, "import Vantelia.Invoices\n"),
                     QUrl(QStringLiteral("qrc:/invoice_form_bench.qml")));
    if (!window) {
        std::fprintf(stderr, "invoice_form_bench: the window did not load\n");
        return 2;
    }
    bench.window = window.get();

    const FiscalInvoice one = rectification(1);
    const FiscalInvoice many = rectification(manyLines);
    InvoiceDraftForm *form = nullptr;
    // A first opening of each compiles the page and its delegates; not counted.
    for (const FiscalInvoice *invoice : {&one, &many}) {
        bench.open(*invoice, &form);
        bench.close(form);
    }
    std::vector<double> oneFrames;
    std::vector<double> manyFrames;
    for (int round = 0; round < rounds; ++round) {
        for (const bool large : {round % 2 == 0, round % 2 != 0}) {
            const double ms = bench.open(large ? many : one, &form);
            if (ms < 0 || form->lineCount() != (large ? manyLines : 1)) {
                std::fprintf(stderr, "invoice_form_bench: the form was not shown\n");
                return 2;
            }
            (large ? manyFrames : oneFrames).push_back(ms);
            bench.close(form);
        }
    }

    // Keystrokes on each form: the amount of its middle line (the model's edit, as the field
    // sends it), then key presses in the first line's price field on screen.
    Keystrokes oneKeys;
    Keystrokes manyKeys;
    for (const bool large : {false, true}) {
        const std::optional<Keystrokes> typed = bench.type(large ? many : one);
        if (!typed) {
            std::fprintf(stderr, "invoice_form_bench: no price field on screen\n");
            return 2;
        }
        (large ? manyKeys : oneKeys) = *typed;
    }

    const Spread oneSpread = spread(oneFrames);
    const Spread manySpread = spread(manyFrames);
    const Spread editSpread = spread(manyKeys.edits);
    const Spread keySpread = spread(manyKeys.keys);
    const Spread oneEditSpread = spread(oneKeys.edits);
    const Spread oneKeySpread = spread(oneKeys.keys);
    const double ratio = oneSpread.median > 0 ? manySpread.median / oneSpread.median : 0;
    std::printf("first frame (median of %d): %d lines %.1f ms (worst %.1f), 1 line %.1f ms (worst %.1f); ratio %.2f "
                "(goal <= %.2f)\n",
                rounds, manyLines, manySpread.median, manySpread.worst, oneSpread.median, oneSpread.worst, ratio,
                frameLimit);
    std::printf("keystroke, model edit and estimate (%d each): %d lines median %.3f ms, worst %.3f ms; 1 line median "
                "%.3f ms, worst %.3f ms\n",
                keystrokes, manyLines, editSpread.median, editSpread.worst, oneEditSpread.median, oneEditSpread.worst);
    std::printf("keystroke, key press in a price field (%d each): %d lines median %.3f ms, worst %.3f ms; 1 line median "
                "%.3f ms, worst %.3f ms%s\n",
                keystrokes, manyLines, keySpread.median, keySpread.worst, oneKeySpread.median, oneKeySpread.worst,
                manyKeys.reached && oneKeys.reached ? "" : " (the estimate did NOT follow the keys)");
    std::printf("goal: keystroke < %.1f ms\n", keystrokeLimitMs);
    // The key press also holds the text field's own work, which the one-line form shows too.
    const bool holds = ratio <= frameLimit && editSpread.worst < keystrokeLimitMs && manyKeys.reached;
    return holds ? 0 : 1;
}
