import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import GlimmerCube

// The screen for one device: its name in the title bar with a back control; the body gathers the
// directory summary, then shows the editor, or an error panel with Retry. The screen's editor and
// what decides which of its actions may start live here, for the title bar and the file drops too.
Page {
    id: page

    property string devicePath
    property string deviceName
    // Whether the system can eject this device: the title bar then offers it.
    property bool ejectable: false
    readonly property alias controller: controller
    readonly property alias editor: editor
    readonly property alias detailView: detailLoader.item
    readonly property alias dragPreview: dragPreview
    readonly property alias presence: presence
    readonly property alias leaveGuard: leaveGuard
    readonly property bool ejecting: editor.access.ejecting
    // The system has not answered the eject in time: it may still unmount the device.
    readonly property bool ejectOverdue: editor.access.ejectOverdue
    // Whether the user let the eject under way take the screen's unsaved edits with it; the
    // screen goes home when it succeeds only then, or when it has none.
    property bool ejectTakesEdits: false

    // Whether the page may go now; with unsaved edits it asks first and runs `leave` if the
    // user then discards or saves successfully.
    function mayLeave(leave) {
        return leaveGuard.mayLeave(leave)
    }

    // Ejecting takes the device away, so unsaved edits are asked about first; the edits stay
    // until it succeeds, so going back meanwhile asks again.
    function requestEject() {
        const eject = () => {
            page.ejectTakesEdits = true
            DeviceEjector.eject(page.devicePath)
        }
        if (leaveGuard.mayRisk(eject))
            eject()
    }

    // Leaves this screen for one of the device now at the path (through the discard question when
    // there are unsaved edits); its editor reads that device afresh.
    function openDeviceNowAtPath() {
        const stack = page.StackView.view
        if (!stack)
            return
        const open = () => stack.replace(page, Qt.resolvedUrl("DeviceDetailPage.qml"),
                                         { devicePath: page.devicePath, deviceName: page.deviceName,
                                           ejectable: page.ejectable })
        if (mayLeave(open))
            open()
    }

    function goBack() {
        const stack = page.StackView.view
        if (stack && mayLeave(() => stack.pop()))
            stack.pop()
    }

    DeviceDetailController {
        id: controller
        devicePath: page.devicePath
    }

    DevicePresence {
        id: presence
        devicePath: page.devicePath
    }

    // Reads the device once its summary is shown.
    SceneOrderEditor {
        id: editor
        devicePath: page.devicePath
        deviceName: page.deviceName
        shown: controller.status === DeviceDetailController.Shown
        usage: controller
        access.deviceConnected: presence.connected
    }

    LeaveGuard {
        id: leaveGuard
        editor: page.editor
    }

    // The home page tells the outcome; this screen only goes home once the device is safe to pull.
    // An answer that comes after the user was told it had not keeps edits made since, under the
    // banner of a device that has gone.
    Connections {
        target: DeviceEjector
        function onEjected(root) {
            const stack = page.StackView.view
            if (root === page.devicePath && stack && stack.currentItem === page
                    && (page.ejectTakesEdits || !editor.order.hasChanges))
                stack.pop()
        }
        function onEjectFailed(root) {
            if (root === page.devicePath)
                page.ejectTakesEdits = false
        }
    }

    header: ToolBar {
        Material.background: Theme.surface
        Material.foreground: Theme.onSurface
        RowLayout {
            anchors.fill: parent
            spacing: Theme.barSpacing
            ToolButton {
                objectName: "backButton"
                contentItem: Icon { name: "arrow_back"; size: 24; color: Theme.onSurface }
                Accessible.name: "Back"
                onClicked: page.goBack()
            }
            Label {
                objectName: "titleLabel"
                text: page.deviceName
                font.bold: true
                font.pixelSize: Theme.titleLarge
                elide: Label.ElideRight
                Layout.fillWidth: true
            }
            ToolButton {
                id: ejectButton
                objectName: "ejectButton"
                visible: page.ejectable
                // Not twice, and not for a device that has gone or been swapped for another.
                enabled: editor.access.canEject
                contentItem: Icon {
                    name: "eject"
                    size: 24
                    color: ejectButton.enabled ? Theme.onSurface : Theme.disabledIcon
                }
                Accessible.name: "Eject"
                AppToolTip { shown: ejectButton.hovered; text: "Eject" }
                onClicked: page.requestEject()
            }
        }
    }

    Item {
        id: body
        anchors.fill: parent
        anchors.margins: Theme.pageMargin

        BusyIndicator {
            objectName: "summarySpinner"
            anchors.centerIn: parent
            running: visible
            visible: controller.status === DeviceDetailController.Gathering
        }

        // The error panel and the banner are made the first time they show and kept from then
        // on: a page that opens on a readable, attached device makes neither. The components
        // here are not bound: in Qt 6.4 a Loader cannot create one. So qmllint takes the page's
        // ids in them for unqualified names.
        // qmllint disable unqualified
        Loader {
            anchors.centerIn: parent
            width: Math.min(parent.width, 560)
            visible: controller.status === DeviceDetailController.Failed
            active: visible || item !== null
            sourceComponent: ColumnLayout {
                objectName: "errorPanel"
                spacing: Theme.flushSpacing

                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "error_outline"
                    size: 64
                    color: Theme.errorPanelAccent
                }
                Item { Layout.preferredHeight: Theme.sectionSpacing }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Failed to read device"
                    font.pixelSize: Theme.headlineSmall
                }
                Item { Layout.preferredHeight: Theme.headingSpacing }
                Label {
                    objectName: "errorMessage"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Label.Wrap
                    text: controller.errorMessage
                    color: Theme.errorPanelAccent
                }
                Item { Layout.preferredHeight: Theme.sectionSpacing }
                Button {
                    objectName: "retryButton"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Retry"
                    highlighted: true
                    onClicked: controller.retry()
                }
            }
        }

        Loader {
            id: banner
            anchors.top: parent.top
            width: parent.width
            visible: page.ejecting || page.ejectOverdue || !editor.access.devicePresent
            active: visible || item !== null
            sourceComponent: DisconnectBanner {
                ejecting: page.ejecting
                disconnected: !editor.access.devicePresent
                overdueText: page.ejectOverdue ? DeviceEjector.overdueMessage(page.devicePath) : ""
                differentDeviceText: presence.differentDevice ? presence.differentDeviceMessage : ""
                onOpenRequested: page.openDeviceNowAtPath()
            }
        }
        // qmllint enable unqualified

        ScrollView {
            id: scroller
            objectName: "bodyScroller"
            anchors.fill: parent
            anchors.topMargin: banner.visible ? banner.height + Theme.bannerGap : 0
            visible: controller.status === DeviceDetailController.Shown
            contentWidth: availableWidth
            // Thumb and track stay in sight, also while the body fits the page.
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

            Loader {
                id: detailLoader
                width: scroller.availableWidth - Theme.scrollGutter
                active: controller.status === DeviceDetailController.Shown
                // Built a part per frame, so the window keeps drawing while the editor is made.
                asynchronous: true
                // Not a bound component: in Qt 6.4 a Loader cannot create one. So qmllint takes
                // the page's ids here for unqualified names.
                // qmllint disable unqualified
                sourceComponent: CommonDetailView {
                    editor: page.editor
                    summary: controller
                    preview: dragPreview
                }
                // qmllint enable unqualified
            }
        }
    }

    // Scene files dropped from the desktop's file manager are added as the Add button adds them.
    DropArea {
        id: fileDrop
        objectName: "fileDropArea"
        anchors.fill: body
        keys: ["text/uri-list"]
        enabled: editor.access.canAdd
        onEntered: drag => drag.accepted = drag.hasUrls
        onDropped: drop => {
            if (editor.transfer.addUrls(drop.urls))
                drop.acceptProposedAction()
        }

        // Made while files are dragged over the page. Not a bound component (see above).
        // qmllint disable unqualified
        Loader {
            anchors.fill: parent
            active: fileDrop.containsDrag
            sourceComponent: Rectangle {
                objectName: "fileDropHint"
                radius: 12
                color: Theme.noFill
                border.color: Theme.dropTarget
                border.width: 3
                Label {
                    anchors.centerIn: parent
                    text: "Drop scene files to add them to " + editor.shortName
                    font.pixelSize: Theme.titleMedium
                    color: Theme.primary
                }
            }
        }
        // qmllint enable unqualified
    }

    // Above the scrolling body, so the pill is never clipped by the lists.
    Item {
        id: dragLayer
        anchors.fill: parent
        z: 100
        DragPreview {
            id: dragPreview
            objectName: "dragPreview"
        }
    }
}
