/*
 * Serves one string with markup in it from a fake CRM to a client record, a task list with its
 * detail and a chat topic, and checks that the tags appear as plain characters. Each data row
 * picks a branch that sets the fake answers, builds the screen's model, gives it to the navigator
 * and puts it in a window; the checks after the branches are common to all rows. The rows share
 * one QML engine, whose network factory records what is requested, so the record is emptied before
 * each row and must still be empty at its end.
 */
#include "features/chat/topic_screen.h"
#include "features/records/read_only_record_detail_screen.h"
#include "features/tasks/tasks_tab.h"
#include "tests/support/markup_probe.h"
#include "tests/support/screen_screenshot_test.h"
#include "tests/support/ui_input.h"

#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// With statically linked QML modules, a plugin nothing refers to is dropped by the linker, and its
// import then fails at run time. A screen of another module needs its own line here.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_RecordsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_TasksPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_ChatPlugin)

using namespace test_support;

namespace {

// A name as a hostile server may send it: a picture that must never be fetched, and bold.
const QString markup = QString::fromUtf8(R"(<img src="https://127.0.0.1:1/x.png"> <b>Sol</b>)");

// QML added to the page's window. The two required properties are filled from the map in show(),
// whose keys must match these names: QML does not create an object with a required property left
// unset. A riseDuration of 0 spares the tests the wait for the sheet to rise.
const char hosts[] = R"(
    required property SheetHost sheets
    required property AppMessenger messenger
    AppSnackBarHost { messenger: window.messenger }
    AppSheetHost { host: window.sheets; riseDuration: 0 }
)";

} // namespace

/// A server's text on the screens that show it most, read from the fake CRM: shown as typed,
/// its picture never asked for.
class ServerTextScreensTest : public ScreenScreenshotTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The factory has to be in place before the engine loads anything, or requests could go
        // through a manager that records nothing.
        m_engine.setNetworkAccessManagerFactory(&m_network);
        startCase();
    }
    void init()
    {
        startTest();
        // A request recorded in an earlier row would otherwise fail the check at the end of this
        // one.
        m_network.clear();
    }
    void cleanup() { endTest(); }
    void cleanupTestCase() { endCase(); }
    void shownAsTyped_data();
    void shownAsTyped();

private:
    [[nodiscard]] SessionData session() const;
    [[nodiscard]] QQuickItem *item(const QString &name) const { return findItem(m_window->contentItem(), name); }
    [[nodiscard]] bool show(const QUrl &page, QObject *model);
    [[nodiscard]] UiStep tap(const QString &name);

    RecordingNetworkFactory m_network;
    // Used by the task row only. It is a member because SectionContext takes a plain pointer to
    // it, and the tab is still on screen during the common checks, after the branch's own locals
    // are gone.
    std::unique_ptr<SectionLink> m_link;
};

SessionData ServerTextScreensTest::session() const
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = m_base;
    s.email = QStringLiteral("ana@acme.es");
    s.accessToken = QStringLiteral("tok");
    // The chat row's message has an actor with id 2, so for this user it is somebody else's.
    s.userId = 1;
    s.audience = QStringLiteral("staff");
    return s;
}

// Puts the page and its model in a window with the hosts above. When the window cannot be made,
// the QML warnings are logged before false is returned, so the caller's failed QVERIFY comes with
// its reason.
bool ServerTextScreensTest::show(const QUrl &page, QObject *model)
{
    m_window = createPageWindow(m_engine, hosts, page, model,
                                {{QStringLiteral("sheets"), QVariant::fromValue(m_app->sheets.get())},
                                 {QStringLiteral("messenger"), QVariant::fromValue(m_app->messenger.get())}});
    if (!m_window)
        qWarning("%s", qPrintable(qmlWarnings().join(QLatin1Char('\n'))));
    return m_window != nullptr;
}

UiStep ServerTextScreensTest::tap(const QString &name)
{
    // Passes a lookup instead of an item, so that clickItem finds the item itself when it needs
    // it; the name is captured by value to stay valid for as long as the lambda does.
    return clickItem(m_window.get(), [this, name] { return item(name); }, name);
}

