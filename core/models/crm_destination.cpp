/*
 * Writes a destination to JSON and reads it back under the same four keys; a key renamed on one
 * side alone would make that text read back empty, or the audience as staff.
 */
#include "crm_destination.h"

Json CrmDestination::toJson() const
{
    Json object = Json::object();
    object["id"] = json::ss(id);
    object["crmUrl"] = json::ss(crmUrl);
    object["label"] = json::ss(label);
    object["audience"] = json::ss(audienceName(audience));
    return object;
}

CrmDestination CrmDestination::fromJson(const Json &object)
{
    CrmDestination destination;
    destination.id = json::textOf(object, "id");
    destination.crmUrl = json::textOf(object, "crmUrl");
    destination.label = json::textOf(object, "label");
    destination.audience =
        json::textOf(object, "audience") == QLatin1String("portal") ? CrmAudience::portal : CrmAudience::staff;
    return destination;
}
