import QtQuick
import QtQuick.Controls
import GlimmerCube

// The framed, scrolling box that each list of the editor view lies in. The scroll bar has a
// lane of its own, so it never covers the rows' handles; the box's owner sets the list's model,
// delegate and the rest through `list`, and lays its pointer handling over the list.
Rectangle {
    id: box

    readonly property alias list: listView
    readonly property alias scrollBar: scrollBar
    // What a screen reader calls the list.
    property string accessibleName
    // Key presses of the list go here.
    property Item keyTarget
    // The list's distance from the box's edges (the right one is the scroll bar's lane).
    property real listPadding: Theme.listPadding
    property real listTopPadding: listPadding
    // Whether the list may make rows at all. While it may not, it has no height, so a listing
    // that comes meanwhile makes none; once it may, its first rows are made in the next frame.
    property bool rowsAllowed: true
    // The first rows a listing brings are made a few at a time, as the frames allow: a step of
    // the list's height in a frame and a step more in each frame after, and rows ahead of the
    // shown ones only once the list is full. No frame makes more than a few rows.
    readonly property bool filled: fill.done
    // Whether the rows ahead may be made once the list is full; the view holds them back while
    // the other list makes its first rows.
    property bool rowsAheadAllowed: true

    radius: 8
    border.width: 1

    ListView {
        id: listView
        x: box.listPadding
        y: box.listTopPadding
        width: box.width - box.listPadding - scrollBar.width - Theme.listScrollBarGap
        height: box.rowsAllowed ? box.height - box.listTopPadding - box.listPadding : 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        activeFocusOnTab: true
        Keys.forwardTo: box.keyTarget ? [box.keyTarget] : []
        Accessible.role: Accessible.List
        Accessible.name: box.accessibleName
        highlightMoveDuration: 0
        highlightResizeDuration: 0
        // Rows below the filled part are not made until the next step.
        displayMarginEnd: fill.done ? 0 : Math.min(0, fill.limit - height)
        // 320 px is the view's own default.
        cacheBuffer: fill.done && box.rowsAheadAllowed ? 320 : 0
        ScrollBar.vertical: scrollBar
    }

    QtObject {
        id: fill
        // Three rows a step.
        readonly property real step: 3 * (Theme.rowHeight + Theme.slotHeight)
        property real limit: step
        property bool done: false

        function next() {
            if (limit >= listView.height)
                done = true
            else
                limit += step
        }
    }

    Connections {
        target: box.Window.window
        enabled: !fill.done && box.rowsAllowed && listView.count > 0
        // After the frame the window is now making, which holds the rows of this step.
        function onAfterAnimating() {
            Qt.callLater(fill.next) // qmllint disable type
        }
    }

    // The frame is drawn again above the rows, so a row scrolled against an edge stays inside
    // the rounded border instead of covering it.
    Rectangle {
        anchors.fill: parent
        z: 1
        radius: box.radius
        color: Theme.noFill
        border.color: box.border.color
        border.width: box.border.width
    }

    ScrollBar {
        id: scrollBar
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.topMargin: Theme.listScrollBarInset
        anchors.bottomMargin: Theme.listScrollBarInset
        anchors.rightMargin: Theme.listScrollBarInset
    }
}
