#pragma once

#include <QSslConfiguration>

namespace test_support {

/// Client TLS settings that trust the test CA made at build time (and nothing else).
QSslConfiguration clientTlsConfiguration();
/// Server TLS settings with the test server certificate for 127.0.0.1/localhost.
QSslConfiguration serverTlsConfiguration();
/// The folder that holds the test CA.
QString testCertificateDirectory();

} // namespace test_support
