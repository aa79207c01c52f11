/*
 * Fetches staff modules and staff members from the server and drops rows that lack what the app
 * needs. Modules come straight from the answer. Members also pass through a cached collection per
 * feature: a successful answer overwrites it, and a transient failure reads it back.
 */
#include "staff_modules_repository.h"

#include "core/network/crm_api.h"
#include "core/network/path_encoding.h"

namespace {

std::vector<Json> rows(const Json &answer)
{
    // The first key that holds an array wins, so {"items": null, "data": [...]} yields the rows of
    // data.
    for (const char *key : {"items", "data"}) {
        if (const Json *list = json::member(answer, key); list && list->is_array())
            return json::objects(*list);
    }
    return {};
}

std::vector<StaffMember> members(const std::vector<Json> &rows)
{
    std::vector<StaffMember> result;
    for (const Json &row : rows) {
        StaffMember member = StaffMember::fromJson(row);
        // Only positive ids are kept; other rows are skipped without failing the list.
        if (member.id > 0)
            result.push_back(std::move(member));
    }
    return result;
}

} // namespace

QCoro::Task<std::vector<StaffMobileModule>> StaffModulesRepository::list(SessionData session) const
{
    const Json answer = co_await CrmApi::requestJson(session, QStringLiteral("GET"), QStringLiteral("/staff/modules"));
    std::vector<StaffMobileModule> modules;
    const Json *items = json::member(answer, "items");
    // An answer without an items array reads as no modules, not as an error.
    if (!items || !items->is_array())
        co_return modules;
    for (const Json &element : json::objects(*items)) {
        StaffMobileModule module = StaffMobileModule::fromJson(element);
        if (!module.slug.isEmpty() && !module.screenType.isEmpty())
            modules.push_back(std::move(module));
    }
    co_return modules;
}

StaffMembersRepository::StaffMembersRepository(std::shared_ptr<CachedCollectionStore> cache) : m_cache(std::move(cache))
{
}

QString StaffMembersRepository::collectionName(const QString &feature)
{
    return QStringLiteral("members_") + feature;
}

QCoro::Task<std::vector<StaffMember>> StaffMembersRepository::list(SessionData session, QString feature) const
{
    // The task keeps its own handle: a repository may be a temporary that is gone after the first wait.
    const std::shared_ptr<CachedCollectionStore> cache = m_cache;
    bool transient = false;
    try {
        const Json answer = co_await CrmApi::requestJson(
            session, QStringLiteral("GET"), QStringLiteral("/staff/members?for=") + path_encoding::formEncode(feature));
        std::vector<Json> found = rows(answer);
        // The rows are stored as received, before filtering, so fresh and cached lists go through
        // the same members() step.
        co_await cache->write(session, collectionName(feature), found);
        co_return members(found);
    } catch (const CrmApiException &e) {
        if (!e.isTransient())
            throw;
        // C++ forbids co_await inside a catch handler, so the handler only sets the flag and the
        // cache is read after it.
        transient = true;
    }
    Q_ASSERT(transient);
    const std::vector<Json> cached = co_await cache->read(session, collectionName(feature));
    co_return members(cached);
}
