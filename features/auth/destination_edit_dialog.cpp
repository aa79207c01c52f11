#include "destination_edit_dialog.h"
#include "qml_pages/vantelia_auth.h"

#include "core/models/crm_address.h"

#include <QUrl>

DestinationEditDialog::DestinationEditDialog(std::optional<CrmDestination> existing,
                                             std::function<QString()> makeId, QObject *parent)
    : QObject(parent), m_existing(std::move(existing)), m_makeId(std::move(makeId))
{
    if (m_existing) {
        m_name = m_existing->label;
        m_address = m_existing->crmUrl;
        m_audience = m_existing->audience;
    }
}

QUrl DestinationEditDialog::dialogSource()
{
    return qml_pages::auth::DestinationEditDialog();
}

QString DestinationEditDialog::title() const
{
    return m_existing ? QStringLiteral("Editar destino") : QStringLiteral("Añadir destino");
}

void DestinationEditDialog::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
}

void DestinationEditDialog::setAddress(const QString &address)
{
    if (address == m_address)
        return;
    m_address = address;
    Q_EMIT addressChanged();
}

void DestinationEditDialog::setPortal(bool portal)
{
    const CrmAudience audience = portal ? CrmAudience::portal : CrmAudience::staff;
    if (audience == m_audience)
        return;
    m_audience = audience;
    Q_EMIT portalChanged();
}

std::optional<CrmDestination> DestinationEditDialog::validate()
{
    const QString label = m_name.trimmed();
    const QString crmUrl = crm_address::normalizeDestinationUrl(m_address);
    m_nameError = label.isEmpty() ? QStringLiteral("Indica un nombre.") : QString();
    m_addressError = crmUrl.isEmpty() ? QStringLiteral("Indica un tenant o una URL válida.") : QString();
    Q_EMIT errorsChanged();
    if (!m_nameError.isEmpty() || !m_addressError.isEmpty())
        return std::nullopt;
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
