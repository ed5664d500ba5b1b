import QtQuick
import QtQuick.Controls
import QtTest
import GlimmerCube
import GlimmerCubeTest
import GlimmerCubeTestDevices

// The detail page's frame: gathering, the error panel with Retry, and leaving mid-walk.
Item {
    id: root
    width: 1000
    height: 800

    StackView {
        id: stack
        anchors.fill: parent
    }

    Component {
        id: homeComponent
        Item {}
    }

    Component {
        id: pageComponent
        DeviceDetailPage {}
    }

    SignalSpy {
        id: statusSpy
        signalName: "statusChanged"
    }

    TestCase {
        name: "DetailPage"
        when: windowShown

        function cleanup() {
            TestDevices.limitOpenFiles(false)
        }

        function init() {
            // A screen that is still moving takes no input.
            tryCompare(stack, "busy", false)
            stack.clear(StackView.Immediate)
            stack.push(homeComponent, {}, StackView.Immediate)
        }

        function openPage(path) {
            return stack.push(pageComponent, { devicePath: path, deviceName: "E: GLIMMERCUBE" },
                              StackView.Immediate)
        }

        function test_showsEditorForDevice() {
            const page = openPage(TestDevices.demoDevice())
            compare(findChild(page, "titleLabel").text, "E: GLIMMERCUBE")
            verify(findChild(page, "titleLabel").font.bold)
            tryCompare(page.controller, "status", DeviceDetailController.Shown)
            tryVerify(() => page.detailView !== null)
            const bar = findChild(page.detailView, "diskUsageBar")
            verify(bar.visible)
            verify(bar.capacityKnown)
            compare(findChild(page.detailView, "rootPath").text, page.devicePath)
        }

        function test_missingRootShowsEditorWithoutBar() {
            const page = openPage(TestDevices.emptyDirectory() + "/gone")
            tryCompare(page.controller, "status", DeviceDetailController.Shown)
            verify(!page.controller.hasUsedBytes)
            tryVerify(() => page.detailView !== null)
            const view = page.detailView
            verify(!findChild(view, "diskUsageBar").visible)
            // Both lists load empty: each area shows its note in place of its list.
            tryCompare(findChild(view, "noScenes"), "visible", true)
            tryCompare(findChild(view, "noAvailable"), "visible", true)
            verify(!view.orderBox.visible)
            verify(!view.availableArea.visible)
            // The areas are items of a layout, which sets their heights anew when it lays out the
            // next frame: until then they keep the spinner's height.
            verify(Frames.waitForFrame(view))
            compare(findChild(view, "orderArea").height, findChild(view, "noScenes").implicitHeight)
            compare(findChild(view, "availableArea").height,
                    findChild(view, "noAvailable").implicitHeight)
            // The page's scroll bar shows its thumb and track although the body fits the page.
            const scroller = findChild(page, "bodyScroller")
            verify(view.height < scroller.availableHeight)
            const bar = scroller.ScrollBar.vertical
            verify(bar.visible && bar.width > 0)
            tryCompare(bar.contentItem, "opacity", 1)
            tryCompare(bar.background, "opacity", 1)
            verify(bar.background.visible)
        }

        function test_failedWalkShowsErrorPanelAndRetries() {
            const device = TestDevices.deeplyNestedDevice()
            verify(TestDevices.limitOpenFiles(true))
            const page = openPage(device)
            tryCompare(page.controller, "status", DeviceDetailController.Failed)
            const panel = findChild(page, "errorPanel")
            verify(panel.visible)
            verify(page.detailView === null)
            const message = findChild(page, "errorMessage").text
            verify(message.length > 0)

            statusSpy.target = page.controller
            statusSpy.clear()
            mouseClick(findChild(page, "retryButton"))
            // Gathering again, then failed again.
            tryCompare(statusSpy, "count", 2)
            compare(page.controller.status, DeviceDetailController.Failed)
            verify(panel.visible)

            // Once the device can be walked, Retry shows the editor.
            verify(TestDevices.limitOpenFiles(false))
            mouseClick(findChild(page, "retryButton"))
            tryCompare(page.controller, "status", DeviceDetailController.Shown)
            tryVerify(() => page.detailView !== null)
        }

        function test_backDuringWalkLeavesNothingBehind() {
            failOnWarning(/.*/)
            const page = openPage(TestDevices.demoDevice())
            compare(page.controller.status, DeviceDetailController.Gathering)
            mouseClick(findChild(page, "backButton"))
            compare(stack.depth, 1)
            // The walk and the page's loads finish against nothing.
            verify(TestEnvironment.waitForWorkers())
            compare(stack.depth, 1)
        }
    }
}
