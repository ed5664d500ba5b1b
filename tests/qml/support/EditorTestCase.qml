import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest
import GlimmerCubeTestDevices

// A test case on the device screen's editor: before each test it opens a fresh copy of the demo
// device on `stack` and waits until the editor has loaded it; after each test it clears the
// notifications the test left. A suite that needs another device overrides init() and calls
// openDevice() itself.
ScreenTestCase {
    id: test

    // How long a load may take; a long generated device needs more than the default.
    property int loadTimeout: 5000
    // Set by openDevice().
    property string device
    property DeviceDetailPage page
    property CommonDetailView view
    property SceneOrderEditor editor
    property ListView list

    // The demo device's order as the editor first shows it.
    readonly property var loadedOrder: ["Hello", "News Ticker", "Campfire", "Countdown",
                                        "  Desk Clock ", "Party Lights"]

    function init() {
        openDevice(TestDevices.demoDevice())
    }

    // Shows the device screen of the device at `path` alone on the stack and waits until its
    // editor has loaded the order.
    function openDevice(path) {
        showDevice(path)
        tryVerify(() => page.detailView !== null, loadTimeout)
        view = page.detailView
        editor = view.editor
        list = view.orderList
        tryCompare(editor.session, "orderStatus", DeviceSession.Done, loadTimeout)
        tryCompare(editor, "busy", false, loadTimeout)
        // The lists make their first rows over a few frames.
        tryVerify(() => (list.count === 0 || view.orderBox.filled)
                  && (view.availableList.count === 0 || view.availableArea.box.filled), loadTimeout)
        verify(Frames.waitForFrame(view))
    }

    // Shows the device screen of the device at `path` alone on the stack, without waiting for
    // what it shows: a device that cannot be read never gets an editor.
    function showDevice(path) {
        tryCompare(stack, "busy", false)
        view = null
        editor = null
        list = null
        stack.clear(StackView.Immediate)
        device = path
        page = stack.push(pageComponent, { devicePath: path, deviceName: "GLIMMERCUBE" },
                          StackView.Immediate)
    }

    // The view's dialog `name` ("editDialog", "removeDialog"...) once it has opened; the view
    // makes each dialog the first time it is asked for.
    function openedDialog(name) {
        const dialogs = view.dialogs
        tryVerify(() => !!dialogs[name] && dialogs[name].opened, loadTimeout, name + " opens")
        return dialogs[name]
    }

    // Whether the view's dialog `name` shows; one never asked for shows nothing.
    function dialogShown(name) {
        return !!view.dialogs[name] && view.dialogs[name].visible
    }

    // The item of order row `i` showing the working order's entry there; a long order scrolls
    // inside its box, so the row is brought into view first.
    function rowItem(i) {
        if (!list.itemAtIndex(i)) {
            list.positionViewAtIndex(i, ListView.Contain)
            list.forceLayout()
        }
        return findChild(list, "wrap_" + editor.order.workingOrder[i] + "_" + i)
    }

    // The rows drawn as changed. The list lays out model changes once per frame, so the rows
    // are read as laid out.
    function changedRows() {
        list.forceLayout()
        const rows = []
        for (let i = 0; i < list.count; ++i) {
            const item = list.itemAtIndex(i)
            if (item && item.changed)
                rows.push(i)
        }
        return rows
    }

    // Pictures show the rows at rest.
    function beforeShot() {
        if (view)
            settle()
    }

    // Waits until no row is moving into place and the screen shows the result.
    function settle() {
        tryCompare(view.orderBox, "settling", false, loadTimeout)
        verify(Frames.waitForFrame(view))
    }

    Component {
        id: pageComponent
        DeviceDetailPage {}
    }
}
