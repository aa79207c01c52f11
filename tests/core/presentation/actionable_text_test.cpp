/*
 * Checks how free text is divided into plain and link segments, drawn as rich text, cut into
 * pieces and fed to a list model. The scanner's raw candidates are compared with a regular
 * expression that serves as the reference, and segments is then checked for what it drops or trims
 * from them. The timing and splitting tests use texts of thousands of characters, built to strain
 * a scan or to put a link where a cut is likely. The model tests tap links by number through a
 * recording launcher, which is set for the whole class and so is taken out again at the end of
 * each of them.
 */
#include "core/presentation/actionable_text.h"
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
        // The two-argument arg fills both places in one pass, so a percent sign with a digit in
        // the text is not taken for a place marker.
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
    // Static, so it is compiled once for the thousands of texts. At each position the web form is
    // tried first, then the mailbox, then the phone run, and the first that fits wins. A phone run
    // needs a digit, six or more characters of the run and a final digit, so at least eight
    // characters. Without the Unicode properties option \w and \d match ASCII only.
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

// Uses the same notation as matchesOfThePattern, so the two results compare as plain strings.
// Candidates come before the checks that segments makes: "Cita 2024-03-05 10:30" has the candidate
// 5-18, yet it ends up with no link.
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
    void longTextsAreSplitWhole_data();
    void longTextsAreSplitWhole();
    void aLongTextIsShownWholeInTurns();
};

// The second column is in the notation of describe. Several rows hold text that the link pattern
// matches but that must stay plain or lose its last characters.
void ActionableTextTest::findsLinks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pieces");
    // The run must end in a digit, which leaves the full stop outside; the target drops the blanks
    // but keeps the plus.
    QTest::newRow("phone with prefix and full stop") << "Llama al +34 600 123 456."
                                                     << "Llama al [+34 600 123 456|tel:+34600123456].";
    // A match starts at a plus or a digit, so the opening parenthesis stays outside, while the
    // closing one lies within the run and is kept in the text but not in the target.
    QTest::newRow("phone with parentheses and hyphens") << "Tel: (91) 555-12-34"
                                                        << "Tel: ([91) 555-12-34|tel:915551234]";
    QTest::newRow("e-mail followed by a comma")
        << "Escribe a ana.lopez+crm@example.co.uk, gracias"
        << "Escribe a [ana.lopez+crm@example.co.uk|mailto:ana.lopez+crm@example.co.uk], gracias";
    // The pattern takes everything up to a blank or an angle bracket, the exclamation mark too, so
    // that mark has to be trimmed afterwards.
    QTest::newRow("www gets https") << "Visita www.example.com/precios!"
                                    << "Visita [www.example.com/precios|https://www.example.com/precios]!";
    // QUrl puts scheme and host in lower case and leaves the path alone; the text shown stays as
    // it was typed.
    QTest::newRow("web address in capitals") << "HTTPS://Example.com/A?b=1;"
                                             << "[HTTPS://Example.com/A?b=1|https://example.com/A?b=1];";
    QTest::newRow("web address stops at angle bracket") << "<http://example.com/x>"
                                                        << "<[http://example.com/x|http://example.com/x]>";
    QTest::newRow("web address stops at no-break space")
        << "https://example.com\u00a0fin"
        << "[https://example.com|https://example.com]\u00a0fin";
    QTest::newRow("several links") << "a@b.es o 612345678"
                                   << "[a@b.es|mailto:a@b.es] o [612345678|tel:612345678]";
    // Digits, hyphens and a blank make "2024-03-05 10" a phone candidate, so it has to be turned
    // down for its date shape.
    QTest::newRow("date and time is no link") << "Cita 2024-03-05 10:30"
                                              << "Cita 2024-03-05 10:30";
    QTest::newRow("date-time with its zone is no link") << "Creado 2026-01-12T10:00:00Z"
                                                       << "Creado 2026-01-12T10:00:00Z";
    QTest::newRow("date alone before a full stop is no link") << "Vence el 2026-01-12."
                                                             << "Vence el 2026-01-12.";
    QTest::newRow("date range is no link") << "2026-01-12 - 2026-01-15"
                                           << "2026-01-12 - 2026-01-15";
    // The date shape counts from the start of the run: "2345-67-89" inside this number must not
    // make it a date.
    QTest::newRow("longer first group is a phone") << "Ref 12345-67-89"
                                                   << "Ref [12345-67-89|tel:123456789]";
    QTest::newRow("six digits is no link") << "Pedido 123456"
                                           << "Pedido 123456";
    // Eleven characters satisfy the pattern's length, but only two of them are digits, so the
    // length of a run is not enough.
    QTest::newRow("run with too few digits") << "1 - - - - 2"
                                             << "1 - - - - 2";
    QTest::newRow("e-mail without a dotted domain") << "root@localhost"
                                                    << "root@localhost";
    // The full stop is enough for the pattern to match, but it leaves an address with no host, so
    // the text stays plain.
    QTest::newRow("web address without host") << "mira https://. ya"
                                              << "mira https://. ya";
    QTest::newRow("other schemes are plain") << "javascript:alert(1) ftp://x.org"
                                             << "javascript:alert(1) ftp://x.org";
    // All the closing punctuation goes, not just one character.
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
    // Describing the pieces is not enough: their texts joined must give the input back, with
    // nothing lost, repeated or normalised.
    QCOMPARE(joined, text);
}

