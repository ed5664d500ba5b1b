import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import GlimmerCube

// Asked when a save finds the show card changed on the device since the order was read from it:
// write the order on screen anyway, read the device's order instead, or keep editing. Escape or
// a click outside is Cancel.
Dialog {
    id: dialog
    objectName: "saveConflictDialog"

    // The device as its tile names it.
    property string deviceName

    signal overwriteChosen()
    signal reloadChosen()
    signal cancelChosen()

    // Every way of closing but the two actions is Cancel.
    property bool chosen: false

    function ask() {
        chosen = false
        open()
    }

    function choose(action) {
        chosen = true
        close()
        action()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 460
    modal: true
    title: "The scene order on " + deviceName + " changed since it was opened"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    // The question is the title; a long device name wraps instead of being cut.
    header: Label {
        objectName: "saveConflictTitle"
        text: dialog.title
        wrapMode: Label.Wrap
        font.pixelSize: Theme.titleLarge
        topPadding: Theme.dialogPadding
        leftPadding: Theme.dialogPadding
        rightPadding: Theme.dialogPadding
    }

    contentItem: Label {
        objectName: "saveConflictText"
        text: "Overwrite puts the order shown here on the device. Reload shows the order on the "
              + "device and drops the unsaved changes."
        wrapMode: Label.Wrap
        color: Theme.mutedText
    }

    onOpened: cancelButton.forceActiveFocus()
    onClosed: {
        if (!chosen) {
            chosen = true
            cancelChosen()
        }
    }

    footer: RowLayout {
        spacing: Theme.dialogButtonSpacing
        // Room below and right of the buttons, as the dialog's other edges have.
        Item { Layout.preferredHeight: 60 }
        Item { Layout.fillWidth: true }
        Button {
            id: cancelButton
            objectName: "conflictCancel"
            text: "Cancel"
            flat: true
            Accessible.name: text
            onClicked: dialog.close()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
        Button {
            objectName: "conflictReload"
            text: "Reload"
            flat: true
            Accessible.name: text
            onClicked: dialog.choose(dialog.reloadChosen)
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
        Button {
            objectName: "conflictOverwrite"
            text: "Overwrite"
            flat: true
            Material.foreground: Theme.destructiveAction
            Accessible.name: text
            Layout.rightMargin: Theme.dialogButtonInset
            onClicked: dialog.choose(dialog.overwriteChosen)
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
    }
}
