/*
 * Exercises tenant QR scanning from a drawn picture to the configuration that the awaiting caller
 * receives. Some tests hand generated images to the decoder and parse the text; others push a
 * scanner page over a home page and either call onDetect directly or show pictures through a fake
 * frame source. Refusals are timed by a clock moved by hand, while throttling runs on real time.
 * The outcome of the push is read through PushedScanner, whose coroutine is already waiting when
 * the first code arrives.
 */
#include "features/auth/camera_frame_source.h"
#include "features/auth/qr_code_decoder.h"
#include "features/auth/tenant_qr_scanner_screen.h"
#include "image_frame_source.h"
#include "qr_test_images.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/sync_wait.h"

#include <QSignalSpy>
#include <QTest>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// Passing nullopt gives a barcode that was found but carries no text, which differs from a capture
// without barcodes.
BarcodeCapture captureOf(std::optional<QString> raw)
{
    return BarcodeCapture{{ScannedBarcode{std::move(raw)}}};
}

const QString acme = tenantConfigText(QStringLiteral("https://acme.vantelia.cloud"), QStringLiteral("Acme"));

/// What the awaited push ended with; shared, since the wait may end after the fixture.
struct Awaited
{
    // Tells a push that ended without a configuration from one that is still waiting; both leave
    // result empty.
    bool done = false;
    std::optional<TenantQrConfig> result;
};

// The shared pointer is taken by value, so it lives in the coroutine frame while the wait is
// suspended. The navigator is a reference, but it is used only for the push, before the first
// suspension.
QCoro::Task<> awaitResult(Navigator &navigator, TenantQrScannerScreen *screen, std::shared_ptr<Awaited> into)
{
    auto task = navigator.push<TenantQrConfig>({TenantQrScannerScreen::pageSource(), screen});
    std::optional<TenantQrConfig> result = co_await std::move(task);
    // Stored before done is set, so whoever sees done can read the final result.
    into->result = std::move(result);
    into->done = true;
}

/// A navigator with a home page and the scanner pushed over it, awaited like the settings do.
struct PushedScanner
{
    Navigator navigator;
    // Borrowed: after the constructor the clock lives on only through the shared pointer handed to
    // the screen.
    FixedClock *clock = nullptr;
    ImageFrameSource *source = new ImageFrameSource;
    TenantQrScannerScreen *screen = nullptr;
    std::shared_ptr<Awaited> awaited = std::make_shared<Awaited>();

    // The home page goes in first, so the open scanner means a depth of 2 and a closed one a depth
    // of 1. The task from awaitResult is dropped, yet the coroutine goes on and reports through
    // `awaited`.
    explicit PushedScanner(TenantQrScannerSettings settings = {})
    {
        auto fixed = std::make_shared<FixedClock>();
        clock = fixed.get();
        navigator.replaceAll({QUrl(QStringLiteral("qrc:/home.qml")), nullptr});
        screen = new TenantQrScannerScreen(&navigator, source, fixed, settings);
        awaitResult(navigator, screen, awaited);
    }
    [[nodiscard]] bool done() const { return awaited->done; }
    [[nodiscard]] const std::optional<TenantQrConfig> &result() const { return awaited->result; }
};

} // namespace

class TenantQrScannerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decodesRealCodes_data();
    void decodesRealCodes();
    void pictureWithoutCodeGivesNone();
    void refusalIsShownOncePerWindow();
    void differentRefusedCodesAreEachShown();
    void unreadableDetectionsAreIgnored_data();
    void unreadableDetectionsAreIgnored();
    void validCodeClosesThePageOnce();
    void cameraPictureClosesWithItsConfiguration();
    void cameraPictureOfAnotherCodeIsRefused();
    void decodingIsThrottled();
    void withoutCameraSaysSo();
};

