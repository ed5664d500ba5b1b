pragma Singleton
import QtQuick

// Entry point for transient notifications. Screens pass the item that raises a notification;
// the request goes to the snackbar host of that item's window, and is dropped when the item
// has been destroyed or taken out of its window (its screen has gone).
QtObject {
    id: notifications

    readonly property int defaultDurationMs: 4000
    property var hosts: []

    function registerHost(host) {
        if (hosts.indexOf(host) < 0)
            hosts = hosts.concat([host])
    }

    function unregisterHost(host) {
        hosts = hosts.filter(h => h && h !== host)
    }

    function topAncestor(item) {
        let current = item
        while (current.parent)
            current = current.parent
        return current
    }

    // The host showing notifications for contextItem, or null when contextItem is gone.
    function hostFor(contextItem) {
        if (!contextItem || contextItem.parent === undefined)
            return null
        const top = topAncestor(contextItem)
        for (const host of hosts) {
            if (host && host.Window.window && topAncestor(host) === top)
                return host
        }
        return null
    }

    // How long a notification with an action of its own stays: long enough to reach for it.
    readonly property int actionDurationMs: 8000

    // Queues a notification; returns whether it was accepted. durationMs, actionText,
    // actionColor and onAction are optional; the action hides the visible notification, then
    // calls onAction.
    function show(contextItem, text, background, durationMs, actionText, actionColor, onAction) {
        const host = hostFor(contextItem)
        if (!host)
            return false
        host.enqueue({
            text: String(text),
            background: background === undefined ? null : background,
            durationMs: durationMs === undefined || durationMs === null || durationMs <= 0
                        ? defaultDurationMs : durationMs,
            actionText: actionText === undefined || actionText === null ? "" : String(actionText),
            actionColor: actionColor === undefined ? null : actionColor,
            onAction: typeof onAction === "function" ? onAction : null
        })
        return true
    }
}
