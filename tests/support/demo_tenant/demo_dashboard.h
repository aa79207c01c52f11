#pragma once

#include "core/models/json.h"

#include <QDate>
#include <QString>

namespace test_support {

/// What the demo tenant adds for the "Inicio" dashboard: the agenda and a staff member who may
/// read nothing but the chat, so the minimal dashboard can be seen beside the full one.
namespace demo_dashboard {

/// The id of the chat-only staff member.
inline constexpr qint64 chatOnlyUserId = 3;

/// Read and post on the chat, nothing else.
[[nodiscard]] Json chatOnlyCapabilities();
/// The answer of "/staff/calendar?range=today_7d": three appointments today (one at a time the
/// app cannot read), one tomorrow and one at the end of the week, dated from `today`.
[[nodiscard]] Json calendar(QDate today);

} // namespace demo_dashboard
} // namespace test_support
