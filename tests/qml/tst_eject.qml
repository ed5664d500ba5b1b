import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest
import GlimmerCubeTestDevices

// Devices found through a udisks2 stand-in on a private bus, and ejected from the home page and
// from a device screen.
AppSurface {
    id: root
    width: 1024
    height: 768

    StackView {
        id: stack
        anchors.fill: parent
    }

    SnackbarHost {
        id: host
    }

    Component {
        id: homeComponent
        MyHomePage { title: "GLIMMERCUBE\u2122" }
    }

    ScreenTestCase {
        host: host
        name: "Eject"

        property string first
        property string second
        readonly property string busyReason: "Error unmounting /dev/sdb1: target is busy"

        function initTestCase() {
            verify(UdisksService.start(), UdisksService.error())
            // Side by side, as a desktop mounts two volumes of the same label.
            first = TestDevices.demoDevice()
            second = first + "1"
            verify(TestEnvironment.moveDirectory(TestDevices.demoDevice(), second))
        }

        function cleanupTestCase() {
            UdisksService.stop()
        }

        function init() {
            verify(UdisksService.addFilesystem("sdb1", "GLIMMERCUBE", [first], "cube_a"), UdisksService.error())
            verify(UdisksService.addFilesystem("sdc1", "GLIMMERCUBE", [second], "cube_b"), UdisksService.error())
        }

        function cleanup() {
            tryCompare(stack, "busy", false)
            stack.clear(StackView.Immediate)
            UdisksService.removeFilesystem("sdb1")
            UdisksService.removeFilesystem("sdc1")
            UdisksService.setFailure("Unmount", "", "")
            clearNotifications()
        }

        function openHome() {
            const home = stack.push(homeComponent, {}, StackView.Immediate)
            tryCompare(findChild(home, "deviceList"), "count", 2, 10000)
            return home
        }

        // The tile of this device, scrolled into view.
        function tileFor(home, path) {
            const list = findChild(home, "deviceList")
            const index = home.devices.findIndex(d => d.path === path)
            if (index < 0)
                return null
            list.positionViewAtIndex(index, ListView.Contain)
            const tile = list.itemAtIndex(index)
            return tile && tile.device.path === path ? tile : null
        }

        function ejectButtonOf(home, path) {
            let button = null
            tryVerify(() => {
                const tile = tileFor(home, path)
                button = tile ? findChild(tile, "tileEjectButton") : null
                return button !== null && button.visible
            }, 10000)
            return button
        }

        function test_twoCubesWithTheSameLabelAreTwoTiles() {
            // Narrow and tall enough for both tiles in the picture.
            root.width = 480
            root.height = 1150
            const home = openHome()
            compare(home.devices.map(d => d.path), [first, second])
            compare(home.devices.map(d => d.name), ["GLIMMERCUBE", "GLIMMERCUBE1"])
            const button = ejectButtonOf(home, second)
            compare(button.Accessible.name, "Eject")
            verify(ejectButtonOf(home, first).enabled)
            findChild(home, "deviceList").positionViewAtBeginning()
            shoot(root, "home-udisks-two-cubes")
            root.width = 1024
            root.height = 768
        }

        function test_ejectFromTheHomePage() {
            const home = openHome()
            mouseClick(ejectButtonOf(home, first))
            tryCompare(host, "text", "GLIMMERCUBE can be removed safely", 10000)
            compare(host.background, Theme.successNotification)
            compare(UdisksService.calls().slice(-2),
                    ["Unmount /org/freedesktop/UDisks2/block_devices/sdb1",
                     "PowerOff /org/freedesktop/UDisks2/drives/cube_a"])
            // udisks2 announces the removal; the tile goes without waiting for a poll.
            tryCompare(findChild(home, "deviceList"), "count", 1, 10000)
            compare(home.devices[0].path, second)
            tryCompare(host, "shownFraction", 1)
            shoot(root, "eject-notification")
        }

        function test_busyDeviceStaysWithTheReason() {
            verify(UdisksService.setFailure("Unmount", "org.freedesktop.UDisks2.Error.DeviceBusy", busyReason))
            const home = openHome()
            const callsBefore = UdisksService.calls().length
            mouseClick(ejectButtonOf(home, first))
            tryCompare(host, "text", "Could not eject GLIMMERCUBE: " + busyReason, 10000)
            compare(host.background, Theme.errorNotification)
            compare(host.actionText, "Dismiss")
            compare(UdisksService.calls().slice(callsBefore), ["Unmount /org/freedesktop/UDisks2/block_devices/sdb1"])
            compare(findChild(home, "deviceList").count, 2)
            verify(ejectButtonOf(home, first).enabled)
            findChild(home, "deviceList").positionViewAtBeginning()
            tryCompare(host, "shownFraction", 1)
            shoot(root, "eject-busy")
        }

        function openDeviceScreen(home, path) {
            ejectButtonOf(home, path) // known to be ejectable before it is opened
            mouseClick(tileFor(home, path))
            tryCompare(stack, "depth", 2)
            tryCompare(stack, "busy", false)
            const page = stack.currentItem
            tryVerify(() => page.detailView !== null, 10000)
            tryCompare(page.detailView.editor, "orderStatus", SceneOrderEditor.Done, 10000)
            return page
        }

        function test_ejectFromTheDeviceScreenAsksAboutEditsFirst() {
            const home = openHome()
            const page = openDeviceScreen(home, first)
            const eject = findChild(page, "ejectButton")
            verify(eject.visible)
            compare(eject.Accessible.name, "Eject")
            page.detailView.editor.onReorder(0, 2)
            const callsBefore = UdisksService.calls().length

            mouseClick(eject)
            const dialog = page.leaveGuard.dialog
            tryCompare(dialog, "opened", true)
            compare(dialog.title, "Discard unsaved changes?")
            compare(UdisksService.calls().length, callsBefore)
            mouseClick(findChild(dialog.footer, "discardDiscard"))

            tryCompare(host, "text", "GLIMMERCUBE can be removed safely", 10000)
            tryCompare(stack, "depth", 1)
            compare(stack.currentItem, home)
            compare(UdisksService.calls().length, callsBefore + 2)
        }

        function test_busyOnTheDeviceScreenChangesNothing() {
            verify(UdisksService.setFailure("Unmount", "org.freedesktop.UDisks2.Error.DeviceBusy", busyReason))
            const home = openHome()
            const page = openDeviceScreen(home, first)
            page.detailView.editor.onReorder(0, 2)
            const edited = page.detailView.editor.workingOrder
            mouseClick(findChild(page, "ejectButton"))
            mouseClick(findChild(page.leaveGuard.dialog.footer, "discardDiscard"))
            tryCompare(host, "text", "Could not eject GLIMMERCUBE: " + busyReason, 10000)
            compare(stack.currentItem, page)
            compare(page.detailView.editor.workingOrder, edited)
            verify(page.detailView.editor.hasChanges)
            // The edits are still there, so leaving asks again.
            page.goBack()
            tryCompare(page.leaveGuard.dialog, "opened", true)
            mouseClick(findChild(page.leaveGuard.dialog.footer, "discardCancel"))
        }

        function test_noControlWhereNoUdisksAnswers() {
            TestEnvironment.setSimulatedDrives([first])
            verify(UdisksService.stopService())
            const home = stack.push(homeComponent, {}, StackView.Immediate)
            tryVerify(() => tileFor(home, first) !== null && home.ejectableKnown, 10000)
            verify(!findChild(tileFor(home, first), "tileEjectButton").visible)
            verify(!home.devices.find(d => d.path === first).ejectable)
            TestEnvironment.clearSimulatedDrives()
            verify(UdisksService.startService(), UdisksService.error())
        }
    }
}
