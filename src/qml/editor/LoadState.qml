import QtQuick
import QtQuick.Controls
import GlimmerCube

// Where one of the editor's lists loads: a spinner while it loads, the error when it failed, a
// note when it came back empty, and the list itself (`content`, a child that shows while
// `ready`) once it has rows. As tall as what it shows.
Item {
    id: area

    // A DeviceSession.LoadStatus.
    property int status: DeviceSession.Pending
    // The whole message shown when loading failed.
    property string failureText
    // Loaded, but with nothing to list.
    property bool empty: false
    property string emptyText
    property Item content
    readonly property bool ready: status === DeviceSession.Done && !empty
    readonly property alias failureLabel: failureLabel
    readonly property alias emptyLabel: emptyLabel

    implicitHeight: status === DeviceSession.Pending ? spinner.implicitHeight
                  : status === DeviceSession.Failed ? failureLabel.implicitHeight
                  : empty ? emptyLabel.implicitHeight
                  : content ? content.height : 0

    BusyIndicator {
        id: spinner
        anchors.horizontalCenter: parent.horizontalCenter
        running: visible
        visible: area.status === DeviceSession.Pending
    }
    Label {
        id: failureLabel
        width: parent.width
        visible: area.status === DeviceSession.Failed
        text: area.failureText
        color: Theme.errorText
        wrapMode: Label.Wrap
    }
    Label {
        id: emptyLabel
        visible: area.status === DeviceSession.Done && area.empty
        text: area.emptyText
        color: Theme.mutedText
    }
}
