#include "core/models/decimal.h"

#include <QTest>

#include <limits>

namespace {

Decimal value(const char *text)
{
    const auto parsed = Decimal::parse(QString::fromUtf8(text));
    if (!parsed)
        qFatal("not a decimal: %s", text);
    return *parsed;
}

} // namespace

class DecimalTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void sumsAreExact();
    void overflowIsRefused();
    void comparesByValue();
    void rescales();
    void writesComma();
};

void DecimalTest::parse_data()
{
    // What the reader makes of a typed text: its point form, or empty when refused.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << "12"
                           << "12";
    QTest::newRow("comma") << "1,5"
                           << "1.5";
    QTest::newRow("point") << "1.5"
                           << "1.5";
    QTest::newRow("trailing zeros kept") << "2,50"
                                         << "2.50";
    QTest::newRow("negative") << "-0,02"
                              << "-0.02";
    QTest::newRow("plus sign") << "+3"
                               << "3";
    QTest::newRow("minus zero is zero") << "-0"
                                        << "0";
    QTest::newRow("blanks around") << " \t 7,25 \n"
                                   << "7.25";
    QTest::newRow("no-break spaces around") << "\u00a04\u00a0"
                                            << "4";
    QTest::newRow("mark first") << ",5"
                                << "0.5";
    QTest::newRow("mark last") << "5."
                               << "5";
    QTest::newRow("leading zeros") << "000000000000000000000000001"
                                   << "1";
    QTest::newRow("one point is not grouping") << "1.234"
                                               << "1.234";
    QTest::newRow("one comma is not grouping") << "1,234"
                                               << "1.234";
    QTest::newRow("largest") << "9223372036854775807"
                             << "9223372036854775807";
    QTest::newRow("most negative") << "-9223372036854775807"
                                   << "-9223372036854775807";
    QTest::newRow("eighteen decimals") << "0.123456789012345678"
                                       << "0.123456789012345678";
    QTest::newRow("big with decimals") << "92233720368.54775807"
                                       << "92233720368.54775807";
    QTest::newRow("zeros past eighteen decimals dropped") << "1.5000000000000000000000"
                                                          << "1.500000000000000000";

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blanks") << "   "
                            << "";
    QTest::newRow("sign alone") << "-"
                                << "";
    QTest::newRow("mark alone") << ","
                                << "";
    QTest::newRow("signed mark") << "-."
                                 << "";
    QTest::newRow("two signs") << "--1"
                               << "";
    QTest::newRow("blank after sign") << "- 1"
                                      << "";
    QTest::newRow("inner blank") << "1 000"
                                 << "";
    QTest::newRow("grouping and mark") << "1.234,5"
                                       << "";
    QTest::newRow("two points") << "1.2.3"
                                << "";
    QTest::newRow("two commas") << "1,2,3"
                                << "";
    QTest::newRow("exponent") << "1e3"
                              << "";
    QTest::newRow("huge exponent") << "1e400"
                                   << "";
    QTest::newRow("capital exponent") << "2E-2"
                                      << "";
    QTest::newRow("inf") << "inf"
                         << "";
    QTest::newRow("infinity") << "-Infinity"
                              << "";
    QTest::newRow("nan") << "nan"
                         << "";
    QTest::newRow("hexadecimal") << "0x1A"
                                 << "";
    QTest::newRow("currency") << "12 €"
                              << "";
    QTest::newRow("stray text") << "12abc"
                                << "";
    QTest::newRow("other digits") << "\u0661\u0662"
                                  << "";
    QTest::newRow("full-width digits") << "\uff11"
                                       << "";
    QTest::newRow("too large") << "9223372036854775808"
                               << "";
    QTest::newRow("too negative") << "-9223372036854775808"
                                  << "";
    QTest::newRow("too large with decimals") << "922337203685477580.8"
                                             << "";
    QTest::newRow("nineteen significant decimals") << "0.1234567890123456789"
                                                   << "";
    QTest::newRow("tiny") << "0.0000000000000000001"
                          << "";
}

void DecimalTest::parse()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    const std::optional<Decimal> parsed = Decimal::parse(typed);
    QCOMPARE(parsed ? parsed->toString() : QString(), expected);
}

void DecimalTest::sumsAreExact()
{
    // In binary floating point −0.02 + 0.03 is 0.009999999999999998.
    const auto sum = value("-0,02").plus(value("0.03"));
    QVERIFY(sum);
    QCOMPARE(sum->toString(), QStringLiteral("0.01"));
    QVERIFY(*sum == value("0.01"));

    // Ten times 0.1 is exactly 1; the scale is the larger of both.
    Decimal total;
    for (int i = 0; i < 10; ++i)
        total = *total.plus(value("0.1"));
    QCOMPARE(total.toString(), QStringLiteral("1.0"));
    QVERIFY(total == value("1"));

    const auto difference = value("10").minus(value("0.005"));
    QVERIFY(difference);
    QCOMPARE(difference->toString(), QStringLiteral("9.995"));
    QCOMPARE(value("1.5").minus(value("1.50"))->toString(), QStringLiteral("0.00"));
}

void DecimalTest::overflowIsRefused()
{
    const Decimal largest = value("9223372036854775807");
    QVERIFY(!largest.plus(value("1")));
    QVERIFY(!largest.negated().minus(value("1")));
    QVERIFY(largest.minus(value("1")));
    QCOMPARE(*largest.negated().plus(largest), Decimal());
    // Aligning the scales overflows before the sum does.
    QVERIFY(!value("10000000000").plus(value("0.000000001")));
    QVERIFY(!Decimal::fromUnits(std::numeric_limits<qint64>::min(), 0));
    QVERIFY(!Decimal::fromUnits(1, Decimal::maxScale + 1));
    QVERIFY(!Decimal::fromUnits(1, -1));
}

void DecimalTest::comparesByValue()
{
    QVERIFY(value("1.5") == value("1,50"));
    QVERIFY(value("-0.01") < value("0"));
    QVERIFY(value("2") > value("1.999999999999999999"));
    QVERIFY(value("-2") < value("-1.999999999999999999"));
    // The whole value does not fit with eighteen decimals and is still ordered right.
    QVERIFY(value("9223372036854775807") > value("0.000000000000000001"));
    QVERIFY(value("-9223372036854775807") < value("-0.000000000000000001"));
    QVERIFY(value("0.000000000000000001") < value("9223372036854775807"));
}

void DecimalTest::rescales()
{
    QCOMPARE(value("2.5").withScale(2)->toString(), QStringLiteral("2.50"));
    QCOMPARE(value("2.500").withScale(1)->toString(), QStringLiteral("2.5"));
    QVERIFY(!value("2.55").withScale(1));
    QVERIFY(!value("9223372036854775807").withScale(1));
    QVERIFY(!value("1").withScale(Decimal::maxScale + 1));
}

void DecimalTest::writesComma()
{
    QCOMPARE(value("-0.05").toString(DecimalSeparator::comma), QStringLiteral("-0,05"));
    QCOMPARE(value("1234").toString(DecimalSeparator::comma), QStringLiteral("1234"));
    QCOMPARE(Decimal::fromUnits(-7, 3)->toString(), QStringLiteral("-0.007"));
}

QTEST_GUILESS_MAIN(DecimalTest)
#include "decimal_test.moc"
