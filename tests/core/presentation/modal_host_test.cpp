/*
 * Checks that ModalHost keeps a stack of sheets or dialogs, shows it as a list model, and
 * completes the task of each show() call once with a value or with nothing. start() launches such
 * a task without blocking and records its end in an Awaited, while the test closes, dismisses or
 * destroys the host. The picker tests go the same way through pickDate() and pickTime(), then take
 * the model from the top layer and operate it as the interface would. They also pin down the
 * calendar and clock arithmetic of the two picker models.
 */
#include "core/presentation/date_picker_model.h"
#include "core/presentation/modal_host.h"
#include "core/presentation/time_picker_model.h"
#include "tests/support/sync_wait.h"

#include <QSignalSpy>
#include <QTest>

using namespace test_support;

namespace {

template <typename T> struct Awaited
{
    bool done = false;
    // Counts the ends, because done alone couldn't show that a task had completed twice.
    int completions = 0;
    std::optional<T> value;
};

template <typename T>
QCoro::Task<> awaitInto(QCoro::Task<std::optional<T>> task, std::shared_ptr<Awaited<T>> into)
{
    // An empty value stands for a layer that was closed or dismissed without a result.
    into->value = co_await std::move(task);
    into->done = true;
    ++into->completions;
}

template <typename T> std::shared_ptr<Awaited<T>> start(QCoro::Task<std::optional<T>> task)
{
    auto awaited = std::make_shared<Awaited<T>>();
    // The coroutine runs up to its first suspension before this call returns, so the layer is
    // already on the host when the test goes on. It owns a share of the result, which may
    // therefore be dropped by the caller.
    awaitInto(std::move(task), awaited);
    return awaited;
}

ModalRequest request(const char *name, QObject *model = nullptr, bool dismissible = true)
{
    return {QUrl(QStringLiteral("qrc:/%1.qml").arg(QLatin1String(name))), model, dismissible};
}

// Runs `pick` against a host and closes whatever the picker opened with `finish`.
template <typename Model> Model *topPicker(ModalHost &host)
{
    // Gives null when the top layer's model is of another type.
    return qobject_cast<Model *>(host.topModel());
}

} // namespace

class ModalHostTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void closesWithItsValue();
    void dismissedGivesNothing_data();
    void dismissedGivesNothing();
    void completesExactlyOnce();
    void notDismissibleStays();
    void closingALowerLayerClosesThoseAbove();
    void listMirrorsTheLayers();
    void datePickerPicksWithinRange();
    void datePickerGrid();
    void datePickerCancelled();
    void timePicker();
};

void ModalHostTest::closesWithItsValue()
{
    SheetHost host;
    auto *model = new QObject;
    const auto awaited = start(host.show<QString>(request("sheet", model)));
    QCOMPARE(host.depth(), 1);
    QCOMPARE(host.topModel(), model);
    QVERIFY(!awaited->done);
    // The std::any has to hold the very type that show() was called with, here QString, because
    // std::any doesn't convert.
    QVERIFY(host.close(model, std::any(QStringLiteral("hecho"))));
    QTRY_VERIFY(awaited->done);
    QCOMPARE(awaited->value, std::optional<QString>(QStringLiteral("hecho")));
    QCOMPARE(host.depth(), 0);
}

void ModalHostTest::dismissedGivesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("dismiss") << "dismiss";
    QTest::newRow("close without value") << "closeTop";
    QTest::newRow("close all") << "closeAll";
    QTest::newRow("host goes") << "destroy";
}

void ModalHostTest::dismissedGivesNothing()
{
    QFETCH(QString, how);
    auto host = std::make_unique<DialogHost>();
    // QPointer turns null when the object is deleted, which lets the test see the release without
    // touching a dead model.
    QPointer<QObject> model = new QObject;
    const auto awaited = start(host->show<QString>(request("dialog", model)));
    if (how == QLatin1String("dismiss"))
        QVERIFY(host->dismiss());
    else if (how == QLatin1String("closeTop"))
        QVERIFY(host->closeTop());
    else if (how == QLatin1String("closeAll"))
        host->closeAll();
    else
        host.reset();
    // Holds for the destroyed host too: its open tasks must still end, or their callers would wait
    // for ever.
    QTRY_VERIFY(awaited->done);
    QCOMPARE(awaited->value, std::nullopt);
    QTRY_VERIFY(model.isNull()); // the host released the model
}

