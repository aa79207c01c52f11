#include "core/models/json.h"

#include <QTest>

class JsonTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textForm_data();
    void textForm();
    void integers_data();
    void integers();
    void keepsOrderAndReals();
    void onlyObjectsInLists();
    void refusesDeepNestingAndBadText();
};

void JsonTest::textForm_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << R"({"v":"hola"})" << "hola";
    QTest::newRow("integer") << R"({"v":42})" << "42";
    QTest::newRow("real keeps fraction") << R"({"v":3.0})" << "3.0";
    QTest::newRow("real") << R"({"v":2.5})" << "2.5";
    QTest::newRow("boolean") << R"({"v":true})" << "true";
    QTest::newRow("null is empty") << R"({"v":null})" << "";
    QTest::newRow("missing is empty") << R"({})" << "";
    QTest::newRow("object as json") << R"({"v":{"b":1,"a":2}})" << R"({"b":1,"a":2})";
}

void JsonTest::textForm()
{
    QFETCH(QString, document);
    QFETCH(QString, expected);
    const auto value = json::parse(document);
    QVERIFY(value);
    QCOMPARE(json::textOf(*value, "v"), expected);
}

void JsonTest::integers_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("number") << R"({"v":7})" << qint64(7);
    QTest::newRow("text") << R"({"v":"42"})" << qint64(42);
    QTest::newRow("negative text") << R"({"v":"-3"})" << qint64(-3);
    QTest::newRow("real reads as 0") << R"({"v":3.0})" << qint64(0);
    QTest::newRow("decimal text reads as 0") << R"({"v":"3.0"})" << qint64(0);
    QTest::newRow("words read as 0") << R"({"v":"abc"})" << qint64(0);
    QTest::newRow("missing reads as 0") << R"({})" << qint64(0);
    QTest::newRow("big") << R"({"v":9007199254740993})" << qint64(9007199254740993);
}

void JsonTest::integers()
{
    QFETCH(QString, document);
    QFETCH(qint64, expected);
    QCOMPARE(json::integerOf(*json::parse(document), "v"), expected);
}

void JsonTest::keepsOrderAndReals()
{
    const auto value = json::parse(QStringLiteral(R"({"z":1,"a":3.0,"m":[1.50,2]})"));
    QVERIFY(value);
    QCOMPARE(json::dump(*value), QStringLiteral(R"({"z":1,"a":3.0,"m":[1.5,2]})"));
}

void JsonTest::onlyObjectsInLists()
{
    const auto value = json::parse(QStringLiteral(R"({"items":[{"id":1},2,"x",null,{"id":2},[3]]})"));
    const auto items = json::objectsOf(*value, "items");
    QCOMPARE(items.size(), size_t(2));
    QCOMPARE(json::integerOf(items[1], "id"), qint64(2));
    QVERIFY(json::objectsOf(*value, "missing").empty());
}

void JsonTest::refusesDeepNestingAndBadText()
{
    QVERIFY(json::parse(QString(json::maxDepth, QLatin1Char('[')) + QString(json::maxDepth, QLatin1Char(']'))));
    const QString deep = QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']'));
    QVERIFY(!json::parse(deep));
    // Brackets inside texts do not count as nesting.
    QVERIFY(json::parse(QStringLiteral(R"({"v":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["})")));
    QVERIFY(!json::parse(QStringLiteral("{\"a\":")));
    QVERIFY(!json::parse(QStringLiteral("<html></html>")));
}

QTEST_GUILESS_MAIN(JsonTest)
#include "json_test.moc"
