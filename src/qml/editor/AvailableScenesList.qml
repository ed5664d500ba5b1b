import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import GlimmerCube

// The available scenes: a filter field when there are many, and the box of cards. The box, not
// a card, owns a press and the scene drag it may become, so the drag goes on while the list
// scrolls its card away; the view that shows this list handles the drag's moves and its drop.
ColumnLayout {
    id: area

    property SceneOrderEditor editor
    // Key presses of the list go here.
    property Item keyTarget
    // Whether the list draws its focus ring when it has the focus: only for keyboard users.
    property bool focusRingShown: true
    // The file of the scene being dragged, "" when none.
    property string draggedFile

    readonly property alias box: box
    readonly property ListView list: box.list
    readonly property alias filterField: filterField
    // The filter is offered once the list is too long to scan by eye.
    readonly property bool filterOffered: !!editor && editor.session.availableModel.count > 8
    // The cards wait for a frame that shows the area, and while `cardsWait` (the order list is
    // making the first rows that the same listing brings): the window makes the rows of one list
    // at a time, and draws between.
    property bool cardsWait: false
    property bool shownInAFrame: false
    readonly property bool cardsAllowed: shownInAFrame && !cardsWait

    // Opens the card's menu (Remove) below `card`, or at `scenePoint` for a right-click.
    function openCardMenu(file, card, scenePoint) {
        cardMenu.file = file
        const at = scenePoint ? area.mapFromItem(null, scenePoint.x, scenePoint.y)
                              : card.mapToItem(area, card.width - cardMenu.width, card.height)
        cardMenu.popup(area, at.x, at.y)
    }

    // A press on a card moved past the drag distance (positions in window coordinates).
    signal sceneDragStarted(string fileName, bool textAnimation, string previewText, point scenePoint)
    signal sceneDragMoved(point scenePoint)
    signal sceneDragReleased(point scenePoint)
    signal sceneDragCancelled()

    // The card under `scenePoint` and the part of it hit, with what the pill shows taken now (the
    // card may go while a drag lasts), or null.
    function hitAt(scenePoint) {
        const at = HitTest.rowAt(box.list, scenePoint)
        if (!at)
            return null
        const card = at.item
        return { card: card, key: card.file, row: card.index, part: card.partAt(at.x, at.y),
                 textAnimation: card.textAnimation, previewText: card.previewText }
    }

    spacing: Theme.listSpacing

    Connections {
        target: area.Window.window
        enabled: area.visible && !area.shownInAFrame
        function onAfterAnimating() {
            Qt.callLater(() => area.shownInAFrame = true) // qmllint disable type
        }
    }

    TextField {
        id: filterField
        objectName: "availableFilter"
        visible: area.filterOffered
        Layout.fillWidth: true
        Layout.maximumWidth: 480
        placeholderText: "Filter scenes"
        Accessible.name: "Filter available scenes"
        leftPadding: Theme.searchTextInset
        selectByMouse: true
        Keys.onEscapePressed: event => {
            event.accepted = text.length > 0
            text = ""
        }
        Icon {
            x: Theme.searchIconInset
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 20
            color: Theme.onSurfaceVariant
        }
    }

    Menu {
        id: cardMenu
        objectName: "cardMenu"
        // The file of the card the menu is for.
        property string file
        MenuItem {
            objectName: "removeSceneItem"
            text: "Remove…"
            enabled: !!area.editor && area.editor.access.canRemove
            onTriggered: area.editor.transfer.askRemoval(cardMenu.file)
        }
    }

    SceneListBox {
        id: box
        objectName: "availableBox"
        Layout.fillWidth: true
        // At its tallest until the cards may be made: the first cards are then all made at once,
        // not the first alone and the rest once the box has grown.
        Layout.preferredHeight: area.visible && area.cardsAllowed
                                ? Math.min(300, Math.max(box.list.contentHeight, noMatch.implicitHeight) + 16)
                                : 300
        color: Theme.availableBoxFill
        border.color: Theme.availableBoxBorder
        keyTarget: area.keyTarget
        accessibleName: "Available Scenes:"
        rowsAllowed: area.cardsAllowed

        list.objectName: "availableList"
        list.spacing: Theme.listSpacing
        list.model: shownRows
        // Not bound components: in Qt 6.4 a ListView cannot create a bound highlight. So the
        // linter takes this file's ids in the highlight and the delegate for unqualified names.
        // qmllint disable unqualified
        list.highlight: FocusRing { visible: box.list.activeFocus && area.focusRingShown }
        list.delegate: AvailableSceneRow {
            width: ListView.view.width
            draggedFile: area.draggedFile
            editable: !!area.editor && area.editor.access.canEditText
            editPressed: !!pointer.pressedHit && pointer.pressedHit.key === file
                         && pointer.pressedHit.part === "edit"
            onEditRequested: area.editor.edits.editAvailableScene(file)
            onMenuRequested: area.openCardMenu(file, this, null)
        }
        // qmllint enable unqualified

        AvailableRowsFilter {
            id: shownRows
            rows: area.editor ? area.editor.session.availableModel : null
            filterText: area.filterOffered ? filterField.text : ""
        }

        Label {
            id: noMatch
            objectName: "noMatch"
            anchors.centerIn: parent
            visible: area.filterOffered && filterField.text.length > 0 && shownRows.count === 0
            text: "No scenes match the filter"
            color: Theme.onSurfaceVariant
        }

        // Owns every press on the cards: one that moves past the drag distance drags the scene,
        // one that does not is a tap on the edit mark or the menu button it went down and came
        // up on; a right-click opens the card's menu where it was.
        PressDrag {
            id: pointer
            objectName: "availablePointer"
            anchors.fill: box.list
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            hitAt: scenePoint => area.hitAt(scenePoint)
            list: box.list
            draggable: hit => true
            tappable: hit => hit.part === "edit" || hit.part === "menu"
            onTapped: hit => {
                if (hit.part === "edit")
                    area.editor.edits.editAvailableScene(hit.key)
                else
                    area.openCardMenu(hit.key, hit.card, null)
            }
            onMenuRequested: (hit, scenePoint) => area.openCardMenu(hit.key, hit.card, scenePoint)
            onDragStarted: (hit, pressScene, scenePoint) => area.sceneDragStarted(
                               hit.key, hit.textAnimation, hit.previewText, scenePoint)
            onDragMoved: scenePoint => area.sceneDragMoved(scenePoint)
            onDragReleased: scenePoint => area.sceneDragReleased(scenePoint)
            onDragCancelled: area.sceneDragCancelled()
        }
    }
}
