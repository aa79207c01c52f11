#pragma once

#include "core/models/session_data.h"
#include "core/presentation/app_context.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "core/presentation/session_exit.h"
#include "portal_repository.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

/// View-model of the client portal's home: the greeting, three summary figures, the ways into
/// the portal's features, and the portal's two exits (an expired session and sign-out), both
/// of which end on the sign-in screen in place of the whole navigation stack. While it exists
/// it is the owner of session recovery.
class PortalHomeScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the start-up gate and the sign-in screen")
    /// The summary is being loaded (the spinner shows).
    Q_PROPERTY(bool loading READ loading NOTIFY summaryChanged)
    /// The last load failed (the error view shows).
    Q_PROPERTY(bool failed READ failed NOTIFY summaryChanged)
    /// The error view's text.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY summaryChanged)
    /// "Hola, " and the user's name, or the e-mail without one.
    Q_PROPERTY(QString greeting READ greeting CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    /// The figures of the three summary cards.
    Q_PROPERTY(QString openTickets READ openTickets NOTIFY summaryChanged)
    Q_PROPERTY(QString answeredTickets READ answeredTickets NOTIFY summaryChanged)
    Q_PROPERTY(QString upcomingMeetings READ upcomingMeetings NOTIFY summaryChanged)
    /// Which features can be opened: those whose screens exist.
    Q_PROPERTY(bool canOpenTickets READ canOpenTickets CONSTANT)
    Q_PROPERTY(bool canOpenMeetings READ canOpenMeetings CONSTANT)
    Q_PROPERTY(bool canOpenChat READ canOpenChat CONSTANT)
    Q_PROPERTY(bool canOpenEnergy READ canOpenEnergy CONSTANT)
    Q_PROPERTY(bool canOpenBudgets READ canOpenBudgets CONSTANT)
    Q_PROPERTY(bool canOpenKnowledge READ canOpenKnowledge CONSTANT)
    /// The pull-down refresh of the content list.
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)

public:
    PortalHomeScreen(AppContext context, SessionData session, QObject *parent = nullptr);
    ~PortalHomeScreen() override;

    [[nodiscard]] static QUrl pageSource();

    /// Shown for a failed load that carries no message of its own.
    [[nodiscard]] static QString loadFailureText() { return QStringLiteral("No se pudo cargar el portal."); }
    [[nodiscard]] static QString expiredMessage()
    {
        return QStringLiteral("La sesión ha caducado o el CRM la ha reiniciado. Inicia sesión de nuevo.");
    }
    [[nodiscard]] static QString expiredClearFailureText()
    {
        return QStringLiteral("La sesión ha caducado, pero no se pudo borrar del dispositivo.");
    }
    [[nodiscard]] static QString logoutClearFailureText()
    {
        return QStringLiteral("No se pudo borrar la sesión local. Inténtalo de nuevo.");
    }

    [[nodiscard]] const SessionData &session() const { return m_session; }

    [[nodiscard]] bool loading() const { return m_summary.waiting(); }
    [[nodiscard]] bool failed() const { return m_summary.snapshot().failed; }
    [[nodiscard]] QString errorMessage() const { return m_summary.snapshot().failureText; }
    [[nodiscard]] QString greeting() const;
    [[nodiscard]] static QString subtitle()
    {
        return QStringLiteral("Consulta tus solicitudes de soporte desde el portal.");
    }
    [[nodiscard]] QString openTickets() const;
    [[nodiscard]] QString answeredTickets() const;
    [[nodiscard]] QString upcomingMeetings() const;
    [[nodiscard]] bool canOpenTickets() const { return bool(m_context.routes.portalTickets); }
    [[nodiscard]] bool canOpenMeetings() const { return bool(m_context.routes.portalMeetings); }
    [[nodiscard]] bool canOpenChat() const { return bool(m_context.routes.portalChat); }
    [[nodiscard]] bool canOpenEnergy() const { return bool(m_context.routes.portalEnergy); }
    [[nodiscard]] bool canOpenBudgets() const { return bool(m_context.routes.portalBudgets); }
    [[nodiscard]] bool canOpenKnowledge() const { return bool(m_context.routes.portalKnowledge); }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    /// The home's background work (loads, exits); tests wait for `settled`.
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// Loads the summary again in place of the load shown; ends when that load ends.
    QCoro::Task<> reload();
    /// Sign-out: clears the stored session and shows the sign-in screen, then revokes the
    /// server's session without waiting.
    QCoro::Task<> logout();
    /// Session recovery's handler: an unauthorized answer for `session`.
    QCoro::Task<> handleSessionExpired(SessionData session);

    // Taps of the page.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void openTicketsScreen() { open(m_context.routes.portalTickets); }
    Q_INVOKABLE void openMeetingsScreen() { open(m_context.routes.portalMeetings); }
    Q_INVOKABLE void openChatScreen() { open(m_context.routes.portalChat); }
    Q_INVOKABLE void openEnergyScreen() { open(m_context.routes.portalEnergy); }
    Q_INVOKABLE void openBudgetsScreen() { open(m_context.routes.portalBudgets); }
    Q_INVOKABLE void openKnowledgeScreen() { open(m_context.routes.portalKnowledge); }

Q_SIGNALS:
    void summaryChanged();

private:
    void open(const AppRoutes::SessionRoute &route);
    [[nodiscard]] QString figure(std::string_view group, std::string_view key) const;
    /// Both exits: the sign-in screen in place of the whole stack, or `clearFailureText` when
    /// the home stays. False when the home stays or is gone.
    QCoro::Task<bool> leave(QString clearFailureText, std::optional<QString> loginMessage);
    void showFailure(const QString &text);

    AppContext m_context;
    SessionData m_session;
    PortalRepository m_repository;
    ScreenTasks *m_tasks;
    SessionExit *m_exit;
    PendingLoad<Json> m_summary;
    PullToRefresh *m_refresher;
};
