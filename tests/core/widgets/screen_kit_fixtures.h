#pragma once

#include "core/presentation/app_messenger.h"
#include "core/presentation/date_picker_model.h"
#include "core/presentation/modal_host.h"
#include "core/presentation/platform_feedback.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/time_picker_model.h"

#include <QObject>
#include <QUrl>

#include <memory>

/// A motion setting the test flips.
class FakeMotionSetting : public MotionSetting
{
    Q_OBJECT
public:
    [[nodiscard]] bool animationsDisabled() const override { return m_disabled; }
    void setDisabled(bool disabled)
    {
        m_disabled = disabled;
        Q_EMIT changed();
    }

private:
    bool m_disabled = false;
};

/// Counts the haptic taps asked for.
class CountingHaptics : public HapticFeedback
{
public:
    int taps = 0;
    void lightTap() override { ++taps; }
};

/// What the QML tests and the gallery need from C++: snapshots, the platform fakes, a sheet
/// and a dialog host with awaited results, and a refresher whose reload the test ends.
class ScreenKitFixtures : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int taps READ taps NOTIFY changed)
    Q_PROPERTY(SheetHost *sheets READ sheets CONSTANT)
    Q_PROPERTY(DialogHost *dialogs READ dialogs CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)
    Q_PROPERTY(AppMessenger *messenger READ messenger CONSTANT)
    Q_PROPERTY(int reloads READ reloads NOTIFY changed)
    /// What the last awaited sheet or dialog ended with: "pending", "none" or the value's text.
    Q_PROPERTY(QString result READ result NOTIFY changed)

public:
    explicit ScreenKitFixtures(QObject *parent = nullptr);
    ~ScreenKitFixtures() override;

    Q_INVOKABLE AsyncSnapshot snapshot(bool waiting, bool hasValue, bool failed) const
    {
        return AsyncSnapshot{waiting, hasValue, failed, {}};
    }
    Q_INVOKABLE void setAnimationsDisabled(bool disabled) { m_motion.setDisabled(disabled); }

    Q_INVOKABLE void pickDate(int year, int month, int day);
    Q_INVOKABLE void pickTime(int hour, int minute);
    /// Opens the QML component at `source` as a sheet whose result is awaited.
    Q_INVOKABLE void openSheet(const QUrl &source, bool dismissible);
    /// Ends the reload that a pull started.
    Q_INVOKABLE void finishReload();
    Q_INVOKABLE void closeAll();

    [[nodiscard]] int taps() const { return m_haptics->taps; }
    [[nodiscard]] SheetHost *sheets() { return &m_sheets; }
    [[nodiscard]] DialogHost *dialogs() { return &m_dialogs; }
    [[nodiscard]] PullToRefresh *refresher() { return m_refresher; }
    [[nodiscard]] AppMessenger *messenger() { return &m_messenger; }
    [[nodiscard]] int reloads() const { return m_reloads; }
    [[nodiscard]] QString result() const { return m_result; }

    /// Called by the haptics fake: QML hears of each tap.
    void tapped() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
    void reloadFinished();

private:
    QCoro::Task<> awaitDate(QCoro::Task<std::optional<QDate>> task);
    QCoro::Task<> awaitTime(QCoro::Task<std::optional<QTime>> task);
    QCoro::Task<> awaitSheet(QCoro::Task<std::optional<QVariant>> task);
    QCoro::Task<> reload();
    void setResult(const QString &result);

    FakeMotionSetting m_motion;
    std::shared_ptr<CountingHaptics> m_haptics;
    SheetHost m_sheets;
    DialogHost m_dialogs;
    AppMessenger m_messenger;
    PullToRefresh *m_refresher;
    int m_reloads = 0;
    QString m_result = QStringLiteral("pending");
};
