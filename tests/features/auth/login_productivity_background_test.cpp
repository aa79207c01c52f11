/*
 * Checks the sign-in background in three layers: the geometry from backgroundCardFrames, the
 * pixels paintProductivityStack makes of it, and the clock of LoginBackgroundAnimation. The first
 * two depend on the canvas size and a progress from 0 to 1, so their tests pass fixed values and
 * compare with worked numbers. The animation tests need an event loop and real waiting; they set
 * the lifecycle before componentComplete and then throw the switches that let it run or hold it.
 * The colour test joins the layers, using a computed frame to find the pixel to read.
 */
#include "features/auth/login_background_animation.h"
#include "features/auth/productivity_stack_painter.h"
#include "tests/support/platform_fakes.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// Reduces the frames to their card numbers in the order given, so one comparison catches a missing
// card, an extra one and a changed order.
QList<int> drawnCards(const std::vector<BackgroundCardFrame> &frames)
{
    QList<int> indices;
    for (const BackgroundCardFrame &frame : frames)
        indices.append(frame.index);
    return indices;
}

// How far the loop moved from `from` to `to`, going forwards.
qreal forwards(qreal from, qreal to)
{
    // Adding 1 before the remainder keeps a step over the loop's end positive: from 0.9 to 0.1
    // gives fmod(0.2, 1.0) = 0.2, not -0.8. Both arguments have to lie between 0 and 1.
    return std::fmod(to - from + 1.0, 1.0);
}

bool near(qreal a, qreal b, qreal tolerance = 0.001)
{
    return std::abs(a - b) <= tolerance;
}

} // namespace

/// The sign-in background: where its cards stand, what they look like and when they move.
class LoginProductivityBackgroundTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cardsOfAFrame_data();
    void cardsOfAFrame();
    void cardGeometry();
    void canvasWithoutArea();
    void cardColours_data();
    void cardColours();
    void runningRule_data();
    void runningRule();
    void stillWhenAnimationsAreOffAtOpening();
    void backgroundFreezesAndResumesWhereItStopped();
    void loopLength();
};

void LoginProductivityBackgroundTest::cardsOfAFrame_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<qreal>("t");
    QTest::addColumn<QList<int>>("drawn");
    QTest::newRow("start of the loop") << QSizeF(400, 800) << 0.0 << QList<int>{0, 1, 2, 3, 4, 5, 6};
    // Card 5 has left above the top edge, card 6 not yet come in.
    QTest::newRow("card 5 faded out") << QSizeF(400, 800) << 0.1348 << QList<int>{0, 1, 2, 3, 4, 6};
    // Here card 3 is the missing one, so positions from 3 on no longer equal card numbers.
    QTest::newRow("half way") << QSizeF(400, 800) << 0.5 << QList<int>{0, 1, 2, 4, 5, 6};
    QTest::newRow("wide canvas") << QSizeF(1280, 720) << 0.25 << QList<int>{0, 1, 2, 3, 4, 5, 6};
}

void LoginProductivityBackgroundTest::cardsOfAFrame()
{
    QFETCH(QSizeF, size);
    QFETCH(qreal, t);
    QFETCH(QList<int>, drawn);
    QCOMPARE(drawnCards(backgroundCardFrames(size, t)), drawn);
}

