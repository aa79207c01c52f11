/*
 * Drives FormTextFieldModel and FormDropDownModel directly, without a window, and reads the
 * outcome from their getters and from signal spies. The limitedEdit table checks the static
 * function that trims a single edit; the later tests send edits through edit() and look at what
 * the field then keeps and emits. Text from setText() and values from setValue() stand for the
 * form's own data and raise neither edited nor chosen, while edit() and choose() stand for the
 * user. Each test builds its own models, so no state passes from one to the next.
 */
#include "core/widgets/form_drop_down.h"
#include "core/widgets/form_text_field.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QString repeated(const QString &piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// One code point but two UTF-16 units. The family below is three emoji held together by two
// joiners, eight units in all. Each must count as one character against a limit.
const QString grin = QString::fromUtf8("\U0001F600");
const QString family = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467");

} // namespace

/// The form field models: the text limit and its counter, the lines under the box, and the
/// drop-down's selection.
class FormFieldsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void limitedEdit_data();
    void limitedEdit();
    void typingHoldsToTheLimit();
    void formTextOverTheLimitIsKept();
    void supportLines();
    void dropDownSelection();
    void dropDownChoice();
};

// Each row holds the text before an edit, the text the box has after it, the limit in characters
// and what must remain. limitedEdit() gets no cursor position, so the inserted part can only be
// found by comparing the two texts.
void FormFieldsTest::limitedEdit_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("kept");
    // A limit of 0 means no limit.
    QTest::newRow("no limit") << "" << repeated(QStringLiteral("a"), 5000) << 0
                              << repeated(QStringLiteral("a"), 5000);
    QTest::newRow("within") << "abc"
                            << "abcd" << 4 << "abcd";
    QTest::newRow("typed past the end") << "abcd"
                                        << "abcde" << 4 << "abcd";
    QTest::newRow("paste cut") << ""
                               << "abcdefgh" << 5 << "abcde";
    // What was there stays; the inserted part gives way.
    QTest::newRow("paste in the middle") << "abyz"
                                         << "ab1234yz" << 6 << "ab12yz";
    // The shared ends "ab" and "yz" take four of the six places, so two characters of "123456" fit
    // where "XX" was.
    QTest::newRow("paste over a selection") << "abXXyz"
                                            << "ab123456yz" << 6 << "ab12yz";
    // All four old letters match from the front and also from the back, so the two matches must
    // not be counted twice. One of the two new letters fits.
    QTest::newRow("repeated letters") << "aaaa"
                                      << "aaaaaa" << 5 << "aaaaa";
    QTest::newRow("emoji at the limit") << "ab"
                                        << "ab" + grin + grin << 3 << "ab" + grin;
    QTest::newRow("emoji is one character") << ""
                                            << "ab" + grin << 3 << "ab" + grin;
    // Both emoji start with the same high surrogate, so a comparison by single units would place
    // the seam inside a pair. The old "x" and emoji already fill the limit of 2, and the inserted
    // one is dropped whole.
    QTest::newRow("emoji after a shared high surrogate")
        << "x" + QString::fromUtf8("\U0001F601") << "x" + grin + QString::fromUtf8("\U0001F601") << 2
        << "x" + QString::fromUtf8("\U0001F601");
    QTest::newRow("family is one character") << "a"
                                             << "a" + family + family << 2 << "a" + family;
    // The combining accent adds a code point but no character: the text still counts four.
    QTest::newRow("accent joins its letter")
        << "cafe" << QString::fromUtf8("cafe\u0301") << 4 << QString::fromUtf8("cafe\u0301");
    // The "e" and its accent form the fifth character and go together; a cut between code points
    // could leave the accent behind on the "d".
    QTest::newRow("accent typed past the limit") << "abcd" << QString::fromUtf8("abcde\u0301") << 4 << "abcd";
    // Four characters are still over the limit of 3, yet the shorter text is kept as typed and not
    // cut further.
    QTest::newRow("deleting is always allowed") << "abcdef"
                                                << "abcf" << 3 << "abcf";
}

