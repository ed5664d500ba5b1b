import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest

Item {
    id: root
    width: 800
    height: 700

    // Stand-in screens made and gone so far.
    property int screensMade: 0
    property int screensGone: 0

    StackView {
        id: stack
        anchors.fill: parent
    }

    SnackbarHost {
        id: host
    }

    // Stands in for the device screen so the push itself is what is checked.
    Component {
        id: detailStub
        Item {
            property string devicePath
            property string deviceName
            property bool ejectable
            Component.onCompleted: root.screensMade++
            Component.onDestruction: root.screensGone++
        }
    }

    Component {
        id: homeComponent
        MyHomePage {
            title: "GLIMMERCUBE\u2122"
            detailPage: detailStub
        }
    }

    ScreenTestCase {
        host: host
        name: "HomePage"

        function init() {
            ScriptedDrives.install()
        }

        function cleanup() {
            stack.clear(StackView.Immediate)
            ScriptedDrives.uninstall()
            clearNotifications()
            root.width = 800
            root.height = 700
        }

        function openHome() {
            const page = stack.push(homeComponent, {}, StackView.Immediate)
            verify(page)
            return page
        }

        function list(page) {
            return findChild(page, "deviceList")
        }

        function test_titles() {
            const page = openHome()
            compare(findChild(page, "homeTitle").text, "GLIMMERCUBE\u2122")
            compare(findChild(page, "homeTitle").font.pixelSize, 28)
            compare(findChild(page, "welcome").text, "Welcome!")
        }

        function test_loadingThenEmpty() {
            ScriptedDrives.hold()
            const page = openHome()
            verify(page.loading)
            verify(findChild(page, "loadingIndicator").visible)
            verify(!findChild(page, "noDevices").visible)
            verify(!list(page).visible)

            ScriptedDrives.release()
            tryCompare(page, "loading", false)
            verify(!findChild(page, "loadingIndicator").visible)
            verify(findChild(page, "noDevices").visible)
            verify(list(page).visible)
            compare(list(page).count, 0)
            shoot(root, "home-no-devices")
            // Nothing more comes of the detection: no notification either.
            verify(TestEnvironment.waitForWorkers())
            verify(!host.showing)
        }

        function test_headingAndSpinnerStayPutWhileLoading() {
            ScriptedDrives.hold()
            const page = openHome()
            const welcome = findChild(page, "welcome")
            const prompt = findChild(page, "prompt")
            const spinner = findChild(page, "loadingIndicator")
            verify(Frames.waitForFrame(page))
            verify(page.loading)
            // The heading sits at the top and the spinner right below the prompt, not spread
            // over the window's height.
            compare(welcome.mapToItem(page.contentItem, 0, 0).y, 16)
            const promptBottom = prompt.mapToItem(page, 0, prompt.height).y
            compare(spinner.mapToItem(page, 0, 0).y, promptBottom + 16)
            const welcomeY = welcome.mapToItem(page, 0, 0).y
            const promptY = prompt.mapToItem(page, 0, 0).y

            ScriptedDrives.setRoots(["E:"])
            ScriptedDrives.release()
            tryCompare(page, "loading", false)
            tryCompare(list(page), "count", 1)
            // The list takes the spinner's place once the layout has settled after the answer.
            tryVerify(() => list(page).mapToItem(page, 0, 0).y === promptBottom + 16, 5000,
                      "the list starts where the spinner stood")
            compare(welcome.mapToItem(page, 0, 0).y, welcomeY)
            compare(prompt.mapToItem(page, 0, 0).y, promptY)
        }

        function test_deviceAppearsAndDisappears() {
            const page = openHome()
            tryCompare(page, "loading", false)
            compare(list(page).count, 0)

            ScriptedDrives.setRoots(["E:"])
            tryCompare(list(page), "count", 1, 5000)
            verify(!findChild(page, "noDevices").visible)
            verify(Frames.waitForFrame(list(page)))
            compare(findChild(list(page), "deviceTile").displayName, "E: GLIMMERCUBE")

            ScriptedDrives.setRoots([])
            tryCompare(list(page), "count", 0, 5000)
            verify(findChild(page, "noDevices").visible)
        }

        function test_detectionErrorShowsRedNotification() {
            ScriptedDrives.setFailure("Cannot open file 'X': Permission denied")
            const page = openHome()
            tryCompare(host, "showing", true)
            compare(host.text, "Permission denied. Please check file access permissions.")
            compare(host.actionText, "Dismiss")
            compare(host.background, Qt.color("#ff5252"))
            verify(!page.loading)
            verify(findChild(page, "noDevices").visible)

            // The watcher goes on after a failure.
            ScriptedDrives.setFailure("")
            ScriptedDrives.setRoots(["E:"])
            tryCompare(list(page), "count", 1, 5000)
        }

        function test_unknownErrorKeepsItsText() {
            ScriptedDrives.setFailure("Cannot open file (OS Error: Access is denied.)")
            openHome()
            tryCompare(host, "showing", true)
            compare(host.text, "An error occurred: Cannot open file (OS Error: Access is denied.)")
        }

        function test_resultsAfterPageGoneAreDropped() {
            ScriptedDrives.setFailure("no such file")
            ScriptedDrives.hold()
            openHome()
            stack.clear(StackView.Immediate)
            ScriptedDrives.release()
            verify(TestEnvironment.waitForWorkers())
            verify(!host.showing)
            compare(host.pendingCount, 0)
        }

        // Sizes the page so that its device list gets exactly width x height.
        function layoutList(page, width, height) {
            root.width = width
            tryVerify(() => list(page).visible && list(page).height > 0)
            // The headings above the list may wrap again once the height changes, so the
            // height is corrected until the list gets exactly what the case asks for.
            for (let attempt = 0; attempt < 5 && list(page).height !== height; ++attempt) {
                root.height += height - list(page).height
                verify(Frames.waitForFrame(page))
            }
            tryCompare(list(page), "height", height)
            compare(list(page).width, width)
        }

        function test_tileSize_data() {
            return [
                { tag: "capped", width: 800, height: 600, size: 560 },
                { tag: "narrow", width: 300, height: 700, size: 268 },
                { tag: "short keeps name minimum", width: 800, height: 150, size: 184 },
                { tag: "minimum limited by width", width: 150, height: 600, size: 118 }
            ]
        }

        function test_tileSize(data) {
            ScriptedDrives.setRoots(["E:"])
            const page = openHome()
            page.measuredNameWidth = 120
            tryCompare(list(page), "count", 1)
            layoutList(page, data.width, data.height)
            const card = findChild(list(page), "tileCard")
            tryCompare(card, "width", data.size)
            compare(card.height, data.size)
        }

        function test_nameIsMeasuredInTileStyle() {
            const page = openHome()
            verify(page.measuredNameWidth > 60)
            const tileName = createTemporaryQmlObject(
                "import QtQuick; Text { text: 'GLIMMERCUBE'; font.pixelSize: 18; font.weight: Font.DemiBold }", root)
            fuzzyCompare(page.measuredNameWidth, tileName.advance.width, 1)
        }

        // Two cubes whose mount folders end alike: the tiles, the screen opened from one and the
        // messages about each name them by the folder that tells them apart.
        function test_sameNamedCubesAreToldApart() {
            root.width = 480
            root.height = 1150
            ScriptedDrives.setRoots(["/media/alice/GLIMMERCUBE", "/media/bob/GLIMMERCUBE"])
            const page = openHome()
            tryCompare(list(page), "count", 2)
            verify(Frames.waitForFrame(list(page)))
            const tiles = [list(page).itemAtIndex(0), list(page).itemAtIndex(1)]
            compare(tiles.map(t => findChild(t, "tileName").text),
                    ["alice: GLIMMERCUBE", "bob: GLIMMERCUBE"])
            compare(DeviceEjector.overdueMessage("/media/bob/GLIMMERCUBE"),
                    "bob: GLIMMERCUBE did not answer; it may still be in use. Try again, or close programs that use it")
            shoot(root, "home-same-named-cubes")
            mouseClick(tiles[1])
            tryCompare(stack, "depth", 2)
            compare(stack.currentItem.deviceName, "bob: GLIMMERCUBE")
        }

        // A device plugged in or pulled while the list is scrolled leaves the list where it was.
        function test_hotPlugKeepsTheScrollPosition() {
            root.height = 500
            const roots = ["/m/A/GLIMMERCUBE", "/m/C/GLIMMERCUBE", "/m/D/GLIMMERCUBE", "/m/E/GLIMMERCUBE"]
            ScriptedDrives.setRoots(roots)
            const page = openHome()
            tryCompare(list(page), "count", 4)
            verify(Frames.waitForFrame(list(page)))
            const view = list(page)
            // Scrolled by the wheel to the end of the list, as a user would.
            for (let turn = 0; turn < 20 && !view.atYEnd; ++turn) {
                mouseWheel(view, view.width / 2, view.height / 2, 0, -120)
                verify(Frames.waitForFrame(view))
            }
            tryCompare(view, "atYEnd", true)
            tryCompare(view, "moving", false)
            const lastTile = view.itemAtIndex(3)
            const lastY = lastTile.mapToItem(view, 0, 0).y

            ScriptedDrives.setRoots(roots.concat(["/m/F/GLIMMERCUBE"]))
            tryCompare(view, "count", 5, 5000)
            verify(Frames.waitForFrame(view))
            compare(view.itemAtIndex(3).mapToItem(view, 0, 0).y, lastY)

            ScriptedDrives.setRoots(roots.slice(1).concat(["/m/F/GLIMMERCUBE"]))
            tryCompare(view, "count", 4, 5000)
            verify(Frames.waitForFrame(view))
            verify(!view.atYBeginning, "the list went back to the top")
            const stillShown = view.itemAtIndex(2)
            compare(stillShown.device.path, "/m/E/GLIMMERCUBE")
            verify(stillShown.mapToItem(view, 0, 0).y < view.height, "the tile shown stays in view")
        }

        // Without the disk service the tile has no eject control, and hovering it says why.
        function test_tileSaysWhyItCannotBeEjected() {
            verify(UdisksService.start(), UdisksService.error())
            verify(UdisksService.stopService(), UdisksService.error())
            // The devices still come from the script; only the ejector asks the stopped service.
            ScriptedDrives.install()
            ScriptedDrives.setRoots(["/m/A/GLIMMERCUBE"])
            const page = openHome()
            tryVerify(() => page.ejectableKnown && page.devices.length === 1, 5000)
            verify(Frames.waitForFrame(list(page)))
            const tile = list(page).itemAtIndex(0)
            verify(!findChild(tile, "tileEjectButton").visible)
            const tip = findChild(tile, "tileEjectNote")
            verify(!tip.visible)
            mouseMove(findChild(tile, "tileCard"))
            tryCompare(tip, "visible", true)
            compare(tip.text, "Eject is not available: the disk service udisks2 is not running. "
                              + "Unmount the device in your file manager before you unplug it.")
            compare(tip.background.color, Theme.inverseSurface)
            shoot(root, "home-eject-unavailable")
            mouseMove(root, root.width - 1, root.height - 1)
            tryCompare(tip, "visible", false)
            UdisksService.stop()
        }

        function test_scrollBarForcedOnlyWhenListOverflows() {
            ScriptedDrives.setRoots(["E:", "F:", "G:"])
            const page = openHome()
            tryCompare(list(page), "count", 3)
            const bar = findChild(page, "deviceScrollBar")
            tryCompare(bar, "policy", ScrollBar.AlwaysOn)

            ScriptedDrives.setRoots(["E:"])
            tryCompare(list(page), "count", 1, 5000)
            tryCompare(bar, "policy", ScrollBar.AsNeeded)
        }

        function test_tileClickOpensDeviceAndHomeKeepsUpdating() {
            ScriptedDrives.setRoots(["E:", "F:"])
            const page = openHome()
            tryCompare(list(page), "count", 2)
            verify(Frames.waitForFrame(list(page)))
            const tile = findChild(list(page), "deviceTile")
            tryVerify(() => tile.visible && tile.width > 0)
            mouseClick(tile)
            tryCompare(stack, "depth", 2)
            compare(stack.currentItem.devicePath, tile.device.path)
            compare(stack.currentItem.deviceName, tile.device.name)

            ScriptedDrives.setRoots(["F:"])
            tryCompare(list(page), "count", 1, 5000)
            stack.pop(StackView.Immediate)
            compare(stack.currentItem, page)
            verify(!page.loading)
            compare(page.devices[0].path, "F:")
        }

        // The screen is made over a few frames before it shows; clicks meanwhile open no second
        // one, and the screen goes when the stack lets it go.
        function test_clicksWhileTheScreenIsMadeOpenOne() {
            ScriptedDrives.setRoots(["E:"])
            const page = openHome()
            tryCompare(list(page), "count", 1)
            verify(Frames.waitForFrame(list(page)))
            const tile = findChild(list(page), "deviceTile")
            tryVerify(() => tile.visible && tile.width > 0)
            const made = root.screensMade
            const gone = root.screensGone
            mouseClick(tile)
            mouseClick(tile)
            page.openDevice(tile.device)
            tryCompare(stack, "depth", 2)
            verify(Frames.waitForFrame(stack))
            compare(stack.depth, 2)
            compare(root.screensMade, made + 1)

            stack.pop(StackView.Immediate)
            tryCompare(root, "screensGone", gone + 1)
            mouseClick(tile)
            tryCompare(stack, "depth", 2)
            compare(root.screensMade, made + 2)
        }
    }
}
