/*
 * Drives a page stack whose pushes can be awaited. A background coroutine pushes a page and writes
 * what the push ends with into a shared record, while the test body changes the stack from outside
 * and polls that record until it is marked done. Other cases follow the stack by its signals and
 * depth, or watch models through QPointer to see when the navigator deletes them. With a view
 * attached, a model that has left the stack lives on until it is released or the view detaches.
 */
#include "core/presentation/navigator.h"
#include "tests/support/sync_wait.h"

#include <QSignalSpy>
#include <QTest>

using namespace test_support;

namespace {

// A model passed here belongs to the navigator from then on, so tests hand over a bare `new
// QObject` and never delete it.
NavigatorPage page(const char *name, QObject *model = nullptr)
{
    return {QUrl(QStringLiteral("qrc:/%1.qml").arg(QLatin1String(name))), model};
}

// Runs a push in the background and keeps what it ends with.
struct Awaited
{
    // Needed beside `value`, since a push that ended with nothing and one still waiting both have
    // an empty value.
    bool done = false;
    std::optional<QString> value;
};

// The record is shared, so it outlives whichever of test and coroutine ends first. `navigator` is
// a plain reference and must not be used after the co_await: one case destroys the navigator while
// this is suspended.
QCoro::Task<> awaitPush(Navigator &navigator, NavigatorPage pushed, std::shared_ptr<Awaited> into)
{
    auto task = navigator.push<QString>(std::move(pushed));
    into->value = co_await std::move(task);
    into->done = true;
}

// The returned task is dropped on purpose. A QCoro task starts at once and runs on without its
// handle, so the page is already on the stack when this returns.
std::shared_ptr<Awaited> startPush(Navigator &navigator, NavigatorPage pushed)
{
    auto awaited = std::make_shared<Awaited>();
    awaitPush(navigator, std::move(pushed), awaited);
    return awaited;
}

} // namespace

class NavigatorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pushedPageReturnsItsValue();
    void leavingCompletesWithNothing_data();
    void leavingCompletesWithNothing();
    void completesExactlyOnce();
    void lastPageStays();
    void signalsMirrorTheStack();
    void modelsAreOwnedAndReleased();
    void attachedViewKeepsLeftModelsUntilThePageIsGone();
    void closeTakesOnlyItsOwnPage();
};

void NavigatorTest::pushedPageReturnsItsValue()
{
    Navigator navigator;
    navigator.replaceAll(page("home"));
    const auto awaited = startPush(navigator, page("pin"));
    QCOMPARE(navigator.depth(), 2);
    // The any holds a QString, the type the push was made with.
    QVERIFY(navigator.pop(std::any(QStringLiteral("123456"))));
    QTRY_VERIFY(awaited->done);
    QCOMPARE(awaited->value, std::optional<QString>(QStringLiteral("123456")));
    QCOMPARE(navigator.depth(), 1);
}

void NavigatorTest::leavingCompletesWithNothing_data()
{
    QTest::addColumn<int>("how"); ///< 0 back, 1 replace, 2 replace all, 3 navigator gone
    QTest::newRow("back") << 0;
    QTest::newRow("replaced") << 1;
    QTest::newRow("replaced with the rest") << 2;
    QTest::newRow("navigator gone") << 3;
}

void NavigatorTest::leavingCompletesWithNothing()
{
    QFETCH(int, how);
    // Held by pointer so that the last case can destroy it while the push still waits.
    auto navigator = std::make_unique<Navigator>();
    navigator->replaceAll(page("home"));
    const auto awaited = startPush(*navigator, page("settings"));
    if (how == 0)
        QVERIFY(navigator->back());
    else if (how == 1)
        navigator->replace(page("other"));
    else if (how == 2)
        navigator->replaceAll(page("home2"));
    else
        navigator.reset();
    QTRY_VERIFY(awaited->done);
    QVERIFY(!awaited->value.has_value());
}

// The stack is home, a, b. The first pop ends the push of b, the second that of a, and the third
// is refused because only home is left.
void NavigatorTest::completesExactlyOnce()
{
    Navigator navigator;
    navigator.replaceAll(page("home"));
    const auto lower = startPush(navigator, page("a"));
    const auto upper = startPush(navigator, page("b"));
    QVERIFY(navigator.pop(std::any(QStringLiteral("b"))));
    QVERIFY(navigator.pop(std::any(QStringLiteral("a"))));
    QVERIFY(!navigator.pop(std::any(QStringLiteral("again"))));
    // Replacing the stack after both pushes have ended must not overwrite the values they ended
    // with.
    navigator.replaceAll(page("home"));
    QTRY_VERIFY(lower->done && upper->done);
    QCOMPARE(lower->value, std::optional<QString>(QStringLiteral("a")));
    QCOMPARE(upper->value, std::optional<QString>(QStringLiteral("b")));
}

