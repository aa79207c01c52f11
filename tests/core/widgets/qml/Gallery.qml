import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantelia.Core.Presentation
import Vantelia.Core.Widgets
import Vantelia.Tests

// Every shared screen component on four pages, for the screenshots a person looks at.
ApplicationWindow {
    id: window

    property int page: 0
    readonly property var theme: AppAppearance.theme

    width: 1280
    height: 800
    visible: true
    color: theme.background
    font.family: theme.fontFamily
    Material.theme: AppAppearance.dark ? Material.Dark : Material.Light
    Material.primary: theme.primary
    Material.accent: theme.primary
    Material.foreground: theme.onSurface
    Material.background: theme.surface

    component Panel: Rectangle {
        default property alias content: column.data
        property string caption
        radius: 22
        color: window.theme.cardColor
        border.width: window.theme.cardBorderWidth
        border.color: window.theme.cardBorderColor
        implicitHeight: column.implicitHeight + 32
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 10
            Label {
                text: parent.parent.caption
                font.pixelSize: 12
                font.weight: Font.Bold
                color: window.theme.onSurfaceVariant
            }
        }
    }

    AppBackdrop {
        anchors.fill: parent

        // Page 0: screen state, the save button, the notice, header and empty state.
        RowLayout {
            visible: window.page === 0
            anchors.fill: parent
            anchors.margins: 24
            spacing: 20

            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                spacing: 16
                Panel {
                    caption: "MobileAsyncView — cargando"
                    MobileAsyncView { Layout.fillWidth: true; Layout.preferredHeight: 110; snapshot: Fixtures.snapshot(true, false, false) }
                }
                Panel {
                    caption: "MobileAsyncView — contenido"
                    MobileAsyncView {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 60
                        snapshot: Fixtures.snapshot(false, true, false)
                        content: Component {
                            Label { text: "3 registros cargados"; color: window.theme.onSurface; verticalAlignment: Text.AlignVCenter }
                        }
                    }
                }
                Panel {
                    caption: "MobileAsyncView — error"
                    MobileAsyncView {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 130
                        snapshot: Fixtures.snapshot(false, false, true)
                        errorMessage: "No se pudieron cargar los registros."
                    }
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                spacing: 16
                Panel {
                    caption: "MobileSubmitButton"
                    MobileSubmitButton { label: "Guardar"; busyLabel: "Guardando..." }
                    MobileSubmitButton { label: "Guardar"; busyLabel: "Guardando…"; busy: true }
                }
                Panel {
                    caption: "CachedDataNotice"
                    CachedDataNotice { savedAt: new Date(2025, 1, 3, 9, 5) }
                    CachedDataNotice { }
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                spacing: 16
                Panel {
                    caption: "OperationSectionHeader"
                    OperationSectionHeader { title: "Tareas"; subtitle: "Lo pendiente de hoy y lo que vence esta semana." }
                    OperationSectionHeader {
                        title: "Notas"
                        subtitle: "Con botón a la derecha"
                        trailing: Component { AppIconButton { iconName: "add"; color: window.theme.primary } }
                    }
                }
                Panel {
                    caption: "OperationEmptyState"
                    OperationEmptyState { icon: "inbox"; title: "Sin tareas"; message: "No hay tareas pendientes. Crea una con el botón +." }
                }
            }
        }

        // Page 1: figure and shortcut cards, the bar chart.
        ColumnLayout {
            visible: window.page === 1
            anchors.fill: parent
            anchors.margins: 24
            spacing: 20

            OperationSectionHeader { title: "Panel de operaciones"; subtitle: "Tarjetas de cifras, accesos y gráfico" }
            GridLayout {
                Layout.fillWidth: true
                columns: 4
                columnSpacing: 14
                rowSpacing: 14
                OperationKpiCard { label: "Tareas pendientes"; value: "12"; icon: "task_alt"; color: "#C58B27"; progress: 0.7; caption: "3 vencen hoy" }
                OperationKpiCard { label: "Tareas hechas"; value: "48"; icon: "done_all"; color: "#4CA878"; progress: 1.4 }
                OperationKpiCard { label: "Vencidas"; value: "5"; icon: "warning"; color: "#B43831"; progress: -0.2 }
                OperationKpiCard { label: "Facturado este mes con un nombre largo"; value: "12345,60 EUR"; icon: "euro"; color: "#72B7D3"; caption: "   " }
            }
            RowLayout {
                spacing: 14
                OperationKpiCard { cardWidth: 200; label: "Ancho fijo"; value: "7"; icon: "event"; color: "#2B6682" }
                OperationActionCard { cardWidth: 280; title: "Nueva tarea"; subtitle: "Crea una tarea y asígnala a tu equipo"; icon: "add_task"; color: "#4CA878" }
                OperationActionCard { cardWidth: 280; title: "Nueva nota"; subtitle: "Apunta algo para más tarde"; icon: "note_add"; color: "#72B7D3" }
                OperationActionCard { cardWidth: 280; title: "Un título de acceso tan largo que se corta"; subtitle: "Un subtítulo que ocupa más de dos líneas para ver cómo se corta con puntos suspensivos al final"; icon: "receipt_long"; color: "#C58B27" }
            }
            RowLayout {
                spacing: 20
                Panel {
                    caption: "OperationBarChart"
                    Layout.preferredWidth: 560
                    OperationBarChart {
                        Layout.fillWidth: true
                        semanticLabel: "Tareas por estado"
                        chartData: [OperationVisuals.datum("Hechas", 48, "#4CA878"), OperationVisuals.datum("Pendientes", 24, "#C58B27"),
                                    OperationVisuals.datum("Vencidas", 5, "#B43831"), OperationVisuals.datum("Información", 0, "#72B7D3")]
                    }
                }
                Panel {
                    caption: "OperationBarChart — todo a 0"
                    Layout.preferredWidth: 400
                    OperationBarChart {
                        Layout.fillWidth: true
                        chartData: [OperationVisuals.datum("Lun", 0, "#72B7D3"), OperationVisuals.datum("Mar", 0, "#72B7D3"), OperationVisuals.datum("Mié", 0, "#72B7D3")]
                    }
                }
            }
        }

        // Page 2: choices, chips, pull-to-refresh while refreshing, snack bars; a date picker over it.
        RowLayout {
            visible: window.page >= 2
            anchors.fill: parent
            anchors.margins: 24
            spacing: 20

            ColumnLayout {
                Layout.preferredWidth: 520
                Layout.alignment: Qt.AlignTop
                spacing: 16
                Panel {
                    caption: "SegmentedChoice"
                    SegmentedChoice {
                        Layout.fillWidth: true
                        options: [ { value: "list", label: "Lista", icon: "view_list" }, { value: "kanban", label: "Tablero" }, { value: "plan", label: "Plan" } ]
                        selectedValue: "kanban"
                    }
                }
                Panel {
                    caption: "ChoiceChips / AppChip"
                    ChoiceChips {
                        Layout.fillWidth: true
                        options: [ { value: "open", label: "Abiertas" }, { value: "done", label: "Hechas", icon: "done" },
                                   { value: "late", label: "Vencidas" }, { value: "mine", label: "Mías", icon: "person" } ]
                        selectedValues: ["done", "mine"]
                    }
                }
                Panel {
                    caption: "AppButton / AppIconButton"
                    RowLayout {
                        spacing: 10
                        AppButton { text: "Crear"; iconName: "add" }
                        AppButton { text: "Cancelar"; filled: false }
                        AppButton { text: "Deshabilitado"; enabled: false }
                        AppIconButton { iconName: "refresh" }
                    }
                }
            }
            Panel {
                caption: "PullToRefreshList (recargando)"
                Layout.preferredWidth: 360
                PullToRefreshList {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 420
                    refresher: Fixtures.refresher
                    model: 20
                    spacing: 6
                    delegate: Rectangle {
                        required property int index
                        width: ListView.view.width
                        height: 44
                        radius: 12
                        color: window.theme.fill
                        border.color: window.theme.outline
                        Label { x: 12; anchors.verticalCenter: parent.verticalCenter; text: "Registro " + (parent.index + 1); color: window.theme.onSurface }
                    }
                }
            }
        }

        AppSnackBarHost { messenger: Fixtures.messenger }
        AppSheetHost { host: Fixtures.sheets; riseDuration: 1 }
        AppDialogHost { host: Fixtures.dialogs }
    }
}
