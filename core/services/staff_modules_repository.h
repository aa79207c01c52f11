#pragma once

#include "cached_collection_store.h"
#include "core/models/session_data.h"
#include "core/models/staff_mobile_module.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

/// The modules the server offers this user besides the built-in sections. No device copy.
class StaffModulesRepository
{
public:
    /// Modules with both a key and a screen type, in the server's order. Failures reach the caller.
    [[nodiscard]] QCoro::Task<std::vector<StaffMobileModule>> list(SessionData session) const;
};

/// The staff members a feature ("tasks", "notes", "calendar") may pick from, with a device copy
/// per feature that stands in when the directory cannot be reached.
class StaffMembersRepository
{
public:
    explicit StaffMembersRepository(std::shared_ptr<CachedCollectionStore> cache);

    [[nodiscard]] QCoro::Task<std::vector<StaffMember>> list(SessionData session, QString feature) const;

    [[nodiscard]] static QString collectionName(const QString &feature);

private:
    std::shared_ptr<CachedCollectionStore> m_cache;
};
