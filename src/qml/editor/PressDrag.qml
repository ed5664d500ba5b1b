import QtQuick

// Every press on one of the editor's lists, owned by the list's box and not by a row, so that a
// drag goes on while its row is scrolled away or made anew. A press that moves past the drag
// distance from a part that can be dragged becomes a drag; one that does not is a tap on the part
// it went down and came up on; a right-click asks for the menu of what it is on. What a point is
// over comes from `hitAt`: an object with `part` and `key` (the row or file the part belongs to),
// or null.
MouseArea {
    id: area

    // hitAt(scenePoint): what the window point is over. draggable(hit) and tappable(hit): whether
    // a press on the hit may become a drag, and a release on it a tap.
    required property var hitAt
    required property var draggable
    required property var tappable
    // What the press went down on while it is down and no drag has begun; null otherwise.
    property var pressedHit: null
    // The list the presses are on: a press gives it the keyboard, standing on the row pressed
    // (the hit's `row`, when it has one), so that Ctrl+Z and the keys that follow act on the
    // lists and on that row, not on a text field the focus was in before.
    property ListView list: null
    property bool dragging: false
    property point pressScene

    signal tapped(var hit)
    signal dragStarted(var hit, point pressScene, point scenePoint)
    signal dragMoved(point scenePoint)
    signal dragReleased(point scenePoint)
    signal dragCancelled()
    signal menuRequested(var hit, point scenePoint)

    function scenePoint(mouse) {
        return mapToItem(null, mouse.x, mouse.y)
    }

    preventStealing: true

    function takeFocus(hit) {
        if (!list)
            return
        // The list would bring its current row whole into view: not under the press.
        const y = list.contentY
        if (hit && hit.row !== undefined && hit.row >= 0 && hit.row < list.count)
            list.currentIndex = hit.row
        list.forceActiveFocus(Qt.MouseFocusReason)
        list.contentY = y
    }

    onPressed: mouse => {
        const at = scenePoint(mouse)
        const hit = area.hitAt(at)
        area.takeFocus(hit)
        if (mouse.button === Qt.RightButton) {
            pressedHit = null
            if (hit)
                area.menuRequested(hit, at)
            return
        }
        pressScene = at
        dragging = false
        pressedHit = hit
    }
    onPositionChanged: mouse => {
        const at = scenePoint(mouse)
        if (dragging) {
            area.dragMoved(at)
            return
        }
        if (pressedHit && area.draggable(pressedHit)
                && Math.hypot(at.x - pressScene.x, at.y - pressScene.y)
                   >= Qt.styleHints.startDragDistance) {
            const hit = pressedHit
            pressedHit = null
            dragging = true
            area.dragStarted(hit, pressScene, at)
        }
    }
    onReleased: mouse => {
        const at = scenePoint(mouse)
        if (dragging) {
            dragging = false
            area.dragReleased(at)
        } else if (pressedHit && area.tappable(pressedHit)) {
            const hit = area.hitAt(at)
            if (hit && hit.key === pressedHit.key && hit.part === pressedHit.part)
                area.tapped(hit)
        }
        pressedHit = null
    }
    onCanceled: {
        if (dragging) {
            dragging = false
            area.dragCancelled()
        }
        pressedHit = null
    }
}