void ServerTextScreensTest::shownAsTyped_data()
{
    // The value selects the branch in shownAsTyped(), where anything but "client" and "task" runs
    // the chat case. A new screen therefore needs a branch as well as a row.
    QTest::addColumn<QString>("screen");
    QTest::newRow("client name on its record") << QStringLiteral("client");
    QTest::newRow("task title in the list and its detail") << QStringLiteral("task");
    QTest::newRow("chat message in its conversation") << QStringLiteral("message");
}

void ServerTextScreensTest::shownAsTyped()
{
    QFETCH(QString, screen);

    if (screen == QLatin1String("client")) {
        // The answers are set before the model is made, so that even a request sent from its
        // constructor finds them.
        m_fake.on("GET", "/staff/clients/1", FakeResponse::json({{"data", {{"id", 1}, {"name", json::ss(markup)}}}}));
        m_fake.on("GET", "/staff/clients/1/context", FakeResponse::json({{"data", Json::object()}}));
        auto *record = new ReadOnlyRecordDetailScreen(m_app->context, session(), QStringLiteral("/staff/clients/1"),
                                                      QStringLiteral("Clientes"), QStringLiteral("groups"),
                                                      Json::object());
        m_app->navigator->open({ReadOnlyRecordDetailScreen::pageSource(), record});
        QVERIFY(show(ReadOnlyRecordDetailScreen::pageSource(), record));
        QTRY_VERIFY(item("clientHero") && item("clientHero")->isVisible());
    } else if (screen == QLatin1String("task")) {
        m_fake.on("GET", "/staff/tasks",
                  FakeResponse::json({{"items", Json::array({{{"id", 1}, {"title", json::ss(markup)},
                                                             {"status", "por_hacer"}}})},
                                      {"steps", Json::array()}}));
        m_link = std::make_unique<SectionLink>(SectionLink::Arguments{}, std::nullopt, nullptr);
        SectionContext section;
        section.session = session();
        section.key = QStringLiteral("tasks");
        section.screen = QStringLiteral("TasksTab");
        section.link = m_link.get();
        auto *tab = new TasksTab(m_app->context, section);
        m_app->navigator->replaceAll({TasksTab::pageSource(), tab});
        QVERIFY(show(TasksTab::pageSource(), tab));
        // The list is checked by itself before the tap: once the detail is open, the common check
        // for at least one match could be met by either of the two.
        QTRY_COMPARE(countShownAsTyped(m_window->contentItem(), markup), 1);
        UI_VERIFY(tap(QStringLiteral("taskTapArea")));
        QTRY_COMPARE(m_app->sheets->depth(), 1);
        QTRY_VERIFY(item("detailTitle") && item("detailTitle")->isVisible());
    } else {
        m_fake.on("GET", "/staff/talvora/topics/8",
                  FakeResponse::json({{"topic", {{"id", 8}, {"title", "Reforma"}}},
                                      {"messages", Json::array({{{"body_text", json::ss(markup)},
                                                                 {"actor", {{"id", 2}, {"name", "Luis"}}}}})}}));
        ChatTopic topic;
        topic.id = 8;
        topic.title = QStringLiteral("Reforma");
        auto *conversation = new TopicScreen(m_app->context, session(), topic, true);
        m_app->navigator->replaceAll({TopicScreen::pageSource(), conversation});
        QVERIFY(show(TopicScreen::pageSource(), conversation));
        QTRY_VERIFY(item("messageBubble"));
    }

    // Both checks are needed. The second lists the items that show the text in some other way, and
    // that list would also be empty on a screen that never showed the text at all.
    QTRY_VERIFY(countShownAsTyped(m_window->contentItem(), markup) >= 1);
    const QStringList read = markupNotShownAsTyped(m_window->contentItem(), markup);
    QVERIFY2(read.isEmpty(), qPrintable(read.join(QLatin1Char('\n'))));
    // A picture in text read as markup is asked for as the text is laid out.
    QCOMPARE(m_network.requested(), QList<QUrl>{});
}

QTEST_MAIN(ServerTextScreensTest)
#include "server_text_screens_test.moc"
