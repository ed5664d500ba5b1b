/*
 * Runs the lookups behind the scene lists against small devices written to disk, and checks the
 * labels, pencils, drop names and edit texts that come back. A case writes a device tree, builds a
 * packaged set, opens a `DeviceScenes` scan on the tree's path and hands scan and set to a lookup,
 * so the files have to be in place before the scan is made. The lookups start from a display name,
 * from a file in the order or from an available file. The table cases share one fixture whose
 * names and texts collide, but each case builds its own trees, so no files carry over between
 * cases.
 */
#include "shared/scene_fixtures.h"

#include "core/content/device_scenes.h"
#include "core/content/scene_listing.h"
#include "core/scenes/row_extras.h"

#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;

namespace {

// A device and a packaged set whose names and texts cross each other, so that every search and
// every first-match and skip rule is exercised by some row.
struct CrossedFixture
{
    CrossedFixture();

    TestTree device;
    TestTree packagedTree;
    // Declared after `packagedTree`, so it is destroyed first: members go in reverse order, and
    // this hold on the set is dropped before the tree it was built from.
    std::shared_ptr<const PackagedScenes> packaged;
};

CrossedFixture::CrossedFixture()
{
    // Three files are named Twin, but only twin.json has a usable text: the frames of shaped.json
    // are a string and the text of numtext.json is a number. The order lists hello twice and has
    // an entry, gone, without a file; fire.bak is not listed by its own name. broken.json is given
    // as raw bytes because it lacks its closing brace.
    writeDevice(
        device,
        {
            {QStringLiteral("hello.json"),
             sceneText("{'name': 'Hello', 'frames': [[['text', 'Hi from the device']]]}")},
            {QStringLiteral("ticker.json"),
             sceneText("{'name': 'Ticker', 'frames': [[['fill']]]}")},
            {QStringLiteral("clock.json"),
             sceneText("{'name': ' Big Clock ', 'frames': [[['text', '12:00']], [['fill']]]}")},
            {QStringLiteral("fire.json"), sceneText("{'frames': [[['fill', '#f00']]]}")},
            {QStringLiteral("fire.bak"),
             sceneText("{'name': 'Fire backup', 'frames': [[['text', 'Tick tock']]]}")},
            {QStringLiteral("shaped.json"), sceneText("{'name': 'Twin', 'frames': 'text'}")},
            {QStringLiteral("twin.json"),
             sceneText("{'name': 'Twin', 'frames': [[['text', 'Twin text']]]}")},
            {QStringLiteral("numtext.json"),
             sceneText("{'name': 'Twin', 'frames': [[['text', 4]]]}")},
            {QStringLiteral("nulltext.json"),
             sceneText("{'name': 'Quiet', 'frames': [[['text', null]]]}")},
            {QStringLiteral("numname.json"),
             sceneText("{'name': 9, 'frames': [[['text', 'Hidden']]]}")},
            {QStringLiteral("empty.json"), sceneText("{'name': '', 'frames': [[['text', '']]]}")},
            {QStringLiteral("broken.json"), QByteArray("{\"name\": \"Broken\"")},
            {QStringLiteral("notes.txt"), QByteArray("Hello")},
        },
        sceneText(
            "{'scenes': 'animations', 'order': ['hello', 'ticker', 'clock', 'fire', 'shaped', "
            "'twin', "
            "'numtext', 'nulltext', 'numname', 'empty', 'broken', 'notes.txt', 'gone', 'hello']}"));
    // Set against the device's copies: hello.json has another text, ticker.json is a text
    // animation only here, and welcome.json exists only here. Two files are named Quiet, and only
    // dup2.json has a text. A change to one scene can move several tables: 'Tick tock' is the text
    // of ticker.json here and of fire.bak on the device.
    packaged = packagedSet(
        packagedTree,
        {
            {QStringLiteral("hello.json"),
             sceneText("{'name': 'Hello', 'frames': [[['text', 'Hello world']]]}")},
            {QStringLiteral("ticker.json"),
             sceneText("{'name': 'Ticker', 'frames': [[['text', 'Tick tock']], [['x']]]}")},
            {QStringLiteral("clock.json"), sceneText("{'name': 'Clock', 'frames': [[['text']]]}")},
            {QStringLiteral("dup1.json"), sceneText("{'name': 'Quiet', 'frames': [[['fill']]]}")},
            {QStringLiteral("dup2.json"),
             sceneText("{'name': 'Quiet', 'frames': [[['text', 'Shh']]]}")},
            {QStringLiteral("fire.json"), sceneText("{'name': '   ', 'frames': [[['fill']]]}")},
            {QStringLiteral("welcome.json"),
             sceneText("{'name': 'Welcome', 'frames': [[['text', null]]]}")},
        });
}

} // namespace

