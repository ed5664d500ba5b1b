import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import GlimmerCube

// Above the lists while the device's show card exists but cannot be read: what is wrong with it,
// in plain words, and the way back. Once the order is rebuilt it tells where the damaged file was
// kept and that the rebuilt order waits for Save.
Rectangle {
    id: panel
    objectName: "damagedPanel"

    // The device as its tile names it.
    property string deviceName
    // Why the show card cannot be read ("It is cut short at line 1, column 41.").
    property string reason
    // Whether the show card's text could be read, so that an order can be rebuilt from it.
    property bool rebuildable: false
    // Whether a rebuild, and a restore, may start now.
    property bool rebuildEnabled: true
    property bool restoreEnabled: true
    // The file the damaged show card was kept as, once the order was rebuilt.
    property string keptCopy

    signal rebuildRequested()
    signal restoreRequested()

    implicitHeight: content.implicitHeight + 2 * Theme.alertPadding
    radius: 8
    color: Theme.damagedPanelFill
    border.color: Theme.damagedPanelBorder

    Accessible.role: Accessible.AlertMessage
    Accessible.name: title.text

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: Theme.alertPadding
        anchors.leftMargin: Theme.barLeadingPadding
        spacing: Theme.alertSpacing

        Icon {
            Layout.alignment: Qt.AlignTop
            name: "report_problem"
            size: 24
            color: Theme.damagedMark
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.cardLineSpacing
            Label {
                id: title
                objectName: "damagedTitle"
                Layout.fillWidth: true
                text: "showcard.json on " + panel.deviceName + " is damaged"
                font.pixelSize: Theme.alertTitle
                font.bold: true
                color: Theme.damagedMark
                wrapMode: Label.Wrap
            }
            Label {
                objectName: "damagedReason"
                Layout.fillWidth: true
                text: panel.reason
                color: Theme.rowText
                wrapMode: Label.Wrap
            }
            Label {
                objectName: "damagedNext"
                Layout.fillWidth: true
                text: panel.keptCopy.length > 0
                      ? "The scene order below was rebuilt from what could be read. Review it and "
                        + "save to write a new showcard.json; the damaged file was kept as "
                        + panel.keptCopy + "."
                      : panel.rebuildable
                        ? "The scenes are still on the device. Rebuild the scene order from what "
                          + "can be read, review it, then save."
                        : ""
                visible: text.length > 0
                color: Theme.mutedText
                wrapMode: Label.Wrap
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignVCenter
            spacing: Theme.cardLineSpacing
            Button {
                id: rebuildButton
                objectName: "rebuildButton"
                Layout.alignment: Qt.AlignHCenter
                visible: panel.rebuildable && panel.keptCopy.length === 0
                enabled: panel.rebuildEnabled
                text: "Rebuild scene order…"
                highlighted: true
                Accessible.name: text
                AppToolTip {
                    shown: rebuildButton.hovered
                    text: "Keep the damaged file beside it and rebuild the order from what can be read"
                }
                onClicked: panel.rebuildRequested()
            }
            FlatIconButton {
                id: restoreFromBackupButton
                objectName: "restoreFromBackupButton"
                Layout.alignment: Qt.AlignHCenter
                text: "Restore from a backup…"
                iconName: "settings_backup_restore"
                enabled: panel.restoreEnabled
                AppToolTip { shown: restoreFromBackupButton.hovered; text: "Put the files of a backup back onto the device" }
                onClicked: panel.restoreRequested()
            }
        }
    }
}
