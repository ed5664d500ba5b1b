import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest
import GlimmerCubeTestDevices

// A test case on the app's screens: they are pushed on `stack` and notifications show in
// `host`, both set by the suite. After each test the notifications it left are cleared, so the
// next test starts with none showing; a suite with its own cleanup() calls clearNotifications().
TestCase {
    id: test

    property StackView stack
    property SnackbarHost host

    when: windowShown

    function cleanup() {
        clearNotifications()
    }

    // Hides the notification showing and every queued one, and waits until the last has slid out.
    function clearNotifications() {
        if (!host)
            return
        while (host.showing || host.pendingCount > 0) {
            const shown = host.current
            host.hideCurrent()
            tryVerify(() => host.current !== shown || !host.showing)
        }
        tryCompare(host, "shownFraction", 0)
    }

    // Whether `item` is there and shows: the screens make some parts only for when they show.
    function shown(item) {
        return !!item && item.visible
    }

    // Whether the device screen `page` shows its disconnect banner.
    function bannerShown(page) {
        return shown(findChild(page, "disconnectBanner"))
    }

    // Runs before a picture is taken; a suite waits here for what must come to rest.
    function beforeShot() {
    }

    // The running busy indicators below `item`, popups included.
    function spinners(item) {
        let top = item
        while (top.parent)
            top = top.parent
        const found = []
        const walk = node => {
            if (node instanceof BusyIndicator && node.running && node.visible)
                found.push(node)
            for (let i = 0; i < node.children.length; ++i)
                walk(node.children[i])
        }
        walk(top)
        return found
    }

    // With GLIMMERCUBE_SCREENSHOT_DIR set, saves what `item` shows as <name>.png there, once it is
    // at rest: two frames in a row show the same, so a fade or a move has ended and two runs that
    // show the same draw the same picture. A spinner never rests, so its ring is left out.
    function shoot(item, name) {
        const dir = TestDevices.screenshotDir()
        if (dir.length === 0)
            return
        beforeShot()
        const rings = spinners(item).map(spinner => spinner.contentItem)
        rings.forEach(ring => ring.visible = false)
        // A text cursor blinks: moved, it shows for a while, and the picture is taken then.
        const typing = item.Window.window ? item.Window.window.activeFocusItem : null
        if (typing && typing.cursorPosition !== undefined && typing.length > 0) {
            const at = typing.cursorPosition
            typing.cursorPosition = at > 0 ? at - 1 : at + 1
            typing.cursorPosition = at
        }
        let image = null
        tryVerify(() => {
            verify(Frames.waitForFrame(item))
            const last = image
            image = grabImage(item)
            return last !== null && image.equals(last)
        }, 10000, name + " comes to rest")
        rings.forEach(ring => ring.visible = true)
        save(image, dir + "/" + name + ".png")
    }

    // As shoot(), for a state that is only ever passed through (the list scrolling by itself
    // under a held row): the picture is taken at once, into the folder "moving", and no two runs
    // can be expected to draw it alike.
    function shootMoving(item, name) {
        const dir = TestDevices.screenshotDir()
        if (dir.length === 0)
            return
        beforeShot()
        verify(Frames.waitForFrame(item))
        save(grabImage(item), dir + "/moving/" + name + ".png")
    }

    function save(image, file) {
        image.save(file)
        verify(TestDevices.exists(file), file)
    }
}
