#pragma once

namespace test_support {

class DemoRecordStore;

/// The demo tenant's expenses ("/staff/expenses"): six samples over three categories and a
/// blank one, one without a date, one negative (a refund), one whose lines add up to another
/// amount, linked to clients and prospects. Created, updated and deleted in memory.
void addDemoExpenses(DemoRecordStore &store);

} // namespace test_support