void ModalHostTest::completesExactlyOnce()
{
    DialogHost host;
    auto *model = new QObject;
    const auto awaited = start(host.show<QVariant>(request("dialog", model)));
    QVERIFY(host.closeWith(QVariant(3)));
    // With the layer gone, each further attempt reports false and must not replace the 3 with
    // another value.
    QVERIFY(!host.dismiss());
    QVERIFY(!host.close(model, std::any(QVariant(4))));
    QVERIFY(!host.closeTop());
    QTRY_VERIFY(awaited->done);
    // Leaves time for a second completion to arrive, if there were one, before the count is read.
    QTest::qWait(20);
    QCOMPARE(awaited->completions, 1);
    QCOMPARE(awaited->value, std::optional<QVariant>(QVariant(3)));
}

void ModalHostTest::notDismissibleStays()
{
    SheetHost host;
    auto *model = new QObject;
    const auto awaited = start(host.show<int>(request("sheet", model, false)));
    // The flag blocks only dismiss(). An explicit close with a value still works, as the steps
    // below show.
    QVERIFY(!host.dismiss());
    QCOMPARE(host.depth(), 1);
    QVERIFY(host.close(model, std::any(1)));
    QTRY_VERIFY(awaited->done);
    QCOMPARE(awaited->value, std::optional<int>(1));
}

void ModalHostTest::closingALowerLayerClosesThoseAbove()
{
    SheetHost host;
    auto *lower = new QObject;
    auto *upper = new QObject;
    const auto first = start(host.show<int>(request("lower", lower)));
    const auto second = start(host.show<int>(request("upper", upper)));
    QCOMPARE(host.depth(), 2);
    // The value 9 belongs to the layer that was named. The one above it is closed along with it
    // and ends without a value.
    QVERIFY(host.close(lower, std::any(9)));
    QTRY_VERIFY(first->done && second->done);
    QCOMPARE(first->value, std::optional<int>(9));
    QCOMPARE(second->value, std::nullopt);
    QCOMPARE(host.depth(), 0);
}

void ModalHostTest::listMirrorsTheLayers()
{
    SheetHost host;
    QSignalSpy inserted(&host, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&host, &QAbstractItemModel::rowsRemoved);
    auto *model = new QObject;
    start(host.show<int>(request("sheet", model, false)));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(host.rowCount(), 1);
    const QModelIndex index = host.index(0);
    QCOMPARE(host.data(index, ModalHost::SourceRole).toUrl(), QUrl(QStringLiteral("qrc:/sheet.qml")));
    QCOMPARE(host.data(index, ModalHost::ContentModelRole).value<QObject *>(), model);
    QCOMPARE(host.data(index, ModalHost::DismissibleRole).toBool(), false);
    // The host becomes the model's parent on show, so the caller hands over ownership and must not
    // delete the model.
    QCOMPARE(model->parent(), &host);
    host.closeAll();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(host.rowCount(), 0);
}

void ModalHostTest::datePickerPicksWithinRange()
{
    DialogHost host;
    // The dates are, in order, the initial selection, the first and last allowed day, and today.
    DatePickerRequest ask{QDate(2024, 1, 15), QDate(2020, 1, 1), QDate(2100, 1, 1), QDate(2024, 1, 10)};
    const auto awaited = start(pickDate(&host, ask));
    auto *picker = topPicker<DatePickerModel>(host);
    QVERIFY(picker != nullptr);
    QCOMPARE(picker->helpText(), QStringLiteral("Select date"));
    QCOMPARE(picker->cancelText(), QStringLiteral("Cancel"));
    QCOMPARE(picker->confirmText(), QStringLiteral("OK"));
    QCOMPARE(picker->headline(), QStringLiteral("Mon, Jan 15"));
    QCOMPARE(picker->monthLabel(), QStringLiteral("January 2024"));
    picker->showNextMonth();
    QCOMPARE(picker->monthLabel(), QStringLiteral("February 2024"));
    // The day counts within the month on display, not the month of the selection. After one step
    // forward, 29 means 29 February 2024, which exists because 2024 is a leap year.
    picker->selectDay(29);
    QCOMPARE(picker->selectedDate(), QDate(2024, 2, 29));
    picker->confirm();
    QTRY_VERIFY(awaited->done);
    QCOMPARE(awaited->value, std::optional<QDate>(QDate(2024, 2, 29)));

    // A start outside the range opens on the nearest allowed day; days outside cannot be picked.
    DatePickerModel early({QDate(2019, 6, 1), QDate(2020, 1, 1), QDate(2100, 1, 1), QDate(2024, 1, 10)});
    QCOMPARE(early.selectedDate(), QDate(2020, 1, 1));
    // The first allowed day lies in January 2020, the month on display, so there is nothing to go
    // back to.
    QVERIFY(!early.canShowPreviousMonth());
    DatePickerModel late({QDate(2100, 5, 1), QDate(2020, 1, 1), QDate(2100, 1, 1), QDate(2024, 1, 10)});
    QCOMPARE(late.selectedDate(), QDate(2100, 1, 1));
    QVERIFY(!late.canShowNextMonth());
    // 2 January 2100 is one day past the last allowed date, so the call changes nothing.
    late.selectDay(2);
    QCOMPARE(late.selectedDate(), QDate(2100, 1, 1));
}

