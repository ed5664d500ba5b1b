import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import GlimmerCube

// The start screen: a greeting and one tile per attached device. The device list stays live
// for the page's whole life, also while a device's screen is shown on top of it.
Page {
    id: page
    objectName: "homePage"

    // The screen pushed for a clicked tile; it receives devicePath and deviceName.
    property var detailPage: Qt.resolvedUrl("DeviceDetailPage.qml")
    // Width of "GLIMMERCUBE" in the tile name style; the tiles never get narrower than it allows.
    property real measuredNameWidth: nameMetrics.advanceWidth
    readonly property alias devices: controller.devices
    readonly property alias loading: controller.loading
    readonly property real tileSize: HomeLayout.tileSize(deviceList.width, deviceList.height,
                                                         measuredNameWidth)

    function openDevice(device) {
        const stack = page.StackView.view
        if (stack)
            stack.push(page.detailPage, { devicePath: device.path, deviceName: device.name })
    }

    DeviceListController {
        id: controller
        onErrorOccurred: message => ErrorHandler.showError(page, message)
    }

    TextMetrics {
        id: nameMetrics
        text: "GLIMMERCUBE"
        font.pixelSize: 18 * HomeLayout.textScale
        font.weight: Font.DemiBold
    }

    header: ToolBar {
        Material.background: Theme.surface
        Material.foreground: Theme.onSurface
        Material.elevation: 0

        Label {
            objectName: "homeTitle"
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            width: parent.width - 32
            text: page.title
            font.pixelSize: 28
            font.bold: true
            elide: Text.ElideRight
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Label {
            objectName: "welcome"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.topMargin: 16
            text: "Welcome!"
            font.pixelSize: 48
            font.bold: true
        }

        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.bottomMargin: 16
            text: "Please select your device:"
            font.pixelSize: 24
            font.weight: Font.Medium
        }

        BusyIndicator {
            objectName: "loadingIndicator"
            Layout.alignment: Qt.AlignHCenter
            visible: controller.loading
            running: visible
        }

        Label {
            objectName: "noDevices"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.bottomMargin: 8
            visible: !controller.loading && controller.count === 0
            text: "No GLIMMERCUBE devices detected"
            font.pixelSize: 16
            color: Theme.grey
        }

        ListView {
            id: deviceList
            objectName: "deviceList"

            readonly property bool canScroll: contentHeight > height

            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !controller.loading
            clip: true
            model: controller.devices
            boundsBehavior: Flickable.StopAtBounds

            delegate: DeviceTile {
                required property var modelData
                width: ListView.view.width
                device: modelData
                size: page.tileSize
                onTap: page.openDevice(modelData)
            }

            ScrollBar.vertical: ScrollBar {
                objectName: "deviceScrollBar"
                policy: deviceList.canScroll ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }
        }
    }
}
