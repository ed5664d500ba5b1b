import QtQuick
// The style by name, not through QtQuick.Controls: the types of its controls are then known when
// this file is compiled, and the bindings of a card made for every row are compiled to native code.
import QtQuick.Controls.Material
import GlimmerCube

// The small "damaged" mark of a scene file that holds no scene; the reason shows on hover.
Rectangle {
    id: mark

    // Why the file holds no scene, as the device scan told it; no mark when empty.
    property string damage
    property bool hoverable: true
    readonly property bool hovered: hover.hovered

    objectName: "damagedMark"
    visible: damage.length > 0
    implicitWidth: markText.implicitWidth + 12
    implicitHeight: markText.implicitHeight + 4
    radius: height / 2
    color: Theme.damagedPanelFill
    border.color: Theme.damagedPanelBorder
    Accessible.role: Accessible.StaticText
    Accessible.name: "damaged: " + damage

    Label {
        id: markText
        anchors.centerIn: parent
        text: "damaged"
        font.pixelSize: Theme.labelSmall
        color: Theme.damagedMark
    }

    HoverHandler { id: hover; enabled: mark.hoverable }
    AppToolTip { shown: mark.hoverable && hover.hovered; text: mark.damage }
}
