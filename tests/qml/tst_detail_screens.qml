import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest
import GlimmerCubeTestDevices

// The detail screen in its main states, drawn as a user sees it: in the application's own window,
// with its fonts and colours. With GLIMMERCUBE_SCREENSHOT_DIR set, each state is also saved as
// detail-<state>.png there.
Item {
    id: root
    width: 200
    height: 100

    Component {
        id: windowComponent
        Main {
            width: 1000
            height: 1000
        }
    }

    Component {
        id: pageComponent
        DeviceDetailPage {}
    }

    TestCase {
        name: "DetailScreens"
        when: windowShown

        property var page
        property var view
        // The application window the screens are shown in, its content, stack and notifications.
        property ApplicationWindow window
        property Item screen
        property StackView stack
        property SnackbarHost host

        function initTestCase() {
            window = windowComponent.createObject(null)
            tryCompare(window, "visible", true)
            // The window's root item: it holds the page and the popups above it.
            let top = window.contentItem
            while (top.parent)
                top = top.parent
            screen = top
            stack = findChild(screen, "stack")
            host = findChild(screen, "snackbarHost")
            verify(stack && host)
        }

        function cleanupTestCase() {
            window.destroy()
        }

        function open(path) {
            tryCompare(stack, "busy", false)
            view = null
            stack.clear(StackView.Immediate)
            page = stack.push(pageComponent, { devicePath: path, deviceName: "GLIMMERCUBE" },
                              StackView.Immediate)
        }

        function openEditor() {
            open(TestDevices.demoDevice())
            tryVerify(() => page.detailView !== null)
            view = page.detailView
            tryCompare(view.editor, "orderStatus", SceneOrderEditor.Done)
            tryCompare(view.editor, "busy", false)
            verify(Frames.waitForFrame(view))
        }

        function shoot(state) {
            // Rows and the snackbar come to rest before the picture is taken.
            if (view)
                tryCompare(view.orderBox, "settling", false)
            tryVerify(() => host.shownFraction === 0 || host.shownFraction === 1)
            verify(Frames.waitForFrame(screen))
            const image = grabImage(screen)
            verify(image.width > 0)
            const dir = TestDevices.screenshotDir()
            if (dir.length > 0) {
                const file = dir + "/detail-" + state + ".png"
                image.save(file)
                verify(TestDevices.exists(file), file)
            }
        }

        function rowItem(i) {
            return findChild(view.orderList, "wrap_" + view.editor.workingOrder[i] + "_" + i)
        }

        function test_loaded() {
            openEditor()
            tryCompare(findChild(rowItem(0), "label"), "text", "Hi from the shop window!")
            shoot("loaded")
        }

        function test_unsavedChanges() {
            openEditor()
            // Row 1 dragged onto row 2's place: row 2 steps up into the gap it left.
            const card = findChild(rowItem(0), "card")
            const start = card.mapToItem(screen, card.width / 2, card.height / 2)
            const below = findChild(rowItem(1), "card")
            const end = below.mapToItem(screen, below.width / 2, below.height / 2)
            mousePress(screen, start.x, start.y)
            for (let s = 1; s <= 8; ++s)
                mouseMove(screen, start.x, start.y + (end.y - start.y) * s / 8)
            mouseRelease(screen, end.x, end.y)
            tryCompare(view.orderBox, "settling", false)
            compare(view.editor.workingOrder[1], "Hello")
            mouseClick(findChild(rowItem(3), "badge"))
            compare(view.editor.pendingDeleteIndex, 3)
            verify(view.editor.hasChanges)
            shoot("unsaved")
        }

        function test_dragInProgress() {
            openEditor()
            tryVerify(() => findChild(view.availableList, "available_clock.json") !== null)
            const source = findChild(view.availableList, "available_clock.json")
            const slot = findChild(rowItem(2), "slot_2")
            const from = source.mapToItem(screen, source.width / 2, source.height / 2)
            const to = slot.mapToItem(screen, slot.width / 3, slot.height / 2)
            mousePress(screen, from.x, from.y)
            mouseMove(screen, from.x + 8, from.y - 8)
            mouseMove(screen, (from.x + to.x) / 2, (from.y + to.y) / 2)
            mouseMove(screen, to.x, to.y)
            compare(view.editor.dropTargetIndex, 2)
            shoot("drag")
            // Released outside every target: nothing changes.
            mouseMove(screen, 5, 5)
            mouseRelease(screen, 5, 5)
            tryCompare(view.editor, "busy", false)
            verify(!view.editor.hasChanges)
        }

        function test_editDialog() {
            openEditor()
            tryVerify(() => findChild(rowItem(1), "pencil").visible)
            mouseClick(findChild(rowItem(1), "pencil"))
            tryCompare(view.editDialog, "opened", true)
            shoot("edit-dialog")
            mouseClick(findChild(view.editDialog.footer, "cancelButton"))
            tryCompare(view.editDialog, "visible", false)
        }

        function test_discardPrompt() {
            openEditor()
            view.editor.onReorder(0, 2)
            const dialog = page.leaveGuard.dialog
            mouseClick(findChild(page, "backButton"))
            tryCompare(dialog, "opened", true)
            shoot("discard-prompt")
            mouseClick(findChild(dialog.footer, "discardCancel"))
            tryCompare(dialog, "visible", false)
            compare(stack.depth, 1)
        }

        function test_errorPanel() {
            const device = TestDevices.deeplyNestedDevice()
            verify(TestDevices.limitOpenFiles(true))
            open(device)
            tryCompare(page.controller, "status", DeviceDetailController.Failed)
            verify(TestDevices.limitOpenFiles(false))
            shoot("error")
        }
    }
}
