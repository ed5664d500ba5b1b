import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest
import GlimmerCubeTestDevices

// The app's screens in the device VM's guest (tests/device_vm/tst_gui.cpp starts it there), on a
// stick that the real udisks2 mounted at GLIMMERCUBE_STICK_ROOT: the home screen finds it, its
// screen opens, a reorder waits unsaved while the host pulls the stick and plugs it back, is
// saved, and the title bar's control ejects it. Each step leaves a picture in
// GLIMMERCUBE_SCREENSHOT_DIR, with the show card as saved. The host is asked to pull and to plug
// by a file of that name in GLIMMERCUBE_EXCHANGE_DIR.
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
        name: "RealStick"

        readonly property string stick: TestEnvironment.value("GLIMMERCUBE_STICK_ROOT")
        readonly property string exchange: TestEnvironment.value("GLIMMERCUBE_EXCHANGE_DIR")

        function askTheHost(what) {
            verify(TestDevices.writeText(exchange + "/" + what, what))
        }

        // Each row's file name, and whether the row says its file is missing.
        function shownRows(view, editor) {
            const rows = []
            const list = view.orderList
            for (let i = 0; i < editor.order.rowCount; ++i) {
                list.positionViewAtIndex(i, ListView.Contain)
                list.forceLayout()
                const item = findChild(list, "wrap_" + editor.order.workingOrder[i] + "_" + i)
                const missing = item ? findChild(item, "missingNote") : null
                rows.push(item ? findChild(item, "label").text + (shown(missing) ? " (missing)" : "")
                               : "")
            }
            return rows
        }

        function test_findOpenSaveAndEject() {
            verify(stick.length > 0, "GLIMMERCUBE_STICK_ROOT is not set")
            const home = stack.push(homeComponent, {}, StackView.Immediate)
            const list = findChild(home, "deviceList")
            tryCompare(list, "count", 1, 60000)
            compare(home.devices[0].path, stick)
            let tile = null
            tryVerify(() => {
                tile = list.itemAtIndex(0)
                const eject = tile ? findChild(tile, "tileEjectButton") : null
                return eject !== null && eject.visible
            }, 60000)
            shoot(root, "1-home-finds-the-stick")

            mouseClick(tile)
            tryCompare(stack, "depth", 2, 30000)
            tryCompare(stack, "busy", false, 30000)
            const page = stack.currentItem
            tryVerify(() => page.detailView !== null, 60000)
            const editor = page.detailView.editor
            tryCompare(editor.session, "orderStatus", DeviceSession.Done, 60000)
            shoot(root, "2-device-screen")

            const before = Array.from(editor.order.workingOrder)
            editor.order.onReorder(0, 2)
            verify(JSON.stringify(editor.order.workingOrder) !== JSON.stringify(before))
            const save = findChild(page.detailView, "saveButton")
            tryVerify(() => save.visible && save.enabled, 30000)
            const edited = Array.from(editor.order.workingOrder)
            const rows = shownRows(page.detailView, editor)
            compare(rows.filter(row => row === "" || row.endsWith("(missing)")), [])

            // Pulled: the mount goes with the stick. The screen keeps its rows and the unsaved
            // reorder under the banner, and writes nothing.
            askTheHost("pull")
            tryCompare(page.presence, "connected", false, 60000)
            tryVerify(() => bannerShown(page), 30000)
            verify(!editor.access.devicePresent)
            verify(!save.enabled)
            verify(!findChild(page.detailView, "addScenesButton").enabled)
            compare(shownRows(page.detailView, editor), rows)
            compare(editor.order.workingOrder, edited)
            verify(editor.order.hasChanges)
            shoot(root, "3-stick-pulled")

            // Plugged back and mounted at the same place: read again, the reorder still waiting.
            askTheHost("plug")
            tryCompare(page.presence, "connected", true, 60000)
            tryVerify(() => !bannerShown(page), 30000)
            tryCompare(editor.session, "away", false, 60000)
            tryVerify(() => save.visible && save.enabled, 60000)
            compare(editor.order.workingOrder, edited)
            compare(shownRows(page.detailView, editor), rows)
            mouseClick(save)
            tryCompare(host, "text", "Scene order saved successfully!", 60000)
            tryCompare(host, "shownFraction", 1, 30000)
            shoot(root, "4-reorder-saved")
            verify(TestDevices.writeText(TestDevices.screenshotDir() + "/saved-showcard.json",
                                         TestDevices.readText(stick + "/showcard.json")))
            clearNotifications()

            const eject = findChild(page, "ejectButton")
            verify(eject.visible && eject.enabled)
            mouseClick(eject)
            tryCompare(host, "text", "GLIMMERCUBE can be removed safely", 120000)
            tryCompare(stack, "depth", 1, 30000)
            tryCompare(list, "count", 0, 30000)
            tryCompare(host, "shownFraction", 1, 30000)
            shoot(root, "5-ejected-from-the-title-bar")
        }
    }
}
