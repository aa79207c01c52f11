/*
 * Holds the state behind the dialog for one destination and turns its two text fields and audience
 * into a CrmDestination. The page edits the field models directly; save runs validate, which
 * writes the error texts and builds the result, and a signal then hands it to whoever opened the
 * dialog. Nothing is stored here, and the dialog does not close itself.
 */
#include "destination_edit_dialog.h"
#include "qml_pages/vantelia_auth.h"

#include "core/models/crm_address.h"

#include <QUrl>

DestinationEditDialog::DestinationEditDialog(std::optional<CrmDestination> existing,
                                             std::function<QString()> makeId, QObject *parent)
    : QObject(parent), m_existing(std::move(existing)), m_makeId(std::move(makeId)),
      m_name(new FormTextFieldModel(this)), m_address(new FormTextFieldModel(this))
{
    m_name->setLabel(QStringLiteral("Nombre"));
    m_address->setLabel(QStringLiteral("Tenant o URL"));
    m_address->setHint(addressExample());
    // For an existing destination the fields start with its values; a new one keeps empty fields
    // and the staff audience.
    if (m_existing) {
        m_name->setText(m_existing->label);
        m_address->setText(m_existing->crmUrl);
        m_audience = m_existing->audience;
    }
}

QString DestinationEditDialog::addressExample()
{
    return QStringLiteral("brivanta o brivanta") + crm_address::tenantDomainSuffix();
}

QUrl DestinationEditDialog::dialogSource()
{
    return qml_pages::auth::DestinationEditDialog();
}

QString DestinationEditDialog::title() const
{
    return m_existing ? QStringLiteral("Editar destino") : QStringLiteral("Añadir destino");
}

void DestinationEditDialog::setPortal(bool portal)
{
    const CrmAudience audience = portal ? CrmAudience::portal : CrmAudience::staff;
    if (audience == m_audience)
        return;
    m_audience = audience;
    Q_EMIT portalChanged();
}

// Both error texts are written on every call, so a corrected field loses its old message even
// while the other is still wrong.
std::optional<CrmDestination> DestinationEditDialog::validate()
{
    const QString label = m_name->text().trimmed();
    const QString crmUrl = crm_address::normalizeDestinationUrl(m_address->text());
    m_name->setErrorText(label.isEmpty() ? QStringLiteral("Indica un nombre.") : QString());
    m_address->setErrorText(crmUrl.isEmpty() ? QStringLiteral("Indica un tenant o una URL válida.") : QString());
    if (label.isEmpty() || crmUrl.isEmpty())
        return std::nullopt;
    // An edited destination keeps its id. makeId runs only for a new one, and only once both
    // fields have passed.
    return CrmDestination{m_existing ? m_existing->id : m_makeId(), crmUrl, label, m_audience};
}

void DestinationEditDialog::save()
{
    if (const std::optional<CrmDestination> destination = validate())
        Q_EMIT accepted(*destination);
}

void DestinationEditDialog::cancel()
{
    Q_EMIT cancelled();
}
