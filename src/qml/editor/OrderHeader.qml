import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import GlimmerCube

// The scene order's header: its title, undo and redo, and while there are unsaved changes the
// badge with Save and Reset, in one row as high as the buttons whether they show or not: nothing
// below moves when they come and go.
RowLayout {
    id: header

    required property SceneOrderEditor editor
    readonly property OrderEditing order: editor.order

    objectName: "orderHeader"
    // Greyed, title and all, while nothing may change.
    enabled: !editor.access.readOnly
    spacing: Theme.headerSpacing
    Layout.minimumHeight: saveButton.implicitHeight

    Label {
        text: "Scene Order (Name):"
        font.pixelSize: Theme.titleMedium
        font.bold: true
    }
    UndoRedoButtons {
        editor: header.editor
    }
    Item {
        Layout.fillWidth: true
        visible: header.order.hasChanges
    }
    // In the space the actions take while there is nothing to save.
    Label {
        objectName: "orderHint"
        Layout.fillWidth: true
        visible: !header.order.hasChanges
        text: "Drag scenes to reorder or drop new ones in; click a number to delete."
        horizontalAlignment: Text.AlignRight
        elide: Label.ElideRight
        font.pixelSize: Theme.bodySmall
        color: Theme.mutedText
    }
    RowLayout {
        objectName: "changeActions"
        visible: header.order.hasChanges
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
            enabled: header.editor.access.canSave
            Accessible.name: text
            AppToolTip { shown: saveButton.hovered; text: "Save the scene order (Ctrl+S)" }
            Material.accent: Theme.saveButtonFill
            Material.foreground: Theme.onAccent
            onClicked: header.editor.saver.saveChanges()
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
            enabled: header.editor.access.canRevert
            Accessible.name: text
            AppToolTip { shown: resetButton.hovered; text: "Reset to the order on the device (Ctrl+R)" }
            onClicked: header.order.resetChanges()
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