void ActionableTextTest::richTextIsEscapedAndKeepsTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("links");
    QTest::newRow("markup from the server") << "<b>hola</b> & <a href=\"javascript:x\">y</a> www.a.es" << 1;
    // HTML would fold the runs of blanks and the line breaks, so this row fails unless both are
    // preserved on purpose.
    QTest::newRow("line breaks and blanks") << "  uno\n\ndos   tres\r\ncuatro 600 111 222 " << 1;
    // The href holds only a number, so quotes in an address cannot end the attribute, but they
    // must still show in the text.
    QTest::newRow("quotes in a link") << "https://a.es/?q=\"x\"&r='y'" << 1;
}

void ActionableTextTest::richTextIsEscapedAndKeepsTheText()
{
    QFETCH(QString, text);
    QFETCH(int, links);
    const QString html = actionable_text::richText(actionable_text::segments(text), QColor(0x12, 0x34, 0x56));
    QTextDocument document;
    // Reading the HTML back through QTextDocument tests what a reader sees. A Windows line break
    // comes back as a single line feed, hence the replacement in the expected text.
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
    // The taps come in reverse order, so the recorded list shows that the number picks the target:
    // 1 is the mailbox, 0 the web address.
    QVERIFY(model.activate(QStringLiteral("1")));
    QVERIFY(model.activate(QStringLiteral("0")));
    // Two links give the numbers 0 and 1, so 2 is out of range; the next argument is no number at
    // all, and neither reaches the launcher.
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
    // The number is valid here, so the false result comes from the launcher and not from the
    // lookup.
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
    // Fragments rather than whole links: broken prefixes, mixed case, blanks beyond ASCII and a
    // letter outside ASCII meet in orders nobody would write down by hand.
    const QStringList pieces = {QStringLiteral("a"), QStringLiteral("Z9"), QStringLiteral("1"), QStringLiteral("2"),
                                QStringLiteral("."), QStringLiteral("@"), QStringLiteral("-"), QStringLiteral("+"),
                                QStringLiteral(" "), QStringLiteral("_"), QStringLiteral("("), QStringLiteral(")"),
                                QStringLiteral(","), QStringLiteral("!"), QStringLiteral("<"), QStringLiteral(">"),
                                QStringLiteral("T"), QStringLiteral("\n"), QString(QChar(0x00A0)), QString(QChar(0x2003)),
                                QString(QChar(0x3000)), QStringLiteral("ñ"), QStringLiteral("http://"),
                                QStringLiteral("HTTPS://"), QStringLiteral("Www."), QStringLiteral("https:/"),
                                QStringLiteral("2026-01-12"), QStringLiteral("b.es"), QStringLiteral("600 111")};
    // The fixed seed gives the same texts at every run, so a failure can be repeated.
    QRandomGenerator random(52);
    for (int i = 0; i < 20000; ++i) {
        QString text;
        // Takes 0 to 13 pieces, so the empty text can come up too.
        for (int n = random.bounded(14); n > 0; --n)
            text += pieces[random.bounded(qsizetype(pieces.size()))];
        texts << text;
    }
    for (const QString &text : texts) {
        const QString found = candidatesFound(text);
        // Compared first without the macro, so the long message with the text in it is built only
        // for a mismatch.
        if (found != matchesOfThePattern(text))
            QCOMPARE(found + QStringLiteral(" in \"") + text + QLatin1Char('"'),
                     matchesOfThePattern(text) + QStringLiteral(" in \"") + text + QLatin1Char('"'));
    }
    // The blanks the scanner counts are the pattern's.
    const QRegularExpression blank(QStringLiteral("[%1]").arg(text_patterns::whiteSpaceClassMembers()));
    // Stops before 0xFFFF: a 16-bit counter that had to include it would wrap to 0 and never end.
    for (char16_t c = 0; c < 0xFFFF; ++c) {
        if (text_patterns::isWhiteSpace(QChar(c)) != blank.match(QString(QChar(c))).hasMatch())
            QFAIL(qPrintable(QStringLiteral("U+%1").arg(int(c), 4, 16, QLatin1Char('0'))));
    }
}

