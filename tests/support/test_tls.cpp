/*
 * Builds the two ends of a local TLS connection from PEM files in the build's certificate folder.
 */
#include "test_tls.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

namespace test_support {

namespace {
QByteArray readFile(const QString &name)
{
    QFile file(testCertificateDirectory() + QLatin1Char('/') + name);
    // qFatal ends the program, so callers never get empty data for a missing file.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test certificate file");
    return file.readAll();
}
} // namespace

QString testCertificateDirectory()
{
    return QStringLiteral(VANTELIA_TEST_CERT_DIR);
}

QSslConfiguration clientTlsConfiguration()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Replaces the default CA list instead of adding to it.
    config.setCaCertificates(QSslCertificate::fromData(readFile(QStringLiteral("ca.crt")), QSsl::Pem));
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return config;
}

QSslConfiguration serverTlsConfiguration()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(readFile(QStringLiteral("server.crt")), QSsl::Pem));
    // The key's algorithm must be named: server.key has to hold an elliptic curve key, or the
    // QSslKey is null.
    config.setPrivateKey(QSslKey(readFile(QStringLiteral("server.key")), QSsl::Ec, QSsl::Pem));
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    return config;
}

} // namespace test_support
