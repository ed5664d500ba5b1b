import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTestDevices

// The scene order editor on a real copy of the demo device, driven with the mouse.
Item {
    id: root
    width: 1000
    height: 1100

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
        id: test
        name: "DetailEditor"
        when: windowShown

        property string device
        property var page
        property var view
        property var editor

        readonly property var loadedOrder: ["Hello", "News Ticker", "Campfire", "Countdown",
                                            "  Desk Clock ", "Party Lights"]

        function init() {
            tryCompare(stack, "busy", false)
            stack.clear(StackView.Immediate)
            device = TestDevices.demoDevice()
            page = stack.push(pageComponent, { devicePath: device, deviceName: "GLIMMERCUBE" },
                              StackView.Immediate)
            tryVerify(() => page.detailView !== null)
            view = page.detailView
            editor = view.editor
            tryCompare(editor, "orderStatus", SceneOrderEditor.Done)
            tryCompare(editor, "busy", false)
            waitForRendering(view)
        }

        function cleanup() {
            while (host.showing || host.pendingCount > 0) {
                host.hideCurrent()
                wait(300)
            }
            // Let the snackbar's exit finish before the next test presses anything.
            tryCompare(host, "shownFraction", 0)
        }

        function rowItem(i) {
            // A long order scrolls inside its box; bring the row into view so it exists.
            if (!view.orderList.itemAtIndex(i)) {
                view.orderList.positionViewAtIndex(i, ListView.Contain)
                view.orderList.forceLayout()
            }
            return findChild(view.orderList, "wrap_" + editor.workingOrder[i] + "_" + i)
        }
        function card(i) { return findChild(rowItem(i), "card") }
        function centreOf(item, fx, fy) {
            return item.mapToItem(root, item.width * (fx === undefined ? 0.5 : fx),
                                  item.height * (fy === undefined ? 0.5 : fy))
        }
        function changedRows() {
            const rows = []
            for (let i = 0; i < editor.rowCount; ++i) {
                if (rowItem(i).changed)
                    rows.push(i)
            }
            return rows
        }
        function showcardOrder() {
            return TestDevices.readJson(device + "/showcard.json").order
        }

        // Presses on row `from`, moves in small steps by `dy` and releases.
        function dragRow(from, dy) {
            // The change actions appear above the list after an edit; press where the row is now.
            waitForRendering(view)
            const start = centreOf(card(from), 0.3)
            mousePress(root, start.x, start.y)
            const steps = 8
            for (let s = 1; s <= steps; ++s) {
                mouseMove(root, start.x, start.y + dy * s / steps)
                wait(10)
            }
            mouseRelease(root, start.x, start.y + dy)
            waitForRendering(view)
        }

        // Drags the available card of `file` to `target` (a point in root) and drops it there.
        function dragScene(file, target, beforeRelease) {
            waitForRendering(view)
            const source = findChild(view.availableList, "available_" + file)
            verify(source, file)
            const start = centreOf(source)
            mousePress(root, start.x, start.y)
            mouseMove(root, start.x + 8, start.y + 8)
            wait(20)
            mouseMove(root, (start.x + target.x) / 2, (start.y + target.y) / 2)
            wait(20)
            mouseMove(root, target.x, target.y)
            wait(50)
            if (beforeRelease)
                beforeRelease(source)
            mouseRelease(root, target.x, target.y)
        }

        function test_loadsRowsWithExtras() {
            compare(editor.workingOrder, loadedOrder)
            compare(editor.hasChanges, false)
            verify(!findChild(view, "changeActions").visible)
            // Labels come from one scan: the text of text animations, else the name.
            tryCompare(findChild(rowItem(0), "label"), "text", "Hi from the shop window!")
            compare(findChild(rowItem(2), "label").text, "Campfire")
            verify(findChild(rowItem(0), "pencil").visible)
            verify(!findChild(rowItem(2), "pencil").visible)
            compare(findChild(rowItem(2), "kindIcon").name, "movie")
            compare(view.availableList.count, 8)
            const notes = findChild(view.availableList, "available_notes.txt")
            compare(findChild(notes, "title").text, "notes.txt")
            verify(findChild(notes, "filmIcon").visible)
        }

        function test_reorderDrag_data() {
            return [
                { tag: "first below second", from: 0, rows: 1,
                  order: ["News Ticker", "Hello", "Campfire", "Countdown", "  Desk Clock ", "Party Lights"],
                  changed: [0, 1] },
                { tag: "third to top", from: 2, rows: -2,
                  order: ["Campfire", "Hello", "News Ticker", "Countdown", "  Desk Clock ", "Party Lights"],
                  changed: [0, 1, 2] },
                { tag: "last to second", from: 5, rows: -4,
                  order: ["Hello", "Party Lights", "News Ticker", "Campfire", "Countdown", "  Desk Clock "],
                  changed: [1, 2, 3, 4, 5] },
            ]
        }

        function test_reorderDrag(data) {
            const pitch = view.orderList.pitch
            dragRow(data.from, data.rows * pitch)
            tryCompare(editor, "workingOrder", data.order)
            compare(changedRows(), data.changed)
            verify(findChild(view, "changeActions").visible)
            // The drawing is back in place once the model holds the new order.
            compare(view.orderList.dragFrom, -1)

            // Dragging the row back restores the saved order and clears every mark.
            const moved = data.from + data.rows
            dragRow(moved, -data.rows * pitch)
            compare(editor.workingOrder, loadedOrder)
            compare(changedRows(), [])
            compare(editor.hasChanges, false)
        }

        function test_sceneDrops_data() {
            // clock.json's packaged copy is named "Clock Face"; it enters the order under that name.
            return [
                { tag: "slot above row 2", target: () => centreOf(findChild(rowItem(2), "slot_2"), 0.5, 0.5),
                  index: 2, replaces: false },
                { tag: "top quarter of row 1", target: () => centreOf(card(1), 0.5, 0.1),
                  index: 1, replaces: false },
                { tag: "middle of row 1", target: () => centreOf(card(1), 0.5, 0.5),
                  index: 1, replaces: true },
                { tag: "bottom quarter of row 1", target: () => centreOf(card(1), 0.5, 0.9),
                  index: 2, replaces: false },
                { tag: "end slot", target: () => centreOf(findChild(rowItem(5), "endSlot")),
                  index: 6, replaces: false },
            ]
        }

        function test_sceneDrops(data) {
            mouseClick(findChild(rowItem(3), "badge"))
            compare(editor.pendingDeleteIndex, 3)
            const expected = loadedOrder.slice()
            expected.splice(data.index, data.replaces ? 1 : 0, "Clock Face")

            dragScene("clock.json", data.target(), source => {
                compare(source.opacity, 0.5)
                verify(page.dragPreview.visible)
                compare(page.dragPreview.sceneFile, "clock.json")
            })
            tryCompare(editor, "busy", false)
            compare(editor.workingOrder, expected)
            compare(changedRows().length, expected.length)
            compare(editor.pendingDeleteIndex, -1)
            compare(editor.dropTargetIndex, -1)
            verify(!page.dragPreview.visible)
            for (let i = 0; i < editor.rowCount; ++i)
                verify(!findChild(rowItem(i), "slotLine").visible, "slot " + i + " stays lit")
        }

        function test_hoverLightsSlotThenRow() {
            const slot = findChild(rowItem(2), "slot_2")
            dragScene("clock.json", centreOf(slot), () => {
                compare(editor.dropTargetIndex, 2)
                verify(findChild(slot, "slotLine").visible)
                // Moving on to the row turns the line off and the row's border green.
                const onRow = centreOf(card(2))
                mouseMove(root, onRow.x, onRow.y)
                wait(50)
                compare(editor.dropTargetIndex, -1)
                verify(!findChild(slot, "slotLine").visible)
                verify(rowItem(2).sceneHovered)
                compare(card(2).border.color, Qt.color("#4CAF50"))
                // Off the list nothing is lit, and a release there changes nothing.
                const outside = centreOf(findChild(view, "rootPath"))
                mouseMove(root, outside.x, outside.y)
                wait(50)
                verify(!rowItem(2).sceneHovered)
            })
            tryCompare(editor, "busy", false)
            compare(editor.workingOrder, loadedOrder)
            compare(editor.hasChanges, false)
        }

        function test_twoTapDeletionAndDisarming() {
            // Arming moves from one badge to another; a second tap deletes.
            mouseClick(findChild(rowItem(1), "badge"))
            compare(editor.pendingDeleteIndex, 1)
            verify(rowItem(1).armed)
            mouseClick(findChild(rowItem(3), "badge"))
            compare(editor.pendingDeleteIndex, 3)
            verify(!rowItem(1).armed)
            mouseClick(findChild(rowItem(3), "badge"))
            compare(editor.workingOrder, ["Hello", "News Ticker", "Campfire", "  Desk Clock ", "Party Lights"])
            compare(changedRows(), [0, 1, 2, 3, 4])
            compare(editor.pendingDeleteIndex, -1)
            verify(findChild(view, "changeActions").visible)

            // Taps inside the order box keep the badge armed: the armed row's own card, a slot.
            mouseClick(findChild(rowItem(0), "badge"))
            mouseClick(card(0))
            compare(editor.pendingDeleteIndex, 0)
            mouseClick(findChild(rowItem(2), "slot_2"))
            compare(editor.pendingDeleteIndex, 0)
            // Another row's card disarms.
            mouseClick(card(2))
            compare(editor.pendingDeleteIndex, -1)

            // A tap-down outside the box disarms, also on a control.
            mouseClick(findChild(rowItem(0), "badge"))
            mouseClick(findChild(view, "rootPath"))
            compare(editor.pendingDeleteIndex, -1)
            mouseClick(findChild(rowItem(0), "badge"))
            const box = view.orderBox
            const edge = box.mapToItem(root, box.width * 0.5, box.height)
            mouseClick(root, edge.x, edge.y + 0.5)
            compare(editor.pendingDeleteIndex, -1)
        }

        function test_saveWritesShowcard() {
            dragRow(0, view.orderList.pitch)
            mouseClick(findChild(rowItem(5), "badge"))
            mouseClick(findChild(rowItem(5), "badge"))
            tryVerify(() => editor.hasChanges && findChild(view, "saveButton").visible)
            waitForRendering(view)
            mouseClick(findChild(view, "saveButton"))
            tryCompare(host, "text", "Scene order saved successfully!")
            compare(host.background, Qt.color("#4CAF50"))
            compare(showcardOrder(), ["ticker", "hello", "fire", "countdown", "clock"])
            compare(TestDevices.readJson(device + "/showcard.json").brightness, 80)
            compare(editor.hasChanges, false)
            compare(changedRows(), [])
            verify(!findChild(view, "changeActions").visible)
            tryCompare(view.saveDialog, "visible", false)
        }

        function test_saveFailureKeepsEdits() {
            dragRow(0, view.orderList.pitch)
            tryVerify(() => editor.hasChanges && findChild(view, "saveButton").visible)
            waitForRendering(view)
            verify(TestDevices.removeFile(device + "/showcard.json"))
            mouseClick(findChild(view, "saveButton"))
            tryCompare(host, "text", "Failed to save changes: Exception: showcard.json not found")
            tryCompare(view.saveDialog, "visible", false)
            verify(editor.hasChanges)
            compare(changedRows(), [0, 1])
            verify(!TestDevices.exists(device + "/showcard.json"))
        }

        function test_resetRestoresSavedOrder() {
            dragRow(0, 2 * view.orderList.pitch)
            mouseClick(findChild(rowItem(0), "badge"))
            mouseClick(findChild(rowItem(0), "badge"))
            mouseClick(findChild(view, "resetButton"))
            compare(editor.workingOrder, loadedOrder)
            compare(changedRows(), [])
            verify(!findChild(view, "changeActions").visible)
            compare(showcardOrder(), ["hello", "ticker", "fire", "countdown", "clock", "party"])
        }

        function openOrderEdit() {
            tryVerify(() => findChild(rowItem(0), "pencil").visible)
            mouseClick(findChild(rowItem(0), "pencil"))
            tryCompare(view.editDialog, "opened", true)
        }

        function test_editFromOrderRowRewritesAndRefreshes() {
            dragRow(1, view.orderList.pitch)
            verify(editor.hasChanges)
            openOrderEdit()
            const dialog = view.editDialog
            compare(dialog.nameField.text, "Hello")
            compare(dialog.textArea.text, "Hi from the shop window!")
            verify(dialog.nameField.activeFocus)
            dialog.textArea.text = "Open late\ntonight"
            mouseClick(findChild(dialog.footer, "saveEditButton"))
            tryCompare(editor, "busy", false)
            const written = TestDevices.readJson(device + "/animations/hello.json")
            compare(written.name, "Hello")
            compare(written.frames[0][0][1], "Open late\ntonight")
            // The refresh reloaded both lists and dropped the unsaved reorder.
            compare(editor.workingOrder, loadedOrder)
            compare(editor.hasChanges, false)
            tryCompare(findChild(rowItem(0), "label"), "text", "Open late\ntonight")
            const card = findChild(view.availableList, "available_hello.json")
            compare(findChild(card, "title").text, "Open late\ntonight")
        }

        function test_editFromAvailableStartsFromPackagedCopy() {
            const card = findChild(view.availableList, "available_hello.json")
            tryVerify(() => findChild(card, "editMark").visible)
            mouseClick(findChild(card, "editMark"))
            tryCompare(view.editDialog, "opened", true)
            compare(view.editDialog.nameField.text, "Hello")
            compare(view.editDialog.textArea.text, "Hello!")
            view.editDialog.nameField.text = "  Greeting  "
            mouseClick(findChild(view.editDialog.footer, "saveEditButton"))
            tryCompare(editor, "busy", false)
            const written = TestDevices.readJson(device + "/animations/hello.json")
            compare(written.name, "Greeting")
            compare(written.frames[0][0][1], "Hello!")
            compare(editor.workingOrder[0], "Greeting")
        }

        function test_closingWithoutChangesWritesNothing_data() {
            return [
                { tag: "cancel", close: dialog => mouseClick(findChild(dialog.footer, "cancelButton")) },
                { tag: "click outside", close: dialog => mouseClick(root, 5, root.height - 5) },
                { tag: "save unchanged", close: dialog => mouseClick(findChild(dialog.footer, "saveEditButton")) },
            ]
        }

        function test_closingWithoutChangesWritesNothing(data) {
            const before = TestDevices.readText(device + "/animations/hello.json")
            dragRow(2, view.orderList.pitch)
            const edited = editor.workingOrder
            openOrderEdit()
            data.close(view.editDialog)
            tryCompare(view.editDialog, "visible", false)
            tryCompare(editor, "busy", false)
            wait(100)
            compare(TestDevices.readText(device + "/animations/hello.json"), before)
            compare(editor.workingOrder, edited)
            verify(editor.hasChanges)
        }
    }
}
