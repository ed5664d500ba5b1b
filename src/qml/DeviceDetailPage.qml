import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The screen for one device: its name in the title bar, a back control, and the editor body.
Page {
    id: page

    property string devicePath
    property string deviceName

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "backButton"
                text: "\u2190"
                font.pixelSize: 20
                onClicked: if (page.StackView.view) page.StackView.view.pop()
            }
            Label {
                text: page.deviceName
                font.bold: true
                elide: Label.ElideRight
                Layout.fillWidth: true
            }
        }
    }
}
