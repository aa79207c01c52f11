// Typing at 40 ms a key into the app's multi-line inputs: the note editor on a note of 2,000
// characters with its drafts kept in an INI file as the app keeps them, the chat composer, the
// portal chat's writing bar, and a multi-line form field of 2,000 characters with a counter.
// Each key is posted to the window as a typist's would be; its time runs until the first frame
// whose scene holds the text with that key swaps, so a key that waits behind earlier work
// counts that wait too.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bench/typing_bench [keys]
//
// Then the same number of keys sent one at a time, each timed while it is handled on the GUI
// thread (its delivery, the text's change and everything that sets off at once, a draft write
// included), a frame drawn between them. A bare text area of the same text is the floor.
//
// Prints the median, the 95th percentile and the worst of both for each input, and how long the
// last paced key took to show; exits 1 when a median to frame or a 95th percentile of handling
// is 16 ms or more (the render thread's share of a frame is in the first figure, and under
// Xvfb's software renderer on a loaded machine it is most of it: compare with the floor).

#include "core/network/crm_api.h"
#include "core/services/platform/settings_preferences.h"
#include "core/widgets/form_text_field.h"
#include "features/chat/topic_screen.h"
#include "features/notes/note_editor_sheet.h"
#include "features/portal/portal_chat_screen.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/test_app_context.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMutex>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_NotesPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_PortalPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

constexpr int cadenceMs = 40;
constexpr int warmUpKeys = 20;
constexpr double limitMs = 16.0;

// About 2,000 characters of ordinary prose.
QString prose()
{
    const QString sentence = QStringLiteral("Revisar la caldera del cliente y confirmar la visita del jueves. ");
    QString text;
    while (text.size() < 2000)
        text += sentence;
    return text.left(2000);
}

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Spread
{
    double median = 0;
    double p95 = 0;
    double worst = 0;
};

Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values[std::min(values.size() - 1, size_t(double(values.size()) * 0.95))],
            values.back()};
}

struct Figures
{
    /// From a key's posting to the frame that shows it, typed at the typist's pace.
    Spread toFrame;
    /// The last key's, once the typist stopped.
    double lastKey = 0;
    /// A key's own handling on the GUI thread: delivered, the text changed and what that sets off.
    Spread handling;
};

// Keys posted to `window` at the typist's pace; `input` is the text control they reach.
class Typist
{
public:
    Typist(QQuickWindow *window, QQuickItem *input) : m_window(window), m_input(input)
    {
        QObject::connect(
            window, &QQuickWindow::afterSynchronizing, &m_connections, [this] { m_synced = m_applied.load(); },
            Qt::DirectConnection);
        QObject::connect(
            window, &QQuickWindow::frameSwapped, &m_connections,
            [this] {
                const QMutexLocker lock(&m_mutex);
                m_frames.push_back({m_synced.load(), m_clock.nsecsElapsed()});
            },
            Qt::DirectConnection);
        m_clock.start();
    }

    std::optional<Figures> type(int keys)
    {
        const int start = m_input->property("length").toInt();
        m_applied = 0;
        m_synced = 0;
        {
            const QMutexLocker lock(&m_mutex);
            m_frames.clear();
        }
        // Read as the scene is synchronised: the GUI thread waits meanwhile.
        const QMetaObject::Connection reading = QObject::connect(
            m_window, &QQuickWindow::beforeSynchronizing, &m_connections,
            [this, start] { m_applied = m_input->property("length").toInt() - start; }, Qt::DirectConnection);
        std::vector<qint64> posted;
        posted.reserve(size_t(keys));
        QTimer pace;
        pace.setTimerType(Qt::PreciseTimer);
        pace.setInterval(cadenceMs);
        QObject::connect(&pace, &QTimer::timeout, [&] {
            if (int(posted.size()) >= keys) {
                pace.stop();
                return;
            }
            const QChar letter = QChar(u'a' + char16_t(posted.size() % 26));
            const int key = Qt::Key_A + int(posted.size() % 26);
            posted.push_back(m_clock.nsecsElapsed());
            QCoreApplication::postEvent(m_window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, letter));
            QCoreApplication::postEvent(m_window, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, letter));
        });
        pace.start();
        QElapsedTimer limit;
        limit.start();
        while (limit.elapsed() < keys * cadenceMs + 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const QMutexLocker lock(&m_mutex);
            if (int(posted.size()) == keys && !m_frames.empty() && m_frames.back().shownKeys >= keys)
                break;
        }
        pace.stop();
        QObject::disconnect(reading);

        std::vector<double> latencies;
        {
            const QMutexLocker lock(&m_mutex);
            size_t frame = 0;
            for (int k = 0; k < int(posted.size()); ++k) {
                while (frame < m_frames.size() && m_frames[frame].shownKeys < k + 1)
                    ++frame;
                if (frame == m_frames.size())
                    break;
                latencies.push_back(double(m_frames[frame].swappedNs - posted[size_t(k)]) / 1e6);
            }
        }
        if (latencies.size() != size_t(keys) || m_input->property("length").toInt() != start + keys)
            return std::nullopt;
        Figures figures;
        figures.lastKey = latencies.back();
        figures.toFrame = spread(std::move(latencies));
        return figures;
    }

    /// Each of `keys` keys sent and handled at once, a frame drawn between them.
    std::optional<Spread> handle(int keys)
    {
        const int start = m_input->property("length").toInt();
        std::vector<double> times;
        for (int i = 0; i < keys; ++i) {
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(m_window, char('a' + i % 26));
            QCoreApplication::sendPostedEvents();
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            settle(cadenceMs);
        }
        if (m_input->property("length").toInt() != start + keys)
            return std::nullopt;
        return spread(std::move(times));
    }

