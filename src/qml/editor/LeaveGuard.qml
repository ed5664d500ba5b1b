import QtQuick
import GlimmerCube

// Stands between a screen with unsaved order edits and whatever would take it away (the back
// control, the window closing, an eject): asks first, and after Save goes on only once the save
// succeeded.
Item {
    id: guard

    // The SceneOrderEditor whose edits would be lost.
    property SceneOrderEditor editor: null
    // The question, made the first time it is asked; null until then.
    readonly property alias dialog: dialogLoader.item

    // Set once the user chose to leave, so the leave it triggers (the window closing again) passes.
    property bool confirmed: false
    property var pendingLeave: null
    // Whether `pendingLeave` leaves the screen, rather than only putting the edits at risk.
    property bool pendingIsLeave: false
    property bool leaveAfterSave: false

    // True when nothing would be lost and the caller may go ahead; otherwise asks, keeps `leave`
    // and calls it later if the user discards, or saves successfully.
    function mayLeave(leave) {
        if (confirmed || !editor || !editor.order.hasChanges)
            return true
        ask(leave, true)
        return false
    }

    // As mayLeave, for what only ends the edits if it succeeds (an eject): the screen stays, and
    // a later leave asks again.
    function mayRisk(action) {
        if (!editor || !editor.order.hasChanges)
            return true
        ask(action, false)
        return false
    }

    function ask(action, leaves) {
        pendingLeave = action
        pendingIsLeave = leaves
        dialogLoader.active = true
        if (!dialog.opened)
            dialog.open()
    }

    function finish() {
        if (pendingIsLeave)
            confirmed = true
        const leave = pendingLeave
        pendingLeave = null
        // Later, not from inside the editor's signal: leaving destroys the editor.
        if (leave)
            Qt.callLater(leave) // qmllint disable type
    }

    Loader {
        id: dialogLoader
        active: false
        // Not a bound component: in Qt 6.4 a Loader cannot create one. So qmllint takes the
        // guard's id here for an unqualified name.
        // qmllint disable unqualified
        sourceComponent: DiscardChangesDialog {
            saveEnabled: !!guard.editor && guard.editor.access.canSave
            onDiscardChosen: guard.finish()
            onSaveChosen: {
                guard.leaveAfterSave = true
                guard.editor.saver.saveChanges()
            }
        }
        // qmllint enable unqualified
    }

    Connections {
        target: guard.editor ? guard.editor.saver : null
        enabled: guard.leaveAfterSave
        function onSaveFinished(succeeded) {
            guard.leaveAfterSave = false
            if (succeeded)
                guard.finish()
            else
                guard.pendingLeave = null
        }
    }
}
