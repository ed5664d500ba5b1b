import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest
import GlimmerCubeTestDevices

// Undo and redo of order edits on a real copy of the demo device.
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
        stack: stack
        host: host
        name: "Undo"

        function undoKey() { keyClick(Qt.Key_Z, Qt.ControlModifier) }
        function redoKey() { keyClick(Qt.Key_Z, Qt.ControlModifier | Qt.ShiftModifier) }

        function test_mixedEditsUndoToSavedOrderAndRedo() {
            const undoButton = findChild(view, "undoButton")
            const redoButton = findChild(view, "redoButton")
            verify(!undoButton.enabled)
            verify(!redoButton.enabled)
            // Arming a badge is no edit.
            editor.order.toggleOrDeleteAt(3)
            verify(!editor.order.canUndo)

            const orders = [loadedOrder]
            editor.order.onReorder(0, 2)
            orders.push(editor.order.workingOrder)
            editor.order.dropAtEnd("clock.json")
            tryCompare(editor, "busy", false)
            orders.push(editor.order.workingOrder)
            editor.order.dropOntoRow("clock.json", 2, 26, 52)
            tryCompare(editor, "busy", false)
            orders.push(editor.order.workingOrder)
            editor.order.toggleOrDeleteAt(1)
            editor.order.toggleOrDeleteAt(1)
            orders.push(editor.order.workingOrder)
            compare(orders[4], ["News Ticker", "  Desk Clock ", "Countdown", "  Desk Clock ",
                                "Party Lights", "  Desk Clock "])
            verify(undoButton.enabled)

            for (let step = 3; step >= 0; --step) {
                undoKey()
                compare(editor.order.workingOrder, orders[step], "undo to step " + step)
            }
            // Back at the saved order: no marks, nothing to save, nothing more to undo.
            compare(editor.order.hasChanges, false)
            compare(changedRows(), [])
            verify(!findChild(view, "changeActions").visible)
            verify(!undoButton.enabled)
            undoKey()
            compare(editor.order.workingOrder, loadedOrder)

            redoKey()
            compare(editor.order.workingOrder, orders[1])
            compare(changedRows(), [0, 1])
            verify(editor.order.hasChanges)
            redoKey()
            mouseClick(redoButton)
            compare(editor.order.workingOrder, orders[3])
            mouseClick(undoButton)
            compare(editor.order.workingOrder, orders[2])

            // A new edit drops what could have been redone.
            verify(editor.order.canRedo)
            editor.order.onReorder(0, 1)
            compare(editor.order.workingOrder, orders[2])
            editor.order.onReorder(1, 0)
            verify(!editor.order.canRedo)
            verify(!redoButton.enabled)
            undoKey()
            compare(editor.order.workingOrder, orders[2])
        }

        function test_saveAndRefreshStartNewHistory_data() {
            return [
                { tag: "save", act: () => {
                    mouseClick(findChild(view, "saveButton"))
                    tryCompare(host, "text", "Scene order saved successfully!")
                }, order: ["News Ticker", "Hello", "Campfire", "Countdown", "  Desk Clock ",
                           "Party Lights"] },
                { tag: "refresh", act: () => {
                    editor.session.refresh()
                    tryCompare(editor, "busy", false)
                }, order: ["Hello", "News Ticker", "Campfire", "Countdown", "  Desk Clock ",
                           "Party Lights"] },
            ]
        }

        function test_saveAndRefreshStartNewHistory(data) {
            editor.order.onReorder(0, 2)
            editor.order.onReorder(0, 3)
            undoKey()
            verify(editor.order.canUndo)
            verify(editor.order.canRedo)
            data.act()
            tryCompare(editor, "busy", false)
            verify(!editor.order.canUndo)
            verify(!editor.order.canRedo)
            undoKey()
            redoKey()
            compare(editor.order.workingOrder, data.order)
            compare(editor.order.hasChanges, false)
            compare(changedRows(), [])
        }

        // Reset throws the unsaved edits away as one more step of the history: Undo brings them
        // back, marks and all, and Redo resets again.
        function test_resetIsUndone_data() {
            return [
                { tag: "buttons", reset: () => mouseClick(findChild(view, "resetButton")),
                  undo: () => mouseClick(findChild(view, "undoButton")),
                  redo: () => mouseClick(findChild(view, "redoButton")) },
                { tag: "keys", reset: () => keyClick(Qt.Key_R, Qt.ControlModifier),
                  undo: undoKey, redo: redoKey },
            ]
        }

        function test_resetIsUndone(data) {
            editor.order.onReorder(0, 2)
            editor.order.toggleOrDeleteAt(4)
            editor.order.toggleOrDeleteAt(4)
            const edited = editor.order.workingOrder
            verify(findChild(view, "changeActions").visible)

            data.reset()
            compare(editor.order.workingOrder, loadedOrder)
            compare(editor.order.hasChanges, false)
            verify(!findChild(view, "changeActions").visible)
            verify(findChild(view, "undoButton").enabled)

            data.undo()
            compare(editor.order.workingOrder, edited)
            // As after every undo, the marks are those of the rows that differ from the saved order.
            compare(changedRows(), [0, 1, 4])
            verify(findChild(view, "changeActions").visible)
            // The step before the reset is still there.
            verify(editor.order.canUndo)

            data.redo()
            compare(editor.order.workingOrder, loadedOrder)
            compare(editor.order.hasChanges, false)
            compare(TestDevices.readJson(device + "/showcard.json").order,
                    ["hello", "ticker", "fire", "countdown", "clock", "party"])
        }
    }
}
