#include "app/app_context_factory.h"
#include "core/network/crm_api.h"
#include "core/presentation/section_screen.h"
#include "features/notes/note_editor_sheet.h"
#include "features/notes/notes_tab.h"
#include "tests/support/fake_crm.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/test_app_context.h"
#include "tests/support/ui_input.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>

Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
#include "feature_plugins.h"

using namespace test_support;
using namespace std::chrono_literals;

namespace {

/// How the last keys come before the app ends, right after the last one.
struct Typing
{
    const char *name;
    QString keys;
    /// Between two keys; none: all of them in one turn of the event loop.
    std::optional<std::chrono::milliseconds> gap;
};

const Typing typings[] = {
    {"one key", QStringLiteral("a"), 0ms},
    {"two keys in one turn", QStringLiteral("ab"), std::nullopt},
    {"three keys 1 ms apart", QStringLiteral("abc"), 1ms},
    {"five keys 40 ms apart", QStringLiteral("abcde"), 40ms},
};

const char membersAnswer[] = R"({"items":[{"id":2,"name":"Luis Romero"}]})";

// Work of a screen still waiting for the server when the app ends, as the home's profile check
// often is: its frame keeps a copy of the context, and with it the preferences, past the end.
QCoro::Task<> waitForTheServer(AppContext context, SessionData session)
{
    auto answer = CrmApi::me(std::move(session));
    static_cast<void>(co_await std::move(answer));
    static_cast<void>(context);
}

// The child: the notes section on a window, the editor of a new note opened by its button, the
// row's keys typed into its title, and the app's own end right after the last key: the event
// loop quits, the program returns. 0 when everything up to the end went as a user would see it.
int typeAndEnd(int argc, char **argv, const Typing &typing)
{
    QGuiApplication application(argc, argv);
    QQmlEngine engine;
    prepareToolkit(engine);
    FakeCrm fake;
    CrmApi::configure({FakeCrm::transport(), {5000ms, 5000ms}, 2ms});
    fake.on("GET", "/staff/notes?limit=100", FakeResponse::json({{"items", Json::array()}}));
    fake.on("GET", "/staff/members?for=notes", FakeResponse::raw(200, "application/json", membersAnswer));
    fake.on("GET", "/staff/auth/me", FakeResponse::json({{"data", {{"id", 7}}}}).afterHeaders(60s));

    TestAppContext app;
    // The device's own preferences, in the data folder the parent chose.
    app.context.preferences = devicePreferences();
    SessionData session;
    session.destinationId = QStringLiteral("d1");
    session.crmUrl = fake.baseUrl() + QStringLiteral("/t");
    session.email = QStringLiteral("luis@acme.es");
    session.accessToken = QStringLiteral("tok");
    session.audience = QStringLiteral("staff");
    SectionLink link(SectionLink::Arguments{{QStringLiteral("canCreate"), true}}, std::nullopt, nullptr);
    SectionContext section;
    section.session = session;
    section.key = QStringLiteral("notes");
    section.screen = QStringLiteral("NotesTab");
    section.link = &link;
    auto waiting = waitForTheServer(app.context, session);
    auto *tab = new NotesTab(app.context, section);
    app.navigator->replaceAll({NotesTab::pageSource(), tab});
    std::unique_ptr<QQuickWindow> window =
        createPageWindow(engine, screenHostsQml(), NotesTab::pageSource(), tab,
                         {{QStringLiteral("messenger"), QVariant::fromValue(app.messenger.get())},
                          {QStringLiteral("sheets"), QVariant::fromValue(app.sheets.get())},
                          {QStringLiteral("dialogs"), QVariant::fromValue(app.dialogs.get())}});
    if (!window)
        return 2;
    if (!QTest::qWaitFor([tab] { return tab->empty(); }, 10000) ||
        !clickNamed(window.get(), QStringLiteral("newNoteButton")))
        return 3;
    auto *sheet = qobject_cast<NoteEditorSheet *>(app.sheets->topModel());
    if (!sheet || !QTest::qWaitFor([sheet] { return !sheet->tasks()->busy(); }, 10000))
        return 4;
    QQuickItem *field = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (field = findInput(window->contentItem(), QStringLiteral("titleField"))); },
            10000) ||
        !clickAndType(window.get(), field, {}))
        return 5;

    // The keys come from timers of the running event loop, as a user's do, and the loop quits in
    // the same turn as the last key.
    int typed = 0;
    bool whole = false;
    std::function<void()> next;
    next = [&] {
        if (!typing.gap) {
            typeText(window.get(), typing.keys);
            typed = int(typing.keys.size());
        } else {
            typeText(window.get(), typing.keys.mid(typed, 1));
            ++typed;
        }
        if (typed < typing.keys.size()) {
            QTimer::singleShot(*typing.gap, next);
            return;
        }
        whole = sheet->title() == typing.keys;
        QCoreApplication::quit();
    };
    QTimer::singleShot(0, next);
    const int code = QCoreApplication::exec();
    return code == 0 && whole ? 0 : 6;
}

