/*
 * Shows text fields, drop-downs, check rows and an app bar in one real window, takes pictures of
 * them and works them with mouse and keyboard. initTestCase() builds the models and hands them to
 * the QML above as required properties; the tests then change either side, typing into the items
 * or setting the model, and check that the other side follows. The window and models live through
 * the whole run, so what one test types or chooses is still there for the next. Items are found by
 * their object names, which therefore tie the QML and the tests together.
 */
#include "core/presentation/app_appearance.h"
#include "core/widgets/form_drop_down.h"
#include "core/widgets/form_text_field.h"
#include "screen_kit_fixtures.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/ui_input.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// These modules are linked statically; without the imports the engine would not find the QML types
// used in the window.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// Two columns: the app bar over the text fields, the drop-downs over the check rows. The
// first check row takes what it is asked for, the second refuses every change.
const char members[] = R"(
    required property FormTextFieldModel subject
    required property FormTextFieldModel amount
    required property FormTextFieldModel description
    required property FormTextFieldModel reply
    required property FormDropDownModel tax
    required property FormDropDownModel unknownTax
    required property FormDropDownModel lockedTax
    property bool copyChecked: false
    property int saves: 0
    property int backs: 0

    AppBackdrop {
        anchors.fill: parent

        Column {
            id: left
            width: 400
            spacing: 12

            ScreenAppBar {
                objectName: "appBar"
                width: parent.width
                title: "Nueva solicitud con un título que no cabe entero"
                onBack: window.backs++
                AppIconButton {
                    objectName: "saveAction"
                    iconName: "check"
                    text: "Guardar"
                    color: AppAppearance.theme.onSurface
                    onClicked: window.saves++
                }
                AppIconButton { iconName: "more_vert"; text: "Más"; color: AppAppearance.theme.onSurface }
            }
            Column {
                x: 16
                width: parent.width - 32
                spacing: 12
                FormTextField { objectName: "subjectField"; width: parent.width; model: window.subject }
                FormTextField {
                    objectName: "amountField"; width: parent.width; model: window.amount
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                }
                FormTextField { objectName: "descriptionField"; width: parent.width; model: window.description }
                FormTextField { objectName: "replyField"; width: parent.width; model: window.reply }
            }
        }
        Column {
            x: 424
            y: 76
            width: 384
            spacing: 12
            FormDropDown { objectName: "taxField"; width: parent.width; model: window.tax }
            FormDropDown { objectName: "unknownTaxField"; width: parent.width; model: window.unknownTax }
            FormDropDown { objectName: "lockedTaxField"; width: parent.width; model: window.lockedTax }
            FormCheckRow {
                objectName: "copyRow"
                width: parent.width
                text: "Enviar copia al cliente"
                subtitle: "Recibirá el documento por correo electrónico."
                checked: window.copyChecked
                onActivated: (checked) => window.copyChecked = checked
            }
            FormCheckRow { objectName: "refusingRow"; width: parent.width; text: "Marcar como urgente" }
            FormCheckRow { objectName: "disabledRow"; width: parent.width; text: "Facturar"; checked: true; enabled: false }
        }
    }
)";

// The order and the ids matter to choosingAnOption(): id 4 must stay at index 2, and the list item
// for id 10 is looked up as option_10.
QList<ChoiceOption> taxRates()
{
    return {{QStringLiteral("21"), QStringLiteral("21 %"), {}},
            {QStringLiteral("10"), QStringLiteral("10 %"), {}},
            {QStringLiteral("4"), QStringLiteral("4 %"), {}},
            {QStringLiteral("0"), QStringLiteral("0 %"), {}}};
}

} // namespace

/// The form pieces as the toolkit draws them, light and dark, and the way a person uses them.
class FormFieldsScreenshotTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the tests and cleanupTestCase() once after them, not around
    // each test.
    void initTestCase();
    void cleanupTestCase();
    // Tests run in the order declared here. This one must come first, since it expects the
    // untouched state: an empty subject counted as 0/12 and a tax value that no option has.
    void drawsLightAndDark();
    void typingKeepsToTheLimit();
    void multiLineGrowsThenScrolls();
    void choosingAnOption();
    void checkRowsAskForTheOtherState();
    void appBarActions();

