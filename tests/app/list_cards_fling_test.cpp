/*
 * Loads QML list cards one type at a time into a generated window and scrolls through them,
 * failing on a problem the fling reports or on a QML warning. Each data row carries the delegate's
 * QML source, the list's width and the name of a row model. The test turns that name into a model,
 * splices the delegate into the window's source and hands the finished list to the fling helper.
 * One QML engine serves all the rows, so the collected warnings are cleared at the start of each.
 */
#include "features/budgets/budget_create_sheet.h"
#include "features/expenses/expense_composer_sheet.h"
#include "features/invoices/invoice_draft_form.h"
#include "tests/support/screenshot_harness.h"
#include "tests/support/stall_watch.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML plugin has to be named in the program, or the linker may drop it and its
// import then fails when the window loads. The macro belongs at global scope, outside any
// namespace.
Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
#include "feature_plugins.h"

using namespace test_support;
using namespace std::chrono_literals;

namespace {

// Keep this equal to the 500 written as the default of `rows` in the window's QML, so that both
// kinds of list are the same length.
constexpr int rowCount = 500;

// Indexes divisible by 3 get the long text, starting with row 0; rows 1 and 2 are short and row 3
// is long again. Neighbouring cards therefore differ in height.
QString lineText(int index)
{
    return index % 3 ? QStringLiteral("Horas de taller %1").arg(index)
                     : QStringLiteral("Sustitución del compresor del equipo de frío de la cámara %1").arg(index);
}

/// The rows a line editor shows, owned by `owner`: the lines of a 500-line rectification, of a
/// budget or of an expense; none for the cards that take their texts from the row number.
QObject *editorRows(const QString &kind, QObject *owner)
{
    if (kind == QLatin1String("invoiceLines")) {
        auto *model = new InvoiceDraftLineListModel(owner);
        std::vector<InvoiceDraftLineRow> rows;
        // Quantities cycle through 1 to 4 and prices through seven steps from zero down to -75.
        // Row 5, for example, has quantity 2 at -62.5 and carries the number 6, since the numbers
        // start at 1.
        for (int i = 0; i < rowCount; ++i) {
            FiscalInvoiceLine line;
            line.description = lineText(i);
            line.quantity = 1 + i % 4;
            line.unitPrice = -12.5 * (i % 7);
            rows.push_back({i + 1, new InvoiceDraftLine(true, line, model), true});
        }
        model->setRows(std::move(rows));
        return model;
    }
    if (kind == QLatin1String("budgetLines")) {
        auto *model = new BudgetLineDraftListModel(owner);
        std::vector<BudgetLineDraft *> drafts;
        for (int i = 0; i < rowCount; ++i)
            drafts.push_back(BudgetLineDraft::fromMap(
                Json{{"concept", json::ss(lineText(i))}, {"qty", 1 + i % 4}, {"unit_price", 40.5}, {"tax_percent", 21}},
                {0, 10, 21}, model));
        model->appendAll(std::move(drafts));
        return model;
    }
    if (kind == QLatin1String("expenseLines")) {
        auto *model = new ExpenseExtraLineListModel(owner);
        std::vector<ExpenseExtraLine *> lines;
        for (int i = 0; i < rowCount; ++i)
            lines.push_back(ExpenseExtraLine::fromMap(Json{{"title", json::ss(lineText(i))}, {"amount", "12,50"}}, model));
        model->append(std::move(lines));
        return model;
    }
    // A misspelt model name ends here too: the caller then keeps the default of `rows`, and the
    // list counts plain row numbers.
    return nullptr;
}

} // namespace

