import QtQuick
import QtQuick.Controls.Material
import GlimmerCube

// The tooltip of one control, declared inside it: `shown` says when the pointer asks for it
// (usually the control's `hovered`). Made only while it is asked for and its control is on
// screen, and owned by the control, so a control that is hidden or destroyed (a button that goes
// away, a deleted row) takes its tooltip with it; the attached ToolTip is one window-wide popup
// that outlives the control it was shown for. A list's rows make none until one is hovered.
Loader {
    id: tip

    property string text
    property bool shown: false
    property int delay: 600

    // Whether the tooltip is on screen (made, and past its delay).
    readonly property bool showing: !!item && (item as ToolTip).visible

    objectName: "toolTip"
    active: shown && text.length > 0 && !!parent && parent.visible
    // Not a bound component: in Qt 6.4 a Loader cannot create one. So qmllint takes this file's
    // id here for an unqualified name.
    // qmllint disable unqualified
    sourceComponent: ToolTip {
        // Placed against the control, not against this loader at its corner.
        parent: tip.parent
        delay: tip.delay
        text: tip.text
        leftPadding: Theme.tooltipHorizontalPadding
        rightPadding: Theme.tooltipHorizontalPadding
        topPadding: Theme.tooltipVerticalPadding
        bottomPadding: Theme.tooltipVerticalPadding
        contentItem: Label {
            objectName: "toolTipText"
            text: tip.text
            font.pixelSize: Theme.labelMedium
            color: Theme.onTooltip
            wrapMode: Label.Wrap
        }
        background: Rectangle {
            radius: 4
            color: Theme.tooltipFill
        }
        // Shown once made, not as it is made: only then does it wait its delay first.
        Component.onCompleted: visible = true
    }
    // qmllint enable unqualified
}
