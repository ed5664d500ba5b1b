import QtQuick
import QtQuick.Controls
import GlimmerCube

// The order list box: one row per entry of the working order, and every pointer gesture on the
// rows. The box, not a row, owns a press and the reorder drag it may become, so the drag goes on
// while rows are scrolled away, created anew or changed by the model. Targets are always taken
// from the rows as they lie at that moment, whatever the list's scroll position.
Rectangle {
    id: box

    property SceneOrderEditor editor
    // Where the lifted copy of a dragged row is drawn: an item above the whole view, so that
    // neither the list nor the box clips it.
    property Item liftLayer
    // Key presses of the list go here.
    property Item keyTarget

    readonly property alias list: listView
    readonly property int count: listView.count

    // The row a press went down on and the part of it ("badge", "pencil", "card", "slot").
    property int pressedRow: -1
    property string pressedPart: ""

    // Reorder drag. The rows between the dragged one and where it would go stand aside by its
    // height, so the gap shows where it lands; the list's own layout stays as the model has it
    // until the release moves the row there.
    property bool reordering: false
    property int reorderFrom: -1
    // The position before which the dragged row would go, counted before it is taken out
    // (0..count), as onReorder takes it; equal to reorderFrom or one more while it would stay.
    property int reorderBoundary: -1
    // reorderBoundary, or -1 while the row would stay where it is.
    readonly property int reorderTarget: reorderBoundary === reorderFrom
                                         || reorderBoundary === reorderFrom + 1 ? -1 : reorderBoundary
    // The dragged row's height with its slot: the size of the gap it leaves and opens.
    property real gapHeight: 0
    // The pointer during a reorder drag, in window coordinates.
    property point dragPointer
    // The row whose lifted copy is landing on it; it is hidden until the copy is there.
    property int landingRow: -1
    property point grabOffset
    // Where the dragged row's item lies in the list's own layout (content coordinates).
    property real dragItemY: 0
    // While the list scrolls by itself under a drag, rows step aside at once: animated they
    // would trail behind the scroll.
    property bool autoScrolling: false
    // While a released row is being moved into the gap: the rows already stand where the move
    // puts them, so the list does not animate them again.
    property bool placingDrop: false

    // A scene dragged from the available list is over row sceneHoverRow's card, or the end
    // slot; the slot above a row is the editor's dropTargetIndex.
    property int sceneHoverRow: -1
    property bool sceneHoverEnd: false

    // True while rows still move into place after an edit or a drag.
    readonly property bool settling: moveTransition.running || displacedTransition.running
                                     || lift.visible || placingDrop

    // How far row `row` stands aside for the dragged one (0 outside a reorder drag).
    function shiftOf(row) {
        if (!reordering || reorderFrom < 0 || row === reorderFrom)
            return 0
        if (reorderFrom < row && row < reorderBoundary)
            return -gapHeight
        if (reorderBoundary <= row && row < reorderFrom)
            return gapHeight
        return 0
    }

    // What the pointer at `scenePoint` (window coordinates) is over, from the rows as they lie
    // now: { part, row } with part "slot", "badge", "pencil", "card", "end" or "" (nothing);
    // over a card also `y`, the pointer's height in it, and the card's `height`.
    function hitAt(scenePoint) {
        const inList = listView.mapFromItem(null, scenePoint.x, scenePoint.y)
        if (!box.visible || inList.x < 0 || inList.y < 0 || inList.x >= listView.width
                || inList.y >= listView.height)
            return { part: "", row: -1 }
        const at = listView.contentItem.mapFromItem(null, scenePoint.x, scenePoint.y)
        const row = listView.itemAt(at.x, at.y)
        return row ? row.hitAt(at.x - row.x, at.y - row.y) : { part: "", row: -1 }
    }

    function tap(hit) {
        if (hit.part === "badge")
            editor.toggleOrDeleteAt(hit.row)
        else if (hit.part === "pencil")
            editor.editOrderRow(hit.row)
        else if (hit.part === "card")
            editor.tapOnCard(hit.row)
    }

    // Reorder drag --------------------------------------------------------------------------

    // Starts dragging the row `item` draws, pressed at `pressScene`; false when that row has
    // gone meanwhile.
    function beginReorder(item, pressScene) {
        if (!item || !item.card)
            return false
        const card = item.card
        const corner = card.mapToItem(null, 0, 0)
        grabOffset = Qt.point(pressScene.x - corner.x, pressScene.y - corner.y)
        liftCard.index = item.index
        liftCard.label = item.label
        liftCard.editable = item.editable
        liftCard.changed = item.changed
        liftCard.armed = item.armed
        liftCard.kindIcon = item.kindIcon
        lift.width = card.width
        lift.height = card.height
        landAnimation.stop()
        landingRow = -1
        placingDrop = false
        gapHeight = card.y + card.height
        dragItemY = item.y
        reorderFrom = item.index
        reorderBoundary = item.index
        dragPointer = pressScene
        reordering = true
        lift.visible = true
        updateReorder()
        return true
    }

    function moveReorder(scenePoint) {
        dragPointer = scenePoint
        updateReorder()
    }

    // Places the lifted copy under the pointer and opens the gap nearest to its middle; called
    // on every pointer move and whenever the list or the page scrolls. Gaps are measured in the
    // list's layout as it would be without the dragged row (the rows below it one gap higher),
    // not where rows stand aside, so a row stepping aside never changes the answer. The gap
    // before remaining row r has its middle at r's top plus half the gap, so the copy's middle
    // passes from the gap before r to the one after it at r's top plus half of both heights.
    function updateReorder() {
        if (!reordering || !liftLayer)
            return
        const listLeft = listView.mapToItem(null, 0, 0).x
        const top = dragPointer.y - grabOffset.y
        const at = liftLayer.mapFromItem(null, listLeft, top)
        lift.x = at.x
        lift.y = at.y
        const middle = listView.contentItem.mapFromItem(null, listLeft + listView.width / 2,
                                                        top + lift.height / 2)
        // The gap is one the user can see: a middle beyond the list's edge picks the row there.
        const c = Math.max(listView.contentY, Math.min(listView.contentY + listView.height - 1,
                                                       middle.y))
        const dragged = listView.itemAtIndex(reorderFrom)
        if (dragged)
            dragItemY = dragged.y
        const remaining = listView.count - 1
        const rowOf = r => r < reorderFrom ? r : r + 1
        // The middle's threshold past remaining row r, or NaN when its item is not laid out.
        const threshold = r => {
            const item = listView.itemAtIndex(rowOf(r))
            if (!item)
                return NaN
            const closedTop = item.y - (rowOf(r) > reorderFrom ? gapHeight : 0)
            return closedTop + (gapHeight + item.card.y + item.card.height) / 2
        }
        // Start at the row the middle is over, then step to the nearest gap.
        const over = listView.itemAt(middle.x, c < dragItemY ? c : c + gapHeight)
        let gap = !over ? (c < dragItemY ? 0 : remaining)
                : over.index === reorderFrom ? remaining
                : over.index < reorderFrom ? over.index : over.index - 1
        while (gap > 0 && c < threshold(gap - 1))
            --gap
        while (gap < remaining && c >= threshold(gap))
            ++gap
        reorderBoundary = gap >= reorderFrom ? gap + 1 : gap
    }

    function finishReorder(scenePoint) {
        moveReorder(scenePoint)
        const from = reorderFrom
        const to = reorderTarget
        const gapTop = gapTopInView()
        // The rows go back to the list's layout at once: the move below puts them where they
        // stood aside, in the same frame.
        reordering = false
        reorderFrom = -1
        reorderBoundary = -1
        if (to < 0) {
            settleLiftOn(listView.itemAtIndex(from))
            return
        }
        const row = to > from ? to - 1 : to
        placingDrop = true
        editor.onReorder(from, to)
        listView.forceLayout()
        // A row that came from outside the visible part can make the list keep its visible
        // rows where they lay and move its origin instead; the scroll position then follows, so
        // the row is where its gap was and nothing else moves on the screen.
        const moved = listView.itemAtIndex(row)
        if (moved && !isNaN(gapTop)) {
            const drift = moved.y - listView.contentY - gapTop
            if (Math.abs(drift) >= 0.5)
                listView.contentY += drift
        }
        settleLiftOn(moved)
    }

    // Where the gap of the reorder drag begins, from the top of the list's visible part; NaN
    // when the rows around it are not laid out.
    function gapTopInView() {
        const count = listView.count
        const to = reorderTarget
        if (to < 0)
            return NaN
        let top
        if (to < count) {
            const below = listView.itemAtIndex(to)
            if (!below)
                return NaN
            top = below.y
        } else {
            const last = listView.itemAtIndex(count - 1)
            if (!last)
                return NaN
            top = last.y + last.card.y + last.card.height
        }
        return (to > reorderFrom ? top - gapHeight : top) - listView.contentY
    }

    // The lifted copy goes onto the row `item` draws (its new place, or its old one when it was
    // let go where it was), and the row shows again once it is there.
    function settleLiftOn(item) {
        if (!item || !liftLayer) {
            finishLanding()
            return
        }
        landingRow = item.index
        const at = item.card.mapToItem(liftLayer, 0, 0)
        landX.to = at.x
        landY.to = at.y
        landAnimation.restart()
    }

    function cancelReorder() {
        reordering = false
        reorderFrom = -1
        reorderBoundary = -1
        pressedRow = -1
        pressedPart = ""
        lift.visible = false
    }

    function finishLanding() {
        landAnimation.stop()
        landingRow = -1
        placingDrop = false
        if (!reordering)
            lift.visible = false
    }

    // A reorder drag follows its row through model changes made meanwhile (a drop resolving, a
    // shortcut); it ends without effect when its row goes.
    function rowsInserted(first, last) {
        if (reordering && first <= reorderFrom)
            reorderFrom += last - first + 1
        refreshDragLater()
    }
    function rowsRemoved(first, last) {
        if (!reordering)
            return
        if (reorderFrom >= first && reorderFrom <= last)
            cancelReorder()
        else if (first < reorderFrom)
            reorderFrom -= last - first + 1
        refreshDragLater()
    }
    function rowMoved(from, to) {
        if (!reordering)
            return
        const target = to > from ? to - 1 : to
        if (reorderFrom === from)
            reorderFrom = target
        else if (from < reorderFrom && target >= reorderFrom)
            --reorderFrom
        else if (from > reorderFrom && target <= reorderFrom)
            ++reorderFrom
        refreshDragLater()
    }

    // Scene drag from the available list ----------------------------------------------------

    function sceneHoverAt(scenePoint) {
        const hit = hitAt(scenePoint)
        if (hit.part === "slot") {
            sceneHoverRow = -1
            sceneHoverEnd = false
            editor.enterDropSlot(hit.row)
            return
        }
        editor.leaveDropSlot()
        sceneHoverRow = hit.part === "badge" || hit.part === "pencil" || hit.part === "card"
                        ? hit.row : -1
        sceneHoverEnd = hit.part === "end"
    }

    function clearSceneHover() {
        sceneHoverRow = -1
        sceneHoverEnd = false
        editor.leaveDropSlot()
    }

    // Drops `fileName` on whatever is under the pointer now; outside every target nothing
    // happens.
    function dropScene(fileName, scenePoint) {
        const hit = hitAt(scenePoint)
        sceneHoverRow = -1
        sceneHoverEnd = false
        if (hit.part === "slot")
            editor.dropIntoSlot(fileName, hit.row)
        else if (hit.part === "end")
            editor.dropAtEnd(fileName)
        else if (hit.part === "badge" || hit.part === "pencil" || hit.part === "card")
            editor.dropOntoRow(fileName, hit.row, hit.y, hit.height)
        else
            editor.leaveDropSlot()
    }

    function refreshDrag() {
        updateReorder()
    }

    // After a model change the rows are laid out anew before the next frame; the drag looks at
    // them once they are.
    function refreshDragLater() {
        Qt.callLater(() => {
            if (!box.reordering)
                return
            listView.forceLayout()
            box.refreshDrag()
        })
    }

    implicitHeight: Math.min(400, listView.contentHeight + 16)
    radius: 8
    color: "#F3F9FF"
    border.color: "#90CAF9"
    border.width: 1

    ListView {
        id: listView
        objectName: "orderList"
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.bottomMargin: 8
        // The scroll bar has a lane of its own, so it never covers the rows' handles.
        anchors.rightMargin: scrollBar.width + 4
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: box.editor ? box.editor.orderModel : null
        activeFocusOnTab: true
        Keys.forwardTo: box.keyTarget ? [box.keyTarget] : []
        Accessible.role: Accessible.List
        Accessible.name: "Scene Order (Name):"
        highlightMoveDuration: 0
        highlightResizeDuration: 0
        highlight: Item {
            z: 20
            visible: listView.activeFocus && InputWatcher.keyboardActive
            // Around the card, not its drop slot above.
            FocusRing {
                y: listView.currentItem ? listView.currentItem.card.y : 8
                width: parent.width
                height: listView.currentItem ? listView.currentItem.card.height : 52
            }
        }

        ScrollBar.vertical: scrollBar

        // A row let go in its gap is already drawn where the move puts the rows.
        move: box.placingDrop ? null : moveTransition
        displaced: box.placingDrop ? null : displacedTransition

        Transition {
            id: moveTransition
            NumberAnimation { properties: "x,y"; duration: 180; easing.type: Easing.OutCubic }
        }
        Transition {
            id: displacedTransition
            NumberAnimation { properties: "x,y"; duration: 180; easing.type: Easing.OutCubic }
        }

        delegate: OrderRow {
            width: listView.width
            list: box
            editor: box.editor
        }
    }

    ScrollBar {
        id: scrollBar
        objectName: "orderScrollBar"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.topMargin: 2
        anchors.bottomMargin: 2
        anchors.rightMargin: 2
    }

    Connections {
        target: listView.model
        function onRowsInserted(parent, first, last) { box.rowsInserted(first, last) }
        function onRowsRemoved(parent, first, last) { box.rowsRemoved(first, last) }
        function onRowsMoved(parent, start, end, destination, row) { box.rowMoved(start, row) }
        function onModelReset() { if (box.reordering) box.cancelReorder() }
    }
    Connections {
        target: listView
        function onContentYChanged() { box.refreshDrag() }
    }

    // Owns every press on the rows. A press that moves past the drag distance becomes a reorder
    // drag wherever it went down on a card (badge and pencil included); one that does not is a
    // tap on the part it went down and came up on.
    MouseArea {
        id: pointer
        objectName: "orderPointer"
        anchors.fill: listView
        preventStealing: true

        property point pressScene
        // The row item the press went down on; it may be destroyed before the drag starts.
        property var pressedItem: null

        function scenePoint(mouse) {
            return mapToItem(null, mouse.x, mouse.y)
        }

        onPressed: mouse => {
            const at = scenePoint(mouse)
            const hit = box.hitAt(at)
            pressScene = at
            pressedItem = hit.item || null
            box.pressedRow = hit.row
            box.pressedPart = hit.part
        }
        onPositionChanged: mouse => {
            const at = scenePoint(mouse)
            if (box.reordering) {
                box.moveReorder(at)
                return
            }
            const onCard = box.pressedPart === "badge" || box.pressedPart === "pencil"
                           || box.pressedPart === "card"
            if (onCard && Math.hypot(at.x - pressScene.x, at.y - pressScene.y)
                    >= Qt.styleHints.startDragDistance) {
                const item = pressedItem
                box.pressedRow = -1
                box.pressedPart = ""
                if (box.beginReorder(item, pressScene))
                    box.moveReorder(at)
            }
        }
        onReleased: mouse => {
            const at = scenePoint(mouse)
            if (box.reordering) {
                box.finishReorder(at)
            } else if (box.pressedRow >= 0) {
                const hit = box.hitAt(at)
                if (hit.row === box.pressedRow && hit.part === box.pressedPart)
                    box.tap(hit)
            }
            box.pressedRow = -1
            box.pressedPart = ""
            pressedItem = null
        }
        onCanceled: {
            if (box.reordering)
                box.cancelReorder()
            box.pressedRow = -1
            box.pressedPart = ""
            pressedItem = null
        }
    }

    // The lifted copy of the dragged row, drawn above the whole view.
    Item {
        id: lift
        objectName: "liftedRow"
        parent: box.liftLayer
        visible: false
        z: 100

        BoxShadow {
            anchors.fill: parent
            radius: 8
            offsetY: 4
            blur: 8
        }
        OrderCard {
            id: liftCard
            anchors.fill: parent
        }

        ParallelAnimation {
            id: landAnimation
            NumberAnimation { id: landX; target: lift; property: "x"; duration: 180; easing.type: Easing.OutCubic }
            NumberAnimation { id: landY; target: lift; property: "y"; duration: 180; easing.type: Easing.OutCubic }
            onFinished: box.finishLanding()
        }
    }
}