QString preferencesFileIn(const QString &dataHome)
{
    QDirIterator files(dataHome, {QStringLiteral("preferences.ini")}, QDir::Files,
                       QDirIterator::Subdirectories);
    return files.hasNext() ? files.next() : QString();
}

mode_t modeOf(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// The title draft of a new note, as the file holds it.
QString titleDraftIn(const QString &dataHome)
{
    const QString path = preferencesFileIn(dataHome);
    if (path.isEmpty())
        return QStringLiteral("(no preferences file)");
    const QSettings settings(path, QSettings::IniFormat);
    for (const QString &key : settings.allKeys()) {
        if (key.endsWith(QLatin1String("_new_title")))
            return settings.value(key).toString();
    }
    return {};
}

} // namespace

/// The last text typed into a note is on the disk once the app has ended, and the end does not
/// crash, however close to the last key it comes.
class NoteDraftExitTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lastTextIsKeptAtTheEnd_data();
    void lastTextIsKeptAtTheEnd();
};

void NoteDraftExitTest::lastTextIsKeptAtTheEnd_data()
{
    QTest::addColumn<int>("typing");
    for (const Typing &typing : typings)
        QTest::newRow(typing.name) << int(&typing - typings);
}

void NoteDraftExitTest::lastTextIsKeptAtTheEnd()
{
    QFETCH(int, typing);
    // Ends run side by side, a few at a time; VANTELIA_EXIT_RUNS asks for more of them.
    const int runs = qEnvironmentVariableIsSet("VANTELIA_EXIT_RUNS")
                         ? qEnvironmentVariableIntValue("VANTELIA_EXIT_RUNS")
                         : 6;
    constexpr int sideBySide = 3;
    // The usual umask, which lets everyone read what a program makes: the children take it.
    const mode_t previousMask = ::umask(022);
    const auto restoreMask = qScopeGuard([previousMask] { ::umask(previousMask); });
    int kept = 0;
    int ownerOnly = 0;
    QStringList faults;
    for (int first = 0; first < runs; first += sideBySide) {
        std::vector<std::unique_ptr<QTemporaryDir>> homes;
        std::vector<std::unique_ptr<QProcess>> children;
        for (int run = first; run < std::min(runs, first + sideBySide); ++run) {
            homes.push_back(std::make_unique<QTemporaryDir>());
            auto child = std::make_unique<QProcess>();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_DATA_HOME"), homes.back()->path());
            child->setProcessEnvironment(environment);
            child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child->start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--type"), QString::number(typing)});
            children.push_back(std::move(child));
        }
        for (std::size_t i = 0; i < children.size(); ++i) {
            QProcess &child = *children[i];
            const bool ended = child.waitForFinished(60000);
            if (!ended) {
                child.kill();
                child.waitForFinished();
            }
            const QString draft = titleDraftIn(homes[i]->path());
            // The data folder and the file of the drafts are the user's alone.
            const QString file = preferencesFileIn(homes[i]->path());
            if (!file.isEmpty() && modeOf(file) == 0600 && modeOf(QFileInfo(file).path()) == 0700)
                ++ownerOnly;
            if (ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                draft == typings[typing].keys)
                ++kept;
            else if (!ended)
                faults.append(QStringLiteral("did not end in 60 s: \"%1\"").arg(draft));
            else if (child.exitStatus() == QProcess::CrashExit)
                faults.append(QStringLiteral("crashed: \"%1\"").arg(draft));
            else
                faults.append(QStringLiteral("ended with %1: \"%2\"").arg(child.exitCode()).arg(draft));
        }
    }
    QVERIFY2(kept == runs,
             qPrintable(QStringLiteral("%1 of %2 kept; %3").arg(kept).arg(runs).arg(faults.join(", "))));
    QCOMPARE(ownerOnly, runs);
}

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--type") {
        const int typing = QByteArray(argv[2]).toInt();
        if (typing < 0 || typing >= int(std::size(typings)))
            return 1;
        return typeAndEnd(argc, argv, typings[typing]);
    }
    QCoreApplication application(argc, argv);
    NoteDraftExitTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "note_draft_exit_test.moc"
