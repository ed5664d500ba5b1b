import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest

// The home screen from the keyboard: Tab walks the tiles with a visible ring, Enter opens one.
// The window is narrow so that both tiles fit on screen and exist as delegates.
Item {
    id: root
    width: 400
    height: 900

    StackView {
        id: stack
        anchors.fill: parent
    }

    Component {
        id: detailStub
        Item {
            property string devicePath
            property string deviceName
            property bool ejectable
        }
    }

    Component {
        id: homeComponent
        MyHomePage {
            title: "GLIMMERCUBE\u2122"
            detailPage: detailStub
        }
    }

    TestCase {
        name: "KeyboardHome"
        when: windowShown

        function init() {
            ScriptedDrives.install()
        }

        function cleanup() {
            stack.clear(StackView.Immediate)
            ScriptedDrives.uninstall()
        }

        function tileButtons(page) {
            const list = findChild(page, "deviceList")
            const buttons = []
            for (let i = 0; i < list.count; ++i)
                buttons.push(findChild(list.itemAtIndex(i), "tileClickArea"))
            return buttons
        }

        function test_tabThroughTilesAndEnterOpens_data() {
            return [
                { tag: "Return", key: Qt.Key_Return },
                { tag: "Enter", key: Qt.Key_Enter },
            ]
        }

        function test_tabThroughTilesAndEnterOpens(data) {
            ScriptedDrives.setRoots(["/media/a/GLIMMERCUBE", "/media/b/GLIMMERCUBE"])
            const page = stack.push(homeComponent, {}, StackView.Immediate)
            tryCompare(findChild(page, "deviceList"), "count", 2)
            // The one-shot detection and the watch's first poll have both answered.
            tryVerify(() => ScriptedDrives.lookups >= 2)
            verify(Frames.waitForFrame(page))
            const buttons = tileButtons(page)

            page.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(buttons[0].activeFocus)
            verify(findChild(buttons[0], "focusRing").visible)
            verify(!findChild(buttons[1], "focusRing").visible)
            keyClick(Qt.Key_Tab)
            verify(buttons[1].activeFocus)
            verify(findChild(buttons[1], "focusRing").visible)
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            verify(buttons[0].activeFocus)

            keyClick(data.key)
            tryCompare(stack, "depth", 2)
            compare(stack.currentItem.devicePath, "/media/a/GLIMMERCUBE")
        }
    }
}
