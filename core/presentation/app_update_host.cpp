#include "app_update_host.h"

#include "app_messenger.h"

#include <QQuickWindow>
#include <QTimer>

AppUpdateHost::AppUpdateHost(QQuickItem *parent) : QQuickItem(parent) {}

void AppUpdateHost::setLifecycle(AppLifecycle *lifecycle)
{
    if (lifecycle == m_lifecycle)
        return;
    if (m_lifecycle)
        disconnect(m_lifecycle, nullptr, this, nullptr);
    m_lifecycle = lifecycle;
    m_wentToBackground = false;
    if (m_lifecycle)
        connect(m_lifecycle, &AppLifecycle::resumedChanged, this, &AppUpdateHost::resumedChanged);
    Q_EMIT lifecycleChanged();
}

void AppUpdateHost::resumedChanged(bool resumed)
{
    // Only a return counts: becoming active right after start is no return.
    if (!resumed) {
        m_wentToBackground = true;
        return;
    }
    if (m_wentToBackground)
        requestCheck();
}

void AppUpdateHost::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange || m_firstFrameSeen || value.window == nullptr || value.window == m_window)
        return;
    m_window = value.window;
    // frameSwapped may come from the render thread; the check belongs on the UI thread.
    connect(
        m_window, &QQuickWindow::frameSwapped, this,
        [this] {
            if (m_firstFrameSeen)
                return;
            m_firstFrameSeen = true;
            // After whatever else waited for that frame: the check's first steps (the TLS
            // set-up among them) are no part of it.
            QTimer::singleShot(0, this, &AppUpdateHost::requestCheck);
        },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void AppUpdateHost::requestCheck()
{
    static_cast<void>(checkForUpdate()); // runs on by itself and catches its own failures
}

QString AppUpdateHost::noticeText(const AppUpdateCheck &check)
{
    if (check.manifest.message && !check.manifest.message->trimmed().isEmpty())
        return *check.manifest.message;
    return QStringLiteral("Hay una nueva versión de Vantelia (") + check.release.version +
           QStringLiteral(").");
}

QCoro::Task<> AppUpdateHost::checkForUpdate()
{
    if (m_running || m_service == nullptr)
        co_return;
    m_running = true;
    QPointer<AppUpdateHost> self(this);
    AppUpdateService *service = m_service;
    try {
        const std::optional<AppUpdateCheck> check = co_await service->check();
        if (self && check) {
            const bool due = co_await service->shouldNotify(*check);
            AppMessenger *messenger = appMessengerKey().currentMessenger();
            if (self && due && messenger != nullptr) {
                messenger->hideCurrentSnackBar();
                SnackBar notice;
                notice.text = noticeText(*check);
                notice.outlivesSession = true;
                // An address that would not be opened is not offered.
                if (AppUpdateService::canOpen(check->release)) {
                    notice.actionLabel = QStringLiteral("Actualizar");
                    notice.onAction = [service, opened = *check] { service->openUpdate(opened); };
                    notice.duration = std::nullopt;
                } else {
                    notice.duration = check->currentBuild < check->release.minimumBuild
                                          ? m_timing.belowMinimumBuild
                                          : m_timing.regular;
                }
                messenger->showSnackBar(std::move(notice));
                co_await service->markNotified(check->release.build);
            }
        }
    } catch (...) {
        // A failed notice ends this attempt; the next request tries again.
    }
    if (!self)
        co_return;
    m_running = false;
    Q_EMIT checkFinished();
}
