#pragma once

#include "tests/support/fake_crm.h"

#include <optional>

namespace test_support {

/// The demo tenant's finance forms ("/staff/finance/composer/budget"): the budget editor's
/// title, labels, defaults, default line, tax rates and the clients and prospects it offers
/// (one of them with id 0, which the app leaves out). None for other requests.
[[nodiscard]] std::optional<FakeResponse> demoFinanceComposer(const RecordedRequest &request);

} // namespace test_support
