import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import GlimmerCube

// Covers the screen while the device is written (the scene order, a restore) or read whole (a
// backup); a click outside does not close it. `text`, when set, says what runs.
Popup {
    id: dialog

    property string text

    parent: Overlay.overlay
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: Theme.dialogPadding

    contentItem: RowLayout {
        spacing: Theme.progressSpacing
        BusyIndicator {
            objectName: "saveSpinner"
            running: dialog.visible
        }
        Label {
            objectName: "progressText"
            visible: dialog.text.length > 0
            text: dialog.text
            font.pixelSize: Theme.bodyLarge
        }
    }
}