private:
    FormTextFieldModel *textField(const QString &label);
    FormDropDownModel *dropDown(const QString &label, const QString &value);
    [[nodiscard]] QQuickItem *item(const QString &name) const
    {
        return findItem(m_window->contentItem(), name);
    }
    // Searches inside one field, because names such as input, counter and comboBox occur in
    // several of them.
    [[nodiscard]] QQuickItem *part(const QString &field, const QString &name) const
    {
        return findItem(item(field), name);
    }
    [[nodiscard]] UiStep click(QQuickItem *target) { return clickItem(m_window.get(), target); }
    [[nodiscard]] UiStep typeInto(const QString &field, const QString &text);
    void typeText(const QString &text);
    QImage shoot(const QString &name);

    // PlatformFeedback gets the address of this member, so cleanupTestCase() must take it back
    // before the test object goes.
    FakeMotionSetting m_motion;
    // Parent and owner of all the models. Members are destroyed in reverse order, so standing
    // before the engine and the window keeps the models alive longer than the QML bound to them.
    QObject m_models;
    // These pointers own nothing; m_models deletes what they point to.
    FormTextFieldModel *m_subject = nullptr;
    FormTextFieldModel *m_amount = nullptr;
    FormTextFieldModel *m_description = nullptr;
    FormTextFieldModel *m_reply = nullptr;
    FormDropDownModel *m_tax = nullptr;
    FormDropDownModel *m_unknownTax = nullptr;
    // Declared before the window so that it is destroyed after it; QML objects must not outlive
    // their engine.
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

FormTextFieldModel *FormFieldsScreenshotTest::textField(const QString &label)
{
    auto *field = new FormTextFieldModel(&m_models);
    field->setLabel(label);
    return field;
}

// The value need not be among the options: 7.5 is passed below and has to show as nothing
// selected.
FormDropDownModel *FormFieldsScreenshotTest::dropDown(const QString &label, const QString &value)
{
    auto *field = new FormDropDownModel(&m_models);
    field->setLabel(label);
    field->setOptions(taxRates());
    field->setValue(value);
    return field;
}

