#include "screen_kit_fixtures.h"

#include "core/theme/app_theme.h"
#include "tests/support/qml_warning_guard.h"

#include <QLocale>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)

/// Sets the engine up as the app does and hands the QML tests their fixtures.
class ScreenKitQuickTestSetup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QQuickStyle::setStyle(QStringLiteral("Material"));
        (void)iconFontFamily();
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // A Quick Test runs no QTest::qExec: its engines tell the guard themselves.
        test_support::guardQmlEngine(engine);
        // One registration serves every engine (one per test file).
        if (m_fixtures)
            return;
        m_fixtures = new ScreenKitFixtures(this);
        qmlRegisterSingletonInstance("Vantelia.Tests", 1, 0, "Fixtures", m_fixtures);
    }

private:
    ScreenKitFixtures *m_fixtures = nullptr;
};

QUICK_TEST_MAIN_WITH_SETUP(screen_kit, ScreenKitQuickTestSetup)

#include "screen_kit_quick_test.moc"
