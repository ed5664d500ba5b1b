import QtQuick
import GlimmerCube

// A scene dragged from the available list: the pill follows the pointer, the order list shows
// what it is over, and the release drops it there. Owned by the detail view and not by either
// list, so neither list scrolling nor rows coming and going ends it.
QtObject {
    id: drag

    // The pill shown under the pointer (lives above the scrolling body); may be absent.
    property DragPreview preview
    // The order list that shows what the pointer is over and takes the drop.
    property SceneOrderList orderBox

    property bool active: false
    property string fileName
    // The pointer, in window coordinates.
    property point pointer

    function start(fileName, textAnimation, label, scenePoint) {
        drag.fileName = fileName
        if (preview) {
            preview.sceneFile = fileName
            preview.textAnimation = textAnimation
            preview.label = label
            preview.shown = true
        }
        active = true
        move(scenePoint)
    }
    function move(scenePoint) {
        pointer = scenePoint
        refresh()
    }
    // Also after a scroll: what lies under a pointer that stood still may have changed.
    function refresh() {
        if (!active)
            return
        if (preview && preview.parent) {
            const at = preview.parent.mapFromItem(null, pointer.x, pointer.y)
            preview.x = at.x
            preview.y = at.y
        }
        orderBox.sceneHoverAt(pointer)
    }
    // A drag cancelled before (Escape) drops nothing when the button comes up.
    function release(scenePoint) {
        if (!active)
            return
        pointer = scenePoint
        const fileName = drag.fileName
        finish()
        orderBox.dropScene(fileName, scenePoint)
    }
    function cancel() {
        if (!active)
            return false
        finish()
        orderBox.clearSceneHover()
        return true
    }
    function finish() {
        active = false
        fileName = ""
        if (preview)
            preview.shown = false
    }
}