// Qt Test runs the private slots as cases and calls a slot's `_data` partner first to fill its
// table. `Q_OBJECT` in a .cpp file needs the include of the .moc file at the end, or the class
// does not link.
class RowExtrasTest : public QObject
{
    Q_OBJECT

private slots:
    // What a row known only by its name shows. The device's copy decides before the packaged one:
    // Ticker is a fill on the device, so it has no pencil although the packaged ticker.json has a
    // text. The name may also be a scene's text, as 'Shh' is for dup2.json, and then it is its own
    // label. A name that matches nothing comes back as the label, without a pencil.
    void orderRows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("label");
        QTest::newRow("device text wins the label") << "Hello" << true << "Hi from the device";
        QTest::newRow("packaged text of another scene") << "Tick tock" << true << "Tick tock";
        QTest::newRow("non-text device copy of a packaged name") << "Ticker" << false << "Ticker";
        QTest::newRow("misshapen twin skipped, later decides") << "Twin" << true << "Twin text";
        // nulltext.json on the device is the match. Its null text leaves the name as the label,
        // and the 'Shh' of a packaged Quiet is not borrowed.
        QTest::newRow("null device text: editable, labelled by name") << "Quiet" << true << "Quiet";
        QTest::newRow("identifier only") << "fire" << false << "fire";
        QTest::newRow("untrimmed name") << " Big Clock " << true << "12:00";
        // empty.json has an empty name and an empty text. The pencil tells this match from a miss,
        // since the label is empty either way.
        QTest::newRow("empty name") << "" << true << "";
        QTest::newRow("text of a packaged scene") << "Hello world" << true << "Hello world";
        QTest::newRow("device text under a non-string name") << "Hidden" << true << "Hidden";
        QTest::newRow("device text of a named scene") << "Twin text" << true << "Twin text";
        QTest::newRow("packaged text behind a first non-text twin") << "Shh" << true << "Shh";
        // Neither side holds this exact name: the device has it with a blank at each end, and the
        // packaged clock.json is just 'Clock'.
        QTest::newRow("names match untrimmed only") << "Big Clock" << false << "Big Clock";
        QTest::newRow("packaged name with a null text") << "Welcome" << true << "Welcome";
        // The bytes of broken.json contain this name but do not parse, so the row is treated like
        // a name found nowhere.
        QTest::newRow("unreadable file's name") << "Broken" << false << "Broken";
        QTest::newRow("identifier of an unreadable file") << "broken" << false << "broken";
        QTest::newRow("no scene at all") << "Nobody" << false << "Nobody";
    }

    void orderRows()
    {
        QFETCH(QString, name);
        QFETCH(bool, editable);
        QFETCH(QString, label);
        // The scan is given only a path, so the fixture has to outlive it. Being declared first,
        // it is destroyed last.
        const CrossedFixture fixture;
        DeviceScenes scan(fixture.device.path());
        // A row is expected even for a name that matches nothing; `front()` on an empty vector
        // would be undefined.
        const std::vector<OrderRowExtras> rows = orderRowExtras({name}, scan, *fixture.packaged);
        QCOMPARE(rows.front().editable, editable);
        QCOMPARE(rows.front().label, label);
    }

    // A row tied to a file shows that file's own text; a file that cannot answer for itself
    // falls back to the search by its display name.
    void orderFileRows_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("label");
        QTest::newRow("own text") << "hello.json"
                                  << "Hello" << true << "Hi from the device";
        QTest::newRow("untrimmed name, own text") << "clock.json"
                                                  << " Big Clock " << true << "12:00";
        // Another file of the name has a text, but a rewrite of this one could not store any.
        QTest::newRow("misshapen frames: no pencil, label by name")
            << "shaped.json"
            << "Twin" << false << "Twin text";
        // The number 4 is no text, so this file gives no pencil. The label then comes from a
        // search for Twin, which reaches the text of twin.json.
        QTest::newRow("misshapen text: no pencil, label by name") << "numtext.json"
                                                                  << "Twin" << false << "Twin text";
        QTest::newRow("null text: its name") << "nulltext.json"
                                             << "Quiet" << true << "Quiet";
        QTest::newRow("nameless, no text") << "fire.json"
                                           << "fire" << false << "fire";
        QTest::newRow("second file of an entry") << "fire.bak"
                                                 << "Fire backup" << true << "Tick tock";
        // The name is the number 9, so the identifier numname is displayed instead. The text is
        // still the file's own and keeps the pencil.
        QTest::newRow("non-string name, own text") << "numname.json"
                                                   << "numname" << true << "Hidden";
        QTest::newRow("unreadable") << "broken.json"
                                    << "broken" << false << "broken";
    }

    void orderFileRows()
    {
        QFETCH(QString, file);
        const CrossedFixture fixture;
        DeviceScenes scan(fixture.device.path());
        const QHash<QString, OrderFileExtras> rows =
            orderFileExtras({file}, scan, *fixture.packaged);
        // `value()` gives a default-constructed entry for a missing key instead of failing, so the
        // size is compared first. `QTEST` then compares with the table column of the given name.
        QCOMPARE(rows.size(), 1);
        QTEST(rows.value(file).displayName, "displayName");
        QTEST(rows.value(file).editable, "editable");
        QTEST(rows.value(file).label, "label");
    }

    // A search by the name Fire could give only one answer for both files. Starting from the file
    // keeps them apart: fire.json is labelled Red and fire_blue.json Blue.
    void sameNameFilesShowTheirOwnText()
    {
        TestTree device;
        writeDevice(device,
                    {{QStringLiteral("fire.json"),
                      sceneText("{'name': 'Fire', 'frames': [[['text', 'Red']]]}")},
                     {QStringLiteral("fire_blue.json"),
                      sceneText("{'name': 'Fire', 'frames': [[['text', 'Blue']]]}")}});
        DeviceScenes scan(device.path());
        TestTree nothingPackaged;
        const auto packaged = packagedSet(nothingPackaged, {});
        const auto rows = orderFileExtras(scan.files(), scan, *packaged);
        QCOMPARE(rows.value(QStringLiteral("fire.json")).label, QStringLiteral("Red"));
        QCOMPARE(rows.value(QStringLiteral("fire_blue.json")).label, QStringLiteral("Blue"));
    }

    // Two files of one name, the first in listing order a text animation: each row's pencil is
    // its own file's, since that is the file the pencil writes.
    void aPencilIsDecidedByTheFileItWrites()
    {
        TestTree device;
        writeDevice(device, {});
        // The file names do not tell the contents: whichever file is listed first gets the text.
        // If that is bfill.json, then `order[0]` is bfill.json and holds 'Typed here', while
        // btext.json gets the fill.
        const QStringList order =
            listingOrderOf(device, QStringLiteral("animations"),
                           {QStringLiteral("btext.json"), QStringLiteral("bfill.json")});
        device.write(QStringLiteral("animations/") + order[0],
                     sceneText("{'name': 'Dup', 'frames': [[['text', 'Typed here']]]}"));
        device.write(QStringLiteral("animations/") + order[1],
                     sceneText("{'name': 'Dup', 'frames': [[['fill', '#f00']]]}"));
        TestTree nothingPackaged;
        const auto packaged = packagedSet(nothingPackaged, {});
        DeviceScenes scan(device.path());
        const auto rows = orderFileExtras(scan.files(), scan, *packaged);
        QVERIFY(rows.value(order[0]).editable);
        QVERIFY(!rows.value(order[1]).editable);
        // These rows come in the order of the files passed in, so index 0 is the text animation
        // and index 1 the fill.
        const auto available = availableRowExtras(order, scan, *packaged);
        QVERIFY(available[0].textAnimation);
        QVERIFY(!available[1].textAnimation);
    }

    // `sceneName` follows the device's file and `dropName` the packaged one. For welcome.json,
    // which the device lacks, they are the identifier 'welcome' and the packaged name 'Welcome'.
    // `dropLabel` is the label of the dropped name: Hello, Ticker, fire and Welcome have the same
    // labels in the table of `orderRows`. Where the device has no text to edit, `text` and
    // `editText` repeat `sceneName`.
    void availableRows_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sceneName");
        QTest::addColumn<bool>("textAnimation");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dropName");
        QTest::addColumn<QString>("editText");
        QTest::addColumn<QString>("dropLabel");
        // The edit writes the device's file: it, not the packaged copy, decides the mark and
        // the text the edit starts from.
        QTest::newRow("text animation shows and edits the device's text")
            << "hello.json"
            << "Hello" << true << "Hi from the device"
            << "Hello"
            << "Hi from the device"
            << "Hi from the device";
        QTest::newRow("packaged copy a text animation, the device's not")
            << "ticker.json"
            << "Ticker" << false << "Ticker"
            << "Ticker"
            << "Ticker"
            << "Ticker";
        // The packaged set has no fire.bak, and the device's name 'Fire backup' does not stand in
        // for it, so the drop is named and labelled by the file name.
        QTest::newRow("text animation on the device only") << "fire.bak"
                                                           << "Fire backup" << true << "Tick tock"
                                                           << "fire.bak"
                                                           << "Tick tock"
                                                           << "fire.bak";
        // The packaged name is three blanks, which counts as no name, so the drop falls back to
        // the identifier as well.
        QTest::newRow("nameless on the device, blank name packaged") << "fire.json"
                                                                     << "fire" << false << "fire"
                                                                     << "fire"
                                                                     << "fire"
                                                                     << "fire";
        QTest::newRow("file on neither side") << "gone.json"
                                              << "gone" << false << "gone"
                                              << "gone"
                                              << "gone"
                                              << "gone";
        QTest::newRow("packaged only: nothing on the device to edit")
            << "welcome.json"
            << "welcome" << false << "welcome"
            << "Welcome"
            << "welcome"
            << "Welcome";
    }

    void availableRows()
    {
        QFETCH(QString, file);
        const CrossedFixture fixture;
        DeviceScenes scan(fixture.device.path());
        const AvailableRowExtras row = availableRowExtras({file}, scan, *fixture.packaged).front();
        QCOMPARE(row.file, file);
        QTEST(row.sceneName, "sceneName");
        QTEST(row.textAnimation, "textAnimation");
        QTEST(row.text, "text");
        QTEST(row.dropName, "dropName");
        QTEST(row.editText, "editText");
        QTEST(row.dropLabel, "dropLabel");
    }

    // `empty` holds no files, so only the packaged set can answer. Hello keeps its pencil because
    // the packaged hello.json has a text, yet its label is the name and not 'Hello world'. Twin
    // exists only in the fixture's device tree, which is not scanned here, so it is a miss.
    void deviceWithoutScenesStillAnswersFromThePackagedSet()
    {
        TestTree empty;
        const CrossedFixture fixture;
        const auto &packaged = fixture.packaged;
        DeviceScenes scan(empty.path());
        const std::vector<OrderRowExtras> rows =
            orderRowExtras({QStringLiteral("Hello"), QStringLiteral("Twin")}, scan, *packaged);
        QCOMPARE(rows[0], (OrderRowExtras{true, QStringLiteral("Hello")}));
        QCOMPARE(rows[1], (OrderRowExtras{false, QStringLiteral("Twin")}));
        const std::vector<AvailableRowExtras> available =
            availableRowExtras({QStringLiteral("hello.json")}, scan, *packaged);
        // The device has no hello.json, so the scene name and both texts are the identifier; only
        // the drop name has the packaged spelling.
        QCOMPARE(available[0].sceneName, QStringLiteral("hello"));
        QCOMPARE(available[0].text, QStringLiteral("hello"));
        QCOMPARE(available[0].dropName, QStringLiteral("Hello"));
        QCOMPARE(available[0].editText, QStringLiteral("hello"));
    }

    void oneScanReadsEachFileOnce_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("orderRows");
        QTest::newRow("few rows") << 30 << 5;
        // With a read for each row, 1000 rows would go far beyond the bound of 31 reads; with 5
        // rows such a fault could stay hidden.
        QTest::newRow("rows far beyond the files") << 30 << 1000;
    }

    void oneScanReadsEachFileOnce()
    {
        QFETCH(int, files);
        QFETCH(int, orderRows);
        TestTree deviceTree;
        TestTree packagedTree;
        QList<QPair<QString, QByteArray>> scenes;
        QStringList order;
        // Two places are kept for broken.json and notes.txt, so 30 files mean scene0 to scene27.
        // Odd numbers are text animations and even ones fills. `replace` fills in every %1, so
        // scene3.json is named 'Scene 3' and has the text 'Text 3'.
        for (int i = 0; i < files - 2; ++i) {
            const QString id = QStringLiteral("scene%1").arg(i);
            const QByteArray content = i % 2
                ? sceneText("{'name': 'Scene %1', 'frames': [[['text', 'Text %1']]]}")
                : sceneText("{'name': 'Scene %1', 'frames': [[['fill']]]}");
            scenes.append({id + QStringLiteral(".json"),
                           QByteArray(content).replace("%1", QByteArray::number(i))});
        }
        scenes.append({QStringLiteral("broken.json"), QByteArray("{")});
        scenes.append({QStringLiteral("notes.txt"), QByteArray("notes")});
        // Rows 6, 13, 20 and so on name no file. The others walk through the 28 scenes and begin
        // again with scene0 at row 28, so 1000 rows name the same scenes many times over.
        for (int row = 0; row < orderRows; ++row)
            order.append(row % 7 == 6 ? QStringLiteral("missing")
                                      : QStringLiteral("scene%1").arg(row % (files - 2)));
        Json card = Json::object();
        card["scenes"] = "animations";
        card["order"] = Json::array();
        for (const QString &entry : order)
            card["order"].push_back(entry.toStdString());
        writeDevice(deviceTree, scenes, json::writtenForm(card));
        const auto packaged =
            packagedSet(packagedTree,
                        {
                            {QStringLiteral("scene1.json"),
                             sceneText("{'name': 'Scene 1', 'frames': [[['text', 'Packaged']]]}")},
                        });
        // The packaged set is read once per run of the program; warm it so only device reads count.
        for (const QString &fileName : packaged->fileNames())
            packaged->scene(fileName);

        // Taken before the scan is made, so reads done while constructing it count too. Only the
        // difference matters, as the counter may already have risen.
        const quint64 before = json::filesRead();
        DeviceScenes scan(deviceTree.path());
        const DeviceRows loaded = loadDeviceRows(scan, *packaged);
        const quint64 reads = json::filesRead() - before;

        // `QVERIFY` leaves the test when it fails, so `ordered` is dereferenced below only if it
        // is there. The order keeps repeated and missing entries, one for each row written, while
        // the other two results have one item for each device file, the unreadable ones included.
        QVERIFY(loaded.ordered && loaded.available);
        QCOMPARE(loaded.ordered->order.size(), qsizetype(orderRows));
        QCOMPARE(loaded.orderFiles.size(), qsizetype(files));
        QCOMPARE(qsizetype(loaded.availableRows.size()), qsizetype(files));
        // One read for each device file and one more for the show card: 31 for 30 files. As an
        // upper bound it also passes with fewer.
        QVERIFY2(reads <= quint64(files + 1), qPrintable(QStringLiteral("%1 reads").arg(reads)));
        // Row 1 names scene1, whose text is 'Text 1' on the device and 'Packaged' in the packaged
        // set, so this also checks that the device's text wins.
        QCOMPARE(loaded.orderFiles.value(loaded.ordered->order.at(1).files.value(0)).label,
                 QStringLiteral("Text 1"));
    }
};

QTEST_GUILESS_MAIN(RowExtrasTest)
#include "tst_row_extras.moc"
