import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import GlimmerCube

ApplicationWindow {
    id: window

    width: 1024
    height: 768
    // The narrowest window in which the device screen's header still wraps into reach and every
    // part of both screens can be scrolled to.
    minimumWidth: 560
    minimumHeight: 480
    visible: true
    title: "GlimmerCube\u2122\uFE0F"
    locale: Qt.locale("en_US") // qmllint disable type

    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.surface
    Material.foreground: Theme.onSurface
    // The Material style of Qt 6.4 writes button, tab and tool bar labels in capitals; the
    // Material 3 scheme writes every label as given. Controls and popups inherit this.
    font.capitalization: Font.MixedCase

    // A screen with unsaved edits may hold the window open to ask first (see mayLeave).
    onClosing: close => {
        const top = stack.currentItem
        if (top && typeof top.mayLeave === "function")
            close.accepted = top.mayLeave(() => window.close())
    }

    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        initialItem: MyHomePage {
            title: "GLIMMERCUBE\u2122"
        }
    }

    SnackbarHost {
        id: snackbarHost
        objectName: "snackbarHost"
    }
}
