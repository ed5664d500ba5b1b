import QtQuick
import GlimmerCube

// How full the device is, and beside it the whole device into one file on the computer and back.
Flow {
    id: card

    // The DeviceDetailController that gathered the summary.
    required property DeviceDetailController summary
    required property EditorAccess access
    readonly property alias backUpButton: backUpButton
    readonly property alias restoreButton: restoreButton

    signal backUpRequested()
    signal restoreRequested()

    spacing: Theme.sectionSpacing

    DiskUsageBar {
        objectName: "diskUsageBar"
        visible: card.summary ? card.summary.hasUsedBytes : false
        width: Math.min(parent.width, 480)
        capacityKnown: card.summary ? card.summary.capacityKnown : false
        fraction: card.summary ? card.summary.usedFraction : 0
        barLabel: card.summary ? card.summary.barLabel : ""
        usedText: card.summary ? card.summary.usedText : ""
        freeText: card.summary ? card.summary.freeText : ""
        totalText: card.summary ? card.summary.totalText : ""
    }
    Column {
        objectName: "backupActions"
        spacing: Theme.flushSpacing
        FlatIconButton {
            id: backUpButton
            objectName: "backUpButton"
            text: "Back up…"
            iconName: "save_alt"
            enabled: card.access.canBackUp
            AppToolTip { shown: backUpButton.hovered; text: "Save every file of the device into one zip archive" }
            onClicked: card.backUpRequested()
        }
        FlatIconButton {
            id: restoreButton
            objectName: "restoreButton"
            text: "Restore…"
            iconName: "settings_backup_restore"
            enabled: card.access.canRestore
            AppToolTip { shown: restoreButton.hovered; text: "Put the files of a backup back onto the device" }
            onClicked: card.restoreRequested()
        }
    }
}
