import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material.impl
import QtQuick.Layouts

// The pill that follows the pointer while an available scene is dragged; its top-left corner is
// the pointer. It carries the dragged file name to the drop targets and ignores the pointer.
Rectangle {
    id: preview

    property string sceneFile
    property bool textAnimation: false
    property string label

    visible: Drag.active
    enabled: false
    implicitWidth: content.implicitWidth + 26
    implicitHeight: content.implicitHeight + 12
    radius: height / 2
    color: "white"
    border.color: "#B0BEC5"
    border.width: 1
    layer.enabled: visible
    layer.effect: ElevationEffect { elevation: 3 }

    Drag.dragType: Drag.Internal
    Drag.keys: ["glimmercube/scene"]
    Drag.mimeData: ({ "text/plain": preview.sceneFile })
    Drag.supportedActions: Qt.CopyAction
    Drag.hotSpot.x: 0
    Drag.hotSpot.y: 0

    RowLayout {
        id: content
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Icon {
            name: preview.textAnimation ? "edit" : "animation"
            size: 18
            color: preview.textAnimation ? "#1E88E5" : "#FF9800"
        }
        Label {
            objectName: "previewLabel"
            text: preview.label
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: "#212121"
        }
    }
}
