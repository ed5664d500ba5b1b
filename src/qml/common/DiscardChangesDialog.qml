import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import GlimmerCube

// Asked before a screen with unsaved order edits goes away. Escape or a click outside is Cancel.
Dialog {
    id: dialog
    objectName: "discardDialog"

    // Save is offered only when it can work (the device is attached and no save is under way).
    property bool saveEnabled: true

    signal saveChosen()
    signal discardChosen()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 420
    modal: true
    title: "Discard unsaved changes?"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    // The title says it all; no body below it.
    contentItem: Item {}
    bottomPadding: 0

    onOpened: (saveEnabled ? saveButton : cancelButton).forceActiveFocus()

    footer: RowLayout {
        spacing: Theme.dialogButtonSpacing
        // Room below and right of the buttons, as the dialog's other edges have.
        Item { Layout.preferredHeight: 60 }
        Item { Layout.fillWidth: true }
        Button {
            id: cancelButton
            objectName: "discardCancel"
            text: "Cancel"
            flat: true
            Accessible.name: text
            onClicked: dialog.close()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
        Button {
            id: discardButton
            objectName: "discardDiscard"
            text: "Discard"
            flat: true
            Material.foreground: Theme.destructiveAction
            Accessible.name: text
            onClicked: {
                dialog.close()
                dialog.discardChosen()
            }
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
        Button {
            id: saveButton
            objectName: "discardSave"
            text: "Save"
            highlighted: true
            enabled: dialog.saveEnabled
            Accessible.name: text
            Layout.rightMargin: Theme.dialogButtonInset
            onClicked: {
                dialog.close()
                dialog.saveChosen()
            }
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
    }
}
