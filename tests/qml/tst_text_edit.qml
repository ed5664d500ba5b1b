import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest
import GlimmerCubeTestDevices

// The text edit on a real copy of the demo device, driven with the mouse and the keyboard: what
// the pencil is decided by and starts from, a save that cannot store its text, and the undo of a
// written edit from its notification. The device's order ends with two scenes of one name:
// btext.json, a text animation, and bfill.json, which is none.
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
        name: "TextEdit"

        readonly property string dupText: '{"name": "Dup", "frames": [[["text", "Typed here"]]]}'
        readonly property string dupFill: '{"name": "Dup", "frames": [[["fill", "#f00"]]]}'

        function init() {
            const path = TestDevices.demoDevice()
            const card = TestDevices.readJson(path + "/showcard.json")
            card.order.push("btext", "bfill")
            verify(TestDevices.writeText(path + "/showcard.json", JSON.stringify(card)))
            verify(TestDevices.writeText(path + "/animations/btext.json", dupText))
            verify(TestDevices.writeText(path + "/animations/bfill.json", dupFill))
            openDevice(path)
        }

        function scene(file) { return device + "/animations/" + file }

        // The rows of the two Dup scenes: after the demo device's six, one file an entry.
        readonly property int textRow: loadedOrder.length
        readonly property int fillRow: loadedOrder.length + 1

        // Clicks the pencil of order row `row` and answers the dialog once it is open.
        function openFromRow(row) {
            // The order box shows a few rows at a time.
            list.positionViewAtIndex(row, ListView.Contain)
            settle()
            const pencil = findChild(rowItem(row), "pencil")
            tryVerify(() => pencil.visible)
            mouseClick(pencil)
            return openedDialog("editDialog")
        }

        // Replaces what the focused field holds by typing `text`.
        function retype(text) {
            keySequence("Ctrl+A")
            for (const character of text)
                keyClick(character)
        }

        function save(dialog) {
            mouseClick(findChild(dialog.footer, "saveEditButton"))
            tryCompare(dialog, "visible", false)
            tryCompare(editor, "busy", false)
        }

        // The pencil and its start text come from the row's own file: of two scenes named Dup,
        // only the one that holds a text has a pencil.
        function test_aRowsPencilIsItsFilesOwn() {
            compare(editor.order.workingOrder[textRow], "Dup")
            compare(editor.order.workingOrder[fillRow], "Dup")
            tryVerify(() => findChild(rowItem(textRow), "pencil").visible)
            verify(!findChild(rowItem(fillRow), "pencil").visible)
            compare(findChild(rowItem(fillRow), "label").text, "Dup")

            const dialog = openFromRow(textRow)
            compare(dialog.nameField.text, "Dup")
            compare(dialog.textArea.text, "Typed here")
            mouseClick(dialog.textArea)
            retype("Typed again")
            save(dialog)
            compare(TestDevices.readJson(scene("btext.json")).frames[0][0][1], "Typed again")
            compare(TestDevices.readText(scene("bfill.json")), dupFill)
        }

        // The file stopped being a text animation while the dialog was open: the typed text is
        // refused in red and nothing is written.
        function test_aTextThatCannotBeStoredIsRefused() {
            const dialog = openFromRow(textRow)
            verify(TestDevices.writeText(scene("btext.json"), dupFill))
            mouseClick(dialog.textArea)
            retype("Lost?")
            save(dialog)
            tryCompare(host, "text", "Failed to update the scene: btext.json is no text animation, "
                       + "so the new text cannot be stored; nothing was written")
            compare(host.background, Theme.failureNotification)
            compare(host.actionText, "")
            compare(TestDevices.readText(scene("btext.json")), dupFill)
        }

        // A written edit's notification takes it back, once, and only over what it wrote.
        function test_undoFromTheNotification_data() {
            return [
                { tag: "untouched since", meanwhile: () => {}, undone: true },
                { tag: "changed on the device",
                  meanwhile: () => verify(TestDevices.writeText(scene("hello.json"),
                      '{"name": "Hello", "frames": [[["text", "Typed elsewhere"]]]}')),
                  undone: false },
            ]
        }

        function test_undoFromTheNotification(data) {
            const before = TestDevices.readText(scene("hello.json"))
            const dialog = openFromRow(0)
            compare(dialog.textArea.text, "Hi from the shop window!")
            mouseClick(dialog.textArea)
            retype("Closed today")
            save(dialog)
            tryCompare(host, "text", "Saved Hello")
            compare(host.actionText, "Undo")
            compare(host.background, Theme.successNotification)
            compare(TestDevices.readJson(scene("hello.json")).frames[0][0][1], "Closed today")
            tryCompare(findChild(rowItem(0), "label"), "text", "Closed today")

            data.meanwhile()
            const after = TestDevices.readText(scene("hello.json"))
            tryCompare(host, "shownFraction", 1)
            mouseClick(findChild(host, "snackbarAction"))
            tryCompare(editor, "busy", false)
            if (data.undone) {
                tryCompare(host, "text", "Undid the edit of Hello")
                compare(TestDevices.readText(scene("hello.json")), before)
                tryCompare(findChild(rowItem(0), "label"), "text", "Hi from the shop window!")
            } else {
                tryCompare(host, "text", "Could not undo the edit of Hello: hello.json was "
                           + "changed on the device since the edit; it was left as it is")
                compare(host.background, Theme.failureNotification)
                compare(TestDevices.readText(scene("hello.json")), after)
            }
            // The notification that offered it has gone with it: nothing offers it again.
            verify(host.actionText !== "Undo")
        }

        // A notification outliving its screen takes nothing back.
        function test_undoAfterTheScreenHasGone() {
            failOnWarning(/TypeError/)
            const dialog = openFromRow(0)
            mouseClick(dialog.textArea)
            retype("Closed today")
            save(dialog)
            tryCompare(host, "text", "Saved Hello")
            const written = TestDevices.readText(scene("hello.json"))
            stack.clear(StackView.Immediate)
            tryCompare(host, "shownFraction", 1)
            mouseClick(findChild(host, "snackbarAction"))
            tryCompare(host, "showing", false)
            compare(TestDevices.readText(scene("hello.json")), written)
        }
    }
}
