import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import GlimmerCube

// Undo and redo of order edits, for the editor's header.
RowLayout {
    id: buttons

    required property SceneOrderEditor editor

    spacing: Theme.flushSpacing

    component HistoryButton: ToolButton {
        id: button
        property string iconName
        property string shortcut
        implicitWidth: 36
        implicitHeight: 36
        Accessible.role: Accessible.Button
        contentItem: Icon {
            name: button.iconName
            size: 20
            color: button.enabled ? Theme.historyIcon : Theme.disabledIcon
        }
        AppToolTip { shown: button.hovered; text: button.Accessible.name + " (" + button.shortcut + ")" }
    }

    HistoryButton {
        objectName: "undoButton"
        iconName: "undo"
        shortcut: "Ctrl+Z"
        enabled: !!buttons.editor && buttons.editor.order.canUndo && buttons.editor.access.canRevert
        Accessible.name: "Undo"
        onClicked: buttons.editor.order.undo()
    }
    HistoryButton {
        objectName: "redoButton"
        iconName: "redo"
        shortcut: "Ctrl+Shift+Z"
        enabled: !!buttons.editor && buttons.editor.order.canRedo && buttons.editor.access.canRevert
        Accessible.name: "Redo"
        onClicked: buttons.editor.order.redo()
    }
}