void TenantQrScannerTest::decodesRealCodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tenantUrl"); ///< empty: not a tenant configuration
    QTest::addColumn<QString>("tenantName");

    // The address loses its capital letter and trailing slash, and the name its outer blanks,
    // while the accents have to survive the trip through the picture.
    QTest::newRow("tenant configuration")
        << tenantConfigText(QStringLiteral("https://Acme.vantelia.cloud/"),
                            QStringLiteral("  Peluquería Ñandú "))
        << "https://acme.vantelia.cloud" << QStringLiteral("Peluquería Ñandú");
    // A bare name is completed to a full https address, and a missing tenant name gets a default
    // instead of making the code invalid.
    QTest::newRow("bare tenant name, no name")
        << QStringLiteral("{\"type\":\"vantelia.tenant-config\",\"version\":1,\"tenant_url\":\"acme\"}")
        << "https://acme.vantelia.cloud"
        << "Vantelia CRM";
    QTest::newRow("blanks around the object")
        << QStringLiteral("  \n") + acme + QStringLiteral(" \t") << "https://acme.vantelia.cloud"
        << "Acme";
    QTest::newRow("not a tenant code") << "https://www.example.com/menu"
                                       << ""
                                       << "";
    QTest::newRow("malformed JSON") << "{\"type\":\"vantelia.tenant-config\",\"version\":1,"
                                    << ""
                                    << "";
    QTest::newRow("another type")
        << QStringLiteral("{\"type\":\"vantelia.user-invite\",\"version\":1,\"tenant_url\":\"acme\"}") << ""
        << "";
    QTest::newRow("another version")
        << QStringLiteral("{\"type\":\"vantelia.tenant-config\",\"version\":2,\"tenant_url\":\"acme\"}") << ""
        << "";
    // The number 1 is accepted but the string "1" is not, so the version is compared with its JSON
    // type.
    QTest::newRow("version as text")
        << QStringLiteral("{\"type\":\"vantelia.tenant-config\",\"version\":\"1\",\"tenant_url\":\"acme\"}")
        << ""
        << "";
    QTest::newRow("plain http address")
        << tenantConfigText(QStringLiteral("http://acme.vantelia.cloud"), QStringLiteral("Acme")) << ""
        << "";
}

// Rows that are no configuration still have to decode to one barcode with exactly the drawn text,
// blanks included. That separates a decoding failure from a refusal by tryParse.
void TenantQrScannerTest::decodesRealCodes()
{
    QFETCH(QString, text);
    QFETCH(QString, tenantUrl);
    QFETCH(QString, tenantName);

    const BarcodeCapture capture = decodeQrCodes(qrCodeImage(text));
    QCOMPARE(capture.barcodes.size(), std::size_t(1));
    QCOMPARE(capture.barcodes.front().rawValue, std::optional<QString>(text));

    const std::optional<TenantQrConfig> config = TenantQrConfig::tryParse(*capture.barcodes.front().rawValue);
    // An empty expected address means that parsing must give nothing, so one comparison covers
    // accepted and refused rows.
    QCOMPARE(config.has_value(), !tenantUrl.isEmpty());
    if (config) {
        QCOMPARE(config->tenantUrl, tenantUrl);
        QCOMPARE(config->tenantName, tenantName);
    }
}

