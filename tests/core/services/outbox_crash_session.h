#pragma once

#include "core/models/json.h"
#include "core/models/session_data.h"

/// What the crash writer and its test agree on.
namespace crash_test {

inline constexpr int maxEntries = 3000;
/// Large enough that a write takes a while, so kills land inside writes.
inline constexpr size_t padding = 6000;

inline SessionData session()
{
    SessionData s;
    s.destinationId = QStringLiteral("d1");
    s.crmUrl = QStringLiteral("https://crash.test");
    s.email = QStringLiteral("ana@x.es");
    s.userId = 1;
    return s;
}

inline QString operationId(int seq)
{
    return QStringLiteral("mob-%1").arg(seq, 32, 10, QLatin1Char('0'));
}

inline Json body(int seq)
{
    return Json{{"seq", seq}, {"pad", std::string(padding, char('a' + seq % 26))}};
}

} // namespace crash_test