void FormFieldsTest::limitedEdit()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(int, limit);
    QFETCH(QString, kept);
    const QString result = FormTextFieldModel::limitedEdit(before, typed, limit);
    QCOMPARE(result, kept);
    // Never half a surrogate pair at either seam.
    for (qsizetype i = 0; i < result.size(); ++i) {
        // A high surrogate takes its partner along through ++i, so a low one met at the top of the
        // loop has no partner. The bounds check stands first to keep the index in range.
        if (result[i].isHighSurrogate())
            QVERIFY(i + 1 < result.size() && result[++i].isLowSurrogate());
        else
            QVERIFY(!result[i].isLowSurrogate());
    }
}

void FormFieldsTest::typingHoldsToTheLimit()
{
    FormTextFieldModel field;
    field.setMaxLength(3);
    QVERIFY(field.counterVisible());
    QCOMPARE(field.counterText(), QStringLiteral("0/3"));
    QSignalSpy text(&field, &FormTextFieldModel::textChanged);
    QSignalSpy edited(&field, &FormTextFieldModel::edited);

    // Four UTF-16 units but three characters, which fills the limit exactly.
    field.edit(QStringLiteral("ab") + grin);
    QCOMPARE(field.text(), QStringLiteral("ab") + grin);
    QCOMPARE(field.length(), 3);
    QCOMPARE(field.counterText(), QStringLiteral("3/3"));
    QCOMPARE(edited.count(), 1);

    // A refused key press changes nothing but tells the field to show the kept text again.
    text.clear();
    field.edit(QStringLiteral("ab") + grin + QStringLiteral("c"));
    field.edit(QStringLiteral("ab") + grin + QStringLiteral("cd"));
    QCOMPARE(field.text(), QStringLiteral("ab") + grin);
    QCOMPARE(text.count(), 0);
    // The signal comes later from the event loop, not from inside edit(). The two refusals above
    // share one signal, and the short wait below gives a second one time to show up.
    QTRY_COMPARE(text.count(), 1);
    QTest::qWait(10);
    QCOMPARE(text.count(), 1);
    QCOMPARE(edited.count(), 1);

    // The field echoing the kept text is no edit.
    text.clear();
    field.edit(field.text());
    QCOMPARE(text.count(), 0);
    QCOMPARE(edited.count(), 1);

    FormTextFieldModel unlimited;
    QVERIFY(!unlimited.counterVisible());
    QCOMPARE(unlimited.counterText(), QString());
}

// setText() does not cut: eight characters stay under a limit of five. From there edit() refuses
// growth but accepts a shorter text, even one still over the limit, such as the seven characters
// here.
void FormFieldsTest::formTextOverTheLimitIsKept()
{
    FormTextFieldModel field;
    field.setMaxLength(5);
    QSignalSpy edited(&field, &FormTextFieldModel::edited);
    field.setText(QStringLiteral("abcdefgh"));
    QCOMPARE(field.text(), QStringLiteral("abcdefgh"));
    QVERIFY(field.overLimit());
    QCOMPARE(field.counterText(), QStringLiteral("8/5"));
    QCOMPARE(edited.count(), 0);

    field.edit(QStringLiteral("abcdefghi"));
    QCOMPARE(field.text(), QStringLiteral("abcdefgh"));
    field.edit(QStringLiteral("abcdefg"));
    QCOMPARE(field.text(), QStringLiteral("abcdefg"));
    QCOMPARE(edited.count(), 1);
    field.edit(QStringLiteral("abcde"));
    QVERIFY(!field.overLimit());
    // A limit set later shows the counter and leaves the text alone.
    field.setMaxLength(2);
    QCOMPARE(field.text(), QStringLiteral("abcde"));
    QCOMPARE(field.counterText(), QStringLiteral("5/2"));
}

