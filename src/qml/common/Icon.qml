import QtQuick

// A Material icon drawn from the bundled icon font by its ligature name, e.g. "save" or "usb".
Text {
    id: icon

    property string name
    property real size: 24

    FontLoader {
        id: iconFont
        source: "fonts/MaterialIcons-Regular.ttf"
    }

    text: name
    font.family: iconFont.name
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
    Accessible.ignored: true
}
