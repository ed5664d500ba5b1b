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

    padding: Theme.cardPadding
    Material.elevation: 1
    background: Rectangle {
        radius: 12
        color: Theme.cardFill
        border.color: Theme.panelBorder
    }

    ColumnLayout {
        width: parent.width
        spacing: Theme.flushSpacing

        RowLayout {
            spacing: Theme.headerSpacing
            Icon { name: "storage"; size: 20; color: Theme.panelIcon }
            Label { text: "Disk Usage"; font.pixelSize: Theme.titleSmall; font.weight: Font.DemiBold }
        }

        Item { Layout.preferredHeight: Theme.cardHeadingSpacing }

        Rectangle {
            objectName: "usageTrack"
            Layout.fillWidth: true
            Layout.preferredHeight: 20
            radius: 10
            color: Theme.usageTrack

            Rectangle {
                id: usageFill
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

            // The figure is dark where it lies on the bare track and white where the fill is under
            // it: a white copy over the dark one, cut to the fill, so it reads at any share.
            Label {
                id: usageLabel
                objectName: "usageLabel"
                anchors.centerIn: parent
                text: panel.barLabel
                font.pixelSize: Theme.labelMedium
                font.bold: panel.capacityKnown
                font.weight: panel.capacityKnown ? Font.Bold : Font.Medium
                color: panel.capacityKnown ? Theme.onUsageTrack : Theme.mutedText
            }
            Item {
                visible: panel.capacityKnown
                width: usageFill.width
                height: parent.height
                clip: true
                Label {
                    objectName: "usageLabelOnFill"
                    x: usageLabel.x
                    y: usageLabel.y
                    text: usageLabel.text
                    font: usageLabel.font
                    color: Theme.onAccent
                }
            }
        }

        Item { Layout.preferredHeight: Theme.cardItemSpacing }

        RowLayout {
            visible: panel.capacityKnown
            Layout.fillWidth: true
            Label { text: panel.usedText; font.pixelSize: Theme.labelMedium; color: Theme.mutedText }
            Item { Layout.fillWidth: true }
            Label { text: panel.freeText; font.pixelSize: Theme.labelMedium; color: Theme.mutedText }
        }
        Item { visible: panel.capacityKnown; Layout.preferredHeight: Theme.cardLineSpacing }
        Label {
            visible: panel.capacityKnown
            Layout.alignment: Qt.AlignHCenter
            text: panel.totalText
            font.pixelSize: Theme.labelSmall
            font.weight: Font.Medium
            color: Theme.mutedText
        }
        Label {
            visible: !panel.capacityKnown
            Layout.alignment: Qt.AlignHCenter
            text: panel.usedText
            font.pixelSize: Theme.labelMedium
            font.weight: Font.Medium
            color: Theme.mutedText
        }
    }
}
