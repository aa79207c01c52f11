#pragma once

#include "core/models/json.h"

#include <utility>
#include <vector>

namespace home_test {

/// Capabilities granting "read" on each resource listed and the actions given with it.
inline Json grants(const std::vector<std::pair<const char *, std::vector<const char *>>> &resources)
{
    Json capabilities = Json::object();
    for (const auto &[resource, actions] : resources) {
        Json granted = Json::object();
        granted["read"] = true;
        for (const char *action : actions)
            granted[action] = true;
        capabilities[resource] = granted;
    }
    return capabilities;
}

/// Every resource of the shell's sections, with every change their screens are handed.
inline Json fullCapabilities()
{
    return grants({{"tasks", {"create", "complete"}},
                   {"notes", {"create", "update"}},
                   {"clients", {}},
                   {"prospects", {}},
                   {"finance", {}},
                   {"proposals", {"write"}},
                   {"invoices", {"write"}},
                   {"expenses", {"create", "update", "delete"}},
                   {"chat", {"post"}},
                   {"tickets", {}},
                   {"forms", {}},
                   {"bookings", {}},
                   {"calendar", {"create"}}});
}

} // namespace home_test
