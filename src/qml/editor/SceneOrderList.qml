import QtQuick
import GlimmerCube

// The order list box: one row per entry of the working order, and every pointer gesture on the
// rows. The box, not a row, owns a press and the reorder drag it may become, so the drag goes on
// while rows are scrolled away, created anew or changed by the model. Targets are always taken
// from the rows as they lie at that moment, whatever the list's scroll position.
SceneListBox {
    id: box

    property SceneOrderEditor editor
    // Where the lifted copy of a dragged row is drawn: an item above the whole view, so that
    // neither the list nor the box clips it.
    property Item liftLayer
    // Whether the list draws its focus ring when it has the focus: only for keyboard users.
    property bool focusRingShown: true

    readonly property int count: list.count
    // While the list scrolls by itself under a drag (rows then step aside at once).
    property bool autoScrolling: false

    // The reorder drag, for the rows and for tests.
    readonly property alias drag: reorder
    readonly property alias reordering: reorder.active
    readonly property alias reorderFrom: reorder.from
    readonly property alias reorderSpan: reorder.span
    readonly property alias reorderTarget: reorder.target
    readonly property alias gapHeight: reorder.gapHeight
    readonly property alias dragPointer: reorder.pointer
    readonly property alias landingRow: reorder.landingRow

    // The row a press went down on and the part of it ("badge", "pencil", "card", "slot").
    readonly property int pressedRow: pointer.pressedHit ? pointer.pressedHit.row : -1
    readonly property string pressedPart: pointer.pressedHit ? pointer.pressedHit.part : ""

    // A scene dragged from the available list is over row sceneHoverRow's card, or the end
    // slot; the slot above a row is the editor's dropTargetIndex.
    property int sceneHoverRow: -1
    property bool sceneHoverEnd: false
    // What letting go over that card would do, from the editor: { action, first, last }, with
    // action "before", "after", "replace" or "" and the rows of the entry it acts on.
    property var sceneDropCue: noCue
    readonly property var noCue: ({ action: "", first: -1, last: -1 })

    // True while rows still move into place after an edit or a drag.
    readonly property bool settling: moveTransition.running || displacedTransition.running
                                     || reorder.lifted || reorder.placing

    function shiftOf(row) {
        return reorder.shiftOf(row)
    }

    // What the pointer at `scenePoint` (window coordinates) is over, from the rows as they lie
    // now: { part, row } with part "slot", "badge", "pencil", "card", "end" or "" (nothing);
    // over a card also `y`, the pointer's height in it, and the card's `height`.
    function hitAt(scenePoint) {
        const at = HitTest.rowAt(box.list, scenePoint)
        return at ? at.item.hitAt(at.x, at.y) : { part: "", row: -1, key: -1 }
    }

    function onCard(hit) {
        return hit.part === "badge" || hit.part === "pencil" || hit.part === "card"
    }

    function tap(hit) {
        if (hit.part === "badge")
            editor.order.toggleOrDeleteAt(hit.row)
        else if (hit.part === "pencil")
            editor.edits.editOrderRow(hit.row)
        else if (hit.part === "card")
            editor.order.tapOnCard(hit.row)
    }

    // Scene drag from the available list ----------------------------------------------------

    function sceneHoverAt(scenePoint) {
        const hit = hitAt(scenePoint)
        if (hit.part === "slot") {
            sceneHoverRow = -1
            sceneHoverEnd = false
            editor.order.enterDropSlot(hit.row)
            return
        }
        editor.order.leaveDropSlot()
        sceneHoverRow = onCard(hit) ? hit.row : -1
        sceneHoverEnd = hit.part === "end"
        sceneDropCue = onCard(hit) ? editor.order.rowDropCue(hit.row, hit.y, hit.height) : noCue
    }

    function clearSceneHover() {
        sceneHoverRow = -1
        sceneHoverEnd = false
        sceneDropCue = noCue
        editor.order.leaveDropSlot()
    }

    // Drops `fileName` on whatever is under the pointer now; outside every target nothing
    // happens.
    function dropScene(fileName, scenePoint) {
        const hit = hitAt(scenePoint)
        sceneHoverRow = -1
        sceneHoverEnd = false
        sceneDropCue = noCue
        if (hit.part === "slot")
            editor.order.dropIntoSlot(fileName, hit.row)
        else if (hit.part === "end")
            editor.order.dropAtEnd(fileName)
        else if (onCard(hit))
            editor.order.dropOntoRow(fileName, hit.row, hit.y, hit.height)
        else
            editor.order.leaveDropSlot()
    }

    function refreshDrag() {
        reorder.refresh()
    }

    // Escape mid-drag: the rows go back and nothing changes.
    function cancelDrag() {
        if (!reorder.active)
            return false
        reorder.cancel()
        return true
    }

    // The rows a drop put into the order are shown, also when they landed below the visible
    // part (a drop into the end slot).
    Connections {
        target: box.editor ? box.editor.order : null
        function onRowsDropped(first, count) {
            box.list.forceLayout()
            box.list.positionViewAtIndex(first + count - 1, ListView.Contain)
            box.list.positionViewAtIndex(first, ListView.Contain)
        }
    }

    implicitHeight: Math.min(400, box.list.contentHeight + 16)
    color: Theme.orderBoxFill
    border.color: Theme.orderBoxBorder
    // The drop slot above each row keeps the first one off the box's top edge.
    listTopPadding: 0
    accessibleName: "Scene Order (Name):"
    scrollBar.objectName: "orderScrollBar"

    list.objectName: "orderList"
    list.model: box.editor ? box.editor.order.orderModel : null
    // Not bound components: in Qt 6.4 a ListView cannot create a bound highlight. So qmllint
    // takes this file's ids in the highlight and the delegate for unqualified names.
    // qmllint disable unqualified
    list.highlight: Item {
        z: 20
        visible: box.list.activeFocus && box.focusRingShown
        // Around the card, not its drop slot above.
        // The current item is an OrderRow, which qmllint cannot know.
        // qmllint disable type
        FocusRing {
            y: box.list.currentItem ? box.list.currentItem.card.y : Theme.slotHeight
            width: parent.width
            height: box.list.currentItem ? box.list.currentItem.card.height : Theme.rowHeight
        }
        // qmllint enable type
    }
    // A row let go in its gap is already drawn where the move puts the rows.
    list.move: reorder.placing ? null : moveTransition
    list.displaced: reorder.placing ? null : displacedTransition
    list.delegate: OrderRow {
        width: box.list.width
        list: box
        editor: box.editor
    }
    // qmllint enable unqualified

    Transition {
        id: moveTransition
        NumberAnimation { properties: "x,y"; duration: 180; easing.type: Easing.OutCubic }
    }
    Transition {
        id: displacedTransition
        NumberAnimation { properties: "x,y"; duration: 180; easing.type: Easing.OutCubic }
    }

    ReorderDrag {
        id: reorder
        list: box.list
        editor: box.editor
        liftLayer: box.liftLayer
        autoScrolling: box.autoScrolling
    }

    // Owns every press on the rows. A press that moves past the drag distance becomes a reorder
    // drag wherever it went down on a card (badge and pencil included); one that does not is a
    // tap on the part it went down and came up on.
    PressDrag {
        id: pointer
        objectName: "orderPointer"
        anchors.fill: box.list
        hitAt: scenePoint => box.hitAt(scenePoint)
        list: box.list
        draggable: hit => box.onCard(hit)
        tappable: hit => box.onCard(hit)
        onTapped: hit => box.tap(hit)
        // The row item the press went down on may have been destroyed by now.
        onDragStarted: (hit, pressScene, scenePoint) => {
            if (reorder.begin(hit.item, pressScene))
                reorder.move(scenePoint)
        }
        onDragMoved: scenePoint => {
            if (reorder.active)
                reorder.move(scenePoint)
        }
        onDragReleased: scenePoint => {
            if (reorder.active)
                reorder.finish(scenePoint)
        }
        onDragCancelled: {
            if (reorder.active)
                reorder.cancel()
        }
    }
}
