#include "note_draft_store.h"

#include "core/services/keyed_locks.h"
#include "core/services/mutation_outbox.h"

namespace {

const QString keyStart = QStringLiteral("brivanta_note_draft_");

QString lockKey(const QString &prefix)
{
    return QStringLiteral("preferences:") + prefix;
}

QCoro::Task<NoteDraft> loadIn(std::shared_ptr<Preferences> preferences, QString prefix)
{
    const auto guard = co_await KeyedLocks::shared().lock(lockKey(prefix));
    NoteDraft draft;
    draft.title = (co_await preferences->getString(prefix + QStringLiteral("_title"))).value_or(QString());
    draft.content =
        (co_await preferences->getString(prefix + QStringLiteral("_content"))).value_or(QString());
    co_return draft;
}

QCoro::Task<> saveIn(std::shared_ptr<Preferences> preferences, std::shared_ptr<NoteDraftStore::WaitingSaves> waiting,
                     QString prefix, NoteDraft draft)
{
    if (const std::shared_ptr<NoteDraft> queued = waiting->value(prefix)) {
        *queued = std::move(draft);
        co_return;
    }
    const auto texts = std::make_shared<NoteDraft>(std::move(draft));
    waiting->insert(prefix, texts);
    const auto guard = co_await KeyedLocks::shared().lock(lockKey(prefix));
    // From here on newer texts wait for a turn of their own.
    if (waiting->value(prefix) == texts)
        waiting->remove(prefix);
    // Both keys at once: the preferences may write them together.
    auto title = preferences->setString(prefix + QStringLiteral("_title"), texts->title);
    auto content = preferences->setString(prefix + QStringLiteral("_content"), texts->content);
    co_await std::move(title);
    co_await std::move(content);
}

QCoro::Task<> clearIn(std::shared_ptr<Preferences> preferences, std::shared_ptr<NoteDraftStore::WaitingSaves> waiting,
                      QString prefix)
{
    // A save that waits keeps the texts it had: saves made after this clear come after it.
    waiting->remove(prefix);
    const auto guard = co_await KeyedLocks::shared().lock(lockKey(prefix));
    auto title = preferences->remove(prefix + QStringLiteral("_title"));
    auto content = preferences->remove(prefix + QStringLiteral("_content"));
    co_await std::move(title);
    co_await std::move(content);
}

} // namespace

NoteDraftStore::NoteDraftStore(std::shared_ptr<Preferences> preferences, const SessionData &session)
    : m_preferences(std::move(preferences)), m_identity(MutationOutbox::sessionIdentity(session)),
      m_waiting(std::make_shared<WaitingSaves>())
{}

QString NoteDraftStore::scopeFor(std::optional<qint64> noteId)
{
    return noteId ? QStringLiteral("edit_") + QString::number(*noteId) : QStringLiteral("new");
}

QString NoteDraftStore::titleKey(const SessionData &session, const QString &scope)
{
    return keyStart + MutationOutbox::sessionIdentity(session) + QLatin1Char('_') + scope +
           QStringLiteral("_title");
}

QString NoteDraftStore::contentKey(const SessionData &session, const QString &scope)
{
    return keyStart + MutationOutbox::sessionIdentity(session) + QLatin1Char('_') + scope +
           QStringLiteral("_content");
}

QString NoteDraftStore::prefix(const QString &scope) const
{
    return keyStart + m_identity + QLatin1Char('_') + scope;
}

// The work keeps its own handle on the preferences: an editor does not wait for its writes.
QCoro::Task<NoteDraft> NoteDraftStore::load(QString scope) const
{
    return loadIn(m_preferences, prefix(scope));
}

QCoro::Task<> NoteDraftStore::save(QString scope, QString title, QString content) const
{
    return saveIn(m_preferences, m_waiting, prefix(scope), NoteDraft{std::move(title), std::move(content)});
}

QCoro::Task<> NoteDraftStore::clear(QString scope) const
{
    return clearIn(m_preferences, m_waiting, prefix(scope));
}
