#include "core/presentation/choice_option.h"
#include "core/presentation/display_text.h"
#include "core/widgets/form_drop_down.h"
#include "core/widgets/form_text_field.h"
#include "core/widgets/text_wrap.h"
#include "screen_kit_fixtures.h"
#include "tests/support/markup_probe.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/ui_input.h"

#include <QQmlEngine>
#include <QtQml/qqml.h>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextOption>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// A name as a hostile server may send it: a picture that must never be fetched, and bold.
const QString markup = QString::fromUtf8(R"(<img src="https://127.0.0.1:1/x.png"> <b>Sol</b>)");

// Every shared control that shows a text it is given, each given the name above. The drop-down
// and the combo box open their entries, the button its menu; the icon button shows its tool
// tip while hovered.
const char members[] = R"(
    required property string name
    required property FormDropDownModel client
    required property FormTextFieldModel notes
    property string wrapped

    Column {
        x: 16
        y: 16
        width: 360
        spacing: 12

        FormDropDown { objectName: "dropDown"; width: parent.width; model: window.client }
        AppComboBox { objectName: "comboBox"; width: parent.width; model: ["Norte", window.name] }
        AppButton {
            objectName: "menuButton"
            text: "Ordenar"
            onClicked: menu.open()
            Menu {
                id: menu
                AppMenuItem { text: "Norte" }
                AppMenuItem { text: window.name; checkable: true }
            }
        }
        AppIconButton {
            objectName: "iconButton"
            iconName: "info"
            text: window.name
            hoverEnabled: true // off by default without a desktop
        }
        FormTextField { objectName: "hintField"; width: parent.width; model: window.notes }
        AppButton { objectName: "button"; text: window.name }
        AppChip { text: window.name }
        ChoiceChips { options: [{value: "a", label: window.name}] }
        SegmentedChoice { width: parent.width; options: [{value: "a", label: "Norte"}, {value: "b", label: window.name}] }
        TextArea { objectName: "typed"; width: parent.width; TextWrap.text: ""; textFormat: TextEdit.PlainText }
        Label { objectName: "wrapped"; width: parent.width; TextWrap.text: window.wrapped; textFormat: Text.PlainText }
        Label {
            objectName: "twoLines"
            width: parent.width
            TextWrap.text: window.wrapped
            textFormat: Text.PlainText
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Label {
            objectName: "line"
            width: parent.width
            TextWrap.line: window.wrapped
            textFormat: Text.PlainText
            elide: Text.ElideRight
        }
        TextArea {
            objectName: "selectable"
            width: parent.width
            height: 40
            readOnly: true
            TextWrap.text: window.wrapped
            textFormat: TextEdit.PlainText
        }
    }
)";

} // namespace

/// The shared controls show a server's text as typed: markup is neither drawn nor fetched, and
/// an <img> in a drop-down's option does not crash the toolkit's label as the list opens.
class PlainTextWidgetsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void shownAsTyped_data();
    void shownAsTyped();
    void choosingTheOptionShowsItAsTyped();
    void longWordsWrapAnywhere_data();
    void longWordsWrapAnywhere();
    void aLabelWrapsByItsText();
    void aLabelLaysOutWhatItCanShow_data();
    void aLabelLaysOutWhatItCanShow();
    void aLongWordTypedWrapsAnywhere();

private:
    [[nodiscard]] QQuickItem *root() const { return m_window->contentItem(); }
    [[nodiscard]] QPoint centreOf(QQuickItem *item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    /// Closes the open menu or list and takes the pointer off the tool tip's button; true once
    /// the window shows only what it always shows.
    [[nodiscard]] bool closePopups();

    FakeMotionSetting m_motion;
    RecordingNetworkFactory m_network;
    QQmlEngine m_engine;
    FormDropDownModel m_client;
    FormTextFieldModel m_notes;
    std::unique_ptr<QQuickWindow> m_window;
};