// Each text invites a scan to start again at every character, or to run far ahead and come back
// with nothing.
void ActionableTextTest::longTextsTakeLinearTime_data()
{
    QTest::addColumn<QString>("text");
    const auto times = [](const char *piece, int count) { return QString::fromUtf8(piece).repeated(count); };
    const QString letters(100 * 1024, QLatin1Char('a'));
    QTest::newRow("200 KB without a blank") << QString(200 * 1024, QLatin1Char('W'));
    // From any letter a mailbox seems possible until the end of the second half, where the missing
    // dot rules it out.
    QTest::newRow("a mailbox whose domain has no dot") << letters + QLatin1Char('@') + letters;
    QTest::newRow("a mailbox of dots and letters, no domain") << times("a.", 100 * 1024) + QLatin1Char('@');
    QTest::newRow("at signs") << times("a@", 100 * 1024);
    QTest::newRow("a phone run that ends in no digit") << times("1-", 100 * 1024) + QLatin1Char('x');
    // Every digit opens a phone run that the next letter cuts short, so there are many failures
    // instead of one long one.
    QTest::newRow("phone pieces too short") << times("1 x ", 50 * 1024);
    QTest::newRow("a web address of 200 KB") << QStringLiteral("http://") + QString(200 * 1024, QLatin1Char('W'));
    QTest::newRow("many addresses") << times("a@b.c ", 35 * 1024);
    // Hyphens and blanks belong to a phone run, so the pattern sees all the dates as one run of
    // about 200 KB.
    QTest::newRow("dates") << times("2026-01-01 ", 18 * 1024);
}

/// A long text from a tenant costs time in proportion to its length: an engine that backtracks
/// took 18 s on 200 KB of a mailbox without its "@" domain. The link after it is still found.
void ActionableTextTest::longTextsTakeLinearTime()
{
    QFETCH(QString, text);
    QElapsedTimer clock;
    clock.start();
    // The blank before the address keeps it from joining the long text, so it has to be found as a
    // link of its own.
    const std::vector<ActionableTextSegment> pieces = actionable_text::segments(text + QStringLiteral(" z@y.es"));
    // A generous limit: the text takes some milliseconds, its square most of a minute.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    // The text ends with the address, so the last segment must be a link; this also guards the
    // dereference that follows.
    QVERIFY(pieces.back().target);
    QCOMPARE(*pieces.back().target, QUrl(QStringLiteral("mailto:z@y.es")));
}

