#pragma once

#include "core/models/json.h"
#include "core/models/session_data.h"
#include "platform/clock.h"
#include "platform/secure_storage.h"

#include <QDateTime>
#include <QTimeZone>

#include <memory>
#include <optional>
#include <vector>

/// What a pending item shows on screen: when it was saved and whether it waits for the user.
struct LocalMutationState
{
    QDateTime createdAt;
    std::optional<QString> lastError = std::nullopt;
    bool requiresReview = false;

    /// Longest error text shown whole; longer ones are cut and end in "…".
    static constexpr qsizetype maxShownErrorLength = 180;
    /// An error as it is kept and shown: on one line, cut after `maxShownErrorLength` with "…";
    /// none when blank.
    [[nodiscard]] static std::optional<QString> shownError(const std::optional<QString> &error);

    /// The Spanish line under a pending item, "hoy a las" when `createdAt` falls on today in `zone`.
    [[nodiscard]] QString description(const Clock &clock,
                                      const QTimeZone &zone = QTimeZone::systemTimeZone()) const;

    bool operator==(const LocalMutationState &) const = default;
};

/// One queued creation, replayed under its own operation id.
struct PendingMutation
{
    QString operationId;
    QString method = QStringLiteral("POST");
    QString route;
    Json body = Json::object();
    QDateTime createdAt;
    qint64 attempts = 0;
    std::optional<QString> lastError = std::nullopt;
    bool requiresReview = false;

    [[nodiscard]] Json toJson() const;
    /// Tolerant: missing or odd values fall back (an unreadable time is the epoch).
    [[nodiscard]] static PendingMutation fromJson(const Json &object);
    [[nodiscard]] LocalMutationState localState() const;

    bool operator==(const PendingMutation &) const = default;
};

/// Creations queued without a connection, kept per session identity in secure storage and
/// replayed later. Stateless: everything lives in storage, guarded by the process's per-key locks.
/// Storage failures reach the caller.
class MutationOutbox
{
public:
    MutationOutbox(std::shared_ptr<SecureStorage> storage, std::shared_ptr<Clock> clock);

    /// Queues a creation under the operation id of its failed online attempt, so a replay of a
    /// change the server did commit is seen as a repeat. A blank id draws a fresh one; an id that
    /// is already queued gives the queued entry back unchanged.
    [[nodiscard]] QCoro::Task<PendingMutation> enqueue(SessionData session, Json body, QString route,
                                                       QString operationId) const;
    /// The identity's entries in queue order; moves a legacy list on first sight.
    [[nodiscard]] QCoro::Task<std::vector<PendingMutation>> list(SessionData session) const;
    /// Replays the entries of a staff session with loaded capabilities; the number handled.
    [[nodiscard]] QCoro::Task<int> sync(SessionData session) const;
    /// Removes every entry with exactly this id; a blank id does nothing.
    [[nodiscard]] QCoro::Task<> discard(SessionData session, QString operationId) const;

    /// The parts joined with "|", UTF-8, base64url without "=": a storage key part per identity.
    [[nodiscard]] static QString identityText(const QStringList &parts);
    /// The identity text of a session as the outbox's own keys embed it.
    [[nodiscard]] static QString sessionIdentity(const SessionData &session);

private:
    struct Stored;
    using Storage = std::shared_ptr<SecureStorage>;

    [[nodiscard]] static QString key(const SessionData &session);
    [[nodiscard]] static QString legacyKey(const SessionData &session);
    [[nodiscard]] static QString lockKey(const SessionData &session);
    /// Where an undecodable stored list is copied before its key is written again: the key and
    /// ".corrupt", or ".corrupt.2", ".corrupt.3"… when that one already holds another value.
    [[nodiscard]] static QString recoveryKey(const QString &key, int index);

    // The work itself holds its own reference to the storage, so a task outlives the object that
    // started it (repositories make short-lived outboxes).
    static QCoro::Task<PendingMutation> enqueueIn(Storage storage, SessionData session,
                                                  PendingMutation entry);
    static QCoro::Task<std::vector<PendingMutation>> listIn(Storage storage, SessionData session);
    static QCoro::Task<int> syncIn(Storage storage, SessionData session);
    static QCoro::Task<> discardIn(Storage storage, SessionData session, QString operationId);
    static QCoro::Task<Stored> load(Storage storage, SessionData session);
    static QCoro::Task<> save(Storage storage, SessionData session, std::vector<PendingMutation> entries,
                              Stored from);
    static QCoro::Task<> keepAside(Storage storage, QString key, QString raw);
    // Both give the list as it is stored afterwards.
    static QCoro::Task<std::vector<PendingMutation>> remove(Storage storage, SessionData session,
                                                            QString operationId);
    static QCoro::Task<std::vector<PendingMutation>> replace(Storage storage, SessionData session,
                                                             PendingMutation entry);

    Storage m_storage;
    std::shared_ptr<Clock> m_clock;
};
