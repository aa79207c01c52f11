/*
 * Types and clicks through the PIN unlock and set-up pages in a real window, and checks how the
 * animated sign-in background moves, lets presses through and is painted. One window, one secure
 * storage and one fixed clock serve the whole run, and the right PIN is stored once before the
 * first test. A page test makes a screen, gives it to show(), which takes ownership and loads the
 * page, then sends keys to the focused field and waits for the screen's tasks to settle. The
 * background tests use the item already lying hidden in that window, or a window of their own
 * where its state must be known exactly. The theme and motion fakes are reached through
 * singletons, so cleanup() puts them back after a test.
 */
#include "core/presentation/app_appearance.h"
#include "core/presentation/platform_feedback.h"
#include "features/auth/app_lock_screen.h"
#include "features/auth/app_lock_setup_screen.h"
#include "features/auth/login_background_animation.h"
#include "features/auth/productivity_stack_painter.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/memory_secure_storage.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/ui_input.h"
#include "tests/support/sync_wait.h"

#include <QLocale>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Static QML plugins have to be imported by name, or the engine would not find the modules the
// scenes import.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_AuthPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

const QString destination = QStringLiteral("dest-1");
// Stored for the destination in initTestCase(). The wrong PINs typed in the tests must differ from
// it.
const QString rightPin = QStringLiteral("246810");

// QTest types whole texts into widgets only.
void typeText(QWindow *window, const QString &text)
{
    // The keys go to the window and so to whichever item has the focus; callers make sure of that
    // first. A character outside Latin-1 would become 0, so this suits plain digits.
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// The screens as the app shows them: over the backdrop, in the theme shown. Below the
// background lies a mouse area that tells whether a press reached through it.
const char scene[] = R"(
    property int pressesBelow: 0
    property bool backgroundIgnoredByAccessibility: background.Accessible.ignored

    AppBackdrop {
        anchors.fill: parent
        MouseArea { anchors.fill: parent; onPressed: window.pressesBelow++ }
        LoginProductivityBackground {
            id: background
            objectName: "background"
            anchors.fill: parent
            visible: false
        }
        Loader { id: loader; objectName: "loader"; anchors.fill: parent }
    }

    function show(source, model) { loader.setSource(source, { "model": model }) }
    function clear() { loader.source = "" }
)";

class FixedHourFormat : public HourFormatSetting
{
public:
    // A constant answer, so the hour format does not depend on the machine that runs the test.
    [[nodiscard]] bool use24HourFormat() const override { return true; }
};

/// A motion setting the test flips.
class FakeMotionSetting : public MotionSetting
{
    Q_OBJECT
public:
    [[nodiscard]] bool animationsDisabled() const override { return m_disabled; }
    void setDisabled(bool disabled)
    {
        m_disabled = disabled;
        // Sent even when the value stays the same, so cleanup() may set it again without harm.
        Q_EMIT changed();
    }

private:
    bool m_disabled = false;
};

} // namespace

/// The PIN screens and the sign-in background as the toolkit draws them: typing, the states
/// the pages show, the background's input and motion rules, and pictures of each.
class PinScreensUiTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void unlockPageTypesAndChecks();
    void unlockPageShowsBusy();
    void setupPageTypesTwice();
    void backgroundTakesNoInput();
    void backgroundMotion();
    void backgroundMatchesItsPainting();
    void backgroundPictures();

private:
    // Searches the shared window's object tree, not the windows that two of the background tests
    // make for themselves.
    QQuickItem *find(const char *name) const
    {
        return m_window->findChild<QQuickItem *>(QLatin1String(name));
    }
    // For names that occur more than once: on the set-up page both PIN fields have an "input" and
    // an "errorText", so the search has to start at the right field.
    static QQuickItem *inside(QQuickItem *parent, const char *name)
    {
        return parent->findChild<QQuickItem *>(QLatin1String(name));
    }
    [[nodiscard]] bool show(const QUrl &source, QObject *model);
    [[nodiscard]] bool shoot(const QString &name);
    void setDark(bool dark) { m_system.setDark(dark); }
    // Each call builds a new context around the same storage and clock. The PIN stored in
    // initTestCase() is therefore the one the screens check, with the same lock settings on both
    // sides.
    AppLockScreenContext context() const
    {
        AppLockSettings lock;
        lock.hashPasses = 3;
        return {m_storage, m_clock, lock, std::make_shared<FixedHourFormat>(),
                QTimeZone(QByteArrayLiteral("UTC"))};
    }

    FakeSystemTheme m_system{false};
    FakeMotionSetting m_motion;
    std::shared_ptr<MemorySecureStorage> m_storage = std::make_shared<MemorySecureStorage>();
    // Stands at a fixed moment, and the context adds UTC and the 24-hour format, so a time worked
    // out from it is the same on each run.
    std::shared_ptr<FixedClock> m_clock = std::make_shared<FixedClock>(
        QDateTime::fromString(QStringLiteral("2024-03-10T13:59:30Z"), Qt::ISODate));
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QObject> m_model;
};