void LoginProductivityBackgroundTest::cardGeometry()
{
    // Narrow canvas: the width follows 0.42 of the canvas.
    const std::vector<BackgroundCardFrame> narrow = backgroundCardFrames(QSizeF(400, 800), 0.0);
    const BackgroundCardFrame &first = narrow.front();
    QVERIFY(near(first.origin.x(), 56.0));   // 0.14 of 400 plus a sway of sin(0)
    QVERIFY(near(first.origin.y(), 843.84)); // below the bottom edge
    // 0.42 of 400 is 168, and this card's scale of 0.92 makes 154.56; the height is 0.62 of that
    // width.
    QVERIFY(near(first.width, 154.56));
    QVERIFY(near(first.height, 95.8272));
    QVERIFY(near(first.tilt, -0.16));
    QVERIFY(near(first.opacity, 0.011188, 0.00001));
    const BackgroundCardFrame &fourth = narrow[3];
    QVERIFY(near(fourth.origin.x(), 281.411)); // 0.70 of 400 plus 10·sin(3)
    QVERIFY(near(fourth.opacity, 0.063112, 0.00001));

    // Wide canvas: the width is capped at 180 before scaling.
    const std::vector<BackgroundCardFrame> wide = backgroundCardFrames(QSizeF(1280, 720), 0.25);
    QVERIFY(near(wide[1].origin.x(), 1055.003));
    QVERIFY(near(wide[1].origin.y(), 360.72));
    // 0.42 of 1280 would be 537.6, far over the cap; 155.34 is 0.863 of the capped 180.
    QVERIFY(near(wide[1].width, 155.34));

    // Progress 1 is the same picture as 0.
    const std::vector<BackgroundCardFrame> end = backgroundCardFrames(QSizeF(400, 800), 1.0);
    // The sizes have to agree before the loop indexes narrow by end's positions; a failed QCOMPARE
    // leaves the function.
    QCOMPARE(end.size(), narrow.size());
    for (size_t i = 0; i < end.size(); ++i) {
        QVERIFY(near(end[i].origin.x(), narrow[i].origin.x()));
        QVERIFY(near(end[i].origin.y(), narrow[i].origin.y()));
    }
}

void LoginProductivityBackgroundTest::canvasWithoutArea()
{
    QVERIFY(backgroundCardFrames(QSizeF(0, 800), 0.3).empty());
    QVERIFY(backgroundCardFrames(QSizeF(400, 0), 0.3).empty());
    QVERIFY(backgroundCardFrames(QSizeF(-5, 800), 0.3).empty());

    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintProductivityStack(painter, QSizeF(0, 10), 0.2, false);
    painter.end();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixel(x, y), qRgba(0, 0, 0, 0));
}

void LoginProductivityBackgroundTest::cardColours_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("ground");
    QTest::addColumn<QColor>("fill");
    QTest::newRow("light") << false << QColor(Qt::white) << QColor(0x1E, 0x5A, 0x85);
    QTest::newRow("dark") << true << QColor(Qt::black) << QColor(0x6E, 0xB7, 0xDE);
}

