#pragma once

#include <QString>

/// Who signs in at a destination: company staff or the tenant's client users.
enum class CrmAudience { staff, portal };

/// The stored name of an audience ("staff", "portal").
[[nodiscard]] inline QString audienceName(CrmAudience audience)
{
    return audience == CrmAudience::portal ? QStringLiteral("portal") : QStringLiteral("staff");
}
