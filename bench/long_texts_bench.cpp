// Texts of 200 KB without a blank from a tenant, against the same screens with short texts: a
// record detail (a ticket, and a form response, whose title and message are that long) and lists
// of 50 cards (tickets, form responses) whose every text is. For each: the longest stop of the
// event loop from the answer's arrival to the page shown (for a list, also over a fling to its
// end and back) and the peak memory from just before the answer (VmHWM, reset there). Each case
// runs in a process of its own, so the peaks do not mix, against the fake CRM in another, so that
// the server's copies of the answer and its side of the connection count for nothing; each
// figure is the median of three runs.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bench/long_texts_bench [case ...]
//
// Exits 1 when a detail with long texts stops the event loop for over 100 ms, or a list with long
// texts peaks over 300 MB above the same list with short ones.

#include "core/network/crm_api.h"
#include "features/records/form_submissions_screen.h"
#include "features/records/read_only_record_detail_screen.h"
#include "features/tickets/tickets_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/stall_watch.h"
#include "tests/support/test_app_context.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_RecordsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_TicketsPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

constexpr double detailStallLimitMs = 100;
constexpr double listMemoryLimitKb = 300 * 1024;
constexpr int cards = 50;
constexpr auto answerDelay = 1500ms;

const QStringList caseNames = {QStringLiteral("ticket-detail"), QStringLiteral("submission-detail"),
                               QStringLiteral("ticket-list"), QStringLiteral("submission-list")};

/// A text of the case: 200 KB of one letter without a blank, or a few words.
std::string text(bool longTexts, const char *shortText, char letter = 'W')
{
    return longTexts ? std::string(200 * 1024, letter) : std::string(shortText);
}

/// A ticket of the list: the texts its card shows.
Json listedTicket(bool longTexts, int id)
{
    return Json{{"id", id},
                {"title", text(longTexts, "La impresora de recepción no imprime", 'T')},
                {"status", text(longTexts, "in_progress", 'E')},
                {"priority", text(longTexts, "high", 'P')},
                {"client_name", text(longTexts, "Talleres Soria", 'C')}};
}

/// A form response of the list: the texts its card shows.
Json listedSubmission(bool longTexts, int id)
{
    return Json{{"id", id},
                {"submitter_name", text(longTexts, "Ana Ruiz", 'T')},
                {"submitter_email", text(longTexts, "ana.ruiz@acme.es", 'E')},
                {"submitted_at", "2026-03-01T09:15:00"}};
}

Json ticketRecord(bool longTexts, int id)
{
    Json messages = Json::array();
    messages.push_back({{"message", text(longTexts, "¿Podéis enviarnos una foto del error?", 'M')},
                        {"staff_name", text(longTexts, "Luis Martín", 'S')},
                        {"created_at", "2026-03-02T10:05:00"}});
    return Json{{"id", id},
                {"title", text(longTexts, "La impresora de recepción no imprime", 'T')},
                {"status", text(longTexts, "in_progress", 'E')},
                {"priority", text(longTexts, "high", 'P')},
                {"client_name", text(longTexts, "Talleres Soria", 'C')},
                {"client_email", "soporte@talleres-soria.es"},
                {"client_phone", "+34 975 11 22 33"},
                {"assigned_to", text(longTexts, "Luis Martín", 'A')},
                {"description", text(longTexts, "La impresora muestra un error de papel; llamad al 975 11 22 33.", 'D')},
                {"messages", messages}};
}

Json submissionRecord(bool longTexts, int id)
{
    const Json schema = {{"fields", {{{"id", "mensaje"}, {"label", text(longTexts, "Mensaje", 'L')}}}}};
    const Json answers = {{"mensaje", text(longTexts, "Llamad por la tarde al 600 111 222.", 'D')}};
    return Json{{"id", id},
                {"submitter_name", text(longTexts, "Ana Ruiz", 'T')},
                {"submitter_email", text(longTexts, "ana.ruiz@acme.es", 'E')},
                {"submitter_phone", "+34 600 111 222"},
                {"submitted_at", "2026-03-01T09:15:00"},
                {"source_label", text(longTexts, "Formulario web", 'O')},
                {"schema_snapshot", schema.dump()},
                {"response_data", answers.dump()}};
}

