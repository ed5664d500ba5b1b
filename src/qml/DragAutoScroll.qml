import QtQuick

// Scrolls the order list while a drag holds the pointer near its top or bottom edge: within
// `zone` pixels of the edge, faster the nearer it is, at full speed on the edge and a little
// beyond. Where the box's edge lies outside the page's viewport, the viewport's edge counts and
// the page scrolls too, so the box's hidden part comes into view.
Item {
    id: scroller

    property bool active: false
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

    property double lastStep: 0

    function scrollBy(flickable, dy) {
        const top = flickable.originY
        const bottom = flickable.originY + Math.max(0, flickable.contentHeight - flickable.height)
        const next = Math.max(top, Math.min(bottom, flickable.contentY + dy))
        if (next !== flickable.contentY)
            flickable.contentY = next
    }

    function step() {
        const now = Date.now()
        // Time-based, so a slow frame does not slow the scroll; capped so a stall does not jump.
        const seconds = Math.min(0.1, (now - lastStep) / 1000)
        lastStep = now
        if (!box || !list || !box.visible || box.height <= 0)
            return
        const boxTopLeft = box.mapToItem(null, 0, 0)
        if (pointer.x < boxTopLeft.x || pointer.x >= boxTopLeft.x + box.width)
            return
        let top = boxTopLeft.y
        let bottom = boxTopLeft.y + box.height
        let topHidden = false
        let bottomHidden = false
        if (page) {
            const viewport = page.mapToItem(null, 0, 0)
            if (viewport.y > top) {
                top = viewport.y
                topHidden = true
            }
            if (viewport.y + page.height < bottom) {
                bottom = viewport.y + page.height
                bottomHidden = true
            }
        }
        let speed = 0
        if (pointer.y < top + zone && (topHidden || pointer.y >= top - overshoot))
            speed = -Math.min(1, (top + zone - pointer.y) / zone)
        else if (pointer.y > bottom - zone && (bottomHidden || pointer.y <= bottom + overshoot))
            speed = Math.min(1, (pointer.y - (bottom - zone)) / zone)
        if (speed === 0)
            return
        const dy = speed * maxSpeed * seconds
        scrollBy(list, dy)
        // The page goes no further than to bring the box's edge into view: beyond that the
        // pointer would be left outside the box, and the list would stop.
        if (page && speed < 0 && topHidden)
            scrollBy(page, Math.max(dy, boxTopLeft.y - top))
        else if (page && speed > 0 && bottomHidden)
            scrollBy(page, Math.min(dy, boxTopLeft.y + box.height - bottom))
    }

    Timer {
        interval: 16
        repeat: true
        running: scroller.active
        onRunningChanged: scroller.lastStep = Date.now()
        onTriggered: scroller.step()
    }
}
