#pragma once

#include "core/models/json.h"

/// The demo tenant's energy-contracts module and its board.
namespace demo_energy {

/// The module description of "/staff/modules": it lists no operation, as such modules do.
[[nodiscard]] Json module();
/// The answer of "/staff/modules/energia/board": four contracts, one blocked, one whose
/// "blocked" is only a text, one without a customer.
[[nodiscard]] Json board();

} // namespace demo_energy
