import QtQuick
import GlimmerCube

// One item of the scene order: the drop slot above the row, the row's card, and after the last
// row the end slot. It holds no gesture state: the order list owns presses and drags, so a
// drag goes on when this item is destroyed by scrolling.
Item {
    id: item

    required property int index
    required property string name
    required property string label
    required property bool editable
    required property bool changed
    required property bool armed
    required property string kindIcon
    required property string key
    required property bool missing
    required property string damage

    // The SceneOrderList this row belongs to (drag and hover state) and the editor. The list is
    // untyped: the list sets itself here, and from inside its own file qmllint takes it for its
    // base type.
    required property var list
    required property SceneOrderEditor editor
    readonly property bool isLast: list ? index === list.count - 1 : false
    readonly property bool sceneHovered: !!list && list.sceneHoverRow === index
    // Where a dragged scene let go now would go: a line above the entry, one below it, or in
    // place of it.
    readonly property string dropCue: {
        const cue = list ? list.sceneDropCue : null
        if (!cue || index < cue.first || index > cue.last)
            return ""
        if (cue.action === "before")
            return index === cue.first ? "before" : ""
        if (cue.action === "after")
            return index === cue.last ? "after" : ""
        return cue.action
    }
    readonly property alias card: card

    // What a press at (x, y) in item coordinates hits: "slot", "badge", "pencil", "card",
    // "end" or "" (nothing), with its row as `row` and `key`, and for a card its height and the
    // pointer's height in it.
    function hitAt(x, y) {
        if (y < card.y)
            return { part: "slot", row: index, key: index, item: item }
        if (y < card.y + card.height) {
            const inCard = mapToItem(card, x, y)
            return { part: card.partAt(inCard.x, inCard.y), row: index, key: index, item: item,
                     y: inCard.y, height: card.height }
        }
        return isLast ? { part: "end", row: index, key: index, item: item }
                      : { part: "", row: -1, key: -1 }
    }

    objectName: key
    // What a screen reader says for the row: its label, then "3 of 7, changed".
    readonly property string announcement: {
        let text = (index + 1) + " of " + (list ? list.count : 0)
        if (missing)
            text += ", file missing"
        if (damage.length > 0)
            text += ", damaged"
        if (changed)
            text += ", changed"
        if (armed)
            text += ", armed for deletion"
        return text
    }
    Accessible.role: Accessible.ListItem
    Accessible.name: label + ", " + announcement
    height: column.height
    // While its lifted copy follows the pointer, and until that copy has landed, the dragged
    // rows (all rows of one entry) are the gap they leave.
    opacity: !!list && (list.reorderFrom >= 0 && index >= list.reorderFrom
                        && index < list.reorderFrom + list.reorderSpan
                        || list.landingRow >= 0 && index >= list.landingRow
                        && index < list.landingRow + list.reorderSpan) ? 0 : 1
    // Rows stand aside for a dragged row by that row's height.
    transform: Translate {
        y: item.list ? item.list.shiftOf(item.index) : 0
        Behavior on y {
            enabled: !!item.list && item.list.reordering && !item.list.autoScrolling
            NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
        }
    }

    Column {
        id: column
        width: parent.width

        DropSlot {
            objectName: "slot_" + item.index
            width: parent.width
            lit: !!item.editor && item.editor.order.dropTargetIndex === item.index
        }

        OrderCard {
            id: card
            width: parent.width
            index: item.index
            label: item.label
            // No pencil while the device cannot take the edit.
            editable: item.editable && !!item.editor && item.editor.access.canEditText
            changed: item.changed
            armed: item.armed
            kindIcon: item.kindIcon
            missing: item.missing
            damage: item.damage
            hoverable: !!item.list && !item.list.reordering
            sceneHovered: item.sceneHovered
            replaceCue: item.dropCue === "replace"
            badgePressed: !!item.list && item.list.pressedRow === item.index
                          && item.list.pressedPart === "badge"
            onBadgeActivated: item.editor.order.toggleOrDeleteAt(item.index)
            onPencilActivated: item.editor.edits.editOrderRow(item.index)
        }

        DropSlot {
            objectName: "endSlot"
            visible: item.isLast
            height: visible ? Theme.slotHeight : 0
            width: parent.width
            lit: !!item.list && item.list.sceneHoverEnd
        }
    }

    // The insert cues stand in the middle of the gaps around the card, apart from the slot's own
    // line at the top of its strip, and are drawn over the neighbouring rows' strips.
    Rectangle {
        objectName: "cueBefore"
        z: 1
        visible: item.dropCue === "before"
        width: parent.width
        height: 3
        y: card.y - (Theme.slotHeight + height) / 2
        radius: height / 2
        color: Theme.dropTarget
    }
    Rectangle {
        objectName: "cueAfter"
        z: 1
        visible: item.dropCue === "after"
        width: parent.width
        height: 3
        y: card.y + card.height + (Theme.slotHeight - height) / 2
        radius: height / 2
        color: Theme.dropTarget
    }
}
