import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest
import GlimmerCubeTestDevices

// Leaving the detail page with unsaved edits asks first; without edits it just leaves.
Item {
    id: root
    width: 1000
    height: 900

    StackView {
        id: stack
        anchors.fill: parent
    }

    SnackbarHost {
        id: host
    }

    Component {
        id: homeComponent
        Item {}
    }

    Component {
        id: pageComponent
        DeviceDetailPage {}
    }

    Component {
        id: mainComponent
        Main {}
    }

    TestCase {
        name: "LeavePrompt"
        when: windowShown

        property string device
        property var page
        property var editor

        readonly property var loadedIds: ["hello", "ticker", "fire", "countdown", "clock", "party"]
        readonly property var editedIds: ["ticker", "hello", "fire", "countdown", "clock", "party"]

        function openPage(inStack) {
            device = TestDevices.demoDevice()
            page = inStack.push(pageComponent, { devicePath: device, deviceName: "GLIMMERCUBE" },
                                StackView.Immediate)
            tryVerify(() => page.detailView !== null)
            editor = page.detailView.editor
            tryCompare(editor.session, "orderStatus", DeviceSession.Done)
            tryCompare(editor, "busy", false)
            verify(Frames.waitForFrame(page))
        }

        function init() {
            tryCompare(stack, "busy", false)
            stack.clear(StackView.Immediate)
            stack.push(homeComponent, {}, StackView.Immediate)
            openPage(stack)
        }

        function cleanup() {
            while (host.showing) {
                const shown = host.current
                host.hideCurrent()
                tryVerify(() => host.current !== shown)
            }
        }

        function showcardIds() {
            return TestDevices.readJson(device + "/showcard.json").order
        }

        function test_backWithoutChangesLeavesAtOnce() {
            // An edit taken back by hand leaves nothing unsaved.
            editor.order.onReorder(0, 2)
            editor.order.onReorder(1, 0)
            compare(editor.order.hasChanges, false)
            mouseClick(findChild(page, "backButton"))
            compare(stack.depth, 1)
        }

        function test_backWithChangesAsks_data() {
            return [
                { tag: "cancel", choose: d => mouseClick(findChild(d.footer, "discardCancel")),
                  depth: 2, kept: true, written: loadedIds },
                { tag: "escape", choose: d => keyClick(Qt.Key_Escape),
                  depth: 2, kept: true, written: loadedIds },
                { tag: "discard", choose: d => mouseClick(findChild(d.footer, "discardDiscard")),
                  depth: 1, written: loadedIds },
                { tag: "save", choose: d => mouseClick(findChild(d.footer, "discardSave")),
                  depth: 1, written: editedIds, notice: "Scene order saved successfully!" },
                { tag: "failed save stays", removeShowcard: true,
                  choose: d => mouseClick(findChild(d.footer, "discardSave")),
                  depth: 2, kept: true,
                  notice: "Failed to save changes: Exception: showcard.json not found" },
            ]
        }

        function test_backWithChangesAsks(data) {
            editor.order.onReorder(0, 2)
            const edited = editor.order.workingOrder
            if (data.removeShowcard)
                verify(TestDevices.removeFile(device + "/showcard.json"))
            mouseClick(findChild(page, "backButton"))
            const dialog = page.leaveGuard.dialog
            tryCompare(dialog, "opened", true)
            compare(dialog.title, "Discard unsaved changes?")
            compare(stack.depth, 2)

            data.choose(dialog)
            if (data.depth === 2)
                tryCompare(dialog, "visible", false)
            if (data.notice)
                tryCompare(host, "text", data.notice)
            tryCompare(stack, "depth", data.depth)
            if (data.kept) {
                compare(editor.order.workingOrder, edited)
                verify(editor.order.hasChanges)
            }
            if (data.written)
                compare(showcardIds(), data.written)
            else
                verify(!TestDevices.exists(device + "/showcard.json"))
        }

        function test_saveAndResetNeverAsk() {
            // The question is made the first time it is asked.
            const asked = () => !!page.leaveGuard.dialog && page.leaveGuard.dialog.opened
            editor.order.onReorder(0, 2)
            mouseClick(findChild(page.detailView, "resetButton"))
            verify(!asked())
            compare(editor.order.hasChanges, false)
            editor.order.onReorder(0, 2)
            mouseClick(findChild(page.detailView, "saveButton"))
            tryCompare(host, "text", "Scene order saved successfully!")
            verify(!asked())
            compare(showcardIds(), editedIds)
        }

        function test_closingWindowAsksFirst() {
            const window = createTemporaryObject(mainComponent, null)
            verify(window)
            tryCompare(window, "visible", true)
            const mainStack = findChild(window.contentItem, "stack")
            openPage(mainStack)

            // With unsaved edits the window stays open and asks.
            editor.order.onReorder(0, 2)
            window.close()
            const dialog = page.leaveGuard.dialog
            tryCompare(dialog, "opened", true)
            verify(window.visible)
            mouseClick(findChild(dialog.footer, "discardCancel"))
            tryCompare(dialog, "visible", false)
            verify(window.visible)

            window.close()
            tryCompare(dialog, "opened", true)
            mouseClick(findChild(dialog.footer, "discardDiscard"))
            tryCompare(window, "visible", false)
            compare(showcardIds(), loadedIds)
        }
    }
}