void LoginProductivityBackgroundTest::cardColours()
{
    QFETCH(bool, dark);
    QFETCH(QColor, ground);
    QFETCH(QColor, fill);
    // At this progress card 2 stands where it is brightest.
    const qreal t = 0.1348;
    // Copied out, because the vector it comes from is gone after this statement. Position 2 is
    // card 2 only while no lower card is left out, which the next line checks.
    const BackgroundCardFrame card = backgroundCardFrames(QSizeF(400, 800), t)[2];
    QCOMPARE(card.index, 2);

    QImage image(400, 800, QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    QPainter painter(&image);
    paintProductivityStack(painter, QSizeF(400, 800), t, dark);
    painter.end();

    // The card's middle holds only its fill, at the card's opacity over the ground.
    const QColor drawn = image.pixelColor(card.origin.toPoint());
    // Plain source-over mixing for one channel: at an opacity of 0.06, a red of 30 over white's
    // 255 gives 255 · 0.94 + 30 · 0.06 = 241.5. The checks below allow 2 steps for 8-bit rounding.
    const auto blend = [&](int groundValue, int fillValue) {
        return groundValue * (1 - card.opacity) + fillValue * card.opacity;
    };
    QVERIFY2(std::abs(drawn.red() - blend(ground.red(), fill.red())) <= 2, qPrintable(drawn.name()));
    QVERIFY2(std::abs(drawn.green() - blend(ground.green(), fill.green())) <= 2, qPrintable(drawn.name()));
    QVERIFY2(std::abs(drawn.blue() - blend(ground.blue(), fill.blue())) <= 2, qPrintable(drawn.name()));
    // Far from every card nothing is drawn.
    QCOMPARE(image.pixelColor(390, 100), ground);
}

void LoginProductivityBackgroundTest::runningRule_data()
{
    QTest::addColumn<bool>("animationsEnabled");
    QTest::addColumn<bool>("tickersEnabled");
    QTest::addColumn<bool>("resumed");
    QTest::addColumn<bool>("running");
    QTest::newRow("all allow") << true << true << true << true;
    // Each of the three switches is off alone once, which shows that every one of them can stop
    // the animation by itself.
    QTest::newRow("animations off") << false << true << true << false;
    QTest::newRow("covered by another page") << true << false << true << false;
    QTest::newRow("in the background") << true << true << false << false;
    QTest::newRow("nothing allows") << false << false << false << false;
}

void LoginProductivityBackgroundTest::runningRule()
{
    QFETCH(bool, animationsEnabled);
    QFETCH(bool, tickersEnabled);
    QFETCH(bool, resumed);
    QFETCH(bool, running);

    FakeAppLifecycle lifecycle;
    LoginBackgroundAnimation animation;
    animation.setLifecycle(&lifecycle);
    animation.componentComplete();
    // No switch has been touched yet, so this also pins the defaults: animations and tickers count
    // as enabled, and the fake starts resumed.
    QVERIFY(animation.running());

    animation.setAnimationsEnabled(animationsEnabled);
    animation.setTickersEnabled(tickersEnabled);
    lifecycle.setResumed(resumed);
    QCOMPARE(animation.running(), running);

    // Everything allowing again: it moves again.
    animation.setAnimationsEnabled(true);
    animation.setTickersEnabled(true);
    lifecycle.setResumed(true);
    QVERIFY(animation.running());
}

void LoginProductivityBackgroundTest::stillWhenAnimationsAreOffAtOpening()
{
    FakeAppLifecycle lifecycle;
    LoginBackgroundAnimation animation;
    animation.setLifecycle(&lifecycle);
    animation.setAnimationsEnabled(false);
    animation.componentComplete();
    QVERIFY(!animation.running());
    // Gives a wrongly started animation time to move; without the wait progress could still be 0
    // either way.
    QTest::qWait(100);
    QCOMPARE(animation.progress(), 0.0);
}

void LoginProductivityBackgroundTest::backgroundFreezesAndResumesWhereItStopped()
{
    FakeAppLifecycle lifecycle;
    LoginBackgroundAnimation animation;
    // A loop of one second instead of the default 26 makes a progress of 0.1 take about 100ms.
    animation.setSettings({1000ms});
    animation.setLifecycle(&lifecycle);
    animation.componentComplete();
    QTRY_VERIFY(animation.progress() > 0.1);

    lifecycle.setResumed(false);
    QVERIFY(!animation.running());
    const qreal stoppedAt = animation.progress();
    // 400ms is 0.4 of this loop. Had the animation counted the pause, it would come back at least
    // 0.4 ahead and fail the limit of 0.25 below, which leaves 250ms for a slow first step.
    QTest::qWait(400);
    QCOMPARE(animation.progress(), stoppedAt);

    // On return it goes on from where it stood, not from where the time would have taken it.
    lifecycle.setResumed(true);
    QVERIFY(animation.running());
    QTRY_VERIFY(animation.progress() != stoppedAt);
    QVERIFY2(forwards(stoppedAt, animation.progress()) < 0.25,
             qPrintable(QStringLiteral("%1 -> %2").arg(stoppedAt).arg(animation.progress())));
}

void LoginProductivityBackgroundTest::loopLength()
{
    QCOMPARE(LoginBackgroundAnimation::defaultSettings().loop, 26000ms);
}

QTEST_MAIN(LoginProductivityBackgroundTest)
#include "login_productivity_background_test.moc"
