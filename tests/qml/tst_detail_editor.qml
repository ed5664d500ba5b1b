import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest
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

    EditorTestCase {
        id: test
        stack: stack
        host: host
        name: "DetailEditor"

        function card(i) { return findChild(rowItem(i), "card") }
        // The available card of `file`, once the list has made its delegate.
        function availableCard(file) {
            tryVerify(() => findChild(view.availableList, "available_" + file) !== null, 5000,
                      "the available card of " + file)
            return findChild(view.availableList, "available_" + file)
        }
        function centreOf(item, fx, fy) {
            return item.mapToItem(root, item.width * (fx === undefined ? 0.5 : fx),
                                  item.height * (fy === undefined ? 0.5 : fy))
        }
        function showcardOrder() {
            return TestDevices.readJson(device + "/showcard.json").order
        }

        // Presses at `start`, moves in small steps to `target` (points in root) and releases;
        // `beforeRelease` runs with the pointer at the target and may answer where it moved the
        // pointer since.
        function dragFromTo(start, target, beforeRelease) {
            mousePress(root, start.x, start.y)
            const steps = 10
            for (let s = 1; s <= steps; ++s)
                mouseMove(root, start.x + (target.x - start.x) * s / steps,
                          start.y + (target.y - start.y) * s / steps)
            const end = (beforeRelease ? beforeRelease() : undefined) || target
            mouseRelease(root, end.x, end.y)
        }

        // Where the middle of row `from`'s card is let go for it to go before row `boundary`
        // (0..count): the middle of the place it then takes, which the rows open for it.
        function landingPoint(from, boundary) {
            const list = view.orderList
            const dragged = rowItem(from)
            const gap = dragged.card.y + dragged.card.height
            const last = rowItem(editor.order.rowCount - 1)
            // The top of the row's new place: the top of row `boundary`, less the gap when the
            // rows above it move up into the dragged row's old place.
            const below = boundary < editor.order.rowCount ? rowItem(boundary).y
                                                     : last.y + last.card.y + last.card.height
            const top = boundary > from ? below - gap : below
            return list.contentItem.mapToItem(root, list.width / 2,
                                              top + dragged.card.y + dragged.card.height / 2)
        }

        // Drags row `from` by `part` ("card" by default) to go before row `boundary`.
        function dragRowTo(from, boundary, part) {
            settle()
            const pressed = part === undefined || part === "card" ? card(from)
                                                                : findChild(card(from), part)
            const start = centreOf(pressed)
            const grab = pressed.mapToItem(card(from), pressed.width / 2, pressed.height / 2)
            const target = landingPoint(from, boundary)
            // Keep the press's place within the card, so the card's middle lands on the target.
            target.y += grab.y - card(from).height / 2
            target.x = start.x
            dragFromTo(start, target, () => {
                verify(view.orderBox.reordering)
                compare(view.orderBox.reorderTarget, boundary === from || boundary === from + 1
                                                     ? -1 : boundary)
            })
            settle()
        }

        // The moved copy of `order`, as the list reports a move: before position `boundary`.
        function moved(order, from, boundary) {
            const result = order.slice()
            const [row] = result.splice(from, 1)
            result.splice(boundary > from ? boundary - 1 : boundary, 0, row)
            return result
        }

        // Drags the available card of `file` to `target` (a point in root) and drops it there.
        function dragScene(file, target, beforeRelease) {
            settle()
            const source = availableCard(file)
            verify(source, file)
            dragFromTo(centreOf(source), target, () => beforeRelease ? beforeRelease(source) : undefined)
        }

        function test_loadsRowsWithExtras() {
            compare(editor.order.workingOrder, loadedOrder)
            compare(editor.order.hasChanges, false)
            verify(!findChild(view, "changeActions").visible)
            // Labels come from one scan: the text of text animations, else the name.
            tryCompare(findChild(rowItem(0), "label"), "text", "Hi from the shop window!")
            compare(findChild(rowItem(2), "label").text, "Campfire")
            verify(findChild(rowItem(0), "pencil").visible)
            verify(!findChild(rowItem(2), "pencil").visible)
            compare(findChild(rowItem(2), "kindIcon").name, "movie")
            compare(view.availableList.count, 8)
            const notes = availableCard("notes.txt")
            compare(findChild(notes, "title").text, "notes.txt")
            verify(findChild(notes, "filmIcon").visible)
        }

        function test_reorderDrag_data() {
            return [
                { tag: "first below second", from: 0, boundary: 2, changed: [0, 1] },
                { tag: "third to top", from: 2, boundary: 0, changed: [0, 1, 2] },
                { tag: "last to second", from: 5, boundary: 1, changed: [1, 2, 3, 4, 5] },
                { tag: "second to the end", from: 1, boundary: 6, changed: [1, 2, 3, 4, 5] },
            ]
        }

        function test_reorderDrag(data) {
            const expected = moved(loadedOrder, data.from, data.boundary)
            dragRowTo(data.from, data.boundary)
            compare(editor.order.workingOrder, expected)
            compare(changedRows(), data.changed)
            verify(findChild(view, "changeActions").visible)
            // Nothing stays lifted, faded or lit once the row is in place.
            verify(!findChild(view, "liftedRow").visible)
            compare(view.orderBox.reorderFrom, -1)
            for (let i = 0; i < editor.order.rowCount; ++i)
                compare(rowItem(i).opacity, 1)

            // Dragging the row back restores the saved order and clears every mark.
            const now = expected.indexOf(loadedOrder[data.from])
            dragRowTo(now, data.from > now ? data.from + 1 : data.from)
            compare(editor.order.workingOrder, loadedOrder)
            compare(changedRows(), [])
            compare(editor.order.hasChanges, false)
        }

        function test_dragStartsAnywhereOnTheRow_data() {
            return [
                { tag: "badge", part: "badge" },
                { tag: "pencil", part: "pencil" },
                { tag: "label", part: "label" },
                { tag: "handle", part: "handle" },
            ]
        }

        function test_dragStartsAnywhereOnTheRow(data) {
            tryVerify(() => findChild(rowItem(0), "pencil").visible)
            dragRowTo(0, 3, data.part)
            compare(editor.order.workingOrder, moved(loadedOrder, 0, 3))
            // The press became a drag: the badge did not arm, the pencil opened nothing.
            compare(editor.order.pendingDeleteIndex, -1)
            tryCompare(editor, "busy", false)
            verify(!dialogShown("editDialog"))
        }

        function test_tallRowsReorder() {
            // A text with a line break makes a two-line row, taller than the others.
            const file = device + "/animations/hello.json"
            const scene = TestDevices.readJson(file)
            scene.frames[0][0][1] = "Hi from the\nshop window!"
            verify(TestDevices.writeText(file, JSON.stringify(scene, null, 2)))
            editor.session.refresh()
            tryCompare(editor, "busy", false)
            tryVerify(() => card(0).height > card(1).height)
            const tall = card(0).height

            dragRowTo(0, 3)
            compare(editor.order.workingOrder, moved(loadedOrder, 0, 3))
            compare(card(2).height, tall)
            // A row dragged across the tall one, up and then down past it.
            dragRowTo(3, 1)
            const across = moved(moved(loadedOrder, 0, 3), 3, 1)
            compare(editor.order.workingOrder, across)
            dragRowTo(1, 5)
            compare(editor.order.workingOrder, moved(across, 1, 5))
            // The rows lie one below the other, each as tall as its content.
            for (let i = 0; i + 1 < editor.order.rowCount; ++i)
                compare(rowItem(i + 1).y, rowItem(i).y + rowItem(i).height)
        }

        // Presses in the view outside the order box disarm, whichever control takes them; presses
        // outside the view (its page's title bar and scroll bar) leave the badge armed.
        function test_pressesDisarmOnlyInTheViewOutsideTheBox_data() {
            const click = item => () => mouseClick(item())
            // A point of the view that no control covers: the gap above the available title, at
            // the view's right end.
            const emptyPart = () => {
                const title = findChild(view, "availableTitle")
                const at = title.mapToItem(root, 0, -Theme.sectionSpacing / 2)
                const right = view.mapToItem(root, view.width - 2, 0)
                mouseClick(root, right.x, at.y)
            }
            return [
                { tag: "save", press: click(() => findChild(view, "saveButton")), disarms: true },
                { tag: "reset", press: click(() => findChild(view, "resetButton")), disarms: true },
                { tag: "undo", press: click(() => findChild(view, "undoButton")), disarms: true },
                { tag: "root path", press: click(() => findChild(view, "rootPath")), disarms: true },
                { tag: "available title", press: click(() => findChild(view, "availableTitle")), disarms: true },
                { tag: "empty part of the view", press: emptyPart, disarms: true },
                { tag: "available card", press: click(() => findChild(view.availableList, "available_fire.json")), disarms: true },
                { tag: "disk usage card", press: click(() => findChild(view, "diskUsageBar")), disarms: true },
                { tag: "disk usage bar's track", press: click(() => findChild(view, "usageTrack")), disarms: true },
                { tag: "page title", press: click(() => findChild(page, "titleLabel")), disarms: false },
                { tag: "page scroll bar", press: click(() => findChild(page, "bodyScroller").ScrollBar.vertical), disarms: false },
            ]
        }

        function test_pressesDisarmOnlyInTheViewOutsideTheBox(data) {
            editor.order.onReorder(0, 2)
            settle()
            mouseClick(findChild(rowItem(3), "badge"))
            compare(editor.order.pendingDeleteIndex, 3)
            data.press()
            compare(editor.order.pendingDeleteIndex, data.disarms ? -1 : 3)
            tryCompare(editor, "busy", false)
            tryVerify(() => !dialogShown("saveDialog"))
            // The next tap on that badge arms it again instead of deleting the row, or deletes it
            // when it stayed armed.
            settle()
            const rows = editor.order.rowCount
            mouseClick(findChild(rowItem(3), "badge"))
            compare(editor.order.pendingDeleteIndex, data.disarms ? 3 : -1)
            compare(editor.order.rowCount, data.disarms ? rows : rows - 1)
        }

        function test_sceneDrops_data() {
            // clock.json's packaged copy is named "Clock Face", the device's copy "  Desk Clock ": the
            // row shows the device's name, as the order list does once the drop is saved.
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
            compare(editor.order.pendingDeleteIndex, 3)
            const expected = loadedOrder.slice()
            expected.splice(data.index, data.replaces ? 1 : 0, "  Desk Clock ")

            settle()
            dragScene("clock.json", data.target(), source => {
                compare(source.opacity, 0.5, "the dragged card stays in place, faded")
                verify(page.dragPreview.visible)
                compare(page.dragPreview.sceneFile, "clock.json")
                // The pill names the packaged scene, not the device's card.
                compare(findChild(page.dragPreview, "previewLabel").text, "Clock Face")
            })
            tryCompare(editor, "busy", false)
            compare(editor.order.workingOrder, expected, "the order after the drop")
            compare(changedRows().length, expected.length, "every row is marked")
            compare(editor.order.pendingDeleteIndex, -1, "the drop disarmed the badge")
            compare(editor.order.dropTargetIndex, -1, "no slot stays lit")
            verify(!page.dragPreview.visible)
            for (let i = 0; i < editor.order.rowCount; ++i)
                verify(!findChild(rowItem(i), "slotLine").visible, "slot " + i + " stays lit")
        }

        // Escape mid-drag ends it as if it had never started: nothing moves or drops, nothing
        // stays lifted or lit, and letting go afterwards does nothing either.
        function test_escapeCancelsDrags() {
            settle()
            dragFromTo(centreOf(card(0)), landingPoint(0, 3), () => {
                verify(view.orderBox.reordering)
                keyClick(Qt.Key_Escape)
                verify(!view.orderBox.reordering)
            })
            settle()
            compare(editor.order.workingOrder, loadedOrder)
            compare(editor.order.hasChanges, false)
            compare(view.orderBox.reorderTarget, -1)

            dragScene("clock.json", centreOf(findChild(rowItem(2), "slot_2")), () => {
                compare(editor.order.dropTargetIndex, 2)
                keyClick(Qt.Key_Escape)
                verify(!page.dragPreview.visible)
            })
            tryCompare(editor, "busy", false)
            compare(editor.order.workingOrder, loadedOrder)
            compare(editor.order.hasChanges, false)
            compare(editor.order.dropTargetIndex, -1)
            for (let i = 0; i < editor.order.rowCount; ++i)
                verify(!findChild(rowItem(i), "slotLine").visible, "slot " + i + " stays lit")
            compare(availableCard("clock.json").opacity, 1)
        }

        // A window made narrower mid-drag narrows the lifted row with the list, and the drop
        // still lands where the pointer is.
        function test_resizeMidDragKeepsTheLiftedRowOnTheList() {
            const lifted = findChild(view, "liftedRow")
            const list = view.orderList
            const wide = root.width
            dragFromTo(centreOf(card(0)), landingPoint(0, 3), () => {
                verify(lifted.visible)
                compare(lifted.width, list.width)
                root.width = wide - 200
                tryVerify(() => list.width < wide - 150)
                compare(lifted.width, list.width)
                compare(lifted.mapToItem(null, 0, 0).x, list.mapToItem(null, 0, 0).x)
                // The rows reflow to the new width: aim at the landing point they give now.
                const target = landingPoint(0, 3)
                mouseMove(root, target.x, target.y)
                compare(view.orderBox.reorderTarget, 3)
                return target
            })
            root.width = wide
            settle()
            compare(editor.order.workingOrder, moved(loadedOrder, 0, 3))
        }

        // The chip with Save and Reset sits in the header row: its coming pushes no row down.
        function test_noJumpWhenTheChipAppears() {
            settle()
            const top = () => list.mapToItem(root, 0, 0).y
            const rowTops = () => {
                const tops = []
                for (let i = 0; i < editor.order.rowCount; ++i)
                    tops.push(Math.round(rowItem(i).mapToItem(root, 0, 0).y))
                return tops
            }
            const listTop = top()
            const before = rowTops()
            verify(!findChild(view, "changeActions").visible)
            editor.order.onReorder(0, 2)
            tryVerify(() => findChild(view, "changeActions").visible)
            settle()
            compare(top(), listTop)
            // The moved rows glide into place; then every row is where it was.
            tryVerify(() => JSON.stringify(rowTops()) === JSON.stringify(before), 5000,
                      "the rows are back where they were: " + JSON.stringify(before))
        }

        function test_hoverLightsSlotThenRow() {
            const slot = findChild(rowItem(2), "slot_2")
            dragScene("clock.json", centreOf(slot), () => {
                compare(editor.order.dropTargetIndex, 2)
                verify(findChild(slot, "slotLine").visible)
                // Moving on to the row turns the line off and the row's border green.
                const onRow = centreOf(card(2))
                mouseMove(root, onRow.x, onRow.y)
                compare(editor.order.dropTargetIndex, -1)
                verify(!findChild(slot, "slotLine").visible)
                verify(rowItem(2).sceneHovered)
                compare(card(2).border.color, Qt.color("#4CAF50"))
                // Off the list nothing is lit, and a release there changes nothing.
                const outside = centreOf(findChild(view, "rootPath"))
                mouseMove(root, outside.x, outside.y)
                verify(!rowItem(2).sceneHovered)
                return outside
            })
            tryCompare(editor, "busy", false)
            compare(editor.order.workingOrder, loadedOrder)
            compare(editor.order.hasChanges, false)
        }

        // What a release would do shows before it: a line above the entry, one below it, or a
        // tint on the row it would replace; the green border of the hovered row stays.
        function test_dropCuesShowTheEffect_data() {
            return [
                { tag: "top quarter", fy: 0.1, before: true, after: false, replace: false },
                { tag: "middle", fy: 0.5, before: false, after: false, replace: true },
                { tag: "bottom quarter", fy: 0.9, before: false, after: true, replace: false },
            ]
        }

        function test_dropCuesShowTheEffect(data) {
            const cues = i => ({ before: findChild(rowItem(i), "cueBefore").visible,
                                 after: findChild(rowItem(i), "cueAfter").visible,
                                 replace: findChild(card(i), "replaceCue").visible })
            const none = { before: false, after: false, replace: false }
            dragScene("clock.json", centreOf(card(2), 0.5, data.fy), () => {
                compare(card(2).border.color, Qt.color("#4CAF50"))
                compare(cues(2), { before: data.before, after: data.after, replace: data.replace })
                compare(cues(1), none)
                compare(cues(3), none)
                verify(!findChild(rowItem(2), "slotLine").visible, "the slot itself is not lit")
                // Off the list no cue stays.
                const outside = centreOf(findChild(view, "rootPath"))
                mouseMove(root, outside.x, outside.y)
                compare(cues(2), none)
                // Back on the row the cue returns; the release drops there.
                const back = centreOf(card(2), 0.5, data.fy)
                mouseMove(root, back.x, back.y)
                compare(cues(2), { before: data.before, after: data.after, replace: data.replace })
            })
            tryCompare(editor, "busy", false)
            const expected = loadedOrder.slice()
            expected.splice(data.after ? 3 : 2, data.replace ? 1 : 0, "  Desk Clock ")
            compare(editor.order.workingOrder, expected)
            for (let i = 0; i < editor.order.rowCount; ++i)
                compare(cues(i), none, "row " + i + " keeps no cue")
        }

        function test_twoTapDeletionAndDisarming() {
            // Arming moves from one badge to another; a second tap deletes.
            mouseClick(findChild(rowItem(1), "badge"))
            compare(editor.order.pendingDeleteIndex, 1)
            verify(rowItem(1).armed)
            mouseClick(findChild(rowItem(3), "badge"))
            compare(editor.order.pendingDeleteIndex, 3)
            verify(!rowItem(1).armed)
            mouseClick(findChild(rowItem(3), "badge"))
            compare(editor.order.workingOrder, ["Hello", "News Ticker", "Campfire", "  Desk Clock ", "Party Lights"])
            compare(changedRows(), [0, 1, 2, 3, 4])
            compare(editor.order.pendingDeleteIndex, -1)
            verify(findChild(view, "changeActions").visible)

            // Taps inside the order box keep the badge armed: the armed row's own card, a slot.
            mouseClick(findChild(rowItem(0), "badge"))
            mouseClick(card(0))
            compare(editor.order.pendingDeleteIndex, 0)
            mouseClick(findChild(rowItem(2), "slot_2"))
            compare(editor.order.pendingDeleteIndex, 0)
            // Another row's card disarms.
            mouseClick(card(2))
            compare(editor.order.pendingDeleteIndex, -1)

            // A tap-down outside the box disarms, also on a control.
            mouseClick(findChild(rowItem(0), "badge"))
            mouseClick(findChild(view, "rootPath"))
            compare(editor.order.pendingDeleteIndex, -1)
            mouseClick(findChild(rowItem(0), "badge"))
            const box = view.orderBox
            const edge = box.mapToItem(root, box.width * 0.5, box.height)
            mouseClick(root, edge.x, edge.y + 0.5)
            compare(editor.order.pendingDeleteIndex, -1)
        }

        function test_saveWritesShowcard() {
            dragRowTo(0, 2)
            mouseClick(findChild(rowItem(5), "badge"))
            mouseClick(findChild(rowItem(5), "badge"))
            tryVerify(() => editor.order.hasChanges && findChild(view, "saveButton").visible)
            verify(Frames.waitForFrame(view))
            mouseClick(findChild(view, "saveButton"))
            tryCompare(host, "text", "Scene order saved successfully!")
            compare(host.background, Qt.color("#4CAF50"))
            compare(showcardOrder(), ["ticker", "hello", "fire", "countdown", "clock"])
            compare(TestDevices.readJson(device + "/showcard.json").brightness, 80)
            compare(editor.order.hasChanges, false)
            compare(changedRows(), [])
            verify(!findChild(view, "changeActions").visible)
            tryVerify(() => !dialogShown("saveDialog"))
        }

        function test_saveFailureKeepsEdits() {
            dragRowTo(0, 2)
            tryVerify(() => editor.order.hasChanges && findChild(view, "saveButton").visible)
            verify(Frames.waitForFrame(view))
            verify(TestDevices.removeFile(device + "/showcard.json"))
            mouseClick(findChild(view, "saveButton"))
            tryCompare(host, "text", "Failed to save changes: Exception: showcard.json not found")
            tryVerify(() => !dialogShown("saveDialog"))
            verify(editor.order.hasChanges)
            compare(changedRows(), [0, 1])
            verify(!TestDevices.exists(device + "/showcard.json"))
        }

        function test_resetRestoresSavedOrder() {
            dragRowTo(0, 3)
            mouseClick(findChild(rowItem(0), "badge"))
            mouseClick(findChild(rowItem(0), "badge"))
            mouseClick(findChild(view, "resetButton"))
            compare(editor.order.workingOrder, loadedOrder)
            compare(changedRows(), [])
            verify(!findChild(view, "changeActions").visible)
            compare(showcardOrder(), ["hello", "ticker", "fire", "countdown", "clock", "party"])
        }

        function openOrderEdit() {
            tryVerify(() => findChild(rowItem(0), "pencil").visible)
            mouseClick(findChild(rowItem(0), "pencil"))
            openedDialog("editDialog")
        }

        function test_editFromOrderRowKeepsTheUnsavedOrder() {
            dragRowTo(1, 3)
            verify(editor.order.hasChanges)
            const moved = ["Hello", "Campfire", "News Ticker", "Countdown", "  Desk Clock ",
                           "Party Lights"]
            compare(editor.order.workingOrder, moved)
            openOrderEdit()
            const dialog = view.dialogs.editDialog
            compare(dialog.nameField.text, "Hello")
            compare(dialog.textArea.text, "Hi from the shop window!")
            verify(dialog.nameField.activeFocus)
            dialog.nameField.text = "Evening"
            dialog.textArea.text = "Open late\ntonight"
            mouseClick(findChild(dialog.footer, "saveEditButton"))
            tryCompare(editor, "busy", false)
            const written = TestDevices.readJson(device + "/animations/hello.json")
            compare(written.name, "Evening")
            compare(written.frames[0][0][1], "Open late\ntonight")
            // The rows are relabelled and the renamed scene keeps its place; the unsaved reorder,
            // its marks and its undo stay.
            tryCompare(findChild(rowItem(0), "label"), "text", "Open late\ntonight")
            moved[0] = "Evening"
            tryCompare(editor.order, "workingOrder", moved)
            verify(editor.order.hasChanges)
            compare(changedRows(), [1, 2])
            verify(editor.order.canUndo)
            // The card shows each of its two lines on one line.
            tryVerify(() => {
                const card = findChild(view.availableList, "available_hello.json")
                return card !== null && findChild(card, "title").text === "Open late tonight"
            }, 5000, "the refreshed card shows the new text on one line")

            // Save writes the reorder next to the edit: both changes are on the device.
            tryCompare(dialog, "visible", false)
            mouseClick(findChild(view, "saveButton"))
            // The save's message waits its turn behind the edit's, which stays for its Undo.
            tryCompare(host, "text", "Scene order saved successfully!",
                       Notifications.actionDurationMs + 2000)
            compare(showcardOrder(), ["hello", "fire", "ticker", "countdown", "clock", "party"])
            compare(TestDevices.readJson(device + "/animations/hello.json").name, "Evening")
            compare(editor.order.hasChanges, false)
        }

        // Two scenes of one name keep their own places: the save writes each row's entry, never
        // the first file of that name twice.
        function test_sameNameScenesReorderAndSave() {
            const path = TestDevices.demoDevice()
            const fire = TestDevices.readText(path + "/animations/fire.json")
            verify(TestDevices.writeText(path + "/animations/fire_blue.json", fire))
            verify(TestDevices.writeText(path + "/showcard.json", JSON.stringify(
                { scenes: "animations", order: ["fire", "clock", "fire_blue"], brightness: 80 })))
            openDevice(path)
            compare(editor.order.workingOrder, ["Campfire", "  Desk Clock ", "Campfire"])
            dragRowTo(0, 3)
            compare(editor.order.workingOrder, ["  Desk Clock ", "Campfire", "Campfire"])
            mouseClick(findChild(view, "saveButton"))
            tryCompare(host, "text", "Scene order saved successfully!")
            compare(showcardOrder(), ["clock", "fire_blue", "fire"])
            editor.session.refresh()
            tryCompare(editor, "busy", false)
            compare(editor.order.workingOrder, ["  Desk Clock ", "Campfire", "Campfire"])
        }

        // The device names clock.json "  Desk Clock ", its packaged copy "Clock Face": the drop
        // writes the file's identifier, and the row is still there after the save and a reload.
        function test_dragDeskClockInAndSave() {
            dragScene("clock.json", centreOf(findChild(rowItem(5), "endSlot")))
            tryCompare(editor, "busy", false)
            const expected = loadedOrder.concat(["  Desk Clock "])
            compare(editor.order.workingOrder, expected)
            mouseClick(findChild(view, "saveButton"))
            tryCompare(host, "text", "Scene order saved successfully!")
            compare(showcardOrder(), ["hello", "ticker", "fire", "countdown", "clock", "party",
                                      "clock"])
            editor.session.refresh()
            tryCompare(editor, "busy", false)
            compare(editor.order.workingOrder, expected)
        }

        // The packaged hello.json says "Hello!"; the edit writes the device's file, and starts
        // from what that file says, so a new name alone keeps the device's text.
        function test_editFromAvailableStartsFromTheDevicesFile() {
            const card = availableCard("hello.json")
            tryVerify(() => findChild(card, "editMark").visible)
            mouseClick(findChild(card, "editMark"))
            openedDialog("editDialog")
            const dialog = view.dialogs.editDialog
            compare(dialog.nameField.text, "Hello")
            compare(dialog.textArea.text, "Hi from the shop window!")
            keySequence("Ctrl+A")
            for (const character of "  Greeting  ")
                keyClick(character)
            mouseClick(findChild(dialog.footer, "saveEditButton"))
            tryCompare(editor, "busy", false)
            const written = TestDevices.readJson(device + "/animations/hello.json")
            compare(written.name, "Greeting")
            compare(written.frames[0][0][1], "Hi from the shop window!")
            compare(editor.order.workingOrder[0], "Greeting")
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
            dragRowTo(2, 4)
            const edited = editor.order.workingOrder
            openOrderEdit()
            data.close(view.dialogs.editDialog)
            tryCompare(view.dialogs.editDialog, "visible", false)
            tryCompare(editor, "busy", false)
            compare(TestDevices.readText(device + "/animations/hello.json"), before)
            compare(editor.order.workingOrder, edited)
            verify(editor.order.hasChanges)
        }
    }
}
