import QtQuick
import GlimmerCube

// The 8 px strip between rows that a dragged scene can be dropped into; its top edge shows a
// green line while it is the target. The order list decides what the pointer is over.
Item {
    id: slot

    property bool lit: false

    implicitHeight: 8
    height: 8

    Rectangle {
        objectName: "slotLine"
        width: parent.width
        height: 3
        color: Theme.green
        visible: slot.lit
    }
}
