/*
 * Checks three pure functions through tables of inputs: the initial shown in place of a picture,
 * the guess whether an address leads to an SVG, and the filter that decides which addresses may be
 * loaded. Each test function runs once per row of its _data function and shares no state with the
 * others. No application object is created, so the functions under test have to work without one.
 */
#include "core/presentation/identity_picture.h"

#include <QTest>

/// The fallback face and the address rules of avatars and logos.
class IdentityPictureTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initials_data();
    void initials();
    void svgSources_data();
    void svgSources();
    void loadableAddresses_data();
    void loadableAddresses();
};

void IdentityPictureTest::initials_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initial");
    QTest::newRow("blank") << "   "
                           << "?";
    QTest::newRow("empty") << ""
                           << "?";
    // Trimming comes before the first character is taken, otherwise the result would be a space.
    // Upper-casing must handle accented letters too.
    QTest::newRow("trimmed, upper-cased") << "  álvaro Pérez"
                                          << "Á";
    QTest::newRow("digit") << "3D Talleres"
                           << "3";
    // This letter takes two QChars in UTF-16. Cutting after the first would leave half a surrogate
    // pair, so the initial has to be taken by code point.
    QTest::newRow("outside the basic plane") << "\U0001D4D0bc"
                                             << "\U0001D4D0";
}

void IdentityPictureTest::initials()
{
    QFETCH(QString, name);
    QFETCH(QString, initial);
    QCOMPARE(identity_picture::identityInitial(name), initial);
}

void IdentityPictureTest::svgSources_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("svg");
    QTest::newRow("svg extension") << "https://cdn.example.com/a/logo.svg" << true;
    QTest::newRow("capitals with a query") << "https://cdn.example.com/LOGO.SVG?v=3" << true;
    // An .svg anywhere in the address is enough, so .svgz counts as well.
    QTest::newRow("svg in the middle") << "https://cdn.example.com/x.svgz" << true;
    QTest::newRow("svg endpoint") << "https://avatars.example.com/7.x/initials/svg?seed=Ana" << true;
    QTest::newRow("png") << "https://cdn.example.com/logo.png" << false;
    // Without an extension the word svg counts only when a query follows it, as in the row with
    // ?seed=Ana.
    QTest::newRow("svg without a query") << "https://avatars.example.com/svg" << false;
    QTest::newRow("jpeg with svg-like word") << "https://cdn.example.com/svgs-logo.jpg" << false;
}

void IdentityPictureTest::svgSources()
{
    QFETCH(QString, address);
    QFETCH(bool, svg);
    QCOMPARE(identity_picture::isSvgSource(address), svg);
}

void IdentityPictureTest::loadableAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("url"); // empty: nothing is fetched
    QTest::newRow("https, trimmed") << "  https://cdn.example.com/a.png "
                                    << "https://cdn.example.com/a.png";
    // QUrl lower-cases the scheme, so capitals neither block the address nor survive in the
    // result.
    QTest::newRow("https in capitals") << "HTTPS://cdn.example.com/a.png"
                                       << "https://cdn.example.com/a.png";
    QTest::newRow("blank") << "  "
                           << "";
    QTest::newRow("plain http") << "http://cdn.example.com/a.png"
                                << "";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    QTest::newRow("data") << "data:image/png;base64,AAAA"
                          << "";
    QTest::newRow("relative") << "/uploads/a.png"
                              << "";
    // The scheme is right, but three slashes leave the host empty, and that is refused as well.
    QTest::newRow("no host") << "https:///a.png"
                             << "";
}

void IdentityPictureTest::loadableAddresses()
{
    QFETCH(QString, address);
    QFETCH(QString, url);
    const std::optional<QUrl> loadable = identity_picture::loadableAddress(address);
    // A refused address becomes a null QString, which Qt compares as equal to an empty one.
    QCOMPARE(loadable ? loadable->toString() : QString(), url);
}

QTEST_APPLESS_MAIN(IdentityPictureTest)
#include "identity_picture_test.moc"
