import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material.impl
import QtQuick.Layouts

// One item of the scene order: the drop slot above the row, the row's card, and after the last
// row the end slot. Pressing on the card and moving starts a reorder drag; the list moves only
// its drawing until the release reports the move once.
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

    // The ListView with the drag bookkeeping (dragFrom, dragTo, dragDy, pitch, animateShifts).
    property var list
    property var editor
    readonly property bool isLast: list ? index === list.count - 1 : false
    readonly property bool dragged: list ? list.dragFrom === index : false
    readonly property bool sceneHovered: rowDrop.containsDrag

    objectName: key
    // What a screen reader says for the row: its label, then "3 of 7, changed".
    readonly property string announcement: {
        let text = (index + 1) + " of " + (list ? list.count : 0)
        if (changed)
            text += ", changed"
        if (armed)
            text += ", armed for deletion"
        return text
    }
    Accessible.role: Accessible.ListItem
    Accessible.name: label + ", " + announcement
    width: list ? list.width : 0
    height: column.height
    z: dragged ? 10 : 0

    // Where the reorder drag shows this item: under the pointer when it is the dragged one,
    // shifted by one row when the dragged row passes it.
    transform: Translate {
        y: {
            if (!item.list || item.list.dragFrom < 0)
                return 0
            const from = item.list.dragFrom
            const to = item.list.dragTo
            if (item.dragged)
                return item.list.dragDy
            if (from < item.index && item.index <= to)
                return -item.list.pitch
            if (to <= item.index && item.index < from)
                return item.list.pitch
            return 0
        }
        Behavior on y {
            enabled: !!item.list && item.list.animateShifts && !item.dragged
            NumberAnimation { duration: 120; easing.type: Easing.OutCubic }
        }
    }

    Column {
        id: column
        width: parent.width

        DropSlot {
            id: slotAbove
            objectName: "slot_" + item.index
            width: parent.width
            lit: hovered || (!!item.editor && item.editor.dropTargetIndex === item.index)
            onEntered: item.editor.enterDropSlot(item.index)
            onExited: item.editor.leaveDropSlot()
            onDropped: fileName => item.editor.dropIntoSlot(fileName, item.index)
        }

        Rectangle {
            id: card
            objectName: "card"
            width: parent.width
            height: 52
            radius: 8
            color: item.changed ? "#FFF3E0" : "white"
            border.color: item.sceneHovered ? "#4CAF50" : item.changed ? "#FFB74D" : "#BBDEFB"
            border.width: item.sceneHovered || item.changed ? 2 : 1
            scale: item.dragged ? 1.02 : 1
            layer.enabled: item.dragged
            layer.effect: ElevationEffect { elevation: 6 }

            MouseArea {
                id: cardMouse
                objectName: "cardMouse"
                anchors.fill: parent
                preventStealing: true
                property real pressY: 0
                property bool dragging: false
                property bool moved: false

                function listY(mouse) {
                    return mapToItem(item.list.contentItem, mouse.x, mouse.y).y
                }
                onPressed: mouse => {
                    pressY = listY(mouse)
                    dragging = false
                    moved = false
                }
                onPositionChanged: mouse => {
                    const dy = listY(mouse) - pressY
                    if (!dragging && Math.abs(dy) >= 4) {
                        dragging = true
                        moved = true
                        item.list.beginReorder(item.index)
                    }
                    if (dragging)
                        item.list.dragDy = dy
                }
                onReleased: mouse => {
                    if (dragging) {
                        dragging = false
                        item.list.dragDy = listY(mouse) - pressY
                        item.list.finishReorder()
                    }
                }
                onClicked: if (!moved) item.editor.tapOnCard(item.index)
                onCanceled: {
                    if (dragging) {
                        dragging = false
                        item.list.cancelReorder()
                    }
                }
            }

            DropArea {
                id: rowDrop
                anchors.fill: parent
                keys: ["glimmercube/scene"]
                onDropped: drop => {
                    drop.accept(Qt.CopyAction)
                    item.editor.dropOntoRow(drop.source ? drop.source.sceneFile
                                                        : drop.getDataAsString("text/plain"),
                                            item.index, drop.y, card.height)
                }
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 12

                AbstractButton {
                    id: badge
                    objectName: "badge"
                    implicitWidth: 28
                    implicitHeight: 28
                    onClicked: item.editor.toggleOrDeleteAt(item.index)
                    // The keyboard reaches it through the list: Delete arms and deletes.
                    focusPolicy: Qt.NoFocus
                    Accessible.name: item.armed ? "Delete" : "Arm for deletion"
                    background: Rectangle {
                        radius: 14
                        color: item.armed ? "#EF9A9A" : item.changed ? "#FFCC80" : "#90CAF9"
                        Ripple {
                            width: parent.width
                            height: parent.height
                            clipRadius: 14
                            pressed: badge.pressed
                            anchor: badge
                            active: badge.down || badge.hovered
                            color: "#33000000"
                        }
                    }
                    contentItem: Item {
                        Label {
                            anchors.centerIn: parent
                            visible: !item.armed
                            text: item.index + 1
                            font.pixelSize: 12
                            font.bold: true
                            color: item.changed ? "#EF6C00" : "#1565C0"
                        }
                        Icon {
                            anchors.centerIn: parent
                            visible: item.armed
                            name: "delete_forever"
                            size: 16
                            color: "#C62828"
                        }
                    }
                }

                AbstractButton {
                    id: pencil
                    objectName: "pencil"
                    visible: item.editable
                    implicitWidth: 28
                    implicitHeight: 28
                    onClicked: item.editor.editOrderRow(item.index)
                    // The keyboard reaches it through the list: Enter edits.
                    focusPolicy: Qt.NoFocus
                    Accessible.name: "Edit Scene"
                    contentItem: Icon { name: "edit"; size: 20; color: "#1E88E5" }
                    background: Rectangle {
                        radius: 6
                        color: pencil.hovered ? "#E3F2FD" : "transparent"
                    }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                }

                Icon {
                    objectName: "kindIcon"
                    visible: !item.editable
                    name: item.kindIcon
                    size: 20
                    color: item.kindIcon === "animation" ? "#FF9800" : "#8E24AA"
                    Layout.preferredWidth: 28
                }

                Label {
                    objectName: "label"
                    Layout.fillWidth: true
                    text: item.label
                    elide: Label.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: item.changed ? "#EF6C00" : "#212121"
                }

                Icon {
                    objectName: "handle"
                    name: "drag_indicator"
                    size: 18
                    color: "#9E9E9E"
                    HoverHandler { cursorShape: Qt.SizeAllCursor }
                }
            }
        }

        DropSlot {
            objectName: "endSlot"
            visible: item.isLast
            height: visible ? 8 : 0
            width: parent.width
            onDropped: fileName => item.editor.dropAtEnd(fileName)
        }
    }
}
