/*
 * Builds a capability object that names the chat and nothing else.
 */
#include "demo_dashboard.h"

namespace test_support::demo_dashboard {

Json chatOnlyCapabilities()
{
    return Json{{"chat", {{"read", true}, {"post", true}}}};
}

} // namespace test_support::demo_dashboard