void FormFieldsScreenshotTest::initTestCase()
{
    prepareToolkit(m_engine);
    PlatformFeedback::instance().setMotionSetting(&m_motion);
    m_motion.setDisabled(true);
    // Collecting starts before the window is built, so that problems met while loading the QML
    // appear in the failure message further down.
    collectQmlWarnings();
    showDark(false);

    m_subject = textField(QStringLiteral("Asunto"));
    m_subject->setHint(QStringLiteral("Resume tu solicitud"));
    m_subject->setMaxLength(12);
    m_subject->setErrorText(QStringLiteral("Este campo es obligatorio."));
    m_amount = textField(QStringLiteral("Precio sin IVA"));
    // The markup is deliberate: the field has to show the tags as typed characters and not render
    // them.
    m_amount->setText(QStringLiteral("1.234,50 <b>€</b>"));
    m_amount->setHelpText(QStringLiteral("Con coma o punto decimal, sin separar los miles."));
    m_description = textField(QStringLiteral("Explica la incidencia"));
    m_description->setHint(QStringLiteral("Indica qué ocurrió y, si procede, la hora aproximada."));
    m_description->setLines(3);
    // The box starts three lines high and may grow to five; multiLineGrowsThenScrolls() measures
    // both steps.
    m_description->setMaxLines(5);
    m_description->setMaxLength(1000);
    m_reply = textField(QStringLiteral("Respuesta"));
    m_reply->setMaxLines(4);
    m_reply->setMaxLength(10);
    // This text has 45 characters against a limit of 10. The limit binds what is typed, not what
    // the form sets, so the text must survive whole.
    m_reply->setText(QStringLiteral("Un texto del servidor más largo que el límite"));
    m_tax = dropDown(QStringLiteral("IVA"), QStringLiteral("21"));
    m_unknownTax = dropDown(QStringLiteral("IVA de la línea"), QStringLiteral("7.5"));
    m_unknownTax->setErrorText(QStringLiteral("Elige un tipo de IVA."));
    // Has no member because no test changes it later; the window reaches it through its property,
    // and m_models still owns it.
    FormDropDownModel *locked = dropDown(QStringLiteral("Tipo"), QString());
    locked->setHint(QStringLiteral("Sin tipo"));
    locked->setEnabled(false);

    // The keys must match the names of the required properties in the QML; if one is missing, the
    // window can't be created.
    const QVariantMap properties{
        {QStringLiteral("subject"), QVariant::fromValue(m_subject)},
        {QStringLiteral("amount"), QVariant::fromValue(m_amount)},
        {QStringLiteral("description"), QVariant::fromValue(m_description)},
        {QStringLiteral("reply"), QVariant::fromValue(m_reply)},
        {QStringLiteral("tax"), QVariant::fromValue(m_tax)},
        {QStringLiteral("unknownTax"), QVariant::fromValue(m_unknownTax)},
        {QStringLiteral("lockedTax"), QVariant::fromValue(locked)},
    };
    m_window = createWindow(m_engine, themedWindowQml(QSize(820, 720), members),
                            QUrl(QStringLiteral("qrc:/form_fields.qml")), properties);
    QVERIFY2(m_window, qPrintable(qmlWarnings().join(QLatin1Char('\n'))));
    m_window->requestActivate();
    // Key events need an active window with a focused item, so the tests can't start before this
    // holds.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// The window goes first, while its models and engine are still there.
void FormFieldsScreenshotTest::cleanupTestCase()
{
    m_window.reset();
    PlatformFeedback::instance().setMotionSetting(nullptr);
}

UiStep FormFieldsScreenshotTest::typeInto(const QString &field, const QString &text)
{
    // The empty text makes this a plain click that gives the input focus; the characters follow
    // one by one through typeText(). If the click fails nothing is typed, and the returned step
    // carries the failure to UI_VERIFY.
    UiStep focused = clickAndType(m_window.get(), part(field, QStringLiteral("input")), QString());
    if (focused)
        typeText(text);
    return focused;
}

void FormFieldsScreenshotTest::typeText(const QString &text)
{
    // The code of the upper-case letter doubles as the Qt key: c becomes C, 0x43, which is
    // Qt::Key_C. The character itself travels as the event's text, so case and accents arrive as
    // written though no Shift is sent.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, m_window.get(), Qt::Key(c.toUpper().unicode()), QString(c),
                            Qt::NoModifier);
}

QImage FormFieldsScreenshotTest::shoot(const QString &name)
{
    // Waits out the theme's colour change and a little more, so the picture doesn't catch colours
    // halfway between light and dark.
    const QImage image = grabAfter(m_window.get(), themeChangeDuration() + 150ms);
    // A picture that can't be saved only warns, since the image is still returned and the checks
    // work on it.
    if (!saveScreenshot(image, QStringLiteral(VANTELIA_SCREENSHOT_DIR), name))
        qWarning("could not write %s", qPrintable(name));
    return image;
}

