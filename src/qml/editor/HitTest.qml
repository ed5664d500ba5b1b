pragma Singleton
import QtQuick

// What a pointer is over, for the editor's lists: the row of a list under a window point, and
// whether a point lies on one of a row's parts.
QtObject {
    // The delegate of `list` under the window point `scenePoint`, with the point in the
    // delegate's own coordinates: { item, x, y }; null outside the list's visible part.
    function rowAt(list, scenePoint) {
        const inList = list.mapFromItem(null, scenePoint.x, scenePoint.y)
        if (!list.visible || inList.x < 0 || inList.y < 0 || inList.x >= list.width
                || inList.y >= list.height)
            return null
        const at = list.contentItem.mapFromItem(null, scenePoint.x, scenePoint.y)
        const row = list.itemAt(at.x, at.y)
        return row ? { item: row, x: at.x - row.x, y: at.y - row.y } : null
    }

    // Whether the point (x, y) in `from`'s coordinates lies on `item`, which shows.
    function covers(item, from, x, y) {
        if (!item.visible)
            return false
        const p = item.mapFromItem(from, x, y)
        return p.x >= 0 && p.y >= 0 && p.x < item.width && p.y < item.height
    }
}