/// The app's list cards, 500 of each in a list (without delegate reuse, the harder case) flung
/// to the end and back: a card that grows after the list placed it makes Qt 6.4's list refill
/// without end, and the watch fails the run when the event loop stops turning.
class ListCardsFlingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first data row, so the toolkit is ready and warnings are being
    // collected before any card loads.
    void initTestCase()
    {
        prepareToolkit(m_engine);
        collectQmlWarnings();
    }
    void flungBothWays_data()
    {
        QTest::addColumn<QByteArray>("delegate");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("rows"); ///< the line editors' models; empty: the row numbers
        // Every third title long enough for two lines, every other text line too; pills and
        // details on some rows.
        const QByteArray someLongTitles = "(index % 3 ? \"Seat León \" + index : \"Volkswagen Golf 2.0 TDI Advance con equipamiento completo \" + index)";
        const QByteArray someLongLines = "(index % 2 ? \"Ana Ruiz · 12/01/2027 · una línea larga de texto que ocupa y ocupa y ocupa más\" : \"x\")";
        // The three conditions overlap differently from row to row: row 0 has a long title with
        // neither contact nor date, row 1 a short title with both, row 15 a long title with a
        // contact and no date.
        QTest::newRow("budget") << ("BudgetCard { width: ListView.view.width; title: " + someLongTitles + "; pillLabel: 'Pendiente'; contactName: index % 2 ? 'Ana Ruiz García de la Fuente' : ''; validUntil: index % 5 ? '12/01/2027' : ''; total: '1.234,56 €' }") << 412 << QString();
        QTest::newRow("invoice") << ("InvoiceCard { width: ListView.view.width; title: " + someLongTitles + "; subtitle: " + someLongLines + "; amount: '1.234,56 €' }") << 412 << QString();
        QTest::newRow("expense") << ("ExpenseCard { width: ListView.view.width; titleText: " + someLongTitles + "; subtitleText: " + someLongLines + "; amountText: '1.234,56 €'; deletable: index % 2 }") << 412 << QString();
        QTest::newRow("ticket") << ("TicketCard { width: ListView.view.width; title: " + someLongTitles + "; number: '#' + index; statusLabel: 'Abierto'; showsStatus: true; priorityLabel: 'Alta'; showsPriority: index % 2; clientName: 'Ana Ruiz García'; showsClient: index % 3 == 0 }") << 412 << QString();
        // The title varies by 3, the subtitle by 2 and the details by 4, so the mix repeats every
        // 12 rows. Row 3 has all three parts, row 4 only a short title.
        QTest::newRow("module") << ("GenericModuleCard { width: ListView.view.width; title: " + someLongTitles + "; subtitle: index % 2 ? 'sub' : ''; details: index % 4 ? ['a: 1', 'b: una línea más larga que el ancho de la tarjeta para que se parta en dos'] : [] }") << 412 << QString();
        QTest::newRow("portal") << ("PortalListCard { width: ListView.view.width; icon: 'description'; title: " + someLongTitles + "; subtitle: " + someLongLines + " }") << 412 << QString();
        QTest::newRow("calendar") << ("CalendarEventCard { width: ListView.view.width; title: " + someLongTitles + "; dateText: '12/01/2027 10:00'; kindLabel: 'Reunión'; kindIcon: 'event'; urgencyLabel: index % 2 ? 'Urgente' : '' }") << 412 << QString();
        QTest::newRow("record") << ("RecordCard { width: ListView.view.width; icon: 'person'; title: " + someLongTitles + "; subtitle: " + someLongLines + " }") << 412 << QString();
        QTest::newRow("portalTicket") << ("PortalTicketCard { width: ListView.view.width; title: " + someLongTitles + "; summary: " + someLongLines + " }") << 412 << QString();
        QTest::newRow("portalMeeting") << ("PortalMeetingCard { width: ListView.view.width; title: " + someLongTitles + "; when: '12/01/2027 10:00'; location: index % 2 ? 'Oficina central, planta 2' : ''; description: " + someLongLines + " }") << 412 << QString();
        QTest::newRow("portalMessage") << ("PortalMessageBubble { width: ListView.view.width; own: index % 2; author: 'Ana'; text: " + someLongTitles + " }") << 412 << QString();
        QTest::newRow("portalChatTopic") << ("PortalChatTopicCard { width: ListView.view.width; title: " + someLongTitles + "; preview: " + someLongLines + " }") << 412 << QString();
        QTest::newRow("portalBudgetLine") << ("PortalBudgetLine { width: ListView.view.width; title: " + someLongTitles + "; quantity: " + someLongLines + "; total: '2.469,12 €' }") << 412 << QString();
        // Both conditions test for an odd index, so the body is either the long line or empty,
        // never the short 'x'.
        QTest::newRow("portalKnowledgeStep") << ("PortalKnowledgeStep { width: ListView.view.width; number: index + 1; title: " + someLongTitles + "; body: index % 2 ? " + someLongLines + " : '' }") << 412 << QString();
        QTest::newRow("portalEnergyValue") << ("PortalEnergyValue { width: ListView.view.width; label: " + someLongTitles + "; value: " + someLongLines + " }") << 412 << QString();
        // The explicit QByteArray matters: Qt Test stores a bare string literal as a QString,
        // which would not match the type of the `delegate` column. The rows above get a QByteArray
        // from joining one in.
        QTest::newRow("invoiceLine") << QByteArray("InvoiceDraftLineCard { width: ListView.view.width; removeLabel: 'Eliminar línea' }") << 412 << QStringLiteral("invoiceLines");
        QTest::newRow("budgetLine") << QByteArray("BudgetLineEditor { width: ListView.view.width; removable: true }") << 412 << QStringLiteral("budgetLines");
        QTest::newRow("expenseLine") << QByteArray("ExpenseExtraLineEditor { width: ListView.view.width }") << 412 << QStringLiteral("expenseLines");
        // This card has a fixed width instead of following the view, so the list is given the same
        // 280.
        QTest::newRow("kanbanTask") << ("KanbanTaskCard { width: 280; title: " + someLongTitles + "; statusLabel: 'Pendiente'; firstLabels: index % 2 ? [{name: 'uno', color: 'red'}, {name: 'dos largo', color: 'blue'}] : []; assigneesText: index % 3 ? 'Ana, Luis' : '' }") << 280 << QString();
    }
    void flungBothWays()
    {
        QFETCH(QByteArray, delegate);
        QFETCH(int, width);
        QFETCH(QString, rows);
        clearQmlWarnings();
        // Declared before `window`, so it is destroyed after it: the model parented to it outlives
        // the list that shows it.
        QObject owner;
        QObject *rowModel = editorRows(rows, &owner);
        // The literal is cut twice to insert the width and the delegate. DragOverBounds makes a
        // fling stop at the list's ends, where only a drag may go past.
        const QByteArray members = R"(
    property var rows: 500
    ListView {
        objectName: "flungList"
        x: 10
        y: 10
        width: )" + QByteArray::number(width) + R"(
        height: parent.height - 20
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        spacing: 8
        model: window.rows
        delegate: )" + delegate + R"(
    }
)";
        // Every data row gets the same imports, so a card from another module needs its import
        // added here.
        const QByteArray imports = "import Vantelia.Budgets\nimport Vantelia.Invoices\nimport Vantelia.Expenses\n"
                                   "import Vantelia.Tickets\nimport Vantelia.Modules\nimport Vantelia.Portal\n"
                                   "import Vantelia.Calendar\nimport Vantelia.Tasks\nimport Vantelia.Home\n";
        QVariantMap properties;
        // Replaces the default number with the model while the window is being created, so the
        // list does not start on 500 plain rows first.
        if (rowModel)
            properties.insert(QStringLiteral("rows"), QVariant::fromValue(rowModel));
        auto window = createWindow(m_engine, themedWindowQml({412, 860}, members, imports),
                                   QUrl(QStringLiteral("qrc:/list_cards_fling.qml")), properties);
        // QVERIFY returns from the test on failure, so the lines below can use the pointer.
        QVERIFY(window);
        QQuickItem *list = findItem(window->contentItem(), QStringLiteral("flungList"));
        QVERIFY(list);

        const QString failure = flingToEndAndBack(list);
        // An empty text means the fling went through; otherwise the text becomes the failure
        // message.
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(qmlWarnings().isEmpty(), qPrintable(qmlWarnings().join(QLatin1Char('\n'))));
    }

private:
    QQmlEngine m_engine;
};

// The test object is built inside the generated main, after the application object, which the
// engine it holds needs. The moc include below is required because the Q_OBJECT class is declared
// in a .cpp file.
QTEST_MAIN(ListCardsFlingTest)
#include "list_cards_fling_test.moc"
