#pragma once

#include "core/models/json.h"

#include <QString>

namespace test_support {

/// What the demo tenant adds for the "Inicio" dashboard: a staff member who may read nothing
/// but the chat, so the minimal dashboard can be seen beside the full one.
namespace demo_dashboard {

/// The id of the chat-only staff member.
inline constexpr qint64 chatOnlyUserId = 3;

/// Read and post on the chat, nothing else.
[[nodiscard]] Json chatOnlyCapabilities();

} // namespace demo_dashboard
} // namespace test_support
