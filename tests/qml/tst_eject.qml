import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest
import GlimmerCubeTestDevices

// Devices found through a udisks2 stand-in on a private bus, and ejected from the home page and
// from a device screen.
AppSurface {
    id: root
    width: 1024
    height: 768

    StackView {
        id: stack
        anchors.fill: parent
    }

    SnackbarHost {
        id: host
    }

    Component {
        id: homeComponent
        MyHomePage { title: "GLIMMERCUBE\u2122" }
    }

    ScreenTestCase {
        host: host
        name: "Eject"

        property string first
        property string second
        // The show card of `first` as it was before a test changed it, put back after it.
        property string keptShowcard
        readonly property string busyError: "org.freedesktop.UDisks2.Error.DeviceBusy"
        readonly property string busyReason: "Error unmounting /dev/sdb1: target is busy"
        readonly property string firstInUse:
            "GLIMMERCUBE is in use. Close any files or windows that use it, then try again."
        readonly property string firstUnanswered:
            "GLIMMERCUBE did not answer; it may still be in use. Try again, or close programs that use it"
        readonly property string secondUnanswered: firstUnanswered.replace("GLIMMERCUBE", "GLIMMERCUBE1")

        function initTestCase() {
            verify(UdisksService.start(), UdisksService.error())
            // Side by side, as a desktop mounts two volumes of the same label.
            first = TestDevices.demoDevice()
            second = first + "1"
            verify(TestEnvironment.moveDirectory(TestDevices.demoDevice(), second))
        }

        function cleanupTestCase() {
            UdisksService.stop()
        }

        function init() {
            verify(UdisksService.addFilesystem("sdb1", "GLIMMERCUBE", [first], "cube_a"), UdisksService.error())
            verify(UdisksService.addFilesystem("sdc1", "GLIMMERCUBE", [second], "cube_b"), UdisksService.error())
        }

        function cleanup() {
            if (keptShowcard !== "")
                verify(TestDevices.writeText(first + "/showcard.json", keptShowcard))
            keptShowcard = ""
            tryCompare(stack, "busy", false)
            stack.clear(StackView.Immediate)
            // Answers a held call too, so no eject outlives its test.
            verify(UdisksService.reset(), UdisksService.error())
            tryCompare(DeviceEjector, "ejecting", [])
            UdisksService.setEjectAnswerBound(0)
            root.width = 1024
            root.height = 768
            clearNotifications()
        }

        function openHome() {
            const home = stack.push(homeComponent, {}, StackView.Immediate)
            tryCompare(findChild(home, "deviceList"), "count", 2, 10000)
            return home
        }

        // The tile of this device, scrolled into view.
        function tileFor(home, path) {
            const list = findChild(home, "deviceList")
            const index = home.devices.findIndex(d => d.path === path)
            if (index < 0)
                return null
            list.positionViewAtIndex(index, ListView.Contain)
            const tile = list.itemAtIndex(index)
            return tile && tile.device.path === path ? tile : null
        }

        function ejectButtonOf(home, path) {
            let button = null
            tryVerify(() => {
                const tile = tileFor(home, path)
                button = tile ? findChild(tile, "tileEjectButton") : null
                return button !== null && button.visible
            }, 10000)
            return button
        }

        function test_twoCubesWithTheSameLabelAreTwoTiles() {
            // Narrow and tall enough for both tiles in the picture.
            root.width = 480
            root.height = 1150
            const home = openHome()
            compare(home.devices.map(d => d.path), [first, second])
            compare(home.devices.map(d => d.name), ["GLIMMERCUBE", "GLIMMERCUBE1"])
            const button = ejectButtonOf(home, second)
            compare(button.Accessible.name, "Eject")
            verify(ejectButtonOf(home, first).enabled)
            findChild(home, "deviceList").positionViewAtBeginning()
            shoot(root, "home-udisks-two-cubes")
        }

        function test_ejectFromTheHomePage() {
            const home = openHome()
            mouseClick(ejectButtonOf(home, first))
            tryCompare(host, "text", "GLIMMERCUBE can be removed safely", 10000)
            compare(host.background, Theme.successNotification)
            compare(UdisksService.calls().slice(-2),
                    ["Unmount /org/freedesktop/UDisks2/block_devices/sdb1",
                     "PowerOff /org/freedesktop/UDisks2/drives/cube_a"])
            // udisks2 announces the removal; the tile goes without waiting for a poll.
            tryCompare(findChild(home, "deviceList"), "count", 1, 10000)
            compare(home.devices[0].path, second)
            tryCompare(host, "shownFraction", 1)
            shoot(root, "eject-notification")
        }

        function test_busyDeviceStaysWithTheReason() {
            verify(UdisksService.setFailure("Unmount", busyError, busyReason))
            const home = openHome()
            const callsBefore = UdisksService.calls().length
            mouseClick(ejectButtonOf(home, first))
            tryCompare(host, "text", firstInUse, 10000)
            compare(host.background, Theme.errorNotification)
            compare(host.actionText, "Dismiss")
            compare(UdisksService.calls().slice(callsBefore), ["Unmount /org/freedesktop/UDisks2/block_devices/sdb1"])
            compare(findChild(home, "deviceList").count, 2)
            verify(ejectButtonOf(home, first).enabled)
            findChild(home, "deviceList").positionViewAtBeginning()
            tryCompare(host, "shownFraction", 1)
            shoot(root, "eject-busy")
        }

        // The unmount is held until the test answers it, as a slow device keeps it waiting.
        function test_tileShowsTheEjectUntilItEnds_data() {
            const inUse = "GLIMMERCUBE1 is in use. Close any files or windows that use it, then try again."
            const removable = "GLIMMERCUBE1 can be removed safely"
            const refused = "org.freedesktop.UDisks2.Error.Failed"
            const powerOffRefused = "Error powering off drive: not supported"
            const unmountRefused = "Error unmounting /dev/sdc1: not permitted"
            return [
                { tag: "ejected", method: "", error: "", text: "", message: removable,
                  tileStays: false },
                { tag: "unmounted, power-off refused", method: "PowerOff", error: refused,
                  text: powerOffRefused, message: removable, tileStays: false },
                { tag: "in use", method: "Unmount", error: busyError, text: busyReason,
                  message: inUse, tileStays: true },
                { tag: "refused", method: "Unmount", error: refused, text: unmountRefused,
                  message: "GLIMMERCUBE1 could not be ejected. " + unmountRefused, tileStays: true }
            ]
        }

        function test_tileShowsTheEjectUntilItEnds(data) {
            root.width = 480
            root.height = 1150
            if (data.method !== "")
                verify(UdisksService.setFailure(data.method, data.error, data.text))
            verify(UdisksService.setDelay("Unmount", -1))
            const home = openHome()
            const button = ejectButtonOf(home, second)
            const tile = tileFor(home, second)
            const state = findChild(tile, "tileEjecting")
            verify(!state.visible)
            const callsBefore = UdisksService.calls().length
            mouseClick(button)

            tryCompare(state, "visible", true)
            compare(findChild(tile, "tileEjectingLabel").text, "Ejecting\u2026")
            verify(findChild(tile, "tileEjectingIndicator").running)
            verify(!button.enabled)
            compare(tile.device.name, "GLIMMERCUBE1") // the name stays, under the picture
            // Neither a second eject nor opening the device while it goes.
            mouseClick(button)
            mouseClick(findChild(tile, "tileName"))
            compare(stack.depth, 1)
            verify(!findChild(tileFor(home, first), "tileEjecting").visible)
            if (data.tag === "ejected") {
                findChild(home, "deviceList").positionViewAtBeginning()
                verify(Frames.waitForFrame(state))
                shoot(root, "home-ejecting")
            }

            // The tile changes when the eject starts; the Unmount reaches the service a moment
            // later, and only a call that has arrived can be answered.
            tryVerify(() => UdisksService.calls().length > callsBefore, 10000)
            verify(UdisksService.releaseCalls())
            tryCompare(host, "text", data.message, 10000)
            compare(host.background, data.tileStays ? Theme.errorNotification : Theme.successNotification)
            const unmount = "Unmount /org/freedesktop/UDisks2/block_devices/sdc1"
            compare(UdisksService.calls().slice(callsBefore),
                    data.tileStays ? [unmount] : [unmount, "PowerOff /org/freedesktop/UDisks2/drives/cube_b"])
            if (data.tileStays) {
                compare(DeviceEjector.ejecting, [])
                const again = tileFor(home, second)
                verify(!findChild(again, "tileEjecting").visible)
                verify(findChild(again, "tileEjectButton").enabled)
                compare(findChild(home, "deviceList").count, 2)
                mouseClick(findChild(again, "tileName"))
                tryCompare(stack, "depth", 2)
            } else {
                tryCompare(findChild(home, "deviceList"), "count", 1, 10000)
                compare(home.devices[0].path, first)
            }
        }

        // The picture as drawn (it keeps its aspect, centred in its area), in `item`'s coordinates.
        function paintedPicture(picture, item) {
            const width = picture.paintedSize.width
            const height = picture.paintedSize.height
            const origin = picture.mapToItem(item, (picture.width - width) / 2,
                                             (picture.height - height) / 2)
            return Qt.rect(origin.x, origin.y, width, height)
        }

        // Narrow windows give small tiles: their eject control keeps to a corner of the picture.
        function test_smallTilesKeepTheControlInACorner_data() {
            return [
                { tag: "118 px (150 px window)", window: 150, tile: 118 },
                { tag: "168 px", window: 200, tile: 168 },
                { tag: "199 px", window: 231, tile: 199 },
                { tag: "200 px", window: 232, tile: 200 },
                { tag: "368 px", window: 400, tile: 368 }
            ]
        }

        function test_smallTilesKeepTheControlInACorner(data) {
            root.width = data.window
            root.height = 700
            const home = openHome()
            compare(home.tileSize, data.tile)
            const button = ejectButtonOf(home, first)
            const tile = tileFor(home, first)
            const picture = findChild(tile, "tilePicture")
            compare(picture.status, RoundedImage.Ready)
            const drawn = paintedPicture(picture, tile)
            const control = button.mapToItem(tile, 0, 0, button.width, button.height)
            const card = findChild(tile, "tileCard").mapToItem(tile, 0, 0, data.tile, data.tile)

            // Still a control one can hit, inside the card.
            verify(button.width >= 24 && button.height >= 24, button.width)
            verify(control.x >= card.x && control.y >= card.y, JSON.stringify(control))
            verify(control.x + control.width <= card.x + card.width, JSON.stringify(control))
            // What it covers of the picture is at its top right corner, and no more than a
            // sixteenth of it (a quarter of its width by a quarter of its height).
            const left = Math.max(control.x, drawn.x)
            const right = Math.min(control.x + control.width, drawn.x + drawn.width)
            const top = Math.max(control.y, drawn.y)
            const bottom = Math.min(control.y + control.height, drawn.y + drawn.height)
            const covered = Math.max(0, right - left) * Math.max(0, bottom - top)
            const detail = JSON.stringify({ control: control, picture: drawn })
            verify(covered <= drawn.width * drawn.height / 16, detail)
            if (covered > 0) {
                fuzzyCompare(right, drawn.x + drawn.width, 0.5, detail)
                fuzzyCompare(top, drawn.y, 0.5, detail)
            }
            if (data.tile === 118) {
                findChild(home, "deviceList").positionViewAtBeginning()
                shoot(root, "home-small-tile")
            }
        }

        function openDeviceScreen(home, path) {
            ejectButtonOf(home, path) // known to be ejectable before it is opened
            mouseClick(tileFor(home, path))
            tryCompare(stack, "depth", 2)
            tryCompare(stack, "busy", false)
            const page = stack.currentItem
            tryVerify(() => page.detailView !== null, 10000)
            tryCompare(page.detailView.editor.session, "orderStatus", DeviceSession.Done, 10000)
            return page
        }

        function test_ejectFromTheDeviceScreenAsksAboutEditsFirst() {
            const home = openHome()
            const page = openDeviceScreen(home, first)
            const eject = findChild(page, "ejectButton")
            verify(eject.visible)
            compare(eject.Accessible.name, "Eject")
            page.detailView.editor.order.onReorder(0, 2)
            const callsBefore = UdisksService.calls().length

            mouseClick(eject)
            const dialog = page.leaveGuard.dialog
            tryCompare(dialog, "opened", true)
            compare(dialog.title, "Discard unsaved changes?")
            compare(UdisksService.calls().length, callsBefore)
            mouseClick(findChild(dialog.footer, "discardDiscard"))

            tryCompare(host, "text", "GLIMMERCUBE can be removed safely", 10000)
            tryCompare(stack, "depth", 1)
            compare(stack.currentItem, home)
            compare(UdisksService.calls().length, callsBefore + 2)
        }

        function test_busyOnTheDeviceScreenChangesNothing() {
            verify(UdisksService.setFailure("Unmount", busyError, busyReason))
            const home = openHome()
            const page = openDeviceScreen(home, first)
            page.detailView.editor.order.onReorder(0, 2)
            const edited = page.detailView.editor.order.workingOrder
            mouseClick(findChild(page, "ejectButton"))
            mouseClick(findChild(page.leaveGuard.dialog.footer, "discardDiscard"))
            tryCompare(host, "text", firstInUse, 10000)
            compare(stack.currentItem, page)
            compare(page.detailView.editor.order.workingOrder, edited)
            verify(page.detailView.editor.order.hasChanges)
            // The edits are still there, so leaving asks again.
            page.goBack()
            tryCompare(page.leaveGuard.dialog, "opened", true)
            mouseClick(findChild(page.leaveGuard.dialog.footer, "discardCancel"))
        }

        // Cube A open and edited; A pulled and cube B mounted where A was, as the desktop reuses a
        // freed mount point. The screen tells, writes nothing, and offers to open B.
        function test_anotherCubeAtThePathIsNeverWritten() {
            verify(UdisksService.removeFilesystem("sdb1"))
            verify(UdisksService.addIdentifiedFilesystem("sdb1", "GLIMMERCUBE", [first], "cube_a",
                                                         "AAAA-0001", "SER-A"), UdisksService.error())
            const home = openHome()
            const page = openDeviceScreen(home, first)
            const editor = page.detailView.editor
            const save = findChild(page.detailView, "saveButton")
            tryCompare(page.presence, "seen", true, 10000)
            editor.order.onReorder(0, 2)
            verify(save.enabled)
            // A copy: the page and its editor go before the end.
            const edited = Array.from(editor.order.workingOrder)
            const list = page.detailView.orderList
            let pencil = null
            for (let i = 0; i < editor.order.rowCount && !pencil; ++i) {
                const candidate = findChild(list.itemAtIndex(i), "pencil")
                if (candidate && candidate.visible)
                    pencil = candidate
            }
            verify(pencil !== null)

            // B holds another order: the same demo set, its last two scenes swapped.
            keptShowcard = TestDevices.readText(first + "/showcard.json")
            const cubeB = keptShowcard.replace('"clock",', '"clockB",').replace('"party"', '"clock"')
                                      .replace('"clockB",', '"party",')
            verify(cubeB !== keptShowcard)
            verify(UdisksService.swapFilesystem("sdb1", "sdd1", "BBBB-0002", "cube_b2", "SER-B"))
            verify(TestDevices.writeText(first + "/showcard.json", cubeB))
            tryCompare(page.presence, "differentDevice", true, 10000)
            verify(bannerShown(page))
            const banner = findChild(page, "disconnectBanner")
            compare(findChild(banner, "disconnectText").text, "A different device is now at this path")
            const openIt = findChild(banner, "openDifferentDevice")
            verify(openIt.visible)
            compare(openIt.text, "Open it")
            verify(!save.enabled)
            verify(!findChild(page, "ejectButton").enabled)
            // No pencil, and neither Ctrl+S nor the button writes.
            verify(!pencil.visible)
            keyClick(Qt.Key_S, Qt.ControlModifier)
            mouseClick(save)
            verify(!editor.saver.saving)
            editor.saver.saveChanges()
            verify(!editor.saver.saving)
            tryCompare(editor, "busy", false)
            compare(TestDevices.readText(first + "/showcard.json"), cubeB)
            compare(editor.order.workingOrder, edited)
            verify(editor.order.hasChanges)
            verify(Frames.waitForFrame(banner))
            shoot(root, "detail-different-device")

            // "Open it" asks about the edits first, then shows B as it is.
            mouseClick(openIt)
            const dialog = page.leaveGuard.dialog
            tryCompare(dialog, "opened", true)
            mouseClick(findChild(dialog.footer, "discardDiscard"))
            tryVerify(() => stack.currentItem !== page && stack.currentItem.devicePath === first, 10000)
            compare(stack.depth, 2)
            const opened = stack.currentItem
            tryVerify(() => opened.detailView !== null, 10000)
            tryCompare(opened.detailView.editor.session, "orderStatus", DeviceSession.Done, 10000)
            verify(!opened.detailView.editor.order.hasChanges)
            compare(opened.detailView.editor.order.workingOrder.slice(-2), edited.slice(-2).reverse())
            tryCompare(opened.presence, "seen", true, 10000)
            verify(opened.presence.connected)
            verify(!bannerShown(opened))
            compare(TestDevices.readText(first + "/showcard.json"), cubeB)
        }

        // While an eject of the open device runs (its Unmount held until the test answers), the
        // screen says so and takes no edit; how it ends decides whether the screen stays.
        function test_theEditorWaitsForTheEject_data() {
            return [
                { tag: "in use", method: "Unmount", error: busyError, text: busyReason,
                  message: firstInUse, stays: true },
                { tag: "unmounted, power-off refused", method: "PowerOff",
                  error: "org.freedesktop.UDisks2.Error.Failed",
                  text: "Error powering off drive: not supported",
                  message: "GLIMMERCUBE can be removed safely", stays: false }
            ]
        }

        function test_theEditorWaitsForTheEject(data) {
            verify(UdisksService.setFailure(data.method, data.error, data.text))
            verify(UdisksService.setDelay("Unmount", -1))
            const home = openHome()
            const page = openDeviceScreen(home, first)
            const editor = page.detailView.editor
            editor.order.onReorder(0, 2)
            const edited = editor.order.workingOrder
            const callsBefore = UdisksService.calls().length
            const eject = findChild(page, "ejectButton")
            mouseClick(eject)
            mouseClick(findChild(page.leaveGuard.dialog.footer, "discardDiscard"))

            tryVerify(() => bannerShown(page))
            const banner = findChild(page, "disconnectBanner")
            compare(findChild(banner, "disconnectText").text, "Ejecting…")
            verify(findChild(banner, "ejectingIndicator").running)
            verify(editor.access.readOnly)
            verify(!eject.enabled)
            verify(!findChild(page.detailView, "orderArea").enabled)
            verify(!findChild(page.detailView, "availableArea").enabled)
            verify(!findChild(page.detailView, "saveButton").enabled)
            // Nothing changes the order meanwhile: a drag, a deletion, a drop, undo, Reset, Save.
            const rows = page.detailView.orderList
            const row = rows.itemAtIndex(1)
            mouseDrag(row, row.width - 20, row.height / 2, 0, 3 * row.height)
            editor.order.onReorder(1, 3)
            editor.order.toggleOrDeleteAt(4)
            editor.order.toggleOrDeleteAt(4)
            editor.order.dropAtEnd("fire.json")
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            verify(!editor.order.undo())
            editor.order.resetChanges()
            editor.saver.saveChanges()
            verify(!editor.saver.saving)
            tryCompare(editor, "busy", false)
            compare(editor.order.workingOrder, edited)
            verify(Frames.waitForFrame(banner))
            if (data.stays)
                shoot(root, "detail-ejecting")

            tryVerify(() => UdisksService.calls().length > callsBefore, 10000)
            verify(UdisksService.releaseCalls())
            tryCompare(host, "text", data.message, 10000)
            if (data.stays) {
                // As it was: the edits, and an editor that takes gestures again.
                compare(stack.currentItem, page)
                tryCompare(editor.access, "readOnly", false)
                verify(!banner.visible)
                verify(eject.enabled)
                compare(editor.order.workingOrder, edited)
                verify(editor.order.hasChanges)
                verify(editor.order.undo())
            } else {
                tryCompare(stack, "depth", 1)
                compare(stack.currentItem, home)
            }
        }

        // The unmount held past the wait's bound: the user is told, the tile takes a second
        // request, which waits for the same answer, and the late answer is followed.
        function test_tileAfterAnEjectNotAnsweredInTime() {
            root.width = 480
            root.height = 1150
            UdisksService.setEjectAnswerBound(1000)
            verify(UdisksService.setDelay("Unmount", -1))
            const home = openHome()
            const button = ejectButtonOf(home, second)
            const state = findChild(tileFor(home, second), "tileEjecting")
            const callsBefore = UdisksService.calls().length
            mouseClick(button)
            tryCompare(state, "visible", true)
            tryCompare(host, "text", secondUnanswered, 10000)
            compare(host.background, Theme.errorNotification)
            verify(!state.visible)
            verify(button.enabled)
            findChild(home, "deviceList").positionViewAtBeginning()
            tryCompare(host, "shownFraction", 1)
            shoot(root, "eject-not-answered")
            tryVerify(() => UdisksService.calls().length > callsBefore, 10000)

            UdisksService.setEjectAnswerBound(60000)
            mouseClick(ejectButtonOf(home, second))
            tryCompare(findChild(tileFor(home, second), "tileEjecting"), "visible", true)
            verify(UdisksService.releaseCalls())
            tryCompare(host, "text", "GLIMMERCUBE1 can be removed safely", 10000)
            tryCompare(findChild(home, "deviceList"), "count", 1, 10000)
            compare(UdisksService.calls().slice(callsBefore),
                    ["Unmount /org/freedesktop/UDisks2/block_devices/sdc1",
                     "PowerOff /org/freedesktop/UDisks2/drives/cube_b"])
        }

        // On the device screen, past the bound: the banner says so, nothing writes, the order
        // may still be edited; the late answer decides what the screen does.
        function test_theScreenFollowsALateAnswer_data() {
            return [
                { tag: "ejected late", failure: "", editSince: false,
                  message: "GLIMMERCUBE can be removed safely", home: true },
                { tag: "ejected late, edits made since", failure: "", editSince: true,
                  message: "GLIMMERCUBE can be removed safely", home: false },
                { tag: "in use, said late", failure: busyError, editSince: true,
                  message: firstInUse, home: false }
            ]
        }

        function test_theScreenFollowsALateAnswer(data) {
            UdisksService.setEjectAnswerBound(1000)
            if (data.failure !== "")
                verify(UdisksService.setFailure("Unmount", data.failure, busyReason))
            verify(UdisksService.setDelay("Unmount", -1))
            const home = openHome()
            const page = openDeviceScreen(home, first)
            const editor = page.detailView.editor
            const eject = findChild(page, "ejectButton")
            const save = findChild(page.detailView, "saveButton")
            tryCompare(page.presence, "seen", true, 10000)
            mouseClick(eject)
            tryVerify(() => bannerShown(page))
            tryCompare(host, "text", firstUnanswered, 10000)
            const banner = findChild(page, "disconnectBanner")
            compare(findChild(banner, "disconnectText").text, firstUnanswered)
            verify(!findChild(banner, "ejectingIndicator").visible)
            verify(eject.enabled)
            verify(editor.access.ejectOverdue)
            verify(!editor.access.canSave && !editor.access.canAdd && !editor.access.canBackUp)
            verify(!findChild(page, "fileDropArea").enabled)
            if (data.editSince) {
                editor.order.onReorder(0, 2)
                verify(editor.order.hasChanges)
                verify(!save.enabled)
                keyClick(Qt.Key_S, Qt.ControlModifier)
                verify(!editor.saver.saving)
            }
            const edited = Array.from(editor.order.workingOrder)
            if (data.tag === "in use, said late") {
                tryCompare(host, "shownFraction", 1)
                shoot(root, "detail-eject-not-answered")
            }

            verify(UdisksService.releaseCalls())
            tryCompare(host, "text", data.message, 10000)
            if (data.home) {
                tryCompare(stack, "depth", 1)
                compare(stack.currentItem, home)
                return
            }
            compare(stack.currentItem, page)
            compare(editor.order.workingOrder, edited)
            verify(editor.order.hasChanges)
            if (data.failure === "") {
                // Gone with udisks2's unmount: the edits stay under the banner of a gone device.
                tryCompare(page.presence, "connected", false, 10000)
                compare(findChild(banner, "disconnectText").text, "Device disconnected")
                verify(!save.enabled)
            } else {
                tryCompare(banner, "visible", false)
                verify(save.enabled)
            }
            // Leaving asks about the edits.
            mouseClick(findChild(page, "backButton"))
            tryCompare(page.leaveGuard.dialog, "opened", true)
            mouseClick(findChild(page.leaveGuard.dialog.footer, "discardCancel"))
        }

        // The edits stay until the eject has succeeded, so Back while it runs asks again.
        function test_backDuringAnEjectAsksAgain() {
            verify(UdisksService.setDelay("Unmount", -1))
            const home = openHome()
            const page = openDeviceScreen(home, first)
            page.detailView.editor.order.onReorder(0, 2)
            const callsBefore = UdisksService.calls().length
            mouseClick(findChild(page, "ejectButton"))
            const dialog = page.leaveGuard.dialog
            tryCompare(dialog, "opened", true)
            mouseClick(findChild(dialog.footer, "discardDiscard"))
            tryVerify(() => bannerShown(page))
            // Gone, with the overlay that takes the clicks while it fades.
            tryCompare(dialog, "visible", false)

            const back = findChild(page, "backButton")
            mouseClick(back)
            tryCompare(dialog, "opened", true)
            compare(dialog.title, "Discard unsaved changes?")
            mouseClick(findChild(dialog.footer, "discardCancel"))
            tryCompare(dialog, "visible", false)
            compare(stack.currentItem, page)
            verify(page.ejecting)

            mouseClick(back)
            tryCompare(dialog, "opened", true)
            mouseClick(findChild(dialog.footer, "discardDiscard"))
            tryCompare(stack, "depth", 1)
            // The eject goes on without the screen and is told on the home page.
            tryVerify(() => UdisksService.calls().length > callsBefore, 10000)
            verify(UdisksService.releaseCalls())
            tryCompare(host, "text", "GLIMMERCUBE can be removed safely", 10000)
        }

        function test_noControlWhereNoUdisksAnswers() {
            TestEnvironment.setSimulatedDrives([first])
            verify(UdisksService.stopService())
            const home = stack.push(homeComponent, {}, StackView.Immediate)
            tryVerify(() => tileFor(home, first) !== null && home.ejectableKnown, 10000)
            verify(!findChild(tileFor(home, first), "tileEjectButton").visible)
            verify(!home.devices.find(d => d.path === first).ejectable)
            TestEnvironment.clearSimulatedDrives()
            verify(UdisksService.startService(), UdisksService.error())
        }
    }
}
