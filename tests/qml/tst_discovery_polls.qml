import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest
import GlimmerCubeTestDevices

// The whole application shares one device watcher: with the home page and a device screen (and
// its watch of the device) open, the volume tool still runs once per 2 s. Counted with a
// `powershell` stand-in that notes the time of each run.
Item {
    id: root
    width: 1000
    height: 800

    StackView {
        id: stack
        anchors.fill: parent
    }

    SnackbarHost {}

    Component {
        id: homeComponent
        MyHomePage { title: "GLIMMERCUBE\u2122" }
    }

    TestCase {
        name: "DiscoveryPolls"
        when: windowShown

        function cleanupTestCase() {
            stack.clear(StackView.Immediate)
            ToolStandIns.uninstall()
        }

        // Waits for `count` more tool runs and returns the gaps between them, in seconds.
        function gapsOfNextRuns(count) {
            const before = ToolStandIns.runTimes().length
            tryVerify(() => ToolStandIns.runTimes().length >= before + count + 1, 20000)
            const times = ToolStandIns.runTimes().slice(before)
            const gaps = []
            for (let i = 1; i < times.length; ++i)
                gaps.push(times[i] - times[i - 1])
            return gaps
        }

        function verifyOneRunPer2s(gaps, screen) {
            // Timers may fire a little early, never 0.5 s early; two watchers make gaps of 1 s
            // or less.
            for (const gap of gaps)
                verify(gap > 1.5, screen + ": tool runs " + gap.toFixed(2) + " s apart in " + JSON.stringify(gaps))
        }

        function test_oneToolRunPer2sOnEveryScreen() {
            verify(ToolStandIns.install())
            const home = stack.push(homeComponent, {}, StackView.Immediate)
            tryCompare(home, "loading", false, 10000)
            verifyOneRunPer2s(gapsOfNextRuns(3), "home")

            const device = TestDevices.demoDevice()
            home.openDevice({ path: device, name: "GLIMMERCUBE" })
            tryCompare(stack, "depth", 2)
            tryCompare(stack, "busy", false)
            const page = stack.currentItem
            compare(page.presence.devicePath, device)
            verifyOneRunPer2s(gapsOfNextRuns(4), "device screen")

            stack.pop(StackView.Immediate)
            verifyOneRunPer2s(gapsOfNextRuns(3), "home again")
        }
    }
}