void PinScreensUiTest::initTestCase()
{
    // Set before the window is made, because the default applies to locale objects created
    // afterwards. The Spanish texts expected below thus do not depend on the machine's own
    // language.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    prepareToolkit(m_engine);
    AppAppearance::instance().setSystemTheme(&m_system);
    PlatformFeedback::instance().setMotionSetting(&m_motion);

    // The store is a local object; what lasts is the PIN it writes to m_storage, which later
    // contexts share.
    const AppLockStore store(m_storage, m_clock, context().lock);
    syncWait(store.configure(destination, rightPin));

    // The extra import lets the scene name LoginProductivityBackground. The scene keeps that item
    // hidden, so the page tests are not drawn over it.
    m_window =
        createWindow(m_engine, themedWindowQml(QSize(420, 760), scene, "import Vantelia.Auth\n"), QUrl());
    QVERIFY(m_window);
}

void PinScreensUiTest::cleanupTestCase()
{
    // The window goes before the model its page may be bound to, and before the singletons lose
    // the theme and motion settings its items follow.
    m_window.reset();
    m_model.reset();
    PlatformFeedback::instance().setMotionSetting(nullptr);
    AppAppearance::instance().setSystemTheme(nullptr);
}

void PinScreensUiTest::cleanup()
{
    // Runs after a failed test as well, so whatever a test changed on the shared storage, theme,
    // motion setting or background is undone here and not at the end of the test.
    QMetaObject::invokeMethod(m_window.get(), "clear");
    m_model.reset();
    m_storage->delay = 0ms;
    setDark(false);
    m_motion.setDisabled(false);
    find("background")->setVisible(false);
}

// Takes ownership of the model, which the tests create with new; they may use their own pointer to
// it until cleanup(). Returns false if the page is not ready before the wait runs out, which is
// also how a page that fails to load shows up.
bool PinScreensUiTest::show(const QUrl &source, QObject *model)
{
    m_model.reset(model);
    QMetaObject::invokeMethod(m_window.get(), "show", Q_ARG(QVariant, source),
                              Q_ARG(QVariant, QVariant::fromValue(model)));
    auto *loader = find("loader");
    return QTest::qWaitFor([loader] { return loader->property("status").toInt() == 1; }); // Loader.Ready
}

bool PinScreensUiTest::shoot(const QString &name)
{
    // A theme switch is animated over 200 ms.
    return saveScreenshot(grabAfter(m_window.get(), 350ms), QStringLiteral(VANTELIA_SCREENSHOT_DIR), name);
}

