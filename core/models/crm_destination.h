#pragma once

#include "crm_audience.h"
#include "json.h"

/// One configured server address on the device.
struct CrmDestination {
    QString id;
    QString crmUrl; ///< normalised base address
    QString label;
    CrmAudience audience = CrmAudience::staff;

    [[nodiscard]] Json toJson() const;
    /// Tolerant: missing texts are empty; any audience but "portal" is staff.
    [[nodiscard]] static CrmDestination fromJson(const Json &object);

    bool operator==(const CrmDestination &) const = default;
};