void PlainTextWidgetsTest::initTestCase()
{
    m_engine.setNetworkAccessManagerFactory(&m_network);
    prepareToolkit(m_engine);
    PlatformFeedback::instance().setMotionSetting(&m_motion);
    m_motion.setDisabled(true);
    collectQmlWarnings();

    m_client.setLabel(QStringLiteral("Cliente"));
    m_client.setOptions({{QStringLiteral("1"), QStringLiteral("Norte"), {}}, {QStringLiteral("2"), markup, {}}});
    m_notes.setLabel(QStringLiteral("Notas"));
    m_notes.setHint(markup);
    m_window = createWindow(m_engine, themedWindowQml(QSize(420, 760), members),
                            QUrl(QStringLiteral("qrc:/plain_text_widgets.qml")),
                            {{QStringLiteral("name"), markup},
                             {QStringLiteral("client"), QVariant::fromValue(&m_client)},
                             {QStringLiteral("notes"), QVariant::fromValue(&m_notes)}});
    QVERIFY2(m_window, qPrintable(qmlWarnings().join(QLatin1Char('\n'))));
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void PlainTextWidgetsTest::cleanupTestCase()
{
    m_window.reset();
    PlatformFeedback::instance().setMotionSetting(nullptr);
}

bool PlainTextWidgetsTest::closePopups()
{
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTest::mouseMove(m_window.get(), QPoint(410, 750));
    // The button, chips, segment and hint.
    return QTest::qWaitFor([this] { return countShownAsTyped(root(), markup) == 5; });
}

void PlainTextWidgetsTest::shownAsTyped_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("hover");
    QTest::addColumn<int>("shown");

    // Always shown: the hint, the button, the chip, the chip of the row and the segment.
    QTest::newRow("labels of fields, buttons, chips and segments") << QString() << false << 5;
    QTest::newRow("drop-down entry") << QStringLiteral("dropDown") << false << 6;
    QTest::newRow("combo box entry") << QStringLiteral("comboBox") << false << 6;
    QTest::newRow("menu entry") << QStringLiteral("menuButton") << false << 6;
    QTest::newRow("tool tip") << QStringLiteral("iconButton") << true << 6;
}

void PlainTextWidgetsTest::shownAsTyped()
{
    QFETCH(QString, target);
    QFETCH(bool, hover);
    QFETCH(int, shown);

    if (!target.isEmpty()) {
        QQuickItem *item = findItem(root(), target);
        QVERIFY(item);
        if (hover) {
            UI_VERIFY(waitReady(m_window.get(), item));
            QTest::mouseMove(m_window.get(), centreOf(item));
        } else {
            UI_VERIFY(clickItem(m_window.get(), item));
        }
    }
    QTRY_COMPARE(countShownAsTyped(root(), markup), shown);
    const QStringList read = markupNotShownAsTyped(root(), markup);
    QVERIFY2(read.isEmpty(), qPrintable(read.join(QLatin1Char('\n'))));
    // A picture in text read as markup is asked for as the text is laid out; no request is
    // forgotten between rows (the engine would not ask for the same picture twice).
    QCOMPARE(m_network.requested(), QList<QUrl>{});
    QVERIFY2(qmlWarnings().isEmpty(), qPrintable(qmlWarnings().join(QLatin1Char('\n'))));
    QVERIFY(closePopups());
}

void PlainTextWidgetsTest::choosingTheOptionShowsItAsTyped()
{
    QQuickItem *dropDown = findItem(root(), QStringLiteral("dropDown"));
    UI_VERIFY(clickItem(m_window.get(), dropDown));
    UI_VERIFY(clickNamed(m_window.get(), QStringLiteral("option_2")));
    QTRY_COMPARE(m_client.value(), QStringLiteral("2"));

    QQuickItem *selection = findItem(dropDown, QStringLiteral("selection"));
    QVERIFY(selection);
    QTRY_COMPARE(selection->property("text").toString(), markup);
    QCOMPARE(selection->property("textFormat").toInt(), int(Qt::PlainText));
    QCOMPARE(m_network.requested(), QList<QUrl>{});
}

void PlainTextWidgetsTest::longWordsWrapAnywhere_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");

    const int wrap = QTextOption::WrapAtWordBoundaryOrAnywhere;
    const int anywhere = QTextOption::WrapAnywhere;
    const qsizetype longest = TextWrap::longestWord;
    const QString word(longest, QLatin1Char('W'));
    QTest::newRow("empty") << QString() << wrap;
    QTest::newRow("many short words") << QStringLiteral("palabra larga ").repeated(20000) << wrap;
    QTest::newRow("the longest word kept whole") << (QStringLiteral("a ") + word + QStringLiteral(" b")) << wrap;
    QTest::newRow("one character more") << (QStringLiteral("a ") + word + QStringLiteral("W b")) << anywhere;
    QTest::newRow("200 KB without a blank") << QString(200 * 1024, QLatin1Char('W')) << anywhere;
    QTest::newRow("joined by no-break spaces") << (word.left(600) + QChar(0x00A0) + word.left(600)) << anywhere;
    QTest::newRow("lines and tabs break") << (word + QLatin1Char('\n') + word + QLatin1Char('\t') + word) << wrap;
    QTest::newRow("zero-width spaces break") << (word + QChar(0x200B) + word) << wrap;
    QTest::newRow("ideographic spaces break") << (word + QChar(0x3000) + word) << wrap;
}