void FormFieldsScreenshotTest::drawsLightAndDark()
{
    QVERIFY2(qmlWarnings().isEmpty(), qPrintable(qmlWarnings().join(QLatin1Char('\n'))));

    // The lines under the boxes: the error, the help line and the counters; an over-long text
    // from the form is kept whole and counted as over.
    QCOMPARE(part(QStringLiteral("subjectField"), QStringLiteral("supportText"))->property("text").toString(),
             QStringLiteral("Este campo es obligatorio."));
    QCOMPARE(part(QStringLiteral("subjectField"), QStringLiteral("counter"))->property("text").toString(),
             QStringLiteral("0/12"));
    QVERIFY(part(QStringLiteral("amountField"), QStringLiteral("supportText"))->isVisible());
    // The amount has no length limit, so it shows no counter, while its help text takes the line
    // under the box.
    QVERIFY(!part(QStringLiteral("amountField"), QStringLiteral("counter"))->isVisible());
    QCOMPARE(part(QStringLiteral("amountField"), QStringLiteral("input"))->property("text").toString(),
             QStringLiteral("1.234,50 <b>€</b>"));
    // Neither an error nor a help text was set for the description, so the line stays hidden.
    QVERIFY(!part(QStringLiteral("descriptionField"), QStringLiteral("supportText"))->isVisible());
    QCOMPARE(part(QStringLiteral("replyField"), QStringLiteral("counter"))->property("text").toString(),
             QStringLiteral("45/10"));
    QCOMPARE(part(QStringLiteral("replyField"), QStringLiteral("input"))->property("text").toString(),
             m_reply->text());

    // The value no option has shows nothing selected.
    QCOMPARE(
        part(QStringLiteral("unknownTaxField"), QStringLiteral("comboBox"))->property("currentIndex").toInt(),
        -1);
    // The unknown value is not shown in raw form either: the text is empty, not 7.5.
    QCOMPARE(
        part(QStringLiteral("unknownTaxField"), QStringLiteral("selection"))->property("text").toString(),
        QString());
    QVERIFY(part(QStringLiteral("unknownTaxField"), QStringLiteral("errorText"))->isVisible());
    QCOMPARE(part(QStringLiteral("taxField"), QStringLiteral("selection"))->property("text").toString(),
             QStringLiteral("21 %"));
    // With an empty value the hint stands in for the selection, also while the field is disabled.
    QCOMPARE(part(QStringLiteral("lockedTaxField"), QStringLiteral("selection"))->property("text").toString(),
             QStringLiteral("Sin tipo"));
    QVERIFY(!part(QStringLiteral("lockedTaxField"), QStringLiteral("comboBox"))->isEnabled());
    QVERIFY(part(QStringLiteral("copyRow"), QStringLiteral("checkSubtitle"))->isVisible());
    QVERIFY(!part(QStringLiteral("refusingRow"), QStringLiteral("checkSubtitle"))->isVisible());

    const QImage light = shoot(QStringLiteral("form_fields_light"));
    showDark(true);
    const QImage dark = shoot(QStringLiteral("form_fields_dark"));
    // Back to light before any check can return, so that the later pictures are not taken in the
    // dark theme.
    showDark(false);
    QVERIFY(!light.isNull() && !dark.isNull());
    // The window is 820 by 720, so this point lies near the bottom left corner, left of the fields
    // that start at x 16, and shows the bare backdrop.
    QVERIFY2(lightness(light, 4, 710) > 180, "light backdrop");
    QVERIFY2(lightness(dark, 4, 710) < 60, "dark backdrop");
    QVERIFY(qmlWarnings().isEmpty());
}