void ModalHostTest::datePickerGrid()
{
    const DatePickerModel picker(
        {QDate(2024, 9, 3), QDate(2024, 9, 2), QDate(2024, 12, 31), QDate(2024, 9, 10)});
    QCOMPARE(picker.weekdayLabels(),
             (QStringList{QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("T"), QStringLiteral("W"),
                          QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("S")}));
    const QVariantList cells = picker.cells();
    // 1 September 2024 is a Sunday: no leading blanks.
    QCOMPARE(cells.size(), 30);
    // Without leading blanks, cell i holds day i + 1. Day 1 lies before the first allowed day, day
    // 2 is the first that can be picked, day 3 is the selection and day 10, in cell 9, is today.
    QCOMPARE(cells[0].toMap().value(QStringLiteral("enabled")).toBool(), false); // before the first day
    QCOMPARE(cells[1].toMap().value(QStringLiteral("enabled")).toBool(), true);
    QCOMPARE(cells[2].toMap().value(QStringLiteral("selected")).toBool(), true);
    QCOMPARE(cells[9].toMap().value(QStringLiteral("today")).toBool(), true);
    const DatePickerModel october({QDate(2024, 10, 1), {}, {}, QDate(2024, 9, 10)});
    // Weeks start on Sunday, so Sunday and Monday come first as blanks, giving 33 cells. A blank
    // cell has day 0.
    QCOMPARE(october.cells().size(), 2 + 31); // 1 October 2024 is a Tuesday
    QCOMPARE(october.cells()[0].toMap().value(QStringLiteral("day")).toInt(), 0);
}

void ModalHostTest::datePickerCancelled()
{
    DialogHost host;
    const auto cancelled =
        start(pickDate(&host, {QDate(2024, 1, 15), QDate(2020, 1, 1), QDate(2100, 1, 1), {}}));
    topPicker<DatePickerModel>(host)->cancel();
    QTRY_VERIFY(cancelled->done);
    QCOMPARE(cancelled->value, std::nullopt);
    const auto dismissed =
        start(pickDate(&host, {QDate(2024, 1, 15), QDate(2020, 1, 1), QDate(2100, 1, 1), {}}));
    // Dismissing from outside the picker must end the same way as its own cancel button, with no
    // date.
    QVERIFY(host.dismiss());
    QTRY_VERIFY(dismissed->done);
    QCOMPARE(dismissed->value, std::nullopt);
}

void ModalHostTest::timePicker()
{
    DialogHost host;
    const auto awaited = start(pickTime(&host, {QTime(21, 40, 33)}));
    auto *picker = topPicker<TimePickerModel>(host);
    QVERIFY(picker != nullptr);
    QCOMPARE(picker->helpText(), QStringLiteral("Select time"));
    // 21:40 is shown as 9:40 PM. The 33 seconds are dropped, as the exact comparison with 9:40
    // further down shows.
    QCOMPARE(picker->hour12(), 9);
    QVERIFY(picker->pm());
    QCOMPARE(picker->timeText(), QStringLiteral("9:40 PM"));
    // Switching the half of the day keeps the hour on the dial: 21 becomes 9.
    picker->setPm(false);
    QCOMPARE(picker->time(), QTime(9, 40));
    picker->setHour12(12);
    // On a 12-hour clock 12 AM is midnight, so the hour is 0 and not 12.
    QCOMPARE(picker->time(), QTime(0, 40));
    picker->setMinute(5);
    picker->setPm(true);
    // 12 PM is noon. The hour goes from 0 to 12, where adding 12 to the shown 12 would give an
    // invalid 24.
    QCOMPARE(picker->timeText(), QStringLiteral("12:05 PM"));
    picker->confirm();
    QTRY_VERIFY(awaited->done);
    QCOMPARE(awaited->value, std::optional<QTime>(QTime(12, 5)));
}

QTEST_GUILESS_MAIN(ModalHostTest)
#include "modal_host_test.moc"
