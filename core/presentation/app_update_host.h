#pragma once

#include "core/services/app_update_service.h"
#include "core/services/platform/app_lifecycle.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <chrono>

/// How long an update notice without an action stays.
struct AppUpdateNoticeTiming
{
    std::chrono::milliseconds belowMinimumBuild{std::chrono::seconds(20)};
    std::chrono::milliseconds regular{std::chrono::seconds(10)};
};

/// Makes the lifecycle type known to QML, which hands it to the host.
struct AppLifecycleForeign
{
    Q_GADGET
    QML_FOREIGN(AppLifecycle)
    QML_ANONYMOUS
};

/// Wraps the navigator: draws its content unchanged, asks for an update check after the
/// first frame and whenever the app returns to the resumed state, and shows the notice
/// through `appMessengerKey`.
class AppUpdateHost : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    /// The app's lifecycle; a return to resumed asks for a check.
    Q_PROPERTY(AppLifecycle *lifecycle READ lifecycle WRITE setLifecycle NOTIFY lifecycleChanged)

public:
    explicit AppUpdateHost(QQuickItem *parent = nullptr);

    [[nodiscard]] AppLifecycle *lifecycle() const { return m_lifecycle; }
    void setLifecycle(AppLifecycle *lifecycle);
    /// The service asked; the process-wide one unless set.
    void setService(AppUpdateService *service) { m_service = service; }
    void setTiming(AppUpdateNoticeTiming timing) { m_timing = timing; }

    /// One check and, when due, the notice. While one runs a further request does nothing.
    [[nodiscard]] QCoro::Task<> checkForUpdate();
    /// The text of the notice for a check.
    [[nodiscard]] static QString noticeText(const AppUpdateCheck &check);

Q_SIGNALS:
    void lifecycleChanged();
    /// A check asked for by the host has ended (tests wait for it).
    void checkFinished();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void requestCheck();
    void resumedChanged(bool resumed);

    AppUpdateService *m_service = &AppUpdateService::instance();
    AppUpdateNoticeTiming m_timing;
    QPointer<AppLifecycle> m_lifecycle;
    QPointer<QQuickWindow> m_window;
    bool m_firstFrameSeen = false;
    bool m_wentToBackground = false;
    bool m_running = false;
};
