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
    // The scrolling page the lists lie in, and whether the keyboard is what moves the focus:
    // a card the keys reach is scrolled into the page's view, one a press reaches is not moved.
    property Flickable page
    property bool keyboardActive: false
    // A text field keeps Ctrl+Z and Ctrl+Y for its own undo while it has the focus.
    readonly property bool textHasFocus: {
        const item = keyboard.Window.activeFocusItem
        return !!item && (item instanceof TextInput || item instanceof TextEdit)
    }

    function rememberRow() {
        if (orderList && orderList.activeFocus)
            lastFocusedRow = orderList.currentIndex
    }

    // A list whose rows arrived after it was built has no current row yet; the focus needs one.
    function focusFirstRow(list) {
        if (list.activeFocus && list.currentIndex < 0 && list.count > 0)
            list.currentIndex = 0
    }

    // Scrolls the page so that the card the keyboard stands on in `list` shows whole, once the
    // list has brought it into its own view.
    function revealCurrent(list) {
        if (keyboardActive && page && list.activeFocus)
            Qt.callLater(keyboard.scrollPageTo, list) // qmllint disable type
    }

    function scrollPageTo(list) {
        const card = list.currentItem
        if (!page || !card || !list.activeFocus)
            return
        const top = card.mapToItem(page.contentItem, 0, 0).y
        const bottom = top + card.height
        let y = page.contentY
        if (bottom > y + page.height)
            y = bottom - page.height
        if (top < y)
            y = top
        page.contentY = Math.max(0, Math.min(y, page.contentHeight - page.height))
    }

    Connections {
        target: keyboard.availableList
        function onCurrentIndexChanged() { keyboard.revealCurrent(keyboard.availableList) }
        function onActiveFocusChanged() {
            keyboard.focusFirstRow(keyboard.availableList)
            keyboard.revealCurrent(keyboard.availableList)
        }
    }

    Connections {
        target: keyboard.orderList
        function onCurrentIndexChanged() {
            keyboard.rememberRow()
            keyboard.revealCurrent(keyboard.orderList)
        }
        function onActiveFocusChanged() {
            keyboard.focusFirstRow(keyboard.orderList)
            keyboard.rememberRow()
            keyboard.revealCurrent(keyboard.orderList)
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
        enabled: keyboard.visible && !keyboard.textHasFocus && !!keyboard.editor
                 && keyboard.editor.order.canUndo
                 && keyboard.editor.access.canRevert
        onActivated: keyboard.editor.order.undo()
    }
    Shortcut {
        sequences: ["Ctrl+Shift+Z", "Ctrl+Y"]
        enabled: keyboard.visible && !keyboard.textHasFocus && !!keyboard.editor
                 && keyboard.editor.order.canRedo
                 && keyboard.editor.access.canRevert
        onActivated: keyboard.editor.order.redo()
    }
}
