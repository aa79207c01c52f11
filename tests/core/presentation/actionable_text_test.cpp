#include "core/presentation/actionable_text.h"
#include "tests/support/platform_fakes.h"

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

QTEST_MAIN(ActionableTextTest)
#include "actionable_text_test.moc"
