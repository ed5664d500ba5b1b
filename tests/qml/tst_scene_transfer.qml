import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest
import GlimmerCubeTestDevices

// Scene files onto and off a real copy of the demo device, in the application's own window:
// added through the file dialog's answer and by a file-manager drop, collisions asked about, a
// batch too large for the device refused, and scenes removed after their confirmation. With
// GLIMMERCUBE_SCREENSHOT_DIR set, the questions and the refusal are saved as pictures there.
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
        name: "SceneTransfer"

        // The application window the screens are shown in, and its content.
        property ApplicationWindow window
        property Item screen
        // Where the files to add are, on the computer.
        property string computer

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

        function init() {
            computer = TestDevices.emptyDirectory()
            openDevice(TestDevices.demoDevice())
        }

        function beforeShot() {
            if (view)
                settle()
            tryVerify(() => host.shownFraction === 0 || host.shownFraction === 1)
        }

        function scenes(file) {
            return device + "/animations/" + (file || "")
        }

        // Writes a scene file on the computer and returns its path.
        function sceneOnComputer(name, tag, bytes) {
            const path = computer + "/" + name
            verify(DesktopStandIns.writeScene(path, tag, bytes || 120))
            return path
        }

        // The available card of `file`, scrolled into view; null when there is none.
        function card(file) {
            const list = view.availableList
            list.forceLayout()
            for (let i = 0; i < list.count; ++i) {
                list.positionViewAtIndex(i, ListView.Contain)
                list.forceLayout()
                const item = list.itemAtIndex(i)
                if (item && item.file === file)
                    return item
            }
            return null
        }

        // Checking a batch reads every file whole: a large one takes a while on a loaded machine.
        function waitUntilDone() {
            tryCompare(editor.transfer, "busy", false, 30000)
            tryCompare(editor, "busy", false, 30000)
        }

        // The files chosen in the dialog after a click on "Add scenes…".
        function addThroughDialog(paths) {
            DesktopStandIns.answerFileDialogsWith(paths)
            mouseClick(findChild(view, "addScenesButton"))
        }

        // Leaves what killed writes leave (the writer's temporaries, a minute old) in the root,
        // the scenes folder and a folder a restore wrote, and a file of the owner's that looks
        // like one; answers their paths.
        function leaveKilledWrites(root) {
            const killed = [TestDevices.temporaryFileOf(root + "/showcard.json", 1),
                            TestDevices.temporaryFileOf(root + "/animations/fire.json", 2),
                            TestDevices.temporaryFileOf(root + "/extras/photo.json", 3)]
            for (const path of killed) {
                verify(TestDevices.writeText(path, "{\"half\": "))
                verify(DesktopStandIns.makeOlder(path, 120))
            }
            const owners = root + "/animations/todo.1234567.tmp"
            verify(TestDevices.writeText(owners, "the owner's"))
            verify(DesktopStandIns.makeOlder(owners, 3600))
            return { killed: killed, owners: owners }
        }

        function test_leftoversSweptWhenTheScreenOpens() {
            const other = TestDevices.demoDevice()
            const left = leaveKilledWrites(other)
            const live = TestDevices.temporaryFileOf(other + "/animations/hello.json", 4)
            verify(TestDevices.writeText(live, "{\"being\": \"written\"}"))
            openDevice(other)
            tryVerify(() => left.killed.every(path => !TestDevices.exists(path)))
            // A writer at work now is spared, and the owner's file stays.
            verify(TestDevices.exists(live))
            compare(TestDevices.readText(left.owners), "the owner's")
            // The temporaries are no scenes: the list never showed them.
            verify(card(left.killed[1].split("/").pop()) === null)
        }

        // Each write of the screen sweeps first, not only the screen's opening: what killed
        // writes left after it opened is gone once the next save, edit or add is done.
        function test_everyWriteSweepsFirst_data() {
            return [{ tag: "save" }, { tag: "text edit" }, { tag: "add" }]
        }

        function test_everyWriteSweepsFirst(data) {
            const left = leaveKilledWrites(device)
            if (data.tag === "save") {
                editor.order.onReorder(0, 2)
                tryVerify(() => findChild(view, "saveButton").visible)
                mouseClick(findChild(view, "saveButton"))
                tryVerify(() => host.text === "Scene order saved successfully!", 5000, host.text)
            } else if (data.tag === "text edit") {
                tryVerify(() => findChild(rowItem(0), "pencil").visible)
                mouseClick(findChild(rowItem(0), "pencil"))
                const dialog = openedDialog("editDialog")
                mouseClick(dialog.textArea, 10, 10)
                dialog.textArea.selectAll()
                DesktopStandIns.typeText(dialog.textArea, "Closed")
                compare(dialog.textArea.text, "Closed")
                mouseClick(findChild(dialog.footer, "saveEditButton"))
                tryCompare(dialog, "visible", false)
                tryVerify(() => TestDevices.readJson(scenes("hello.json")).frames[0][0][1]
                          === "Closed", 5000)
            } else {
                addThroughDialog([sceneOnComputer("aurora.json", "aurora")])
                waitUntilDone()
                verify(TestDevices.exists(scenes("aurora.json")))
            }
            waitUntilDone()
            tryVerify(() => left.killed.every(path => !TestDevices.exists(path)), 5000)
            compare(TestDevices.readText(left.owners), "the owner's")
        }

        function test_addThroughTheDialog() {
            const usedBefore = page.controller.usedText
            const good = sceneOnComputer("Aurora.json", "aurora")
            const renamed = sceneOnComputer("what?.json", "question")
            const notJson = computer + "/broken.json"
            verify(TestDevices.writeText(notJson, "{ not json"))
            addThroughDialog([good, notJson, renamed])
            verify(DesktopStandIns.lastFilter.indexOf("*.json") >= 0, DesktopStandIns.lastFilter)
            waitUntilDone()

            // Exactly the bytes chosen land, under a name the FAT can hold; the refused file
            // leaves nothing behind.
            compare(TestDevices.readText(scenes("Aurora.json")), TestDevices.readText(good))
            compare(TestDevices.readText(scenes("what_.json")), TestDevices.readText(renamed))
            verify(!TestDevices.exists(scenes("broken.json")))
            tryVerify(() => host.text.indexOf("Added 2 scenes") === 0, 5000, host.text)
            verify(host.text.indexOf("broken.json cannot be added") >= 0, host.text)
            verify(host.text.indexOf("what?.json was added as what_.json") >= 0, host.text)

            // They show at once, marked new; the cards already there are not.
            tryVerify(() => card("what_.json") !== null)
            verify(findChild(card("Aurora.json"), "newMark").visible)
            verify(findChild(card("what_.json"), "newMark").visible)
            verify(!shown(findChild(card("fire.json"), "newMark")))
            tryVerify(() => page.controller.usedText !== usedBefore, 5000)
            clearNotifications()
            shoot(screen, "add-new-marks")
            // The order is the user's to change: nothing was added to it.
            compare(editor.order.workingOrder, loadedOrder)
            verify(!editor.order.hasChanges)
        }

        function test_addByDropFromFileManager() {
            const dropped = sceneOnComputer("dropped.json", "dropped")
            const at = view.orderBox.mapToItem(page, 20, 20)
            verify(DesktopStandIns.dropFiles(page, at.x, at.y, [dropped]))
            waitUntilDone()
            compare(TestDevices.readText(scenes("dropped.json")), TestDevices.readText(dropped))
            tryVerify(() => card("dropped.json") !== null)
            verify(findChild(card("dropped.json"), "newMark").visible)
            compare(DesktopStandIns.dialogsAnswered, 0)
        }

        function test_collisionsAskedWithForAll() {
            const fireBefore = TestDevices.readText(scenes("fire.json"))
            const fire = sceneOnComputer("fire.json", "new fire")
            // FAT ignores case: Hello.json is hello.json's name.
            const hello = sceneOnComputer("Hello.json", "new hello")
            const party = sceneOnComputer("party.json", "new party")
            addThroughDialog([fire, hello, party])
            const dialog = openedDialog("collisionDialog")
            compare(dialog.file, "fire.json")
            compare(dialog.keepBothName, "fire (2).json")
            compare(findChild(dialog.contentItem, "collisionForAll").text,
                    "Do the same for the other 2 colliding files")
            shoot(screen, "add-collision")
            mouseClick(findChild(dialog.footer, "collisionKeepBoth"))

            tryCompare(dialog, "opened", true)
            compare(dialog.file, "Hello.json")
            compare(dialog.collidesWith, ["hello.json"])
            mouseClick(findChild(dialog.contentItem, "collisionForAll"))
            mouseClick(findChild(dialog.footer, "collisionReplace"))
            waitUntilDone()
            tryCompare(dialog, "visible", false)

            compare(TestDevices.readText(scenes("fire.json")), fireBefore)
            compare(TestDevices.readText(scenes("fire (2).json")), TestDevices.readText(fire))
            // Replace keeps the device's name, so the order still names it.
            compare(TestDevices.readText(scenes("hello.json")), TestDevices.readText(hello))
            compare(TestDevices.readText(scenes("party.json")), TestDevices.readText(party))
            verify(!TestDevices.exists(scenes("Hello.json")))
            tryVerify(() => host.text.indexOf("Added 3 scenes") === 0, 5000, host.text)
            verify(host.text.indexOf("Hello.json replaced hello.json") >= 0, host.text)
        }

        function test_cancelledCollisionWritesNothing() {
            const before = DesktopStandIns.treeDigest(device)
            addThroughDialog([sceneOnComputer("new.json", "new"), sceneOnComputer("fire.json", "f")])
            openedDialog("collisionDialog")
            verify(!findChild(view.dialogs.collisionDialog.contentItem, "collisionForAll").visible)
            // A click beside the question dismisses it.
            mouseClick(screen, 5, screen.height - 5)
            waitUntilDone()
            compare(DesktopStandIns.treeDigest(device), before)
            verify(findChild(view, "addScenesButton").enabled)
        }

        function test_notEnoughSpaceWritesNothing() {
            const before = DesktopStandIns.treeDigest(device)
            const huge = sceneOnComputer("huge.json", "huge", 2100000)
            const small = sceneOnComputer("small.json", "small")
            addThroughDialog([small, huge])
            waitUntilDone()
            tryVerify(() => host.text.indexOf("Not enough space on GLIMMERCUBE: these files need ")
                      === 0, 5000, host.text)
            verify(/need [0-9.]+ [KM]B, [0-9.]+ [KM]B is free$/.test(host.text), host.text)
            compare(DesktopStandIns.treeDigest(device), before)
            verify(card("small.json") === null)
            shoot(screen, "add-not-enough-space")
        }

        // The card's remove action: right-click opens its menu, and so does its menu button.
        function openRemoveFromMenu(file, rightClick) {
            const target = card(file)
            verify(target, file)
            if (rightClick) {
                mouseClick(target, target.width / 2, target.height / 2, Qt.RightButton)
            } else {
                const button = findChild(target, "menuButton")
                mouseClick(button)
            }
            const menu = findChild(view.availableArea, "cardMenu")
            tryCompare(menu, "opened", true)
            const item = findChild(menu.contentItem, "removeSceneItem")
            mouseClick(item)
            openedDialog("removeDialog")
            compare(view.dialogs.removeDialog.file, file)
        }

        function test_removeSceneOutsideTheOrder() {
            const showcard = TestDevices.readText(device + "/showcard.json")
            openRemoveFromMenu("birthday.json", true)
            mouseClick(findChild(view.dialogs.removeDialog.footer, "removeCancel"))
            tryCompare(view.dialogs.removeDialog, "visible", false)
            verify(TestDevices.exists(scenes("birthday.json")))

            const usedBefore = page.controller.usedText
            openRemoveFromMenu("birthday.json", false)
            const text = findChild(view.dialogs.removeDialog.contentItem, "removeText").text
            compare(text, "birthday.json (250.0 B) will be deleted from GLIMMERCUBE. This cannot be undone.")
            verify(!findChild(view.dialogs.removeDialog.contentItem, "removeOrderText").visible)
            mouseClick(findChild(view.dialogs.removeDialog.footer, "removeConfirm"))
            waitUntilDone()
            verify(!TestDevices.exists(scenes("birthday.json")))
            compare(TestDevices.readText(device + "/showcard.json"), showcard)
            tryVerify(() => card("birthday.json") === null)
            tryCompare(host, "text", "Removed birthday.json")
            tryVerify(() => page.controller.usedText !== usedBefore, 5000)
        }

        function test_removeSceneTheOrderUses() {
            // An unsaved move first: the removal's save writes it too, as the dialog says.
            editor.order.onReorder(0, 2)
            compare(editor.order.workingOrder[1], "Hello")
            const fire = card("fire.json")
            view.availableList.currentIndex = fire.index
            view.availableList.forceActiveFocus()
            DesktopStandIns.typeKey(view.availableList, Qt.Key_Delete)
            const dialog = openedDialog("removeDialog")
            compare(dialog.file, "fire.json")
            compare(dialog.orderRows, 1)
            const orderText = findChild(dialog.contentItem, "removeOrderText")
            verify(orderText.visible)
            compare(orderText.text, "1 row of the scene order uses this scene. Removing it also "
                    + "removes that row and saves the scene order.")
            const others = findChild(dialog.contentItem, "removeOtherChanges")
            verify(others.visible)
            verify(others.text.indexOf("Hello") >= 0, others.text)
            shoot(screen, "remove-confirm")
            mouseClick(findChild(dialog.footer, "removeConfirm"))
            waitUntilDone()

            verify(!TestDevices.exists(scenes("fire.json")))
            const expected = ["ticker", "hello", "countdown", "clock", "party"]
            compare(TestDevices.readJson(device + "/showcard.json").order, expected)
            compare(TestDevices.readJson(device + "/showcard.json").brightness, 80)
            compare(editor.order.workingOrder, ["News Ticker", "Hello", "Countdown", "  Desk Clock ",
                                          "Party Lights"])
            verify(!editor.order.hasChanges)
            // Nothing brings the removed scene's row back into what a save would write.
            verify(!editor.order.canUndo)
            editor.order.resetChanges()
            compare(TestDevices.readJson(device + "/showcard.json").order, expected)
        }

        function test_removeUnsavedRowStillSavedOnDevice() {
            // The row of fire is deleted on screen but not saved: the device's order still names
            // the file, so removing it saves the order shown.
            editor.order.toggleOrDeleteAt(2)
            editor.order.toggleOrDeleteAt(2)
            compare(editor.order.workingOrder.indexOf("Campfire"), -1)
            openRemoveFromMenu("fire.json", false)
            compare(view.dialogs.removeDialog.orderRows, 0)
            verify(view.dialogs.removeDialog.savesOrder)
            mouseClick(findChild(view.dialogs.removeDialog.footer, "removeConfirm"))
            waitUntilDone()
            verify(!TestDevices.exists(scenes("fire.json")))
            compare(TestDevices.readJson(device + "/showcard.json").order,
                    ["hello", "ticker", "countdown", "clock", "party"])
        }

        function test_removeSceneOutsideTheOrderKeepsUnsavedChanges() {
            // Neither the order on screen nor the device's names birthday.json: it goes without a
            // save, as the dialog says, so the unsaved move stays the owner's to save (and a
            // device too full for an order can make room so).
            const showcard = TestDevices.readText(device + "/showcard.json")
            editor.order.onReorder(0, 2)
            verify(editor.order.hasChanges)
            openRemoveFromMenu("birthday.json", false)
            verify(!view.dialogs.removeDialog.savesOrder)
            verify(!findChild(view.dialogs.removeDialog.contentItem, "removeOrderText").visible)
            mouseClick(findChild(view.dialogs.removeDialog.footer, "removeConfirm"))
            waitUntilDone()
            verify(!TestDevices.exists(scenes("birthday.json")))
            compare(TestDevices.readText(device + "/showcard.json"), showcard)
            tryCompare(host, "text", "Removed birthday.json")
            verify(editor.order.hasChanges)
            compare(editor.order.workingOrder[1], "Hello")
        }
    }
}
