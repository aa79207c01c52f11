#pragma once

#include "core/models/crm_address.h"
#include "core/models/crm_destination.h"
#include "core/widgets/form_text_field.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

/// View-model of the dialog that adds or edits one destination: its fields ("Nombre", and
/// "Tenant o URL" with its example under it), the choice of audience and the texts under
/// invalid fields. `save` validates and, when both fields are valid, gives the destination the
/// dialog closes with.
class DestinationEditDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the destination settings")
    /// "Añadir destino" or "Editar destino".
    Q_PROPERTY(QString title READ title CONSTANT)
    /// The "Nombre" field.
    Q_PROPERTY(FormTextFieldModel *nameField READ nameField CONSTANT)
    /// The "Tenant o URL" field.
    Q_PROPERTY(FormTextFieldModel *addressField READ addressField CONSTANT)
    /// The selected audience: true for "Cliente" (portal), false for "Equipo" (staff).
    Q_PROPERTY(bool portal READ portal WRITE setPortal NOTIFY portalChanged)

public:
    /// A dialog for `existing`, or for a new destination whose id `makeId` gives on save.
    DestinationEditDialog(std::optional<CrmDestination> existing, std::function<QString()> makeId,
                          QObject *parent = nullptr);

    [[nodiscard]] static QUrl dialogSource();

    [[nodiscard]] QString title() const;
    [[nodiscard]] FormTextFieldModel *nameField() const { return m_name; }
    [[nodiscard]] FormTextFieldModel *addressField() const { return m_address; }
    [[nodiscard]] QString name() const { return m_name->text(); }
    void setName(const QString &name) { m_name->setText(name); }
    [[nodiscard]] QString address() const { return m_address->text(); }
    void setAddress(const QString &address) { m_address->setText(address); }
    [[nodiscard]] bool portal() const { return m_audience == CrmAudience::portal; }
    void setPortal(bool portal);
    [[nodiscard]] CrmAudience audience() const { return m_audience; }
    /// The texts under the fields after a failed validation; empty when valid.
    [[nodiscard]] QString nameError() const { return m_name->errorText(); }
    [[nodiscard]] QString addressError() const { return m_address->errorText(); }
    /// The example under "Tenant o URL".
    [[nodiscard]] static QString addressExample();

    /// Validates both fields; the destination to close with when both are valid, else none
    /// (the texts under the fields say why).
    [[nodiscard]] std::optional<CrmDestination> validate();
    /// "Guardar": validates and, when valid, asks to close with the destination.
    Q_INVOKABLE void save();
    /// "Cancelar": asks to close without a result.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void portalChanged();
    /// The dialog closes with this destination.
    void accepted(const CrmDestination &destination);
    /// The dialog closes without a result.
    void cancelled();

private:
    std::optional<CrmDestination> m_existing;
    std::function<QString()> m_makeId;
    FormTextFieldModel *m_name;
    FormTextFieldModel *m_address;
    CrmAudience m_audience = CrmAudience::staff;
};
