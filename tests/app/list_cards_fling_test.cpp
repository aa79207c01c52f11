#include "tests/support/screenshot_harness.h"
#include "tests/support/stall_watch.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vantelia_Core_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_PresentationPlugin)
Q_IMPORT_QML_PLUGIN(Vantelia_Core_WidgetsPlugin)
#include "feature_plugins.h"

using namespace test_support;
using namespace std::chrono_literals;

/// The app's list cards, 500 of each in a list (without delegate reuse, the harder case) flung
/// to the end and back: a card that grows after the list placed it makes Qt 6.4's list refill
/// without end, and the watch fails the run when the event loop stops turning.
class ListCardsFlingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        prepareToolkit(m_engine);
        collectQmlWarnings();
    }
    void flungBothWays_data()
    {
        QTest::addColumn<QByteArray>("delegate");
        QTest::addColumn<int>("width");
        // Every third title long enough for two lines, every other text line too; pills and
        // details on some rows.
        const QByteArray someLongTitles = "(index % 3 ? \"Seat León \" + index : \"Volkswagen Golf 2.0 TDI Advance con equipamiento completo \" + index)";
        const QByteArray someLongLines = "(index % 2 ? \"Ana Ruiz · 12/01/2027 · una línea larga de texto que ocupa y ocupa y ocupa más\" : \"x\")";
        QTest::newRow("budget") << ("BudgetCard { width: ListView.view.width; title: " + someLongTitles + "; pillLabel: 'Pendiente'; contactName: index % 2 ? 'Ana Ruiz García de la Fuente' : ''; validUntil: index % 5 ? '12/01/2027' : ''; total: '1.234,56 €' }") << 412;
        QTest::newRow("invoice") << ("InvoiceCard { width: ListView.view.width; title: " + someLongTitles + "; subtitle: " + someLongLines + "; amount: '1.234,56 €' }") << 412;
        QTest::newRow("expense") << ("ExpenseCard { width: ListView.view.width; titleText: " + someLongTitles + "; subtitleText: " + someLongLines + "; amountText: '1.234,56 €'; deletable: index % 2 }") << 412;
        QTest::newRow("ticket") << ("TicketCard { width: ListView.view.width; title: " + someLongTitles + "; number: '#' + index; statusLabel: 'Abierto'; showsStatus: true; priorityLabel: 'Alta'; showsPriority: index % 2; clientName: 'Ana Ruiz García'; showsClient: index % 3 == 0 }") << 412;
        QTest::newRow("module") << ("GenericModuleCard { width: ListView.view.width; title: " + someLongTitles + "; subtitle: index % 2 ? 'sub' : ''; details: index % 4 ? ['a: 1', 'b: una línea más larga que el ancho de la tarjeta para que se parta en dos'] : [] }") << 412;
        QTest::newRow("portal") << ("PortalListCard { width: ListView.view.width; icon: 'description'; title: " + someLongTitles + "; subtitle: " + someLongLines + " }") << 412;
        QTest::newRow("calendar") << ("CalendarEventCard { width: ListView.view.width; title: " + someLongTitles + "; dateText: '12/01/2027 10:00'; kindLabel: 'Reunión'; kindIcon: 'event'; urgencyLabel: index % 2 ? 'Urgente' : '' }") << 412;
        QTest::newRow("record") << ("RecordCard { width: ListView.view.width; icon: 'person'; title: " + someLongTitles + "; subtitle: " + someLongLines + " }") << 412;
        QTest::newRow("portalTicket") << ("PortalTicketCard { width: ListView.view.width; title: " + someLongTitles + "; summary: " + someLongLines + " }") << 412;
        QTest::newRow("portalMeeting") << ("PortalMeetingCard { width: ListView.view.width; title: " + someLongTitles + "; when: '12/01/2027 10:00'; location: index % 2 ? 'Oficina central, planta 2' : ''; description: " + someLongLines + " }") << 412;
        QTest::newRow("portalMessage") << ("PortalMessageBubble { width: ListView.view.width; own: index % 2; author: 'Ana'; text: " + someLongTitles + " }") << 412;
        QTest::newRow("kanbanTask") << ("KanbanTaskCard { width: 280; title: " + someLongTitles + "; statusLabel: 'Pendiente'; firstLabels: index % 2 ? [{name: 'uno', color: 'red'}, {name: 'dos largo', color: 'blue'}] : []; assigneesText: index % 3 ? 'Ana, Luis' : '' }") << 280;
    }
    void flungBothWays()
    {
        QFETCH(QByteArray, delegate);
        QFETCH(int, width);
        clearQmlWarnings();
        const QByteArray members = R"(
    ListView {
        objectName: "flungList"
        x: 10
        y: 10
        width: )" + QByteArray::number(width) + R"(
        height: parent.height - 20
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        spacing: 8
        model: 500
        delegate: )" + delegate + R"(
    }
)";
        const QByteArray imports = "import Vantelia.Budgets\nimport Vantelia.Invoices\nimport Vantelia.Expenses\n"
                                   "import Vantelia.Tickets\nimport Vantelia.Modules\nimport Vantelia.Portal\n"
                                   "import Vantelia.Calendar\nimport Vantelia.Tasks\nimport Vantelia.Home\n";
        auto window = createWindow(m_engine, themedWindowQml({412, 860}, members, imports),
                                   QUrl(QStringLiteral("qrc:/list_cards_fling.qml")));
        QVERIFY(window);
        QQuickItem *list = findItem(window->contentItem(), QStringLiteral("flungList"));
        QVERIFY(list);

        const QString failure = flingToEndAndBack(list);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(qmlWarnings().isEmpty(), qPrintable(qmlWarnings().join(QLatin1Char('\n'))));
    }

private:
    QQmlEngine m_engine;
};

QTEST_MAIN(ListCardsFlingTest)
#include "list_cards_fling_test.moc"
