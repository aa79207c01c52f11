#pragma once

#include "core/models/tenant_qr_config.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

/// The fixed texts of "Confirmar servidor".
struct ServerConfirmationDialogLabels
{
    Q_GADGET
    QML_VALUE_TYPE(serverConfirmationDialogLabels)
    Q_PROPERTY(QString notice MEMBER notice CONSTANT)

public:
    QString notice = QStringLiteral("Las credenciales de acceso se enviarán únicamente a este servidor HTTPS.");
};

/// View-model of "Confirmar servidor": who the scanned code says the server is, with its host
/// in its encoded (punycode) form so that a look-alike name shows what it really is.
class ServerConfirmationDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the destination settings")
    Q_PROPERTY(QString tenantName READ tenantName CONSTANT)
    /// The server's host name as sent on the wire, or the whole address when it has none.
    Q_PROPERTY(QString host READ host CONSTANT)
    /// The full tenant address.
    Q_PROPERTY(QString address READ address CONSTANT)
    Q_PROPERTY(ServerConfirmationDialogLabels labels READ labels CONSTANT)

public:
    explicit ServerConfirmationDialog(TenantQrConfig config, QObject *parent = nullptr);

    [[nodiscard]] static QUrl dialogSource();
    /// The host of `address` in ASCII-compatible form; the whole address when it has no host.
    [[nodiscard]] static QString displayHost(const QString &address);

    [[nodiscard]] QString tenantName() const { return m_config.tenantName; }
    [[nodiscard]] QString host() const { return displayHost(m_config.tenantUrl); }
    [[nodiscard]] QString address() const { return m_config.tenantUrl; }
    [[nodiscard]] static ServerConfirmationDialogLabels labels() { return {}; }

    /// "Confiar y continuar" (true) or "Cancelar" (false).
    Q_INVOKABLE void answer(bool trusted) { Q_EMIT answered(trusted); }

Q_SIGNALS:
    void answered(bool trusted);

private:
    TenantQrConfig m_config;
};

/// View-model of "Eliminar destino": whether a destination goes from this device.
class DestinationRemovalDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the destination settings")
    /// "Se eliminará " + label + " de este dispositivo."
    Q_PROPERTY(QString message READ message CONSTANT)

public:
    explicit DestinationRemovalDialog(const QString &label, QObject *parent = nullptr);

    [[nodiscard]] static QUrl dialogSource();
    [[nodiscard]] QString message() const { return m_message; }

    /// "Eliminar" (true) or "Cancelar" (false).
    Q_INVOKABLE void answer(bool remove) { Q_EMIT answered(remove); }

Q_SIGNALS:
    void answered(bool remove);

private:
    QString m_message;
};

/// View-model of "¿Cómo accederás?": the audience the scanned destination signs in with.
class AudienceChoiceDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the destination settings")

public:
    using QObject::QObject;

    [[nodiscard]] static QUrl dialogSource();

    /// "Soy cliente" (true, portal) or "Soy equipo" (false, staff).
    Q_INVOKABLE void choose(bool portal) { Q_EMIT chosen(portal); }

Q_SIGNALS:
    void chosen(bool portal);
};