private:
    struct Frame
    {
        int shownKeys;
        qint64 swappedNs;
    };

    QQuickWindow *m_window;
    QQuickItem *m_input;
    // Ends the window's calls into this typist with it.
    QObject m_connections;
    QElapsedTimer m_clock;
    std::atomic<int> m_applied = 0;
    std::atomic<int> m_synced = 0;
    QMutex m_mutex;
    std::vector<Frame> m_frames;
};


// The input named `name` in `window`, once shown, with the keyboard and the cursor at its end.
QQuickItem *focusedInput(QQuickWindow *window, const QString &name)
{
    QQuickItem *input = nullptr;
    QElapsedTimer limit;
    limit.start();
    while (limit.elapsed() < 20000) {
        input = findItem(window->contentItem(), name);
        if (input && input->isVisible() && input->width() > 0)
            break;
        input = nullptr;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    if (!input)
        return nullptr;
    input->forceActiveFocus();
    settle(100);
    QTest::keyClick(window, Qt::Key_End, Qt::ControlModifier);
    settle(100);
    return input->hasActiveFocus() ? input : nullptr;
}

std::optional<Figures> typeInto(QQuickWindow *window, const QString &name, int keys)
{
    QQuickItem *input = focusedInput(window, name);
    if (!input)
        return std::nullopt;
    Typist typist(window, input);
    // The first keys compile and lay out what a key touches; not counted.
    if (!typist.type(warmUpKeys))
        return std::nullopt;
    settle(300);
    std::optional<Figures> figures = typist.type(keys);
    settle(300);
    const std::optional<Spread> handling = figures ? typist.handle(keys) : std::nullopt;
    if (!handling)
        return std::nullopt;
    figures->handling = *handling;
    return figures;
}

SessionData sessionFor(const FakeCrm &fake, const QString &audience)
{
    SessionData session;
    session.destinationId = QStringLiteral("d1");
    session.crmUrl = fake.baseUrl();
    session.email = QStringLiteral("ana@acme.es");
    session.accessToken = QStringLiteral("tok");
    session.userId = 1;
    session.audience = audience;
    return session;
}

const char formFieldHost[] = R"(
    required property FormTextFieldModel field
    FormTextField {
        objectName: "field"
        x: 16
        y: 16
        width: parent.width - 32
        model: window.field
    }
)";

// The floor: a bare text area of the same text and font, bound to nothing.
const char plainHost[] = R"(
    required property string startText
    T.TextArea {
        objectName: "plain"
        x: 16
        y: 16
        width: parent.width - 32
        text: window.startText
        wrapMode: TextEdit.Wrap
        font.family: AppAppearance.theme.fontFamily
        font.pixelSize: TypeScale.bodyLarge
    }
)";

