/*
 * Keeps the CRM destinations as one JSON array under one preference key and the active
 * destination's id under another. Loading filters and normalises the entries and may write the
 * list back. The active lookup goes through that same load, and saving writes the list before it
 * settles the active id.
 */
#include "destination_store.h"

#include "core/models/crm_address.h"

DestinationStore::DestinationStore(std::shared_ptr<Preferences> preferences) : m_preferences(std::move(preferences))
{
}

QCoro::Task<> DestinationStore::writeList(const std::vector<CrmDestination> &destinations) const
{
    Json list = Json::array();
    for (const CrmDestination &destination : destinations)
        list.push_back(destination.toJson());
    co_await m_preferences->setString(QString::fromLatin1(listKey), json::dump(list));
}

QCoro::Task<std::vector<CrmDestination>> DestinationStore::loadAll() const
{
    const DestinationStore store = *this; // the wait may outlive this object
    const std::optional<QString> stored = co_await store.m_preferences->getString(QString::fromLatin1(listKey));
    if (!stored || stored->isEmpty())
        co_return {};
    const std::optional<Json> value = json::parse(*stored);
    if (!value || !value->is_array())
        co_return {};

    std::vector<CrmDestination> kept;
    bool changed = false;
    for (const Json &element : json::objects(*value)) {
        CrmDestination destination = CrmDestination::fromJson(element);
        const QString normalized = crm_address::normalizeDestinationUrl(destination.crmUrl);
        // An entry without an id, or whose address normalises to nothing, is skipped. Skipping
        // alone does not set `changed`: with one such entry and one unaltered one, the caller gets
        // one while the stored array keeps both until the list is next written.
        if (destination.id.isEmpty() || normalized.isEmpty())
            continue;
        // An audience text that differs from the parsed value's own name triggers the write-back
        // too, not just an altered address.
        if (normalized != destination.crmUrl ||
            json::textOf(element, "audience") != audienceName(destination.audience))
            changed = true;
        destination.crmUrl = normalized;
        kept.push_back(std::move(destination));
    }
    if (changed) {
        bool written = true;
        try {
            co_await store.writeList(kept);
        } catch (...) {
            written = false;
        }
        if (!written)
            co_return {};
    }
    co_return kept;
}

QCoro::Task<std::optional<CrmDestination>> DestinationStore::loadActive() const
{
    const DestinationStore store = *this; // the wait may outlive this object
    const std::optional<QString> id = co_await store.m_preferences->getString(QString::fromLatin1(activeKey));
    if (!id || id->isEmpty())
        co_return std::nullopt;
    for (CrmDestination &destination : co_await store.loadAll()) {
        if (destination.id == *id)
            co_return std::move(destination);
    }
    co_return std::nullopt;
}

QCoro::Task<> DestinationStore::saveAll(std::vector<CrmDestination> destinations, std::optional<QString> activeId) const
{
    const DestinationStore store = *this; // the wait may outlive this object
    co_await store.writeList(destinations);
    std::optional<QString> id = activeId;
    // With no id given, the current active one is looked up in the list just written. Going from A
    // and B with B active to A alone finds nothing, so `id` stays empty and the key is removed
    // below.
    if (!id) {
        if (const auto active = co_await store.loadActive())
            id = active->id;
    }
    const bool present = id && std::any_of(destinations.begin(), destinations.end(),
                                           [&](const CrmDestination &d) { return d.id == *id; });
    if (present)
        co_await store.m_preferences->setString(QString::fromLatin1(activeKey), *id);
    else
        co_await store.m_preferences->remove(QString::fromLatin1(activeKey));
}
