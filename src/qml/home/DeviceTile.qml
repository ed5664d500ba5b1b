pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import GlimmerCube

// One attached device on the home screen: a square card with the device picture above its name.
// The whole card, with 8 px above and below it, is one click target.
Item {
    id: tile
    objectName: "deviceTile"

    // The device shown: {path, name}.
    property var device: ({ path: "", name: "" })
    // Edge length of the square card.
    property real size: 200
    property url pictureSource: "qrc:/static/glimmercube_face2_square_full_white.png"
    readonly property string displayName: FormatUtils.displayNameForPath(device ? device.name : "")
    readonly property real iconSize: 0.45 * size
    readonly property bool showsFallback: picture.status !== RoundedImage.Ready
    // Whether the system can eject this device; only then is the eject control shown.
    property bool ejectable: false
    // Why the system cannot eject this device, shown on hover where the eject control is missing.
    property string ejectNote: ""
    // An eject of this device is under way: the tile says so and neither opens nor ejects.
    property bool ejecting: false
    // Below about 200 px the eject control is small and tucked into the card's corner, beside
    // the picture rather than over it.
    readonly property bool compactEject: size < 200

    signal tap()
    signal ejectRequested()

    implicitWidth: size
    implicitHeight: size + 2 * Theme.tileMargin

    AbstractButton {
        id: clickArea
        objectName: "tileClickArea"

        anchors.horizontalCenter: parent.horizontalCenter
        width: tile.size
        height: tile.size + 2 * Theme.tileMargin
        enabled: !tile.ejecting
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        Accessible.name: tile.displayName
        Accessible.description: tile.ejecting ? "Ejecting\u2026" : (tile.ejectable ? "" : tile.ejectNote)
        Accessible.role: Accessible.Button
        onClicked: tile.tap()
        Keys.onReturnPressed: tile.tap()
        Keys.onEnterPressed: tile.tap()

        contentItem: Item { // qmllint disable deferred-property-id
            Item {
                id: shadow
                x: 0
                y: Theme.tileMargin
                width: tile.size
                height: tile.size
                Repeater {
                    model: [{ spread: 1, offset: 1, alpha: 0.10 },
                            { spread: 3, offset: 2, alpha: 0.06 },
                            { spread: 5, offset: 3, alpha: 0.03 }]
                    Rectangle {
                        required property var modelData
                        x: -modelData.spread
                        y: modelData.offset - modelData.spread
                        width: tile.size + 2 * modelData.spread
                        height: tile.size + 2 * modelData.spread
                        radius: 16 + modelData.spread
                        color: Theme.withAlpha(Theme.shadow, modelData.alpha)
                    }
                }
            }

            Rectangle {
                id: card
                objectName: "tileCard"
                y: Theme.tileMargin
                width: tile.size
                height: tile.size
                radius: 16
                color: Theme.surface
                border.width: 1
                border.color: Theme.outlineVariant

                Item {
                    id: content
                    anchors.fill: parent
                    anchors.margins: Theme.tilePadding

                    Item {
                        id: pictureArea
                        objectName: "tilePictureArea"
                        width: parent.width
                        height: Math.max(0, parent.height - Theme.tileNameSpacing - nameLabel.height)

                        RoundedImage {
                            id: picture
                            objectName: "tilePicture"
                            anchors.fill: parent
                            radius: 12
                            source: tile.pictureSource
                            visible: !tile.showsFallback
                        }

                        Rectangle {
                            objectName: "tileFallback"
                            anchors.fill: parent
                            visible: tile.showsFallback
                            color: Theme.tileFallbackFill
                            radius: 12

                            Icon {
                                objectName: "tileFallbackIcon"
                                anchors.centerIn: parent
                                name: "usb"
                                size: tile.iconSize
                                color: Theme.tileFallbackIcon
                            }
                        }

                        // While the system unmounts the volume, which can take seconds.
                        Rectangle {
                            id: ejectingState
                            objectName: "tileEjecting"
                            anchors.fill: parent
                            visible: tile.ejecting
                            radius: 12
                            color: Theme.withAlpha(Theme.surface, 0.85)

                            Column {
                                anchors.centerIn: parent
                                width: parent.width - 8
                                spacing: Theme.lineSpacing

                                BusyIndicator {
                                    objectName: "tileEjectingIndicator"
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    readonly property real side: Math.max(
                                        0, Math.min(48, ejectingState.height - ejectingLabel.height - 2))
                                    width: side
                                    height: side
                                    padding: side / 8
                                    running: ejectingState.visible
                                    Material.accent: Theme.primary
                                }

                                Label {
                                    id: ejectingLabel
                                    objectName: "tileEjectingLabel"
                                    width: parent.width
                                    text: "Ejecting\u2026"
                                    color: Theme.onSurface
                                    font.pixelSize: Theme.bodyLarge * HomeLayout.textScale
                                    font.weight: Font.Medium
                                    horizontalAlignment: Text.AlignHCenter
                                    wrapMode: Text.NoWrap
                                    maximumLineCount: 1
                                    fontSizeMode: Text.HorizontalFit
                                    minimumPixelSize: 1
                                }
                            }
                        }
                    }

                    Label {
                        id: nameLabel
                        objectName: "tileName"
                        anchors.bottom: parent.bottom
                        width: parent.width
                        // The line is as tall as the text after it has been shrunk to fit, so
                        // the picture gets what a long name gives up.
                        height: Math.min(Math.ceil(nameMetrics.height), Math.ceil(contentHeight))
                        text: tile.displayName
                        color: Theme.onSurface
                        font.pixelSize: Theme.titleMedium * HomeLayout.textScale
                        font.weight: Font.DemiBold
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        wrapMode: Text.NoWrap
                        maximumLineCount: 1
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 1

                        FontMetrics {
                            id: nameMetrics
                            font: nameLabel.font
                        }
                    }
                }
            }

            ToolButton {
                id: ejectButton
                objectName: "tileEjectButton"
                readonly property real inset: tile.compactEject ? 4 : 6
                readonly property real iconSize: tile.compactEject ? 16 : 24
                // Over the card's top right corner, inside its rounded edge.
                x: tile.size - width - inset
                y: Theme.tileMargin + inset
                width: tile.compactEject ? 24 : 40
                height: width
                padding: (width - iconSize) / 2
                visible: tile.ejectable
                enabled: !tile.ejecting
                focusPolicy: Qt.TabFocus
                Accessible.name: "Eject"
                Accessible.role: Accessible.Button
                AppToolTip { shown: ejectButton.hovered; text: "Eject" }
                contentItem: Icon {
                    name: "eject"
                    size: ejectButton.iconSize
                    color: ejectButton.enabled ? Theme.onSurfaceVariant : Theme.outline
                }
                background: Rectangle {
                    radius: width / 2
                    color: Theme.surface
                    opacity: ejectButton.hovered ? 1 : 0.85
                    border.width: 1
                    border.color: Theme.outlineVariant
                }
                onClicked: tile.ejectRequested()
            }

            // Where the eject control is missing, hovering the card says why.
            ToolTip {
                id: ejectNoteTip
                objectName: "tileEjectNote"
                width: Math.min(implicitWidth, tile.size)
                // Over the top of the card's picture, not over the heading above the tile.
                x: (tile.size - width) / 2
                y: Theme.tileMargin + Theme.tilePadding
                visible: clickArea.hovered && !tile.ejectable && tile.ejectNote !== ""
                delay: 600
                text: tile.ejectNote
                contentItem: Label {
                    text: ejectNoteTip.text
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.bodySmall
                    color: Theme.onInverseSurface
                }
                background: Rectangle {
                    radius: 4
                    color: Theme.inverseSurface
                }
            }

            FocusRing {
                y: Theme.tileMargin
                width: tile.size
                height: tile.size
                radius: 16
                visible: clickArea.visualFocus
            }
        }

        // Hover and press feedback over the whole click target.
        background: Item {
            Rectangle {
                anchors.fill: parent
                radius: 16
                color: Theme.onSurface
                opacity: clickArea.pressed ? 0.10 : (clickArea.hovered || clickArea.visualFocus ? 0.05 : 0)
                Behavior on opacity { NumberAnimation { duration: 120 } }
            }
            Ripple {
                anchors.fill: parent
                clipRadius: 16
                pressed: clickArea.pressed
                anchor: clickArea
                active: clickArea.down
                color: Theme.tileRipple
            }
        }
    }
}
