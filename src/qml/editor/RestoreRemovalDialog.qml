import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import GlimmerCube

// Asks once more before a restore that makes the device match a backup removes its show card or
// more than half of its files. Escape or a click outside is Cancel.
Dialog {
    id: dialog
    objectName: "restoreRemovalDialog"

    property string deviceName
    // "This removes 204 of 205 files from GLIMMERCUBE".
    property string question

    signal confirmed()
    signal cancelled()

    property bool answered: false

    function ask(question) {
        dialog.question = question
        answered = false
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: question
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    header: Label {
        objectName: "restoreRemovalTitle"
        text: dialog.title
        wrapMode: Label.Wrap
        font.pixelSize: Theme.titleLarge
        topPadding: Theme.dialogPadding
        leftPadding: Theme.dialogPadding
        rightPadding: Theme.dialogPadding
    }

    contentItem: Label {
        objectName: "restoreRemovalText"
        wrapMode: Label.Wrap
        text: "The files that are only on " + dialog.deviceName
              + " are deleted from it. This cannot be undone."
    }

    onOpened: cancelButton.forceActiveFocus()
    onClosed: {
        if (!answered) {
            answered = true
            cancelled()
        }
    }

    footer: RowLayout {
        spacing: Theme.dialogButtonSpacing
        Item { Layout.preferredHeight: 60 }
        Item { Layout.fillWidth: true }
        Button {
            id: cancelButton
            objectName: "restoreRemovalCancel"
            text: "Cancel"
            flat: true
            Accessible.name: text
            onClicked: dialog.close()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
        Button {
            objectName: "restoreRemovalConfirm"
            text: "Remove and restore"
            flat: true
            Material.foreground: Theme.destructiveAction
            Accessible.name: text
            Layout.rightMargin: Theme.dialogButtonInset
            onClicked: {
                dialog.answered = true
                dialog.close()
                dialog.confirmed()
            }
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
    }
}
