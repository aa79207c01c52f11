#pragma once

#include "core/presentation/app_context.h"
#include "core/presentation/pull_to_refresh.h"
#include "core/presentation/row_list_model.h"
#include "core/presentation/screen_state.h"
#include "core/presentation/screen_tasks.h"
#include "core/presentation/section_screen.h"
#include "core/domain/tickets_repository.h"

#include <QColor>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <vector>

/// The colours of a ticket card, decided on the raw code (not its label) by the first of the
/// rules' substrings that the lower-cased code contains.
namespace ticket_colors {
/// Closed or solved green, waiting amber, urgent red, anything else blue.
[[nodiscard]] QColor statusColor(const QString &code);
/// High red, medium amber, anything else green.
[[nodiscard]] QColor priorityColor(const QString &code);
} // namespace ticket_colors

/// One card of the tickets section.
struct TicketRow
{
    Ticket ticket;

    [[nodiscard]] qint64 key() const { return ticket.id; }
    static const RowRoles<TicketRow> &roles();
    bool operator==(const TicketRow &) const = default;
};

/// The cards of the tickets section. Roles: `ticketId`, `title`, `number` ("#" and the id),
/// `statusLabel`, `statusColor`, `priorityLabel`, `priorityColor`, `clientName`, and
/// `showsStatus`, `showsPriority`, `showsClient` (a pill whose label is blank shows nothing).
class TicketListModel : public VANTELIA_ROW_LIST_MODEL(TicketRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its screen")

public:
    enum Role {
        IdRole = firstRole,
        TitleRole,
        NumberRole,
        StatusLabelRole,
        StatusColorRole,
        PriorityLabelRole,
        PriorityColorRole,
        ClientNameRole,
        ShowsStatusRole,
        ShowsPriorityRole,
        ShowsClientRole
    };

    using RowListModel::RowListModel;
};

/// The section's fixed texts.
struct TicketsTabLabels
{
    Q_GADGET
    QML_VALUE_TYPE(ticketsTabLabels)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString emptyTitle MEMBER emptyTitle CONSTANT)
    Q_PROPERTY(QString emptyMessage MEMBER emptyMessage CONSTANT)
    /// The colour of the client pill.
    Q_PROPERTY(QColor clientColor MEMBER clientColor CONSTANT)

public:
    QString title = QStringLiteral("Tickets");
    QString subtitle = QStringLiteral("Sigue incidencias, prioridades y respuestas pendientes.");
    QString emptyTitle = QStringLiteral("No hay tickets recientes");
    QString emptyMessage = QStringLiteral("Las incidencias nuevas aparecerán aquí.");
    QColor clientColor;
};

/// View-model of the home shell's tickets section: the tenant's recent tickets, read-only,
/// each opening its detail. Loads when first shown, then only when pulled down or after
/// "Reintentar"; every reload shows the spinner until its answer.
class TicketsTab : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home shell")
    Q_PROPERTY(AsyncSnapshot snapshot READ snapshot NOTIFY ticketsChanged)
    /// Loaded without any ticket.
    Q_PROPERTY(bool empty READ empty NOTIFY ticketsChanged)
    Q_PROPERTY(TicketListModel *tickets READ tickets CONSTANT)
    Q_PROPERTY(PullToRefresh *refresher READ refresher CONSTANT)
    Q_PROPERTY(TicketsTabLabels labels READ labels CONSTANT)

public:
    TicketsTab(AppContext context, const SectionContext &section, QObject *parent = nullptr);
    ~TicketsTab() override;

    [[nodiscard]] static QUrl pageSource();

    [[nodiscard]] AsyncSnapshot snapshot() const { return m_load.snapshot(); }
    [[nodiscard]] bool empty() const { return m_load.snapshot().showsContent() && m_tickets->rowCount() == 0; }
    [[nodiscard]] TicketListModel *tickets() const { return m_tickets; }
    [[nodiscard]] PullToRefresh *refresher() const { return m_refresher; }
    [[nodiscard]] static TicketsTabLabels labels();
    [[nodiscard]] ScreenTasks *tasks() const { return m_tasks; }

    /// Loads the list again in place of the load shown; ends when that load ends.
    QCoro::Task<> reload();

    /// "Reintentar".
    Q_INVOKABLE void retry();
    /// A tapped card: the ticket's detail.
    Q_INVOKABLE void openAt(int row);

Q_SIGNALS:
    void ticketsChanged();

private:
    AppContext m_context;
    SessionData m_session;
    TicketsRepository m_repository;
    ScreenTasks *m_tasks;
    TicketListModel *m_tickets;
    PullToRefresh *m_refresher;
    PendingLoad<bool> m_load;
};
