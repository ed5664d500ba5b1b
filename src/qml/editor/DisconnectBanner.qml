import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import GlimmerCube

// Shown above the editor while the device's root is missing. The edits stay where they are; Save
// waits until the same root is back.
Rectangle {
    id: banner
    objectName: "disconnectBanner"

    implicitHeight: row.implicitHeight + 16
    radius: 8
    color: Theme.disconnectBanner

    Accessible.role: Accessible.AlertMessage
    Accessible.name: bannerText.text

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12
        Icon { name: "warning"; size: 20; color: Theme.onAccent }
        Label {
            id: bannerText
            objectName: "disconnectText"
            Layout.fillWidth: true
            text: "Device disconnected"
            color: Theme.onAccent
            font.pixelSize: 15
            font.bold: true
            elide: Label.ElideRight
        }
    }
}
