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

    // With GLIMMERCUBE_SCREENSHOT_DIR set, saves what `item` shows as <name>.png there.
    function shoot(item, name) {
        const dir = TestDevices.screenshotDir()
        if (dir.length === 0)
            return
        beforeShot()
        verify(Frames.waitForFrame(item))
        const file = dir + "/" + name + ".png"
        grabImage(item).save(file)
        verify(TestDevices.exists(file), file)
    }
}
