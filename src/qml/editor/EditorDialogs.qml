import QtQuick
import GlimmerCube

// What the device screen asks and tells: the notifications of its editor, the questions its flows
// ask, each in a dialog made the first time it is asked for, the desktop's file dialogs for adding,
// backing up and restoring, and the question about unsaved edits before a restore replaces them.
Item {
    id: dialogs

    required property SceneOrderEditor editor

    // Each is null until it is first asked for.
    readonly property alias editDialog: editDialogLoader.item
    readonly property alias resetQuestion: resetQuestionLoader.item
    readonly property alias saveDialog: saveDialogLoader.item
    readonly property alias conflictDialog: conflictDialogLoader.item
    readonly property alias collisionDialog: collisionDialogLoader.item
    readonly property alias removeDialog: removeDialogLoader.item
    readonly property alias scenesFolderDialog: scenesFolderDialogLoader.item
    readonly property alias restoreDialog: restoreDialogLoader.item
    readonly property alias restoreRemovalDialog: restoreRemovalDialogLoader.item
    readonly property alias backupProgress: backupProgressLoader.item
    readonly property alias restoreGuard: restoreGuard

    // The dialog `loader` makes, made now if it was not yet.
    function dialog(loader) {
        loader.active = true
        return loader.item
    }

    // Adds the scene files chosen in the desktop's file dialog.
    function chooseScenesToAdd() {
        const files = FileDialogs.openFiles("Add scenes", "Scene files (*.json)")
        editor.transfer.addFiles(files)
    }

    // Backs the device up into the archive chosen in the desktop's save dialog.
    function backUp() {
        const archive = FileDialogs.saveFile("Back up " + editor.shortName,
                                             editor.backup.suggestedArchiveName(),
                                             "Zip archives (*.zip)", "zip", editor.devicePath)
        editor.backup.backUpTo(archive)
    }

    // A restore replaces the order that unsaved edits change, so they are asked about first; they
    // stay until a restore actually writes.
    function chooseBackupToRestore() {
        if (restoreGuard.mayLeave(() => dialogs.openBackupToRestore()))
            openBackupToRestore()
    }

    function openBackupToRestore() {
        restoreGuard.confirmed = false
        const archive = FileDialogs.openFile("Restore " + editor.shortName + " from a backup",
                                             "Zip archives (*.zip)")
        editor.backup.checkArchive(archive)
    }

    // Loading (or closing) `loader`'s progress dialog as `busy` says.
    function showProgress(loader, busy) {
        if (busy)
            dialog(loader).open()
        else if (loader.active)
            dialog(loader).close()
    }

    Connections {
        target: dialogs.editor
        function onNotificationRequested(text, kind, durationMs) {
            Notifications.show(dialogs, text, kind === SceneOrderEditor.Success
                               ? Theme.successNotification : Theme.failureNotification,
                               durationMs)
        }
    }
    Connections {
        target: dialogs.editor.edits
        function onDialogRequested(requestId, name, text) {
            dialogs.dialog(editDialogLoader).ask(requestId, name, text)
        }
        // A written text edit can be taken back once, from its notification.
        function onWritten(editId, text) {
            // Once the screen has gone, its notification no longer takes anything back.
            Notifications.show(dialogs, text, Theme.successNotification,
                               Notifications.actionDurationMs, "Undo", Theme.onAccent, () => {
                                   if (dialogs && dialogs.editor)
                                       dialogs.editor.edits.undo(editId)
                               })
        }
    }
    Connections {
        target: dialogs.editor.order
        function onResetAsked(changes) { dialogs.dialog(resetQuestionLoader).ask(changes) }
    }
    Connections {
        target: dialogs.editor.saver
        function onSavingChanged() { dialogs.showProgress(saveDialogLoader, dialogs.editor.saver.saving) }
        function onSaveConflict() { dialogs.dialog(conflictDialogLoader).ask() }
    }
    Connections {
        target: dialogs.editor.transfer
        function onCollisionAsked(file, collidesWith, keepBothName, canReplace, remaining) {
            dialogs.dialog(collisionDialogLoader).ask(file, collidesWith, keepBothName, canReplace,
                                                      remaining)
        }
        function onRemovalAsked(file, size, orderRows, savesOrder, otherChanges) {
            dialogs.dialog(removeDialogLoader).ask(file, size, orderRows, savesOrder, otherChanges)
        }
    }
    Connections {
        target: dialogs.editor.backup
        function onPreviewReady() { dialogs.dialog(restoreDialogLoader).ask() }
        function onRemovalAsked(question) { dialogs.dialog(restoreRemovalDialogLoader).ask(question) }
        function onBusyChanged() { dialogs.showProgress(backupProgressLoader, dialogs.editor.backup.busy) }
        // The archive's folder, one click away in the desktop's file manager.
        function onBackedUp(text, folder) {
            Notifications.show(dialogs, text, Theme.successNotification,
                               Notifications.actionDurationMs, "Open folder", Theme.onAccent, () => {
                                   if (dialogs && dialogs.editor)
                                       dialogs.editor.backup.openFolder(folder)
                               })
        }
    }
    Connections {
        target: dialogs.editor.repair
        function onScenesDirectoryRequested(candidates) {
            dialogs.dialog(scenesFolderDialogLoader).ask(candidates)
        }
    }

    // Not bound components: in Qt 6.4 a Loader cannot create one. So qmllint takes this file's ids
    // in the dialogs for unqualified names.
    // qmllint disable unqualified
    Loader {
        id: saveDialogLoader
        active: false
        sourceComponent: SaveProgressDialog {}
    }

    Loader {
        id: backupProgressLoader
        active: false
        sourceComponent: SaveProgressDialog {
            objectName: "backupProgress"
            text: dialogs.editor.backup.activity
        }
    }

    Loader {
        id: restoreDialogLoader
        active: false
        sourceComponent: RestorePreviewDialog {
            deviceName: dialogs.editor.shortName
            archive: dialogs.editor.backup.previewArchive
            files: dialogs.editor.backup.preview
            changesKeeping: dialogs.editor.backup.changesKeeping
            changesExact: dialogs.editor.backup.changesExact
            spaceProblemKeeping: dialogs.editor.backup.spaceProblemKeeping
            spaceProblemExact: dialogs.editor.backup.spaceProblemExact
            restorableKeeping: dialogs.editor.backup.restorableKeeping
            restorableExact: dialogs.editor.backup.restorableExact
            notABackup: dialogs.editor.backup.notABackup
            orderChange: dialogs.editor.backup.orderChange
            exactProblem: dialogs.editor.backup.exactProblem
            onRestoreChosen: exact => dialogs.editor.backup.restore(exact)
            onCancelled: dialogs.editor.backup.cancelRestore()
        }
    }

    Loader {
        id: restoreRemovalDialogLoader
        active: false
        sourceComponent: RestoreRemovalDialog {
            deviceName: dialogs.editor.shortName
            onConfirmed: dialogs.editor.backup.restore(true, true)
            onCancelled: dialogs.editor.backup.cancelRestore()
        }
    }

    Loader {
        id: conflictDialogLoader
        active: false
        sourceComponent: SaveConflictDialog {
            deviceName: dialogs.editor.shortName
            onOverwriteChosen: dialogs.editor.saver.answerSaveConflict(OrderSaver.Overwrite)
            onReloadChosen: dialogs.editor.saver.answerSaveConflict(OrderSaver.Reload)
            onCancelChosen: dialogs.editor.saver.answerSaveConflict(OrderSaver.Cancel)
        }
    }

    Loader {
        id: collisionDialogLoader
        active: false
        sourceComponent: CollisionDialog {
            deviceName: dialogs.editor.shortName
            onChosen: (choice, forAll) => dialogs.editor.transfer.answerCollision(choice, forAll)
            onCancelled: dialogs.editor.transfer.cancelAdd()
        }
    }

    Loader {
        id: removeDialogLoader
        active: false
        sourceComponent: RemoveSceneDialog {
            deviceName: dialogs.editor.shortName
            onConfirmed: file => dialogs.editor.transfer.confirmRemoval(file)
        }
    }

    Loader {
        id: scenesFolderDialogLoader
        active: false
        sourceComponent: ScenesFolderDialog {
            onChosen: folder => dialogs.editor.repair.rebuildWith(folder)
        }
    }

    // A reset no undo can take back (a rebuilt order and its edits) is asked about first.
    Loader {
        id: resetQuestionLoader
        active: false
        sourceComponent: DiscardChangesDialog {
            objectName: "resetQuestion"
            property int changes: 0
            function ask(count) {
                changes = count
                open()
            }
            title: "Discard " + changes + " unsaved changes?"
            saveEnabled: dialogs.editor.access.canSave
            onDiscardChosen: dialogs.editor.order.discardRebuilt()
            onSaveChosen: dialogs.editor.saver.saveChanges()
        }
    }

    Loader {
        id: editDialogLoader
        active: false
        sourceComponent: TextEditDialog {
            onConfirmed: (requestId, name, text) => dialogs.editor.edits.confirm(requestId, name, text)
            onCancelled: requestId => dialogs.editor.edits.cancel(requestId)
        }
    }
    // qmllint enable unqualified

    // Asks about unsaved edits before a restore replaces them, as leaving the screen does.
    LeaveGuard {
        id: restoreGuard
        editor: dialogs.editor
    }
}
