pragma Singleton
import QtQuick
import GlimmerCube

// User-facing error reporting: the mapped message of an error, and the red notification that
// shows it.
QtObject {
    // The user message for an error's text form (see the core error table).
    function getErrorMessage(errorText) {
        return ErrorMessages.getErrorMessage(String(errorText))
    }

    // Shows message in red with a white "Dismiss" action; does nothing when contextItem's
    // screen has gone.
    function showError(contextItem, message) {
        return Notifications.show(contextItem, message, Theme.errorNotification, undefined,
                                  "Dismiss", Theme.onAccent)
    }
}
