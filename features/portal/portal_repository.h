#pragma once

#include "core/models/json.h"
#include "core/models/session_data.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <vector>

/// One of the client user's tickets as the list shows it.
struct PortalTicket
{
    /// 0 when "id" is missing or not a whole number.
    qint64 id = 0;
    QString title;
    /// "open", "answered_staff", "answered_customer", "closed" or whatever the server sent.
    QString status;
    /// "low", "normal", "high", "urgent" or whatever the server sent.
    QString priority;

    /// Reads one list row; never fails.
    [[nodiscard]] static PortalTicket fromJson(const Json &object);

    bool operator==(const PortalTicket &) const = default;
};

/// One knowledge page the staff shared with the client, as the list shows it.
struct PortalKnowledgePage
{
    qint64 id = 0;
    QString title;
    QString summary;
    QString bookTitle;
    QString articleTitle;

    /// Reads one list row; never fails.
    [[nodiscard]] static PortalKnowledgePage fromJson(const Json &object);

    bool operator==(const PortalKnowledgePage &) const = default;
};

/// The client portal's data access: summary, tickets, meetings, knowledge pages and energy
/// contracts. Stateless; every failure reaches the caller unchanged.
class PortalRepository
{
public:
    /// The answer's "data" object, or an empty object.
    [[nodiscard]] QCoro::Task<Json> summary(SessionData session) const;
    /// The tickets with an id above 0.
    [[nodiscard]] QCoro::Task<std::vector<PortalTicket>> tickets(SessionData session) const;
    [[nodiscard]] QCoro::Task<Json> ticket(SessionData session, qint64 id) const;
    /// `operationId` is the change's idempotency key (see `SubmissionOperationId`), as for `replyTicket`.
    [[nodiscard]] QCoro::Task<> createTicket(SessionData session, QString subject, QString message,
                                             QString priority, QString operationId) const;
    [[nodiscard]] QCoro::Task<> replyTicket(SessionData session, qint64 id, QString message,
                                            QString operationId) const;
    [[nodiscard]] static QString ticketsPath() { return QStringLiteral("/portal/tickets"); }
    [[nodiscard]] static QString ticketMessagesPath(qint64 id);
    [[nodiscard]] static Json ticketBody(const QString &subject, const QString &message,
                                         const QString &priority);
    /// The body of a ticket reply or a chat message.
    [[nodiscard]] static Json messageBody(const QString &message);
    /// Every object row, with or without an id.
    [[nodiscard]] QCoro::Task<std::vector<Json>> meetings(SessionData session) const;
    /// The pages with an id above 0.
    [[nodiscard]] QCoro::Task<std::vector<PortalKnowledgePage>> knowledgePages(SessionData session) const;
    [[nodiscard]] QCoro::Task<Json> knowledgePage(SessionData session, qint64 id) const;
    /// Every object row, with or without an id.
    [[nodiscard]] QCoro::Task<std::vector<Json>> energyContracts(SessionData session) const;
    [[nodiscard]] QCoro::Task<Json> energyContract(SessionData session, qint64 id) const;

    /// The object rows of "data"."items"; none when either is missing or of another type.
    [[nodiscard]] static std::vector<Json> listRows(const Json &answer);
    /// "data" when it is an object, else an empty object.
    [[nodiscard]] static Json dataObject(const Json &answer);
};
