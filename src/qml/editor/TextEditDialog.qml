pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import GlimmerCube

// Edits a text animation's name and text. Save hands back the name and the text as typed, and
// a field the user left as it opened exactly as it was given, byte for byte: the fields show
// some characters in another form (a no-break space as a space, CR LF or a line separator as a
// line feed), which must not reach the file unless the user edits that field. Cancel, Escape
// or a click outside hand back nothing.
Dialog {
    id: dialog

    property int requestId: -1
    property bool answered: false
    readonly property alias nameField: nameField
    readonly property alias textArea: textArea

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
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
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
            leftPadding: 4
            rightPadding: 4
            text: outline.label
            font.pixelSize: 12
            color: outline.focused ? Material.accentColor : Theme.fieldLabel
            background: Rectangle { color: dialog.Material.dialogColor }
        }
    }

    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 16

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
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                placeholderText: "Enter scene name"
                background: null
                verticalAlignment: TextInput.AlignVCenter
                topPadding: 0
                bottomPadding: 0
                onAccepted: textArea.forceActiveFocus()
            }
        }

        Outline {
            Layout.fillWidth: true
            // Up to three lines, then the field scrolls.
            Layout.preferredHeight: Math.min(textArea.implicitHeight,
                                             3 * fontMetrics.height + textArea.topPadding
                                             + textArea.bottomPadding) + 8
            label: "Text Content"
            focused: textArea.activeFocus
            FontMetrics { id: fontMetrics; font: textArea.font }
            ScrollView {
                anchors.fill: parent
                anchors.margins: 4
                anchors.leftMargin: 8
                clip: true
                TextArea {
                    id: textArea
                    objectName: "textArea"
                    placeholderText: "Enter text content"
                    wrapMode: TextArea.Wrap
                    background: null
                    topPadding: 8
                    bottomPadding: 8
                }
            }
        }
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 16
        RowLayout {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.top: parent.top
            spacing: 8
            Button {
                objectName: "cancelButton"
                text: "Cancel"
                flat: true
                onClicked: dialog.close()
            }
            Button {
                objectName: "saveEditButton"
                text: "Save"
                flat: true
                onClicked: dialog.save()
            }
        }
    }
}
