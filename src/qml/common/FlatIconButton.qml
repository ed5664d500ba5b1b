import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import GlimmerCube

// A flat button with a Material icon before its label, both in `tint`, greyed while disabled.
Button {
    id: button

    property string iconName
    property color tint: Theme.primary

    flat: true
    Accessible.name: text
    contentItem: RowLayout {
        spacing: Theme.iconLabelSpacing
        Icon {
            name: button.iconName
            size: 18
            color: button.enabled ? button.tint : Theme.disabledIcon
        }
        Label {
            text: button.text
            color: button.enabled ? button.tint : Theme.disabledIcon
            font: button.font
        }
    }
}
