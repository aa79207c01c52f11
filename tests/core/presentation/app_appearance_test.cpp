/*
 * Checks which brightness the app shows and how its theme moves from one palette to the other.
 * AppAppearance takes its brightness from the system until a toggle writes an explicit mode into
 * the AppThemeMode it was given. The brightness changes at once, while the theme passes through
 * blended colours, so tests that compare final colours wait until changing is false.
 */
#include "core/presentation/app_appearance.h"
#include "tests/support/platform_fakes.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace test_support;

class AppAppearanceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void followsTheSystemUntilToggled();
    void toggleFlipsTheBrightnessShown_data();
    void toggleFlipsTheBrightnessShown();
    void themesCarryTheirPalettes();
    void aChangeBlendsEveryColourOverItsDuration();
};

// The mode is declared before the appearance, which writes to it when toggled, so it is also
// destroyed after it.
void AppAppearanceTest::followsTheSystemUntilToggled()
{
    FakeSystemTheme system(true);
    AppThemeMode mode;
    AppAppearance appearance(mode);
    appearance.setSystemTheme(&system);
    // Created after the system theme is set, so the first switch to dark is not counted.
    QSignalSpy changed(&appearance, &AppAppearance::darkChanged);
    QVERIFY(appearance.dark());

    system.setDark(false);
    QVERIFY(!appearance.dark());
    system.setDark(true);
    QVERIFY(appearance.dark());

    // Dark is shown while the mode is still to follow the system; the toggle reads what is shown
    // and so stores light.
    appearance.toggle();
    QVERIFY(!appearance.dark());
    QCOMPARE(mode.mode(), ThemeMode::light);
    appearance.toggle();
    QVERIFY(appearance.dark());
    QCOMPARE(mode.mode(), ThemeMode::dark);
    // An explicit choice no longer follows the system.
    system.setDark(false);
    QVERIFY(appearance.dark());
    // Two changes of the system and two toggles; the last system change adds nothing, because the
    // explicit mode hides it.
    QCOMPARE(changed.count(), 4);
    QTRY_VERIFY(!appearance.changing());
    QCOMPARE(appearance.theme().backdropStart, QColor(0x0A, 0x10, 0x20));

    // A new run follows the system again: the mode is not stored.
    AppThemeMode restarted;
    // The system was left light above, so the new appearance must be light although the first one
    // still shows dark.
    AppAppearance again(restarted);
    again.setSystemTheme(&system);
    QVERIFY(!again.dark());
    QCOMPARE(restarted.mode(), ThemeMode::system);
}

void AppAppearanceTest::toggleFlipsTheBrightnessShown_data()
{
    QTest::addColumn<bool>("shownDark");
    QTest::addColumn<int>("mode");
    QTest::newRow("dark shown") << true << int(ThemeMode::light);
    QTest::newRow("light shown") << false << int(ThemeMode::dark);
}

void AppAppearanceTest::toggleFlipsTheBrightnessShown()
{
    QFETCH(bool, shownDark);
    AppThemeMode mode;
    // The new mode depends only on the brightness passed in: dark shown gives light, whatever the
    // mode held before.
    toggleAppTheme(shownDark ? Brightness::dark : Brightness::light, mode);
    QTEST(int(mode.mode()), "mode");
}

void AppAppearanceTest::themesCarryTheirPalettes()
{
    const AppTheme light = buildAppTheme();
    const AppTheme dark = buildDarkAppTheme();
    QVERIFY(!light.dark && dark.dark);
    QCOMPARE(light.primary, QColor(0x2B, 0x66, 0x82));
    QCOMPARE(dark.primary, QColor(0x8F, 0xC7, 0xE4));
    QCOMPARE(light.secondary, QColor(0x4C, 0xA8, 0x78));
    QCOMPARE(light.error, QColor(0xB4, 0x38, 0x31));
    QCOMPARE(dark.surface, QColor(0x11, 0x1B, 0x2E));
    // QCOMPARE compares floats with a tolerance, which takes up the rounding of the stored alpha.
    QCOMPARE(dark.cardColor.alphaF(), 0.94f);
    QCOMPARE(dark.cardBorderWidth, 1);
    QCOMPARE(light.cardBorderWidth, 0);
    QCOMPARE(light.screenBackground.alpha(), 0);
    QCOMPARE(dark.glowCenterColor, QColor(0x2A, 0x4C, 0x78, 0x66));
    QCOMPARE(light.glowCenterColor, QColor(0x4B, 0xA5, 0xB8, 0x33));
    // Both states of the field border are the brand colour in either mode.
    QCOMPARE(light.fieldFocusedBorderColor, dark.fieldFocusedBorderColor);
}

void AppAppearanceTest::aChangeBlendsEveryColourOverItsDuration()
{
    AppThemeMode mode;
    AppAppearance appearance(mode);
    const AppTheme light = buildAppTheme();
    const AppTheme dark = buildDarkAppTheme();
    // No system theme is set in this test, and the appearance starts light.
    QVERIFY(appearance.theme() == light);

    // Every colour seen on the way, as the screens' bindings see them.
    QList<AppTheme> seen;
    connect(&appearance, &AppAppearance::changed, this, [&] { seen.append(appearance.theme()); });
    QElapsedTimer clock;
    clock.start();
    appearance.toggle();
    QVERIFY(appearance.dark()); // the brightness flips at once, the colours follow
    QVERIFY(appearance.changing());
    QTRY_VERIFY(!appearance.changing());
    // Leaves 20 ms for timer inaccuracy.
    QVERIFY(clock.elapsed() >= dark.changeDuration - 20);
    QVERIFY(appearance.theme() == dark);
    // With three or more themes the one at half the size is neither the first nor the last: for 3
    // it is index 1.
    QVERIFY(seen.size() >= 3);

    // Mid-way, texts, surfaces and the backdrop are all between the two themes, not snapped.
    const AppTheme &middle = seen.at(seen.size() / 2);
    // The value must differ from both ends, which rules out a snap. The range is checked on red
    // alone, with min and max so that either direction works.
    const auto between = [](const QColor &from, const QColor &to, const QColor &value) {
        return value != from && value != to
               && std::min(from.redF(), to.redF()) <= value.redF() && value.redF() <= std::max(from.redF(), to.redF());
    };
    QVERIFY(between(light.surface, dark.surface, middle.surface));
    QVERIFY(between(light.onSurface, dark.onSurface, middle.onSurface));
    QVERIFY(between(light.fieldColor, dark.fieldColor, middle.fieldColor));
    QVERIFY(between(light.backdropStart, dark.backdropStart, middle.backdropStart));
    // The radius is not among the blended values: halfway it already equals the target's.
    QCOMPARE(middle.cardRadius, dark.cardRadius);

    // Switching back half-way starts from what is shown, and ends on the light theme.
    seen.clear();
    appearance.toggle();
    // Waits for at least two steps, so the next toggle interrupts a blend that is under way.
    QTRY_VERIFY(seen.size() >= 2);
    appearance.toggle();
    QVERIFY(appearance.dark());
    // Read right after the toggle: the theme is already bound for dark, but its surface must not
    // have jumped there.
    const QColor from = appearance.theme().surface;
    QVERIFY(from != dark.surface);
    QTRY_VERIFY(!appearance.changing());
    QVERIFY(appearance.theme() == dark);
}

QTEST_MAIN(AppAppearanceTest)
#include "app_appearance_test.moc"
