import QtQuick
import GlimmerCube

// The editor's keyboard: the keys of the order list and of the available cards (their lists
// forward key presses here), and the editor-wide shortcuts. Every key ends in the same call as
// the matching mouse gesture, and takes the same leave of the access object.
Item {
    id: keyboard

    required property SceneOrderEditor editor
    required property ListView orderList
    required property ListView availableList
    readonly property alias orderKeys: orderKeys
    readonly property alias availableKeys: availableKeys
    // The order row the keyboard last stood on; an available card's Enter inserts after it.
    property int lastFocusedRow: -1

    function rememberRow() {
        if (orderList && orderList.activeFocus)
            lastFocusedRow = orderList.currentIndex
    }

    // A list whose rows arrived after it was built has no current row yet; the focus needs one.
    function focusFirstRow(list) {
        if (list.activeFocus && list.currentIndex < 0 && list.count > 0)
            list.currentIndex = 0
    }

    Connections {
        target: keyboard.availableList
        function onActiveFocusChanged() { keyboard.focusFirstRow(keyboard.availableList) }
    }

    Connections {
        target: keyboard.orderList
        function onCurrentIndexChanged() { keyboard.rememberRow() }
        function onActiveFocusChanged() {
            keyboard.focusFirstRow(keyboard.orderList)
            keyboard.rememberRow()
        }
        function onCountChanged() {
            if (keyboard.lastFocusedRow >= keyboard.orderList.count)
                keyboard.lastFocusedRow = keyboard.orderList.count - 1
        }
    }

    Item {
        id: orderKeys
        Keys.onPressed: event => {
            const list = keyboard.orderList
            const order = keyboard.editor.order
            // The list moves its current row with the model once per frame; keys typed faster
            // than frames must see where it is now.
            list.forceLayout()
            const row = list.currentIndex
            if (row < 0 || row >= list.count)
                return
            const control = (event.modifiers & Qt.ControlModifier) !== 0
            if (control && (event.key === Qt.Key_Up || event.key === Qt.Key_Down)) {
                // The row's entry steps past the next entry, all its rows with it.
                const to = order.moveRow(row, event.key === Qt.Key_Up ? -1 : 1)
                if (to >= 0)
                    list.currentIndex = to
                event.accepted = true
            } else if (event.key === Qt.Key_Delete && !control) {
                order.toggleOrDeleteAt(row)
                event.accepted = true
            } else if (event.key === Qt.Key_Escape && order.pendingDeleteIndex >= 0) {
                order.clearPendingDelete()
                event.accepted = true
            } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && !control) {
                if (list.currentItem && list.currentItem.editable)
                    keyboard.editor.edits.editOrderRow(row)
                event.accepted = true
            }
        }
    }

    Item {
        id: availableKeys
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Delete && keyboard.availableList.currentItem) {
                keyboard.editor.transfer.askRemoval(keyboard.availableList.currentItem.file)
                event.accepted = true
                return
            }
            if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
                return
            const card = keyboard.availableList.currentItem
            event.accepted = true
            if (!card)
                return
            const after = keyboard.lastFocusedRow
            if (after >= 0 && after < keyboard.orderList.count)
                keyboard.editor.order.dropAfterRow(card.file, after)
            else
                keyboard.editor.order.dropAtEnd(card.file)
        }
    }

    Shortcut {
        sequences: [StandardKey.Save] // qmllint disable unqualified
        enabled: keyboard.visible && !!keyboard.editor && keyboard.editor.order.hasChanges
                 && keyboard.editor.access.canSave
        onActivated: keyboard.editor.saver.saveChanges()
    }
    Shortcut {
        sequence: "Ctrl+R"
        enabled: keyboard.visible && !!keyboard.editor && keyboard.editor.order.hasChanges
                 && keyboard.editor.access.canRevert
        onActivated: keyboard.editor.order.resetChanges()
    }
    Shortcut {
        sequences: [StandardKey.Undo] // qmllint disable unqualified
        enabled: keyboard.visible && !!keyboard.editor && keyboard.editor.order.canUndo
                 && keyboard.editor.access.canRevert
        onActivated: keyboard.editor.order.undo()
    }
    Shortcut {
        sequences: ["Ctrl+Shift+Z", "Ctrl+Y"]
        enabled: keyboard.visible && !!keyboard.editor && keyboard.editor.order.canRedo
                 && keyboard.editor.access.canRevert
        onActivated: keyboard.editor.order.redo()
    }
}
