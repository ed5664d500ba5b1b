import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import GlimmerCube

// The editor body of a device: root path, disk usage, the scene order with its unsaved-changes
// actions, and the available scenes. Every gesture goes to the SceneOrderEditor.
Item {
    id: view

    property string devicePath
    // The device as its tile names it, for the questions asked about it.
    property string deviceName
    // The DeviceDetailController that gathered the summary.
    property DeviceDetailController summary
    // The pill shown under the pointer during a scene drag (lives above the scrolling body).
    property DragPreview preview
    // False while the device's root is missing: Save waits for it to come back.
    property bool deviceConnected: true
    // True while nothing may change (the device is being ejected): the editor takes no gesture.
    property bool readOnly: false
    // The scrolling body the view lies in; a drag near the order box's hidden edge scrolls it.
    property Flickable pageFlickable: enclosingFlickable()
    readonly property alias editor: editor
    readonly property alias orderBox: orderBox
    readonly property alias orderList: orderBox.list
    readonly property alias availableArea: availableScenes
    readonly property alias availableList: availableScenes.list
    // The dialogs are made the first time they are asked for; each is null until then.
    readonly property alias editDialog: editDialogLoader.item
    readonly property alias saveDialog: saveDialogLoader.item
    readonly property alias conflictDialog: conflictDialogLoader.item
    readonly property alias collisionDialog: collisionDialogLoader.item
    readonly property alias removeDialog: removeDialogLoader.item
    readonly property alias addButton: addButton
    readonly property alias keyboard: keyboard
    readonly property alias sceneDrag: sceneDrag
    readonly property alias damagedPanel: damagedPanel
    readonly property alias scenesFolderDialog: scenesFolderDialogLoader.item
    readonly property alias restoreDialog: restoreDialogLoader.item
    readonly property alias backupProgress: backupProgressLoader.item
    readonly property alias backUpButton: backUpButton
    readonly property alias restoreButton: restoreButton
    readonly property alias restoreGuard: restoreGuard

    // The dialog `loader` makes, made now if it was not yet.
    function dialog(loader) {
        loader.active = true
        return loader.item
    }

    function enclosingFlickable() {
        for (let item = view.parent; item; item = item.parent) {
            if (item instanceof Flickable)
                return item
        }
        return null
    }

    implicitHeight: column.implicitHeight

    SceneOrderEditor {
        id: editor
        devicePath: view.devicePath
        readOnly: view.readOnly
        writesAllowed: view.deviceConnected
        onNotificationRequested: (text, kind, durationMs) => Notifications.show(
            view, text,
            kind === SceneOrderEditor.Success ? Theme.successNotification : Theme.failureNotification,
            durationMs)
        onEditDialogRequested: (requestId, name, text) => {
            view.dialog(editDialogLoader).ask(requestId, name, text)
        }
        onSavingChanged: {
            if (saving)
                view.dialog(saveDialogLoader).open()
            else if (saveDialogLoader.active)
                view.dialog(saveDialogLoader).close()
        }
        onSaveConflict: view.dialog(conflictDialogLoader).ask()
        // A change on the device, by this screen or another program, changes its usage too.
        onRescanned: {
            if (view.summary)
                view.summary.refreshUsage()
        }
        transfer.deviceName: FormatUtils.displayNameForPath(view.deviceName)
        backup.deviceName: FormatUtils.displayNameForPath(view.deviceName)
    }

    // Files onto the device and off it; the disk usage card follows every change.
    Connections {
        target: editor.transfer
        function onCollisionAsked(file, collidesWith, keepBothName, canReplace, remaining) {
            view.dialog(collisionDialogLoader).ask(file, collidesWith, keepBothName, canReplace,
                                                   remaining)
        }
        function onRemovalAsked(file, size, orderRows, savesOrder, otherChanges) {
            view.dialog(removeDialogLoader).ask(file, size, orderRows, savesOrder, otherChanges)
        }
        function onDeviceChanged() {
            if (view.summary)
                view.summary.refreshUsage()
        }
    }

    // Adds the scene files chosen in the desktop's file dialog.
    function chooseScenesToAdd() {
        const files = FileDialogs.openFiles("Add scenes", "Scene files (*.json)")
        editor.transfer.addFiles(files)
    }

    // Backs the device up into the archive chosen in the desktop's save dialog.
    function backUp() {
        const name = FormatUtils.displayNameForPath(view.deviceName)
        const archive = FileDialogs.saveFile("Back up " + name, editor.backup.suggestedArchiveName(),
                                             "Zip archives (*.zip)", "zip", view.devicePath)
        editor.backup.backUpTo(archive)
    }

    // A restore replaces the order that unsaved edits change, so they are asked about first; they
    // stay until a restore actually writes.
    function chooseBackupToRestore() {
        if (restoreGuard.mayLeave(() => view.openBackupToRestore()))
            openBackupToRestore()
    }

    function openBackupToRestore() {
        restoreGuard.confirmed = false
        const name = FormatUtils.displayNameForPath(view.deviceName)
        const archive = FileDialogs.openFile("Restore " + name + " from a backup",
                                             "Zip archives (*.zip)")
        editor.backup.checkArchive(archive)
    }

    Connections {
        target: editor.backup
        function onPreviewReady() { view.dialog(restoreDialogLoader).ask() }
        function onBusyChanged() {
            if (editor.backup.busy)
                view.dialog(backupProgressLoader).open()
            else if (backupProgressLoader.active)
                view.dialog(backupProgressLoader).close()
        }
        function onDeviceChanged() {
            if (view.summary)
                view.summary.refreshUsage()
        }
    }

    Connections {
        target: editor.repair
        function onScenesDirectoryRequested(candidates) {
            view.dialog(scenesFolderDialogLoader).ask(candidates)
        }
    }

    // Escape ends a drag, the rows' or a scene's, as if it had never started.
    Shortcut {
        sequence: "Escape"
        enabled: orderBox.reordering || sceneDrag.active
        onActivated: {
            if (!orderBox.cancelDrag())
                sceneDrag.cancel()
        }
    }

    // Any press in the window, whichever control takes it, disarms an armed badge unless it is
    // inside the order box. Focus rings show while the keyboard is in use.
    InputWatcher {
        id: inputWatcher
        window: view.Window.window
        onPressed: position => {
            const shown = orderBox.visible && orderBox.width > 0 && orderBox.height > 0
            const box = orderBox.mapToItem(null, 0, 0)
            editor.tapDown(position.x, position.y, shown, box.x, box.y, orderBox.width,
                           orderBox.height)
        }
    }

    // A scene dragged from the available list into the order.
    SceneDrag {
        id: sceneDrag
        preview: view.preview
        orderBox: orderBox
    }

    DragAutoScroll {
        id: autoScroll
        active: orderBox.reordering || sceneDrag.active
        startedInBox: orderBox.reordering
        pointer: orderBox.reordering ? orderBox.dragPointer : sceneDrag.pointer
        box: orderBox
        list: orderBox.list
        page: view.pageFlickable
    }

    // A scroll moves the rows under a pointer that stands still.
    Connections {
        target: orderBox.list
        function onContentYChanged() { sceneDrag.refresh() }
    }
    Connections {
        target: view.pageFlickable
        function onContentYChanged() {
            orderBox.refreshDrag()
            sceneDrag.refresh()
        }
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: Theme.sectionSpacing

        Label {
            objectName: "rootPath"
            text: view.devicePath
            font.pixelSize: Theme.bodyMedium
            color: Theme.mutedText
            Layout.fillWidth: true
            elide: Label.ElideMiddle
        }

        Flow {
            Layout.fillWidth: true
            spacing: Theme.sectionSpacing
            DiskUsageBar {
                objectName: "diskUsageBar"
                visible: view.summary ? view.summary.hasUsedBytes : false
                width: Math.min(parent.width, 480)
                capacityKnown: view.summary ? view.summary.capacityKnown : false
                fraction: view.summary ? view.summary.usedFraction : 0
                barLabel: view.summary ? view.summary.barLabel : ""
                usedText: view.summary ? view.summary.usedText : ""
                freeText: view.summary ? view.summary.freeText : ""
                totalText: view.summary ? view.summary.totalText : ""
            }
            // The whole device into one file on the computer, and back.
            Column {
                objectName: "backupActions"
                spacing: 0
                FlatIconButton {
                    id: backUpButton
                    objectName: "backUpButton"
                    text: "Back up…"
                    iconName: "save_alt"
                    enabled: editor.backup.canBackUp
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: "Save every file of the device into one zip archive"
                    onClicked: view.backUp()
                }
                FlatIconButton {
                    id: restoreButton
                    objectName: "restoreButton"
                    text: "Restore…"
                    iconName: "settings_backup_restore"
                    enabled: editor.backup.canRestore
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: "Put the files of a backup back onto the device"
                    onClicked: view.chooseBackupToRestore()
                }
            }
        }

        DamagedPanel {
            id: damagedPanel
            Layout.fillWidth: true
            enabled: editor.writesAllowed && !editor.readOnly
            visible: editor.repair.damage.length > 0
            deviceName: FormatUtils.displayNameForPath(view.deviceName)
            reason: editor.repair.damage
            rebuildable: editor.repair.rebuildable
            rebuilding: editor.repair.rebuilding
            keptCopy: editor.repair.keptCopy
            onRebuildRequested: editor.repair.rebuild()
            onRestoreRequested: view.chooseBackupToRestore()
        }

        // The title, undo and redo, and while there are unsaved changes the badge with Save and
        // Reset, in one row as high as the buttons whether they show or not: nothing below moves
        // when they come and go.
        RowLayout {
            objectName: "orderHeader"
            enabled: !editor.readOnly
            spacing: Theme.headerSpacing
            Layout.fillWidth: true
            Layout.minimumHeight: saveButton.implicitHeight
            Label {
                text: "Scene Order (Name):"
                font.pixelSize: Theme.titleMedium
                font.bold: true
            }
            UndoRedoButtons {
                editor: view.editor
            }
            Item {
                Layout.fillWidth: true
                visible: editor.hasChanges
            }
            // In the space the actions take while there is nothing to save.
            Label {
                objectName: "orderHint"
                Layout.fillWidth: true
                visible: !editor.hasChanges
                text: "Drag scenes to reorder or drop new ones in; click a number to delete."
                horizontalAlignment: Text.AlignRight
                elide: Label.ElideRight
                font.pixelSize: Theme.bodySmall
                color: Theme.mutedText
            }
            RowLayout {
                objectName: "changeActions"
                visible: editor.hasChanges
                spacing: Theme.headerSpacing

                Rectangle {
                    objectName: "unsavedBadge"
                    Layout.alignment: Qt.AlignVCenter
                    implicitWidth: unsavedText.implicitWidth + 16
                    implicitHeight: unsavedText.implicitHeight + 8
                    radius: 12
                    color: Theme.unsavedBadge
                    border.color: Theme.unsavedBadgeBorder
                    Label {
                        id: unsavedText
                        anchors.centerIn: parent
                        text: "Unsaved changes"
                        font.pixelSize: Theme.labelMedium
                        color: Theme.onUnsavedBadge
                    }
                }
                Button {
                    id: saveButton
                    objectName: "saveButton"
                    Layout.alignment: Qt.AlignVCenter
                    text: "Save"
                    icon.source: ""
                    highlighted: true
                    enabled: editor.writesAllowed && !editor.saving
                    Accessible.name: text
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: "Save the scene order (Ctrl+S)"
                    Material.accent: Theme.saveButtonFill
                    Material.foreground: Theme.onAccent
                    onClicked: editor.saveChanges()
                    contentItem: RowLayout {
                        spacing: Theme.iconLabelSpacing
                        Icon { name: "save"; size: 18; color: Theme.onAccent }
                        Label { text: saveButton.text; color: Theme.onAccent; font: saveButton.font }
                    }
                }
                Button {
                    id: resetButton
                    objectName: "resetButton"
                    Layout.alignment: Qt.AlignVCenter
                    text: "Reset"
                    flat: true
                    Accessible.name: text
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: "Reset to the order on the device (Ctrl+R)"
                    onClicked: editor.resetChanges()
                    contentItem: RowLayout {
                        spacing: Theme.iconLabelSpacing
                        Icon {
                            name: "refresh"
                            size: 18
                            color: resetButton.enabled ? Theme.mutedText : Theme.disabledIcon
                        }
                        Label {
                            text: resetButton.text
                            color: resetButton.enabled ? Theme.mutedText : Theme.disabledIcon
                            font: resetButton.font
                        }
                    }
                }
            }
        }

        LoadState {
            id: orderArea
            objectName: "orderArea"
            enabled: !editor.readOnly
            opacity: enabled ? 1 : 0.6
            Layout.fillWidth: true
            status: editor.orderStatus
            failureText: "Error loading scenes: " + editor.orderError
            failureLabel.objectName: "orderError"
            empty: editor.loadedOrderEmpty
            emptyText: "No animation scenes found"
            emptyLabel.objectName: "noScenes"
            content: orderBox

            SceneOrderList {
                id: orderBox
                objectName: "orderBox"
                visible: orderArea.ready
                width: parent.width
                height: implicitHeight
                editor: view.editor
                liftLayer: liftLayer
                keyTarget: keyboard.orderKeys
                autoScrolling: autoScroll.scrolling
                focusRingShown: inputWatcher.keyboardActive
                rowsAheadAllowed: !availableScenes.visible || availableScenes.box.filled
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.headerSpacing
            Label {
                text: "Available Scenes:"
                font.pixelSize: Theme.titleMedium
                font.bold: true
            }
            Item {
                Layout.fillWidth: true
            }
            FlatIconButton {
                id: addButton
                objectName: "addScenesButton"
                text: "Add scenes…"
                iconName: "add"
                enabled: editor.writesAllowed && !editor.readOnly && !editor.transfer.busy
                onClicked: view.chooseScenesToAdd()
            }
        }

        LoadState {
            id: availableScenesArea
            objectName: "availableArea"
            enabled: !editor.readOnly
            opacity: enabled ? 1 : 0.6
            Layout.fillWidth: true
            status: editor.availableStatus
            failureText: "Error loading available scenes: " + editor.availableError
            failureLabel.objectName: "availableError"
            empty: editor.availableModel.count === 0
            emptyText: "No bundled scenes found in on_device/mk_I/animations"
            emptyLabel.objectName: "noAvailable"
            content: availableScenes

            AvailableScenesList {
                id: availableScenes
                visible: availableScenesArea.ready
                width: parent.width
                editor: view.editor
                keyTarget: keyboard.availableKeys
                focusRingShown: inputWatcher.keyboardActive
                draggedFile: sceneDrag.fileName
                cardsWait: editor.rowCount > 0 && !orderBox.filled
                // A scene dropped into the order is a write: not while the device cannot take one.
                onSceneDragStarted: (fileName, textAnimation, previewText, scenePoint) => {
                    if (editor.writesAllowed)
                        sceneDrag.start(fileName, textAnimation, previewText, scenePoint)
                }
                onSceneDragMoved: scenePoint => sceneDrag.move(scenePoint)
                onSceneDragReleased: scenePoint => sceneDrag.release(scenePoint)
                onSceneDragCancelled: sceneDrag.cancel()
            }
        }
    }

    // Above the whole view: the lifted copy of a dragged row is drawn here, clipped by nothing
    // but the window.
    Item {
        id: liftLayer
        anchors.fill: parent
        z: 10
    }

    EditorKeyboard {
        id: keyboard
        editor: view.editor
        orderList: orderBox.list
        availableList: availableScenes.list
        deviceConnected: view.deviceConnected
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
            text: editor.backup.activity
        }
    }

    Loader {
        id: restoreDialogLoader
        active: false
        sourceComponent: RestorePreviewDialog {
            deviceName: FormatUtils.displayNameForPath(view.deviceName)
            archive: editor.backup.previewArchive
            files: editor.backup.preview
            changesKeeping: editor.backup.changesKeeping
            changesExact: editor.backup.changesExact
            spaceProblemKeeping: editor.backup.spaceProblemKeeping
            spaceProblemExact: editor.backup.spaceProblemExact
            onRestoreChosen: exact => editor.backup.restore(exact)
            onCancelled: editor.backup.cancelRestore()
        }
    }

    Loader {
        id: conflictDialogLoader
        active: false
        sourceComponent: SaveConflictDialog {
            deviceName: FormatUtils.displayNameForPath(view.deviceName)
            onOverwriteChosen: editor.answerSaveConflict(SceneOrderEditor.Overwrite)
            onReloadChosen: editor.answerSaveConflict(SceneOrderEditor.Reload)
            onCancelChosen: editor.answerSaveConflict(SceneOrderEditor.Cancel)
        }
    }

    Loader {
        id: collisionDialogLoader
        active: false
        sourceComponent: CollisionDialog {
            deviceName: FormatUtils.displayNameForPath(view.deviceName)
            onChosen: (choice, forAll) => editor.transfer.answerCollision(choice, forAll)
            onCancelled: editor.transfer.cancelAdd()
        }
    }

    Loader {
        id: removeDialogLoader
        active: false
        sourceComponent: RemoveSceneDialog {
            deviceName: FormatUtils.displayNameForPath(view.deviceName)
            onConfirmed: file => editor.transfer.confirmRemoval(file)
        }
    }

    Loader {
        id: scenesFolderDialogLoader
        active: false
        sourceComponent: ScenesFolderDialog {
            onChosen: folder => editor.repair.rebuildWith(folder)
        }
    }

    Loader {
        id: editDialogLoader
        active: false
        sourceComponent: TextEditDialog {
            onConfirmed: (requestId, name, text) => editor.confirmEdit(requestId, name, text)
            onCancelled: requestId => editor.cancelEdit(requestId)
        }
    }
    // qmllint enable unqualified

    // Asks about unsaved edits before a restore replaces them, as leaving the screen does.
    LeaveGuard {
        id: restoreGuard
        editor: editor
        saveEnabled: view.deviceConnected && !editor.readOnly
    }
}