bool report(const char *name, const std::optional<Figures> &figures)
{
    if (!figures) {
        std::printf("%-16s not typed into\n", name);
        return false;
    }
    const Spread &frame = figures->toFrame;
    const Spread &handling = figures->handling;
    std::printf("%-16s to frame: median %6.2f  p95 %6.2f  worst %7.2f  last key %7.2f | handling: median %6.2f  "
                "p95 %6.2f  worst %7.2f ms\n",
                name, frame.median, frame.p95, frame.worst, figures->lastKey, handling.median, handling.p95,
                handling.worst);
    return frame.median < limitMs && handling.p95 < limitMs;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int keys = argc > 1 ? std::max(10, std::atoi(argv[1])) : 150;
    // A second argument names the one input to type into (for a profiler): note, chat, portal,
    // field or plain.
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const auto runs = [&only](const char *name) { return only.isEmpty() || only == QLatin1String(name); };
    QQmlEngine engine;
    prepareToolkit(engine);
    CrmApi::configure({FakeCrm::transport(), {20000ms, 20000ms}, 2ms});
    FakeCrm fake;
    fake.on("GET", "/staff/members?for=notes",
            FakeResponse::json({{"items", Json::array({{{"id", 2}, {"name", "Luis Romero"}}})}}));
    Json messages = Json::array();
    for (int i = 0; i < 40; ++i)
        messages.push_back(Json{{"body_text", "Mensaje " + std::to_string(i)},
                                {"actor", {{"id", i % 2 ? 1 : 2}, {"name", i % 2 ? "Ana Martín" : "Luis Romero"}}}});
    fake.on("GET", "/staff/talvora/topics/8",
            FakeResponse::json({{"topic", {{"id", 8}, {"title", "Obra"}, {"permissions", {{"can_post", true}}}}},
                                {"messages", messages}}));
    Json portalMessages = Json::array();
    for (int i = 0; i < 40; ++i)
        portalMessages.push_back(Json{{"id", i + 1}, {"body", "Mensaje " + std::to_string(i)},
                                      {"author_name", "Equipo"}, {"is_own", i % 2 == 0}});
    fake.on("GET", "/portal/chat/topics/1", FakeResponse::json({{"data", {{"messages", portalMessages}}}}));

    // The drafts go where the app keeps its preferences: a file on the disk, not in memory.
    QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/typing_bench_XXXXXX"));
    TestAppContext context;
    context.context.preferences = std::make_shared<SettingsPreferences>(folder.filePath(QStringLiteral("preferences.ini")));
    bool fast = true;

    if (runs("note")) {
        const SessionData session = sessionFor(fake, QStringLiteral("staff"));
        Note note;
        note.id = 5;
        note.title = QStringLiteral("Visita");
        note.content = prose();
        auto *sheet = new NoteEditorSheet(context.context, session, NoteDraftStore(context.context.preferences, session),
                                          NotesRepository(CachedCollectionStore(context.storage, context.clock),
                                                          MutationOutbox(context.storage, context.clock)),
                                          note, true);
        std::unique_ptr<QQuickWindow> window = createWindow(
            engine, themedWindowQml(QSize(412, 860), screenHostsQml()), QUrl(QStringLiteral("qrc:/typing_bench_sheet.qml")),
            {{QStringLiteral("sheets"), QVariant::fromValue(context.sheets.get())},
             {QStringLiteral("dialogs"), QVariant::fromValue(context.dialogs.get())},
             {QStringLiteral("messenger"), QVariant::fromValue(context.messenger.get())}});
        if (!window) {
            std::fprintf(stderr, "typing_bench: the sheet window did not load\n");
            return 2;
        }
        auto shown = context.sheets->show<Note>({NoteEditorSheet::source(), sheet});
        fast = report("note editor", typeInto(window.get(), QStringLiteral("contentField"), keys)) && fast;
        context.sheets->close(sheet);
        settle(200);
    }
    if (runs("chat")) {
        ChatTopic topic;
        topic.id = 8;
        auto *screen = new TopicScreen(context.context, sessionFor(fake, QStringLiteral("staff")), topic, true);
        std::unique_ptr<QQuickWindow> window = createPageWindow(engine, "", TopicScreen::pageSource(), screen, {});
        if (!window) {
            std::fprintf(stderr, "typing_bench: the chat page did not load\n");
            return 2;
        }
        fast = report("chat composer", typeInto(window.get(), QStringLiteral("composerInput"), keys)) && fast;
        window.reset();
        delete screen;
    }
    if (runs("portal")) {
        auto *screen = new PortalChatTopicScreen(context.context, sessionFor(fake, QStringLiteral("portal")),
                                                 Json{{"id", 1}, {"title", "Obra"}});
        std::unique_ptr<QQuickWindow> window =
            createPageWindow(engine, "", PortalChatTopicScreen::pageSource(), screen, {});
        if (!window) {
            std::fprintf(stderr, "typing_bench: the portal chat did not load\n");
            return 2;
        }
        fast = report("portal chat", typeInto(window.get(), QStringLiteral("draftField"), keys)) && fast;
        window.reset();
        delete screen;
    }
    if (runs("field")) {
        FormTextFieldModel field;
        field.setLabel(QStringLiteral("Notas"));
        field.setLines(3);
        field.setMaxLines(6);
        field.setMaxLength(5000);
        field.setText(prose());
        std::unique_ptr<QQuickWindow> window =
            createWindow(engine, themedWindowQml(QSize(412, 860), formFieldHost),
                         QUrl(QStringLiteral("qrc:/typing_bench_field.qml")),
                         {{QStringLiteral("field"), QVariant::fromValue(&field)}});
        if (!window) {
            std::fprintf(stderr, "typing_bench: the form field did not load\n");
            return 2;
        }
        fast = report("form text field", typeInto(window.get(), QStringLiteral("input"), keys)) && fast;
    }
    if (runs("plain")) {
        std::unique_ptr<QQuickWindow> window =
            createWindow(engine, themedWindowQml(QSize(412, 860), plainHost, "import QtQuick.Templates as T\n"),
                         QUrl(QStringLiteral("qrc:/typing_bench_plain.qml")),
                         {{QStringLiteral("startText"), prose()}});
        if (!window) {
            std::fprintf(stderr, "typing_bench: the plain text area did not load\n");
            return 2;
        }
        report("plain text area", typeInto(window.get(), QStringLiteral("plain"), keys));
    }
    std::printf("%d keys at %d ms a key; limit %.0f ms for the median to frame and the 95th percentile of "
                "handling\n",
                keys, cadenceMs, limitMs);
    return fast ? 0 : 1;
}
