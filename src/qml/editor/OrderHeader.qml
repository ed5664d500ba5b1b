import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import GlimmerCube

// The scene order's header: its title, undo and redo, and while there are unsaved changes the
// badge with Save and Reset, in one row as high as the buttons whether they show or not: nothing
// below moves when they come and go. Where the row does not fit, the badge and the buttons (or
// the hint in their place) wrap into a row of their own below the title.
GridLayout {
    id: header

    required property SceneOrderEditor editor
    readonly property OrderEditing order: editor.order
    // Decided by the widest the actions get, so the layout does not flip as changes come and go.
    readonly property bool wrapped: width > 0
                                    && titleLabel.implicitWidth + undoRedo.implicitWidth
                                       + changeActions.rowWidth + 3 * columnSpacing > width

    objectName: "orderHeader"
    // Greyed, title and all, while nothing may change.
    enabled: !editor.access.readOnly
    columns: wrapped ? 3 : 4
    columnSpacing: Theme.headerSpacing
    rowSpacing: Theme.lineSpacing
    Layout.minimumHeight: saveButton.implicitHeight
    // A grid whose filling children come and go would otherwise cap its width at what they need.
    Layout.maximumWidth: Infinity

    Label {
        id: titleLabel
        objectName: "orderHeaderTitle"
        text: "Scene Order (Name):"
        font.pixelSize: Theme.titleMedium
        font.bold: true
    }
    UndoRedoButtons {
        id: undoRedo
        editor: header.editor
    }
    // Keeps the title and undo and redo together at the left.
    Item {
        Layout.fillWidth: true
        visible: header.order.hasChanges || header.wrapped
    }
    // In the space the actions take while there is nothing to save.
    Label {
        objectName: "orderHint"
        Layout.fillWidth: true
        Layout.columnSpan: header.wrapped ? 3 : 1
        Layout.minimumHeight: header.wrapped ? saveButton.implicitHeight : 0
        visible: !header.order.hasChanges
        text: "Drag scenes to reorder or drop new ones in; click a number to delete."
        horizontalAlignment: header.wrapped ? Text.AlignLeft : Text.AlignRight
        verticalAlignment: Text.AlignVCenter
        wrapMode: header.wrapped ? Text.Wrap : Text.NoWrap
        elide: Label.ElideRight
        font.pixelSize: Theme.bodySmall
        color: Theme.mutedText
    }
    // The Flow takes the width its holder gets; the holder alone tells the grid what it needs.
    Item {
        id: changeActions
        objectName: "changeActions"
        // One row where it fits, as wide as its three controls.
        readonly property real rowWidth: unsavedBadge.implicitWidth + saveButton.implicitWidth
                                         + resetButton.implicitWidth + 2 * actionsFlow.spacing
        Layout.columnSpan: header.wrapped ? 3 : 1
        Layout.fillWidth: header.wrapped
        implicitWidth: header.wrapped ? 0 : rowWidth
        implicitHeight: actionsFlow.implicitHeight
        visible: header.order.hasChanges

        Flow {
            id: actionsFlow
            width: parent.width
            spacing: Theme.headerSpacing

            // As high as the buttons, so the badge sits on their middle line.
            Item {
                width: unsavedBadge.implicitWidth
                height: saveButton.implicitHeight
                Rectangle {
                    id: unsavedBadge
                    objectName: "unsavedBadge"
                    anchors.verticalCenter: parent.verticalCenter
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
            }
            Button {
                id: saveButton
                objectName: "saveButton"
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
}
