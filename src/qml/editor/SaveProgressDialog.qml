import QtQuick
import QtQuick.Controls

// Covers the screen while the scene order is written; a click outside does not close it.
Popup {
    id: dialog

    parent: Overlay.overlay
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: 24

    contentItem: BusyIndicator {
        objectName: "saveSpinner"
        running: dialog.visible
    }
}
