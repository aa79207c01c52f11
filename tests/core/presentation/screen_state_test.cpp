/*
 * Checks the presentation helpers behind a screen that loads data: which of spinner, content or
 * error a snapshot selects, how a pending load moves between those states, and the exact Spanish
 * wording for saved data, money and days. Each table-driven test pairs a _data slot with the slot
 * of the same name, which Qt Test runs once per row. Several expected times hold just when the
 * process runs in the Europe/Madrid zone, so that zone has to be set for the run.
 */
#include "core/presentation/cached_data_notice_text.h"
#include "core/presentation/money_text.h"
#include "core/presentation/screen_state.h"

#include <QTest>

#include <stdexcept>

// Lets a test column hold this enum: addColumn and QFETCH pass values through Qt's meta-type
// system.
Q_DECLARE_METATYPE(DecimalSeparator)

class ScreenStateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void snapshotPicksWhatToShow_data();
    void snapshotPicksWhatToShow();
    void pendingLoadKeepsTheValueWhileReloading();
    void replacedLoadChangesNothing();
    void failureText();
    void cachedNoticeTime_data();
    void cachedNoticeTime();
    void cachedNoticeTexts();
    void moneyText_data();
    void moneyText();
    void dayText();
};

// The rows fix the precedence: a value beats waiting, and waiting beats an earlier failure. So a
// reload keeps its content on screen, while a retry after a failure goes back to the spinner.
void ScreenStateTest::snapshotPicksWhatToShow_data()
{
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<bool>("hasValue");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("waiting, nothing yet") << true << false << false << "spinner";
    QTest::newRow("waiting after a failure") << true << false << true << "spinner";
    QTest::newRow("reload keeps the value") << true << true << false << "content";
    QTest::newRow("value") << false << true << false << "content";
    QTest::newRow("failure") << false << false << true << "error";
    // Neither a value nor a failure still counts as an error, so that a finished load does not
    // leave the screen blank.
    QTest::newRow("ended without value") << false << false << false << "error";
}

void ScreenStateTest::snapshotPicksWhatToShow()
{
    QFETCH(bool, waiting);
    QFETCH(bool, hasValue);
    QFETCH(bool, failed);
    QFETCH(QString, shown);
    const AsyncSnapshot snapshot{waiting, hasValue, failed, {}};
    // Comparing each predicate with the one expected name also proves that the other two are
    // false, so a row passes with exactly one state showing.
    QCOMPARE(snapshot.showsSpinner(), shown == QLatin1String("spinner"));
    QCOMPARE(snapshot.showsContent(), shown == QLatin1String("content"));
    QCOMPARE(snapshot.showsError(), shown == QLatin1String("error"));
}

void ScreenStateTest::pendingLoadKeepsTheValueWhileReloading()
{
    PendingLoad<QStringList> load;
    QVERIFY(load.snapshot().showsSpinner()); // a screen starts with its first load pending
    // begin() hands out the ticket that the matching finish, fail or finishEmpty must present.
    auto ticket = load.begin();
    QVERIFY(load.finish(ticket, {QStringLiteral("a")}));
    QVERIFY(load.snapshot().showsContent());

    ticket = load.begin();
    // During a reload, waiting and showsContent() hold together: waiting alone does not mean a
    // spinner.
    QVERIFY(load.snapshot().waiting);
    QVERIFY(load.snapshot().showsContent());
    QVERIFY(load.fail(ticket, QStringLiteral("Sin conexión")));
    const AsyncSnapshot failed = load.snapshot();
    QVERIFY(failed.showsError());
    QCOMPARE(failed.failureText, QStringLiteral("Sin conexión"));
    // A failed reload drops the value it had kept, so the error replaces the content.
    QVERIFY(!load.value().has_value());

    ticket = load.begin();
    QVERIFY(load.snapshot().showsSpinner());
    QVERIFY(load.finishEmpty(ticket));
    QVERIFY(load.snapshot().showsError());
    // The message of the previous failure must not survive into a load that ended empty.
    QVERIFY(load.snapshot().failureText.isEmpty());
}

// A second begin() makes the first ticket stale. Results delivered with it return false and change
// nothing, so a slow old answer cannot overwrite a newer request.
void ScreenStateTest::replacedLoadChangesNothing()
{
    PendingLoad<int> load;
    const auto old = load.begin();
    const auto current = load.begin();
    QVERIFY(!load.isCurrent(old));
    QVERIFY(!load.finish(old, 1));
    QVERIFY(!load.fail(old, QStringLiteral("x")));
    QVERIFY(load.snapshot().showsSpinner());
    QVERIFY(load.finish(current, 2));
    QCOMPARE(*load.value(), 2);
}

void ScreenStateTest::failureText()
{
    // The leading :: is needed because the slot of the same name hides the free function here. The
    // ñ checks that what() is decoded as UTF-8.
    QCOMPARE(::failureText(std::runtime_error("Almacenamiento no disponible: ñ")),
             QStringLiteral("Almacenamiento no disponible: ñ"));
}

