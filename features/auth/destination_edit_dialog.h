#pragma once

#include "core/models/crm_address.h"
#include "core/models/crm_destination.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

/// The fixed texts of the destination dialog.
struct DestinationEditDialogLabels
{
    Q_GADGET
    QML_VALUE_TYPE(destinationEditDialogLabels)
    /// The example under "Tenant o URL".
    Q_PROPERTY(QString addressHint MEMBER addressHint CONSTANT)

public:
    QString addressHint = QStringLiteral("brivanta o brivanta") + crm_address::tenantDomainSuffix();
};

/// View-model of the dialog that adds or edits one destination: its fields, the choice of
/// audience and the texts under invalid fields. `save` validates and, when both fields are
/// valid, gives the destination the dialog closes with.
class DestinationEditDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the destination settings")
    /// "Añadir destino" or "Editar destino".
    Q_PROPERTY(QString title READ title CONSTANT)
    /// The "Nombre" field.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    /// The "Tenant o URL" field.
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    /// The selected audience: true for "Cliente" (portal), false for "Equipo" (staff).
    Q_PROPERTY(bool portal READ portal WRITE setPortal NOTIFY portalChanged)
    /// The text under "Nombre" after a failed validation; empty when valid.
    Q_PROPERTY(QString nameError READ nameError NOTIFY errorsChanged)
    /// The text under "Tenant o URL" after a failed validation; empty when valid.
    Q_PROPERTY(QString addressError READ addressError NOTIFY errorsChanged)
    Q_PROPERTY(DestinationEditDialogLabels labels READ labels CONSTANT)

public:
    /// A dialog for `existing`, or for a new destination whose id `makeId` gives on save.
    DestinationEditDialog(std::optional<CrmDestination> existing, std::function<QString()> makeId,
                          QObject *parent = nullptr);

    [[nodiscard]] static QUrl dialogSource();

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString &name);
    [[nodiscard]] QString address() const { return m_address; }
    void setAddress(const QString &address);
    [[nodiscard]] bool portal() const { return m_audience == CrmAudience::portal; }
    void setPortal(bool portal);
    [[nodiscard]] CrmAudience audience() const { return m_audience; }
    [[nodiscard]] QString nameError() const { return m_nameError; }
    [[nodiscard]] QString addressError() const { return m_addressError; }
    [[nodiscard]] static DestinationEditDialogLabels labels() { return {}; }

    /// Validates both fields; the destination to close with when both are valid, else none
    /// (the texts under the fields say why).
    [[nodiscard]] std::optional<CrmDestination> validate();
    /// "Guardar": validates and, when valid, asks to close with the destination.
    Q_INVOKABLE void save();
    /// "Cancelar": asks to close without a result.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void nameChanged();
    void addressChanged();
    void portalChanged();
    void errorsChanged();
    /// The dialog closes with this destination.
    void accepted(const CrmDestination &destination);
    /// The dialog closes without a result.
    void cancelled();

private:
    std::optional<CrmDestination> m_existing;
    std::function<QString()> m_makeId;
    QString m_name;
    QString m_address;
    CrmAudience m_audience = CrmAudience::staff;
    QString m_nameError;
    QString m_addressError;
};
