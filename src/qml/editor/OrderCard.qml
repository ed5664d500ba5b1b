import QtQuick
import GlimmerCube
// The style by name, not through QtQuick.Controls: the types of its controls are then known when
// this file is compiled, and the bindings of a card made for every row are compiled to native code.
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import QtQuick.Layouts

// The card of one order row: badge, pencil or kind icon, label and handle. It takes no pointer
// input itself: the order list owns every press (so a drag can start anywhere on the card) and
// asks partAt() what was hit. The lifted copy of a dragged row is one of these too.
Rectangle {
    id: card

    property int index
    property string label
    property bool editable
    property bool changed
    property bool armed
    property string kindIcon
    // The row's entry names no file on the device: greyed, with the entry's text.
    property bool missing: false
    // A dragged available scene is over this card.
    property bool sceneHovered: false
    // A dragged scene let go now would replace this row.
    property bool replaceCue: false
    // The pointer is down on the badge (its press ripple shows).
    property bool badgePressed: false
    // Why the row's ".json" file holds no scene; empty for a readable file.
    property string damage
    // A row in the list shows its hover state and tooltips; the lifted copy of a drag does not.
    property bool hoverable: false
    readonly property bool hovered: cardHover.hovered

    signal badgeActivated()
    signal pencilActivated()

    // What a press at (x, y) in card coordinates hits: "badge", "pencil" or "card".
    function partAt(x, y) {
        return HitTest.covers(badge, card, x, y) ? "badge"
             : HitTest.covers(pencil, card, x, y) ? "pencil" : "card"
    }

    objectName: "card"
    implicitHeight: Math.max(Theme.rowHeight, content.implicitHeight + 24)
    radius: 8
    color: changed ? Theme.changedRowFill : missing ? Theme.missingRowFill : Theme.cardFill
    border.color: sceneHovered ? Theme.dropTarget
                  : changed ? Theme.changedRowBorder
                  : missing ? Theme.missingRowBorder : Theme.orderRowBorder
    border.width: sceneHovered || changed ? 2 : 1

    HoverHandler { id: cardHover; enabled: card.hoverable }

    // A dragged scene let go now would take this row's place.
    Rectangle {
        objectName: "replaceCue"
        anchors.fill: parent
        radius: card.radius
        color: Theme.dropReplaceFill
        visible: card.replaceCue
    }

    Rectangle {
        objectName: "hoverLayer"
        anchors.fill: parent
        radius: card.radius
        color: Theme.hoverOverlay
        visible: cardHover.hovered
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: Theme.rowPadding
        anchors.rightMargin: Theme.rowPadding
        spacing: Theme.rowSpacing

        Rectangle {
            id: badge
            objectName: "badge"
            implicitWidth: 28
            implicitHeight: 28
            radius: 14
            color: card.armed ? Theme.armedBadge
                 : card.changed ? Theme.changedRowBadge : Theme.orderBadge
            // The keyboard reaches it through the list (Delete arms and deletes); assistive
            // tools press it directly.
            Accessible.role: Accessible.Button
            Accessible.name: card.armed ? "Delete" : "Arm for deletion"
            Accessible.onPressAction: card.badgeActivated()
            AppToolTip { shown: card.hoverable && badgeHover.hovered; text: card.armed ? "Click again to delete" : "Delete row" }
            HoverHandler { id: badgeHover; enabled: card.hoverable; cursorShape: Qt.PointingHandCursor }

            // Only the press shows: a hover tint would cover the badge's own colour.
            Ripple {
                width: parent.width
                height: parent.height
                clipRadius: 14
                pressed: card.badgePressed
                anchor: badge
                active: card.badgePressed
                color: Theme.pressOverlay
            }
            Label {
                objectName: "badgeNumber"
                anchors.centerIn: parent
                width: badge.width - 2 * Theme.badgeNumberInset
                height: badge.height
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                visible: !card.armed
                text: card.index + 1
                // One and two digits at the badge's size; more shrink to stay inside the circle.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Theme.badgeNumberMinimum
                font.pixelSize: Theme.labelMedium
                font.bold: true
                color: card.changed ? Theme.changedRowText : Theme.orderBadgeText
            }
            // Made only while the row is armed, as the note and the mark below only for the rows
            // they are about: the rows of a long list are made without parts most never show.
            Loader {
                anchors.centerIn: parent
                active: card.armed
                sourceComponent: Icon {
                    name: "delete_forever"
                    size: 16
                    color: Theme.onArmedBadge
                }
            }
        }

        Rectangle {
            id: pencil
            objectName: "pencil"
            visible: card.editable
            implicitWidth: 28
            implicitHeight: 28
            radius: 6
            color: pencilHover.hovered ? Theme.editMarkFill : Theme.noFill
            Accessible.role: Accessible.Button
            Accessible.name: "Edit Scene"
            Accessible.onPressAction: card.pencilActivated()
            AppToolTip { shown: card.hoverable && pencilHover.hovered; text: "Edit text" }
            Icon { anchors.centerIn: parent; name: "edit"; size: 20; color: Theme.editIcon }
            HoverHandler { id: pencilHover; cursorShape: Qt.PointingHandCursor }
        }

        Icon {
            objectName: "kindIcon"
            visible: !card.editable
            name: card.missing ? "link_off" : card.kindIcon
            size: 20
            color: card.missing ? Theme.missingRowText
                 : card.kindIcon === "animation" ? Theme.animationIcon : Theme.movieIcon
            Layout.preferredWidth: 28
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.lineSpacing

            Label {
                objectName: "label"
                Layout.fillWidth: true
                text: card.label
                // A text with line breaks, or a long one, makes a taller row.
                wrapMode: Label.Wrap
                maximumLineCount: 3
                elide: Label.ElideRight
                font.pixelSize: Theme.bodyMedium
                font.weight: Font.Medium
                color: card.changed ? Theme.changedRowText
                     : card.missing ? Theme.missingRowText : Theme.rowText
            }
            Loader {
                active: card.missing
                visible: active
                sourceComponent: Label {
                    objectName: "missingNote"
                    text: "File missing"
                    font.pixelSize: Theme.labelMedium
                    color: Theme.missingRowText
                }
            }
        }

        Loader {
            id: damageMark
            readonly property bool hovered: !!item && (item as DamagedMark).hovered
            active: card.damage.length > 0
            visible: active
            // Not a bound component: in Qt 6.4 a Loader cannot create one. So qmllint takes the
            // card's id here for an unqualified name.
            // qmllint disable unqualified
            sourceComponent: DamagedMark {
                damage: card.damage
                hoverable: card.hoverable
            }
            // qmllint enable unqualified
        }

        Icon {
            objectName: "handle"
            name: "drag_indicator"
            size: 18
            color: Theme.dragHandle
            HoverHandler { cursorShape: Qt.SizeAllCursor }
            // The card's tip too hangs from the handle at its edge, clear of the middle of the row
            // above, where a press would meet the tip instead of that row.
            AppToolTip {
                shown: card.hoverable && cardHover.hovered && !badgeHover.hovered
                       && !pencilHover.hovered && !damageMark.hovered
                text: "Drag to reorder"
            }
        }
    }
}
