#include "note_draft_store.h"

#include "core/services/mutation_outbox.h"

namespace {

const QString keyStart = QStringLiteral("brivanta_note_draft_");

// Holds the tasks, not the preferences: a write that never ends (the app ended first) keeps
// nothing of the app alive.
QCoro::Task<NoteDraft> bothRead(QCoro::Task<std::optional<QString>> title,
                                QCoro::Task<std::optional<QString>> content)
{
    NoteDraft draft;
    draft.title = (co_await std::move(title)).value_or(QString());
    draft.content = (co_await std::move(content)).value_or(QString());
    co_return draft;
}

QCoro::Task<> bothDone(QCoro::Task<> title, QCoro::Task<> content)
{
    co_await std::move(title);
    co_await std::move(content);
}

} // namespace

NoteDraftStore::NoteDraftStore(std::shared_ptr<Preferences> preferences, const SessionData &session)
    : m_preferences(std::move(preferences)), m_identity(MutationOutbox::sessionIdentity(session))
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

// Both keys are asked for at the call, so the preferences take them in the order of the calls
// (a clear after a key wins, a key after a clear too) and may write them together; a text is
// never held back here, so the last one typed is the preferences' to keep when the app ends.
QCoro::Task<NoteDraft> NoteDraftStore::load(QString scope) const
{
    const QString keys = prefix(scope);
    auto title = m_preferences->getString(keys + QStringLiteral("_title"));
    auto content = m_preferences->getString(keys + QStringLiteral("_content"));
    return bothRead(std::move(title), std::move(content));
}

QCoro::Task<> NoteDraftStore::save(QString scope, QString title, QString content) const
{
    const QString keys = prefix(scope);
    auto titleWrite = m_preferences->setString(keys + QStringLiteral("_title"), std::move(title));
    auto contentWrite = m_preferences->setString(keys + QStringLiteral("_content"), std::move(content));
    return bothDone(std::move(titleWrite), std::move(contentWrite));
}

QCoro::Task<> NoteDraftStore::clear(QString scope) const
{
    const QString keys = prefix(scope);
    auto title = m_preferences->remove(keys + QStringLiteral("_title"));
    auto content = m_preferences->remove(keys + QStringLiteral("_content"));
    return bothDone(std::move(title), std::move(content));
}
