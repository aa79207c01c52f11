#include "core/presentation/actionable_text.h"
#include "core/presentation/display_text.h"
#include "core/presentation/text_patterns.h"
#include "tests/support/platform_fakes.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>

using namespace test_support;

namespace {

// A compact form of the pieces: plain text as it is, a link as [text|target].
QString describe(const std::vector<ActionableTextSegment> &segments)
{
    QString result;
    for (const ActionableTextSegment &segment : segments) {
        if (segment.target)
            result +=
                QStringLiteral("[%1|%2]").arg(segment.text, segment.target->toString(QUrl::FullyEncoded));
        else
            result += segment.text;
    }
    return result;
}

// Where the link pattern, as an expression, matches: what the scanner must find, on texts short
// enough for an engine that backtracks.
QString matchesOfThePattern(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral(
            "(?:(?:https?://|www\\.)[^%1<>]+|[\\w.+-]+@[\\w-]+(?:\\.[\\w-]+)+|\\+?\\d[\\d%1().-]{6,}\\d)")
            .arg(text_patterns::whiteSpaceClassMembers()),
        QRegularExpression::CaseInsensitiveOption);
    QStringList spans;
    QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        spans << QStringLiteral("%1-%2").arg(match.capturedStart()).arg(match.capturedEnd());
    }
    return spans.join(QLatin1Char(' '));
}

QString candidatesFound(const QString &text)
{
    QStringList spans;
    for (const auto &[start, end] : actionable_text::candidates(text))
        spans << QStringLiteral("%1-%2").arg(start).arg(end);
    return spans.join(QLatin1Char(' '));
}

} // namespace

/// Phone numbers, e-mail and web addresses found in free text, and how they are drawn and opened.
class ActionableTextTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void findsLinks_data();
    void findsLinks();
    void richTextIsEscapedAndKeepsTheText_data();
    void richTextIsEscapedAndKeepsTheText();
    void tapsOpenOnlyTheFoundTargets();
    void findsWhatThePatternFinds();
    void longTextsTakeLinearTime_data();
    void longTextsTakeLinearTime();
    void aLongTextIsDrawnCutAndKeptWhole();
};

void ActionableTextTest::findsLinks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pieces");
    QTest::newRow("phone with prefix and full stop") << "Llama al +34 600 123 456."
                                                     << "Llama al [+34 600 123 456|tel:+34600123456].";
    QTest::newRow("phone with parentheses and hyphens") << "Tel: (91) 555-12-34"
                                                        << "Tel: ([91) 555-12-34|tel:915551234]";
    QTest::newRow("e-mail followed by a comma")
        << "Escribe a ana.lopez+crm@example.co.uk, gracias"
        << "Escribe a [ana.lopez+crm@example.co.uk|mailto:ana.lopez+crm@example.co.uk], gracias";
    QTest::newRow("www gets https") << "Visita www.example.com/precios!"
                                    << "Visita [www.example.com/precios|https://www.example.com/precios]!";
    QTest::newRow("web address in capitals") << "HTTPS://Example.com/A?b=1;"
                                             << "[HTTPS://Example.com/A?b=1|https://example.com/A?b=1];";
    QTest::newRow("web address stops at angle bracket") << "<http://example.com/x>"
                                                        << "<[http://example.com/x|http://example.com/x]>";
    QTest::newRow("web address stops at no-break space")
        << "https://example.com\u00a0fin"
        << "[https://example.com|https://example.com]\u00a0fin";
    QTest::newRow("several links") << "a@b.es o 612345678"
                                   << "[a@b.es|mailto:a@b.es] o [612345678|tel:612345678]";
    QTest::newRow("date and time is no link") << "Cita 2024-03-05 10:30"
                                              << "Cita 2024-03-05 10:30";
    QTest::newRow("date-time with its zone is no link") << "Creado 2026-01-12T10:00:00Z"
                                                       << "Creado 2026-01-12T10:00:00Z";
    QTest::newRow("date alone before a full stop is no link") << "Vence el 2026-01-12."
                                                             << "Vence el 2026-01-12.";
    QTest::newRow("date range is no link") << "2026-01-12 - 2026-01-15"
                                           << "2026-01-12 - 2026-01-15";
    QTest::newRow("longer first group is a phone") << "Ref 12345-67-89"
                                                   << "Ref [12345-67-89|tel:123456789]";
    QTest::newRow("six digits is no link") << "Pedido 123456"
                                           << "Pedido 123456";
    QTest::newRow("run with too few digits") << "1 - - - - 2"
                                             << "1 - - - - 2";
    QTest::newRow("e-mail without a dotted domain") << "root@localhost"
                                                    << "root@localhost";
    QTest::newRow("web address without host") << "mira https://. ya"
                                              << "mira https://. ya";
    QTest::newRow("other schemes are plain") << "javascript:alert(1) ftp://x.org"
                                             << "javascript:alert(1) ftp://x.org";
    QTest::newRow("only punctuation after") << "www.a.es..."
                                            << "[www.a.es|https://www.a.es]...";
    QTest::newRow("empty") << ""
                           << "";
}

