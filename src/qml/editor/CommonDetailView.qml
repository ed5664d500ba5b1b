import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import GlimmerCube

// The editor body of a device, laid out: root path, disk usage with backup and restore, the
// damaged show card's panel, the scene order with its header, and the available scenes. Every
// gesture goes to the SceneOrderEditor, which the device screen holds.
Item {
    id: view

    required property SceneOrderEditor editor
    // The DeviceDetailController that gathered the summary.
    property DeviceDetailController summary
    // The pill shown under the pointer during a scene drag (lives above the scrolling body).
    property DragPreview preview
    // The scrolling body the view lies in; a drag near the order box's hidden edge scrolls it.
    property Flickable pageFlickable: enclosingFlickable()
    readonly property alias orderBox: orderBox
    readonly property alias orderList: orderBox.list
    readonly property alias availableArea: availableScenes
    readonly property alias availableList: availableScenes.list
    readonly property alias usageCard: usageCard
    readonly property alias dialogs: dialogs
    readonly property alias dragLayer: dragLayer
    readonly property alias keyboard: keyboard

    function enclosingFlickable() {
        for (let item = view.parent; item; item = item.parent) {
            if (item instanceof Flickable)
                return item
        }
        return null
    }

    implicitHeight: column.implicitHeight

    // Focus rings show while the keyboard is in use.
    InputWatcher {
        id: inputWatcher
        window: view.Window.window
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: Theme.sectionSpacing

        Label {
            objectName: "rootPath"
            text: view.editor.devicePath
            font.pixelSize: Theme.bodyMedium
            color: Theme.mutedText
            Layout.fillWidth: true
            elide: Label.ElideMiddle
        }

        UsageCard {
            id: usageCard
            Layout.fillWidth: true
            summary: view.summary
            access: view.editor.access
            onBackUpRequested: dialogs.backUp()
            onRestoreRequested: dialogs.chooseBackupToRestore()
        }

        DamagedPanel {
            Layout.fillWidth: true
            visible: view.editor.repair.damage.length > 0
            deviceName: view.editor.shortName
            reason: view.editor.repair.damage
            rebuildable: view.editor.repair.rebuildable
            rebuildEnabled: view.editor.access.canRepair
            restoreEnabled: view.editor.access.canRestore
            keptCopy: view.editor.repair.keptCopy
            onRebuildRequested: view.editor.repair.rebuild()
            onRestoreRequested: dialogs.chooseBackupToRestore()
        }

        OrderHeader {
            Layout.fillWidth: true
            editor: view.editor
        }

        LoadState {
            id: orderArea
            objectName: "orderArea"
            enabled: !view.editor.access.readOnly
            opacity: enabled ? 1 : 0.6
            Layout.fillWidth: true
            status: view.editor.session.orderStatus
            failureText: "Error loading scenes: " + view.editor.session.orderError
            failureLabel.objectName: "orderError"
            empty: view.editor.order.loadedOrderEmpty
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
                liftLayer: dragLayer
                keyTarget: keyboard.orderKeys
                autoScrolling: dragLayer.autoScroll.scrolling
                focusRingShown: inputWatcher.keyboardActive
                rowsAheadAllowed: !availableScenes.visible || availableScenes.box.filled
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.headerSpacing
            Label {
                objectName: "availableTitle"
                text: "Available Scenes:"
                font.pixelSize: Theme.titleMedium
                font.bold: true
            }
            Item {
                Layout.fillWidth: true
            }
            FlatIconButton {
                objectName: "addScenesButton"
                text: "Add scenes…"
                iconName: "add"
                enabled: view.editor.access.canAdd
                onClicked: dialogs.chooseScenesToAdd()
            }
        }

        LoadState {
            id: availableScenesArea
            objectName: "availableArea"
            enabled: !view.editor.access.readOnly
            opacity: enabled ? 1 : 0.6
            Layout.fillWidth: true
            status: view.editor.session.availableStatus
            failureText: "Error loading available scenes: " + view.editor.session.availableError
            failureLabel.objectName: "availableError"
            empty: view.editor.session.availableModel.count === 0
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
                draggedFile: dragLayer.sceneDrag.fileName
                cardsWait: view.editor.order.rowCount > 0 && !orderBox.filled
                // A scene dropped into the order reads the device: not while it cannot be read.
                onSceneDragStarted: (fileName, textAnimation, previewText, scenePoint) => {
                    if (view.editor.access.canDrop)
                        dragLayer.sceneDrag.start(fileName, textAnimation, previewText, scenePoint)
                }
                onSceneDragMoved: scenePoint => dragLayer.sceneDrag.move(scenePoint)
                onSceneDragReleased: scenePoint => dragLayer.sceneDrag.release(scenePoint)
                onSceneDragCancelled: dragLayer.sceneDrag.cancel()
            }
        }
    }

    // Every press on the view, whichever control takes it, disarms an armed badge unless it is
    // inside the order box. The handler lies above the view's content and only watches, so the
    // controls below still get their presses; as an item of the view it sees none outside it (the
    // title bar, the page's scroll bar, what the page has scrolled away).
    Item {
        objectName: "tapDownListener"
        anchors.fill: parent
        z: 1000

        PointHandler {
            acceptedButtons: Qt.AllButtons
            acceptedDevices: PointerDevice.AllDevices
            onActiveChanged: {
                if (!active)
                    return
                const at = point.scenePressPosition
                const shown = orderBox.visible && orderBox.width > 0 && orderBox.height > 0
                const box = orderBox.mapToItem(null, 0, 0)
                view.editor.order.tapDown(at.x, at.y, shown, box.x, box.y, orderBox.width,
                                          orderBox.height)
            }
        }
    }

    EditorDragLayer {
        id: dragLayer
        anchors.fill: parent
        orderBox: orderBox
        preview: view.preview
        page: view.pageFlickable
    }

    EditorKeyboard {
        id: keyboard
        editor: view.editor
        orderList: orderBox.list
        availableList: availableScenes.list
        page: view.pageFlickable
        keyboardActive: inputWatcher.keyboardActive
    }

    EditorDialogs {
        id: dialogs
        editor: view.editor
    }
}