void FormFieldsScreenshotTest::typingKeepsToTheLimit()
{
    QSignalSpy edited(m_subject, &FormTextFieldModel::edited);
    // The text has 17 characters and the field takes 12, so the last five keys must be refused and
    // the text ends at the first two letters of the last word.
    UI_VERIFY(typeInto(QStringLiteral("subjectField"), QStringLiteral("Cambio de horario")));
    QTRY_COMPARE(m_subject->text(), QStringLiteral("Cambio de ho"));
    QQuickItem *input = part(QStringLiteral("subjectField"), QStringLiteral("input"));
    QTRY_COMPARE(input->property("text").toString(), QStringLiteral("Cambio de ho"));
    QCOMPARE(part(QStringLiteral("subjectField"), QStringLiteral("counter"))->property("text").toString(),
             QStringLiteral("12/12"));
    // One signal for each accepted key; the five refused ones must not report an edit.
    QCOMPARE(edited.count(), 12);

    // The form changes the text: the field follows.
    m_subject->setText(QStringLiteral("Otro"));
    QCOMPARE(input->property("text").toString(), QStringLiteral("Otro"));
    // This removes the last letter only if the cursor sits at the end after the form's change, so
    // it checks the cursor as well.
    QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    QTRY_COMPARE(m_subject->text(), QStringLiteral("Otr"));

    // Typing into an over-long text from the form is refused; deleting is not.
    UI_VERIFY(typeInto(QStringLiteral("replyField"), QStringLiteral("x")));
    // The model must never take the refused letter. The input gets a moment longer, since it may
    // have to be set back to the model's text.
    QCOMPARE(m_reply->text(), QStringLiteral("Un texto del servidor más largo que el límite"));
    QTRY_COMPARE(part(QStringLiteral("replyField"), QStringLiteral("input"))->property("text").toString(),
                 m_reply->text());
    // The click left the cursor somewhere in the text; Ctrl+End makes sure the last letter is the
    // one deleted. The result has 44 characters, still over the limit of 10, yet it is accepted
    // because it is shorter.
    QTest::keyClick(m_window.get(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    QTRY_COMPARE(m_reply->text(), QStringLiteral("Un texto del servidor más largo que el límit"));
    shoot(QStringLiteral("form_fields_typed"));
}

void FormFieldsScreenshotTest::multiLineGrowsThenScrolls()
{
    QQuickItem *box = part(QStringLiteral("descriptionField"), QStringLiteral("fieldBox"));
    // Measured while the field is still empty, so this is the height of the three lines set as its
    // minimum.
    const qreal threeLines = box->height();
    UI_VERIFY(typeInto(QStringLiteral("descriptionField"), QStringLiteral("Primera")));
    for (const char *line : {"Segunda", "Tercera", "Cuarta"}) {
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        typeText(QString::fromLatin1(line));
    }
    QTRY_COMPARE(m_description->text(), QStringLiteral("Primera\nSegunda\nTercera\nCuarta"));
    QTRY_VERIFY(box->height() > threeLines);
    const qreal fourLines = box->height();
    for (const char *line : {"Quinta", "Sexta", "Séptima"}) {
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        // Read as UTF-8 because of the accented letter; the words of the first loop are plain
        // ASCII, where Latin-1 gives the same.
        typeText(QString::fromUtf8(line));
    }
    // The seven words have 7, 7, 7, 6, 6, 5 and 7 letters, 45 together, and the six line breaks
    // bring it to 51. The counter below must count the breaks too.
    QTRY_COMPARE(m_description->length(), 51);
    // Five lines at most; the rest scrolls, the last line in view.
    QTRY_VERIFY(box->height() > fourLines);
    UI_VERIFY(waitReady(m_window.get(), box)); // grown to its end
    const qreal fiveLines = box->height();
    // Going from four to seven lines may add only as much height as going from three to four,
    // which means the box stopped at five. The tolerance of one pixel allows for rounding.
    QVERIFY(qAbs((fiveLines - fourLines) - (fourLines - threeLines)) < 1);
    QQuickItem *scroller = part(QStringLiteral("descriptionField"), QStringLiteral("scroller"));
    // A positive offset shows that the content has moved up to follow the cursor.
    QVERIFY(scroller->property("contentY").toReal() > 0);
    QCOMPARE(part(QStringLiteral("descriptionField"), QStringLiteral("counter"))->property("text").toString(),
             QStringLiteral("51/1000"));
    shoot(QStringLiteral("form_fields_multi_line"));
}

void FormFieldsScreenshotTest::choosingAnOption()
{
    QSignalSpy chosen(m_unknownTax, &FormDropDownModel::chosen);
    QQuickItem *combo = part(QStringLiteral("unknownTaxField"), QStringLiteral("comboBox"));
    UI_VERIFY(click(combo));
    QTRY_VERIFY(countVisibleItems(m_window->contentItem(), QStringLiteral("option_10")) == 1);
    UI_VERIFY(waitNamed(m_window.get(), QStringLiteral("option_10"))); // the list has opened
    shoot(QStringLiteral("form_fields_drop_down_open"));
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("option_10")));
    QTRY_COMPARE(chosen.count(), 1);
    // The signal carries the option's id and not its label, which would be 10 %.
    QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("10"));
    QCOMPARE(m_unknownTax->value(), QStringLiteral("10"));
    QTRY_COMPARE(countVisibleItems(m_window->contentItem(), QStringLiteral("option_10")), 0);
    QTRY_COMPARE(
        part(QStringLiteral("unknownTaxField"), QStringLiteral("selection"))->property("text").toString(),
        QStringLiteral("10 %"));

    // The form's value moves on: the field follows, also to a value no option has.
    m_unknownTax->setValue(QStringLiteral("4"));
    // No waiting here: a change of the model must reach the combo box at once. The ids run 21, 10,
    // 4, 0, so 4 sits at index 2.
    QCOMPARE(combo->property("currentIndex").toInt(), 2);
    m_unknownTax->setValue(QStringLiteral("99"));
    QCOMPARE(combo->property("currentIndex").toInt(), -1);
    QCOMPARE(
        part(QStringLiteral("unknownTaxField"), QStringLiteral("selection"))->property("text").toString(),
        QString());
    // Still the one signal from the click: values set by the form must not look like a choice by
    // the user, or a form that answers choices by setting values could loop.
    QCOMPARE(chosen.count(), 1);
}

