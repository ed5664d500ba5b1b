import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import GlimmerCube

Page {
    id: page
    objectName: "homePage"

    header: ToolBar {
        Label {
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            text: page.title
            font.pixelSize: 28
            font.bold: true
        }
    }
}