void ActionableTextTest::longTextsAreSplitWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("links");
    const QString words = QStringLiteral("Una frase de prueba, ");
    const QString lines = QStringLiteral("Primera línea del informe\n");
    // 80 characters, enough to reach over a cut that falls near its start.
    const QString address = QStringLiteral("https://example.com/") + QString(60, QLatin1Char('p'));
    QTest::newRow("words") << words.repeated(500) << QStringList();
    QTest::newRow("lines, and a blank line") << lines.repeated(200) + QStringLiteral("\n") + lines.repeated(200)
                                             << QStringList();
    // The break is two characters, and a cut must not separate them.
    QTest::newRow("windows line breaks") << QStringLiteral("linea\r\n").repeated(1000) << QStringList();
    QTest::newRow("200 KB without a blank") << QString(200 * 1024, QLatin1Char('W')) << QStringList();
    // Each character takes two UTF-16 units, so a cut at an odd offset would break a pair.
    QTest::newRow("pairs of surrogates") << QStringLiteral("\U0001F600").repeated(3000) << QStringList();
    // Each repeat is 2072 characters long and the first address covers offsets 1991 to 2070.
    QTest::newRow("a link over each likely cut")
        << (QString(1990, QLatin1Char('a')) + QLatin1Char(' ') + address + QLatin1Char(' ')).repeated(6)
        << QStringList(6, address);
    // Nothing separates the letters from the address, so there is no blank to cut at just before
    // the link.
    QTest::newRow("a link where a run without blanks is cut")
        << (QString(1990, QLatin1Char('b')) + address + QLatin1Char(' ')).repeated(5) << QStringList(5, address);
    // A line break counts as a blank within a phone run. It would be a natural place to cut, at
    // offset 2003, but the number around it must stay in one piece.
    QTest::newRow("a phone run over a line break")
        << QString(1995, QLatin1Char('c')) + QStringLiteral(" 600 111\n222 ") + QString(3000, QLatin1Char('d'))
        << QStringList{QStringLiteral("600 111\n222")};
    // The expected result is no link at all, so the text may be cut like any other long run.
    QTest::newRow("an address too long for a piece") << QStringLiteral("www.") + QString(5000, QLatin1Char('e'))
                                                     << QStringList();
    QTest::newRow("ends in a line break") << lines.repeated(100) << QStringList();
}

/// A long text is cut into pieces that give it back whole, none much longer than a piece, and
/// no link is cut: each is found whole in its piece.
void ActionableTextTest::longTextsAreSplitWhole()
{
    QFETCH(QString, text);
    QFETCH(QStringList, links);
    const qsizetype length = actionable_text::pieceLength;
    const std::vector<std::vector<ActionableTextSegment>> pieces = actionable_text::split(text, length);
    // Each row must be long enough to be cut, otherwise the checks below would prove nothing.
    QVERIFY(pieces.size() > 1);
    QString joined;
    QStringList found;
    for (size_t i = 0; i < pieces.size(); ++i) {
        QString piece;
        for (const ActionableTextSegment &segment : pieces[i]) {
            piece += segment.text;
            if (segment.target)
                found << segment.text;
        }
        // A piece runs past its length only to end a link.
        if (piece.size() > length)
            QVERIFY2(pieces[i].back().target && piece.size() - pieces[i].back().text.size() < length,
                     qPrintable(QString::number(i)));
        // Only the last may be short (a few lines at the end).
        if (i + 1 < pieces.size())
            QVERIFY2(piece.size() >= length / 2, qPrintable(QString::number(i)));
        // A piece that starts with a low surrogate would mean that a pair was cut; the empty test
        // comes first because front needs a character.
        QVERIFY(piece.isEmpty() || !piece.front().isLowSurrogate());
        if (i > 0) {
            // The break between two pieces is the line break a piece ended at.
            const qsizetype at = joined.size();
            // split leaves out the line break it cuts at, so the text itself tells which one to
            // put back. The two-character form is tried first, because its first half is not a
            // line feed and the second branch would miss it.
            if (text.mid(at, 2) == QLatin1String("\r\n"))
                joined += QStringLiteral("\r\n");
            else if (text.at(at) == QLatin1Char('\n'))
                joined += QLatin1Char('\n');
        }
        joined += piece;
    }
    // Sizes go first, so a lost or doubled character shows as two numbers before the long texts
    // are compared.
    QCOMPARE(joined.size(), text.size());
    QCOMPARE(joined, text);
    QCOMPARE(found, links);
}

