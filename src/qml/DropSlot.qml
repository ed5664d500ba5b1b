import QtQuick

// The 8 px strip between rows that a dragged scene can be dropped into; its top edge shows a
// green line while it is the target.
Item {
    id: slot

    property bool lit: dropArea.containsDrag
    readonly property alias hovered: dropArea.containsDrag

    signal entered()
    signal exited()
    signal dropped(string fileName)

    implicitHeight: 8
    height: 8

    Rectangle {
        objectName: "slotLine"
        width: parent.width
        height: 3
        color: "#4CAF50"
        visible: slot.lit
    }

    DropArea {
        id: dropArea
        anchors.fill: parent
        keys: ["glimmercube/scene"]
        onEntered: slot.entered()
        onExited: slot.exited()
        onDropped: drop => {
            drop.accept(Qt.CopyAction)
            slot.dropped(drop.source ? drop.source.sceneFile : drop.getDataAsString("text/plain"))
        }
    }
}
