import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest
import GlimmerCubeTestDevices

// A device backed up into an archive on the computer and restored from it on its screen, in the
// application's own window with real clicks: the save dialog's suggestion, the restore preview and
// its exact tick box, the question about unsaved edits, refusals that write nothing, and the way
// back from a damaged show card. With GLIMMERCUBE_SCREENSHOT_DIR set, the preview is saved there.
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
        name: "BackupRestore"

        property ApplicationWindow window
        property Item screen
        // Where the archives go, on the computer.
        property string computer

        function initTestCase() {
            window = windowComponent.createObject(null)
            tryCompare(window, "visible", true)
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

        // A folder a test made immutable, made plain again however the test ends.
        property string immutable

        function cleanup() {
            if (immutable.length > 0)
                verify(TestDevices.setImmutable(immutable, false))
            immutable = ""
            clearNotifications()
        }

        function beforeShot() {
            if (view)
                settle()
            tryVerify(() => host.shownFraction === 0 || host.shownFraction === 1)
        }

        function scenes(file) {
            return device + "/animations/" + file
        }

        function waitUntilDone() {
            tryCompare(editor.backup, "busy", false, 30000)
            tryCompare(editor, "busy", false, 30000)
            // The progress covers the screen until it has faded out.
            tryVerify(() => !dialogShown("backupProgress"))
        }

        // Backs the open device up through "Back up…" into `name` on the computer; its notice
        // is dismissed unless `keepNotice`, so that what follows tells its own at once.
        function backUp(name, keepNotice) {
            const archive = computer + "/" + name
            DesktopStandIns.answerFileDialogsWith([archive])
            mouseClick(view.usageCard.backUpButton)
            waitUntilDone()
            verify(TestDevices.exists(archive), archive)
            if (!keepNotice) {
                tryVerify(() => host.text.startsWith("Backed up"), 5000, host.text)
                clearNotifications()
            }
            return archive
        }

        // Chooses `archive` after a click on `button` and waits for the preview.
        function openPreview(archive, button) {
            DesktopStandIns.answerFileDialogsWith([archive])
            mouseClick(button || view.usageCard.restoreButton)
            openedDialog("restoreDialog")
        }

        function dialogChild(name) {
            const dialog = view.dialogs.restoreDialog
            return findChild(dialog.contentItem, name) || findChild(dialog.footer, name)
        }

        function test_backUpSuggestsTheDatedNameAndHoldsEveryFile() {
            const archive = backUp("cube.zip", true)
            verify(/\/GLIMMERCUBE-\d{4}-\d\d-\d\d\.zip$/.test(DesktopStandIns.lastSuggestedPath),
                   DesktopStandIns.lastSuggestedPath)
            verify(DesktopStandIns.lastFilter.indexOf("*.zip") >= 0, DesktopStandIns.lastFilter)
            tryCompare(host, "text", "Backed up 9 files (2.8 KB) to cube.zip in " + computer)
            // The folder is one click away, in the desktop's file manager.
            DesktopStandIns.recordOpenedUrls()
            compare(host.actionText, "Open folder")
            shoot(screen, "backup-done")
            mouseClick(findChild(host, "snackbarAction"))
            tryCompare(DesktopStandIns, "openedPaths", [computer])

            // Every file of the device is in it, byte for byte: restoring it changes nothing.
            openPreview(archive)
            compare(dialogChild("restoreSummary").text,
                    "GLIMMERCUBE already holds every file of this backup as it is.")
            compare(view.dialogs.restoreDialog.unchangedCount, 9)
            verify(!dialogChild("restoreConfirm").enabled)
            mouseClick(dialogChild("restoreCancel"))
            tryCompare(view.dialogs.restoreDialog, "visible", false)
        }

        // A backup chosen on the device itself writes nothing there, and the next one starts
        // elsewhere.
        function test_backUpOntoTheDeviceIsRefused() {
            const original = DesktopStandIns.treeDigest(device)
            DesktopStandIns.answerFileDialogsWith([device + "/cube.zip"])
            mouseClick(view.usageCard.backUpButton)
            waitUntilDone()
            tryVerify(() => host.text.indexOf("it would be on the device it backs up") >= 0, 5000,
                      host.text)
            compare(DesktopStandIns.treeDigest(device), original)

            backUp("cube.zip")
            verify(DesktopStandIns.lastSuggestedPath.indexOf(device + "/") !== 0,
                   DesktopStandIns.lastSuggestedPath)
        }

        function test_restorePreviewThenExactRestore() {
            const original = DesktopStandIns.treeDigest(device)
            const archive = backUp("cube.zip")
            // The device damaged by hand: a scene edited, one removed, one added.
            verify(TestDevices.writeText(scenes("hello.json"),
                                         '{"name": "Hello", "frames": [], "loop": true}'))
            verify(TestDevices.removeFile(scenes("party.json")))
            verify(TestDevices.writeText(scenes("intruder.json"), '{"name": "Intruder"}'))
            tryVerify(() => editor.order.workingOrder[5] === "party", 5000, JSON.stringify(editor.order.workingOrder))
            waitUntilDone()

            openPreview(archive)
            const dialog = view.dialogs.restoreDialog
            compare(dialog.title, "Restore GLIMMERCUBE from cube.zip?")
            compare([dialog.addedCount, dialog.replacedCount, dialog.onlyOnDeviceCount,
                     dialog.unchangedCount], [1, 1, 1, 7])
            compare(dialogChild("restoreSummary").text,
                    "Restoring writes to GLIMMERCUBE: 1 file added, 1 file replaced.")
            compare(dialogChild("restoreOnlyOnDevice").text,
                    "1 file only on GLIMMERCUBE is kept.")
            const files = dialogChild("restoreFiles")
            tryCompare(files, "count", 10)
            // Grouped as the restore treats them, the replaced file with both sizes.
            const replaced = files.model.index(1, 0)
            compare(files.model.data(replaced, RestorePlanModel.PathRole), "animations/hello.json")
            verify(/^[0-9.]+ B → 244\.0 B$/.test(files.model.data(replaced,
                                                                   RestorePlanModel.SizeTextRole)))
            shoot(screen, "restore-preview")

            mouseClick(dialogChild("restoreExact"))
            compare(dialogChild("restoreSummary").text,
                    "Restoring writes to GLIMMERCUBE: 1 file added, 1 file replaced, 1 file removed.")
            compare(dialogChild("restoreOnlyOnDevice").text,
                    "1 file only on GLIMMERCUBE is removed.")
            shoot(screen, "restore-preview-exact")
            mouseClick(dialogChild("restoreConfirm"))
            waitUntilDone()

            compare(DesktopStandIns.treeDigest(device), original)
            tryCompare(host, "text", "Restored GLIMMERCUBE from cube.zip\n2 files written\n1 file removed")
            // The editor reads the device again.
            tryCompare(editor.order, "workingOrder", loadedOrder)
            verify(!editor.order.hasChanges)
            verify(!editor.access.readOnly)
        }

        function test_unsavedEditsAskedAboutFirst() {
            const archive = backUp("cube.zip")
            verify(TestDevices.removeFile(scenes("party.json")))
            tryVerify(() => editor.order.workingOrder[5] === "party", 5000, JSON.stringify(editor.order.workingOrder))
            waitUntilDone()
            editor.order.onReorder(0, 2)
            verify(editor.order.hasChanges)

            // Cancel: no dialog, nothing written, the edit stays.
            DesktopStandIns.answerFileDialogsWith([archive])
            const answered = DesktopStandIns.dialogsAnswered
            mouseClick(view.usageCard.restoreButton)
            tryVerify(() => !!view.dialogs.restoreGuard.dialog && view.dialogs.restoreGuard.dialog.opened)
            const question = view.dialogs.restoreGuard.dialog
            mouseClick(findChild(question.footer, "discardCancel"))
            tryCompare(question, "visible", false)
            compare(DesktopStandIns.dialogsAnswered, answered)
            verify(editor.order.hasChanges)

            // Discard lets the restore go on; the edit stays until the restore writes.
            mouseClick(view.usageCard.restoreButton)
            tryCompare(question, "opened", true)
            mouseClick(findChild(question.footer, "discardDiscard"))
            openedDialog("restoreDialog")
            verify(editor.order.hasChanges)
            mouseClick(dialogChild("restoreConfirm"))
            waitUntilDone()
            verify(TestDevices.exists(scenes("party.json")))
            tryCompare(editor.order, "workingOrder", loadedOrder)
            verify(!editor.order.hasChanges)

            // Asked again the next time: the answer was for that restore only.
            editor.order.onReorder(0, 2)
            mouseClick(view.usageCard.restoreButton)
            tryCompare(question, "opened", true)
            mouseClick(findChild(question.footer, "discardCancel"))
            tryCompare(question, "visible", false)
        }

        function test_refusalsWriteNothing() {
            const before = DesktopStandIns.treeDigest(device)
            const notZip = computer + "/notes.zip"
            verify(TestDevices.writeText(notZip, "these are notes, not an archive"))
            DesktopStandIns.answerFileDialogsWith([notZip])
            mouseClick(view.usageCard.restoreButton)
            waitUntilDone()
            tryCompare(host, "text", "notes.zip cannot be restored: it is not a zip archive")
            verify(!dialogShown("restoreDialog"))
            compare(DesktopStandIns.treeDigest(device), before)

            // A dismissed preview writes nothing either.
            const archive = backUp("cube.zip")
            verify(TestDevices.removeFile(scenes("party.json")))
            const changed = DesktopStandIns.treeDigest(device)
            openPreview(archive)
            DesktopStandIns.typeKey(view.dialogs.restoreDialog.contentItem, Qt.Key_Escape)
            tryCompare(view.dialogs.restoreDialog, "visible", false)
            waitUntilDone()
            compare(DesktopStandIns.treeDigest(device), changed)
            verify(view.usageCard.restoreButton.enabled)
        }

        function test_spaceCheckedBeforeAnyWrite() {
            const archive = backUp("cube.zip")
            // The removed scene no longer fits beside the filler; removing the filler makes room.
            verify(TestDevices.removeFile(scenes("party.json")))
            verify(TestDevices.writeText(device + "/filler.bin", "x".repeat(1990656 - 2700)))
            const before = DesktopStandIns.treeDigest(device)
            openPreview(archive)
            const problem = dialogChild("restoreSpaceProblem")
            verify(problem.visible)
            verify(/^Not enough space on GLIMMERCUBE: these files need [0-9.]+ B, [0-9.]+ B is free\. Nothing will be written\.$/
                   .test(problem.text), problem.text)
            verify(!dialogChild("restoreConfirm").enabled)
            // The usage card behind the dialog counts the filler once the device has been read.
            tryCompare(page.controller, "barLabel", "100.0%")
            shoot(screen, "restore-no-space")

            mouseClick(dialogChild("restoreExact"))
            verify(!problem.visible)
            verify(dialogChild("restoreConfirm").enabled)
            mouseClick(dialogChild("restoreCancel"))
            tryCompare(view.dialogs.restoreDialog, "visible", false)
            compare(DesktopStandIns.treeDigest(device), before)
        }

        // An archive without a show card is no backup of the device: the preview says so and
        // offers no exact restore, and the restore adds its files and takes nothing away.
        function test_notABackupOffersNoExact() {
            const photos = computer + "/photos"
            verify(TestDevices.writeText(photos + "/photos/cat.jpg", "a cat"))
            const archive = computer + "/photos.zip"
            verify(TestDevices.backUp(photos, archive))
            const showcard = TestDevices.readText(device + "/showcard.json")

            openPreview(archive)
            const notice = dialogChild("restoreNotABackup")
            verify(notice.visible)
            compare(notice.text, "photos.zip is not a backup of a device: it holds no "
                    + "showcard.json. Its files can be added to GLIMMERCUBE; nothing on it is removed.")
            verify(!dialogChild("restoreExact").visible)
            compare(view.dialogs.restoreDialog.onlyOnDeviceCount, 9)
            shoot(screen, "restore-not-a-backup")
            mouseClick(dialogChild("restoreConfirm"))
            waitUntilDone()
            tryCompare(host, "text", "Restored GLIMMERCUBE from photos.zip\n1 file written")
            compare(TestDevices.readText(device + "/photos/cat.jpg"), "a cat")
            compare(TestDevices.readText(device + "/showcard.json"), showcard)
        }

        // A backup whose show card is no show card: it is said, and the device keeps its own.
        function test_damagedShowcardOfTheBackupIsKept() {
            const broken = computer + "/broken"
            verify(TestDevices.writeText(broken + "/showcard.json", "these are notes"))
            verify(TestDevices.writeText(broken + "/animations/hello.json", '{"name": "Hello again"}'))
            const archive = computer + "/broken.zip"
            verify(TestDevices.backUp(broken, archive))
            const showcard = TestDevices.readText(device + "/showcard.json")

            openPreview(archive)
            verify(/^broken\.zip is not a backup of a device: its showcard\.json is damaged and is not restored: it is not valid JSON/
                   .test(dialogChild("restoreNotABackup").text), dialogChild("restoreNotABackup").text)
            verify(!dialogChild("restoreOrderChange").visible)
            mouseClick(dialogChild("restoreConfirm"))
            waitUntilDone()
            compare(TestDevices.readText(scenes("hello.json")), '{"name": "Hello again"}')
            compare(TestDevices.readText(device + "/showcard.json"), showcard)
        }

        // The preview says when the order changes; an exact restore that removes most of the
        // device asks once more, and Cancel there writes nothing.
        function test_exactRemovingMostAsksOnceMore() {
            const card = computer + "/card"
            verify(TestDevices.writeText(card + "/showcard.json",
                                         '{"scenes": "animations", "order": ["hello"]}'))
            const archive = computer + "/card.zip"
            verify(TestDevices.backUp(card, archive))
            const before = DesktopStandIns.treeDigest(device)

            openPreview(archive)
            const dialog = view.dialogs.restoreDialog
            compare(dialogChild("restoreOrderChange").text,
                    "The scene order will be replaced: 6 → 1 entry.")
            mouseClick(dialogChild("restoreExact"))
            mouseClick(dialogChild("restoreConfirm"))
            const question = openedDialog("restoreRemovalDialog")
            compare(question.title, "This removes 8 of 9 files from GLIMMERCUBE")
            shoot(screen, "restore-removal-question")
            mouseClick(findChild(question.footer, "restoreRemovalCancel"))
            tryCompare(question, "visible", false)
            waitUntilDone()
            compare(DesktopStandIns.treeDigest(device), before)

            openPreview(archive)
            mouseClick(dialogChild("restoreExact"))
            mouseClick(dialogChild("restoreConfirm"))
            openedDialog("restoreRemovalDialog")
            mouseClick(findChild(question.footer, "restoreRemovalConfirm"))
            waitUntilDone()
            tryCompare(host, "text", "Restored GLIMMERCUBE from card.zip\n1 file written\n8 files removed")
            compare(TestDevices.readText(device + "/showcard.json"),
                    '{"scenes": "animations", "order": ["hello"]}')
            verify(!TestDevices.exists(scenes("hello.json")))
        }

        // A restore the device stops taking part-way says what it wrote and what it did not,
        // and the show card, which goes last, is the device's own still.
        function test_stoppedRestoreSaysWhatItDidNot() {
            const source = computer + "/source"
            verify(TestDevices.writeText(source + "/showcard.json",
                                         '{"scenes": "animations", "order": ["aaa"]}'))
            verify(TestDevices.writeText(source + "/animations/aaa.json", '{"name": "First"}'))
            verify(TestDevices.writeText(source + "/extras/photo.json", '{"name": "Photo"}'))
            const archive = computer + "/source.zip"
            verify(TestDevices.backUp(source, archive))
            const showcard = TestDevices.readText(device + "/showcard.json")
            verify(TestDevices.writeText(device + "/extras/old.json", "{}"))
            if (!TestDevices.setImmutable(device + "/extras", true))
                skip("no immutable folders here (chattr +i needs root on ext4 or the like)")
            immutable = device + "/extras"

            openPreview(archive)
            mouseClick(dialogChild("restoreConfirm"))
            waitUntilDone()
            tryVerify(() => /^The restore from source\.zip stopped: Cannot write file '.*extras\/photo\.json': Operation not permitted\nThe files written before it are whole\n1 file written\n2 files not written\nRestore it again to finish$/
                      .test(host.text), 5000, host.text)
            compare(TestDevices.readText(scenes("aaa.json")), '{"name": "First"}')
            compare(TestDevices.readText(device + "/showcard.json"), showcard)
        }

        function test_damagedShowcardRestoredFromItsPanel() {
            const archive = backUp("cube.zip")
            const showcard = TestDevices.readText(device + "/showcard.json")
            verify(TestDevices.writeText(device + "/showcard.json",
                                         '{"scenes": "animations", "order": ["hello"'))
            editor.session.refresh()
            const panel = findChild(view, "damagedPanel")
            tryCompare(panel, "visible", true)
            waitUntilDone()

            openPreview(archive, findChild(panel, "restoreFromBackupButton"))
            compare(view.dialogs.restoreDialog.replacedCount, 1)
            mouseClick(dialogChild("restoreConfirm"))
            waitUntilDone()
            compare(TestDevices.readText(device + "/showcard.json"), showcard)
            tryCompare(panel, "visible", false)
            tryCompare(editor.order, "workingOrder", loadedOrder)
        }
    }
}