void PinScreensUiTest::unlockPageTypesAndChecks()
{
    // The callback keeps a reference to this local while the screen lives on until cleanup(), so
    // the test waits for each check to settle before it ends.
    int unlocked = 0;
    auto *screen = new AppLockScreen(
        destination,
        [&unlocked]() -> QCoro::Task<> {
            ++unlocked;
            co_return;
        },
        context());
    QVERIFY(show(AppLockScreen::pageSource(), screen));
    QQuickItem *field = find("pinField");
    QQuickItem *input = inside(field, "input");
    QQuickItem *button = find("unlockButton");
    QTRY_VERIFY(input->hasActiveFocus()); // focused when the screen opens
    QCOMPARE(button->property("text").toString(), QStringLiteral("Desbloquear"));

    // At most six characters, shown as dots, counted under the field.
    typeText(m_window.get(), QStringLiteral("1357913"));
    // Seven digits were typed, and the seventh, the second 3, was dropped.
    QCOMPARE(input->property("text").toString(), QStringLiteral("135791"));
    // Compared with a fixed bullet character, so the platform's own password mask must not be
    // used.
    QCOMPARE(input->property("displayText").toString(), QString(6, QChar(0x2022)));
    QCOMPARE(inside(field, "counter")->property("text").toString(), QStringLiteral("6/6"));
    QVERIFY(!inside(field, "errorText")->isVisible());

    // The keyboard's submit action checks it; the wrong PIN stays in the field.
    QSignalSpy finished(screen->tasks(), &ScreenTasks::settled);
    // The spy is attached before the key press so that the signal cannot be missed. It counts on
    // through the test, which is why the second check below waits for 2.
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_COMPARE(finished.count(), 1);
    QQuickItem *error = inside(field, "errorText");
    QTRY_VERIFY(error->isVisible());
    QCOMPARE(error->property("text").toString(), QStringLiteral("PIN incorrecto."));
    QCOMPARE(input->property("text").toString(), QStringLiteral("135791"));
    QVERIFY(shoot(QStringLiteral("pin_unlock_wrong_light")));

    // The right PIN through the button.
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A has selected the wrong PIN, so the first digit replaces it. Without the selection the
    // field would be full at six characters and take none of these.
    typeText(m_window.get(), rightPin);
    QCOMPARE(input->property("text").toString(), rightPin);
    UI_VERIFY(clickItemAt(m_window.get(), button, QPointF(20, 20)));
    QTRY_COMPARE(finished.count(), 2);
    // Exactly one call: the wrong PIN before it settled without unlocking.
    QCOMPARE(unlocked, 1);
    QVERIFY(!error->isVisible());
}

void PinScreensUiTest::unlockPageShowsBusy()
{
    setDark(true);
    // No unlock action is given, because the PIN typed here is wrong and none should run.
    auto *screen = new AppLockScreen(destination, {}, context());
    QVERIFY(show(AppLockScreen::pageSource(), screen));
    QQuickItem *button = find("unlockButton");
    QTRY_VERIFY(inside(find("pinField"), "input")->hasActiveFocus());
    typeText(m_window.get(), QStringLiteral("000000"));
    // Set once the page is open and the PIN typed, so only the check itself meets slow storage.
    // The delay keeps the busy state up long enough to be seen.
    m_storage->delay = 300ms;
    QSignalSpy finished(screen->tasks(), &ScreenTasks::settled);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_COMPARE(button->property("text").toString(), QStringLiteral("Comprobando…"));
    QVERIFY(!button->isEnabled());
    QVERIFY(shoot(QStringLiteral("pin_unlock_busy_dark")));
    QTRY_COMPARE(finished.count(), 1);
    // Read without a retry, so the button has to be back to normal by the time the tasks report
    // that they have settled.
    QCOMPARE(button->property("text").toString(), QStringLiteral("Desbloquear"));
    QVERIFY(button->isEnabled());
    m_storage->delay = 0ms;
    QVERIFY(shoot(QStringLiteral("pin_unlock_wrong_dark")));
}

