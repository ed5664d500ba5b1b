import QtQuick
import GlimmerCube

// The reorder drag of the order list, owned by the list's box and never by a row, so it goes on
// while rows are scrolled away, created anew or changed by the model. The rows between the
// dragged one and where it would go stand aside by its height, so the gap shows where it lands;
// the list's own layout stays as the model has it until the release moves the row there, with
// one model move. The lifted copy of the row is drawn in `liftLayer`, above the whole view.
Item {
    id: drag

    property SceneOrderEditor editor
    property ListView list
    property Item liftLayer
    // While the list scrolls by itself under the drag, rows step aside at once: animated they
    // would trail behind the scroll.
    property bool autoScrolling: false

    property bool active: false
    property int from: -1
    // The position before which the dragged row would go, counted before it is taken out
    // (0..count), as onReorder takes it; equal to `from` or one more while it would stay.
    property int boundary: -1
    // `boundary`, or -1 while the row would stay where it is.
    readonly property int target: boundary === from || boundary === from + 1 ? -1 : boundary
    // The dragged row's height with its slot: the size of the gap it leaves and opens.
    property real gapHeight: 0
    // The pointer, in window coordinates.
    property point pointer
    // The row whose lifted copy is landing on it; it is hidden until the copy is there.
    property int landingRow: -1
    // While a released row is being moved into the gap: the rows already stand where the move
    // puts them, so the list must not animate them again.
    property bool placing: false
    readonly property bool lifted: lift.visible

    property point grabOffset
    // Where the dragged row's item lies in the list's own layout (content coordinates).
    property real draggedItemY: 0

    // How far row `row` stands aside for the dragged one (0 outside a drag).
    function shiftOf(row) {
        if (!active || from < 0 || row === from)
            return 0
        if (from < row && row < boundary)
            return -gapHeight
        if (boundary <= row && row < from)
            return gapHeight
        return 0
    }

    // Starts dragging the row `item` draws, pressed at `pressScene`; false when that row has
    // gone meanwhile.
    function begin(item, pressScene) {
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
        placing = false
        gapHeight = card.y + card.height
        draggedItemY = item.y
        from = item.index
        boundary = item.index
        pointer = pressScene
        active = true
        lift.visible = true
        refresh()
        return true
    }

    function move(scenePoint) {
        pointer = scenePoint
        refresh()
    }

    // Places the lifted copy under the pointer and opens the gap nearest to its middle; called
    // on every pointer move and whenever the list or the page scrolls. Gaps are measured in the
    // list's layout as it would be without the dragged row (the rows below it one gap higher),
    // not where rows stand aside, so a row stepping aside never changes the answer. The gap
    // before remaining row r has its middle at r's top plus half the gap, so the copy's middle
    // passes from the gap before r to the one after it at r's top plus half of both heights.
    function refresh() {
        if (!active || !liftLayer || !list)
            return
        const listLeft = list.mapToItem(null, 0, 0).x
        const top = pointer.y - grabOffset.y
        const at = liftLayer.mapFromItem(null, listLeft, top)
        lift.x = at.x
        lift.y = at.y
        const middle = list.contentItem.mapFromItem(null, listLeft + list.width / 2,
                                                    top + lift.height / 2)
        // The gap is one the user can see: a middle beyond the list's edge picks the row there.
        const c = Math.max(list.contentY, Math.min(list.contentY + list.height - 1, middle.y))
        const dragged = list.itemAtIndex(from)
        if (dragged)
            draggedItemY = dragged.y
        const remaining = list.count - 1
        const rowOf = r => r < from ? r : r + 1
        // The middle's threshold past remaining row r, or NaN when its item is not laid out.
        const threshold = r => {
            const item = list.itemAtIndex(rowOf(r))
            if (!item)
                return NaN
            const closedTop = item.y - (rowOf(r) > from ? gapHeight : 0)
            return closedTop + (gapHeight + item.card.y + item.card.height) / 2
        }
        // Start at the row the middle is over, then step to the nearest gap.
        const over = list.itemAt(middle.x, c < draggedItemY ? c : c + gapHeight)
        let gap = !over ? (c < draggedItemY ? 0 : remaining)
                : over.index === from ? remaining
                : over.index < from ? over.index : over.index - 1
        while (gap > 0 && c < threshold(gap - 1))
            --gap
        while (gap < remaining && c >= threshold(gap))
            ++gap
        boundary = gap >= from ? gap + 1 : gap
    }

    // After a model change the rows are laid out anew before the next frame; the drag looks at
    // them once they are.
    function refreshLater() {
        Qt.callLater(() => { // qmllint disable type
            if (!drag.active)
                return
            drag.list.forceLayout()
            drag.refresh()
        })
    }

    function finish(scenePoint) {
        move(scenePoint)
        const moving = from
        const to = target
        const gapTop = gapTopInView()
        // The rows go back to the list's layout at once: the move below puts them where they
        // stood aside, in the same frame.
        active = false
        from = -1
        boundary = -1
        if (to < 0) {
            settleLiftOn(list.itemAtIndex(moving))
            return
        }
        const row = to > moving ? to - 1 : to
        placing = true
        editor.onReorder(moving, to)
        list.forceLayout()
        // A row that came from outside the visible part can make the list keep its visible
        // rows where they lay and move its origin instead; the scroll position then follows, so
        // the row is where its gap was and nothing else moves on the screen.
        const moved = list.itemAtIndex(row)
        if (moved && !isNaN(gapTop)) {
            const drift = moved.y - list.contentY - gapTop
            if (Math.abs(drift) >= 0.5)
                list.contentY += drift
        }
        settleLiftOn(moved)
    }

    function cancel() {
        active = false
        from = -1
        boundary = -1
        lift.visible = false
    }

    // Where the gap begins, from the top of the list's visible part; NaN when the rows around
    // it are not laid out.
    function gapTopInView() {
        const count = list.count
        if (target < 0)
            return NaN
        let top
        if (target < count) {
            const below = list.itemAtIndex(target)
            if (!below)
                return NaN
            top = below.y
        } else {
            const last = list.itemAtIndex(count - 1)
            if (!last)
                return NaN
            top = last.y + last.card.y + last.card.height
        }
        return (target > from ? top - gapHeight : top) - list.contentY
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

    function finishLanding() {
        landAnimation.stop()
        landingRow = -1
        placing = false
        if (!active)
            lift.visible = false
    }

    // The drag follows its row through model changes made meanwhile (a drop resolving, a
    // shortcut); it ends without effect when its row goes.
    function rowsInserted(first, last) {
        if (!active)
            return
        if (first <= from)
            from += last - first + 1
        refreshLater()
    }
    function rowsRemoved(first, last) {
        if (!active)
            return
        if (from >= first && from <= last) {
            cancel()
            return
        }
        if (first < from)
            from -= last - first + 1
        refreshLater()
    }
    function rowMoved(source, destination) {
        if (!active)
            return
        const moved = destination > source ? destination - 1 : destination
        if (from === source)
            from = moved
        else if (source < from && moved >= from)
            --from
        else if (source > from && moved <= from)
            ++from
        refreshLater()
    }

    Connections {
        target: drag.list ? drag.list.model : null
        function onRowsInserted(parent, first, last) { drag.rowsInserted(first, last) }
        function onRowsRemoved(parent, first, last) { drag.rowsRemoved(first, last) }
        function onRowsMoved(parent, start, end, destination, row) { drag.rowMoved(start, row) }
        function onModelReset() { if (drag.active) drag.cancel() }
    }
    Connections {
        target: drag.list
        function onContentYChanged() { drag.refresh() }
    }

    // The lifted copy of the dragged row.
    Item {
        id: lift
        objectName: "liftedRow"
        parent: drag.liftLayer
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
            NumberAnimation {
                id: landX
                target: lift
                property: "x"
                duration: 180
                easing.type: Easing.OutCubic
            }
            NumberAnimation {
                id: landY
                target: lift
                property: "y"
                duration: 180
                easing.type: Easing.OutCubic
            }
            onFinished: drag.finishLanding()
        }
    }
}
