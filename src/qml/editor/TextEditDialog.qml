pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import GlimmerCube

// Edits a text animation's name and text. Save hands back the name and the text as typed, and
// a field the user left as it opened exactly as it was given, byte for byte: the fields show
// some characters in another form (a no-break space as a space, CR LF or a line separator as a
// line feed), which must not reach the file unless the user edits that field. Cancel hands back
// nothing; so do Escape and a click outside while nothing was typed, and once something was, they
// ask first, so a stray click never loses what was typed. Ctrl+Enter saves (Enter breaks a line:
// texts may hold several).
Dialog {
    id: dialog

    property int requestId: -1
    property bool answered: false
    readonly property alias nameField: nameField
    readonly property alias textArea: textArea
    readonly property alias discardQuestion: discardQuestion
    // Something was typed: the fields no longer show what the dialog opened with.
    readonly property bool edited: nameField.text !== shownName || textArea.text !== shownText

    // What the dialog was opened with, and how the fields show it.
    property string givenName
    property string givenText
    property string shownName
    property string shownText

    signal confirmed(int requestId, string name, string text)
    signal cancelled(int requestId)

    // Opens the dialog for one request with its starting values.
    function ask(id, name, text) {
        if (visible)
            close()
        requestId = id
        answered = false
        givenName = name
        givenText = text
        nameField.text = name
        textArea.text = text
        shownName = nameField.text
        shownText = textArea.text
        open()
    }

    // Escape or a click outside.
    function dismiss() {
        if (edited)
            discardQuestion.open()
        else
            close()
    }

    // Ctrl+Enter in either field saves.
    function saveOnCtrlEnter(event) {
        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                && (event.modifiers & Qt.ControlModifier)) {
            event.accepted = true
            save()
        }
    }

    function save() {
        answered = true
        confirmed(requestId, nameField.text === shownName ? givenName : nameField.text,
                  textArea.text === shownText ? givenText : textArea.text)
        close()
    }

    parent: Overlay.overlay
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    title: "Edit Scene"
    contentWidth: 400
    modal: true
    // Escape and a click outside come to dismiss(), which may ask first.
    closePolicy: Popup.NoAutoClose
    onOpened: nameField.forceActiveFocus()
    onClosed: {
        if (!answered) {
            answered = true
            cancelled(requestId)
        }
    }

    component Outline: Rectangle {
        id: outline
        property string label
        property bool focused
        radius: 4
        color: Theme.noFill
        border.width: focused ? 2 : 1
        border.color: focused ? Material.accentColor : Theme.fieldOutline
        Label {
            x: 10
            y: -height / 2
            leftPadding: Theme.fieldLabelPadding
            rightPadding: Theme.fieldLabelPadding
            text: outline.label
            font.pixelSize: Theme.labelMedium
            color: outline.focused ? Material.accentColor : Theme.fieldLabel
            background: Rectangle { color: dialog.Material.dialogColor }
        }
    }

    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: Theme.fieldSpacing

        Item { Layout.preferredHeight: 2 }

        Outline {
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            label: "Scene Name"
            focused: nameField.activeFocus
            TextField {
                id: nameField
                objectName: "nameField"
                anchors.fill: parent
                anchors.leftMargin: Theme.fieldPadding
                anchors.rightMargin: Theme.fieldPadding
                placeholderText: "Enter scene name"
                background: null
                verticalAlignment: TextInput.AlignVCenter
                topPadding: 0
                bottomPadding: 0
                onAccepted: textArea.forceActiveFocus()
                Keys.onPressed: event => dialog.saveOnCtrlEnter(event)
            }
        }

        Outline {
            Layout.fillWidth: true
            // Up to three lines, then the field scrolls.
            Layout.preferredHeight: Math.min(textArea.implicitHeight,
                                             3 * fontMetrics.height + textArea.topPadding
                                             + textArea.bottomPadding) + 2 * Theme.fieldBorderInset
            label: "Text Content"
            focused: textArea.activeFocus
            FontMetrics { id: fontMetrics; font: textArea.font }
            ScrollView {
                anchors.fill: parent
                anchors.margins: Theme.fieldBorderInset
                anchors.leftMargin: Theme.textAreaPadding
                clip: true
                TextArea {
                    id: textArea
                    objectName: "textArea"
                    placeholderText: "Enter text content"
                    wrapMode: TextArea.Wrap
                    background: null
                    topPadding: Theme.textAreaPadding
                    bottomPadding: Theme.textAreaPadding
                    Keys.onPressed: event => dialog.saveOnCtrlEnter(event)
                }
            }
        }
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 16
        // Enter breaks a line in the text, so the key that saves is said where Save is.
        Label {
            objectName: "saveHint"
            anchors.left: parent.left
            anchors.leftMargin: Theme.dialogPadding
            anchors.right: buttons.left
            anchors.rightMargin: Theme.dialogButtonSpacing
            anchors.verticalCenter: buttons.verticalCenter
            text: "Ctrl+Enter saves"
            elide: Label.ElideRight
            font.pixelSize: Theme.labelMedium
            color: Theme.mutedText
        }
        RowLayout {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: Theme.dialogButtonInset
            anchors.top: parent.top
            spacing: Theme.dialogButtonSpacing
            Button {
                objectName: "cancelButton"
                text: "Cancel"
                flat: true
                onClicked: dialog.close()
            }
            Button {
                id: saveEditButton
                objectName: "saveEditButton"
                text: "Save"
                flat: true
                AppToolTip { shown: saveEditButton.hovered; text: "Save (Ctrl+Enter)" }
                onClicked: dialog.save()
            }
        }
    }

    Shortcut {
        sequence: "Escape"
        enabled: dialog.opened && !discardQuestion.visible
        onActivated: dialog.dismiss()
    }

    // A press on the dimmed window around the dialog.
    // A press on the dimmed window around the dialog. The watcher sees it before the popups do,
    // so the question opens once the press has been handled, or that same press would close it.
    InputWatcher {
        window: dialog.opened && !discardQuestion.visible ? dialog.Overlay.overlay.Window.window : null
        onPressed: position => {
            const at = dialog.background.mapFromItem(null, position.x, position.y)
            if (at.x < 0 || at.y < 0 || at.x >= dialog.background.width
                    || at.y >= dialog.background.height)
                Qt.callLater(dialog.dismiss)
        }
    }

    Dialog {
        id: discardQuestion
        objectName: "editDiscardQuestion"
        parent: dialog.parent
        anchors.centerIn: parent
        width: 360
        modal: true
        title: "Discard your changes?"
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        contentItem: Item {}
        bottomPadding: 0
        // Keep editing goes back to the field that was being typed in.
        property Item editingField
        onAboutToShow: editingField = textArea.activeFocus ? textArea : nameField
        onOpened: keepButton.forceActiveFocus()
        onClosed: {
            if (dialog.visible && editingField)
                editingField.forceActiveFocus()
        }

        footer: RowLayout {
            spacing: Theme.dialogButtonSpacing
            Item { Layout.preferredHeight: 60 }
            Item { Layout.fillWidth: true }
            Button {
                id: keepButton
                objectName: "keepEditingButton"
                text: "Keep editing"
                flat: true
                onClicked: discardQuestion.close()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
            Button {
                objectName: "discardEditButton"
                text: "Discard"
                flat: true
                Material.foreground: Theme.destructiveAction
                onClicked: {
                    discardQuestion.close()
                    dialog.close()
                }
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
            Item { Layout.preferredWidth: Theme.dialogButtonInset - Theme.dialogButtonSpacing }
        }
    }
}