FakeResponse answer(const Json &body)
{
    return FakeResponse::raw(200, "application/json", QByteArray::fromStdString(body.dump())).afterHeaders(answerDelay);
}

SessionData session(const QString &base)
{
    SessionData session;
    session.destinationId = QStringLiteral("d1");
    session.crmUrl = base;
    session.email = QStringLiteral("ana@acme.es");
    session.accessToken = QStringLiteral("tok");
    session.audience = QStringLiteral("staff");
    return session;
}

/// Gives the memory the process freed back to the system and starts its peak afresh from what
/// it holds now.
void resetPeakMemory()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

/// The most memory the process held since `resetPeakMemory` (VmHWM).
long long peakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("VmHWM:\\s*(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

/// The main thread's processor time, in nanoseconds.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

/// The longest time between two turns of the event loop since the last `restart`, and the
/// processor time the main thread spent in it: on a loaded machine the first grows with the
/// load, the second with the work.
class LoopGaps : public QObject
{
public:
    LoopGaps()
    {
        m_beat.setTimerType(Qt::PreciseTimer);
        connect(&m_beat, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            if (now - m_last > m_longest) {
                m_longest = now - m_last;
                m_longestCpu = cpu - m_lastCpu;
            }
            m_last = now;
            m_lastCpu = cpu;
        });
        m_clock.start();
        m_beat.start(1);
    }
    void restart()
    {
        m_last = m_clock.nsecsElapsed();
        m_lastCpu = threadCpuNs();
        m_longest = 0;
        m_longestCpu = 0;
    }
    [[nodiscard]] double longestMs() const { return double(m_longest) / 1e6; }
    [[nodiscard]] double longestCpuMs() const { return double(m_longestCpu) / 1e6; }

private:
    QTimer m_beat;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastCpu = 0;
    qint64 m_longest = 0;
    qint64 m_longestCpu = 0;
};

const QStringList caseRoutes = {QStringLiteral("/staff/tickets/12"), QStringLiteral("/staff/form-submissions/31"),
                                QStringLiteral("/staff/tickets"), QStringLiteral("/staff/forms/7/submissions")};

