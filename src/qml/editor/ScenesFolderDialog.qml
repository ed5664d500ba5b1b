pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import GlimmerCube

// Asked when a damaged show card names no folder of the device that holds its scenes and there is
// no "animations": the user picks the folder the rebuilt show card is to name.
Dialog {
    id: dialog

    property var candidates: []
    property string selected

    signal chosen(string folder)

    function ask(folders) {
        candidates = folders
        selected = folders.length > 0 ? folders[0] : ""
        open()
    }

    parent: Overlay.overlay
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    title: "Choose the scenes folder"
    modal: true
    contentWidth: 400
    closePolicy: Popup.CloseOnEscape

    contentItem: ColumnLayout {
        spacing: Theme.choiceSpacing
        Label {
            Layout.fillWidth: true
            wrapMode: Label.Wrap
            text: dialog.candidates.length > 0
                  ? "The damaged show card names no folder of the device, and there is no "
                    + "\"animations\". Which folder holds the scenes?"
                  : "The damaged show card names no folder of the device, and the device has no "
                    + "folders to choose from."
        }
        Repeater {
            model: dialog.candidates
            RadioButton {
                required property string modelData
                objectName: "folder_" + modelData
                text: modelData
                checked: dialog.selected === modelData
                onClicked: dialog.selected = modelData
            }
        }
    }

    footer: RowLayout {
        spacing: Theme.dialogButtonSpacing
        Item { Layout.preferredHeight: 60 }
        Item { Layout.fillWidth: true }
        Button {
            objectName: "folderCancelButton"
            text: "Cancel"
            flat: true
            onClicked: dialog.reject()
        }
        Button {
            objectName: "folderRebuildButton"
            text: "Rebuild"
            flat: true
            enabled: dialog.selected.length > 0
            onClicked: dialog.accept()
        }
        Item { Layout.preferredWidth: Theme.dialogButtonInset - Theme.dialogButtonSpacing }
    }

    onAccepted: chosen(selected)
}
