#pragma once

/// Which kind of contact a sheet creates: a client or a prospect.
enum class ContactKind { client, prospect };
