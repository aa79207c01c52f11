/*
 * Loads the description of a finance form from the server and keeps the last good one per type in
 * a cached collection. `load` asks the server first: a valid answer is stored and then parsed,
 * while a transient failure turns to the stored copy. Other failures and answers without a form
 * object throw and leave that copy as it was.
 */
#include "finance_composer_repository.h"

#include "core/network/crm_api.h"
#include "core/network/path_encoding.h"

namespace {

/// The answer's "schema", else its "data" when "schema" is missing or null.
const Json *describedForm(const Json &answer)
{
    const Json *schema = json::member(answer, "schema");
    if (!schema || schema->is_null())
        schema = json::member(answer, "data");
    return schema;
}

} // namespace

FinanceComposerRepository::FinanceComposerRepository(std::shared_ptr<SecureStorage> storage,
                                                     std::shared_ptr<Clock> clock)
    : m_cache(std::make_shared<CachedCollectionStore>(std::move(storage), std::move(clock)))
{}

QString FinanceComposerRepository::path(const QString &type)
{
    return QStringLiteral("/staff/finance/composer/") + path_encoding::encodePathSegment(type);
}

QString FinanceComposerRepository::collectionName(const QString &type)
{
    return QStringLiteral("finance_composer_") + type;
}

QCoro::Task<FinanceComposerSchema> FinanceComposerRepository::load(SessionData session, QString type) const
{
    // Kept before the first suspension: the object may go while the request runs.
    const std::shared_ptr<CachedCollectionStore> cache = m_cache;
    const QString collection = collectionName(type);
    std::optional<Json> answer;
    std::optional<CrmApiException> failure;
    try {
        answer = co_await CrmApi::requestJson(session, QStringLiteral("GET"), path(type));
    } catch (const CrmApiException &error) {
        if (!error.isTransient())
            throw;
        // Held for later because `co_await` is not allowed inside a catch handler, so the cache
        // can only be read after the block.
        failure = error;
    }
    if (answer) {
        const Json *schema = describedForm(*answer);
        if (!schema || !schema->is_object())
            throw CrmApiException(missingSchemaText(), CrmApiErrorKind::invalidResponse);
        const Json object = *schema;
        // The store works on lists, so the form is wrapped as a single element, which
        // `stored.front()` takes out again below.
        std::vector<Json> copy;
        copy.push_back(object);
        co_await cache->write(session, collection, std::move(copy));
        co_return FinanceComposerSchema::fromJson(object);
    }
    const std::vector<Json> stored = co_await cache->read(session, collection);
    // `failure` is set here: had the request succeeded, the block above would have returned or
    // thrown.
    if (stored.empty())
        throw *failure;
    co_return FinanceComposerSchema::fromJson(stored.front());
}
