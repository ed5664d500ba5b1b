import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A card of the available scenes: its mark (the edit button for text animations), its name and
// text, and the drag handle. Pressing and moving anywhere on the card drags the scene.
Rectangle {
    id: row

    required property int index
    required property string file
    required property string sceneName
    required property bool textAnimation
    required property string text
    required property string previewText

    property var editor
    // The pill shown under the pointer; shared by every card of the view.
    property var preview
    readonly property bool dragging: dragMouse.dragging

    objectName: "available_" + file
    implicitHeight: 52
    radius: 8
    color: "white"
    border.color: "#CFD8DC"
    border.width: 1
    opacity: dragging ? 0.5 : 1

    Accessible.role: Accessible.ListItem
    Accessible.name: row.textAnimation ? row.text + ", " + row.sceneName : row.sceneName

    MouseArea {
        id: dragMouse
        objectName: "dragMouse"
        anchors.fill: parent
        preventStealing: true
        property point pressPoint
        property bool dragging: false

        function movePreview(mouse) {
            const at = mapToItem(row.preview.parent, mouse.x, mouse.y)
            row.preview.x = at.x
            row.preview.y = at.y
        }
        onPressed: mouse => {
            pressPoint = Qt.point(mouse.x, mouse.y)
            dragging = false
        }
        onPositionChanged: mouse => {
            if (!dragging && Math.hypot(mouse.x - pressPoint.x, mouse.y - pressPoint.y) >= 4) {
                dragging = true
                row.preview.sceneFile = row.file
                row.preview.textAnimation = row.textAnimation
                row.preview.label = row.previewText
                movePreview(mouse)
                row.preview.Drag.active = true
            }
            if (dragging)
                movePreview(mouse)
        }
        onReleased: {
            if (!dragging)
                return
            dragging = false
            row.preview.Drag.drop()
            row.preview.Drag.active = false
        }
        onCanceled: {
            if (!dragging)
                return
            dragging = false
            row.preview.Drag.cancel()
            row.preview.Drag.active = false
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 12

        AbstractButton {
            id: editMark
            objectName: "editMark"
            visible: row.textAnimation
            implicitWidth: 28
            implicitHeight: 28
            onClicked: row.editor.editAvailableScene(row.file)
            Accessible.name: "Edit Scene"
            background: Rectangle {
                radius: 6
                color: editMark.hovered ? "#BBDEFB" : "#E3F2FD"
            }
            contentItem: Icon { name: "edit"; size: 18; color: "#1E88E5" }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }

        Icon {
            objectName: "filmIcon"
            visible: !row.textAnimation
            name: "movie"
            size: 18
            color: "#8E24AA"
            Layout.preferredWidth: 28
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                objectName: "title"
                Layout.fillWidth: true
                text: row.textAnimation ? row.text : row.sceneName
                elide: Label.ElideRight
                font.pixelSize: 14
                font.weight: Font.Medium
                color: "#212121"
            }
            Label {
                objectName: "subtitle"
                visible: row.textAnimation
                Layout.fillWidth: true
                text: row.sceneName
                elide: Label.ElideRight
                font.pixelSize: 12
                color: "#757575"
            }
        }

        Icon {
            name: "drag_indicator"
            size: 18
            color: "#9E9E9E"
            HoverHandler { cursorShape: Qt.SizeAllCursor }
        }
    }
}
