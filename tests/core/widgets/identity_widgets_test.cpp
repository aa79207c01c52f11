/*
 * Loads one scene with avatars, logos and a text, keeps it for all tests, and checks which face or
 * picture is visible after properties change. RemotePicture fetches through the fake server's
 * transport, so the answers registered on m_fake decide how each load ends. Loaded pictures are
 * remembered by address, so the tests take a new one from address() for each load and register its
 * answer before handing it to the widget. Opened links land in the recording launcher, where the
 * test reads them.
 */
#include "core/presentation/actionable_text.h"
#include "core/widgets/remote_picture.h"
#include "tests/support/fake_crm.h"
#include "tests/support/platform_fakes.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/ui_input.h"

#include <QBuffer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)

using namespace test_support;
using namespace std::chrono_literals;

// Lets the data tables below carry a whole response as a column.
Q_DECLARE_METATYPE(FakeResponse)

namespace {

// Encodes a one-colour picture in memory. It is twice as wide as high, so it does not match the
// square and round frames it is drawn in.
QByteArray png(const QColor &colour)
{
    QImage image(32, 16, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QByteArray svg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="#0a0"/></svg>)";

// The tests find the items by objectName. screenshot() also samples fixed pixels, so moving the
// row or changing the first avatar's radius means adapting its points.
const char scene[] = R"(
import QtQuick
import Vantelia.Core.Widgets
Window {
    width: 420; height: 80; visible: true; color: "#eeeeee"
    Row {
        x: 10; y: 10; spacing: 10
        UserAvatar { objectName: "avatar"; radius: 24 }
        UserAvatar { radius: 24; name: "lucía" }
        TenantLogo { objectName: "logo"; size: 40 }
        TenantLogo { objectName: "svgLogo"; size: 40; name: "Norte" }
        ActionableText { objectName: "text"; width: 170 }
    }
}
)";

} // namespace

/// The avatar, the tenant logo and the actionable text as the toolkit draws them.
class IdentityWidgetsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void avatarFaces_data();
    void avatarFaces();
    void logoFaces_data();
    void logoFaces();
    void faceWhileLoading_data();
    void faceWhileLoading();
    void linksOpenWhenTapped();
    void screenshot();

private:
    QQuickItem *item(const char *name) const
    {
        return m_window->findChild<QQuickItem *>(QLatin1String(name));
    }
    // Searches below the given widget only, since the avatars and logos all have inner items with
    // the same names, such as "picture".
    static QQuickItem *child(QQuickItem *parent, const char *name)
    {
        return parent->findChild<QQuickItem *>(QLatin1String(name));
    }
    // Gives a different address on every call: "/a.png" becomes "/p1/a.png", then "/p2/a.png".
    // This keeps a picture remembered from an earlier row from answering in place of the fake.
    // Callers keep the result, as a second call would not match it.
    QString address(const QString &path)
    {
        return m_fake.baseUrl() + QStringLiteral("/p%1").arg(++m_counter) + path;
    }
    // The fake is keyed by path alone, so the query is dropped: "/p3/avatar/svg?seed=Ana" is
    // registered as "/p3/avatar/svg".
    QString route(const QString &url) const { return QUrl(url).path(); }

    FakeCrm m_fake;
    int m_counter = 0;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::shared_ptr<RecordingUrlLauncher> m_launcher = std::make_shared<RecordingUrlLauncher>();
};

void IdentityWidgetsTest::initTestCase()
{
    // The transport and the launcher are set before the scene is created, so no item can start
    // with others.
    RemotePicture::configure({FakeCrm::transport(), {2s, 2s}});
    ActionableTextModel::setUrlLauncher(m_launcher);
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&m_engine);
    component.setData(scene, QUrl());
    // The created window has no parent, so m_window owns it. If creation fails the pointer stays
    // null and the next check prints the component's errors.
    m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
    QVERIFY2(m_window, qPrintable(component.errorString()));
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void IdentityWidgetsTest::cleanupTestCase()
{
    // The texts go before the launcher they use. The launcher is held statically and would
    // otherwise outlive this test.
    m_window.reset();
    ActionableTextModel::setUrlLauncher(nullptr);
}

