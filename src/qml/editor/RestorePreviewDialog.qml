import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import GlimmerCube

// What restoring a backup would change on the device, before anything is written: the files it
// adds, replaces (with both sizes) and leaves unchanged, and those only on the device, kept unless
// the device is to match the backup exactly; what happens to the scene order, and whether the
// archive is a backup of a device at all (one that is not is offered no exact restore). Restore is
// offered only when something would change and it fits. Escape or a click outside is Cancel.
Dialog {
    id: dialog
    objectName: "restorePreviewDialog"

    // The device as its tile names it.
    property string deviceName
    // The backup's file name.
    property string archive
    // The files, grouped by what the restore does to them.
    property RestorePlanModel files: null
    readonly property int addedCount: files ? files.addedCount : 0
    readonly property int replacedCount: files ? files.replacedCount : 0
    readonly property int unchangedCount: files ? files.unchangedCount : 0
    readonly property int onlyOnDeviceCount: files ? files.onlyOnDeviceCount : 0
    // Whether the restore writes anything, and why it does not fit: keeping the files only on the
    // device, and removing them.
    property bool changesKeeping: false
    property bool changesExact: false
    property string spaceProblemKeeping
    property string spaceProblemExact
    // Whether Restore may be chosen, keeping the files only on the device, and removing them.
    property bool restorableKeeping: false
    property bool restorableExact: false
    // Why the archive is not a backup of a device; empty when it is one.
    property string notABackup
    // What the restore does to the scene order, in words; empty when it keeps it.
    property string orderChange
    // Why the device cannot be made to match the backup exactly; empty when it can.
    property string exactProblem
    readonly property alias exact: exactBox.checked
    readonly property bool changes: exact ? changesExact : changesKeeping
    readonly property string spaceProblem: exact ? spaceProblemExact : spaceProblemKeeping

    signal restoreChosen(bool exact)
    signal cancelled()

    property bool answered: false

    function ask() {
        exactBox.checked = false
        answered = false
        open()
    }

    function filesText(count) {
        return count === 1 ? "1 file" : count + " files"
    }

    function sectionTitle(group) {
        switch (Number(group)) {
        case RestorePlanModel.Added:
            return "Added (" + addedCount + ")"
        case RestorePlanModel.Replaced:
            return "Replaced (" + replacedCount + ")"
        case RestorePlanModel.OnlyOnDevice:
            return "Only on " + deviceName + ", " + (exact ? "removed" : "kept") + " ("
                   + onlyOnDeviceCount + ")"
        default:
            return "Unchanged (" + unchangedCount + ")"
        }
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(600, parent ? parent.width - 48 : 600)
    modal: true
    title: "Restore " + deviceName + " from " + archive + "?"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    header: Label {
        objectName: "restoreTitle"
        text: dialog.title
        wrapMode: Label.Wrap
        font.pixelSize: Theme.titleLarge
        topPadding: Theme.dialogPadding
        leftPadding: Theme.dialogPadding
        rightPadding: Theme.dialogPadding
    }

    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: Theme.dialogContentSpacing
        Label {
            objectName: "restoreNotABackup"
            visible: dialog.notABackup.length > 0
            Layout.fillWidth: true
            wrapMode: Label.Wrap
            color: Theme.errorText
            text: dialog.notABackup + ". Its files can be added to " + dialog.deviceName
                  + "; nothing on it is removed."
        }
        Label {
            objectName: "restoreSummary"
            Layout.fillWidth: true
            wrapMode: Label.Wrap
            text: {
                const parts = []
                if (dialog.addedCount > 0)
                    parts.push(dialog.filesText(dialog.addedCount) + " added")
                if (dialog.replacedCount > 0)
                    parts.push(dialog.filesText(dialog.replacedCount) + " replaced")
                if (dialog.exact && dialog.onlyOnDeviceCount > 0)
                    parts.push(dialog.filesText(dialog.onlyOnDeviceCount) + " removed")
                if (parts.length === 0)
                    return dialog.deviceName + " already holds every file of this backup as it is."
                return "Restoring writes to " + dialog.deviceName + ": " + parts.join(", ") + "."
            }
        }

        Label {
            objectName: "restoreOrderChange"
            visible: dialog.orderChange.length > 0
            Layout.fillWidth: true
            wrapMode: Label.Wrap
            text: dialog.orderChange + "."
        }

        ListView {
            id: fileList
            objectName: "restoreFiles"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 300)
            clip: true
            model: dialog.files
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                policy: fileList.contentHeight > fileList.height ? ScrollBar.AlwaysOn
                                                                 : ScrollBar.AlwaysOff
            }
            section.property: "group"
            // The delegates reach the dialog's ids, which qmllint cannot see from a delegate.
            // qmllint disable unqualified
            section.delegate: Label {
                required property string section
                width: fileList.width
                text: dialog.sectionTitle(section)
                font.bold: true
                topPadding: Theme.fileSectionTopPadding
                bottomPadding: Theme.fileSectionBottomPadding
            }
            delegate: RowLayout {
                required property string path
                required property string sizeText
                width: fileList.width - 16
                spacing: Theme.fileRowSpacing
                Label {
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.fileRowIndent
                    topPadding: Theme.fileRowPadding
                    bottomPadding: Theme.fileRowPadding
                    text: parent.path
                    elide: Label.ElideMiddle
                    color: Theme.rowText
                }
                Label {
                    text: parent.sizeText
                    color: Theme.mutedText
                }
            }
            // qmllint enable unqualified
        }

        CheckBox {
            id: exactBox
            objectName: "restoreExact"
            // An archive that is no backup of a device would take the device's show card with it.
            visible: dialog.notABackup.length === 0
            Layout.fillWidth: true
            // Only files on the device alone are affected by it.
            enabled: dialog.onlyOnDeviceCount > 0 && dialog.exactProblem.length === 0
            text: "Make the device match the backup exactly"
        }
        Label {
            objectName: "restoreExactProblem"
            visible: exactBox.visible && dialog.exactProblem.length > 0
            Layout.fillWidth: true
            wrapMode: Label.Wrap
            color: Theme.mutedText
            text: dialog.exactProblem + "."
        }
        Label {
            objectName: "restoreOnlyOnDevice"
            visible: dialog.onlyOnDeviceCount > 0
            Layout.fillWidth: true
            wrapMode: Label.Wrap
            color: Theme.mutedText
            text: dialog.filesText(dialog.onlyOnDeviceCount) + " only on " + dialog.deviceName
                  + (dialog.onlyOnDeviceCount === 1 ? " is " : " are ")
                  + (dialog.exact ? "removed." : "kept.")
        }
        Label {
            objectName: "restoreSpaceProblem"
            visible: dialog.spaceProblem.length > 0
            Layout.fillWidth: true
            wrapMode: Label.Wrap
            color: Theme.errorText
            text: dialog.spaceProblem + ". Nothing will be written."
        }
    }

    onOpened: cancelButton.forceActiveFocus()
    onClosed: {
        if (!answered) {
            answered = true
            cancelled()
        }
    }

    footer: RowLayout {
        spacing: Theme.dialogButtonSpacing
        Item { Layout.preferredHeight: 60 }
        Item { Layout.fillWidth: true }
        Button {
            id: cancelButton
            objectName: "restoreCancel"
            text: "Cancel"
            flat: true
            Accessible.name: text
            onClicked: dialog.close()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
        Button {
            objectName: "restoreConfirm"
            text: "Restore"
            flat: true
            enabled: dialog.exact ? dialog.restorableExact : dialog.restorableKeeping
            Material.foreground: Theme.destructiveAction
            Accessible.name: text
            Layout.rightMargin: Theme.dialogButtonInset
            onClicked: {
                dialog.answered = true
                dialog.close()
                dialog.restoreChosen(dialog.exact)
            }
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
    }
}
