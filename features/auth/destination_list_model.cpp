/*
 * Turns the stored destinations into card rows for QML. The owner calls reset with the full list
 * after each change; it marks the active row and hands the rows to the base model, which reads
 * them through the role table.
 */
#include "destination_list_model.h"

const RowRoles<DestinationRow> &DestinationRow::roles()
{
    // The entries follow the order of DestinationListModel::Role.
    static const RowRoles<DestinationRow> table{
        {"destinationId", [](const DestinationRow &row) { return QVariant(row.destination.id); }},
        {"label", [](const DestinationRow &row) { return QVariant(row.destination.label); }},
        {"subtitle",
         [](const DestinationRow &row) {
             return QVariant(DestinationListModel::audienceLabel(row.destination.audience) +
                             QStringLiteral(" · ") + row.destination.crmUrl);
         }},
        fieldRole("active", &DestinationRow::active)};
    return table;
}

void DestinationListModel::reset(std::vector<CrmDestination> destinations, std::optional<QString> activeId)
{
    std::vector<DestinationRow> rows;
    rows.reserve(destinations.size());
    for (CrmDestination &destination : destinations) {
        // Compared before the move below empties the destination. Without an active id no card
        // matches.
        const bool active = activeId == destination.id;
        rows.push_back({std::move(destination), active});
    }
    setRows(std::move(rows));
}

QString DestinationListModel::audienceLabel(CrmAudience audience)
{
    return audience == CrmAudience::portal ? QStringLiteral("Portal cliente") : QStringLiteral("Equipo");
}