/// The fake CRM of a case, in a process of its own so that its copies of the answer and its
/// side of the connection count neither in the page's memory nor in its event loop. Prints
/// "base=…" once it listens and serves until its input closes.
int serve(const QString &name, bool longTexts)
{
    FakeCrm fake;
    const qsizetype which = caseNames.indexOf(name);
    Json body;
    if (which == 0)
        body = Json{{"data", ticketRecord(longTexts, 12)}};
    else if (which == 1)
        body = Json{{"data", submissionRecord(longTexts, 31)}};
    else if (which == 2 || which == 3) {
        Json items = Json::array();
        for (int i = 0; i < cards; ++i)
            items.push_back(which == 2 ? listedTicket(longTexts, 100 + i) : listedSubmission(longTexts, 100 + i));
        body = Json{{which == 2 ? "items" : "data", items}};
    } else {
        std::fprintf(stderr, "long_texts_bench: no case %s\n", qPrintable(name));
        return 2;
    }
    fake.on("GET", caseRoutes[which], answer(body));
    body = Json();
    std::printf("base=%s\n", qPrintable(fake.baseUrl()));
    std::fflush(stdout);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, qApp, [] {
        char byte = 0;
        if (::read(0, &byte, 1) <= 0)
            QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

/// One case in this process, against the fake CRM at `base`: prints "stall_ms=… fling_stall_ms=…
/// shown_ms=… peak_kb=…".
int measure(const QString &name, bool longTexts, const QString &base)
{
    QQmlEngine engine;
    prepareToolkit(engine);
    CrmApi::configure({FakeCrm::transport(), {60000ms, 60000ms}, 2ms});
    TestAppContext app;
    const SessionData user = session(base);
    std::unique_ptr<SectionLink> link;

    QObject *screen = nullptr;
    QUrl page;
    QString shownItem;
    bool list = false;
    if (name == QLatin1String("ticket-detail")) {
        screen = new ReadOnlyRecordDetailScreen(app.context, user, QStringLiteral("/staff/tickets/12"),
                                                QStringLiteral("Tickets"), QStringLiteral("confirmation_number"),
                                                Json::object());
        page = ReadOnlyRecordDetailScreen::pageSource();
        shownItem = QStringLiteral("fieldValue");
    } else if (name == QLatin1String("submission-detail")) {
        screen = new ReadOnlyRecordDetailScreen(app.context, user, QStringLiteral("/staff/form-submissions/31"),
                                                QStringLiteral("Respuestas"), QStringLiteral("assignment"),
                                                Json::object());
        page = ReadOnlyRecordDetailScreen::pageSource();
        shownItem = QStringLiteral("fieldValue");
    } else if (name == QLatin1String("ticket-list")) {
        link = std::make_unique<SectionLink>(SectionLink::Arguments{}, std::nullopt, nullptr);
        SectionContext section;
        section.session = user;
        section.key = QStringLiteral("tickets");
        section.screen = QStringLiteral("TicketsTab");
        section.link = link.get();
        screen = new TicketsTab(app.context, section);
        page = TicketsTab::pageSource();
        shownItem = QStringLiteral("ticketCard");
        list = true;
    } else if (name == QLatin1String("submission-list")) {
        screen = new FormSubmissionsScreen(app.context, user, 7, QStringLiteral("Contacto"));
        page = FormSubmissionsScreen::pageSource();
        shownItem = QStringLiteral("submissionTitle");
        list = true;
    } else {
        std::fprintf(stderr, "long_texts_bench: no case %s\n", qPrintable(name));
        return 2;
    }

    LoopGaps gaps;
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QQuickWindow> window = createPageWindow(engine, "", page, screen, {});
    if (!window) {
        std::fprintf(stderr, "long_texts_bench: the page did not load\n");
        return 2;
    }
    // The page and its spinner are made before the answer comes; only what the answer brings counts.
    QQuickItem *root = window->contentItem();
    const auto shown = [&] {
        QQuickItem *item = findItem(root, shownItem);
        return item && item->isVisible() && item->height() > 0;
    };
    if (!QTest::qWaitFor([&] { return window->isExposed(); }, 20000) || shown()) {
        std::fprintf(stderr, "long_texts_bench: the page was not waiting for its answer\n");
        return 2;
    }
    while (clock.elapsed() < answerDelay.count() - 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    gaps.restart();
    // The peak counts from here, what the answer brings.
    resetPeakMemory();
    QElapsedTimer answered;
    answered.start();
    if (!QTest::qWaitFor(shown, 120000)) {
        std::fprintf(stderr, "long_texts_bench: %s was not shown\n", qPrintable(shownItem));
        return 2;
    }
    const double shownMs = double(answered.nsecsElapsed()) / 1e6;
    // What is laid out after the first frame counts too.
    QTest::qWait(500);
    const double stallMs = gaps.longestMs();
    const double stallCpuMs = gaps.longestCpuMs();
    gaps.restart();
    if (list) {
        QQuickItem *view = findItem(root, name == QLatin1String("ticket-list") ? QStringLiteral("ticketsList")
                                                                                : QStringLiteral("submissionsList"));
        const QString failed = view ? flingToEndAndBack(view) : QStringLiteral("no list");
        if (!failed.isEmpty()) {
            std::fprintf(stderr, "long_texts_bench: %s\n", qPrintable(failed));
            return 2;
        }
    }
    std::printf("stall_ms=%.1f stall_cpu_ms=%.1f fling_stall_ms=%.1f shown_ms=%.1f peak_kb=%lld\n", stallMs, stallCpuMs,
                list ? gaps.longestMs() : 0.0, shownMs, peakMemoryKb());
    return 0;
}

struct Figures
{
    double stallMs = 0;
    double stallCpuMs = 0;
    double flingStallMs = 0;
    double shownMs = 0;
    double peakKb = 0;
};

std::optional<Figures> runOnce(const QString &self, const QString &name, bool longTexts)
{
    const QString length = longTexts ? QStringLiteral("long") : QStringLiteral("short");
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(self, {QStringLiteral("--serve"), name, length});
    QString base;
    while (base.isEmpty() && server.waitForReadyRead(60000)) {
        const QString line = QString::fromUtf8(server.readLine()).trimmed();
        if (line.startsWith(QLatin1String("base=")))
            base = line.mid(5);
    }
    if (base.isEmpty())
        return std::nullopt;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(self, {QStringLiteral("--case"), name, length, base});
    const bool measured = child.waitForFinished(600000) && child.exitCode() == 0;
    server.closeWriteChannel();
    if (!server.waitForFinished(10000))
        server.kill();
    if (!measured)
        return std::nullopt;
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("stall_ms=([0-9.]+) stall_cpu_ms=([0-9.]+) fling_stall_ms=([0-9.]+) "
                                          "shown_ms=([0-9.]+) peak_kb=([0-9]+)"))
            .match(out);
    if (!match.hasMatch())
        return std::nullopt;
    return Figures{match.captured(1).toDouble(), match.captured(2).toDouble(), match.captured(3).toDouble(),
                   match.captured(4).toDouble(), match.captured(5).toDouble()};
}

/// The median of three runs, figure by figure: a shared machine stops a process now and then.
std::optional<Figures> run(const QString &self, const QString &name, bool longTexts)
{
    std::vector<Figures> runs;
    for (int i = 0; i < 3; ++i) {
        const std::optional<Figures> figures = runOnce(self, name, longTexts);
        if (!figures)
            return std::nullopt;
        runs.push_back(*figures);
    }
    const auto median = [&runs](double Figures::*figure) {
        std::vector<double> values;
        for (const Figures &one : runs)
            values.push_back(one.*figure);
        std::sort(values.begin(), values.end());
        return values[1];
    };
    return Figures{median(&Figures::stallMs), median(&Figures::stallCpuMs), median(&Figures::flingStallMs),
                   median(&Figures::shownMs), median(&Figures::peakKb)};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--serve") == 0) {
        QCoreApplication app(argc, argv);
        return serve(QString::fromUtf8(argv[2]), std::strcmp(argv[3], "long") == 0);
    }
    if (argc == 5 && std::strcmp(argv[1], "--case") == 0) {
        QGuiApplication app(argc, argv);
        return measure(QString::fromUtf8(argv[2]), std::strcmp(argv[3], "long") == 0, QString::fromUtf8(argv[4]));
    }
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList only = app.arguments().mid(1);
    bool within = true;
    std::printf("%-18s %23s %23s %23s %23s %23s\n", "", "stall (ms)", "its processor (ms)", "stall in fling (ms)",
                "answer to shown (ms)", "peak memory (MB)");
    std::printf("%-18s", "case");
    for (int i = 0; i < 5; ++i)
        std::printf(" %11s %11s", "short", "long");
    std::printf("\n");
    for (const QString &name : caseNames) {
        if (!only.isEmpty() && !only.contains(name))
            continue;
        const std::optional<Figures> brief = run(self, name, false);
        const std::optional<Figures> lengthy = run(self, name, true);
        if (!brief || !lengthy) {
            std::printf("%-18s a run failed\n", qPrintable(name));
            within = false;
            continue;
        }
        std::printf("%-18s %11.1f %11.1f %11.1f %11.1f %11.1f %11.1f %11.1f %11.1f %11.0f %11.0f\n", qPrintable(name),
                    brief->stallMs, lengthy->stallMs, brief->stallCpuMs, lengthy->stallCpuMs, brief->flingStallMs,
                    lengthy->flingStallMs, brief->shownMs, lengthy->shownMs, brief->peakKb / 1024,
                    lengthy->peakKb / 1024);
        if (name.endsWith(QLatin1String("-detail")))
            within = within && lengthy->stallMs <= detailStallLimitMs;
        else
            within = within && lengthy->peakKb - brief->peakKb <= listMemoryLimitKb;
    }
    std::printf("limits: a detail's stall %.0f ms; a list's peak %.0f MB above its short texts\n", detailStallLimitMs,
                listMemoryLimitKb / 1024);
    return within ? 0 : 1;
}
