import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest
import GlimmerCubeTestDevices

// The editor at a real list length: a generated device of 200 scene files, whose order box
// shows a few rows at a time. Drags go on while the lists scroll under them, by the wheel or by
// themselves near the box's edges, and land where the screen showed they would. With
// GLIMMERCUBE_SCREENSHOT_DIR set, a drag in mid-scroll and the filtered list are saved there.
AppSurface {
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

    PerfProbe {
        id: probe
    }

    EditorTestCase {
        name: "LongOrder"
        stack: stack
        host: host
        loadTimeout: 60000

        property string longDevice
        property int loadedRows

        function initTestCase() {
            const generated = probe.generatedDevice(200)
            verify(generated.length > 0)
            // Into a directory of the suite's, whose path a screenshot run draws the same each time.
            longDevice = TestDevices.emptyDirectory() + "/GLIMMERCUBE"
            verify(TestEnvironment.moveDirectory(generated, longDevice))
        }

        function init() {
            openDevice(longDevice)
            // The order is as long as the file count less the entries that name no file.
            loadedRows = editor.order.rowCount
            verify(loadedRows > 190, "rows: " + loadedRows)
        }

        function cleanup() {
            clearNotifications()
            root.height = 1100
            // Nothing of a drag may outlive it.
            verify(!view.orderBox.reordering)
            verify(!view.dragLayer.sceneDrag.active)
            verify(!page.dragPreview.visible)
            tryCompare(view.orderBox, "settling", false)
            compare(editor.order.dropTargetIndex, -1)
        }

        // A picture is taken mid-drag, where the rows never come to rest.
        function beforeShot() {
        }

        function centreOf(item, fx, fy) {
            return item.mapToItem(root, item.width * (fx === undefined ? 0.5 : fx),
                                  item.height * (fy === undefined ? 0.5 : fy))
        }

        // Moves the pressed pointer from `from` to `to` in small steps; answers `to`.
        function glide(from, to) {
            const steps = 10
            for (let s = 1; s <= steps; ++s)
                mouseMove(root, from.x + (to.x - from.x) * s / steps,
                          from.y + (to.y - from.y) * s / steps)
            return to
        }

        // The row in the middle of the visible part of the list.
        function middleRow() {
            return list.itemAt(list.width / 2, list.contentY + list.height / 2)
        }

        // A point `inset` pixels inside the bottom edge of the box, or of the page's viewport
        // when that cuts the box off.
        function nearBottomEdge(inset) {
            const box = view.orderBox
            const flick = view.pageFlickable
            const bottom = Math.min(box.mapToItem(root, 0, box.height).y,
                                    flick.mapToItem(root, 0, flick.height).y)
            return Qt.point(centreOf(list).x, bottom - inset)
        }

        function test_wheelDuringReorderDrag() {
            const from = 1
            const name = editor.order.workingOrder[from]
            const start = centreOf(list.itemAtIndex(from).card)
            mousePress(root, start.x, start.y)
            const at = glide(start, Qt.point(start.x, start.y + 25))
            verify(view.orderBox.reordering)
            for (let notch = 0; notch < 15; ++notch)
                mouseWheel(root, at.x, at.y, 0, -120, Qt.LeftButton)
            tryCompare(list, "moving", false)
            // The dragged row's own item has scrolled away; the drag lives on in the list.
            verify(list.contentY > 300, "scrolled by " + list.contentY)
            compare(list.itemAtIndex(from), null)
            verify(view.orderBox.reordering)
            const target = view.orderBox.reorderTarget
            verify(target > from + 1, "target " + target)
            mouseRelease(root, at.x, at.y)
            verify(!view.orderBox.reordering)
            tryCompare(view.orderBox, "settling", false)
            compare(editor.order.workingOrder[target - 1], name)
            verify(!findChild(view, "liftedRow").visible)
            verify(editor.order.hasChanges)
        }

        function test_wheelDuringSceneDrag() {
            const available = view.availableList
            const source = available.itemAtIndex(0)
            const file = source.file
            const start = centreOf(source)
            mousePress(root, start.x, start.y)
            let at = glide(start, Qt.point(start.x + 10, start.y + 20))
            verify(view.dragLayer.sceneDrag.active)
            for (let notch = 0; notch < 20; ++notch)
                mouseWheel(root, at.x, at.y, 0, -120, Qt.LeftButton)
            tryCompare(available, "moving", false)
            verify(available.contentY > 300, "scrolled by " + available.contentY)
            verify(page.dragPreview.visible)

            // On to the order list: the slot above the middle row lights and takes the drop.
            const row = middleRow()
            const slot = centreOf(findChild(row, "slot_" + row.index))
            at = glide(at, slot)
            compare(editor.order.dropTargetIndex, row.index)
            const index = row.index
            mouseRelease(root, at.x, at.y)
            verify(!page.dragPreview.visible)
            compare(view.availableArea.draggedFile, "")
            tryCompare(editor, "busy", false)
            compare(editor.order.rowCount, loadedRows + 1)
            compare(editor.order.workingOrder[index], file.replace(/\.json$/, ""))
        }

        function test_autoScrollCarriesARowFar() {
            const from = 0
            const name = editor.order.workingOrder[from]
            const start = centreOf(list.itemAtIndex(from).card)
            mousePress(root, start.x, start.y)
            let at = glide(start, nearBottomEdge(6))
            // The list scrolls by itself while the row is held near the bottom edge.
            tryVerify(() => middleRow() && middleRow().index >= 150, loadTimeout, "row 150 comes into view")
            verify(view.orderBox.reordering)
            shootMoving(root, "detail-auto-scroll")
            // Away from the edge the scrolling stops; the gap shows where the row will go.
            at = glide(at, centreOf(view.orderBox, 0.5, 0.5))
            const target = view.orderBox.reorderTarget
            verify(target >= 150, "target " + target)
            const inView = item => item.y - list.contentY
            const below = list.itemAtIndex(target)
            const gapTop = inView(below) - view.orderBox.gapHeight
            const belowTop = inView(below)
            mouseRelease(root, at.x, at.y)
            tryCompare(view.orderBox, "settling", false)
            compare(editor.order.workingOrder[target - 1], name)
            compare(editor.order.workingOrder.indexOf(name), target - 1)
            // It went into the gap that was shown, and the rows around it stayed where they were.
            compare(inView(list.itemAtIndex(target - 1)), gapTop)
            compare(inView(list.itemAtIndex(target)), belowTop)
        }

        function test_autoScrollCarriesASceneFar() {
            const source = view.availableList.itemAtIndex(2)
            const file = source.file
            const start = centreOf(source)
            mousePress(root, start.x, start.y)
            let at = glide(start, Qt.point(start.x, start.y - 20))
            // Into the box, then down to its bottom edge, where the list scrolls.
            at = glide(at, centreOf(view.orderBox))
            at = glide(at, nearBottomEdge(6))
            tryVerify(() => middleRow() && middleRow().index >= 150, loadTimeout, "row 150 comes into view")
            // Onto the slot of a row far down: it lights, and the drop lands there.
            const row = middleRow()
            verify(row.index >= 150, "row " + row.index)
            at = glide(at, centreOf(findChild(row, "slot_" + row.index)))
            const index = row.index
            compare(editor.order.dropTargetIndex, index)
            verify(findChild(row, "slotLine").visible)
            mouseRelease(root, at.x, at.y)
            tryCompare(editor, "busy", false)
            compare(editor.order.rowCount, loadedRows + 1)
            compare(editor.order.workingOrder[index], file.replace(/\.json$/, ""))
        }

        function test_pageScrollsWhereTheBoxEdgeIsOutOfSight() {
            // A short window cuts the box off at the bottom of the page's viewport.
            root.height = 640
            const flick = view.pageFlickable
            flick.contentY = 0
            verify(Frames.waitForFrame(view))
            const box = view.orderBox
            const viewportBottom = () => flick.mapToItem(root, 0, flick.height).y
            verify(box.mapToItem(root, 0, box.height).y > viewportBottom())

            const start = centreOf(list.itemAtIndex(0).card)
            mousePress(root, start.x, start.y)
            let at = glide(start, Qt.point(start.x, viewportBottom() - 4))
            // The page brings the box's bottom into view, and the list scrolls on.
            tryVerify(() => box.mapToItem(root, 0, box.height).y <= viewportBottom() + 1, loadTimeout)
            tryVerify(() => list.contentY > 200, loadTimeout)
            verify(flick.contentY > 0)
            at = glide(at, centreOf(box))
            const target = box.reorderTarget
            mouseRelease(root, at.x, at.y)
            tryCompare(box, "settling", false)
            if (target >= 0)
                compare(editor.order.workingOrder.indexOf(editor.order.workingOrder[target - 1]), target - 1)
        }

        // Row numbers of three digits stay inside their badge's circle; those of one and two keep
        // the badge's type size.
        function test_threeDigitNumbersFitTheirBadge() {
            const number = row => findChild(list.itemAtIndex(row).card, "badgeNumber")
            list.positionViewAtIndex(0, ListView.Beginning)
            list.forceLayout()
            const small = number(9)
            compare(small.text, "10")
            const full = small.contentWidth
            list.positionViewAtEnd()
            list.forceLayout()
            tryVerify(() => list.itemAtIndex(list.count - 1) !== null)
            const last = number(list.count - 1)
            compare(last.text, String(list.count))
            verify(last.text.length >= 3)
            verify(last.contentWidth <= last.width, last.contentWidth + " > " + last.width)
            verify(full <= small.width)
            tryCompare(view.orderBox, "settling", false)
            verify(Frames.waitForFrame(view))
            shoot(root, "detail-three-digit-badges")
        }

        function test_scrollBarHasItsOwnLane() {
            const bar = findChild(view.orderBox, "orderScrollBar")
            verify(bar.size < 1)
            const barLeft = bar.mapToItem(root, 0, 0).x
            for (let row = 0; row < 3; ++row) {
                const handle = findChild(list.itemAtIndex(row).card, "handle")
                verify(handle.mapToItem(root, handle.width, 0).x <= barLeft,
                       "handle of row " + row + " under the scroll bar")
            }
        }

        function test_filterFindsAndDragsAScene() {
            const filter = view.availableArea.filterField
            verify(filter.visible)
            const available = view.availableList
            compare(available.count, 200)
            mouseClick(filter)
            for (const character of "MESSAGE 19")
                keyClick(character)
            compare(filter.text, "MESSAGE 19")
            // Case is ignored; only the matching cards stay.
            tryVerify(() => available.count > 0 && available.count < 10)
            available.forceLayout()
            // A text animation's card shows its text above its name.
            for (let i = 0; i < available.count; ++i) {
                const card = available.itemAtIndex(i)
                const shown = findChild(card, "title").text + " / " + findChild(card, "subtitle").text
                verify(shown.toLowerCase().indexOf("message 19") >= 0, shown)
            }
            // The pointer rests on the field, not on a card it happened to be over before.
            mouseMove(filter)
            shoot(root, "detail-filter")

            // A filtered card drags into the order like any other.
            const source = available.itemAtIndex(0)
            const file = source.file
            const slot = centreOf(findChild(list.itemAtIndex(1), "slot_1"))
            mousePress(root, centreOf(source).x, centreOf(source).y)
            const at = glide(centreOf(source), slot)
            compare(editor.order.dropTargetIndex, 1)
            mouseRelease(root, at.x, at.y)
            tryCompare(editor, "busy", false)
            // The new row shows the name the device's file gives, as the order will after a save.
            compare(file, "text19.json")
            compare(editor.order.workingOrder[1], "Message 19")

            // Escape in the field shows every card again.
            mouseClick(filter)
            keyClick(Qt.Key_Escape)
            compare(filter.text, "")
            compare(available.count, 200)
        }
    }
}
