import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest
import GlimmerCubeTestDevices

// A device pulled while its page is open: a simulated drive directory moved away and back.
Item {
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

    Component {
        id: pageComponent
        DeviceDetailPage {}
    }

    TestCase {
        name: "DeviceDisconnect"
        when: windowShown

        property string device
        property var page
        property var view
        property var editor

        function init() {
            tryCompare(stack, "busy", false)
            stack.clear(StackView.Immediate)
            device = TestDevices.demoDevice()
            TestEnvironment.setSimulatedDrives([device])
            page = stack.push(pageComponent, { devicePath: device, deviceName: "GLIMMERCUBE" },
                              StackView.Immediate)
            tryVerify(() => page.detailView !== null)
            view = page.detailView
            editor = view.editor
            tryCompare(editor, "orderStatus", SceneOrderEditor.Done)
            tryCompare(editor, "busy", false)
        }

        function cleanup() {
            if (TestDevices.exists(device + "-away"))
                TestEnvironment.moveDirectory(device + "-away", device)
            TestEnvironment.clearSimulatedDrives()
            while (host.showing || host.pendingCount > 0) {
                host.hideCurrent()
                wait(300)
            }
        }

        // With GLIMMERCUBE_SCREENSHOT_DIR set, saves the window as <name>.png there.
        function shoot(name) {
            const dir = TestEnvironment.value("GLIMMERCUBE_SCREENSHOT_DIR")
            if (dir.length > 0) {
                verify(Frames.waitForFrame(root))
                grabImage(root).save(dir + "/" + name + ".png")
            }
        }

        function changedRows() {
            const rows = []
            for (let i = 0; i < view.orderList.count; ++i) {
                const item = view.orderList.itemAtIndex(i)
                if (item && item.changed)
                    rows.push(i)
            }
            return rows
        }

        function test_bannerWhileGoneEditsKept() {
            const banner = findChild(page, "disconnectBanner")
            const save = findChild(view, "saveButton")
            // The page's watch lists the device before it goes.
            tryCompare(page.presence, "seen", true, 5000)
            verify(!banner.visible)
            editor.onReorder(0, 2)
            editor.toggleOrDeleteAt(4)
            const edited = editor.workingOrder

            verify(TestEnvironment.moveDirectory(device, device + "-away"))
            tryCompare(page.presence, "connected", false, 5000)
            verify(banner.visible)
            compare(findChild(banner, "disconnectText").text, "Device disconnected")
            compare(banner.color, Qt.color("#FF9800"))
            shoot("device-disconnected")
            verify(Frames.waitForFrame(page))
            verify(!save.enabled)
            // Ctrl+S waits for the device as the button does.
            keyClick(Qt.Key_S, Qt.ControlModifier)
            wait(100)
            verify(!editor.saving)
            compare(editor.workingOrder, edited)
            compare(changedRows(), [0, 1])
            compare(editor.pendingDeleteIndex, 4)

            verify(TestEnvironment.moveDirectory(device + "-away", device))
            tryCompare(page.presence, "connected", true, 5000)
            verify(!banner.visible)
            verify(save.enabled)
            compare(editor.workingOrder, edited)
            mouseClick(save)
            tryCompare(host, "text", "Scene order saved successfully!")
            compare(TestDevices.readJson(device + "/showcard.json").order,
                    ["ticker", "hello", "fire", "countdown", "clock", "party"])
        }

        function test_saveFailingOnPulledDeviceKeepsEdits() {
            tryCompare(page.presence, "seen", true, 5000)
            editor.onReorder(0, 2)
            const edited = editor.workingOrder
            // Pulled and saved before the next poll could notice.
            verify(TestEnvironment.moveDirectory(device, device + "-away"))
            editor.saveChanges()
            tryVerify(() => host.text.startsWith("Failed to save changes: "))
            compare(host.background, Qt.color("#F44336"))
            compare(editor.workingOrder, edited)
            verify(editor.hasChanges)
            compare(changedRows(), [0, 1])
        }
    }
}
