import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import GlimmerCube

// How full the device is: a bar with the used share and the used, free and total sizes.
Pane {
    id: panel

    property bool capacityKnown: false
    property real fraction: 0
    property string barLabel
    property string usedText
    property string freeText
    property string totalText

    padding: 16
    Material.elevation: 1
    background: Rectangle {
        radius: 12
        color: Theme.cardFill
        border.color: Theme.panelBorder
    }

    ColumnLayout {
        width: parent.width
        spacing: 0

        RowLayout {
            spacing: 8
            Icon { name: "storage"; size: 20; color: Theme.panelIcon }
            Label { text: "Disk Usage"; font.pixelSize: 16; font.weight: Font.DemiBold }
        }

        Item { Layout.preferredHeight: 12 }

        Rectangle {
            objectName: "usageTrack"
            Layout.fillWidth: true
            Layout.preferredHeight: 20
            radius: 10
            color: Theme.usageTrack

            Rectangle {
                objectName: "usageFill"
                visible: panel.capacityKnown
                width: parent.width * panel.fraction
                height: parent.height
                radius: 10
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.usageFillStart }
                    GradientStop { position: 1; color: Theme.usageFillEnd }
                }
            }

            Label {
                objectName: "usageLabel"
                anchors.centerIn: parent
                text: panel.barLabel
                font.pixelSize: 12
                font.bold: panel.capacityKnown
                font.weight: panel.capacityKnown ? Font.Bold : Font.Medium
                color: panel.capacityKnown ? Theme.onAccent : Theme.mutedText
            }
        }

        Item { Layout.preferredHeight: 8 }

        RowLayout {
            visible: panel.capacityKnown
            Layout.fillWidth: true
            Label { text: panel.usedText; font.pixelSize: 12; color: Theme.mutedText }
            Item { Layout.fillWidth: true }
            Label { text: panel.freeText; font.pixelSize: 12; color: Theme.mutedText }
        }
        Item { visible: panel.capacityKnown; Layout.preferredHeight: 4 }
        Label {
            visible: panel.capacityKnown
            Layout.alignment: Qt.AlignHCenter
            text: panel.totalText
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Theme.mutedText
        }
        Label {
            visible: !panel.capacityKnown
            Layout.alignment: Qt.AlignHCenter
            text: panel.usedText
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.mutedText
        }
    }
}