void FormFieldsTest::supportLines()
{
    FormTextFieldModel field;
    QVERIFY(!field.helpVisible());
    QVERIFY(!field.errorVisible());
    QCOMPARE(field.supportText(), QString());
    QVERIFY(!field.multiLine());

    field.setHelpText(QStringLiteral("Indica qué ocurrió."));
    QVERIFY(field.helpVisible());
    QCOMPARE(field.supportText(), QStringLiteral("Indica qué ocurrió."));

    // Created after the help text is set, so it counts the change of the error alone. The error
    // takes the line from the help, which comes back once the error is empty.
    QSignalSpy settings(&field, &FormTextFieldModel::settingsChanged);
    field.setErrorText(QStringLiteral("Este campo es obligatorio."));
    QCOMPARE(settings.count(), 1);
    QVERIFY(field.errorVisible());
    QVERIFY(!field.helpVisible());
    QCOMPARE(field.supportText(), QStringLiteral("Este campo es obligatorio."));
    field.setErrorText(QString());
    QVERIFY(field.helpVisible());

    field.setLines(3);
    QVERIFY(field.multiLine());
    // Without a maximum of its own the field reports its line count, 3 here. Setting the maximum
    // to 0 further down brings that back, giving 1.
    QCOMPARE(field.maxLines(), 3);
    field.setMaxLines(5);
    QCOMPARE(field.maxLines(), 5);
    field.setLines(1);
    QVERIFY(field.multiLine()); // grows from one line to five
    field.setMaxLines(0);
    QCOMPARE(field.maxLines(), 1);
    QVERIFY(!field.multiLine());
}

void FormFieldsTest::dropDownSelection()
{
    FormDropDownModel field;
    QSignalSpy selection(&field, &FormDropDownModel::selectionChanged);
    field.setOptions({{QStringLiteral("21"), QStringLiteral("21 %"), {}},
                      {QStringLiteral("10"), QStringLiteral("10 %"), {}},
                      {QStringLiteral("4"), QStringLiteral("4 %"), {}}});
    QCOMPARE(field.currentIndex(), -1);
    QCOMPARE(field.displayText(), QString());
    QCOMPARE(field.optionList().size(), 3);

    // The value is matched with an option's first member, and the second is the text shown.
    field.setValue(QStringLiteral("10"));
    QCOMPARE(field.currentIndex(), 1);
    QCOMPARE(field.displayText(), QStringLiteral("10 %"));

    // A value among none of the options shows nothing and is kept.
    field.setValue(QStringLiteral("7.5"));
    QCOMPARE(field.currentIndex(), -1);
    QCOMPARE(field.displayText(), QString());
    QCOMPARE(field.value(), QStringLiteral("7.5"));
    field.setOptions({{QStringLiteral("7.5"), QStringLiteral("7,5 %"), {}}});
    QCOMPARE(field.currentIndex(), 0);
    field.setOptions({});
    QCOMPARE(field.currentIndex(), -1);
    QCOMPARE(field.value(), QStringLiteral("7.5"));
    // One signal for each of the five setOptions() and setValue() calls. The first counts too,
    // although the index stays at -1.
    QCOMPARE(selection.count(), 5);

    field.setErrorText(QStringLiteral("Elige un tipo."));
    QVERIFY(field.errorVisible());
}

void FormFieldsTest::dropDownChoice()
{
    FormDropDownModel field;
    field.setOptions({{QStringLiteral("a"), QStringLiteral("Alta"), {}},
                      {QStringLiteral("b"), QStringLiteral("Baja"), {}}});
    QSignalSpy chosen(&field, &FormDropDownModel::chosen);
    field.setValue(QStringLiteral("a"));
    QCOMPARE(chosen.count(), 0);

    field.choose(1);
    QCOMPARE(field.value(), QStringLiteral("b"));
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("b"));

    // With two options the valid indexes are 0 and 1, so both calls are ignored. Index 0
    // afterwards is valid and differs from the current choice, so it is the disabled state that
    // holds it back.
    field.choose(2);
    field.choose(-1);
    field.setEnabled(false);
    field.choose(0);
    QCOMPARE(field.value(), QStringLiteral("b"));
    QCOMPARE(chosen.count(), 1);
}

QTEST_GUILESS_MAIN(FormFieldsTest)
#include "form_fields_test.moc"
