import QtQuick

// Scrolls the order list while a drag holds the pointer near its top or bottom edge: within
// `zone` pixels of the edge, faster the nearer it is, at full speed on the edge and a little
// beyond. Where the box's edge lies outside the page's viewport, the viewport's edge counts and
// the page scrolls too, so the box's hidden part comes into view. A drag that comes from outside
// the box (a scene from the available list, below it) only scrolls at the box's own edges once
// it has been in the box's middle, so passing through the bottom edge on the way in does not
// carry the list away.
Item {
    id: scroller

    property bool active: false
    // Whether the drag started in the box (a row), so that its edges scroll at once.
    property bool startedInBox: false
    // The pointer, in window coordinates.
    property point pointer
    // The order box, the list inside it, and the page's scrolling body (may be null).
    property Item box
    property Flickable list
    property Flickable page

    readonly property real zone: 48
    // How far outside an edge that is the box's own still scrolls; keeps a drag that starts in
    // the available list, below the box, from scrolling it.
    readonly property real overshoot: 24
    // Pixels per second at full speed.
    readonly property real maxSpeed: 1500

    // True while the last step scrolled.
    property bool scrolling: false
    property double lastStep: 0
    property bool armed: false
    property bool starting: false

    function scrollBy(flickable, dy) {
        const top = flickable.originY
        const bottom = flickable.originY + Math.max(0, flickable.contentHeight - flickable.height)
        const next = Math.max(top, Math.min(bottom, flickable.contentY + dy))
        if (next !== flickable.contentY)
            flickable.contentY = next
    }

    // The band of the box the pointer scrolls at: the box's edges, or the viewport's where they
    // cut the box off.
    function edges() {
        const boxTopLeft = box.mapToItem(null, 0, 0)
        const band = { left: boxTopLeft.x, right: boxTopLeft.x + box.width, boxTop: boxTopLeft.y,
                       boxBottom: boxTopLeft.y + box.height, top: boxTopLeft.y,
                       bottom: boxTopLeft.y + box.height, topHidden: false, bottomHidden: false }
        if (page) {
            const viewport = page.mapToItem(null, 0, 0)
            if (viewport.y > band.top) {
                band.top = viewport.y
                band.topHidden = true
            }
            if (viewport.y + page.height < band.bottom) {
                band.bottom = viewport.y + page.height
                band.bottomHidden = true
            }
        }
        return band
    }

    // Arms once the pointer has been in the box's middle, away from both edges.
    function noticePointer() {
        if (!active || armed || !box || !box.visible)
            return
        const band = edges()
        if (pointer.x < band.left || pointer.x >= band.right || pointer.y < band.top
                || pointer.y >= band.bottom)
            return
        if (band.bottom - band.top < 2 * zone
                || pointer.y >= band.top + zone && pointer.y < band.bottom - zone)
            armed = true
    }

    function step() {
        const now = Date.now()
        // Time-based, so a slow frame does not slow the scroll; capped so a stall does not jump.
        const seconds = Math.min(0.1, (now - lastStep) / 1000)
        lastStep = now
        if (!box || !list || !box.visible || box.height <= 0) {
            scrolling = false
            return
        }
        if (starting) {
            starting = false
            armed = armed || startedInBox
        }
        noticePointer()
        const band = edges()
        let speed = 0
        if (pointer.x < band.left || pointer.x >= band.right) {
            scrolling = false
            return
        }
        if (pointer.y < band.top + zone && (band.topHidden || armed && pointer.y >= band.top - overshoot))
            speed = -Math.min(1, (band.top + zone - pointer.y) / zone)
        else if (pointer.y > band.bottom - zone
                 && (band.bottomHidden || armed && pointer.y <= band.bottom + overshoot))
            speed = Math.min(1, (pointer.y - (band.bottom - zone)) / zone)
        scrolling = speed !== 0
        if (speed === 0)
            return
        const dy = speed * maxSpeed * seconds
        scrollBy(list, dy)
        // The page goes no further than to bring the box's edge into view: beyond that the
        // pointer would be left outside the box, and the list would stop.
        if (page && speed < 0 && band.topHidden)
            scrollBy(page, Math.max(dy, band.boxTop - band.top))
        else if (page && speed > 0 && band.bottomHidden)
            scrollBy(page, Math.min(dy, band.boxBottom - band.bottom))
    }

    onPointerChanged: noticePointer()
    onActiveChanged: {
        armed = false
        starting = active
        scrolling = false
    }

    Timer {
        interval: 16
        repeat: true
        running: scroller.active
        onRunningChanged: scroller.lastStep = Date.now()
        onTriggered: scroller.step()
    }
}
