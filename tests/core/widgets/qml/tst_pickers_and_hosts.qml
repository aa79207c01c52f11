import QtQuick
import QtTest
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Tests

// The dialog and sheet hosts with the pickers, the choices and pull-to-refresh.
Item {
    id: scene
    width: 800
    height: 700

    AppSheetHost { id: sheetHost; host: Fixtures.sheets; riseDuration: 1 }
    AppDialogHost { id: dialogHost; host: Fixtures.dialogs }

    Component { id: spyComponent; SignalSpy {} }
    Component {
        id: segmented
        SegmentedChoice {
            width: 330
            options: [ { value: "list", label: "Lista" }, { value: "kanban", label: "Tablero" },
                       { value: "plan", label: "Plan" } ]
            selectedValue: "kanban"
        }
    }
    Component {
        id: chips
        ChoiceChips {
            width: 400
            options: [ { value: "open", label: "Abiertas" }, { value: "done", label: "Hechas", icon: "done" } ]
            selectedValues: ["done"]
        }
    }
    Component {
        id: refreshList
        PullToRefreshList {
            width: 300
            height: 300
            refresher: Fixtures.refresher
            model: 30
            delegate: Rectangle { width: 300; height: 40; color: index % 2 ? "#eeeeee" : "#dddddd" }
        }
    }

    TestCase {
        name: "PickersAndHosts"
        when: windowShown

        function cleanup() { Fixtures.closeAll() }

        function dialogContent() {
            tryVerify(() => findChild(dialogHost, "dialogContent") && findChild(dialogHost, "dialogContent").item)
            return findChild(dialogHost, "dialogContent").item
        }

        function test_datePickerGivesThePickedDay() {
            Fixtures.pickDate(2024, 1, 15)
            const picker = dialogContent()
            compare(findChild(picker, "dateHeadline").text, "Mon, Jan 15")
            compare(findChild(picker, "monthLabel").text, "January 2024")
            compare(findChild(picker, "cancelButton").text, "Cancel")
            compare(findChild(picker, "confirmButton").text, "OK")
            mouseClick(findChild(picker, "nextMonth"))
            compare(findChild(picker, "monthLabel").text, "February 2024")
            mouseClick(findChild(picker, "day29"))
            compare(findChild(picker, "dateHeadline").text, "Thu, Feb 29")
            mouseClick(findChild(picker, "confirmButton"))
            tryCompare(Fixtures, "result", "2024-02-29")
            compare(Fixtures.dialogs.depth, 0)
        }

        function test_datePickerCancelGivesNothing() {
            Fixtures.pickDate(2024, 1, 15)
            mouseClick(findChild(dialogContent(), "cancelButton"))
            tryCompare(Fixtures, "result", "none")
        }

        function test_scrimTapDismissesTheDialog() {
            Fixtures.pickDate(2024, 1, 15)
            dialogContent()
            mouseClick(dialogHost, 5, 5)
            tryCompare(Fixtures, "result", "none")
        }

        function test_timePicker() {
            Fixtures.pickTime(21, 40)
            const picker = dialogContent()
            compare(findChild(picker, "timeText").text, "9:40 PM")
            mouseClick(findChild(picker, "amChip"))
            compare(findChild(picker, "timeText").text, "9:40 AM")
            mouseClick(findChild(picker, "confirmButton"))
            tryCompare(Fixtures, "result", "09:40")
        }

        // A desktop's hands: the wheel over a column turns it a number a notch, a click on a
        // number takes it.
        function test_timePickerWheelAndClick() {
            Fixtures.pickTime(21, 40)
            const picker = dialogContent()
            const hours = findChild(picker, "hourTumbler")
            const minutes = findChild(picker, "minuteTumbler")
            mouseWheel(hours, hours.width / 2, hours.height / 2, 0, -120)
            tryCompare(findChild(picker, "timeText"), "text", "10:40 PM")
            mouseWheel(hours, hours.width / 2, hours.height / 2, 0, 240)
            tryCompare(findChild(picker, "timeText"), "text", "8:40 PM")
            // A touchpad's small turns add up to one number.
            for (let i = 0; i < 4; ++i)
                mouseWheel(minutes, minutes.width / 2, minutes.height / 2, 0, -30)
            tryCompare(findChild(picker, "timeText"), "text", "8:41 PM")
            // The number above the middle one, then the one below it, once the columns stand still.
            tryVerify(() => standsStill(minutes))
            mouseClick(minutes, minutes.width / 2, minutes.height / 6)
            tryCompare(findChild(picker, "timeText"), "text", "8:40 PM")
            tryVerify(() => standsStill(hours))
            mouseClick(hours, hours.width / 2, hours.height * 5 / 6)
            tryCompare(findChild(picker, "timeText"), "text", "9:40 PM")
            mouseClick(findChild(picker, "confirmButton"))
            tryCompare(Fixtures, "result", "21:40")
        }

        // Whether the column's current number stands in its middle: the turn to it has ended.
        function standsStill(column) {
            const numbers = []
            const collect = (item) => {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i]
                    if (child.text !== undefined)
                        numbers.push(child)
                    else
                        collect(child)
                }
            }
            collect(column.contentItem)
            return numbers.some((number) => number.modelData === column.currentIndex
                                && Math.abs(number.mapToItem(column, 0, number.height / 2).y - column.height / 2) < 0.5)
        }

        function sheetContent() {
            tryVerify(() => findChild(sheetHost, "sheetContent") && findChild(sheetHost, "sheetContent").item)
            return findChild(sheetHost, "sheetContent").item
        }

        function test_sheetClosesWithItsValue() {
            Fixtures.openSheet(Qt.resolvedUrl("SheetContent.qml"), true)
            const content = sheetContent()
            const panel = findChild(sheetHost, "sheetPanel")
            tryCompare(panel, "y", sheetHost.height - panel.height)
            mouseClick(findChild(content, "sheetDone"))
            tryCompare(Fixtures, "result", "hecho")
        }

        function test_scrimTapDismissesTheSheet() {
            Fixtures.openSheet(Qt.resolvedUrl("SheetContent.qml"), true)
            sheetContent()
            mouseClick(sheetHost, 5, 5)
            tryCompare(Fixtures, "result", "none")
        }

        function test_sheetThatIsNotDismissibleStays() {
            Fixtures.openSheet(Qt.resolvedUrl("SheetContent.qml"), false)
            sheetContent()
            mouseClick(sheetHost, 5, 5)
            wait(20)
            compare(Fixtures.result, "pending")
            compare(Fixtures.sheets.depth, 1)
        }

        function test_segmentedChoice() {
            const choice = createTemporaryObject(segmented, scene)
            const spy = createTemporaryObject(spyComponent, scene, { target: choice, signalName: "activated" })
            const plan = findChild(choice, "segment_plan")
            compare(plan.width, 110)
            verify(findChild(choice, "segment_kanban").selected)
            verify(!plan.selected)
            mouseClick(plan)
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], "plan")
        }

        function test_chips() {
            const row = createTemporaryObject(chips, scene)
            const spy = createTemporaryObject(spyComponent, scene, { target: row, signalName: "activated" })
            verify(findChild(row, "chip_done").selected)
            verify(!findChild(row, "chip_open").selected)
            mouseClick(findChild(row, "chip_open"))
            compare(spy.signalArguments[0][0], "open")
        }

        function test_pullShowsTheIndicatorUntilTheReloadEnds() {
            const list = createTemporaryObject(refreshList, scene)
            const indicator = findChild(list, "refreshIndicator")
            verify(!indicator.visible)
            const reloads = Fixtures.reloads
            mousePress(list, 150, 20)
            for (let y = 30; y <= 200; y += 10)
                mouseMove(list, 150, y, 10)
            mouseRelease(list, 150, 200)
            tryCompare(Fixtures, "reloads", reloads + 1)
            verify(list.refreshing)
            tryCompare(list, "contentY", list.originY) // the list settled back ...
            verify(indicator.visible) // ... while the indicator stays
            Fixtures.finishReload()
            tryCompare(list, "refreshing", false)
            verify(!indicator.visible)
        }
    }
}