// The picture column also decides the face, as exactly one of the two is visible. The initial is
// checked in every row, even where the picture hides it.
void IdentityWidgetsTest::avatarFaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path"); // on the fake; empty: no address; "http:": a plain http address
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("initial");
    const FakeResponse bitmap = FakeResponse::raw(200, "image/png", png(Qt::red));
    // A name of spaces alone counts as blank and gives "?"; the next row skips the leading space
    // and capitalises the letter.
    QTest::newRow("blank name, no picture") << "   "
                                            << "" << bitmap << false << "?";
    QTest::newRow("initial") << " lucía"
                             << "" << bitmap << false << "L";
    QTest::newRow("bitmap") << "Ana"
                            << "/a.png" << bitmap << true << "A";
    QTest::newRow("svg") << "Ana"
                         << "/avatar/svg?seed=Ana" << FakeResponse::raw(200, "image/svg+xml", svg) << true
                         << "A";
    QTest::newRow("missing picture") << "Ana"
                                     << "/a.png" << FakeResponse::raw(404, "text/html", "no") << false << "A";
    // The status and the type both promise a picture, so the failure shows only on decoding.
    QTest::newRow("not a picture") << "Ana"
                                   << "/a.png" << FakeResponse::raw(200, "image/png", "garbage") << false
                                   << "A";
    QTest::newRow("broken svg") << "Ana"
                                << "/a.SVG" << FakeResponse::raw(200, "image/svg+xml", "<svg") << false
                                << "A";
    // Only so much of a picture is read: an answer over the limit leaves the face.
    const auto paddedSvg = [](qint64 size) {
        // Builds a valid drawing of any size: the closing tag gives way to the start of a comment,
        // repeated "x" fills it, and the tail closes the comment and the drawing.
        GeneratedBody body{QByteArray(svg).replace("</svg>", "<!--"), "x", 0, "--></svg>"};
        // With no units yet, size() is the length of the head and tail, 109 and 9 bytes. A body of
        // 1000 bytes would thus need 882 units of one byte.
        body.units = size - body.size();
        // A chunked answer does not announce its length, so the limit has to take effect while the
        // body is read.
        body.end = GeneratedBody::End::chunked;
        return FakeResponse::generate(200, "image/svg+xml", body);
    };
    // The limit is inclusive: a body of exactly this size is drawn, and one more byte leaves the
    // face.
    QTest::newRow("svg at the size limit") << "Ana"
                                           << "/limit.svg" << paddedSvg(answer_size::picture) << true << "A";
    QTest::newRow("svg over the size limit") << "Ana"
                                             << "/over.svg" << paddedSvg(answer_size::picture + 1) << false << "A";
    QTest::newRow("plain http is not fetched") << "Ana"
                                               << "http:" << bitmap << false << "A";
}

void IdentityWidgetsTest::avatarFaces()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(FakeResponse, answer);
    QFETCH(bool, picture);
    QFETCH(QString, initial);

    // Also forgets earlier requests, so the checks at the end see those of this row alone.
    m_fake.reset();
    QString url;
    if (path == QLatin1String("http:")) {
        // No answer is registered for this address, and the test expects that not even a request
        // arrives.
        url = address(QStringLiteral("/a.png")).replace(QStringLiteral("https:"), QStringLiteral("http:"));
    } else if (!path.isEmpty()) {
        url = address(path);
        m_fake.on("GET", route(url), answer);
    }
    QQuickItem *avatar = item("avatar");
    avatar->setProperty("name", name);
    avatar->setProperty("imageUrl", url);
    auto *drawn = qobject_cast<RemotePicture *>(child(avatar, "picture"));
    QQuickItem *face = child(avatar, "fallbackFace");
    // Setting an address turns the status to Loading at once, as faceWhileLoading() checks, so
    // this wait cannot pass on the result of the row before.
    QTRY_VERIFY(drawn->status() != RemotePicture::Status::Loading);

    QCOMPARE(drawn->isVisible(), picture);
    QCOMPARE(face->isVisible(), !picture);
    // The text has to stay the first child of the face for this lookup.
    QCOMPARE(face->childItems().front()->property("text").toString(), initial);
    if (path == QLatin1String("http:"))
        QVERIFY(m_fake.requests().empty());
    // Picture requests must carry no credentials.
    for (const RecordedRequest &request : m_fake.requests()) {
        QVERIFY(!request.hasHeader("Authorization"));
        QVERIFY(!request.hasHeader("Cookie"));
    }
}

