import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest

// The application shell: notifications queue and the window's fixed strings.
Item {
    id: root
    width: 800
    height: 600

    SnackbarHost {
        id: host
    }

    Component {
        id: screenComponent
        Item {}
    }

    Component {
        id: windowComponent
        Main {
            visible: false
        }
    }

    Component {
        id: labelledControls
        Item {
            readonly property alias button: button
            readonly property alias dialogButton: dialogButton
            Button { id: button; text: "Retry" }
            Dialog {
                footer: DialogButtonBox {
                    Button { id: dialogButton; text: "Cancel" }
                }
            }
        }
    }

    ScreenTestCase {
        host: host
        name: "Shell"

        function test_showsAndQueues() {
            const screen = createTemporaryObject(screenComponent, root)
            verify(Notifications.show(screen, "first", "green", 10000, "Undo"))
            verify(Notifications.show(screen, "second"))
            compare(host.text, "first")
            compare(host.actionText, "Undo")
            compare(host.pendingCount, 1)
            mouseClick(findChild(host, "snackbarAction"))
            tryCompare(host, "text", "second")
            compare(host.actionText, "")
            compare(host.pendingCount, 0)
        }

        function test_errorIsRedWithDismiss() {
            const screen = createTemporaryObject(screenComponent, root)
            verify(ErrorHandler.showError(screen, "Something failed"))
            compare(host.text, "Something failed")
            compare(host.actionText, "Dismiss")
            compare(host.background, Qt.color("#ff5252"))
            const action = findChild(host, "snackbarAction")
            compare(action.Material.foreground, Qt.color("white"))
            mouseClick(action)
            tryCompare(host, "showing", false)
        }

        function test_goneScreenShowsNothing() {
            const detached = createTemporaryObject(screenComponent, null)
            verify(!Notifications.show(detached, "orphan"))
            verify(!ErrorHandler.showError(null, "nothing"))
            const screen = createTemporaryObject(screenComponent, root)
            screen.destroy()
            wait(0)
            verify(!ErrorHandler.showError(screen, "too late"))
            verify(!host.showing)
        }

        // Button labels read as written ("Save", "Cancel"), in the window and in its dialogs.
        function test_labelsKeepTheirCase() {
            const window = createTemporaryObject(windowComponent, null)
            verify(window)
            const controls = createTemporaryObject(labelledControls, window.contentItem)
            compare(controls.button.font.capitalization, Font.MixedCase)
            compare(controls.dialogButton.font.capitalization, Font.MixedCase)
        }

        function test_durationHides() {
            const screen = createTemporaryObject(screenComponent, root)
            Notifications.show(screen, "brief", undefined, 200)
            verify(host.showing)
            tryCompare(host, "showing", false, 2000)
        }
    }
}
