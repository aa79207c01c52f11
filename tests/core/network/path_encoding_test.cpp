/*
 * Checks how text becomes URL pieces, from single values up to whole module request paths. The
 * data-driven tests feed rows of input and expected output through one encoder call each, and the
 * module tests then show that the same escaping holds once keys, actions and query pairs are
 * joined. Path segments and form values have separate tables because they treat a blank
 * differently.
 */
#include "core/network/module_request.h"
#include "core/network/path_encoding.h"

#include <QTest>

class PathEncodingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void segments_data();
    void segments();
    void formValues_data();
    void formValues();
    void modulePath();
    void moduleQuery_data();
    void moduleQuery();
};

void PathEncodingTest::segments_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // The two columns are matched by type and name with the QFETCH calls in segments(), so a
    // renamed column must change in both places.
    QTest::newRow("plain") << "fichador" << "fichador";
    QTest::newRow("unreserved kept") << "a-b.c_d~e" << "a-b.c_d~e";
    // A slash or question mark inside a value must not split the segment or start a query, so both
    // come out as escapes.
    QTest::newRow("slash and query") << "a/b?c" << "a%2Fb%3Fc";
    QTest::newRow("hash and ampersand") << "x#y&z" << "x%23y%26z";
    QTest::newRow("blank and plus") << "x y+z" << "x%20y%2Bz";
    // A segment made only of dots would be resolved as path navigation, so its dots are escaped,
    // although the dot in "a-b.c_d~e" stays as it is.
    QTest::newRow("dot dot") << ".." << "%2E%2E";
    QTest::newRow("dot") << "." << "%2E";
    // Escapes work on UTF-8 bytes: ñ is the two bytes C3 B1 and gives two escapes.
    QTest::newRow("accent") << "año" << "a%C3%B1o";
}

void PathEncodingTest::segments()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(path_encoding::encodePathSegment(value), expected);
}

void PathEncodingTest::formValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // Form encoding writes a blank as +, so a literal + has to become %2B to stay distinct. The
    // segment encoder gives %20 for the same blank.
    QTest::newRow("blank and plus") << "x y+z" << "x+y%2Bz";
    QTest::newRow("reserved") << "a/b?c&d=e" << "a%2Fb%3Fc%26d%3De";
    QTest::newRow("accent") << "niño" << "ni%C3%B1o";
    QTest::newRow("plain") << "tasks" << "tasks";
}

void PathEncodingTest::formValues()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(path_encoding::formEncode(value), expected);
}

void PathEncodingTest::modulePath()
{
    QCOMPARE(path_encoding::moduleRequestPath(QStringLiteral("fichador"), QStringLiteral("today")),
             QStringLiteral("/staff/modules/fichador/today"));
    // The dots survive here because the segment is "../admin", not exactly "..". Escaping its
    // slash is enough to keep it one segment.
    QCOMPARE(path_encoding::moduleRequestPath(QStringLiteral("../admin"), QStringLiteral("x?y=1")),
             QStringLiteral("/staff/modules/..%2Fadmin/x%3Fy%3D1"));
}

void PathEncodingTest::moduleQuery_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("expected");
    // A null QString marks a pair as absent. With no pairs the path must end without a question
    // mark.
    QTest::newRow("no pairs") << "capt/x" << QString() << QString() << "/staff/modules/capt%2Fx/board";
    QTest::newRow("one pair") << "capt" << "seat león" << QString() << "/staff/modules/capt/board?q=seat+le%C3%B3n";
    // The & and = inside the first value are escaped, so only the separators added by the path
    // builder divide the pairs. Order follows insertion: q, then id.
    QTest::newRow("two pairs in order") << "capt" << "a&b=c" << "12" << "/staff/modules/capt/board?q=a%26b%3Dc&id=12";
}

void PathEncodingTest::moduleQuery()
{
    QFETCH(QString, key);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, expected);
    ModuleQuery query;
    // The test is for null, not empty, so a row holding a non-null empty string would still add
    // its pair.
    if (!first.isNull())
        query.emplace_back(QStringLiteral("q"), first);
    if (!second.isNull())
        query.emplace_back(QStringLiteral("id"), second);
    QCOMPARE(path_encoding::moduleQueryPath(key, QStringLiteral("board"), query), expected);
}

QTEST_GUILESS_MAIN(PathEncodingTest)
#include "path_encoding_test.moc"
