#pragma once

#include "core/models/crm_destination.h"
#include "core/presentation/row_list_model.h"

#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

/// One destination card: the destination, and whether it is the active one.
struct DestinationRow
{
    CrmDestination destination;
    bool active = false;
    [[nodiscard]] QString key() const { return destination.id; }
    static const RowRoles<DestinationRow> &roles();
    bool operator==(const DestinationRow &) const = default;
};

/// The destination cards of the settings screen, in the stored order.
/// Roles: `destinationId`, `label`, `subtitle` ("Equipo" or "Portal cliente", " · ", the
/// address), `active` (the active destination's card).
class DestinationListModel : public VANTELIA_ROW_LIST_MODEL(DestinationRow)
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the destination settings")

public:
    enum Role { IdRole = firstRole, LabelRole, SubtitleRole, ActiveRole };

    using RowListModel::RowListModel;

    /// Shows `destinations`, the one of `activeId` as active; cards that stay keep their place.
    void reset(std::vector<CrmDestination> destinations, std::optional<QString> activeId);

    [[nodiscard]] static QString audienceLabel(CrmAudience audience);
};
