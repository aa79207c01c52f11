#pragma once

#include "core/models/crm_destination.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

/// The destination cards of the settings screen, in the stored order.
/// Roles: `destinationId`, `label`, `subtitle` ("Equipo" or "Portal cliente", " · ", the
/// address), `active` (the active destination's card).
class DestinationListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the destination settings")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, LabelRole, SubtitleRole, ActiveRole };

    using QAbstractListModel::QAbstractListModel;

    void reset(std::vector<CrmDestination> destinations, std::optional<QString> activeId);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] static QString audienceLabel(CrmAudience audience);

Q_SIGNALS:
    void countChanged();

private:
    std::vector<CrmDestination> m_destinations;
    std::optional<QString> m_activeId;
};
