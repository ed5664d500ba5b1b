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

    EditorTestCase {
        name: "DetailScreens"

        // The application window the screens are shown in, and its content.
        property ApplicationWindow window
        property Item screen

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

        // Rows and the snackbar come to rest before the picture is taken.
        function beforeShot() {
            if (view)
                settle()
            tryVerify(() => host.shownFraction === 0 || host.shownFraction === 1)
        }

        function test_loaded() {
            tryCompare(findChild(rowItem(0), "label"), "text", "Hi from the shop window!")
            shoot(screen, "detail-loaded")
        }

        // The used share's figure reads at any fill: dark glyphs where it lies on the light track,
        // white ones where the fill is under it, both where the fill's edge crosses it.
        function test_usageFigureReadsOnAnyFill_data() {
            return [
                { tag: "low", fraction: 0.001, dark: true, light: false },
                { tag: "half", fraction: 0.5, dark: true, light: true },
                { tag: "full", fraction: 1, dark: false, light: true },
            ]
        }

        function test_usageFigureReadsOnAnyFill(data) {
            const bar = findChild(view.usageCard, "diskUsageBar")
            bar.fraction = data.fraction
            bar.barLabel = (data.fraction * 100).toFixed(1) + "%"
            const track = findChild(bar, "usageTrack")
            const label = findChild(track, "usageLabel")
            verify(Frames.waitForFrame(view))
            const image = grabImage(screen)
            const at = label.mapToItem(screen, 0, 0)
            const fillEnd = track.mapToItem(screen, 0, 0).x + track.width * data.fraction
            // The darkest pixel of the figure beside the fill, the lightest on it (r + g + b).
            let darkest = 3
            let lightest = 0
            for (let x = Math.floor(at.x); x < at.x + label.width; ++x) {
                for (let y = Math.floor(at.y); y < at.y + label.height; ++y) {
                    const c = image.pixel(x, y)
                    const sum = c.r + c.g + c.b
                    if (x >= fillEnd + 1)
                        darkest = Math.min(darkest, sum)
                    else if (x < fillEnd - 1)
                        lightest = Math.max(lightest, sum)
                }
            }
            // Glyphs about as dark as the figure's colour on the track, and as white on the fill.
            compare(darkest < 1.2, data.dark, "darkest " + darkest)
            compare(lightest > 2.8, data.light, "lightest " + lightest)
            if (data.tag === "half")
                shoot(screen, "detail-usage-half")
        }

        function test_unsavedChanges() {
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
            compare(editor.order.workingOrder[1], "Hello")
            mouseClick(findChild(rowItem(3), "badge"))
            compare(editor.order.pendingDeleteIndex, 3)
            verify(editor.order.hasChanges)
            shoot(screen, "detail-unsaved")
        }

        function test_dragInProgress() {
            tryVerify(() => findChild(view.availableList, "available_clock.json") !== null)
            const source = findChild(view.availableList, "available_clock.json")
            const slot = findChild(rowItem(2), "slot_2")
            const from = source.mapToItem(screen, source.width / 2, source.height / 2)
            const to = slot.mapToItem(screen, slot.width / 3, slot.height / 2)
            mousePress(screen, from.x, from.y)
            mouseMove(screen, from.x + 8, from.y - 8)
            mouseMove(screen, (from.x + to.x) / 2, (from.y + to.y) / 2)
            mouseMove(screen, to.x, to.y)
            compare(editor.order.dropTargetIndex, 2)
            shoot(screen, "detail-drag")
            // Released outside every target: nothing changes.
            mouseMove(screen, 5, 5)
            mouseRelease(screen, 5, 5)
            tryCompare(editor, "busy", false)
            verify(!editor.order.hasChanges)
        }

        function test_dropCues_data() {
            return [
                { tag: "insert before", fy: 0.1, shot: "detail-drop-before" },
                { tag: "replace", fy: 0.5, shot: "detail-drop-replace" },
                { tag: "insert after", fy: 0.9, shot: "detail-drop-after" },
            ]
        }

        // A scene held over row 3's card, in each of its three parts.
        function test_dropCues(data) {
            tryVerify(() => findChild(view.availableList, "available_clock.json") !== null)
            const source = findChild(view.availableList, "available_clock.json")
            const card = findChild(rowItem(2), "card")
            const from = source.mapToItem(screen, source.width / 2, source.height / 2)
            const to = card.mapToItem(screen, card.width / 3, card.height * data.fy)
            mousePress(screen, from.x, from.y)
            mouseMove(screen, from.x + 8, from.y - 8)
            mouseMove(screen, (from.x + to.x) / 2, (from.y + to.y) / 2)
            mouseMove(screen, to.x, to.y)
            verify(findChild(rowItem(2), "card").sceneHovered)
            shoot(screen, data.shot)
            mouseMove(screen, 5, 5)
            mouseRelease(screen, 5, 5)
            tryCompare(editor, "busy", false)
            verify(!editor.order.hasChanges)
        }

        function test_editDialog() {
            tryVerify(() => findChild(rowItem(1), "pencil").visible)
            mouseClick(findChild(rowItem(1), "pencil"))
            openedDialog("editDialog")
            shoot(screen, "detail-edit-dialog")
            mouseClick(findChild(view.dialogs.editDialog.footer, "cancelButton"))
            tryCompare(view.dialogs.editDialog, "visible", false)
        }

        function test_discardPrompt() {
            editor.order.onReorder(0, 2)
            mouseClick(findChild(page, "backButton"))
            const dialog = page.leaveGuard.dialog
            tryCompare(dialog, "opened", true)
            shoot(screen, "detail-discard-prompt")
            mouseClick(findChild(dialog.footer, "discardCancel"))
            tryCompare(dialog, "visible", false)
            compare(stack.depth, 1)
        }

        function test_saveConflictAsked() {
            editor.order.onReorder(0, 2)
            // Another program writes the order meanwhile; Reload shows what it wrote.
            verify(TestDevices.writeText(device + "/showcard.json",
                                         '{"scenes": "animations", "order": ["party", "hello"]}'))
            mouseClick(findChild(view, "saveButton"))
            const dialog = openedDialog("conflictDialog")
            shoot(screen, "detail-save-conflict")
            mouseClick(findChild(dialog.footer, "conflictReload"))
            tryCompare(dialog, "visible", false)
            tryCompare(editor.order, "workingOrder", ["Party Lights", "Hello"])
            verify(!editor.order.hasChanges)
        }

        function test_errorPanel() {
            const device = TestDevices.deeplyNestedDevice()
            verify(TestDevices.limitOpenFiles(true))
            showDevice(device)
            tryCompare(page.controller, "status", DeviceDetailController.Failed)
            verify(TestDevices.limitOpenFiles(false))
            shoot(screen, "detail-error")
        }
    }
}
