import QtQuick
import QtTest
import Vantelia.Core.Widgets
import Vantelia.Tests

// The loading body, the save button and the cached-data notice.
Item {
    id: scene
    width: 400
    height: 600

    Component {
        id: asyncView
        MobileAsyncView {
            width: 400
            height: 300
            errorMessage: "No se pudieron cargar los registros."
            content: Component { Rectangle { objectName: "loaded"; color: "green" } }
        }
    }
    Component {
        id: submit
        Item {
            width: 360
            height: 100
            property alias button: button
            MobileSubmitButton {
                id: button
                label: "Guardar"
                busyLabel: "Guardando..."
            }
        }
    }
    Component {
        id: notice
        CachedDataNotice { width: 380 }
    }

    TestCase {
        name: "MobileAsyncView"
        when: windowShown

        function find(item, name) { return findChild(item, name) }

        function test_picksWhatToShow_data() {
            return [
                { tag: "waiting, nothing yet", waiting: true, hasValue: false, failed: false, shown: "spinner" },
                { tag: "reload keeps the value", waiting: true, hasValue: true, failed: false, shown: "content" },
                { tag: "value", waiting: false, hasValue: true, failed: false, shown: "content" },
                { tag: "failure", waiting: false, hasValue: false, failed: true, shown: "error" },
                { tag: "ended without value", waiting: false, hasValue: false, failed: false, shown: "error" },
            ]
        }
        function test_picksWhatToShow(data) {
            const view = createTemporaryObject(asyncView, scene,
                { snapshot: Fixtures.snapshot(data.waiting, data.hasValue, data.failed) })
            verify(view)
            compare(find(view, "loadingSpinner").visible, data.shown === "spinner")
            compare(view.contentItem !== null, data.shown === "content")
            compare(find(view, "errorView").visible, data.shown === "error")
        }

        function test_errorViewRetries() {
            const view = createTemporaryObject(asyncView, scene, { snapshot: Fixtures.snapshot(false, false, true) })
            const spy = createTemporaryObject(spyComponent, scene, { target: view, signalName: "retry" })
            compare(find(view, "errorMessage").text, "No se pudieron cargar los registros.")
            const retry = find(view, "retryButton")
            compare(retry.text, "Reintentar")
            compare(retry.iconName, "refresh")
            mouseClick(retry)
            compare(spy.count, 1)
        }

        // The reload-spinner form: a waiting reload hides the value it holds, and a failure
        // shows "Reintentar" alone or under an icon with the sentence.
        function test_reloadSpinnerForm_data() {
            return [
                { tag: "reload hides the value", waiting: true, hasValue: true, failed: false, retryOnly: true,
                  shown: "spinner" },
                { tag: "value", waiting: false, hasValue: true, failed: false, retryOnly: true, shown: "content" },
                { tag: "retry alone", waiting: false, hasValue: false, failed: true, retryOnly: true, shown: "error" },
                { tag: "icon and sentence", waiting: false, hasValue: false, failed: true, retryOnly: false,
                  shown: "error" },
            ]
        }
        function test_reloadSpinnerForm(data) {
            const view = createTemporaryObject(asyncView, scene,
                { snapshot: Fixtures.snapshot(data.waiting, data.hasValue, data.failed), spinnerOnReload: true,
                  retryOnly: data.retryOnly, errorIcon: "cloud_off" })
            verify(view)
            compare(find(view, "loadingSpinner").visible, data.shown === "spinner")
            compare(view.contentItem !== null, data.shown === "content")
            compare(find(view, "errorView").visible, data.shown === "error")
            if (data.shown !== "error")
                return
            compare(find(view, "errorMessage").visible, !data.retryOnly)
            compare(find(view, "errorIcon").visible, !data.retryOnly)
            compare(find(view, "retryButton").iconName, data.retryOnly ? "" : "refresh")
        }
    }

    Component { id: spyComponent; SignalSpy {} }

    TestCase {
        name: "MobileSubmitButton"
        when: windowShown

        function test_idleRunsTheSaveAfterATap() {
            const holder = createTemporaryObject(submit, scene)
            const button = holder.button
            const spy = createTemporaryObject(spyComponent, scene, { target: button, signalName: "pressed" })
            compare(button.width, 360)
            compare(button.height, 52)
            const inner = findChild(button, "submitButton")
            verify(inner.enabled)
            compare(findChild(button, "buttonLabel").text, "Guardar")
            verify(findChild(button, "buttonIcon").visible)
            compare(findChild(button, "buttonIcon").name, "save")
            verify(!findChild(button, "buttonSpinner").visible)
            const taps = Fixtures.taps
            mouseClick(inner)
            compare(spy.count, 1)
            compare(Fixtures.taps, taps + 1)
        }

        function test_busyIgnoresPresses() {
            const holder = createTemporaryObject(submit, scene)
            const button = holder.button
            button.busy = true
            const spy = createTemporaryObject(spyComponent, scene, { target: button, signalName: "pressed" })
            const inner = findChild(button, "submitButton")
            verify(!inner.enabled)
            compare(findChild(button, "buttonLabel").text, "Guardando...")
            const spinner = findChild(button, "buttonSpinner")
            verify(spinner.visible)
            compare(spinner.width, 18)
            compare(spinner.height, 18)
            compare(spinner.strokeWidth, 2)
            verify(!findChild(button, "buttonIcon").visible)
            const taps = Fixtures.taps
            mouseClick(inner)
            button.press() // even a press that gets through does nothing
            compare(spy.count, 0)
            compare(Fixtures.taps, taps)
        }
    }

    TestCase {
        name: "CachedDataNotice"
        when: windowShown

        function test_savedTime() {
            const item = createTemporaryObject(notice, scene, { savedAt: new Date(2025, 1, 3, 21, 40) })
            compare(findChild(item, "noticeText").text, "Datos guardados · Última sincronización: 03/02/2025 21:40")
            compare(findChild(item, "noticeBox").Accessible.name,
                    "Datos guardados localmente. Última sincronización 03/02/2025 21:40.")
            compare(findChild(item, "noticeBox").radius, 14)
            compare(item.height, findChild(item, "noticeBox").height + 12)
        }

        function test_withoutTime() {
            const item = createTemporaryObject(notice, scene)
            compare(findChild(item, "noticeText").text,
                    "Datos guardados · Última sincronización: sin fecha disponible")
        }
    }
}