void ActionableTextTest::findsLinks()
{
    QFETCH(QString, text);
    QFETCH(QString, pieces);
    const std::vector<ActionableTextSegment> segments = actionable_text::segments(text);
    QCOMPARE(describe(segments), pieces);
    QString joined;
    for (const ActionableTextSegment &segment : segments)
        joined += segment.text;
    QCOMPARE(joined, text);
}

void ActionableTextTest::richTextIsEscapedAndKeepsTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("links");
    QTest::newRow("markup from the server") << "<b>hola</b> & <a href=\"javascript:x\">y</a> www.a.es" << 1;
    QTest::newRow("line breaks and blanks") << "  uno\n\ndos   tres\r\ncuatro 600 111 222 " << 1;
    QTest::newRow("quotes in a link") << "https://a.es/?q=\"x\"&r='y'" << 1;
}

void ActionableTextTest::richTextIsEscapedAndKeepsTheText()
{
    QFETCH(QString, text);
    QFETCH(int, links);
    const QString html = actionable_text::richText(actionable_text::segments(text), QColor(0x12, 0x34, 0x56));
    QTextDocument document;
    document.setHtml(html);
    QCOMPARE(document.toPlainText(), QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // The only anchors are ours, numbered from 0, in the link colour.
    QCOMPARE(html.count(QStringLiteral("<a ")), links);
    for (int i = 0; i < links; ++i)
        QVERIFY(html.contains(QStringLiteral("<a href=\"%1\" style=\"color:#123456\">").arg(i)));
}

void ActionableTextTest::tapsOpenOnlyTheFoundTargets()
{
    auto launcher = std::make_shared<RecordingUrlLauncher>();
    ActionableTextModel::setUrlLauncher(launcher);
    ActionableTextModel model;
    model.setText(QStringLiteral("Web www.a.es, correo b@c.es"));
    QVERIFY(model.activate(QStringLiteral("1")));
    QVERIFY(model.activate(QStringLiteral("0")));
    QVERIFY(!model.activate(QStringLiteral("2")));
    QVERIFY(!model.activate(QStringLiteral("javascript:alert(1)")));
    QCOMPARE(launcher->opened,
             (QList<QUrl>{QUrl(QStringLiteral("mailto:b@c.es")), QUrl(QStringLiteral("https://www.a.es"))}));

    // A new text releases the taps of the old one.
    model.setText(QStringLiteral("sin enlaces"));
    QVERIFY(model.targets().empty());
    QVERIFY(!model.activate(QStringLiteral("0")));

    // An application that cannot open the link does nothing more.
    launcher->succeed = false;
    model.setText(QStringLiteral("612345678"));
    QVERIFY(!model.activate(QStringLiteral("0")));
    ActionableTextModel::setUrlLauncher(nullptr);
}

/// The scanner finds the candidates the link pattern matches, on the table's texts and on texts
/// made at random of the pieces links are made of.
void ActionableTextTest::findsWhatThePatternFinds()
{
    QStringList texts;
    for (const char *text : {"Llama al +34 600 123 456.", "Tel: (91) 555-12-34", "ana.lopez+crm@example.co.uk, gracias",
                             "Visita www.example.com/precios!", "HTTPS://Example.com/A?b=1;", "<http://example.com/x>",
                             "a@b.es o 612345678", "Cita 2024-03-05 10:30", "Creado 2026-01-12T10:00:00Z",
                             "600123456a@b.es", "+34 600 111 222.x@y.es", "xhttp://a.b", "https:// www.a", "1-2-3-4-5-6-7-8"})
        texts << QString::fromUtf8(text);
    const QStringList pieces = {QStringLiteral("a"), QStringLiteral("Z9"), QStringLiteral("1"), QStringLiteral("2"),
                                QStringLiteral("."), QStringLiteral("@"), QStringLiteral("-"), QStringLiteral("+"),
                                QStringLiteral(" "), QStringLiteral("_"), QStringLiteral("("), QStringLiteral(")"),
                                QStringLiteral(","), QStringLiteral("!"), QStringLiteral("<"), QStringLiteral(">"),
                                QStringLiteral("T"), QStringLiteral("\n"), QString(QChar(0x00A0)), QString(QChar(0x2003)),
                                QString(QChar(0x3000)), QStringLiteral("ñ"), QStringLiteral("http://"),
                                QStringLiteral("HTTPS://"), QStringLiteral("Www."), QStringLiteral("https:/"),
                                QStringLiteral("2026-01-12"), QStringLiteral("b.es"), QStringLiteral("600 111")};
    QRandomGenerator random(52);
    for (int i = 0; i < 20000; ++i) {
        QString text;
        for (int n = random.bounded(14); n > 0; --n)
            text += pieces[random.bounded(qsizetype(pieces.size()))];
        texts << text;
    }
    for (const QString &text : texts) {
        const QString found = candidatesFound(text);
        if (found != matchesOfThePattern(text))
            QCOMPARE(found + QStringLiteral(" in \"") + text + QLatin1Char('"'),
                     matchesOfThePattern(text) + QStringLiteral(" in \"") + text + QLatin1Char('"'));
    }
    // The blanks the scanner counts are the pattern's.
    const QRegularExpression blank(QStringLiteral("[%1]").arg(text_patterns::whiteSpaceClassMembers()));
    for (char16_t c = 0; c < 0xFFFF; ++c) {
        if (text_patterns::isWhiteSpace(QChar(c)) != blank.match(QString(QChar(c))).hasMatch())
            QFAIL(qPrintable(QStringLiteral("U+%1").arg(int(c), 4, 16, QLatin1Char('0'))));
    }
}

void ActionableTextTest::longTextsTakeLinearTime_data()
{
    QTest::addColumn<QString>("text");
    const auto times = [](const char *piece, int count) { return QString::fromUtf8(piece).repeated(count); };
    const QString letters(100 * 1024, QLatin1Char('a'));
    QTest::newRow("200 KB without a blank") << QString(200 * 1024, QLatin1Char('W'));
    QTest::newRow("a mailbox whose domain has no dot") << letters + QLatin1Char('@') + letters;
    QTest::newRow("a mailbox of dots and letters, no domain") << times("a.", 100 * 1024) + QLatin1Char('@');
    QTest::newRow("at signs") << times("a@", 100 * 1024);
    QTest::newRow("a phone run that ends in no digit") << times("1-", 100 * 1024) + QLatin1Char('x');
    QTest::newRow("phone pieces too short") << times("1 x ", 50 * 1024);
    QTest::newRow("a web address of 200 KB") << QStringLiteral("http://") + QString(200 * 1024, QLatin1Char('W'));
    QTest::newRow("many addresses") << times("a@b.c ", 35 * 1024);
    QTest::newRow("dates") << times("2026-01-01 ", 18 * 1024);
}

/// A long text from a tenant costs time in proportion to its length: an engine that backtracks
/// took 18 s on 200 KB of a mailbox without its "@" domain. The link after it is still found.
void ActionableTextTest::longTextsTakeLinearTime()
{
    QFETCH(QString, text);
    QElapsedTimer clock;
    clock.start();
    const std::vector<ActionableTextSegment> pieces = actionable_text::segments(text + QStringLiteral(" z@y.es"));
    // A generous limit: the text takes some milliseconds, its square most of a minute.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(pieces.back().target);
    QCOMPARE(*pieces.back().target, QUrl(QStringLiteral("mailto:z@y.es")));
}

/// A text longer than a screen shows is drawn cut with an ellipsis, its links found in what is
/// drawn; the model keeps the whole.
void ActionableTextTest::aLongTextIsDrawnCutAndKeptWhole()
{
    ActionableTextModel model;
    const QString head = QStringLiteral("Llama al 600 111 222 o escribe a ana@b.es. ");
    const QString text = head + QString(200 * 1024, QLatin1Char('W')) + QStringLiteral(" www.fin.es");
    QElapsedTimer clock;
    clock.start();
    model.setText(text);
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(model.text(), text);
    QCOMPARE(model.targets(), (std::vector<QUrl>{QUrl(QStringLiteral("tel:600111222")),
                                                  QUrl(QStringLiteral("mailto:ana@b.es"))}));
    QTextDocument document;
    document.setHtml(model.richText());
    QCOMPARE(document.toPlainText(), text.left(display_text::wrappedLength) + QChar(0x2026));
    QVERIFY(model.richText().size() < 2 * display_text::wrappedLength);

    // A link the cut runs through is plain: what is drawn of it is not its address.
    const QString cutLink =
        QString(display_text::wrappedLength - 12, QLatin1Char('a')) + QStringLiteral(" https://example.com/precios");
    model.setText(cutLink);
    QVERIFY(model.targets().empty());
    // Without links it is drawn as plain text, which lays out in a fraction of the time.
    QVERIFY(!model.linked());
    QVERIFY(model.richText().isEmpty());
    QCOMPARE(model.plainText(), cutLink.left(display_text::wrappedLength) + QChar(0x2026));

    // A text that fits is drawn whole.
    model.setText(head);
    QVERIFY(model.linked());
    QCOMPARE(model.targets().size(), std::size_t(2));
    document.setHtml(model.richText());
    QCOMPARE(document.toPlainText(), head);
    QVERIFY(model.plainText().isEmpty());
    model.setText(QStringLiteral("<b>sin enlaces</b>"));
    QCOMPARE(model.plainText(), QStringLiteral("<b>sin enlaces</b>"));
}

QTEST_MAIN(ActionableTextTest)
#include "actionable_text_test.moc"