void ScreenStateTest::cachedNoticeTime_data()
{
    QTest::addColumn<QDateTime>("savedAt");
    QTest::addColumn<QString>("expected");
    // The tests run in Europe/Madrid: UTC+1 in February.
    QTest::newRow("morning") << QDateTime(QDate(2025, 2, 3), QTime(9, 5)) << "03/02/2025 09:05";
    QTest::newRow("evening") << QDateTime(QDate(2025, 2, 3), QTime(21, 40)) << "03/02/2025 21:40";
    // One hour added to 23:30 crosses midnight, so the date moves along with the time.
    QTest::newRow("UTC shown in local time")
        << QDateTime(QDate(2025, 2, 3), QTime(23, 30), Qt::UTC) << "04/02/2025 00:30";
    QTest::newRow("invalid counts as none") << QDateTime() << "sin fecha disponible";
}

void ScreenStateTest::cachedNoticeTime()
{
    QFETCH(QDateTime, savedAt);
    QFETCH(QString, expected);
    QCOMPARE(cachedDataSavedWhen(savedAt), expected);
}

void ScreenStateTest::cachedNoticeTexts()
{
    const QDateTime savedAt(QDate(2025, 2, 3), QTime(9, 5));
    QCOMPARE(cachedDataNoticeText(savedAt),
             QStringLiteral("Datos guardados · Última sincronización: 03/02/2025 09:05"));
    QCOMPARE(cachedDataNoticeText(std::nullopt),
             QStringLiteral("Datos guardados · Última sincronización: sin fecha disponible"));
    QCOMPARE(cachedDataNoticeAccessibleLabel(savedAt),
             QStringLiteral("Datos guardados localmente. Última sincronización 03/02/2025 09:05."));
    CachedDataNoticeTexts texts;
    // An empty variant takes the same path as nullopt, and a variant holding a date the same path
    // as the date itself.
    QCOMPARE(texts.text(QVariant()), cachedDataNoticeText(std::nullopt));
    QCOMPARE(texts.text(QVariant::fromValue(savedAt)), cachedDataNoticeText(savedAt));
}

void ScreenStateTest::moneyText_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<DecimalSeparator>("separator");
    QTest::addColumn<QString>("expected");
    const auto comma = DecimalSeparator::comma;
    const auto point = DecimalSeparator::point;
    QTest::newRow("no grouping") << 1234.5 << "EUR" << comma << "1234,50 EUR";
    QTest::newRow("negative") << -12.0 << "EUR" << comma << "-12,00 EUR";
    QTest::newRow("zero") << 0.0 << "EUR" << comma << "0,00 EUR";
    // The double nearest to 2.675 lies slightly below it, so two decimals give 2,67 and not 2,68.
    QTest::newRow("exact double rounding") << 2.675 << "EUR" << comma << "2,67 EUR";
    QTest::newRow("millions") << 1234567.891 << "USD" << comma << "1234567,89 USD";
    QTest::newRow("point") << 1234.5 << "EUR" << point << "1234.50 EUR";
    QTest::newRow("point, one decimal") << 99.9 << "GBP" << point << "99.90 GBP";
    // The subtraction leaves about -2.8e-17. An amount that rounds to zero must lose its minus
    // sign, or this would read "-0,00 EUR".
    QTest::newRow("drift below zero") << (0.3 - 0.1 - 0.2) << "EUR" << comma << "0,00 EUR";
    QTest::newRow("small negative") << -0.004 << "EUR" << comma << "0,00 EUR";
    // Just past half a cent, so it rounds away from zero to a whole cent and keeps its sign.
    QTest::newRow("negative cent") << -0.005001 << "EUR" << comma << "-0,01 EUR";
}

void ScreenStateTest::moneyText()
{
    QFETCH(double, amount);
    QFETCH(QString, currency);
    QFETCH(DecimalSeparator, separator);
    QFETCH(QString, expected);
    QCOMPARE(::moneyText(amount, currency, separator), expected);
}

void ScreenStateTest::dayText()
{
    // The day of the value's own spec: late on the 1st in UTC is still the 1st.
    QCOMPARE(::dayText(QDateTime(QDate(2025, 3, 1), QTime(23, 30), Qt::UTC)), QStringLiteral("01/03/2025"));
    // Five past midnight at UTC+14 is 10:05 UTC on the 8th, so a conversion to UTC or to local
    // time would print the wrong day.
    QCOMPARE(::dayText(QDateTime(QDate(2025, 12, 9), QTime(0, 5), Qt::OffsetFromUTC, 14 * 3600)),
             QStringLiteral("09/12/2025"));
}

QTEST_GUILESS_MAIN(ScreenStateTest)
#include "screen_state_test.moc"
