import QtQuick
import GlimmerCube

// The keyboard focus mark: a clear outline drawn over whatever has the focus, never under it.
Rectangle {
    objectName: "focusRing"
    color: Theme.noFill
    radius: 8
    border.width: 2
    border.color: Theme.primary
    z: 20
}
