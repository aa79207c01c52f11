#pragma once

#include "demo_record_store.h"

namespace test_support {

/// Registers the demo tenant's kinds of record with their sample records: one block per kind,
/// so a screen that needs its records in the demo adds its kind here.
void seedSampleRecords(DemoRecordStore &store);

} // namespace test_support
