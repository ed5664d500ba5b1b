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
    property real listPadding: 8
    property real listTopPadding: listPadding
    // Whether rows below the shown ones are made ahead of need. Not until a frame has shown rows:
    // the rows a listing brings are made for that frame and those below them in the frames
    // after, a few at a time, instead of in the same frame.
    property bool rowsAhead: false
    // Whether the list may make rows at all. While it may not, it has no height, so a listing
    // that comes meanwhile makes none; once it may, its first rows are made in the next frame.
    property bool rowsAllowed: true

    radius: 8
    border.width: 1

    ListView {
        id: listView
        x: box.listPadding
        y: box.listTopPadding
        width: box.width - box.listPadding - scrollBar.width - 4
        height: box.rowsAllowed ? box.height - box.listTopPadding - box.listPadding : 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        activeFocusOnTab: true
        Keys.forwardTo: box.keyTarget ? [box.keyTarget] : []
        Accessible.role: Accessible.List
        Accessible.name: box.accessibleName
        highlightMoveDuration: 0
        highlightResizeDuration: 0
        // 320 px is the view's own default.
        cacheBuffer: box.rowsAhead ? 320 : 0
        ScrollBar.vertical: scrollBar
    }

    Connections {
        target: box.Window.window
        enabled: !box.rowsAhead && listView.count > 0
        // After the frame the window is now making, which holds the first rows.
        function onAfterAnimating() {
            Qt.callLater(() => box.rowsAhead = true) // qmllint disable type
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
        anchors.topMargin: 2
        anchors.bottomMargin: 2
        anchors.rightMargin: 2
    }
}
