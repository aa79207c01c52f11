#pragma once

#include "core/presentation/app_context.h"

/// Registers the section of an "energy_contracts_v1" module ("EnergyContractsScreen"). The
/// factory reads `context`, which must outlive it.
void installEnergyRoutes(AppContext &context);
