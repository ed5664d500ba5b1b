import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import GlimmerCube

// The root of a suite that shows screens: it gives them the look the application's window gives
// them (Material colours from the theme, labels written as given), so that what a suite drives
// and photographs is what users see. Controls and popups declared inside inherit it.
Control {
    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.surface
    Material.foreground: Theme.onSurface
    font.capitalization: Font.MixedCase
}
