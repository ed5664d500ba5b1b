import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import GlimmerCube

// Asked for each file being added whose name is already taken on the device: Replace, Keep both
// or Skip, and, when several collide, whether the answer goes for all of them. Escape or a click
// outside cancels the whole add: nothing of it is written.
Dialog {
    id: dialog
    objectName: "collisionDialog"

    // The device as its tile names it.
    property string deviceName
    property string file
    property var collidesWith: []
    property string keepBothName
    property bool canReplace: true
    // The collisions still to answer, this one included.
    property int remaining: 1
    readonly property alias forAll: forAllBox.checked

    signal chosen(int choice, bool forAll)
    signal cancelled()

    property bool answered: false

    function ask(file, collidesWith, keepBothName, canReplace, remaining) {
        dialog.file = file
        dialog.collidesWith = collidesWith
        dialog.keepBothName = keepBothName
        dialog.canReplace = canReplace
        dialog.remaining = remaining
        forAllBox.checked = false
        answered = false
        open()
    }

    function choose(choice) {
        answered = true
        const all = forAllBox.visible && forAllBox.checked
        close()
        chosen(choice, all)
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 500
    modal: true
    title: file + " is already on " + deviceName
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    header: Label {
        objectName: "collisionTitle"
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
            objectName: "collisionText"
            Layout.fillWidth: true
            wrapMode: Label.Wrap
            color: Theme.mutedText
            text: "On the device: " + dialog.collidesWith.join(", ") + ". "
                  + (dialog.canReplace ? "Replace writes this file over it. " : "")
                  + "Keep both adds it as " + dialog.keepBothName + ". Skip leaves it out."
        }
        CheckBox {
            id: forAllBox
            objectName: "collisionForAll"
            visible: dialog.remaining > 1
            text: dialog.remaining === 2 ? "Do the same for the other colliding file"
                                         : "Do the same for the other " + (dialog.remaining - 1)
                                           + " colliding files"
        }
    }

    onOpened: keepBothButton.forceActiveFocus()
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
            objectName: "collisionSkip"
            text: "Skip"
            flat: true
            Accessible.name: text
            onClicked: dialog.choose(SceneTransfer.Skip)
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
        Button {
            id: keepBothButton
            objectName: "collisionKeepBoth"
            text: "Keep both"
            flat: true
            Accessible.name: text
            onClicked: dialog.choose(SceneTransfer.KeepBoth)
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
        Button {
            objectName: "collisionReplace"
            text: "Replace"
            flat: true
            enabled: dialog.canReplace
            Material.foreground: Theme.destructiveAction
            Accessible.name: text
            Layout.rightMargin: Theme.dialogButtonInset
            onClicked: dialog.choose(SceneTransfer.Replace)
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
    }
}