void FormFieldsScreenshotTest::checkRowsAskForTheOtherState()
{
    QQuickItem *copy = item(QStringLiteral("copyRow"));
    // The label must work as well as the box. The row only asks for the new state; it is the
    // window's handler, writing copyChecked, that grants it and brings the tick back through the
    // binding.
    UI_VERIFY(click(part(QStringLiteral("copyRow"), QStringLiteral("checkLabel"))));
    QTRY_VERIFY(m_window->property("copyChecked").toBool());
    QVERIFY(part(QStringLiteral("copyRow"), QStringLiteral("checkBox"))->property("checked").toBool());
    UI_VERIFY(click(part(QStringLiteral("copyRow"), QStringLiteral("checkBox"))));
    QTRY_VERIFY(!m_window->property("copyChecked").toBool());
    QVERIFY(!copy->property("checked").toBool());

    // Nobody grants the change: the box stays as it was given.
    QSignalSpy refused(item(QStringLiteral("refusingRow")), SIGNAL(activated(bool)));
    // No handler is attached to this row, so its checked property stays false. Both the box and
    // the row itself must send a request.
    UI_VERIFY(click(part(QStringLiteral("refusingRow"), QStringLiteral("checkBox"))));
    UI_VERIFY(click(item(QStringLiteral("refusingRow"))));
    QTRY_COMPARE(refused.count(), 2);
    // The argument is the state asked for, true because the box is unchecked, and not the state it
    // has.
    QVERIFY(refused.at(0).at(0).toBool());
    // A box that toggled itself on the click would break its tie to the row's property and show a
    // tick nobody granted.
    QVERIFY(!part(QStringLiteral("refusingRow"), QStringLiteral("checkBox"))->property("checked").toBool());

    QSignalSpy disabled(item(QStringLiteral("disabledRow")), SIGNAL(activated(bool)));
    UI_VERIFY(clickDisabled(m_window.get(), item(QStringLiteral("disabledRow"))));
    // An absent signal can't be waited for, so a few frames pass to give a late one the chance to
    // be counted.
    UI_VERIFY(waitFrames(m_window.get(), 3));
    QCOMPARE(disabled.count(), 0);
}

void FormFieldsScreenshotTest::appBarActions()
{
    QQuickItem *title = part(QStringLiteral("appBar"), QStringLiteral("appBarTitle"));
    QQuickItem *actions = part(QStringLiteral("appBar"), QStringLiteral("appBarActions"));
    // The two buttons nested in the app bar's QML must land in its actions area.
    QCOMPARE(actions->childItems().size(), 2);
    // The title ends before the actions start.
    QVERIFY(title->mapToScene(QPointF(title->width(), 0)).x() <= actions->mapToScene(QPointF(0, 0)).x());
    // The left column is 400 wide. The long title has to give way, not push the buttons past the
    // edge.
    QVERIFY(actions->mapToScene(QPointF(actions->width(), 0)).x() <= 400);
    UI_VERIFY(click(item(QStringLiteral("saveAction"))));
    // The counters live in the window's QML and are raised by its own handlers, so this covers the
    // way from the click to the form's code.
    QTRY_COMPARE(m_window->property("saves").toInt(), 1);
    UI_VERIFY(click(part(QStringLiteral("appBar"), QStringLiteral("appBarBack"))));
    QTRY_COMPARE(m_window->property("backs").toInt(), 1);
    QVERIFY(qmlWarnings().isEmpty());
}

// Needs the full GUI application, since the tests open a window.
QTEST_MAIN(FormFieldsScreenshotTest)
#include "form_fields_screenshot_test.moc"
