#include "destination_list_model.h"

void DestinationListModel::reset(std::vector<CrmDestination> destinations, std::optional<QString> activeId)
{
    const int before = int(m_destinations.size());
    beginResetModel();
    m_destinations = std::move(destinations);
    m_activeId = std::move(activeId);
    endResetModel();
    if (before != int(m_destinations.size()))
        Q_EMIT countChanged();
}

int DestinationListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_destinations.size());
}

QString DestinationListModel::audienceLabel(CrmAudience audience)
{
    return audience == CrmAudience::portal ? QStringLiteral("Portal cliente") : QStringLiteral("Equipo");
}

QVariant DestinationListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_destinations.size()))
        return {};
    const CrmDestination &destination = m_destinations[std::size_t(index.row())];
    switch (role) {
    case IdRole:
        return destination.id;
    case LabelRole:
        return destination.label;
    case SubtitleRole:
        return audienceLabel(destination.audience) + QStringLiteral(" · ") + destination.crmUrl;
    case ActiveRole:
        return m_activeId == destination.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> DestinationListModel::roleNames() const
{
    return {
        {IdRole, "destinationId"}, {LabelRole, "label"}, {SubtitleRole, "subtitle"}, {ActiveRole, "active"}};
}
