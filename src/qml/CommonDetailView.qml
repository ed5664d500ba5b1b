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
    // The DeviceDetailController that gathered the summary.
    property var summary
    // The pill shown under the pointer during a scene drag (lives above the scrolling body).
    property var preview
    // False while the device's root is missing: Save waits for it to come back.
    property bool deviceConnected: true
    readonly property alias editor: editor
    readonly property alias orderBox: orderBox
    readonly property alias orderList: orderList
    readonly property alias availableList: availableList
    readonly property alias editDialog: editDialog
    readonly property alias saveDialog: saveDialog
    readonly property alias keyboard: keyboard

    implicitHeight: column.implicitHeight

    SceneOrderEditor {
        id: editor
        devicePath: view.devicePath
        onNotificationRequested: (text, background, durationMs) =>
            Notifications.show(view, text, background, durationMs)
        onEditDialogRequested: (requestId, name, text) => editDialog.ask(requestId, name, text)
        onSavingChanged: saving ? saveDialog.open() : saveDialog.close()
    }

    // Every press in the view reaches this listener; it never takes the press from the controls.
    PointHandler {
        id: tapDownListener
        onActiveChanged: {
            if (!active)
                return
            const at = point.scenePosition
            const shown = orderBox.visible && orderBox.width > 0 && orderBox.height > 0
            const box = orderBox.mapToItem(null, 0, 0)
            editor.tapDown(at.x, at.y, shown, box.x, box.y, orderBox.width, orderBox.height)
        }
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 16

        Label {
            objectName: "rootPath"
            text: view.devicePath
            font.pixelSize: 14
            color: "#757575"
            Layout.fillWidth: true
            elide: Label.ElideMiddle
        }

        Flow {
            Layout.fillWidth: true
            visible: view.summary ? view.summary.hasUsedBytes : false
            DiskUsageBar {
                objectName: "diskUsageBar"
                width: Math.min(parent.width, 480)
                capacityKnown: view.summary ? view.summary.capacityKnown : false
                fraction: view.summary ? view.summary.usedFraction : 0
                barLabel: view.summary ? view.summary.barLabel : ""
                usedText: view.summary ? view.summary.usedText : ""
                freeText: view.summary ? view.summary.freeText : ""
                totalText: view.summary ? view.summary.totalText : ""
            }
        }

        ColumnLayout {
            spacing: 8
            Layout.fillWidth: true
            RowLayout {
                spacing: 8
                Label {
                    text: "Scene Order (Name):"
                    font.pixelSize: 18
                    font.bold: true
                }
                UndoRedoButtons {
                    editor: view.editor
                }
            }
            Flow {
                objectName: "changeActions"
                visible: editor.hasChanges
                Layout.fillWidth: true
                spacing: 8

                Rectangle {
                    objectName: "unsavedBadge"
                    y: (saveButton.height - height) / 2
                    width: unsavedText.implicitWidth + 16
                    height: unsavedText.implicitHeight + 8
                    radius: 12
                    color: "#FFF3E0"
                    border.color: "#FF9800"
                    Label {
                        id: unsavedText
                        anchors.centerIn: parent
                        text: "Unsaved changes"
                        font.pixelSize: 12
                        color: "#EF6C00"
                    }
                }
                Button {
                    id: saveButton
                    objectName: "saveButton"
                    text: "Save"
                    icon.source: ""
                    highlighted: true
                    enabled: view.deviceConnected && !editor.saving
                    Accessible.name: text
                    Material.accent: "#4CAF50"
                    Material.foreground: "white"
                    onClicked: editor.saveChanges()
                    contentItem: RowLayout {
                        spacing: 6
                        Icon { name: "save"; size: 18; color: "white" }
                        Label { text: saveButton.text; color: "white"; font: saveButton.font }
                    }
                }
                Button {
                    id: resetButton
                    objectName: "resetButton"
                    text: "Reset"
                    flat: true
                    Accessible.name: text
                    onClicked: editor.resetChanges()
                    contentItem: RowLayout {
                        spacing: 6
                        Icon { name: "refresh"; size: 18; color: "#757575" }
                        Label { text: resetButton.text; color: "#757575"; font: resetButton.font }
                    }
                }
            }
        }

        Item {
            id: orderArea
            objectName: "orderArea"
            Layout.fillWidth: true
            implicitHeight: editor.orderStatus === SceneOrderEditor.Pending ? orderSpinner.implicitHeight
                          : editor.orderStatus === SceneOrderEditor.Failed ? orderError.implicitHeight
                          : editor.loadedOrderEmpty ? noScenes.implicitHeight
                          : orderBox.height

            BusyIndicator {
                id: orderSpinner
                anchors.horizontalCenter: parent.horizontalCenter
                running: visible
                visible: editor.orderStatus === SceneOrderEditor.Pending
            }
            Label {
                id: orderError
                objectName: "orderError"
                width: parent.width
                visible: editor.orderStatus === SceneOrderEditor.Failed
                text: "Error loading scenes: " + editor.orderError
                color: "#D32F2F"
                wrapMode: Label.Wrap
            }
            Label {
                id: noScenes
                objectName: "noScenes"
                visible: editor.orderStatus === SceneOrderEditor.Done && editor.loadedOrderEmpty
                text: "No animation scenes found"
                color: "#757575"
            }

            Rectangle {
                id: orderBox
                objectName: "orderBox"
                visible: editor.orderStatus === SceneOrderEditor.Done && !editor.loadedOrderEmpty
                width: parent.width
                height: Math.min(400, orderList.contentHeight + 16)
                radius: 8
                color: "#F3F9FF"
                border.color: "#90CAF9"
                border.width: 1

                ListView {
                    id: orderList
                    objectName: "orderList"
                    anchors.fill: parent
                    anchors.margins: 8
                    anchors.topMargin: 0
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: editor.orderModel
                    ScrollBar.vertical: ScrollBar { }
                    activeFocusOnTab: true
                    Keys.forwardTo: [keyboard.orderKeys]
                    Accessible.role: Accessible.List
                    Accessible.name: "Scene Order (Name):"
                    highlightMoveDuration: 0
                    highlightResizeDuration: 0
                    highlight: Item {
                        z: 20
                        visible: orderList.activeFocus
                        // Around the card, not its drop slot above.
                        FocusRing { y: 8; width: parent.width; height: 52 }
                    }

                    // Reorder drag bookkeeping: the rows move only in the drawing until release.
                    property int dragFrom: -1
                    property real dragDy: 0
                    property bool animateShifts: true
                    readonly property real pitch: 60
                    readonly property int dragTo: dragFrom < 0 ? -1
                        : Math.max(0, Math.min(count - 1, Math.round(dragFrom + dragDy / pitch)))

                    function beginReorder(index) {
                        animateShifts = true
                        dragDy = 0
                        dragFrom = index
                    }
                    function finishReorder() {
                        const from = dragFrom
                        const to = dragTo
                        cancelReorder()
                        if (from >= 0 && to !== from)
                            editor.onReorder(from, to > from ? to + 1 : to)
                    }
                    function cancelReorder() {
                        animateShifts = false
                        dragFrom = -1
                        dragDy = 0
                    }

                    delegate: OrderRow {
                        list: orderList
                        editor: view.editor
                    }
                }
            }
        }

        Label {
            text: "Available Scenes:"
            font.pixelSize: 18
            font.bold: true
        }

        Item {
            objectName: "availableArea"
            Layout.fillWidth: true
            implicitHeight: editor.availableStatus === SceneOrderEditor.Pending ? availableSpinner.implicitHeight
                          : editor.availableStatus === SceneOrderEditor.Failed ? availableError.implicitHeight
                          : availableList.count === 0 ? noAvailable.implicitHeight
                          : availableBox.height

            BusyIndicator {
                id: availableSpinner
                anchors.horizontalCenter: parent.horizontalCenter
                running: visible
                visible: editor.availableStatus === SceneOrderEditor.Pending
            }
            Label {
                id: availableError
                objectName: "availableError"
                width: parent.width
                visible: editor.availableStatus === SceneOrderEditor.Failed
                text: "Error loading available scenes: " + editor.availableError
                color: "#D32F2F"
                wrapMode: Label.Wrap
            }
            Label {
                id: noAvailable
                objectName: "noAvailable"
                visible: editor.availableStatus === SceneOrderEditor.Done && availableList.count === 0
                text: "No bundled scenes found in on_device/mk_I/animations"
                color: "#757575"
            }
            Rectangle {
                id: availableBox
                objectName: "availableBox"
                visible: editor.availableStatus === SceneOrderEditor.Done && availableList.count > 0
                width: parent.width
                height: Math.min(300, availableList.contentHeight + 16)
                radius: 8
                color: "#F1F8E9"
                border.color: "#A5D6A7"
                border.width: 1

                ListView {
                    id: availableList
                    objectName: "availableList"
                    anchors.fill: parent
                    anchors.margins: 8
                    clip: true
                    spacing: 8
                    boundsBehavior: Flickable.StopAtBounds
                    model: editor.availableModel
                    ScrollBar.vertical: ScrollBar { }
                    activeFocusOnTab: true
                    Keys.forwardTo: [keyboard.availableKeys]
                    Accessible.role: Accessible.List
                    Accessible.name: "Available Scenes:"
                    highlightMoveDuration: 0
                    highlightResizeDuration: 0
                    highlight: FocusRing { visible: availableList.activeFocus }
                    delegate: AvailableSceneRow {
                        width: ListView.view.width
                        editor: view.editor
                        preview: view.preview
                    }
                }
            }
        }
    }

    EditorKeyboard {
        id: keyboard
        editor: view.editor
        orderList: orderList
        availableList: availableList
        deviceConnected: view.deviceConnected
    }

    SaveProgressDialog {
        id: saveDialog
    }

    TextEditDialog {
        id: editDialog
        onConfirmed: (requestId, name, text) => editor.confirmEdit(requestId, name, text)
        onCancelled: requestId => editor.cancelEdit(requestId)
    }
}