/// The model shows a long text whole: some pieces at once, the rest at the following turns of
/// the event loop, a turn never laying out much; a link anywhere opens its own address.
void ActionableTextTest::aLongTextIsShownWholeInTurns()
{
    auto launcher = std::make_shared<RecordingUrlLauncher>();
    ActionableTextModel::setUrlLauncher(launcher);
    ActionableTextModel model;
    const QString head = QStringLiteral("Llama al 600 111 222 o escribe a ana@b.es. ");
    // About 198,000 characters without a link lie between the two links of the head and the last
    // one, followed by a run with no blank.
    const QString text = head + QStringLiteral("Una frase de prueba sin enlaces. ").repeated(6000) +
                         QString(20 * 1024, QLatin1Char('W')) + QStringLiteral(" www.fin.es");
    QElapsedTimer clock;
    clock.start();
    model.setText(text);
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(model.text(), text);
    QAbstractListModel *pieces = model.pieces();
    // The last row is included, as in rowsInserted. Rich rows count their markup too, multiplied
    // by richWeight, since the text role holds the HTML.
    const auto cost = [pieces](int first, int last) {
        qsizetype cost = 0;
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = pieces->index(row);
            const qsizetype length = index.data(ActionableTextPieces::TextRole).toString().size();
            cost += index.data(ActionableTextPieces::RichRole).toBool() ? length * ActionableTextModel::richWeight
                                                                        : length;
        }
        return cost;
    };
    QVERIFY(!model.complete());
    QVERIFY(pieces->rowCount() > 0);
    // At least one piece is shown even if it alone costs more than the budget, hence the exception
    // for a single row.
    QVERIFY(pieces->rowCount() == 1 || cost(0, pieces->rowCount() - 1) <= ActionableTextModel::firstBudget);
    // Each turn brings a few pieces, until all are there.
    int turns = 0;
    // A QVERIFY inside the lambda would return from the lambda only, so the result is collected
    // here and checked after the wait.
    bool withinBudget = true;
    connect(pieces, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex &, int first, int last) {
        ++turns;
        withinBudget = withinBudget && (first == last || cost(first, last) <= ActionableTextModel::turnBudget);
    });
    // The wait runs the event loop, without which the remaining pieces would not arrive.
    QVERIFY(QTest::qWaitFor([&] { return model.complete(); }, 10000));
    QVERIFY(withinBudget);
    QVERIFY(turns > 10);
    // Targets are numbered over the whole text, not within each piece: the address in the last
    // piece is number 2.
    QCOMPARE(model.targets(),
             (std::vector<QUrl>{QUrl(QStringLiteral("tel:600111222")), QUrl(QStringLiteral("mailto:ana@b.es")),
                                QUrl(QStringLiteral("https://www.fin.es"))}));
    // Rich text only where there are links; the pieces give the whole text back.
    const int all = pieces->rowCount();
    QString drawn;
    QTextDocument document;
    for (int row = 0; row < all; ++row) {
        const QModelIndex index = pieces->index(row);
        const QString shown = index.data(ActionableTextPieces::TextRole).toString();
        const bool rich = index.data(ActionableTextPieces::RichRole).toBool();
        // The head puts links in the first row and the web address puts one in the last; every row
        // between must be plain.
        QCOMPARE(rich, row == 0 || row == all - 1);
        if (rich)
            document.setHtml(shown);
        // The pieces are joined directly, with no break put back as in the splitting test, because
        // this text has no line breaks.
        drawn += (rich ? document.toPlainText() : shown);
    }
    QCOMPARE(drawn.size(), text.size());
    QCOMPARE(drawn, text);
    // The last piece's anchor opens the last address.
    QVERIFY(pieces->index(all - 1).data(ActionableTextPieces::TextRole).toString().contains(
        QStringLiteral("<a href=\"2\"")));
    QVERIFY(model.activate(QStringLiteral("2")));
    QCOMPARE(launcher->opened, QList<QUrl>{QUrl(QStringLiteral("https://www.fin.es"))});

    // A text that fits is one piece at once; a new text starts afresh.
    model.setText(QStringLiteral("<b>sin enlaces</b>"));
    QVERIFY(model.complete());
    QCOMPARE(pieces->rowCount(), 1);
    // Without links the text is handed over unescaped and not marked as rich, so the tags are
    // shown as typed.
    QCOMPARE(pieces->index(0).data(ActionableTextPieces::TextRole).toString(), QStringLiteral("<b>sin enlaces</b>"));
    QVERIFY(!pieces->index(0).data(ActionableTextPieces::RichRole).toBool());
    QVERIFY(model.targets().empty());
    ActionableTextModel::setUrlLauncher(nullptr);
}

// Needs a GUI application, since QTextDocument works with fonts.
QTEST_MAIN(ActionableTextTest)
#include "actionable_text_test.moc"
