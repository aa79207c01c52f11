#include "destination_dialogs.h"
#include "qml_pages/vantelia_auth.h"

#include "core/models/crm_address.h"

ServerConfirmationDialog::ServerConfirmationDialog(TenantQrConfig config, QObject *parent)
    : QObject(parent), m_config(std::move(config))
{}

QUrl ServerConfirmationDialog::dialogSource()
{
    return qml_pages::auth::ServerConfirmationDialog();
}

QString ServerConfirmationDialog::displayHost(const QString &address)
{
    const std::optional<crm_address::AddressParts> parts = crm_address::split(address);
    if (!parts || parts->host.isEmpty())
        return address;
    // The encoded form is what the connection goes to; a name that only looks like another
    // one shows up here as "xn--…".
    const QByteArray ace = QUrl::toAce(parts->host);
    if (!ace.isEmpty())
        return QString::fromLatin1(ace);
    // Not a valid international name: show every non-ASCII character escaped rather than drawn.
    return QString::fromLatin1(QUrl::toPercentEncoding(parts->host, ".-:[]"));
}

QUrl AudienceChoiceDialog::dialogSource()
{
    return qml_pages::auth::AudienceChoiceDialog();
}

DestinationRemovalDialog::DestinationRemovalDialog(const QString &label, QObject *parent)
    : QObject(parent),
      m_message(QStringLiteral("Se eliminará ") + label + QStringLiteral(" de este dispositivo."))
{}

QUrl DestinationRemovalDialog::dialogSource()
{
    return qml_pages::auth::DestinationRemovalDialog();
}