// Exactly one of the three flags is true in each row. A failed load leaves the inner face in the
// white square, not the full tinted one, which belongs to a logo without an address.
void IdentityWidgetsTest::logoFaces_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<bool>("fullFace");  // the tinted square of a logo without address
    QTest::addColumn<bool>("innerFace"); // the face inside the white square
    QTest::addColumn<bool>("picture");
    const FakeResponse drawing = FakeResponse::raw(200, "image/svg+xml", svg);
    QTest::newRow("no address") << "" << drawing << true << false << false;
    QTest::newRow("svg") << "/logo.svg?v=2" << drawing << false << false << true;
    // The address ends in .webp but the answer is a PNG, and it is still drawn: the ending does
    // not settle how a bitmap is decoded.
    QTest::newRow("bitmap") << "/logo.webp" << FakeResponse::raw(200, "image/png", png(Qt::blue)) << false
                            << false << true;
    QTest::newRow("failure") << "/logo.png" << FakeResponse::raw(500, "text/plain", "") << false << true
                             << false;
}

void IdentityWidgetsTest::logoFaces()
{
    QFETCH(QString, path);
    QFETCH(FakeResponse, answer);
    QFETCH(bool, fullFace);
    QFETCH(bool, innerFace);
    QFETCH(bool, picture);

    m_fake.reset();
    const QString url = path.isEmpty() ? QString() : address(path);
    if (!url.isEmpty())
        m_fake.on("GET", route(url), answer);
    QQuickItem *logo = item("logo");
    logo->setProperty("name", QStringLiteral("talleres norte"));
    logo->setProperty("logoUrl", url);
    auto *drawn = qobject_cast<RemotePicture *>(child(logo, "picture"));
    QTRY_VERIFY(drawn->status() != RemotePicture::Status::Loading);

    QCOMPARE(child(logo, "fallbackFace")->isVisible(), fullFace);
    QCOMPARE(child(logo, "loadingFace")->isVisible(), innerFace);
    QCOMPARE(drawn->isVisible(), picture);
}

// Until the answer arrives only the address can tell a drawing from a bitmap, so its ending
// decides what is shown meanwhile.
void IdentityWidgetsTest::faceWhileLoading_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("faceWhileLoading");
    QTest::newRow("svg shows the face") << "/slow.svg" << true;
    QTest::newRow("bitmap shows nothing") << "/slow.png" << false;
}

void IdentityWidgetsTest::faceWhileLoading()
{
    QFETCH(QString, path);
    QFETCH(bool, faceWhileLoading);

    m_fake.reset();
    const QString url = address(path);
    const QByteArray body = path.endsWith(QLatin1String(".svg")) ? svg : png(Qt::green);
    // The delay leaves time to look at the loading state. Both rows get the same vague type, so
    // the headers give no hint of the kind.
    m_fake.on("GET", route(url), FakeResponse::raw(200, "image/*", body).afterHeaders(400ms));
    QQuickItem *avatar = item("avatar");
    avatar->setProperty("imageUrl", url);
    auto *drawn = qobject_cast<RemotePicture *>(child(avatar, "picture"));
    // Compared without waiting, because the status must change within the property write itself.
    QCOMPARE(drawn->status(), RemotePicture::Status::Loading);
    QCOMPARE(child(avatar, "fallbackFace")->isVisible(), faceWhileLoading);
    QVERIFY(!drawn->isVisible());
    QTRY_COMPARE(drawn->status(), RemotePicture::Status::Ready);
    QVERIFY(!child(avatar, "fallbackFace")->isVisible());

    // The same picture again comes from memory, without a request.
    avatar->setProperty("imageUrl", QString());
    // The address is emptied first, since writing the same value again would be no change and
    // start no load.
    avatar->setProperty("imageUrl", url);
    QTRY_COMPARE(drawn->status(), RemotePicture::Status::Ready);
    QCOMPARE(m_fake.requests().size(), size_t(1));
}

