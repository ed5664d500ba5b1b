import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import GlimmerCube

// Shown above the editor while the device's root is missing, while another device is at its
// path, while the device is being ejected, or while an eject the system did not answer in time
// may still unmount it. The edits stay where they are; Save waits until the same device is back.
Rectangle {
    id: banner
    objectName: "disconnectBanner"

    // What to say about another device now at the path (DevicePresence.differentDeviceMessage);
    // empty while the path holds no other device.
    property string differentDeviceText: ""
    // The device is being ejected: said with a progress indicator, above anything else.
    property bool ejecting: false
    // The device is not at its path (or another one is).
    property bool disconnected: true
    // What to say while an eject is overdue (DeviceEjector.overdueMessage); empty when none is.
    property string overdueText: ""
    readonly property bool differentDevice: !ejecting && differentDeviceText !== ""

    // "Open it": the user wants the screen of the device now at the path.
    signal openRequested()

    implicitHeight: Math.max(row.implicitHeight, openButton.implicitHeight) + 16
    radius: 8
    color: ejecting ? Theme.inverseSurface : Theme.disconnectBanner

    Accessible.role: Accessible.AlertMessage
    Accessible.name: bannerText.text

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: Theme.barLeadingPadding
        anchors.rightMargin: Theme.barTrailingPadding
        spacing: Theme.alertSpacing
        Icon {
            visible: !banner.ejecting
            name: "warning"
            size: 20
            color: Theme.onAccent
        }
        BusyIndicator {
            objectName: "ejectingIndicator"
            visible: banner.ejecting
            running: banner.ejecting
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            padding: Theme.inlineSpinnerPadding
            Material.accent: Theme.inversePrimary
        }
        Label {
            id: bannerText
            objectName: "disconnectText"
            Layout.fillWidth: true
            text: banner.ejecting ? "Ejecting\u2026"
                                  : banner.differentDevice ? banner.differentDeviceText
                                  : banner.disconnected || banner.overdueText === ""
                                    ? "Device disconnected" : banner.overdueText
            color: banner.ejecting ? Theme.onInverseSurface : Theme.onAccent
            font.pixelSize: Theme.alertTitle
            font.bold: true
            wrapMode: Label.Wrap
            maximumLineCount: 2
            elide: Label.ElideRight
        }
        Button {
            id: openButton
            objectName: "openDifferentDevice"
            visible: banner.differentDevice
            text: "Open it"
            flat: true
            Material.foreground: Theme.onAccent
            Accessible.name: text
            onClicked: banner.openRequested()
        }
    }
}