void PinScreensUiTest::setupPageTypesTwice()
{
    // Collects what the screen passes on to be saved; it must stay empty as long as the two PINs
    // differ.
    QStringList received;
    auto *screen = new AppLockSetupScreen([&received](QString pin) -> QCoro::Task<> {
        received.append(pin);
        co_return;
    });
    QVERIFY(show(AppLockSetupScreen::pageSource(), screen));
    QQuickItem *first = inside(find("pinField"), "input");
    QQuickItem *second = inside(find("repeatedPinField"), "input");
    QVERIFY(!first->hasActiveFocus()); // not focused when the screen opens
    QVERIFY(!inside(find("pinField"), "counter")->isVisible());

    UI_VERIFY(clickItemAt(m_window.get(), first, QPointF(30, 30)));
    QTRY_VERIFY(first->hasActiveFocus());
    typeText(m_window.get(), QStringLiteral("123456"));
    // The first field has no submit action.
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    // The second field is still empty, so a submit could not have gone through; the empty error
    // tells that none was tried.
    QCOMPARE(screen->error(), QString());
    UI_VERIFY(clickItemAt(m_window.get(), second, QPointF(30, 30)));
    QTRY_VERIFY(second->hasActiveFocus());
    typeText(m_window.get(), QStringLiteral("654321"));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QQuickItem *error = inside(find("repeatedPinField"), "errorText");
    QTRY_VERIFY(error->isVisible());
    QCOMPARE(error->property("text").toString(), QStringLiteral("Los PIN no coinciden."));
    // The mismatch was stopped in the screen and did not reach the callback.
    QVERIFY(received.isEmpty());
    QVERIFY(shoot(QStringLiteral("pin_setup_mismatch_light")));
    setDark(true);
    QVERIFY(shoot(QStringLiteral("pin_setup_mismatch_dark")));

    // The focus is still in the second field, so this replaces 654321 there with the 123456
    // already in the first.
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    typeText(m_window.get(), QStringLiteral("123456"));
    // Created only now, so the mismatched attempt is not counted and the save is the first signal
    // it sees.
    QSignalSpy finished(screen->tasks(), &ScreenTasks::settled);
    QQuickItem *button = find("saveButton");
    QCOMPARE(button->property("text").toString(), QStringLiteral("Guardar sesión protegida"));
    UI_VERIFY(clickItemAt(m_window.get(), button, QPointF(20, 20)));
    QTRY_COMPARE(finished.count(), 1);
    // The PIN is handed over once, although it was typed in two fields.
    QCOMPARE(received, QStringList{QStringLiteral("123456")});
}

void PinScreensUiTest::backgroundTakesNoInput()
{
    QQuickItem *background = find("background");
    background->setVisible(true);
    QVERIFY(m_window->property("backgroundIgnoredByAccessibility").toBool());
    // The counter belongs to the shared window and is not reset, so the test compares with the
    // value before the click.
    const int before = m_window->property("pressesBelow").toInt();
    // A point well inside the 420 by 760 window, covered by the background. Siblings declared
    // later lie on top, so the mouse area gets the press only if the background lets it pass.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(200, 400));
    QCOMPARE(m_window->property("pressesBelow").toInt(), before + 1);
}

void PinScreensUiTest::backgroundMotion()
{
    QQuickItem *background = find("background");
    auto *painter = qobject_cast<ProductivityStackPainter *>(inside(background, "productivityStack"));
    // Guards the calls below: the cast gives null if the item is not found or has another type.
    QVERIFY(painter);
    background->setVisible(true);
    QTRY_VERIFY(background->property("running").toBool());

    // Running: the canvas is repainted frame after frame.
    const int painted = painter->updateCount();
    // More than five further updates, so a repaint or two from the item becoming visible is not
    // taken for a running animation.
    QTRY_VERIFY(painter->updateCount() > painted + 5);

    // Moving the cards paints nothing: their pictures were painted once.
    const int textures = painter->texturePaintCount();
    UI_VERIFY(waitFrames(m_window.get(), 6));
    QCOMPARE(painter->texturePaintCount(), textures);

    // A theme switch changes the palette without restarting the loop.
    const qreal beforeSwitch = background->property("progress").toReal();
    setDark(true);
    QTRY_VERIFY(painter->dark());
    // One more painting, for the new palette. A count that grew with the frames would mean the
    // cards are painted again as they move.
    QTRY_COMPARE(painter->texturePaintCount(), textures + 1);
    QVERIFY(background->property("running").toBool());
    // A restarted loop would begin again from the start and give a smaller value.
    QVERIFY(background->property("progress").toReal() >= beforeSwitch);

    // Animations off: still where it was, and nothing is repainted.
    m_motion.setDisabled(true);
    // Checked at once, so the stop has to follow directly from the setting's change signal.
    QVERIFY(!background->property("running").toBool());
    const qreal stoppedAt = background->property("progress").toReal();
    UI_VERIFY(waitFrames(m_window.get(), 3)); // a paint asked for before the stop is done
    const int stillCount = painter->updateCount();
    UI_VERIFY(waitFrames(m_window.get(), 12));
    // Twelve frames pass without an update, where a running loop would have asked for several.
    QCOMPARE(painter->updateCount(), stillCount);
    QCOMPARE(background->property("progress").toReal(), stoppedAt);

    // Covered (hidden) it stays still even with animations on.
    background->setVisible(false);
    // Hidden first and allowed to move second, so here it is the hiding alone that holds the
    // animation back. Shown again, both conditions are met and it runs at once.
    m_motion.setDisabled(false);
    QVERIFY(!background->property("running").toBool());
    background->setVisible(true);
    QVERIFY(background->property("running").toBool());
}

