#pragma once

#include "core/services/platform/app_lifecycle.h"
#include "core/services/platform/camera_image_picker.h"
#include "core/services/platform/file_picker.h"
#include "core/services/platform/package_info.h"
#include "core/services/platform/share.h"
#include "core/services/platform/system_theme.h"
#include "core/services/platform/url_launcher.h"

#include <QList>
#include <QTemporaryDir>

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <optional>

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

/// Records what a screen shared. Files are written for real, into a folder of the test's own,
/// so a test can read what would have been shared; `failShare` and `failWrite` make the calls
/// fail with that text.
class RecordingShare : public Share
{
public:
    struct SharedFiles
    {
        QStringList paths;
        ShareMessage message;
    };

    QList<ShareMessage> texts;
    QList<SharedFiles> files;
    /// The paths `writeFile` wrote, in order.
    QStringList written;
    ShareOutcome outcome = ShareOutcome::presented;
    std::optional<QString> failShare;
    std::optional<QString> failWrite;

    [[nodiscard]] QString folder() const { return m_folder.path(); }

    [[nodiscard]] QCoro::Task<ShareOutcome> shareText(ShareMessage message) override
    {
        if (failShare)
            throw ShareException(*failShare);
        texts.append(std::move(message));
        co_return ShareOutcome(outcome);
    }
    [[nodiscard]] QCoro::Task<> shareFiles(QStringList paths, ShareMessage message) override
    {
        if (failShare)
            throw ShareException(*failShare);
        files.append({std::move(paths), std::move(message)});
        co_return;
    }
    [[nodiscard]] QCoro::Task<QString> writeFile(QString fileName, QByteArray bytes) override
    {
        if (failWrite)
            throw ShareException(*failWrite);
        const QString path = PrivateTempFolder::writeAtomically(m_folder.path(), fileName, bytes);
        if (path.isEmpty())
            throw ShareException(ShareException::writeFailedText());
        written.append(path);
        co_return path;
    }

private:
    QTemporaryDir m_folder;
};

/// A file picker that answers what the test queued, in order, and records what it was asked.
/// An empty answer, or none left, is a cancelled picker. With a `delay` the user takes that
/// long to choose.
class ScriptedFilePicker : public FilePicker
{
public:
    QList<FilePickerOptions> requests;
    QList<QStringList> answers;
    std::chrono::milliseconds delay{0};

    [[nodiscard]] QCoro::Task<QStringList> pickFiles(FilePickerOptions options) override
    {
        requests.append(std::move(options));
        if (delay.count() > 0)
            co_await QCoro::sleepFor(delay);
        co_return answers.isEmpty() ? QStringList() : answers.takeFirst();
    }
};

/// A camera that gives the photo file the test names (nothing: cancelled) or, when
/// `unavailable`, the failure of a device without a camera; it records what it was asked.
class ScriptedCameraImagePicker : public CameraImagePicker
{
public:
    QList<CameraCaptureOptions> requests;
    std::optional<QString> photo;
    bool unavailable = false;

    [[nodiscard]] QCoro::Task<std::optional<QString>> takePhoto(CameraCaptureOptions options) override
    {
        requests.append(options);
        if (unavailable)
            throw CameraUnavailableException();
        co_return std::optional<QString>(photo);
    }
};

} // namespace test_support
