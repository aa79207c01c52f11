#pragma once

#include "finance_composer_schema.h"

#include "core/models/session_data.h"
#include "core/services/cached_collection_store.h"

#include <QString>

#include <memory>

/// The finance forms the tenant's server describes ("budget", "expense"), with a device copy
/// per type that stands in when the server cannot be reached for now. Stateless: any screen
/// may make one.
class FinanceComposerRepository
{
public:
    FinanceComposerRepository(std::shared_ptr<SecureStorage> storage, std::shared_ptr<Clock> clock);

    /// What an answer without a form description fails with.
    [[nodiscard]] static QString missingSchemaText()
    {
        return QStringLiteral("El CRM no devolvió la configuración del formulario.");
    }
    [[nodiscard]] static QString path(const QString &type);
    /// The device copy's name for a type.
    [[nodiscard]] static QString collectionName(const QString &type);

    /// The form of `type`. An answer without a description fails (with a copy or not); a
    /// failure worth retrying (no connection, time-out, 408, 429, 5xx) reads the device copy,
    /// and only without one reports the request's failure. Every other failure propagates.
    [[nodiscard]] QCoro::Task<FinanceComposerSchema> load(SessionData session, QString type) const;

private:
    std::shared_ptr<CachedCollectionStore> m_cache;
};
