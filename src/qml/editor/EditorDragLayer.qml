import QtQuick
import GlimmerCube

// The drags of the editor view: the layer above the whole view that the lifted copy of a dragged
// row is drawn in, clipped by nothing but the window; the scene dragged from the available list
// into the order; the scrolling of the order list and the page while a drag holds the pointer
// near an edge; and Escape, which ends a drag as if it had never started.
Item {
    id: layer

    required property SceneOrderList orderBox
    // The pill shown under the pointer during a scene drag (lives above the scrolling body).
    property DragPreview preview
    // The scrolling body the view lies in; may be null.
    property Flickable page
    readonly property alias sceneDrag: sceneDrag
    readonly property alias autoScroll: autoScroll

    z: 10

    // A scene dragged from the available list into the order.
    SceneDrag {
        id: sceneDrag
        preview: layer.preview
        orderBox: layer.orderBox
    }

    DragAutoScroll {
        id: autoScroll
        active: layer.orderBox.reordering || sceneDrag.active
        startedInBox: layer.orderBox.reordering
        pointer: layer.orderBox.reordering ? layer.orderBox.dragPointer : sceneDrag.pointer
        box: layer.orderBox
        list: layer.orderBox.list
        page: layer.page
    }

    // A scroll moves the rows under a pointer that stands still.
    Connections {
        target: layer.orderBox.list
        function onContentYChanged() { sceneDrag.refresh() }
    }
    Connections {
        target: layer.page
        function onContentYChanged() {
            layer.orderBox.refreshDrag()
            sceneDrag.refresh()
        }
    }

    Shortcut {
        sequence: "Escape"
        enabled: layer.orderBox.reordering || sceneDrag.active
        onActivated: {
            if (!layer.orderBox.cancelDrag())
                sceneDrag.cancel()
        }
    }
}