// Compares two renderings of the same moment pixel by pixel: the item in a window of its own, and
// the painting routine drawing straight into an image. Both use the same size, white ground,
// progress of 0.1348 and light palette, so a difference has to come from the way the item draws.
void PinScreensUiTest::backgroundMatchesItsPainting()
{
    // The cards on screen are the cards the painting routine draws, on a plain ground.
    const std::unique_ptr<QQuickWindow> window = createWindow(m_engine, R"(
import QtQuick
import Vantelia.Auth
Window {
    width: 420; height: 760; visible: true; color: "white"
    ProductivityStackPainter { objectName: "stack"; anchors.fill: parent; progress: 0.1348 }
}
)",
                                                              QUrl());
    QVERIFY(window);
    UI_VERIFY(waitFrames(window.get(), 2)); // painted
    QImage shown = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    // Both images must have the same size, because the loop below reads them at the same
    // coordinates. A display scale other than 1 would make the grabbed picture larger and stop the
    // test here.
    QCOMPARE(shown.size(), QSize(420, 760));

    QImage expected(420, 760, QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter painter(&expected);
    paintProductivityStack(painter, QSizeF(420, 760), 0.1348, false);
    // Painting has to be finished before the pixels are read.
    painter.end();

    qint64 total = 0;
    int largest = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor a = shown.pixelColor(x, y);
            const QColor b = expected.pixelColor(x, y);
            // The largest of the three channel differences: for (10, 20, 30) against (12, 25, 29)
            // it is 5.
            const int difference = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                             std::abs(a.blue() - b.blue())});
            total += difference;
            largest = std::max(largest, difference);
        }
    }
    // Turned textures and directly painted paths smooth their edges a little differently.
    const double mean = double(total) / double(shown.width() * shown.height());
    // The mean catches a small deviation spread over the picture, the maximum a strong one in a
    // few pixels. With 319,200 pixels, the differences must add up to less than 63,840, and a
    // single pixel that is off by 17 fails even if all others match.
    QVERIFY2(mean < 0.2 && largest <= 16,
             qPrintable(QStringLiteral("mean %1, largest %2").arg(mean).arg(largest)));
}

void PinScreensUiTest::backgroundPictures()
{
    // Animations off: the cards stand at the start of the loop, so the pictures repeat.
    m_motion.setDisabled(true);
    // A new window is used because the shared one's background may have moved on in an earlier
    // test and keeps its progress when stopped. Here the setting is off before the item exists, so
    // it stays at 0.
    const std::unique_ptr<QQuickWindow> window = createWindow(m_engine, R"(
import QtQuick
import Vantelia.Auth
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
Window {
    width: 420; height: 760; visible: true
    color: AppAppearance.theme.background
    AppBackdrop {
        anchors.fill: parent
        LoginProductivityBackground { objectName: "background"; anchors.fill: parent }
    }
}
)",
                                                              QUrl());
    QVERIFY(window);
    QQuickItem *background = window->findChild<QQuickItem *>(QStringLiteral("background"));
    QVERIFY(!background->property("running").toBool());
    QCOMPARE(background->property("progress").toReal(), 0.0);

    // One window serves both pictures, so only the theme differs between them.
    for (const bool dark : {false, true}) {
        setDark(dark);
        const QImage picture = grabAfter(window.get(), 400ms); // the backdrop's colour change
        QVERIFY(saveScreenshot(picture, QStringLiteral(VANTELIA_SCREENSHOT_DIR),
                               dark ? QStringLiteral("login_background_dark")
                                    : QStringLiteral("login_background_light")));
    }
}

// The moc include that follows is needed for the two Q_OBJECT classes defined in this source file,
// the motion fake and the test.
QTEST_MAIN(PinScreensUiTest)
#include "pin_screens_ui_test.moc"
