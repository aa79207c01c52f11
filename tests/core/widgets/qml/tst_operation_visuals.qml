import QtQuick
import QtQuick.Layouts
import QtTest
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Tests

// The section header, the empty state, the figure and shortcut cards, the bar chart and the
// entry animation.
Item {
    id: scene
    width: 800
    height: 700

    Component { id: spyComponent; SignalSpy {} }
    Component {
        id: header
        OperationSectionHeader { width: 500; title: "Tareas"; subtitle: "Lo pendiente de hoy" }
    }
    Component { id: trailingButton; AppIconButton { objectName: "addButton"; iconName: "add" } }
    Component {
        id: emptyState
        OperationEmptyState { width: 400; icon: "inbox"; title: "Sin tareas"; message: "No hay tareas pendientes." }
    }
    Component {
        id: kpi
        OperationKpiCard { label: "Pendientes"; value: "12"; icon: "task_alt"; color: "#C58B27" }
    }
    Component {
        id: kpiGrid
        GridLayout {
            width: 400
            columns: 2
            columnSpacing: 0
            property alias first: first
            OperationKpiCard { id: first; label: "A"; value: "1"; icon: "task" }
            OperationKpiCard { label: "B"; value: "2"; icon: "task" }
        }
    }
    Component {
        id: kpiCell
        Item {
            width: 150
            height: 200
            property alias card: card
            OperationKpiCard { id: card; label: "A"; value: "1"; icon: "task" }
        }
    }
    Component {
        id: action
        OperationActionCard { cardWidth: 260; title: "Nueva nota"; subtitle: "Apunta algo"; icon: "note_add"; color: "#72B7D3" }
    }
    Component {
        id: chart
        OperationBarChart { width: 300; semanticLabel: "Tareas por estado" }
    }
    Component {
        id: entry
        OperationAnimatedEntry { width: 100; Rectangle { width: 100; height: 40 } }
    }

    TestCase {
        name: "OperationVisuals"
        when: windowShown

        function cleanup() { Fixtures.setAnimationsDisabled(false) }

        function test_sectionHeader() {
            const plain = createTemporaryObject(header, scene)
            compare(findChild(plain, "headerTitle").text, "Tareas")
            compare(findChild(plain, "headerTitle").font.weight, 800)
            compare(findChild(plain, "headerSubtitle").text, "Lo pendiente de hoy")
            verify(!findChild(plain, "headerTrailing").visible)
            const withButton = createTemporaryObject(header, scene, { trailing: trailingButton })
            verify(findChild(withButton, "addButton"))
            verify(findChild(withButton, "headerTrailing").visible)
        }

        function test_emptyState() {
            const item = createTemporaryObject(emptyState, scene)
            compare(findChild(item, "emptyTitle").text, "Sin tareas")
            compare(findChild(item, "emptyMessage").text, "No hay tareas pendientes.")
            const square = findChild(item, "emptyIconSquare")
            compare(square.width, 58)
            compare(square.radius, 18)
            compare(square.mapToItem(item, 0, 0).y, 64)
        }

        function test_kpiShareBar_data() {
            return [
                { tag: "over 1 is full", progress: 1.4, bar: true, share: 1 },
                { tag: "below 0 is empty", progress: -0.2, bar: true, share: 0 },
                { tag: "a half", progress: 0.5, bar: true, share: 0.5 },
                { tag: "none: plain strip", progress: undefined, bar: false, share: 0 },
            ]
        }
        function test_kpiShareBar(data) {
            const card = createTemporaryObject(kpi, scene, { cardWidth: 200, progress: data.progress })
            compare(card.width, 200)
            const strip = findChild(card, "kpiStrip")
            const fill = findChild(card, "kpiProgress")
            compare(strip.height, 5)
            compare(strip.width, 200 - 2 * 14)
            compare(fill.visible, data.bar)
            if (data.bar)
                compare(fill.width, strip.width * data.share)
        }

        function test_kpiCaptionAndLabel() {
            const blank = createTemporaryObject(kpi, scene, { cardWidth: 200, caption: "   " })
            verify(!findChild(blank, "kpiCaption").visible)
            compare(findChild(blank, "kpiCard").Accessible.name, "Pendientes: 12")
            const captioned = createTemporaryObject(kpi, scene, { cardWidth: 200, caption: "  3 vencidas " })
            verify(findChild(captioned, "kpiCaption").visible)
            compare(findChild(captioned, "kpiCaption").text, "3 vencidas")
            compare(findChild(captioned, "kpiCard").Accessible.name, "Pendientes: 12. 3 vencidas")
            compare(findChild(captioned, "kpiValue").color, Qt.color("#C58B27"))
        }

        function test_kpiTap() {
            const card = createTemporaryObject(kpi, scene, { cardWidth: 200 })
            const spy = createTemporaryObject(spyComponent, scene, { target: card, signalName: "tapped" })
            mouseClick(findChild(card, "kpiTapArea"))
            compare(spy.count, 1)
        }

        function test_kpiFillsItsCellWhenUnbounded() {
            const grid = createTemporaryObject(kpiGrid, scene)
            waitForRendering(grid)
            compare(grid.first.width, 200)
            const cell = createTemporaryObject(kpiCell, scene)
            compare(cell.card.width, 150)
        }

        function test_actionCard() {
            const card = createTemporaryObject(action, scene)
            compare(card.width, 260)
            compare(findChild(card, "actionTitle").text, "Nueva nota")
            compare(findChild(card, "actionSubtitle").maximumLineCount, 2)
            compare(findChild(card, "actionCard").Accessible.name, "Nueva nota. Apunta algo")
            const spy = createTemporaryObject(spyComponent, scene, { target: card, signalName: "tapped" })
            mouseClick(findChild(card, "actionTapArea"))
            compare(spy.count, 1)
        }

        function bars(item, count) {
            const result = []
            for (let i = 0; i < count; ++i) {
                const slot = findChild(item, "chartSlot" + i)
                result.push({ bar: findChild(slot, "chartBar"), area: findChild(slot, "chartBarArea"),
                              value: findChild(slot, "chartValue"), label: findChild(slot, "chartLabel") })
            }
            return result
        }

        function test_barHeightsAreShares() {
            const item = createTemporaryObject(chart, scene, { chartData: [
                OperationVisuals.datum("Hechas", 10, "#4CA878"),
                OperationVisuals.datum("Pendientes", 5, "#C58B27"),
                OperationVisuals.datum("Vencidas", 0, "#B43831") ] })
            compare(item.height, 154)
            compare(item.Accessible.name, "Tareas por estado")
            const slots = bars(item, 3)
            verify(slots[0].area.height > 0)
            compare(slots[0].bar.height, slots[0].area.height)
            compare(slots[1].bar.height, slots[1].area.height / 2)
            compare(slots[2].bar.height, 0)
            compare(slots[0].bar.width, slots[0].area.width * 0.62)
            compare(slots[1].value.text, "5")
            compare(slots[2].label.text, "Vencidas")
        }

        function test_allZeroDrawsNoBars() {
            const item = createTemporaryObject(chart, scene, { chartData: [
                { label: "Lun", value: 0, color: "#72B7D3" }, { label: "Mar", value: 0, color: "#72B7D3" } ] })
            const slots = bars(item, 2)
            for (const slot of slots) {
                compare(slot.bar.height, 0)
                compare(slot.value.text, "0")
            }
            compare(slots[1].label.text, "Mar")
        }

        function test_entryFadesInWhileRising() {
            const item = createTemporaryObject(entry, scene)
            verify(item.animating)
            verify(item.progress < 1)
            compare(OperationVisuals.entryDuration, 320)
            compare(OperationVisuals.entryRise, 8)
            tryCompare(item, "progress", 1, 2000)
            const holder = findChild(item, "entryHolder")
            compare(holder.opacity, 1)
        }

        function test_entryShowsAtOnceWithoutAnimations() {
            Fixtures.setAnimationsDisabled(true)
            const item = createTemporaryObject(entry, scene)
            verify(!item.animating)
            compare(item.progress, 1)
            compare(findChild(item, "entryHolder").opacity, 1)
            const card = createTemporaryObject(kpi, scene, { cardWidth: 200 })
            compare(findChild(card, "kpiCard").parent.opacity, 1)
        }
    }
}
