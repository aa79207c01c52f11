#pragma once

#include "core/network/crm_api.h"
#include "core/presentation/app_appearance.h"
#include "tests/support/fake_crm.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/test_app_context.h"

#include <QDateTime>
#include <QLatin1Char>
#include <QObject>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>

namespace test_support {

/// What every screen's screenshot test sets up: the toolkit and a switchable system theme, the
/// fake CRM with a fresh tenant address per test, a `TestAppContext`, the window under test, and
/// the check that no QML warning was raised. A test class derives from it and calls the four
/// steps from its own initTestCase/init/cleanup/cleanupTestCase slots.
class ScreenScreenshotTest : public QObject
{
protected:
    void startCase()
    {
        using namespace std::chrono_literals;
        prepareToolkit(m_engine);
        AppAppearance::instance().setSystemTheme(&m_system);
        CrmApi::configure({FakeCrm::transport(), {2000ms, 2000ms}, 2ms});
        collectQmlWarnings();
    }

    /// `now`: the context's fixed clock, its own default when not given.
    void startTest(std::optional<QDateTime> now = std::nullopt)
    {
        clearQmlWarnings();
        m_fake.reset();
        m_base = m_fake.baseUrl() + QStringLiteral("/t%1").arg(++m_counter);
        m_fake.scopeTo(m_base);
        m_app = now ? std::make_unique<TestAppContext>(*now) : std::make_unique<TestAppContext>();
    }

    /// Closes what the test left open, drops the window and the context, back to light.
    void endTest()
    {
        m_app->sheets->closeAll();
        m_app->dialogs->closeAll();
        m_window.reset();
        m_app.reset();
        m_system.setDark(false);
        QVERIFY2(qmlWarnings().isEmpty(), qPrintable(qmlWarnings().join(QLatin1Char('\n'))));
    }

    static void endCase() { AppAppearance::instance().setSystemTheme(nullptr); }

    FakeCrm m_fake;
    FakeSystemTheme m_system{false};
    QQmlEngine m_engine;
    std::unique_ptr<TestAppContext> m_app;
    std::unique_ptr<QQuickWindow> m_window;
    QString m_base;
    int m_counter = 0; ///< the test's number, in its tenant address
};

} // namespace test_support
