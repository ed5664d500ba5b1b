import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest

// The device screen on a generated device of 1,000 scene files: opening it, a refresh, a drop, a
// save and scrolling the order list, while a probe watches for the UI thread being held. The
// figures are printed, not asserted: speed belongs to the benchmarks, and on a shared machine a
// wall-clock bound would fail for reasons outside this program. What is asserted is that every
// operation finishes with the right result at this size. The screen is opened as a user opens it:
// by a click on the device's tile on the home page, in the window's look.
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

    PerfProbe {
        id: probe
    }

    TestCase {
        name: "PerfUiStall"
        when: windowShown

        readonly property int files: 1000
        readonly property int timeout: 60000

        function cleanupTestCase() {
            stack.clear(StackView.Immediate)
            ScriptedDrives.uninstall()
        }

        function idle(editor) {
            tryCompare(editor, "busy", false, timeout)
        }

        function test_largeDeviceKeepsTheWindowResponsive() {
            const device = probe.generatedDevice(files)
            verify(device.length > 0)
            ScriptedDrives.install()
            ScriptedDrives.setRoots([device])
            const home = stack.push(homeComponent, {}, StackView.Immediate)
            const tiles = findChild(home, "deviceList")
            tryCompare(tiles, "count", 1, timeout)
            tryVerify(() => tiles.itemAtIndex(0) !== null)
            verify(Frames.waitForFrame(home))
            probe.watchWindow(root.Window.window)
            probe.start()

            probe.phase = "open"
            mouseClick(findChild(tiles.itemAtIndex(0), "tileClickArea"))
            tryCompare(stack, "depth", 2)
            const page = stack.currentItem
            tryVerify(() => page.detailView !== null, timeout)
            const view = page.detailView
            const editor = view.editor
            tryCompare(editor.session, "orderStatus", DeviceSession.Done, timeout)
            idle(editor)
            // Both lists have made their first rows (a few a frame) and the push has come to rest.
            tryVerify(() => view.orderList.itemAtIndex(0) !== null
                      && view.availableList.itemAtIndex(0) !== null, timeout)
            tryVerify(() => view.orderBox.filled && view.availableArea.box.filled, timeout)
            tryCompare(stack, "busy", false, timeout)
            const loadedRows = editor.order.rowCount
            // The order is as long as the file count less the few entries that name no file.
            verify(loadedRows > files * 0.95, "rows: " + loadedRows)
            compare(view.availableList.count, files)

            probe.phase = "refresh"
            editor.session.refresh()
            tryCompare(editor.session, "orderStatus", DeviceSession.Done, timeout)
            idle(editor)
            compare(editor.order.rowCount, loadedRows)

            probe.phase = "drop"
            editor.order.dropIntoSlot("text1.json", 500)
            tryCompare(editor.order, "rowCount", loadedRows + 1, timeout)
            idle(editor)
            // The row shows the name the device's file gives.
            compare(editor.order.workingOrder[500], "Message 1")
            verify(editor.order.hasChanges)

            probe.phase = "save"
            editor.saver.saveChanges()
            tryCompare(editor.saver, "saving", false, timeout)
            idle(editor)
            verify(!editor.order.hasChanges)
            const written = probe.showcardOrder(device)
            compare(written.length, loadedRows + 1)
            compare(written[500], "text1")

            probe.phase = "scroll"
            const list = view.orderList
            for (let i = 0; i < 6; ++i) {
                list.flick(0, i % 2 === 0 ? -20000 : 12000)
                tryCompare(list, "moving", false, timeout)
            }
            for (let step = 0; step < 40; ++step)
                mouseWheel(list, list.width / 2, list.height / 2, 0, step < 20 ? -360 : 360)
            tryCompare(list, "moving", false, timeout)
            list.positionViewAtEnd()
            tryVerify(() => list.itemAtIndex(list.count - 1) !== null)

            probe.stop()
            console.log("UI thread on a " + files + "-file device:\n" + probe.report())
            verify(probe.frames("scroll") > 0)
        }
    }
}
