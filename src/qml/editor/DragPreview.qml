import QtQuick
import GlimmerCube
import QtQuick.Controls
import QtQuick.Layouts

// The pill that follows the pointer while an available scene is dragged; its top-left corner is
// the pointer. It only shows what is dragged: the view that owns the drag moves it and decides
// where the scene drops.
Item {
    id: preview

    property bool shown: false
    property string sceneFile
    property bool textAnimation: false
    property string label

    visible: shown
    enabled: false
    implicitWidth: pill.implicitWidth
    implicitHeight: pill.implicitHeight
    width: implicitWidth
    height: implicitHeight

    // Made when a scene is first dragged: until then the pill costs the screen nothing.
    Loader {
        id: pill
        anchors.fill: parent
        active: preview.shown || item !== null
        // Not a bound component: in Qt 6.4 a Loader cannot create one. So qmllint takes the
        // preview's id here for an unqualified name.
        // qmllint disable unqualified
        sourceComponent: Item {
            implicitWidth: content.implicitWidth + 26
            implicitHeight: content.implicitHeight + 12

            BoxShadow {
                anchors.fill: parent
                radius: height / 2
                offsetY: 2
                blur: 6
            }

            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: Theme.cardFill
                border.color: Theme.dragPreviewBorder
                border.width: 1
            }

            RowLayout {
                id: content
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: Theme.chipSpacing
                Icon {
                    name: preview.textAnimation ? "edit" : "animation"
                    size: 18
                    color: preview.textAnimation ? Theme.editIcon : Theme.animationIcon
                }
                Label {
                    objectName: "previewLabel"
                    text: preview.label
                    font.pixelSize: Theme.bodyMedium
                    font.weight: Font.DemiBold
                    color: Theme.rowText
                }
            }
        }
        // qmllint enable unqualified
    }
}
