#pragma once

#include "home_connection_monitor.h"
#include "home_section_models.h"
#include "home_sections.h"

#include "core/models/session_data.h"
#include "core/presentation/app_context.h"
#include "core/presentation/screen_tasks.h"
#include "core/presentation/session_exit.h"
#include "core/services/mobile_presence_service.h"
#include "core/widgets/mutation_outbox_status.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <map>
#include <optional>
#include <vector>

/// The fixed durations of the home shell.
struct HomeScreenTiming
{
    /// Between two connection checks.
    std::chrono::milliseconds checkInterval{std::chrono::seconds(15)};
    /// Two back presses on the home section closer than this leave the app.
    std::chrono::milliseconds backWindow{std::chrono::seconds(2)};
    /// Between two presence beats.
    std::chrono::milliseconds presenceInterval{MobilePresenceService::defaultInterval};
};

/// View-model of `HomeScreen`, the root screen of a signed-in staff session: the sections
/// allowed by the session's capabilities and the server's modules, one shown at a time under
/// the app bar, with the drawer and the quick bar; the connection check every 15 seconds with
/// its offline mode; the back key at the root; and the exits to the sign-in screen on expiry
/// and sign-out. Every section shown once stays alive while the shell lives.
class HomeScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the start-up gate and the sign-in screen")
    /// The selected section's title, shown in the app bar.
    Q_PROPERTY(QString title READ title NOTIFY navigationChanged)
    /// The section key of the section shown.
    Q_PROPERTY(QString selectedSectionKey READ selectedSectionKey NOTIFY navigationChanged)
    /// The shown section is reached from the finance dashboard: "Volver a Finanzas" shows.
    Q_PROPERTY(bool showsFinanceBack READ showsFinanceBack NOTIFY navigationChanged)
    /// The drawer's sections below "Inicio" ("MÁS HERRAMIENTAS").
    Q_PROPERTY(HomeSectionListModel *drawerSections READ drawerSections CONSTANT)
    /// The home tile of the drawer (one row, none without a home section).
    Q_PROPERTY(HomeSectionListModel *homeSection READ homeSection CONSTANT)
    /// The quick bar's sections.
    Q_PROPERTY(HomeSectionListModel *quickSections READ quickSections CONSTANT)
    Q_PROPERTY(bool showsQuickBar READ showsQuickBar NOTIFY navigationChanged)
    /// The kept-alive section bodies.
    Q_PROPERTY(HomeSectionBodyListModel *bodies READ bodies CONSTANT)
    /// The navigation drawer is open.
    Q_PROPERTY(bool drawerOpen READ drawerOpen NOTIFY drawerOpenChanged)
    /// The drawer's "Sincronización" tile.
    Q_PROPERTY(MutationOutboxStatusModel *outboxStatus READ outboxStatus CONSTANT)

    /// Offline mode.
    Q_PROPERTY(bool offline READ offline NOTIFY connectionChanged)
    /// A connection check asked for by the user runs: the retry buttons spin and are disabled.
    Q_PROPERTY(bool checkingAnnounced READ checkingAnnounced NOTIFY connectionChanged)
    /// The app bar's connection button shows (offline, or an announced check runs).
    Q_PROPERTY(bool showsConnectionButton READ showsConnectionButton NOTIFY connectionChanged)
    Q_PROPERTY(QString connectionButtonTooltip READ connectionButtonTooltip NOTIFY connectionChanged)
    /// The connection card: its icon glyph, colour, host label and line.
    Q_PROPERTY(QString connectionIcon READ connectionIcon NOTIFY connectionChanged)
    Q_PROPERTY(QColor connectionColor READ connectionColor NOTIFY connectionChanged)
    Q_PROPERTY(QString hostLabel READ hostLabel CONSTANT)
    Q_PROPERTY(QString connectionText READ connectionText NOTIFY connectionChanged)

    /// The account: the name the avatar shows, the picture, and the drawer header's lines.
    Q_PROPERTY(QString accountName READ accountName CONSTANT)
    Q_PROPERTY(QString avatarUrl READ avatarUrl CONSTANT)
    Q_PROPERTY(QString headerName READ headerName CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)
    /// The theme entry of the account menu: "Usar modo oscuro", or "Usar modo claro" while dark.
    Q_PROPERTY(QString themeEntryText READ themeEntryText NOTIFY themeChanged)
    Q_PROPERTY(QString themeEntryIcon READ themeEntryIcon NOTIFY themeChanged)

