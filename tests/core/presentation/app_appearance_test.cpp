#include "core/presentation/app_appearance.h"
#include "tests/support/platform_fakes.h"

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
};

void AppAppearanceTest::followsTheSystemUntilToggled()
{
    FakeSystemTheme system(true);
    AppThemeMode mode;
    AppAppearance appearance(mode);
    appearance.setSystemTheme(&system);
    QSignalSpy changed(&appearance, &AppAppearance::changed);
    QVERIFY(appearance.dark());

    system.setDark(false);
    QVERIFY(!appearance.dark());
    system.setDark(true);
    QVERIFY(appearance.dark());

    appearance.toggle();
    QVERIFY(!appearance.dark());
    QCOMPARE(mode.mode(), ThemeMode::light);
    appearance.toggle();
    QVERIFY(appearance.dark());
    QCOMPARE(mode.mode(), ThemeMode::dark);
    // An explicit choice no longer follows the system.
    system.setDark(false);
    QVERIFY(appearance.dark());
    QCOMPARE(changed.count(), 4);
    QCOMPARE(appearance.theme().backdropStart, QColor(0x0A, 0x10, 0x20));

    // A new run follows the system again: the mode is not stored.
    AppThemeMode restarted;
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
    QCOMPARE(dark.cardColor.alphaF(), 0.94f);
    QCOMPARE(dark.cardBorderWidth, 1);
    QCOMPARE(light.cardBorderWidth, 0);
    QCOMPARE(light.screenBackground.alpha(), 0);
    QCOMPARE(dark.glowCenterColor, QColor(0x2A, 0x4C, 0x78, 0x66));
    QCOMPARE(light.glowCenterColor, QColor(0x4B, 0xA5, 0xB8, 0x33));
    // Both states of the field border are the brand colour in either mode.
    QCOMPARE(light.fieldFocusedBorderColor, dark.fieldFocusedBorderColor);
}

QTEST_MAIN(AppAppearanceTest)
#include "app_appearance_test.moc"
