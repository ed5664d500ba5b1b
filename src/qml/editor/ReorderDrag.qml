import QtQuick
import GlimmerCube

// The reorder drag of the order list, owned by the list's box and never by a row, so it goes on
// while rows are scrolled away, created anew or changed by the model. A drag takes every row of
// the pressed row's show-card entry (most entries have one), and lands only between entries. The
// rows between the dragged ones and where they would go stand aside by their height, so the gap
// shows where they land; the list's own layout stays as the model has it until the release moves
// them there, with one model move. The lifted copy is drawn in `liftLayer`, above the whole view.
Item {
    id: drag

    property SceneOrderEditor editor
    property ListView list
    property Item liftLayer
    // While the list scrolls by itself under the drag, rows step aside at once: animated they
    // would trail behind the scroll.
    property bool autoScrolling: false

    property bool active: false
    // The first dragged row and how many rows its entry has.
    property int from: -1
    property int span: 1
    // The position before which the dragged rows would go, counted before they are taken out
    // (0..count), as onReorder takes it; from `from` to `from + span` while they would stay.
    property int boundary: -1
    // `boundary`, or -1 while the rows would stay where they are.
    readonly property int target: boundary >= from && boundary <= from + span ? -1 : boundary
    // The dragged rows' height with their slots: the size of the gap they leave and open.
    property real gapHeight: 0
    // What the lifted copy shows: one card's values per dragged row.
    property var liftRows: []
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

    // How far row `row` stands aside for the dragged ones (0 outside a drag).
    function shiftOf(row) {
        if (!active || from < 0 || (row >= from && row < from + span))
            return 0
        if (from + span <= row && row < boundary)
            return -gapHeight
        if (boundary <= row && row < from)
            return gapHeight
        return 0
    }

    // Starts dragging the rows of the entry of the row `item` draws, pressed at `pressScene`;
    // false when that row has gone meanwhile.
    function begin(item, pressScene) {
        if (!item || !item.card)
            return false
        const first = editor.order.entryFirstRow(item.index)
        const count = editor.order.entryRowCount(item.index)
        const firstItem = list.itemAtIndex(first) || item
        const corner = firstItem.card.mapToItem(null, 0, 0)
        grabOffset = Qt.point(pressScene.x - corner.x, pressScene.y - corner.y)
        // The rows of one entry stand together; one not laid out is drawn as the pressed one.
        const rows = []
        let gap = 0
        for (let r = first; r < first + count; ++r) {
            const shown = list.itemAtIndex(r) || item
            rows.push({ index: r, label: shown.label, editable: shown.editable,
                        changed: shown.changed, armed: shown.armed, kindIcon: shown.kindIcon,
                        missing: shown.missing, height: shown.card.height })
            gap += shown.card.y + shown.card.height
        }
        liftRows = rows
        landAnimation.stop()
        landingRow = -1
        placing = false
        gapHeight = gap
        draggedItemY = firstItem.y
        from = first
        span = count
        boundary = first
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
        lift.width = list.width
        const middle = list.contentItem.mapFromItem(null, listLeft + list.width / 2,
                                                    top + lift.height / 2)
        // The gap is one the user can see: a middle beyond the list's edge picks the row there.
        const c = Math.max(list.contentY, Math.min(list.contentY + list.height - 1, middle.y))
        const dragged = list.itemAtIndex(from)
        if (dragged)
            draggedItemY = dragged.y
        const remaining = list.count - span
        const rowOf = r => r < from ? r : r + span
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
                : over.index >= from && over.index < from + span ? remaining
                : over.index < from ? over.index : over.index - span
        while (gap > 0 && c < threshold(gap - 1))
            --gap
        while (gap < remaining && c >= threshold(gap))
            ++gap
        // A drop never lands between the rows of one entry: the order says where this one does
        // (nothing while the list and the order disagree on the rows, a moment after a change).
        const raw = gap >= from ? gap + span : gap
        const landing = editor.order.reorderBoundary(from, raw)
        boundary = landing >= 0 ? landing : raw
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
        const row = to > moving ? to - span : to
        placing = true
        editor.order.onReorder(moving, to)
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

    // Ends the drag without a move (Escape, or its rows went): the rows go back at once.
    function cancel() {
        landAnimation.stop()
        active = false
        from = -1
        boundary = -1
        landingRow = -1
        placing = false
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

    // The drag follows its rows through model changes made meanwhile (a drop resolving, a
    // shortcut); it ends without effect when they are touched.
    function rowsInserted(first, last) {
        if (!active)
            return
        if (first > from && first < from + span) {
            cancel()
            return
        }
        if (first <= from)
            from += last - first + 1
        refreshLater()
    }
    function rowsRemoved(first, last) {
        if (!active)
            return
        if (last >= from && first < from + span) {
            cancel()
            return
        }
        if (first < from)
            from -= last - first + 1
        refreshLater()
    }
    function rowsMoved(start, end, destination) {
        if (!active)
            return
        const count = end - start + 1
        if (end >= from && start < from + span) {
            cancel()
            return
        }
        // The rows before `from` once the block is out, then once it is back in.
        let before = from - (start < from ? count : 0)
        const at = destination > start ? destination - count : destination
        if (at <= before)
            before += count
        from = before
        refreshLater()
    }

    Connections {
        target: drag.list ? drag.list.model : null
        function onRowsInserted(parent, first, last) { drag.rowsInserted(first, last) }
        function onRowsRemoved(parent, first, last) { drag.rowsRemoved(first, last) }
        function onRowsMoved(parent, start, end, destination, row) { drag.rowsMoved(start, end, row) }
        function onModelReset() { if (drag.active) drag.cancel() }
    }
    Connections {
        target: drag.list
        function onContentYChanged() { drag.refresh() }
        // The lifted rows are as wide as the list, also when the window changes mid-drag.
        function onWidthChanged() { drag.refresh() }
    }

    // The lifted copy of the dragged row.
    Item {
        id: lift
        objectName: "liftedRow"
        parent: drag.liftLayer
        visible: false
        z: 100

        height: liftColumn.implicitHeight

        Column {
            id: liftColumn
            width: parent.width
            spacing: Theme.slotHeight

            Repeater {
                model: drag.liftRows
                // qmllint disable unqualified
                delegate: Item {
                    id: liftRow
                    required property var modelData
                    width: liftColumn.width
                    height: modelData.height

                    BoxShadow {
                        anchors.fill: parent
                        radius: 8
                        offsetY: 4
                        blur: 8
                    }
                    OrderCard {
                        anchors.fill: parent
                        index: liftRow.modelData.index
                        label: liftRow.modelData.label
                        editable: liftRow.modelData.editable
                        changed: liftRow.modelData.changed
                        armed: liftRow.modelData.armed
                        kindIcon: liftRow.modelData.kindIcon
                        missing: liftRow.modelData.missing
                    }
                }
                // qmllint enable unqualified
            }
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
