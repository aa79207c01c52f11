/*
 * Table-driven checks of two functions on address strings. One turns what a user enters into an
 * https address, with an empty result for input it refuses; the other takes the tenant name out of
 * such an address. Each _data method supplies the rows, and the test method of the same name runs
 * once per row.
 */
#include "core/models/crm_address.h"

#include <QTest>

class CrmAddressTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void normalize_data();
    void normalize();
    void extractTenant_data();
    void extractTenant();
};

void CrmAddressTest::normalize_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // Blanks and the slash go, capitals become lower case, and a name without a dot gets the
    // service domain.
    QTest::newRow("bare name in capitals") << "  ACME/ " << "https://acme.vantelia.cloud";
    // A host label may not end in a hyphen or exceed 63 characters. Names that break this get only
    // the scheme, as the pair of 64 and 63 characters shows.
    QTest::newRow("name ending in -") << "acme-" << "https://acme-";
    QTest::newRow("64-character label") << QString(64, QLatin1Char('a')) << "https://" + QString(64, QLatin1Char('a'));
    QTest::newRow("63-character label") << QString(63, QLatin1Char('a'))
                                        << "https://" + QString(63, QLatin1Char('a')) + ".vantelia.cloud";
    // A dot marks a full host name, so no domain is added.
    QTest::newRow("host without scheme") << "crm.acme.es" << "https://crm.acme.es";
    QTest::newRow("https with path") << "https://Crm.Acme.es/erp/" << "https://crm.acme.es/erp";
    QTest::newRow("path with many slashes") << "https://crm.acme.es/erp///" << "https://crm.acme.es/erp";
    QTest::newRow("keeps query") << "https://crm.acme.es/a?x=1" << "https://crm.acme.es/a?x=1";
    QTest::newRow("keeps port") << "https://crm.acme.es:8443/" << "https://crm.acme.es:8443";
    QTest::newRow("scheme in capitals") << "HTTPS://crm.acme.es" << "https://crm.acme.es";
    // From here on an empty expected value means that the input is refused.
    QTest::newRow("plain http") << "http://crm.acme.es" << "";
    QTest::newRow("other scheme") << "ftp://crm.acme.es" << "";
    QTest::newRow("no host") << "https:///path" << "";
    QTest::newRow("blank") << "   " << "";
    QTest::newRow("inner blank") << "acme crm" << "";
    // Whatever comes before an "@" is a user part: the connection would go to the host after it.
    QTest::newRow("user part") << "https://acme.vantelia.cloud@evil.example" << "";
    QTest::newRow("user part without scheme") << "acme.vantelia.cloud@evil.example/x" << "";
    QTest::newRow("empty user part") << "https://@crm.acme.es" << "";
    // The C++ literal holds a single backslash. Some URL parsers read it as a slash and others do
    // not, so they would disagree on the host.
    QTest::newRow("backslash before @") << "https://evil.example\\@acme.vantelia.cloud" << "";
    QTest::newRow("user and password") << "https://ana:pw@crm.acme.es" << "";
}

void CrmAddressTest::normalize()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(crm_address::normalizeDestinationUrl(input), expected);
}

void CrmAddressTest::extractTenant_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    QTest::newRow("tenant") << "https://Acme.vantelia.cloud" << "acme";
    // Everything before the service domain counts, dots included.
    QTest::newRow("several labels") << "https://eu.acme.vantelia.cloud/x" << "eu.acme";
    QTest::newRow("other domain") << "https://crm.acme.es" << "";
    QTest::newRow("service domain itself") << "https://vantelia.cloud" << "";
    QTest::newRow("no scheme") << "acme.vantelia.cloud" << "";
    // The service domain must end the host; finding it in the middle is not enough.
    QTest::newRow("look-alike") << "https://acme.vantelia.cloud.evil.es" << "";
}

void CrmAddressTest::extractTenant()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(crm_address::extractTenant(address), expected);
}

// Only strings are handled, so no GUI application is created.
QTEST_GUILESS_MAIN(CrmAddressTest)
#include "crm_address_test.moc"
