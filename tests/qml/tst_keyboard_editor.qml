import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest
import GlimmerCubeTestDevices

// The scene order editor driven from the keyboard alone, on a real copy of the demo device.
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

    EditorTestCase {
        stack: stack
        host: host
        name: "KeyboardEditor"

        // Tabs from the back control until the order list holds the focus.
        function tabToOrderList() {
            findChild(page, "backButton").forceActiveFocus()
            for (let i = 0; i < 30 && !list.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(list.activeFocus, "Tab reaches the order list")
        }

        function test_tabShowsFocusRingAndArrowsMove() {
            tabToOrderList()
            compare(list.currentIndex, 0)
            verify(list.highlightItem.visible)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(list.currentIndex, 2)
            keyClick(Qt.Key_Up)
            compare(list.currentIndex, 1)
            // Plain arrows only move the focus.
            compare(editor.order.workingOrder, loadedOrder)
            // The ring goes with the focus.
            keyClick(Qt.Key_Tab)
            verify(!list.activeFocus)
            verify(!list.highlightItem.visible)
        }

        // A press on an order row, a badge or an available card takes the keyboard out of the
        // filter: Ctrl+Z then takes back the order's last move. In the filter it is the text's.
        function test_pressLeavesTheFilter_data() {
            return [
                { tag: "row", row: 4, target: () => findChild(rowItem(4), "label") },
                { tag: "badge", row: 3, target: () => findChild(rowItem(3), "badge") },
                { tag: "card", target: () => view.availableList.itemAtIndex(0) },
            ]
        }

        function test_pressLeavesTheFilter(data) {
            for (const name of ["extra1", "extra2"])
                verify(TestDevices.writeText(device + "/animations/" + name + ".json",
                                             '{"name": "Extra", "frames": []}'))
            editor.session.refresh()
            tryCompare(editor, "busy", false)
            const filter = view.availableArea.filterField
            tryCompare(filter, "visible", true)
            tabToOrderList()
            keyClick(Qt.Key_Down, Qt.ControlModifier)
            verify(editor.order.canUndo)

            mouseClick(filter)
            keyClick(Qt.Key_E)
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            compare(filter.text, "")
            verify(editor.order.canUndo)
            keyClick(Qt.Key_E)

            const target = data.target()
            verify(target)
            mouseClick(target)
            verify(!filter.activeFocus)
            // The keys then stand on the row pressed.
            if (data.row !== undefined)
                compare(list.currentIndex, data.row)
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            compare(filter.text, "e")
            tryCompare(editor.order, "workingOrder", loadedOrder)

            // Ctrl+Y too is the field's while it has the focus, and the order's once it has not.
            mouseClick(filter)
            keyClick(Qt.Key_Y, Qt.ControlModifier)
            compare(editor.order.workingOrder, loadedOrder)
            mouseClick(data.target())
            keyClick(Qt.Key_Y, Qt.ControlModifier)
            tryVerify(() => editor.order.workingOrder[1] === loadedOrder[0])
        }

        // A card the keyboard reaches in a page too short for the lists is scrolled into it.
        function test_tabScrollsTheCardIntoView() {
            root.height = 420
            const page = view.pageFlickable
            const inView = item => {
                const top = item.mapToItem(page, 0, 0).y
                return top >= 0 && top + item.height <= page.height
            }
            tryVerify(() => page.contentHeight > page.height + 300)
            page.contentY = 0
            findChild(root, "backButton").forceActiveFocus()
            for (let i = 0; i < 40 && !view.availableList.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(view.availableList.activeFocus)
            tryVerify(() => inView(view.availableList.currentItem), 2000, "first card in view")
            shoot(root, "keyboard-card-scrolled")
            tabToOrderList()
            for (let i = 0; i < 5; ++i)
                keyClick(Qt.Key_Down)
            tryVerify(() => inView(list.currentItem), 2000, "order row in view")
            root.height = 1100
        }

        function test_controlArrowsReorder() {
            tabToOrderList()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down, Qt.ControlModifier)
            compare(editor.order.workingOrder, ["Hello", "Campfire", "News Ticker", "Countdown",
                                          "  Desk Clock ", "Party Lights"])
            compare(list.currentIndex, 2)
            compare(changedRows(), [1, 2])
            // A screen reader hears the row's place and state (changedRows laid the rows out).
            compare(list.itemAtIndex(2).announcement, "3 of 6, changed")
            compare(list.itemAtIndex(3).announcement, "4 of 6")
            shoot(root, "keyboard-focus")
            keyClick(Qt.Key_Delete)
            list.forceLayout()
            compare(list.itemAtIndex(2).announcement, "3 of 6, changed, armed for deletion")
            keyClick(Qt.Key_Escape)
            keyClick(Qt.Key_Up, Qt.ControlModifier)
            keyClick(Qt.Key_Up, Qt.ControlModifier)
            compare(editor.order.workingOrder, ["News Ticker", "Hello", "Campfire", "Countdown",
                                          "  Desk Clock ", "Party Lights"])
            compare(list.currentIndex, 0)
            compare(changedRows(), [0, 1])
            // At the top edge nothing moves.
            keyClick(Qt.Key_Up, Qt.ControlModifier)
            compare(editor.order.workingOrder[0], "News Ticker")
            // Moving back clears the marks.
            keyClick(Qt.Key_Down, Qt.ControlModifier)
            compare(editor.order.workingOrder, loadedOrder)
            compare(editor.order.hasChanges, false)
            compare(changedRows(), [])
            // At the bottom edge nothing moves either.
            list.currentIndex = 5
            keyClick(Qt.Key_Down, Qt.ControlModifier)
            compare(editor.order.workingOrder, loadedOrder)
        }

        function test_deleteArmsThenDeletesEscapeDisarms() {
            tabToOrderList()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Delete)
            compare(editor.order.pendingDeleteIndex, 1)
            keyClick(Qt.Key_Escape)
            compare(editor.order.pendingDeleteIndex, -1)
            compare(editor.order.rowCount, 6)
            keyClick(Qt.Key_Delete)
            keyClick(Qt.Key_Delete)
            compare(editor.order.workingOrder, ["Hello", "Campfire", "Countdown", "  Desk Clock ",
                                          "Party Lights"])
            compare(editor.order.pendingDeleteIndex, -1)
            verify(list.activeFocus)
        }

        function test_saveAndResetShortcuts() {
            tabToOrderList()
            // Without changes Ctrl+S writes nothing.
            const before = TestDevices.readText(device + "/showcard.json")
            keyClick(Qt.Key_S, Qt.ControlModifier)
            // Nothing was started, so nothing can write later.
            compare(editor.busy, false)
            compare(TestDevices.readText(device + "/showcard.json"), before)

            keyClick(Qt.Key_Down, Qt.ControlModifier)
            verify(editor.order.hasChanges)
            keyClick(Qt.Key_R, Qt.ControlModifier)
            compare(editor.order.workingOrder, loadedOrder)
            compare(editor.order.hasChanges, false)

            // The reset moved the row back to the top, and the focus went with it.
            keyClick(Qt.Key_Down, Qt.ControlModifier)
            keyClick(Qt.Key_S, Qt.ControlModifier)
            tryCompare(host, "text", "Scene order saved successfully!")
            compare(TestDevices.readJson(device + "/showcard.json").order,
                    ["ticker", "hello", "fire", "countdown", "clock", "party"])
            compare(editor.order.hasChanges, false)
        }

        function test_enterOnEditableRowOpensEditDialog() {
            tabToOrderList()
            // Campfire is not a text animation: Enter does nothing there.
            list.currentIndex = 2
            keyClick(Qt.Key_Return)
            // No lookup was started, so no dialog can follow.
            compare(editor.busy, false)
            verify(!dialogShown("editDialog"))
            list.currentIndex = 0
            keyClick(Qt.Key_Return)
            openedDialog("editDialog")
            compare(view.dialogs.editDialog.nameField.text, "Hello")
            keyClick(Qt.Key_Escape)
            tryCompare(view.dialogs.editDialog, "visible", false)
        }

        function test_quickEntersInsertInTheOrderPressed() {
            const available = view.availableList
            available.forceActiveFocus()
            const pressAll = waitEach => {
                for (let i = 0; i < 5; ++i) {
                    available.currentIndex = i
                    keyClick(Qt.Key_Return)
                    if (waitEach)
                        tryCompare(editor, "busy", false)
                }
                tryCompare(editor, "busy", false)
            }
            // One at a time gives the expected order; all at once must give the same.
            pressAll(true)
            const expected = editor.order.workingOrder
            compare(expected.length, 11)
            editor.order.resetChanges()
            compare(editor.order.workingOrder, loadedOrder)
            pressAll(false)
            compare(editor.order.workingOrder, expected)
        }

        function test_enterOnAvailableCardInserts_data() {
            return [
                { tag: "after the focused row", focusRow: 2, index: 3 },
                { tag: "at the end when no row had the focus", focusRow: -1, index: 6 },
            ]
        }

        function test_enterOnAvailableCardInserts(data) {
            if (data.focusRow >= 0) {
                tabToOrderList()
                list.currentIndex = data.focusRow
            }
            const available = view.availableList
            available.forceActiveFocus()
            compare(available.currentIndex, 0)
            // The arrows walk the cards to the clock; the ring shows where the keyboard is.
            for (let i = 0; i < available.count && available.currentItem.file !== "clock.json"; ++i)
                keyClick(Qt.Key_Down)
            compare(available.currentItem.file, "clock.json")
            verify(available.highlightItem.visible)
            keyClick(Qt.Key_Return)
            tryCompare(editor, "busy", false)
            const expected = loadedOrder.slice()
            // The row shows what the device's clock.json is named, not its packaged copy's name.
            expected.splice(data.index, 0, "  Desk Clock ")
            compare(editor.order.workingOrder, expected)
            verify(editor.order.hasChanges)
        }
    }
}
