import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest
import GlimmerCubeTestDevices

// A device pulled while its page is open: a simulated drive directory moved away and back.
AppSurface {
    id: root
    width: 1000
    height: 1000

    StackView {
        id: stack
        anchors.fill: parent
    }

    SnackbarHost {
        id: host
    }

    EditorTestCase {
        stack: stack
        host: host
        name: "DeviceDisconnect"
        function init() {
            const path = TestDevices.demoDevice()
            TestEnvironment.setSimulatedDrives([path])
            openDevice(path)
        }

        function cleanup() {
            if (TestDevices.exists(device + "-away"))
                TestEnvironment.moveDirectory(device + "-away", device)
            TestEnvironment.clearSimulatedDrives()
            clearNotifications()
        }

        function test_bannerWhileGoneEditsKept() {
            const save = findChild(view, "saveButton")
            // The page's watch lists the device before it goes.
            tryCompare(page.presence, "seen", true, 5000)
            verify(!bannerShown(page))
            editor.order.onReorder(0, 2)
            editor.order.toggleOrDeleteAt(4)
            const edited = editor.order.workingOrder

            verify(TestEnvironment.moveDirectory(device, device + "-away"))
            tryCompare(page.presence, "connected", false, 5000)
            verify(bannerShown(page))
            const banner = findChild(page, "disconnectBanner")
            compare(findChild(banner, "disconnectText").text, "Device disconnected")
            compare(banner.color, Qt.color("#FF9800"))
            shoot(root, "device-disconnected")
            verify(Frames.waitForFrame(page))
            verify(!save.enabled)
            // Ctrl+S waits for the device as the button does.
            // Keys are handled as they are sent, so a save it started would show at once.
            keyClick(Qt.Key_S, Qt.ControlModifier)
            verify(!editor.saver.saving)
            compare(editor.order.workingOrder, edited)
            compare(changedRows(), [0, 1])
            compare(editor.order.pendingDeleteIndex, 4)

            verify(TestEnvironment.moveDirectory(device + "-away", device))
            tryCompare(page.presence, "connected", true, 5000)
            verify(!banner.visible)
            verify(save.enabled)
            compare(editor.order.workingOrder, edited)
            mouseClick(save)
            tryCompare(host, "text", "Scene order saved successfully!")
            compare(TestDevices.readJson(device + "/showcard.json").order,
                    ["ticker", "hello", "fire", "countdown", "clock", "party"])
        }

        function test_saveFailingOnPulledDeviceKeepsEdits() {
            tryCompare(page.presence, "seen", true, 5000)
            editor.order.onReorder(0, 2)
            const edited = editor.order.workingOrder
            // Pulled and saved before the next poll could notice.
            verify(TestEnvironment.moveDirectory(device, device + "-away"))
            editor.saver.saveChanges()
            tryVerify(() => host.text.startsWith("Failed to save changes: "))
            compare(host.background, Qt.color("#F44336"))
            compare(editor.order.workingOrder, edited)
            verify(editor.order.hasChanges)
            compare(changedRows(), [0, 1])
        }
    }
}
