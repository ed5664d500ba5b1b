import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest
import GlimmerCubeTestDevices

// What the editor screen shows and hands back, on a real copy of the demo device: the edit
// dialog's fields, row and card labels, the armed badge, focus rings and the available filter.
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
        name: "EditorScreen"

        // Rewrites scene `file` of the device with `change` applied, and reads the lists again.
        function changeScene(file, change) {
            const path = device + "/animations/" + file
            const scene = TestDevices.readJson(path)
            change(scene)
            verify(TestDevices.writeText(path, JSON.stringify(scene, null, 2)))
            reload()
        }

        function reload() {
            editor.session.refresh()
            tryCompare(editor, "busy", false)
            tryCompare(view.orderBox, "settling", false)
            verify(Frames.waitForFrame(view))
        }

        function typeText(text) {
            for (const character of text)
                keyClick(character)
        }

        // In the narrowest window the header's controls wrap below the title, every one of them
        // inside the view, and Reset takes a click.
        function test_headerWrapsInTheNarrowestWindow() {
            const wide = findChild(view, "orderHeader")
            verify(!wide.wrapped)
            root.width = 560
            root.height = 480
            tryCompare(wide, "wrapped", true)
            editor.order.moveRow(0, 1)
            tryVerify(() => editor.order.hasChanges)
            verify(Frames.waitForFrame(view))
            shoot(root, "device-screen-560")
            const title = findChild(wide, "orderHeaderTitle")
            const titleBottom = title.mapToItem(view, 0, title.height).y
            for (const name of ["unsavedBadge", "saveButton", "resetButton"]) {
                const control = findChild(wide, name)
                tryVerify(() => control.visible && control.width > 0)
                const place = control.mapToItem(view, 0, 0)
                verify(place.y >= titleBottom, name + " stands below the title")
                verify(place.x + control.width <= view.width, name + " is inside the view")
            }
            // The page scrolls to whatever the window cuts off.
            const reset = findChild(wide, "resetButton")
            for (let turn = 0; turn < 20 && reset.mapToItem(root, 0, reset.height).y > root.height; ++turn) {
                mouseWheel(view, view.width / 2, 10, 0, -120)
                verify(Frames.waitForFrame(view))
            }
            tryVerify(() => reset.mapToItem(root, 0, reset.height).y <= root.height)
            mouseClick(reset)
            tryVerify(() => !editor.order.hasChanges)
            root.width = 1000
            root.height = 1100
            tryCompare(wide, "wrapped", false)
        }

        function test_dialogHandsBackUntouchedFieldsAsGiven() {
            // A name with blanks at its ends, and a text with characters the fields show in
            // another form: a no-break space, a tab, CR LF and a line separator.
            const path = device + "/animations/spaced.json"
            verify(TestDevices.writeText(path, '{"name": "  Spaced  ", "frames": [[["text", '
                + '"a\\u00a0b\\tc\\r\\nd\\u2028f", {"x": 0}]]], "loop": true}'))
            const card = TestDevices.readJson(device + "/showcard.json")
            card.order = ["spaced"].concat(card.order)
            verify(TestDevices.writeText(device + "/showcard.json", JSON.stringify(card, null, 2)))
            reload()
            compare(editor.order.workingOrder[0], "  Spaced  ")
            const stored = TestDevices.readText(path)

            // Save with nothing touched writes nothing.
            tryVerify(() => findChild(rowItem(0), "pencil").visible)
            mouseClick(findChild(rowItem(0), "pencil"))
            const dialog = openedDialog("editDialog")
            compare(dialog.nameField.text, "  Spaced  ")
            mouseClick(findChild(dialog.footer, "saveEditButton"))
            tryCompare(dialog, "visible", false)
            tryCompare(editor, "busy", false)
            compare(TestDevices.readText(path), stored)

            // A new name keeps the text exactly as it was stored.
            mouseClick(findChild(rowItem(0), "pencil"))
            tryCompare(dialog, "opened", true)
            dialog.nameField.selectAll()
            typeText("Renamed")
            mouseClick(findChild(dialog.footer, "saveEditButton"))
            tryCompare(editor, "busy", false)
            const written = TestDevices.readJson(path)
            compare(written.name, "Renamed")
            compare(written.frames[0][0][1], "a\u00a0b\tc\r\nd\u2028f")
            compare(editor.order.workingOrder[0], "Renamed")
        }

        function test_emptyTextShowsEmpty() {
            changeScene("hello.json", scene => scene.frames[0][0][1] = "")
            const label = findChild(rowItem(0), "label")
            compare(editor.order.workingOrder[0], "Hello")
            compare(label.text, "")
            verify(findChild(rowItem(0), "pencil").visible)
        }

        function test_sceneChangedOnDeviceRelabelsItsRowAndKeepsTheUnsavedOrder() {
            editor.order.onReorder(0, 2)
            const moved = ["News Ticker", "Hello"].concat(loadedOrder.slice(2))
            compare(editor.order.workingOrder, moved)

            // Another program rewrites the scene in place; nothing here asks for a reload.
            const path = device + "/animations/hello.json"
            const scene = TestDevices.readJson(path)
            scene.name = "Hello Again"
            scene.frames[0][0][1] = "Changed on the device"
            verify(TestDevices.writeText(path, JSON.stringify(scene, null, 2)))

            tryVerify(() => editor.order.workingOrder[1] === "Hello Again", 5000)
            tryVerify(() => rowItem(1) !== null && findChild(rowItem(1), "label").text
                      === "Changed on the device")
            compare(editor.order.workingOrder, ["News Ticker", "Hello Again"].concat(loadedOrder.slice(2)))
            verify(editor.order.hasChanges)
            verify(editor.order.canUndo)
        }

        function test_availableCardKeepsEachLineOnOneLine() {
            changeScene("hello.json", scene => scene.frames[0][0][1] =
                        "Open late tonight\nand every day\n" + "of the week, ".repeat(20))
            tryVerify(() => findChild(view.availableList, "available_hello.json") !== null)
            const card = findChild(view.availableList, "available_hello.json")
            const title = findChild(card, "title")
            const subtitle = findChild(card, "subtitle")
            compare(title.lineCount, 1)
            verify(title.truncated)
            compare(subtitle.text, "Hello")
            for (const line of [title, subtitle]) {
                const top = line.mapToItem(card, 0, 0).y
                verify(top >= 0 && top + line.height <= card.height, line.objectName + " inside the card")
            }
        }

        function test_armedBadgeShowsItsColourUnderThePointer() {
            const badge = findChild(rowItem(1), "badge")
            // Hover first, then tap; the pointer stays on the badge.
            mouseMove(badge, badge.width / 2, badge.height / 2)
            mouseClick(badge)
            compare(editor.order.pendingDeleteIndex, 1)
            // Once the press ripple has faded, the fill is the armed colour itself.
            const armed = Qt.color("#EF9A9A")
            const sample = badge.mapToItem(root, 5, badge.height / 2)
            tryVerify(() => {
                const pixel = grabImage(root).pixel(Math.round(sample.x), Math.round(sample.y))
                return Math.abs(pixel.r - armed.r) < 0.01 && Math.abs(pixel.g - armed.g) < 0.01
                       && Math.abs(pixel.b - armed.b) < 0.01
            }, 5000, "armed badge colour under the pointer")
        }

        function test_focusRingsOnlyForTheKeyboard() {
            const rings = () => [view.orderList, view.availableList].filter(
                              list => list.highlightItem && list.highlightItem.visible)
            // Mouse only: open the edit dialog with the pencil and cancel it.
            tryVerify(() => findChild(rowItem(0), "pencil").visible)
            mouseClick(findChild(rowItem(0), "pencil"))
            openedDialog("editDialog")
            mouseClick(findChild(view.dialogs.editDialog.footer, "cancelButton"))
            tryCompare(view.dialogs.editDialog, "visible", false)
            verify(Frames.waitForFrame(view))
            compare(rings().length, 0)

            // The keyboard brings them back.
            findChild(page, "backButton").forceActiveFocus()
            for (let i = 0; i < 30 && !view.orderList.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(view.orderList.activeFocus)
            compare(rings(), [view.orderList])
        }

        function test_filterOfManyScenes() {
            const filter = view.availableArea.filterField
            // Eight scenes are few enough to scan by eye.
            compare(view.availableList.count, 8)
            verify(!filter.visible)
            for (const name of ["extra1", "extra2"])
                verify(TestDevices.writeText(device + "/animations/" + name + ".json",
                                             '{"name": "Extra", "frames": []}'))
            reload()
            verify(filter.visible)
            const list = view.availableList
            const shown = () => {
                const files = []
                for (let i = 0; i < list.count; ++i) {
                    list.positionViewAtIndex(i, ListView.Contain)
                    list.forceLayout()
                    files.push(list.itemAtIndex(i).file)
                }
                return files.sort()
            }
            compare(shown().length, 10)

            // Any case, in the name or in the text a card shows.
            mouseClick(filter)
            typeText("SHOP")
            compare(shown(), ["hello.json"])
            keyClick(Qt.Key_A, Qt.ControlModifier)
            typeText("camp")
            compare(shown(), ["fire.json"])
            typeText("x")
            compare(shown(), [])
            verify(findChild(view, "noMatch").visible)

            // Escape clears the filter.
            keyClick(Qt.Key_Escape)
            compare(filter.text, "")
            compare(shown().length, 10)
        }
    }
}