void NavigatorTest::lastPageStays()
{
    Navigator navigator;
    navigator.replaceAll(page("home"));
    QVERIFY(!navigator.back());
    QVERIFY(!navigator.popWith(QStringLiteral("x")));
    QCOMPARE(navigator.depth(), 1);
}

// The stack goes home, then home a, then home b, then home. Each step must raise its own signal
// alone: replacing a by b counts as neither a push nor a pop, so those counts stay at one.
void NavigatorTest::signalsMirrorTheStack()
{
    Navigator navigator;
    QSignalSpy pushed(&navigator, &Navigator::pagePushed);
    QSignalSpy popped(&navigator, &Navigator::pagePopped);
    QSignalSpy replaced(&navigator, &Navigator::pageReplaced);
    QSignalSpy all(&navigator, &Navigator::allReplaced);

    navigator.replaceAll(page("home"));
    navigator.open(page("a"));
    navigator.replace(page("b"));
    QVERIFY(navigator.back());
    QCOMPARE(all.count(), 1);
    QCOMPARE(all.at(0).at(0).toUrl(), QUrl(QStringLiteral("qrc:/home.qml")));
    QCOMPARE(pushed.count(), 1);
    QCOMPARE(pushed.at(0).at(0).toUrl(), QUrl(QStringLiteral("qrc:/a.qml")));
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(replaced.at(0).at(0).toUrl(), QUrl(QStringLiteral("qrc:/b.qml")));
    QCOMPARE(popped.count(), 1);
    QCOMPARE(navigator.depth(), 1);
}

void NavigatorTest::modelsAreOwnedAndReleased()
{
    Navigator navigator;
    QPointer<QObject> home = new QObject;
    QPointer<QObject> top = new QObject;
    navigator.replaceAll(page("home", home));
    navigator.open(page("top", top));
    QCOMPARE(navigator.topModel(), top.data());
    QVERIFY(navigator.back());
    // Polled, since the deletion may wait for the event loop.
    QTRY_VERIFY(top.isNull());
    QVERIFY(!home.isNull());
    QCOMPARE(navigator.topModel(), home.data());
}

void NavigatorTest::attachedViewKeepsLeftModelsUntilThePageIsGone()
{
    Navigator navigator;
    navigator.setViewAttached(true);
    QPointer<QObject> home = new QObject;
    QPointer<QObject> top = new QObject;
    navigator.replaceAll(page("home", home));
    navigator.open(page("top", top));
    QVERIFY(navigator.back());
    // The page animating out still reads its model.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The flush above would have carried out a deleteLater queued by back(), so a live model shows
    // that none was queued.
    QVERIFY(!top.isNull());
    navigator.releaseModel(home); // still on the stack: stays
    navigator.releaseModel(top);
    QTRY_VERIFY(top.isNull());
    QVERIFY(!home.isNull());

    // A view that goes away lets every left model go with it.
    QPointer<QObject> next = new QObject;
    // This puts home among the left models, and detaching the view then frees it. The model of the
    // page now on the stack must survive.
    navigator.replaceAll(page("next", next));
    navigator.setViewAttached(false);
    QTRY_VERIFY(home.isNull());
    QVERIFY(!next.isNull());
}

void NavigatorTest::closeTakesOnlyItsOwnPage()
{
    Navigator navigator;
    navigator.setViewAttached(true);
    QPointer<QObject> list = new QObject;
    QPointer<QObject> form = new QObject;
    navigator.replaceAll(page("home", new QObject));
    navigator.open(page("list", list));
    navigator.open(page("form", form));
    QVERIFY(navigator.back());
    // The left form still lives (its page animates out) but is no longer on top.
    QVERIFY(!form.isNull());
    // close() goes by the model of the top page. The form is alive but already left, so the call
    // is refused and the list below it stays.
    QVERIFY(!navigator.close(form, std::any(true)));
    QCOMPARE(navigator.depth(), 2);
    QCOMPARE(navigator.topModel(), list.data());
    QVERIFY(!navigator.close(nullptr));
    QVERIFY(navigator.close(list));
    QCOMPARE(navigator.depth(), 1);
}

QTEST_GUILESS_MAIN(NavigatorTest)
#include "navigator_test.moc"
