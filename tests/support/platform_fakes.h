#pragma once

#include "core/services/platform/app_lifecycle.h"
#include "core/services/platform/package_info.h"
#include "core/services/platform/system_theme.h"
#include "core/services/platform/url_launcher.h"

#include <QList>

namespace test_support {

/// A lifecycle the test moves between resumed and background.
class FakeAppLifecycle : public AppLifecycle
{
    Q_OBJECT
public:
    [[nodiscard]] bool isResumed() const override { return m_resumed; }
    void setResumed(bool resumed)
    {
        if (resumed == m_resumed)
            return;
        m_resumed = resumed;
        Q_EMIT resumedChanged(resumed);
    }

private:
    bool m_resumed = true;
};

/// A system light/dark setting the test flips.
class FakeSystemTheme : public SystemTheme
{
    Q_OBJECT
public:
    explicit FakeSystemTheme(bool dark = false) : m_dark(dark) {}
    [[nodiscard]] bool prefersDark() const override { return m_dark; }
    void setDark(bool dark)
    {
        m_dark = dark;
        Q_EMIT changed();
    }

private:
    bool m_dark;
};

/// Records every address handed on to be opened; `succeed` says what opening answers.
class RecordingUrlLauncher : public UrlLauncher
{
public:
    QList<QUrl> opened;
    bool succeed = true;

protected:
    bool launch(const QUrl &url) override
    {
        opened.append(url);
        return succeed;
    }
};

/// Package information the test sets.
class FixedPackageInfo : public PackageInfo
{
public:
    explicit FixedPackageInfo(QString version = QStringLiteral("1.0.0"),
                              QString buildNumber = QStringLiteral("1"))
        : info{std::move(version), std::move(buildNumber)}
    {}
    [[nodiscard]] AppPackageInfo current() const override { return info; }

    AppPackageInfo info;
};

} // namespace test_support