void TenantQrScannerTest::pictureWithoutCodeGivesNone()
{
    QImage blank(400, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QVERIFY(decodeQrCodes(blank).barcodes.empty());
    // A null image has no pixels at all; it has to give an empty capture just as the white one
    // does.
    QVERIFY(decodeQrCodes(QImage()).barcodes.empty());
}

// Runs on the default settings, so it also fixes their window at 2000 ms. The refusal at 0 is
// shown, the repeat at 1999 is held back, and the one at 2000 is shown again.
void TenantQrScannerTest::refusalIsShownOncePerWindow()
{
    PushedScanner scanner;
    QSignalSpy errors(scanner.screen, &TenantQrScannerScreen::errorChanged);
    const auto refused = captureOf(QStringLiteral("https://www.example.com"));

    syncWait(scanner.screen->onDetect(refused));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(scanner.screen->error(),
             QStringLiteral("Este no es un código de configuración Vantelia válido."));

    scanner.clock->advance(1999);
    syncWait(scanner.screen->onDetect(refused));
    QCOMPARE(errors.count(), 1);

    // Counted from the refusal, not from the last sighting.
    scanner.clock->advance(1);
    syncWait(scanner.screen->onDetect(refused));
    QCOMPARE(errors.count(), 2);
    // A refusal neither ends the awaited push nor removes the scanner from above the home page.
    QVERIFY(!scanner.done());
    QCOMPARE(scanner.navigator.depth(), 2);
}

// The clock stands still, so the second "uno" falls inside the window of the first and is shown
// all the same. Only a repeat of the latest refused code is held back.
void TenantQrScannerTest::differentRefusedCodesAreEachShown()
{
    PushedScanner scanner;
    QSignalSpy errors(scanner.screen, &TenantQrScannerScreen::errorChanged);
    syncWait(scanner.screen->onDetect(captureOf(QStringLiteral("uno"))));
    syncWait(scanner.screen->onDetect(captureOf(QStringLiteral("dos"))));
    syncWait(scanner.screen->onDetect(captureOf(QStringLiteral("uno"))));
    QCOMPARE(errors.count(), 3);
}

void TenantQrScannerTest::unreadableDetectionsAreIgnored_data()
{
    QTest::addColumn<int>("kind"); ///< 0 no barcode, 1 no text, 2 blank text
    QTest::newRow("no barcode") << 0;
    QTest::newRow("no text") << 1;
    QTest::newRow("blank text") << 2;
}

// The valid code is added behind the unreadable one, giving for instance a blank text followed by
// acme. Kind 0 then clears the list, so that case is left with no barcode at all.
void TenantQrScannerTest::unreadableDetectionsAreIgnored()
{
    QFETCH(int, kind);
    PushedScanner scanner;
    QSignalSpy errors(scanner.screen, &TenantQrScannerScreen::errorChanged);
    BarcodeCapture capture;
    if (kind == 1)
        capture = captureOf(std::nullopt);
    if (kind == 2)
        capture = captureOf(QStringLiteral(" \n\t "));
    // Only the first barcode counts, even when a later one would be valid.
    capture.barcodes.push_back(ScannedBarcode{acme});
    if (kind == 0)
        capture.barcodes.clear();
    syncWait(scanner.screen->onDetect(capture));
    QCOMPARE(errors.count(), 0);
    // The valid second barcode must not have been accepted: the screen is still open to codes and
    // the source was never stopped.
    QVERIFY(!scanner.screen->handled());
    QCOMPARE(scanner.source->stops, 0);
}

void TenantQrScannerTest::validCodeClosesThePageOnce()
{
    PushedScanner scanner;
    // Keeps the stop pending long enough for the later detections to arrive while the first is
    // still closing the page.
    scanner.source->stopDelay = 50ms;
    QSignalSpy popped(&scanner.navigator, &Navigator::pagePopped);
    const QString other =
        tenantConfigText(QStringLiteral("https://otra.vantelia.cloud"), QStringLiteral("Otra"));
    // Several frames of the same code arrive before the camera has stopped.
    static_cast<void>(scanner.screen->onDetect(captureOf(acme)));
    // The tasks are dropped instead of awaited, because waiting for the first would let the camera
    // stop before this frame came. A different code is used so that the result shows which
    // detection won.
    static_cast<void>(scanner.screen->onDetect(captureOf(other)));
    static_cast<void>(scanner.screen->onDetect(captureOf(acme)));
    QTRY_VERIFY(scanner.done());
    QCOMPARE(popped.count(), 1);
    QCOMPARE(scanner.source->stops, 1);
    QVERIFY(scanner.result().has_value());
    QCOMPARE(scanner.result()->tenantUrl, QStringLiteral("https://acme.vantelia.cloud"));
    QCOMPARE(scanner.result()->tenantName, QStringLiteral("Acme"));
    QCOMPARE(scanner.navigator.depth(), 1);
}

// Follows the whole path from picture to decoder to screen to awaiting caller, without calling
// onDetect. Building the fixture is enough to have started the source once.
void TenantQrScannerTest::cameraPictureClosesWithItsConfiguration()
{
    // With an interval of zero the throttle cannot hold back the single picture shown.
    PushedScanner scanner({.refusalWindow = 2000ms, .decoder = {.minimumInterval = 0ms}});
    QCOMPARE(scanner.source->starts, 1);
    scanner.source->show(qrCodeImage(acme));
    QTRY_VERIFY(scanner.done());
    QVERIFY(scanner.result().has_value());
    QCOMPARE(scanner.result()->tenantUrl, QStringLiteral("https://acme.vantelia.cloud"));
    QCOMPARE(scanner.source->stops, 1);
}

void TenantQrScannerTest::cameraPictureOfAnotherCodeIsRefused()
{
    PushedScanner scanner({.refusalWindow = 2000ms, .decoder = {.minimumInterval = 0ms}});
    QSignalSpy errors(scanner.screen, &TenantQrScannerScreen::errorChanged);
    scanner.source->show(qrCodeImage(QStringLiteral("{\"type\":\"vantelia.tenant-config\",\"version\":2}")));
    // Decoding ends later in the event loop, so the refusal is waited for. Showing the valid
    // picture only afterwards keeps the two frames from overlapping.
    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(scanner.screen->error(), TenantQrScannerScreen::refusedCodeText());
    // Scanning goes on: the next picture is a valid code.
    scanner.source->show(qrCodeImage(acme));
    QTRY_VERIFY(scanner.done());
    QVERIFY(scanner.result().has_value());
}

// Uses real time, since the interval is what is measured. With one decode per 100 ms, 450 ms leave
// room for about five, at 0, 100, 200, 300 and 400. The limits of 2 and 6 allow for a slow machine
// and a last picture finishing late.
void TenantQrScannerTest::decodingIsThrottled()
{
    ImageFrameSource source;
    QrCodeDecoder decoder(&source, {.minimumInterval = 100ms});
    QSignalSpy decoded(&decoder, &QrCodeDecoder::frameDecoded);
    QSignalSpy detected(&decoder, &QrCodeDecoder::detected);
    const QImage code = qrCodeImage(QStringLiteral("hola"));
    decoder.start();
    QElapsedTimer timer;
    timer.start();
    // A camera delivering a frame every few milliseconds.
    while (timer.elapsed() < 450) {
        source.show(code);
        QTest::qWait(3);
    }
    // A decode may still be running when the loop ends; the two signal counts can be compared only
    // once it is over.
    QTRY_VERIFY(!decoder.isDecoding());
    QVERIFY2(decoded.count() >= 2 && decoded.count() <= 6, qPrintable(QString::number(decoded.count())));
    QCOMPARE(detected.count(), decoded.count());
    QCOMPARE(qvariant_cast<BarcodeCapture>(detected.first().first()).barcodes.front().rawValue,
             std::optional<QString>(QStringLiteral("hola")));

    // Stopped, it takes no further pictures.
    decoder.stop();
    const int taken = source.taken;
    source.show(code);
    // Longer than the 100 ms interval, so a decode that was merely postponed would show up in the
    // count.
    QTest::qWait(150);
    QCOMPARE(source.taken, taken);
}

void TenantQrScannerTest::withoutCameraSaysSo()
{
    // This machine has no camera: the real source reports it in Spanish and never starts.
    auto *camera = new CameraFrameSource;
    QVERIFY(!camera->available());
    QCOMPARE(camera->failureText(), CameraFrameSource::noCameraText());
    QVERIFY(camera->failureText().startsWith(QStringLiteral("No hay ninguna cámara disponible")));
    Navigator navigator;
    // Declared after the navigator so that it is destroyed first, while the navigator it points to
    // still exists.
    TenantQrScannerScreen screen(&navigator, camera, std::make_shared<FixedClock>());
    QCOMPARE(screen.camera(), camera);
    QVERIFY(!screen.camera()->available());
    QVERIFY(camera->takeLatestFrame().isNull());
}

QTEST_MAIN(TenantQrScannerTest)
#include "tenant_qr_scanner_test.moc"
