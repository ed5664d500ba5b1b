import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest
import GlimmerCubeTestDevices

// A damaged show card explained and rebuilt on screen, the controls a newcomer finds by hovering
// them, and an edit dialog that keeps what was typed; in the application's own window, with real
// pointer and keys. With GLIMMERCUBE_SCREENSHOT_DIR set, the damaged panel, the rebuilt order and
// the dialog's discard question are saved there.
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
        name: "RepairScreens"

        // What an unplug during another program's write leaves.
        readonly property string cutShort: '{"scenes": "animations", "order": ["hello", "ticker"'

        property ApplicationWindow window
        property Item screen

        function initTestCase() {
            window = windowComponent.createObject(null)
            tryCompare(window, "visible", true)
            let top = window.contentItem
            while (top.parent)
                top = top.parent
            screen = top
            // Keys go to the window that has the focus.
            window.requestActivate()
            tryCompare(window, "active", true)
            stack = findChild(screen, "stack")
            host = findChild(screen, "snackbarHost")
            verify(stack && host)
        }

        function cleanupTestCase() {
            window.destroy()
        }

        function beforeShot() {
            if (view)
                settle()
            tryVerify(() => host.shownFraction === 0 || host.shownFraction === 1)
        }

        // A copy of the demo device whose show card holds `text`, open on screen.
        function openWithShowcard(text) {
            const path = TestDevices.demoDevice()
            verify(TestDevices.writeText(path + "/showcard.json", text))
            openDevice(path)
            return path
        }

        function typeText(text) {
            for (const character of text)
                keyClick(character)
        }

        function openOrderEdit() {
            tryVerify(() => findChild(rowItem(0), "pencil").visible)
            mouseClick(findChild(rowItem(0), "pencil"))
            openedDialog("editDialog")
            tryVerify(() => view.dialogs.editDialog.nameField.activeFocus)
        }

        function test_damagedShowcardRebuiltAndSaved() {
            const path = openWithShowcard(cutShort)
            const panel = findChild(view, "damagedPanel")
            tryCompare(panel, "visible", true)
            compare(findChild(panel, "damagedTitle").text, "showcard.json on GLIMMERCUBE is damaged")
            verify(findChild(panel, "damagedReason").text.startsWith("It is cut short at line 1, column "))
            // The lists keep their fallbacks below the panel.
            verify(findChild(view, "noScenes").visible)
            verify(findChild(view, "noAvailable").visible)
            verify(panel.y < findChild(view, "orderHeader").y)
            shoot(screen, "detail-damaged")

            mouseClick(findChild(panel, "rebuildButton"))
            tryCompare(editor, "busy", false)
            tryCompare(editor.order, "workingOrder", ["Hello", "News Ticker"])
            compare(TestDevices.readText(path + "/showcard.damaged.json"), cutShort)
            compare(TestDevices.readText(path + "/showcard.json"), cutShort)
            verify(editor.order.hasChanges)
            verify(findChild(view, "saveButton").visible)
            verify(!findChild(panel, "rebuildButton").visible)
            verify(findChild(panel, "damagedNext").text.indexOf("showcard.damaged.json") >= 0)
            shoot(screen, "detail-rebuilt")

            mouseClick(findChild(view, "saveButton"))
            tryCompare(editor.order, "hasChanges", false)
            tryCompare(editor, "busy", false)
            const card = TestDevices.readJson(path + "/showcard.json")
            compare(card.scenes, "animations")
            compare(card.order, ["hello", "ticker"])
            tryCompare(panel, "visible", false)
            compare(TestDevices.readText(path + "/showcard.damaged.json"), cutShort)
        }

        // Reset of a rebuilt order that was edited throws away what no undo brings back, so it
        // asks first, counting the rebuild and each edit; Cancel keeps all of it.
        function test_resetOfAnEditedRebuiltOrderAsks() {
            const path = openWithShowcard(cutShort)
            const panel = findChild(view, "damagedPanel")
            mouseClick(findChild(panel, "rebuildButton"))
            tryCompare(editor.order, "workingOrder", ["Hello", "News Ticker"])
            tryCompare(editor, "busy", false)
            mouseClick(findChild(rowItem(1), "badge"))
            mouseClick(findChild(rowItem(1), "badge"))
            tryCompare(editor.order, "workingOrder", ["Hello"])

            mouseClick(findChild(view, "resetButton"))
            const question = openedDialog("resetQuestion")
            compare(question.title, "Discard 2 unsaved changes?")
            mouseClick(findChild(question.footer, "discardCancel"))
            tryCompare(question, "visible", false)
            compare(editor.order.workingOrder, ["Hello"])
            verify(editor.order.hasChanges)

            keyClick(Qt.Key_R, Qt.ControlModifier)
            tryCompare(question, "opened", true)
            mouseClick(findChild(question.footer, "discardDiscard"))
            tryCompare(question, "visible", false)
            compare(editor.order.workingOrder, [])
            verify(!editor.order.hasChanges)
            tryCompare(findChild(panel, "rebuildButton"), "visible", true)
            compare(TestDevices.readText(path + "/showcard.json"), cutShort)
        }

        function test_scenesFolderAskedWhenNoneCanBeTold() {
            const path = TestDevices.demoDevice()
            verify(TestDevices.writeText(path + "/showcard.json", '{"scenes": "gone", "order": ['))
            verify(TestDevices.renameDirectory(path + "/animations", path + "/shows"))
            openDevice(path)
            mouseClick(findChild(findChild(view, "damagedPanel"), "rebuildButton"))
            const dialog = openedDialog("scenesFolderDialog")
            shoot(screen, "repair-scenes-folder")
            verify(!TestDevices.exists(path + "/showcard.damaged.json"))
            mouseClick(findChild(dialog.contentItem, "folder_shows"))
            mouseClick(findChild(dialog.footer, "folderRebuildButton"))
            tryCompare(dialog, "visible", false)
            tryCompare(editor, "busy", false)
            tryCompare(editor.order, "workingOrder", ["Happy Birthday", "  Desk Clock ", "Countdown", "Campfire",
                                                 "Hello", "Party Lights", "News Ticker"])
            verify(TestDevices.exists(path + "/showcard.damaged.json"))
        }

        function test_damagedSceneFileMarked() {
            const path = TestDevices.demoDevice()
            verify(TestDevices.writeText(path + "/animations/fire.json", '{"name": "Campfire", "frames": ['))
            openDevice(path)
            tryVerify(() => shown(findChild(rowItem(2), "damagedMark")))
            const mark = findChild(rowItem(2), "damagedMark")
            verify(!shown(findChild(rowItem(0), "damagedMark")))
            mouseMove(mark)
            const tip = findChild(mark, "toolTip")
            tryCompare(tip, "showing", true)
            verify(tip.text.startsWith("It is cut short"))
            shoot(screen, "detail-damaged-file")
            const card = findChild(view.availableList, "available_fire.json")
            verify(findChild(card, "damagedMark").visible)
            tryVerify(() => findChild(view.availableList, "available_notes.txt") !== null)
            verify(!shown(findChild(findChild(view.availableList, "available_notes.txt"), "damagedMark")))
        }

        function test_tooltipsOnHover_data() {
            const row = i => rowItem(i)
            return [
                { tag: "badge", item: () => findChild(row(1), "badge"), text: "Delete row" },
                { tag: "armed badge", arm: true, item: () => findChild(row(1), "badge"),
                  text: "Click again to delete" },
                { tag: "pencil", item: () => findChild(row(0), "pencil"), text: "Edit text" },
                { tag: "card", item: () => findChild(row(1), "label"), tipOf: () => findChild(row(1), "handle"),
                  text: "Drag to reorder" },
                { tag: "drag handle", item: () => findChild(row(1), "handle"), tipOf: () => findChild(row(1), "handle"),
                  text: "Drag to reorder" },
                { tag: "save", change: true, item: () => findChild(view, "saveButton"),
                  text: "Save the scene order (Ctrl+S)" },
                { tag: "reset", change: true, item: () => findChild(view, "resetButton"),
                  text: "Reset to the order on the device (Ctrl+R)" },
                { tag: "undo", change: true, item: () => findChild(view, "undoButton"), text: "Undo (Ctrl+Z)" },
            ]
        }

        function test_tooltipsOnHover(data) {
            if (data.change) {
                editor.order.onReorder(0, 2)
                settle()
            }
            if (data.arm)
                mouseClick(findChild(rowItem(1), "badge"))
            const item = data.item()
            const tip = findChild(data.tipOf ? data.tipOf() : item, "toolTip")
            mouseMove(screen, 1, 1)
            tryCompare(tip, "showing", false)
            mouseMove(item)
            // Not at once: the tip waits a moment for the pointer to rest.
            verify(!tip.showing)
            tryCompare(tip, "showing", true)
            compare(tip.text, data.text)
            mouseMove(screen, 1, 1)
            tryCompare(tip, "showing", false)
        }

        // The texts of the tooltips on screen now.
        function shownTips() {
            const texts = []
            const walk = item => {
                const children = item.children
                for (let i = 0; children && i < children.length; ++i) {
                    const child = children[i]
                    if (!child)
                        continue
                    if (child.objectName === "toolTipText" && child.visible)
                        texts.push(child.text)
                    walk(child)
                }
            }
            walk(window.Overlay.overlay)
            return texts
        }

        // Tooltips in the theme's colours, gone with their control: Save once the change is
        // undone, the armed badge's once its row is deleted.
        function test_tooltipsThemedAndGoneWithTheirControl() {
            editor.order.onReorder(0, 2)
            settle()
            const save = findChild(view, "saveButton")
            mouseMove(save)
            const tip = findChild(save, "toolTip")
            tryCompare(tip, "showing", true)
            compare(String(tip.item.contentItem.color), String(Theme.onTooltip))
            compare(String(tip.item.background.color), String(Theme.tooltipFill))
            compare(shownTips(), ["Save the scene order (Ctrl+S)"])
            shoot(screen, "detail-tooltip")
            mouseClick(findChild(view, "undoButton"))
            tryCompare(save, "visible", false)
            tryVerify(() => shownTips().indexOf("Save the scene order (Ctrl+S)") < 0)
            // The undone move's rows slide back over the next frames.
            verify(Frames.waitForFrame(view))
            tryCompare(view.orderBox, "settling", false)

            const badge = findChild(rowItem(1), "badge")
            mouseMove(badge)
            mouseClick(badge)
            tryVerify(() => shownTips().indexOf("Click again to delete") >= 0)
            mouseClick(badge)
            tryCompare(editor.order, "hasChanges", true)
            tryVerify(() => shownTips().indexOf("Click again to delete") < 0)
        }

        function test_rowsAndCardsShowHover() {
            // Tall enough for the available cards to be on screen.
            window.height = 1400
            settle()
            const layer = findChild(rowItem(1), "hoverLayer")
            mouseMove(screen, 1, 1)
            verify(!layer.visible)
            mouseMove(findChild(rowItem(1), "label"))
            tryCompare(layer, "visible", true)
            const card = findChild(view.availableList, "available_hello.json")
            mouseMove(card)
            tryCompare(layer, "visible", false)
            tryCompare(findChild(card, "hoverLayer"), "visible", true)
            window.height = 1000
        }

        // The hint stands where the unsaved chip and its buttons come: the header keeps its height.
        function test_hintGivesWayToTheUnsavedChip() {
            const hint = findChild(view, "orderHint")
            const header = findChild(view, "orderHeader")
            compare(hint.text, "Drag scenes to reorder or drop new ones in; click a number to delete.")
            verify(hint.visible)
            const height = header.height
            const box = view.orderBox.mapToItem(view, 0, 0).y
            editor.order.onReorder(0, 2)
            settle()
            verify(!hint.visible)
            verify(findChild(view, "unsavedBadge").visible)
            compare(header.height, height)
            compare(view.orderBox.mapToItem(view, 0, 0).y, box)
        }

        function test_editDialogCtrlEnterSaves() {
            const path = device + "/animations/hello.json"
            openOrderEdit()
            const dialog = view.dialogs.editDialog
            mouseClick(dialog.textArea, 10, 10)
            keyClick(Qt.Key_End, Qt.ControlModifier)
            keyClick(Qt.Key_Return)
            typeText("there")
            verify(dialog.opened)
            verify(dialog.textArea.text.endsWith("\nthere"))
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            tryCompare(dialog, "visible", false)
            tryCompare(editor, "busy", false)
            verify(TestDevices.readText(path).indexOf("Hi from the shop window!\\nthere") >= 0)
        }

        function test_editDialogAsksBeforeDiscarding_data() {
            return [
                { tag: "click outside", dismiss: () => mouseClick(screen, 5, screen.height - 5) },
                { tag: "escape", dismiss: () => keyClick(Qt.Key_Escape) },
            ]
        }

        function test_editDialogAsksBeforeDiscarding(data) {
            const path = device + "/animations/hello.json"
            const before = TestDevices.readText(path)
            openOrderEdit()
            const dialog = view.dialogs.editDialog
            typeText("X")
            data.dismiss()
            const question = dialog.discardQuestion
            tryCompare(question, "opened", true)
            verify(dialog.visible)
            compare(question.title, "Discard your changes?")
            if (data.tag === "click outside")
                shoot(screen, "edit-discard")

            // Keep editing goes back to the field with what was typed.
            mouseClick(findChild(question.footer, "keepEditingButton"))
            tryCompare(question, "visible", false)
            verify(dialog.opened)
            tryVerify(() => dialog.nameField.activeFocus)
            compare(dialog.nameField.text, "HelloX")

            data.dismiss()
            tryCompare(question, "opened", true)
            mouseClick(findChild(question.footer, "discardEditButton"))
            tryCompare(dialog, "visible", false)
            tryCompare(editor, "busy", false)
            compare(TestDevices.readText(path), before)
        }

        // Thumb and track stay shown whether or not the body scrolls.
        function test_pageScrollBarAlwaysShown() {
            const scroller = findChild(page, "bodyScroller")
            const bar = scroller.ScrollBar.vertical
            for (const height of [1400, 500]) {
                window.height = height
                tryCompare(bar, "visible", true)
                tryCompare(bar.contentItem, "opacity", 1)
                tryCompare(bar.background, "opacity", 1)
            }
            window.height = 1000
        }
    }
}
