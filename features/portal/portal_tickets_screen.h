#pragma once

#include "core/models/session_data.h"
#include "core/presentation/app_context.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "portal_repository.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <vector>

/// The labels of the client's ticket codes, shared by the list cards and the detail.
namespace portal_ticket_labels {
/// "Respondido", "Enviado por ti", "Cerrado"; "Abierto" for any other code, the empty one too.
[[nodiscard]] QString status(const QString &code);
/// "Urgente", "Alta", "Baja"; "Normal" for any other code.
[[nodiscard]] QString priority(const QString &code);
/// "Estado: … · Prioridad: …", the line under a ticket's title.
[[nodiscard]] QString summary(const QString &statusCode, const QString &priorityCode);
} // namespace portal_ticket_labels

/// One card of the client's ticket list.
struct PortalTicketRow
{
    PortalTicket ticket;

    [[nodiscard]] qint64 key() const { return ticket.id; }
    static const RowRoles<PortalTicketRow> &roles();
    bool operator==(const PortalTicketRow &) const = default;
};

/// The client's ticket cards. Roles: `ticketId`, `title`, `summary` (status and priority).
class PortalTicketListModel : public VANTELIA_ROW_LIST_MODEL(PortalTicketRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role { IdRole = firstRole, TitleRole, SummaryRole };

    using RowListModel::RowListModel;
};

/// View-model of "Mis tickets": the client user's tickets, each opening its conversation, and
/// "Nuevo ticket". Every reload shows the spinner in place of the list until its answer.
class PortalTicketsScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the portal home")
    /// A load runs (the spinner shows in place of everything).
    Q_PROPERTY(bool loading READ loading NOTIFY ticketsChanged)
    /// The last load failed (the error view shows).
    Q_PROPERTY(bool failed READ failed NOTIFY ticketsChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY ticketsChanged)
    /// Loaded without any ticket: the empty view alone, without header or pull-down.
    Q_PROPERTY(bool empty READ empty NOTIFY ticketsChanged)
    Q_PROPERTY(PortalTicketListModel *tickets READ tickets CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)

public:
    PortalTicketsScreen(AppContext context, SessionData session, QObject *parent = nullptr);
    ~PortalTicketsScreen() override;

    [[nodiscard]] static QUrl pageSource();
    /// Shown for a failed load that carries no message of its own.
    [[nodiscard]] static QString loadFailureText()
    {
        return QStringLiteral("No se pudieron cargar tus tickets.");
    }

    [[nodiscard]] bool loading() const { return m_load.waiting(); }
    [[nodiscard]] bool failed() const { return !m_load.waiting() && m_load.snapshot().failed; }
    [[nodiscard]] QString errorMessage() const { return m_load.snapshot().failureText; }
    [[nodiscard]] bool empty() const
    {
        return m_load.snapshot().showsContent() && !loading() && m_tickets->rowCount() == 0;
    }
    [[nodiscard]] PortalTicketListModel *tickets() const { return m_tickets; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// Loads the list again in place of the load shown; ends when that load ends.
    QCoro::Task<> reload();
    /// The compose screen; the list reloads only when it answers that a ticket was created.
    QCoro::Task<> compose();

    /// "Reintentar" and "Actualizar".
    Q_INVOKABLE void refresh();
    /// "Nuevo ticket".
    Q_INVOKABLE void newTicket();
    /// A tapped card: the ticket's conversation.
    Q_INVOKABLE void openAt(int row);
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void ticketsChanged();

private:
    AppContext m_context;
    SessionData m_session;
    PortalRepository m_repository;
    ScreenTasks *m_tasks;
    PortalTicketListModel *m_tickets;
    PullToRefresh *m_refresher;
    PendingLoad<bool> m_load;
};
