pragma ComponentBehavior: Bound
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

    // The screen pushed for a clicked tile; it receives devicePath, deviceName and ejectable.
    property Component detailPage: Component {
        DeviceDetailPage {}
    }
    // The screen being made for a clicked tile, until it is pushed: the tiles open nothing more
    // meanwhile.
    property var opening: null
    // Width of "GLIMMERCUBE" in the tile name style; the tiles never get narrower than it allows.
    property real measuredNameWidth: nameMetrics.advanceWidth
    readonly property alias devices: controller.devices
    readonly property alias loading: controller.loading
    readonly property alias ejectableKnown: controller.ejectableKnown
    readonly property real tileSize: HomeLayout.tileSize(deviceList.width, deviceList.height,
                                                         measuredNameWidth)

    // The screen is made a part per frame, hidden, and pushed once it is whole: the click that
    // opens it never holds the window for the making of a whole screen.
    function openDevice(device) {
        const stack = page.StackView.view
        if (!stack || page.opening)
            return
        const made = page.detailPage.incubateObject(stack, {
            visible: false, devicePath: device.path, deviceName: device.name,
            ejectable: !!device.ejectable
        }, Qt.Asynchronous)
        const push = () => {
            page.opening = null
            const screen = made.object
            // Pushed as an item, so the stack leaves it to its maker when it goes.
            screen.StackView.removed.connect(() => screen.destroy())
            stack.push(screen)
        }
        if (made.status === Component.Ready) {
            push()
            return
        }
        page.opening = made
        made.onStatusChanged = status => {
            if (status === Component.Ready)
                push()
            else if (status === Component.Error)
                page.opening = null
        }
    }

    DeviceListController {
        id: controller
        onErrorOccurred: message => ErrorHandler.showError(page, message)
    }

    // Ejects started here or on a device screen are reported here: this page outlives them all.
    // The ejector words the outcome, naming the device as its tile does.
    Connections {
        target: DeviceEjector
        function onEjected(root, message) {
            Notifications.show(page, message, Theme.successNotification)
        }
        function onEjectFailed(root, reason, message) {
            ErrorHandler.showError(page, message)
        }
    }

    TextMetrics {
        id: nameMetrics
        text: "GLIMMERCUBE"
        font.pixelSize: Theme.titleMedium * HomeLayout.textScale
        font.weight: Font.DemiBold
    }

    header: ToolBar {
        Material.background: Theme.surface
        Material.foreground: Theme.onSurface
        Material.elevation: 0

        Label {
            objectName: "homeTitle"
            anchors.verticalCenter: parent.verticalCenter
            x: Theme.pageMargin
            width: parent.width - 2 * Theme.pageMargin
            text: page.title
            font.pixelSize: Theme.headlineMedium
            font.bold: true
            elide: Text.ElideRight
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.flushSpacing

        Label {
            objectName: "welcome"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.topMargin: Theme.sectionSpacing
            text: "Welcome!"
            font.pixelSize: Theme.displayLarge
            font.bold: true
        }

        Label {
            objectName: "prompt"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.bottomMargin: Theme.sectionSpacing
            text: "Please select your device:"
            font.pixelSize: Theme.headlineSmall
            font.weight: Font.Medium
        }

        // Everything below the heading. It takes the rest of the height whether or not the first
        // lookup has answered, so the heading and the spinner never move.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "loadingIndicator"
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                visible: controller.loading
                running: visible
            }

            ColumnLayout {
                anchors.fill: parent
                spacing: Theme.flushSpacing
                visible: !controller.loading

                Label {
                    objectName: "noDevices"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    Layout.bottomMargin: Theme.headingSpacing
                    visible: controller.count === 0
                    text: "No GLIMMERCUBE devices detected"
                    font.pixelSize: Theme.bodyLarge
                    color: Theme.noDevicesText
                }

                ListView {
                    id: deviceList
                    objectName: "deviceList"

                    readonly property bool canScroll: contentHeight > height

                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    // Rows come and go one by one, so a hot-plug leaves the list where it is.
                    model: controller.model
                    boundsBehavior: Flickable.StopAtBounds

                    delegate: DeviceTile {
                        required property var entry
                        width: ListView.view.width
                        device: entry
                        size: page.tileSize
                        ejectable: !!entry.ejectable
                        ejectNote: entry.ejectNote || ""
                        ejecting: DeviceEjector.ejecting.indexOf(entry.path) >= 0
                        onTap: page.openDevice(entry)
                        onEjectRequested: DeviceEjector.eject(entry.path)
                    }

                    ScrollBar.vertical: ScrollBar {
                        objectName: "deviceScrollBar"
                        policy: deviceList.canScroll ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                    }
                }
            }
        }
    }
}
