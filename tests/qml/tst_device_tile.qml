import QtQuick
import QtTest
import GlimmerCube
import GlimmerCubeTest

Item {
    id: root
    width: 600
    height: 500

    Component {
        id: tileComponent
        DeviceTile {
            width: 500
            size: 300
            device: ({ path: "E:", name: "E: GLIMMERCUBE" })
        }
    }

    TestCase {
        name: "DeviceTile"
        when: windowShown

        function makeTile(properties) {
            const tile = createTemporaryObject(tileComponent, root, properties || {})
            verify(tile)
            verify(Frames.waitForFrame(tile))
            return tile
        }

        function test_pictureIsClippedToRoundedCorners() {
            const tile = makeTile()
            const picture = findChild(tile, "tilePicture")
            compare(picture.status, RoundedImage.Ready)
            verify(!findChild(tile, "tileFallback").visible)

            const image = grabImage(tile)
            const origin = picture.mapToItem(tile, (picture.width - picture.paintedSize.width) / 2,
                                             (picture.height - picture.paintedSize.height) / 2)
            const left = Math.round(origin.x)
            const top = Math.round(origin.y)
            const middle = picture.mapToItem(tile, picture.width / 2, picture.height / 2)
            // Beside the picture the card shows through; in the picture's corner it does too,
            // while a little further in the picture's own backdrop is drawn.
            const card = image.pixel(left - 2, top + 1)
            verify(Qt.colorEqual(image.pixel(left + 1, top + 1), card))
            verify(!Qt.colorEqual(image.pixel(left + 14, top + 14), card))
            verify(!Qt.colorEqual(image.pixel(Math.round(middle.x), Math.round(middle.y)), card))
        }

        function test_missingPictureShowsUsbFallback() {
            const tile = makeTile({ pictureSource: "qrc:/static/no_such_picture.png" })
            const fallback = findChild(tile, "tileFallback")
            verify(fallback.visible)
            compare(fallback.width, findChild(tile, "tilePictureArea").width)
            const icon = findChild(tile, "tileFallbackIcon")
            compare(icon.text, "usb")
            compare(icon.font.pixelSize, 0.45 * 300)
            compare(findChild(tile, "tileName").text, "E: GLIMMERCUBE")
        }

        function test_cardGeometry() {
            const tile = makeTile()
            compare(tile.height, 316)
            const card = findChild(tile, "tileCard")
            compare(card.width, 300)
            compare(card.height, 300)
            compare(card.radius, 16)
            const cardInTile = card.mapToItem(tile, 0, 0)
            compare(cardInTile.x, 100)   // centred in a 500 wide row
            compare(cardInTile.y, 8)
            const area = findChild(tile, "tilePictureArea")
            const name = findChild(tile, "tileName")
            compare(area.mapToItem(card, 0, 0).x, 12)
            compare(area.width, 276)
            compare(name.mapToItem(card, 0, 0).y + name.height, 288)
            compare(name.mapToItem(card, 0, 0).y - (area.mapToItem(card, 0, 0).y + area.height), 10)
        }

        function test_nameShrinksToOneLine_data() {
            return [
                { tag: "drive root", name: "E: GLIMMERCUBE", shown: "E: GLIMMERCUBE", shrinks: false },
                { tag: "path keeps last part", name: "/media/someone/GLIMMERCUBE", shown: "GLIMMERCUBE", shrinks: false },
                { tag: "long name", name: "/mnt/An unusually long device name that cannot fit",
                  shown: "An unusually long device name that cannot fit", shrinks: true }
            ]
        }

        function test_nameShrinksToOneLine(data) {
            const tile = makeTile({ device: { path: data.name, name: data.name } })
            const name = findChild(tile, "tileName")
            compare(name.text, data.shown)
            compare(name.lineCount, 1)
            verify(name.contentWidth <= name.width + 0.5)
            if (data.shrinks)
                verify(name.fontInfo.pixelSize < 18)
            else
                compare(name.fontInfo.pixelSize, 18)
        }

        function test_shrunkNameGivesItsHeightToThePicture() {
            const shortTile = makeTile()
            const longTile = makeTile({ device: { path: "/mnt/x", name: "/mnt/An unusually long device name that cannot fit" } })
            const shortName = findChild(shortTile, "tileName")
            const longName = findChild(longTile, "tileName")
            verify(longName.fontInfo.pixelSize < 18)
            verify(longName.height < shortName.height)
            verify(longName.contentHeight <= longName.height)
            // Picture, gap and name fill the card's inner height in both.
            for (const tile of [shortTile, longTile]) {
                const area = findChild(tile, "tilePictureArea")
                const name = findChild(tile, "tileName")
                compare(area.height + 10 + name.height, 276)
            }
            compare(findChild(longTile, "tilePictureArea").height - findChild(shortTile, "tilePictureArea").height,
                    shortName.height - longName.height)
        }

        function test_ejectControl() {
            const plain = makeTile()
            verify(!findChild(plain, "tileEjectButton").visible)

            const tile = makeTile({ ejectable: true })
            const button = findChild(tile, "tileEjectButton")
            verify(button.visible)
            compare(button.Accessible.name, "Eject")
            const taps = createTemporaryObject(signalSpyComponent, root, { target: tile })
            const ejects = createTemporaryObject(signalSpyComponent, root, { target: tile, signalName: "ejectRequested" })
            mouseClick(button)
            compare(ejects.count, 1)
            compare(taps.count, 0) // the card underneath does not open the device

            tile.ejecting = true
            verify(!button.enabled)
            mouseClick(button)
            compare(ejects.count, 1)
        }

        function test_clickAnywhereOnCardTapsOnce_data() {
            return [
                { tag: "picture", x: 250, y: 120, taps: 1 },
                { tag: "name", x: 250, y: 285, taps: 1 },
                { tag: "margin above card", x: 250, y: 3, taps: 1 },
                { tag: "beside the card", x: 40, y: 150, taps: 0 }
            ]
        }

        function test_clickAnywhereOnCardTapsOnce(data) {
            const tile = makeTile()
            const spy = createTemporaryObject(signalSpyComponent, root, { target: tile })
            mouseClick(tile, data.x, data.y)
            compare(spy.count, data.taps)
        }
    }

    Component {
        id: signalSpyComponent
        SignalSpy { signalName: "tap" }
    }
}
