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
            editor.toggleOrDeleteAt(3)
            verify(!editor.canUndo)

            const orders = [loadedOrder]
            editor.onReorder(0, 2)
            orders.push(editor.workingOrder)
            editor.dropAtEnd("clock.json")
            tryCompare(editor, "busy", false)
            orders.push(editor.workingOrder)
            editor.dropOntoRow("clock.json", 2, 26, 52)
            tryCompare(editor, "busy", false)
            orders.push(editor.workingOrder)
            editor.toggleOrDeleteAt(1)
            editor.toggleOrDeleteAt(1)
            orders.push(editor.workingOrder)
            compare(orders[4], ["News Ticker", "  Desk Clock ", "Countdown", "  Desk Clock ",
                                "Party Lights", "  Desk Clock "])
            verify(undoButton.enabled)

            for (let step = 3; step >= 0; --step) {
                undoKey()
                compare(editor.workingOrder, orders[step], "undo to step " + step)
            }
            // Back at the saved order: no marks, nothing to save, nothing more to undo.
            compare(editor.hasChanges, false)
            compare(changedRows(), [])
            verify(!findChild(view, "changeActions").visible)
            verify(!undoButton.enabled)
            undoKey()
            compare(editor.workingOrder, loadedOrder)

            redoKey()
            compare(editor.workingOrder, orders[1])
            compare(changedRows(), [0, 1])
            verify(editor.hasChanges)
            redoKey()
            mouseClick(redoButton)
            compare(editor.workingOrder, orders[3])
            mouseClick(undoButton)
            compare(editor.workingOrder, orders[2])

            // A new edit drops what could have been redone.
            verify(editor.canRedo)
            editor.onReorder(0, 1)
            compare(editor.workingOrder, orders[2])
            editor.onReorder(1, 0)
            verify(!editor.canRedo)
            verify(!redoButton.enabled)
            undoKey()
            compare(editor.workingOrder, orders[2])
        }

        function test_saveResetAndRefreshStartNewHistory_data() {
            return [
                { tag: "save", act: () => {
                    mouseClick(findChild(view, "saveButton"))
                    tryCompare(host, "text", "Scene order saved successfully!")
                }, order: ["News Ticker", "Hello", "Campfire", "Countdown", "  Desk Clock ",
                           "Party Lights"] },
                { tag: "reset", act: () => mouseClick(findChild(view, "resetButton")),
                  order: ["Hello", "News Ticker", "Campfire", "Countdown", "  Desk Clock ",
                          "Party Lights"] },
                { tag: "refresh", act: () => {
                    editor.refreshSceneData()
                    tryCompare(editor, "busy", false)
                }, order: ["Hello", "News Ticker", "Campfire", "Countdown", "  Desk Clock ",
                           "Party Lights"] },
            ]
        }

        function test_saveResetAndRefreshStartNewHistory(data) {
            editor.onReorder(0, 2)
            editor.onReorder(0, 3)
            undoKey()
            verify(editor.canUndo)
            verify(editor.canRedo)
            data.act()
            tryCompare(editor, "busy", false)
            verify(!editor.canUndo)
            verify(!editor.canRedo)
            undoKey()
            redoKey()
            compare(editor.workingOrder, data.order)
            compare(editor.hasChanges, false)
            compare(changedRows(), [])
        }
    }
}