namespace {

// Searches depth first through the visual children, because several pieces share one objectName
// and only the format tells them apart. Format 0 is plain text. Returns null while no rich piece
// exists, which lets the caller try again.
QQuickItem *findRichPiece(QQuickItem *item)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == QLatin1String("textPiece") && child->property("textFormat").toInt() != 0)
            return child;
        if (QQuickItem *found = findRichPiece(child))
            return found;
    }
    return nullptr;
}

} // namespace

void IdentityWidgetsTest::linksOpenWhenTapped()
{
    QQuickItem *text = item("text");
    text->setProperty("text", QStringLiteral("<b>Hola</b>, llama al 600 111 222."));
    // The piece that holds the link is rich text, the markup typed in it escaped.
    QQuickItem *label = nullptr;
    QTRY_VERIFY(label = findRichPiece(text));
    QVERIFY(label->property("text").toString().contains(QStringLiteral("&lt;b&gt;Hola&lt;/b&gt;")));
    QVERIFY(text->implicitHeight() > 0);
    // Emits the label's own signal in place of a tap, so the test needs no position of the link in
    // the text. The link is referred to by "0", not by its target, and the number's spaces are
    // gone in the opened address.
    QVERIFY(QMetaObject::invokeMethod(label, "linkActivated", Q_ARG(QString, QStringLiteral("0"))));
    QCOMPARE(m_launcher->opened, QList<QUrl>{QUrl(QStringLiteral("tel:600111222"))});
}

void IdentityWidgetsTest::screenshot()
{
    m_fake.reset();
    const QString avatarUrl = address(QStringLiteral("/shot.png"));
    m_fake.on("GET", route(avatarUrl), FakeResponse::raw(200, "image/png", png(QColor(0x30, 0x80, 0xd0))));
    item("avatar")->setProperty("imageUrl", avatarUrl);
    // Without an address this logo shows its tinted face, so the image holds both kinds of logo.
    item("logo")->setProperty("logoUrl", QString());
    const QString logoUrl = address(QStringLiteral("/shot.svg"));
    m_fake.on("GET", route(logoUrl), FakeResponse::raw(200, "image/svg+xml", svg));
    item("svgLogo")->setProperty("logoUrl", logoUrl);
    item("text")->setProperty("text", QStringLiteral("Web www.example.com o ana@example.com"));
    auto *drawn = qobject_cast<RemotePicture *>(child(item("avatar"), "picture"));
    // Both pictures must be ready before frames are counted; otherwise the grab could still show a
    // face.
    QTRY_COMPARE(drawn->status(), RemotePicture::Status::Ready);
    QTRY_COMPARE(qobject_cast<RemotePicture *>(child(item("svgLogo"), "picture"))->status(),
                 RemotePicture::Status::Ready);
    UI_VERIFY(waitFrames(m_window.get(), 2)); // the pictures drawn
    const QImage image = m_window->grabWindow();
    QVERIFY(!image.isNull());
    // The picture is drawn inside the ring and clipped to a circle: its centre is the picture's
    // colour, its corner the window's.
    const qreal ratio = image.devicePixelRatio();
    // The avatar starts at 10,10 and is 48 wide, so its centre is 34,34. The point 12,12 lies
    // inside that square but about 31 from the centre, beyond the radius of 24. The grabbed image
    // is in device pixels, hence the ratio.
    QCOMPARE(image.pixelColor(QPoint(34, 34) * ratio), QColor(0x30, 0x80, 0xd0));
    QCOMPARE(image.pixelColor(QPoint(12, 12) * ratio), QColor(0xee, 0xee, 0xee));
    image.save(screenshotPath(QStringLiteral(VANTELIA_SCREENSHOT_DIR), QStringLiteral("identity_widgets")));
}

QTEST_MAIN(IdentityWidgetsTest)
#include "identity_widgets_test.moc"
