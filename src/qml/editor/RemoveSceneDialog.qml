import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import GlimmerCube

// Confirms removing a scene file from the device: names it and its size, says it cannot be
// undone, and when the scene order must be saved for it, which rows go and which other unsaved
// changes that save writes. Escape or a click outside is Cancel.
Dialog {
    id: dialog
    objectName: "removeSceneDialog"

    property string deviceName
    property string file
    property real size: 0
    // Rows of the order on screen that show only this file.
    property int orderRows: 0
    property bool savesOrder: false
    property var otherChanges: []

    signal confirmed(string file)

    function ask(file, size, orderRows, savesOrder, otherChanges) {
        dialog.file = file
        dialog.size = size
        dialog.orderRows = orderRows
        dialog.savesOrder = savesOrder
        dialog.otherChanges = otherChanges
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 500
    modal: true
    title: "Remove " + file + "?"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    header: Label {
        objectName: "removeTitle"
        text: dialog.title
        wrapMode: Label.Wrap
        font.pixelSize: Theme.titleLarge
        topPadding: Theme.dialogPadding
        leftPadding: Theme.dialogPadding
        rightPadding: Theme.dialogPadding
    }

    contentItem: ColumnLayout {
        spacing: Theme.dialogContentSpacing
        Label {
            objectName: "removeText"
            Layout.fillWidth: true
            wrapMode: Label.Wrap
            text: dialog.file + " (" + FormatUtils.formatBytes(dialog.size) + ") will be deleted from "
                  + dialog.deviceName + ". This cannot be undone."
        }
        Label {
            objectName: "removeOrderText"
            visible: dialog.savesOrder
            Layout.fillWidth: true
            wrapMode: Label.Wrap
            color: Theme.mutedText
            text: dialog.orderRows === 1
                  ? "1 row of the scene order uses this scene. Removing it also removes that row and saves the scene order."
                  : dialog.orderRows > 1
                    ? dialog.orderRows + " rows of the scene order use this scene. Removing it also removes those rows and saves the scene order."
                    : "The scene order saved on the device uses this scene. Removing it saves the scene order shown here."
        }
        Label {
            objectName: "removeOtherChanges"
            visible: dialog.savesOrder && dialog.otherChanges.length > 0
            Layout.fillWidth: true
            wrapMode: Label.Wrap
            color: Theme.mutedText
            text: "This also saves your other unsaved changes: " + dialog.otherChanges.join(", ") + "."
        }
    }

    onOpened: cancelButton.forceActiveFocus()

    footer: RowLayout {
        spacing: Theme.dialogButtonSpacing
        Item { Layout.preferredHeight: 60 }
        Item { Layout.fillWidth: true }
        Button {
            id: cancelButton
            objectName: "removeCancel"
            text: "Cancel"
            flat: true
            Accessible.name: text
            onClicked: dialog.close()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
        Button {
            objectName: "removeConfirm"
            text: "Remove"
            flat: true
            Material.foreground: Theme.destructiveAction
            Accessible.name: text
            Layout.rightMargin: Theme.dialogButtonInset
            onClicked: {
                dialog.close()
                dialog.confirmed(dialog.file)
            }
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
    }
}
