import QtQuick
import GlimmerCube

// The strip between rows that a dragged scene can be dropped into; its top edge shows a
// green line while it is the target. The order list decides what the pointer is over.
Item {
    id: slot

    property bool lit: false

    implicitHeight: Theme.slotHeight
    height: Theme.slotHeight

    Rectangle {
        objectName: "slotLine"
        width: parent.width
        height: 3
        color: Theme.dropTarget
        visible: slot.lit
    }
}
