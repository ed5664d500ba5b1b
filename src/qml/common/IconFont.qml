pragma Singleton
import QtQuick

// The bundled Material Icons font, loaded once for every Icon.
FontLoader {
    source: "fonts/MaterialIcons-Regular.ttf"
}