/// A word longer than its line costs Qt 6.4 time that grows with the square of its length.
void PlainTextWidgetsTest::longWordsWrapAnywhere()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QCOMPARE(TextWrap::modeFor(text), mode);
}

/// Text and wrap mode are set in the order that never lays a long run out under word wrap, and
/// the label wraps either way.
void PlainTextWidgetsTest::aLabelWrapsByItsText()
{
    QQuickItem *label = findItem(root(), QStringLiteral("wrapped"));
    QVERIFY(label);
    const QString words = QStringLiteral("palabra larga ").repeated(40);
    const QString unbroken(200 * 1024, QLatin1Char('W'));
    for (const QString &text : {words, unbroken, words}) {
        m_window->setProperty("wrapped", text);
        const QString shown = display_text::cut(text, display_text::wrappedLength);
        QCOMPARE(label->property("text").toString(), shown);
        QCOMPARE(label->property("wrapMode").toInt(), TextWrap::modeFor(shown));
        QVERIFY(label->property("lineCount").toInt() > 1);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
}

void PlainTextWidgetsTest::aLabelLaysOutWhatItCanShow_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<qsizetype>("shown"); ///< how many characters of a long text it lays out; -1: all
    QTest::addColumn<bool>("wraps");

    QTest::newRow("wrapped label") << QStringLiteral("wrapped") << display_text::wrappedLength << true;
    QTest::newRow("label of two lines") << QStringLiteral("twoLines") << 2 * display_text::lineLength << true;
    QTest::newRow("label of one line") << QStringLiteral("line") << display_text::lineLength << false;
    QTest::newRow("text area, for copying") << QStringLiteral("selectable") << qsizetype(-1) << true;
}

/// A label lays out what it can show of a long text, cut with an ellipsis; the text stays whole
/// in TextWrap, and a text edit, whose text is selected and copied, is given all of it.
void PlainTextWidgetsTest::aLabelLaysOutWhatItCanShow()
{
    QFETCH(QString, item);
    QFETCH(qsizetype, shown);
    QFETCH(bool, wraps);
    QQuickItem *label = findItem(root(), item);
    QVERIFY(label);
    auto *attached = qobject_cast<TextWrapAttached *>(qmlAttachedPropertiesObject<TextWrap>(label, false));
    QVERIFY(attached);
    const QString mixed = QStringLiteral("palabra ") + QString(200 * 1024, QLatin1Char('W')) + QChar(0xD83D) +
                          QChar(0xDE00) + QStringLiteral(" fin");
    const QString brief = QStringLiteral("Talleres Soria");
    for (const QString &text : {mixed, brief}) {
        m_window->setProperty("wrapped", text);
        const QString expected = shown < 0 || text.size() <= shown ? text : text.left(shown) + QChar(0x2026);
        QCOMPARE(label->property("text").toString().size(), expected.size());
        QCOMPARE(label->property("text").toString(), expected);
        QCOMPARE(attached->property(wraps ? "text" : "line").toString(), text);
        QCOMPARE(label->property("wrapMode").toInt() != QTextOption::NoWrap, wraps);
    }
    // A cut never splits a character in two.
    const QString split = QString(display_text::lineLength - 1, QLatin1Char('W')) + QChar(0xD83D) + QChar(0xDE00) +
                          QStringLiteral("WWW");
    QCOMPARE(display_text::cut(split, display_text::lineLength), split.left(display_text::lineLength - 1) + QChar(0x2026));
    m_window->setProperty("wrapped", QString());
}

/// A text area follows what the user types, not only what it was given.
void PlainTextWidgetsTest::aLongWordTypedWrapsAnywhere()
{
    QQuickItem *area = findInput(root(), QStringLiteral("typed"));
    QVERIFY(area);
    QString failure;
    const QString word(TextWrap::longestWord, QLatin1Char('W'));
    QVERIFY2(clickAndType(m_window.get(), area, word, &failure), qPrintable(failure));
    QCOMPARE(area->property("wrapMode").toInt(), int(QTextOption::WrapAtWordBoundaryOrAnywhere));
    typeText(m_window.get(), QStringLiteral("W"));
    QCOMPARE(area->property("wrapMode").toInt(), int(QTextOption::WrapAnywhere));
    QVERIFY(area->property("lineCount").toInt() > 1);
    QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    QCOMPARE(area->property("wrapMode").toInt(), int(QTextOption::WrapAtWordBoundaryOrAnywhere));
}

QTEST_MAIN(PlainTextWidgetsTest)
#include "plain_text_widgets_test.moc"
