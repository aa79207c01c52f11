#include "core/models/iso_date_time.h"

#include <QTest>

class IsoDateTimeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parses_data();
    void parses();
    void zoneGivesUtcInstant();
    void writes_data();
    void writes();
    void writesDateTimes();
};

void IsoDateTimeTest::parses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("wallClock"); // yyyy-MM-dd HH:mm:ss.zzz
    QTest::addColumn<bool>("hasTime");
    QTest::newRow("date") << "2024-03-05" << true << "2024-03-05 00:00:00.000" << false;
    QTest::newRow("basic date") << "20240305" << true << "2024-03-05 00:00:00.000" << false;
    QTest::newRow("date time") << "2024-03-05T10:30:15" << true << "2024-03-05 10:30:15.000" << true;
    QTest::newRow("blank separator") << "2024-03-05 10:30" << true << "2024-03-05 10:30:00.000" << true;
    QTest::newRow("basic form") << "20240305T103015" << true << "2024-03-05 10:30:15.000" << true;
    QTest::newRow("six-digit fraction") << "2024-03-05T10:30:15.123456" << true << "2024-03-05 10:30:15.123"
                                        << true;
    QTest::newRow("comma fraction") << "2024-03-05T10:30:15,5" << true << "2024-03-05 10:30:15.500" << true;
    QTest::newRow("utc") << "2024-03-05T10:30:00Z" << true << "2024-03-05 10:30:00.000" << true;
    QTest::newRow("offset") << "2024-03-05T10:30:00+02:00" << true << "2024-03-05 08:30:00.000" << true;
    QTest::newRow("blank before offset") << "2024-03-05T00:30:00 +0100" << true << "2024-03-04 23:30:00.000"
                                         << true;
    QTest::newRow("six-digit year") << "+002024-03-05" << true << "2024-03-05 00:00:00.000" << false;
    QTest::newRow("bad month") << "2024-13-05" << false << "" << false;
    QTest::newRow("bad day") << "2024-02-30" << false << "" << false;
    QTest::newRow("bad hour") << "2024-02-03T25:00" << false << "" << false;
    QTest::newRow("words") << "mañana" << false << "" << false;
    QTest::newRow("empty") << "" << false << "" << false;
    QTest::newRow("trailing text") << "2024-03-05T10:30:00 extra" << false << "" << false;
}

void IsoDateTimeTest::parses()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, wallClock);
    QFETCH(bool, hasTime);
    const auto parsed = IsoDateTime::parse(text);
    QCOMPARE(bool(parsed), valid);
    if (!parsed)
        return;
    QCOMPARE(parsed->wallClock().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), wallClock);
    QCOMPARE(parsed->hasTime, hasTime);
}

void IsoDateTimeTest::writesDateTimes()
{
    QCOMPARE(IsoDateTime::write(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6), Qt::LocalTime)),
             QStringLiteral("2026-01-02T03:04:05.006"));
    QCOMPARE(IsoDateTime::write(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6), Qt::UTC)),
             QStringLiteral("2026-01-02T03:04:05.006Z"));
    QCOMPARE(IsoDateTime::write(QDateTime()), QString());
}

void IsoDateTimeTest::zoneGivesUtcInstant()
{
    const auto zoned = IsoDateTime::parse(QStringLiteral("2024-03-05T10:30:00-05:30"));
    QCOMPARE(zoned->toDateTime().toUTC(), QDateTime(QDate(2024, 3, 5), QTime(16, 0), Qt::UTC));
    const auto local = IsoDateTime::parse(QStringLiteral("2024-03-05T10:30:00"));
    QCOMPARE(local->toDateTime().timeSpec(), Qt::LocalTime);
    QCOMPARE(local->toDateTime().time(), QTime(10, 30));
}

void IsoDateTimeTest::writes_data()
{
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("written");
    QTest::newRow("local, no fraction") << "2024-03-05T10:30" << "2024-03-05T10:30:00.000";
    QTest::newRow("local date alone") << "20240305" << "2024-03-05T00:00:00.000";
    QTest::newRow("milliseconds") << "2024-03-05T10:30:00.25" << "2024-03-05T10:30:00.250";
    QTest::newRow("microseconds") << "2024-03-05T10:30:00.123456" << "2024-03-05T10:30:00.123456";
    QTest::newRow("utc") << "2024-03-05T10:30:00Z" << "2024-03-05T10:30:00.000Z";
    QTest::newRow("offset in utc") << "2024-03-05T01:30:00.5+02:00" << "2024-03-04T23:30:00.500Z";
    QTest::newRow("short year padded") << "0999-01-02T03:04:05" << "0999-01-02T03:04:05.000";
}

void IsoDateTimeTest::writes()
{
    QFETCH(QString, read);
    QFETCH(QString, written);
    const std::optional<IsoDateTime> parsed = IsoDateTime::parse(read);
    QVERIFY(parsed);
    QCOMPARE(parsed->text(), written);
}

QTEST_GUILESS_MAIN(IsoDateTimeTest)
#include "iso_date_time_test.moc"
