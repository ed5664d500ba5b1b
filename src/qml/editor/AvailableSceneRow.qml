import QtQuick
import GlimmerCube
// The style by name, not through QtQuick.Controls: the types of its controls are then known when
// this file is compiled, and the bindings of a card made for every row are compiled to native code.
import QtQuick.Controls.Material
import QtQuick.Layouts

// A card of the available scenes: its mark (the edit button for text animations), its name and
// text, and the drag handle. It takes no pointer input itself: the available list owns every
// press, so a scene drag outlives this card when the list scrolls it away.
Rectangle {
    id: row

    required property int index
    required property string file
    required property string sceneName
    required property bool textAnimation
    required property string text
    required property string previewText
    // Added from the computer while this screen is open.
    required property bool isNew
    required property string damage
    // False while the device cannot take a write: no edit mark then.
    property bool editable: true

    // The file of the scene being dragged, if any; its card stays in place, faded.
    property string draggedFile
    // The pointer is down on this card's edit mark.
    property bool editPressed: false

    signal editRequested()
    signal menuRequested()

    // What a press at (x, y) in card coordinates hits: "edit" (the edit mark), "menu" (the menu
    // button) or "card".
    function partAt(x, y) {
        return HitTest.covers(editMark, row, x, y) ? "edit"
             : HitTest.covers(menuButton, row, x, y) ? "menu" : "card"
    }

    // Each of the two lines shows one line of its text, so breaks in a text read as spaces.
    function oneLine(text: string): string {
        return text.replace(/\r\n|[\r\n\u2028\u2029]/g, " ")
    }

    objectName: "available_" + file
    implicitHeight: Theme.rowHeight
    radius: 8
    color: Theme.cardFill
    border.color: Theme.availableRowBorder
    border.width: 1
    opacity: draggedFile.length > 0 && draggedFile === file ? 0.5 : 1
    clip: true

    HoverHandler { id: cardHover }
    Rectangle {
        objectName: "hoverLayer"
        anchors.fill: parent
        radius: row.radius
        color: Theme.hoverOverlay
        visible: cardHover.hovered && row.draggedFile.length === 0
    }

    Accessible.role: Accessible.ListItem
    Accessible.name: row.textAnimation ? row.text + ", " + row.sceneName : row.sceneName

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.rowPadding
        anchors.rightMargin: Theme.rowPadding
        spacing: Theme.rowSpacing

        Rectangle {
            id: editMark
            objectName: "editMark"
            visible: row.textAnimation && row.editable
            implicitWidth: 28
            implicitHeight: 28
            radius: 6
            color: row.editPressed || editHover.hovered ? Theme.editMarkActiveFill : Theme.editMarkFill
            Accessible.role: Accessible.Button
            Accessible.name: "Edit Scene"
            Accessible.onPressAction: row.editRequested()
            Icon { anchors.centerIn: parent; name: "edit"; size: 18; color: Theme.editIcon }
            HoverHandler { id: editHover; cursorShape: Qt.PointingHandCursor }
        }

        Icon {
            objectName: "filmIcon"
            visible: !row.textAnimation
            name: "movie"
            size: 18
            color: Theme.movieIcon
            Layout.preferredWidth: 28
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.flushSpacing
            Label {
                objectName: "title"
                Layout.fillWidth: true
                text: row.oneLine(row.textAnimation ? row.text : row.sceneName)
                maximumLineCount: 1
                elide: Label.ElideRight
                font.pixelSize: Theme.bodyMedium
                font.weight: Font.Medium
                color: Theme.rowText
            }
            Label {
                objectName: "subtitle"
                visible: row.textAnimation
                Layout.fillWidth: true
                text: row.oneLine(row.sceneName)
                maximumLineCount: 1
                elide: Label.ElideRight
                font.pixelSize: Theme.labelMedium
                color: Theme.mutedText
            }
        }

        // The marks are made only for the cards they are about: the cards of a long list are made
        // without parts most never show.
        Loader {
            active: row.isNew
            visible: active
            sourceComponent: Rectangle {
                objectName: "newMark"
                implicitWidth: newLabel.implicitWidth + 12
                implicitHeight: newLabel.implicitHeight + 4
                radius: height / 2
                color: Theme.changedRowBadge
                Label {
                    id: newLabel
                    anchors.centerIn: parent
                    text: "new"
                    font.pixelSize: Theme.labelSmall
                    color: Theme.onAccent
                }
            }
        }

        Loader {
            active: row.damage.length > 0
            visible: active
            // Not a bound component: in Qt 6.4 a Loader cannot create one. So qmllint takes the
            // card's id here for an unqualified name.
            // qmllint disable unqualified
            sourceComponent: DamagedMark {
                damage: row.damage
            }
            // qmllint enable unqualified
        }

        Rectangle {
            id: menuButton
            objectName: "menuButton"
            implicitWidth: 28
            implicitHeight: 28
            radius: 14
            color: menuHover.hovered ? Theme.pressOverlay : Theme.noFill
            Accessible.role: Accessible.Button
            Accessible.name: "More actions"
            Accessible.onPressAction: row.menuRequested()
            Icon { anchors.centerIn: parent; name: "more_vert"; size: 18; color: Theme.mutedText }
            HoverHandler { id: menuHover; cursorShape: Qt.PointingHandCursor }
        }

        Icon {
            name: "drag_indicator"
            size: 18
            color: Theme.dragHandle
            HoverHandler { cursorShape: Qt.SizeAllCursor }
        }
    }
}
