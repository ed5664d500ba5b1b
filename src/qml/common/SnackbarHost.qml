import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import GlimmerCube

// Shows queued notifications one at a time at the bottom of its parent: a full-width bar that
// slides in, stays for its duration (or until its action is chosen) and slides out before the
// next one appears.
Item {
    id: host

    // What is visible now, for screens and tests that need to know.
    readonly property bool showing: current !== null
    readonly property string text: current ? current.text : ""
    readonly property string actionText: current ? current.actionText : ""
    readonly property color background: bar.color
    readonly property int pendingCount: queue.length

    property var current: null
    property var queue: []
    property real shownFraction: 0

    anchors.fill: parent
    z: 1000

    function enqueue(request) {
        queue = queue.concat([request])
        if (!current)
            showNext()
    }

    function showNext() {
        if (queue.length === 0)
            return
        current = queue[0]
        queue = queue.slice(1)
        hideAnimation.stop()
        showAnimation.restart()
        timer.interval = current.durationMs
        timer.restart()
    }

    // Hides the visible notification; the next queued one follows once it has slid out.
    function hideCurrent() {
        if (!current || hideAnimation.running)
            return
        timer.stop()
        showAnimation.stop()
        hideAnimation.restart()
    }

    Component.onCompleted: Notifications.registerHost(host)
    Component.onDestruction: Notifications.unregisterHost(host)

    Timer {
        id: timer
        onTriggered: host.hideCurrent()
    }

    NumberAnimation {
        id: showAnimation
        target: host
        property: "shownFraction"
        to: 1
        duration: 250
        easing.type: Easing.OutCubic
    }

    NumberAnimation {
        id: hideAnimation
        target: host
        property: "shownFraction"
        to: 0
        duration: 250
        easing.type: Easing.InCubic
        onFinished: {
            host.current = null
            host.showNext()
        }
    }

    Rectangle {
        id: bar
        objectName: "snackbar"

        visible: host.current !== null
        width: parent.width
        height: Math.max(48, row.implicitHeight + 16)
        y: parent.height - height * host.shownFraction
        opacity: host.shownFraction
        color: host.current && host.current.background !== null
               ? host.current.background : Theme.inverseSurface

        // Clicks on the bar must not reach the screen underneath.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
        }

        Row {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: Theme.barLeadingPadding
            anchors.rightMargin: Theme.barTrailingPadding
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.snackbarSpacing

            Label {
                id: messageLabel
                objectName: "snackbarText"
                width: row.width - (actionButton.visible ? actionButton.width + row.spacing : 0)
                anchors.verticalCenter: parent.verticalCenter
                text: host.text
                color: Theme.onInverseSurface
                font.pixelSize: Theme.bodyMedium
                wrapMode: Text.Wrap
            }

            Button {
                id: actionButton
                objectName: "snackbarAction"
                visible: host.actionText.length > 0
                anchors.verticalCenter: parent.verticalCenter
                flat: true
                text: host.actionText
                font.capitalization: Font.MixedCase
                Material.foreground: host.current && host.current.actionColor !== null
                                     ? host.current.actionColor : Theme.inversePrimary
                onClicked: {
                    const action = host.current ? host.current.onAction : null
                    host.hideCurrent()
                    if (action)
                        action()
                }
            }
        }
    }
}
