import QtQuick
import GlimmerCube

// A Material icon drawn from the bundled icon font by its ligature name, e.g. "save" or "usb".
Text {
    id: icon

    property string name
    property real size: 24

    text: name
    font.family: IconFont.name
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
    Accessible.ignored: true
}
