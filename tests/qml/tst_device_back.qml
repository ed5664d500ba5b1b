import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest
import GlimmerCubeTestDevices

// The device screen while its device is pulled and plugged back, as the scripted drive finder
// lists it and its folder goes and comes as a stick's mount does: the screen keeps what it showed,
// writes nothing meanwhile, and reads the device again as soon as it is back.
AppSurface {
    id: root
    width: 1000
    height: 1100

    StackView {
        id: stack
        anchors.fill: parent
    }

    SnackbarHost {
        id: host
    }

    EditorTestCase {
        stack: stack
        host: host
        name: "DeviceBack"

        readonly property string cubeA: "AAAA-0001"
        // Where the device's files wait while it is pulled.
        readonly property string away: device + "-away"
        readonly property var deviceEntries: ["showcard.json", "animations"]

        // Each test scripts the finder before it opens the device.
        function init() {
            ScriptedDrives.install()
        }

        function cleanup() {
            if (TestDevices.exists(away)) {
                if (!TestDevices.exists(device))
                    verify(TestDevices.renameDirectory(TestDevices.emptyDirectory(), device))
                for (const name of deviceEntries)
                    if (TestDevices.exists(away + "/" + name))
                        verify(TestEnvironment.moveDirectory(away + "/" + name, device + "/" + name))
            }
            ScriptedDrives.uninstall()
            clearNotifications()
        }

        // The rows as the screen draws them: each one's label, and whether it says its file is
        // missing.
        function shownRows() {
            const rows = []
            for (let i = 0; i < editor.order.rowCount; ++i) {
                const item = rowItem(i)
                const missing = findChild(item, "missingNote")
                rows.push(findChild(item, "label").text + (missing && missing.visible ? " (missing)" : ""))
            }
            return rows
        }

        // The first cards of the available list, as drawn.
        function shownCards() {
            const cards = []
            const cardList = view.availableList
            for (let i = 0; i < Math.min(cardList.count, 4); ++i) {
                const card = cardList.itemAtIndex(i)
                cards.push(card ? findChild(card, "title").text : "")
            }
            return [cardList.count].concat(cards)
        }

        // Waits until the screen has taken in a change of its device's folder: the watch saw it,
        // and whatever read it started has answered.
        function waitForTheScreen() {
            tryVerify(() => !editor.session.settled(), 5000, "the screen notices the change")
            tryVerify(() => editor.session.settled(), 5000)
            verify(TestEnvironment.waitForWorkers())
        }

        // What a pulled stick's mount leaves: its folder emptied, then, unless the folder is the
        // system's own, gone. The files wait beside it.
        function pull(data) {
            verify(TestDevices.renameDirectory(TestDevices.emptyDirectory(), away))
            for (const name of deviceEntries)
                verify(TestEnvironment.moveDirectory(device + "/" + name, away + "/" + name))
            if (!data.folderLeft)
                verify(TestDevices.removeEmptyDirectory(device))
            ScriptedDrives.setRoots([])
        }

        function plugBack(data) {
            if (!data.folderLeft)
                verify(TestDevices.renameDirectory(TestDevices.emptyDirectory(), device))
            for (const name of deviceEntries)
                verify(TestEnvironment.moveDirectory(away + "/" + name, device + "/" + name))
            verify(TestDevices.removeEmptyDirectory(away))
            ScriptedDrives.setIdentifiedRoots([device], [data.identity])
        }

        function test_theScreenFollowsTheDeviceBack_data() {
            return [
                { tag: "pulled, with unsaved edits", identity: "", folderLeft: false, edit: true },
                { tag: "pulled, nothing unsaved", identity: "", folderLeft: false, edit: false },
                { tag: "pulled, its empty folder left", identity: "", folderLeft: true,
                  edit: false },
                { tag: "known cube pulled, its empty folder left", identity: cubeA,
                  folderLeft: true, edit: true }
            ]
        }

        function test_theScreenFollowsTheDeviceBack(data) {
            const path = TestDevices.demoDevice()
            ScriptedDrives.setIdentifiedRoots([path], [data.identity])
            openDevice(path)
            tryCompare(page.presence, "seen", true, 5000)
            const save = findChild(view, "saveButton")
            if (data.edit) {
                // Countdown's row deleted: its badge tapped twice.
                const badge = findChild(rowItem(3), "badge")
                mouseClick(badge)
                mouseClick(badge)
                tryCompare(editor.order, "rowCount", 5)
                verify(editor.order.hasChanges)
            }
            const rows = shownRows()
            const cards = shownCards()
            const edited = Array.from(editor.order.workingOrder)
            const changed = changedRows()
            compare(rows.filter(row => row.endsWith("(missing)")), [])

            pull(data)
            waitForTheScreen()
            tryCompare(page.presence, "connected", false, 5000)
            verify(bannerShown(page))
            compare(findChild(findChild(page, "disconnectBanner"), "disconnectText").text,
                    "Device disconnected")
            // As it was: no empty device, no missing files, the edits as they were.
            compare(shownRows(), rows)
            compare(shownCards(), cards)
            verify(!shown(findChild(view, "noScenes")))
            verify(!shown(findChild(view, "noAvailable")))
            compare(editor.order.workingOrder, edited)
            compare(changedRows(), changed)
            compare(editor.order.hasChanges, data.edit)
            // Nothing that writes.
            verify(!editor.access.devicePresent)
            verify(!findChild(view, "addScenesButton").enabled)
            verify(!findChild(view, "backUpButton").enabled)
            verify(!findChild(view, "restoreButton").enabled)
            verify(!editor.access.canEditText && !editor.access.canEject)
            for (let i = 0; i < editor.order.rowCount; ++i)
                verify(!findChild(rowItem(i), "pencil").visible)
            if (data.edit) {
                verify(!save.enabled)
                mouseClick(save)
                keyClick(Qt.Key_S, Qt.ControlModifier)
                verify(!editor.saver.saving)
            }
            if (data.folderLeft)
                shoot(root, "device-away-lists-kept")

            // Changed meanwhile on another computer: the screen shows it once the device is back.
            const fire = away + "/animations/fire.json"
            verify(TestDevices.writeText(fire, TestDevices.readText(fire).replace("Campfire", "Bonfire")))
            plugBack(data)
            tryCompare(page.presence, "connected", true, 5000)
            tryVerify(() => !bannerShown(page), 5000)
            tryCompare(editor.session, "away", false)
            tryVerify(() => shownRows().includes("Bonfire"), 5000, "the device is read again")
            compare(shownRows(), rows.map(row => row === "Campfire" ? "Bonfire" : row))
            compare(editor.order.workingOrder, edited.map(name => name === "Campfire" ? "Bonfire" : name))
            compare(changedRows(), changed)
            compare(editor.order.hasChanges, data.edit)
            if (data.edit) {
                verify(save.enabled)
                mouseClick(save)
                tryCompare(host, "text", "Scene order saved successfully!")
                compare(TestDevices.readJson(device + "/showcard.json").order,
                        ["hello", "ticker", "fire", "clock", "party"])
            }
        }

        // Cube A pulled and another cube mounted where it was: not A back. The screen keeps A's
        // rows under the other device's banner and writes nothing; A's return is read again.
        function test_anotherDeviceAtThePathIsNotTheDeviceBack() {
            const path = TestDevices.demoDevice()
            ScriptedDrives.setIdentifiedRoots([path], [cubeA])
            openDevice(path)
            tryCompare(page.presence, "seen", true, 5000)
            const badge = findChild(rowItem(3), "badge")
            mouseClick(badge)
            mouseClick(badge)
            tryCompare(editor.order, "rowCount", 5)
            const rows = shownRows()
            const edited = Array.from(editor.order.workingOrder)

            // Cube B holds one scene, in an order of its own.
            const other = TestDevices.emptyDirectory()
            verify(TestDevices.writeText(other + "/showcard.json",
                                         '{"scenes": "animations", "order": ["solo"]}'))
            verify(TestDevices.writeText(other + "/animations/solo.json", '{"name": "Solo", "frames": []}'))
            pull({ folderLeft: false })
            verify(TestDevices.renameDirectory(other, device))
            ScriptedDrives.setIdentifiedRoots([device], ["BBBB-0002"])
            waitForTheScreen()
            tryCompare(page.presence, "differentDevice", true, 5000)
            compare(findChild(findChild(page, "disconnectBanner"), "disconnectText").text,
                    "A different device is now at this path")
            compare(shownRows(), rows)
            compare(editor.order.workingOrder, edited)
            verify(!findChild(view, "saveButton").enabled)
            verify(!findChild(view, "addScenesButton").enabled)
            compare(TestDevices.readText(device + "/showcard.json"),
                    '{"scenes": "animations", "order": ["solo"]}')

            verify(TestDevices.renameDirectory(device, other))
            plugBack({ folderLeft: false, identity: cubeA })
            tryCompare(page.presence, "connected", true, 5000)
            tryVerify(() => !bannerShown(page), 5000)
            tryVerify(() => findChild(view, "saveButton").enabled, 5000)
            compare(shownRows(), rows)
            compare(editor.order.workingOrder, edited)
        }
    }
}
