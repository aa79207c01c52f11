#pragma once

#include "core/models/crm_destination.h"
#include "platform/preferences.h"

#include <memory>
#include <optional>
#include <vector>

/// The destination list and the active destination, in preferences. Stateless.
class DestinationStore
{
public:
    explicit DestinationStore(std::shared_ptr<Preferences> preferences);

    /// The stored destinations with normalised addresses; unusable entries are left out and a
    /// list whose kept entries changed is written back. Unreadable data reads as empty.
    [[nodiscard]] QCoro::Task<std::vector<CrmDestination>> loadAll() const;
    [[nodiscard]] QCoro::Task<std::optional<CrmDestination>> loadActive() const;
    /// Writes the list; the active id is kept only when some destination of the list has it.
    [[nodiscard]] QCoro::Task<> saveAll(std::vector<CrmDestination> destinations,
                                        std::optional<QString> activeId = std::nullopt) const;

    static constexpr char listKey[] = "brivanta_mobile_destinations_v1";
    static constexpr char activeKey[] = "brivanta_mobile_active_destination_v1";

private:
    QCoro::Task<> writeList(const std::vector<CrmDestination> &destinations) const;

    std::shared_ptr<Preferences> m_preferences;
};