public:
    HomeScreen(AppContext context, SessionData session, bool startedOffline, HomeScreenTiming timing = {},
               QObject *parent = nullptr);
    ~HomeScreen() override;

    /// The QML page of the screen; it gets this object as `model`.
    [[nodiscard]] static QUrl pageSource();

    static QString expiredMessage()
    {
        return QStringLiteral("La sesión ha caducado o el CRM la ha reiniciado. Inicia sesión de nuevo.");
    }

    [[nodiscard]] const SessionData &session() const { return m_session; }
    [[nodiscard]] const std::vector<SectionConfig> &sections() const { return m_sections; }
    [[nodiscard]] int selectedIndex() const { return m_selectedIndex; }
    [[nodiscard]] const HomeNavigation &navigation() const { return m_navigation; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString selectedSectionKey() const;
    [[nodiscard]] bool showsFinanceBack() const;
    [[nodiscard]] HomeSectionListModel *drawerSections() const { return m_drawer; }
    [[nodiscard]] HomeSectionListModel *homeSection() const { return m_homeTile; }
    [[nodiscard]] HomeSectionListModel *quickSections() const { return m_quick; }
    [[nodiscard]] bool showsQuickBar() const { return m_navigation.showsQuickBar(); }
    [[nodiscard]] HomeSectionBodyListModel *bodies() const { return m_bodyList; }
    [[nodiscard]] MutationOutboxStatusModel *outboxStatus() const { return m_outboxStatus; }
    [[nodiscard]] bool drawerOpen() const { return m_drawerOpen; }
    /// The kept-alive body of a section key, if it has one.
    [[nodiscard]] HomeSectionBody *body(const QString &sectionKey) const;
    /// The body of the first section with this title, if it has one.
    [[nodiscard]] HomeSectionBody *bodyOf(const QString &title) const;
    /// Bodies made since the shell opened (a recreated section counts again).
    [[nodiscard]] int bodiesCreated() const { return m_bodiesCreated; }
    [[nodiscard]] int outboxRevision() const { return m_outboxRevision; }
    [[nodiscard]] int dataRevision() const { return m_dataRevision; }
    [[nodiscard]] int dashboardRevision() const { return m_dashboardRevision; }

    [[nodiscard]] bool offline() const { return m_offline; }
    [[nodiscard]] bool checking() const { return m_monitor->checking(); }
    [[nodiscard]] bool checkingAnnounced() const { return shown() && m_monitor->checkingAnnounced(); }
    [[nodiscard]] bool leaving() const { return m_exit->leaving(); }
    [[nodiscard]] bool showsConnectionButton() const { return m_offline || checkingAnnounced(); }
    [[nodiscard]] QString connectionButtonTooltip() const;
    [[nodiscard]] QString connectionIcon() const;
    [[nodiscard]] QColor connectionColor() const;
    [[nodiscard]] QString hostLabel() const;
    [[nodiscard]] QString connectionText() const;
    /// Whether the periodic check is running (it is cancelled in the background).
    [[nodiscard]] bool monitoring() const { return m_monitor->monitoring(); }
    /// The shell's background work (checks, module loads, exits); tests wait for `settled`.
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    [[nodiscard]] QString accountName() const;
    [[nodiscard]] QString avatarUrl() const { return m_session.avatarUrl.value_or(QString()).trimmed(); }
    [[nodiscard]] QString headerName() const;
    [[nodiscard]] QString email() const { return m_session.email; }
    [[nodiscard]] QString themeEntryText() const;
    [[nodiscard]] QString themeEntryIcon() const;

    /// One connection check; `announce` when the user asked for it, which reports the outcome.
    /// Nothing while a check runs or the shell is leaving. Never fails.
    QCoro::Task<> recoverConnection(bool announce = false);
    /// Replaces the module sections with the server's; a failure leaves them as they were.
    QCoro::Task<> loadMobileModules();
    /// The expiry handler: leaves to the sign-in screen when the session is the shell's own.
    QCoro::Task<> handleSessionExpired(SessionData session);
    /// Clears the stored session and puts the sign-in screen in place of the whole stack.
    QCoro::Task<> leaveToLogin(std::optional<QString> message = std::nullopt);

    // Entry points of the page; they never fail.
    /// A tile of the drawer or an entry of the quick bar; a tile of a section that is gone does
    /// nothing.
    Q_INVOKABLE void selectSection(quint64 uid);
    /// Selects the first section with this key, visible or not ("Volver a Finanzas", the
    /// dashboards' figures).
    Q_INVOKABLE void selectResource(const QString &key);
    /// The app bar's menu button: the drawer opens and its outbox tile reads again.
    Q_INVOKABLE void openDrawer();
    /// A tap beside the drawer, or back: it closes and nothing else changes.
    Q_INVOKABLE void closeDrawer();
    /// A tile of the drawer: the drawer closes and the section is selected.
    Q_INVOKABLE void selectFromDrawer(quint64 uid);
    /// "Reintentar conexión": an announced check.
    Q_INVOKABLE void retryConnection();
    Q_INVOKABLE void toggleTheme();
    /// "Cerrar sesión".
    Q_INVOKABLE void logout();
    /// The system back key at the shell's root: it closes the drawer when open, else goes back
    /// to "Inicio" or asks for a second press to leave. The shell never lets the system pop it.
    Q_INVOKABLE bool handleBack();

Q_SIGNALS:
    void navigationChanged();
    void drawerOpenChanged();
    void connectionChanged();
    void themeChanged();
    /// A connection check has ended, whatever its outcome (tests wait for it).
    void checkFinished();
    /// A module reload has ended, whatever its outcome.
    void modulesLoaded();

private:
    void rebuild();
    void updateBodies();
    void selectPosition(int position);
    void startConnectionMonitor();
    void stopConnectionMonitor();
    void handleLifecycle(bool resumed);
    void handleRootBack();
    void showConnectionMessage(const QString &text);
    void setOffline(bool offline);
    void close();
    [[nodiscard]] bool shown() const { return !m_closed; }
    /// What a check that reached an answer means for the shell.
    QCoro::Task<> applyCheck(MobileConnectionResult result, bool announce);

    AppContext m_context;
    SessionData m_session;
    HomeScreenTiming m_timing;
    ScreenTasks *m_tasks;
    HomeConnectionMonitor *m_monitor = nullptr;
    SessionExit *m_exit = nullptr;
    MobilePresenceService *m_presence;
    MutationOutboxStatusModel *m_outboxStatus;
    HomeSectionListModel *m_drawer;
    HomeSectionListModel *m_homeTile;
    HomeSectionListModel *m_quick;
    HomeSectionBodyListModel *m_bodyList;

    std::vector<SectionConfig> m_sections;
    HomeNavigation m_navigation;
    int m_selectedIndex = 0;
    QSet<QString> m_visitedSectionKeys;
    std::map<QString, HomeSectionBody *> m_bodies;
    int m_bodiesCreated = 0;

    bool m_offline;
    int m_dashboardRevision = 0;
    int m_dataRevision = 0;
    int m_outboxRevision = 0;
    bool m_closed = false;
    bool m_drawerOpen = false;
    std::optional<QDateTime> m_lastBackPress;
};
