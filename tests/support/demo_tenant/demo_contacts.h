#pragma once

#include "demo_record_store.h"

namespace test_support {

/// The demo tenant's clients and prospects (accented names, every type wording, cities and
/// provinces, each with its linked activity on "<id>/context"), its web forms and bookings
/// (a bare text among the forms, a booking without an id). Creations are kept with the rest.
void addDemoContacts(DemoRecordStore &store);

} // namespace test_support
