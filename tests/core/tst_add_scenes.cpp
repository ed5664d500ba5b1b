// Adding scene files from the computer to a device: FAT names, collisions and their choices,
// refused files, a device without a show card, and batches that do not fit or stop part way.
#include "core/content/directory_summary.h"
#include "core/files/json_file.h"
#include "core/support/failure.h"
#include "core/transfer/add_scenes.h"
#include "core/transfer/fat_names.h"
#include "shared/deep_nesting.h"
#include "shared/scene_fixtures.h"

#include <QDir>
#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

// Checks adding scenes as two steps on real files: planAdd() reads the sources and the device and
// tells of collisions, refusals and folders to create; addScenes() carries that plan out with the
// user's choice. Tests build a device tree and a separate computer tree, run both steps, then
// compare outcomes, reported names and the bytes on the device. The device must not change between
// the steps, or addScenes() throws. Name rules are tested directly, without a device.
QStringList sceneEntries(const TestTree &device)
{
    // Hidden entries and folders are included, so a temporary file left behind by a write would
    // show up in the comparisons.
    return QDir(device.path(QStringLiteral("animations")))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Source files in a folder of their own, each "<name>" holding paddedScene(<tag>).
QStringList writeSources(const TestTree &tree, const QList<QPair<QString, QByteArray>> &files)
{
    QStringList paths;
    for (qsizetype i = 0; i < files.size(); ++i) {
        // One folder per file, so a batch may hold two files of one name.
        const QString path = QStringLiteral("source%1/").arg(i) + files.at(i).first;
        tree.write(path, files.at(i).second);
        paths.append(tree.path(path));
    }
    return paths;
}

} // namespace

// Each test makes its own trees, so tests and rows share no state and can run in any order.
class AddScenesTest : public QObject
{
    Q_OBJECT

private slots:
    void fatNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        // 305 characters in, and a name out that still leaves room for the suffix of the temporary
        // file it is first written under: stem, ".json" and that suffix together make 255. Only
        // the stem is cut; the extension survives.
        const QString tooLong = QString(300, QLatin1Char('a')) + QStringLiteral(".json");
        const QString cut = QString(255 - json::temporarySuffixLength - 5, QLatin1Char('a'))
            + QStringLiteral(".json");
        // Characters FAT refuses and control characters become "_" one for one, and dots and
        // spaces at the end are dropped, which leaves nothing of "..." and so gives "scene".
        // Reserved device names are matched up to the first dot, whatever their case, and get "_"
        // there: "com1.scene.json" becomes "com1_.scene.json". "COM10" and "console" only begin
        // like reserved names and stay. Of the temporary-like names, only those with ".~gc"
        // change.
        const QList<std::pair<const char *, QString>> rows{
            {"fire.json", QStringLiteral("fire.json")},
            {"Grüße ☃.json", QStringLiteral("Grüße ☃.json")},
            {"what?.json", QStringLiteral("what_.json")},
            {"a<b>c:d\"e|f*g/h\\i.json", QStringLiteral("a_b_c_d_e_f_g_h_i.json")},
            {"tab\there\x01.json", QStringLiteral("tab_here_.json")},
            {"fire.json. .", QStringLiteral("fire.json")},
            {"CON.json", QStringLiteral("CON_.json")},
            {"nul", QStringLiteral("nul_")},
            {"com1.scene.json", QStringLiteral("com1_.scene.json")},
            {"LPT9.json", QStringLiteral("LPT9_.json")},
            {"COM10.json", QStringLiteral("COM10.json")},
            {"console.json", QStringLiteral("console.json")},
            {"...", QStringLiteral("scene")},
            // The sweep would take them for killed writes' temporaries.
            {"fire.json.~gc0000001.tmp", QStringLiteral("fire.json._gc0000001.tmp")},
            {"FIRE.JSON.~GC0000001.TMP", QStringLiteral("FIRE.JSON._GC0000001.TMP")},
            {"todo.1234567.tmp", QStringLiteral("todo.1234567.tmp")},
        };
        // The unsafe name doubles as the row's label in the test output.
        for (const auto &[name, safe] : rows)
            QTest::newRow(name) << QString::fromUtf8(name) << safe;
        QTest::newRow("too long") << tooLong << cut;
    }

    void fatNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(fatSafeFileName(name), safe);
        // A safe name must pass through unchanged; otherwise a name would depend on how often it
        // had been made safe.
        QCOMPARE(fatSafeFileName(safe), safe);
    }

    // The number goes before the first dot, not the last, so it becomes part of the identifier:
    // "fire.night.json" turns into "fire (3).night.json". With nothing before the dot, the space
    // before the number is dropped too.
    void numberedNames()
    {
        QCOMPARE(numberedFileName(QStringLiteral("fire.json"), 2), QStringLiteral("fire (2).json"));
        QCOMPARE(numberedFileName(QStringLiteral("fire.night.json"), 3),
                 QStringLiteral("fire (3).night.json"));
        QCOMPARE(numberedFileName(QStringLiteral("fire"), 12), QStringLiteral("fire (12)"));
        QCOMPARE(numberedFileName(QStringLiteral(".json"), 2), QStringLiteral("(2).json"));
        // The source name has 243 characters and " (2)" adds 4. Whatever exceeds the limit is
        // taken from the end of the stem, so the number and the extension stay whole.
        const QString longest =
            numberedFileName(QString(243 - 5, QLatin1Char('a')) + u".json"_s, 2);
        QCOMPARE(longest.size(), maxDeviceFileNameLength);
        QVERIFY(longest.endsWith(QLatin1String("a (2).json")));
    }

    // One file added to a device holding fire.json, clock.json, rain.json, rain.bak and a folder
    // snow.json, under each choice.
    void collisions_data()
    {
        QTest::addColumn<QString>("source");
        // An optional, so that "the user has not chosen" is a case of its own and differs from
        // Skip.
        QTest::addColumn<std::optional<CollisionChoice>>("choice");
        QTest::addColumn<AddOutcome>("outcome");
        QTest::addColumn<QString>("deviceName"); // holds the new bytes afterwards, when written
        QTest::addColumn<QStringList>("collidesWith");

        const auto replace = std::optional(CollisionChoice::Replace);
        const auto keep = std::optional(CollisionChoice::KeepBoth);
        const auto skip = std::optional(CollisionChoice::Skip);
        // Without a choice a colliding file ends as Unresolved and is not written; a file that
        // collides with nothing needs none.
        const std::optional<CollisionChoice> none;
        const QStringList fire{QStringLiteral("fire.json")};
        const QStringList clock{QStringLiteral("clock.json")};
        // In the order planAdd() is expected to report them, sorted by name.
        const QStringList rain{QStringLiteral("rain.bak"), QStringLiteral("rain.json")};
        const QStringList snow{QStringLiteral("snow.json")};

        QTest::newRow("no collision")
            << "new.json" << none << AddOutcome::Written << "new.json" << QStringList();
        // Two rules make a collision: the same file name when case is ignored, or the same
        // identifier, the part before the first dot. Replacing writes into the existing file, so
        // "Fire.json" lands in "fire.json" and the device keeps its spelling.
        QTest::newRow("FAT ignores case: replace")
            << "Fire.json" << replace << AddOutcome::Replaced << "fire.json" << fire;
        QTest::newRow("FAT ignores case: keep both")
            << "Fire.json" << keep << AddOutcome::Written << "Fire (2).json" << fire;
        QTest::newRow("FAT ignores case: skip")
            << "Fire.json" << skip << AddOutcome::Skipped << "Fire.json" << fire;
        QTest::newRow("no choice")
            << "fire.json" << none << AddOutcome::Unresolved << "fire.json" << fire;
        // "clock.night.json" and "clock.json" share the identifier "clock". Replace therefore puts
        // the new bytes into clock.json and adds no second file.
        QTest::newRow("same identifier: replace keeps the device's name")
            << "clock.night.json" << replace << AddOutcome::Replaced << "clock.json" << clock;
        QTest::newRow("same identifier: keep both changes the identifier")
            << "clock.night.json" << keep << AddOutcome::Written << "clock (2).night.json" << clock;
        // Both rain files share the identifier, but one also has the very same name, so it is
        // clear which is meant. In the next row neither name matches, and the file is left
        // unresolved.
        QTest::newRow("same name among two of one identifier: replace")
            << "rain.json" << replace << AddOutcome::Replaced << "rain.json" << rain;
        QTest::newRow("identifier of two files: nothing to replace")
            << "rain.x.json" << replace << AddOutcome::Unresolved << "rain.x.json" << rain;
        // A folder is not replaced by a file, so only keeping both under a numbered name gets this
        // one written.
        QTest::newRow("a folder of the name: nothing to replace")
            << "snow.json" << replace << AddOutcome::Unresolved << "snow.json" << snow;
        QTest::newRow("a folder of the name: keep both")
            << "snow.json" << keep << AddOutcome::Written << "snow (2).json" << snow;
        // The name is made safe first and compared afterwards: "fire?.json" becomes "fire_.json",
        // collides with the file of that name, and is then numbered.
        QTest::newRow("a name FAT refuses, colliding after the change")
            << "fire?.json" << keep << AddOutcome::Written << "fire_ (2).json"
            << QStringList{QStringLiteral("fire_.json")};
    }

    void collisions()
    {
        QFETCH(QString, source);
        QFETCH(std::optional<CollisionChoice>, choice);
        QFETCH(AddOutcome, outcome);
        QFETCH(QString, deviceName);
        QFETCH(QStringList, collidesWith);

        TestTree device;
        const QList<QPair<QString, QByteArray>> old{
            {QStringLiteral("fire.json"), paddedScene("old fire")},
            {QStringLiteral("fire_.json"), paddedScene("old fire_")},
            {QStringLiteral("clock.json"), paddedScene("old clock")},
            {QStringLiteral("rain.json"), paddedScene("old rain")},
            {QStringLiteral("rain.bak"), paddedScene("old rain bak")}};
        // Holds fire_.json besides the files named above, for the row whose name only collides
        // once it has been made safe.
        writeDevice(device, old);
        QVERIFY(QDir().mkpath(device.path(QStringLiteral("animations/snow.json"))));
        const QStringList entriesBefore = sceneEntries(device);
        TestTree computer;
        const QStringList sources = writeSources(computer, {{source, paddedScene("new")}});

        const AddPlan plan = planAdd(device.path(), sources);
        QCOMPARE(plan.items.size(), 1);
        QCOMPARE(plan.items.first().collidesWith, collidesWith);
        // One source file gives at most one question, even when it collides with two files.
        QCOMPARE(plan.collisions().size(), collidesWith.isEmpty() ? 0 : 1);

        const AddResult result = addScenes(plan, {choice, {}});
        QCOMPARE(result.files.size(), 1);
        const AddedFile &file = result.files.first();
        QCOMPARE(file.outcome, outcome);
        QCOMPARE(file.deviceName, deviceName);
        // With a single file, the batch is complete exactly when that file is done.
        QCOMPARE(result.complete(), file.done());

        // Only Written adds an entry; replacing, skipping and leaving unresolved must keep the
        // listing as it was. sort() is case-sensitive, as is QDir::Name here, so "Fire (2).json"
        // takes the same place in both lists.
        QStringList entriesAfter = entriesBefore;
        if (outcome == AddOutcome::Written) {
            entriesAfter.append(deviceName);
            entriesAfter.sort();
        }
        QCOMPARE(sceneEntries(device), entriesAfter);
        // Files that were not replaced must keep their old bytes, including those that collided.
        for (const auto &[name, bytes] : old) {
            const bool replaced = outcome == AddOutcome::Replaced && name == deviceName;
            QCOMPARE(device.read(u"animations/"_s + name), replaced ? paddedScene("new") : bytes);
        }
        if (outcome == AddOutcome::Written)
            QCOMPARE(device.read(u"animations/"_s + deviceName), paddedScene("new"));
    }

    // Files of one batch that collide among themselves are all kept, under free names that also
    // avoid what the device holds.
    void batchCollidingWithItself()
    {
        TestTree device;
        writeDevice(device, {{QStringLiteral("clock.json"), paddedScene("old clock")}});
        TestTree computer;
        const QStringList sources = writeSources(computer,
                                                 {{u"fire.json"_s, paddedScene("1")},
                                                  {u"fire.json"_s, paddedScene("2")},
                                                  {u"FIRE.json"_s, paddedScene("3")},
                                                  {u"fire.night.json"_s, paddedScene("4")},
                                                  {u"clock.json"_s, paddedScene("5")},
                                                  {u"clock.json"_s, paddedScene("6")}});

        const AddPlan plan = planAdd(device.path(), sources);
        // The second clock.json, at index 5, asks nothing of its own.
        QCOMPARE(plan.collisions(), QList<qsizetype>{4}); // only the device's clock.json asks
        QCOMPARE(plan.items.at(1).sameAsEarlier, u"fire.json"_s);
        const AddResult result = addScenes(plan, {CollisionChoice::KeepBoth, {}});
        QStringList names;
        for (const AddedFile &file : result.files) {
            QCOMPARE(file.outcome, AddOutcome::Written);
            names.append(file.deviceName);
        }
        // Names are compared ignoring case, identifiers with it. "FIRE (2).json" would be the same
        // file as "fire (2).json", so the third source gets 3. For "fire.night.json" the
        // identifier "fire (2)" is taken, but "fire (3)" differs from "FIRE (3)", so 3 is free
        // again. Both clock files count past the one on the device.
        QCOMPARE(names,
                 QStringList({u"fire.json"_s, u"fire (2).json"_s, u"FIRE (3).json"_s,
                              u"fire (3).night.json"_s, u"clock (2).json"_s, u"clock (3).json"_s}));
        // The sources hold "1" to "6" in order, so this also catches bytes written under another
        // file's name.
        for (qsizetype i = 0; i < names.size(); ++i)
            QCOMPARE(device.read(u"animations/"_s + names.at(i)),
                     paddedScene(QByteArray::number(i + 1)));
        QCOMPARE(device.read(u"animations/clock.json"_s), paddedScene("old clock"));
    }

    // A file the app could not read is refused with the reason, and nothing of it is written;
    // the rest of the batch goes on.
    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("content"); // "<none>" for no file, "<folder>" for a folder
        // The beginning of the reason only: after "it is not JSON: " comes detail this test does
        // not fix.
        QTest::addColumn<QString>("reason");
        QTest::newRow("not JSON") << QByteArray("hello") << u"it is not JSON: "_s;
        QTest::newRow("cut short") << QByteArray("{\"name\": \"Fire\", ") << u"it is not JSON: "_s;
        // The byte 0xff cannot occur in UTF-8.
        QTest::newRow("not UTF-8") << QByteArray("{\"name\": \"\xff\"}") << u"it is not JSON: "_s;
        QTest::newRow("an array") << QByteArray("[{\"name\": \"Fire\"}]")
                                  << u"it holds an array, not a JSON object"_s;
        QTest::newRow("a string") << QByteArray("\"fire\"")
                                  << u"it holds a string, not a JSON object"_s;
        QTest::newRow("too deep") << "{\"frames\": " + deeplyNested(300)
                + "}" << u"it is beyond what the app reads: nesting deeper than 256 levels"_s;
        // The pad alone has the largest size allowed; the 11 bytes of JSON around it put the file
        // over the limit.
        QTest::newRow("too large") << "{\"pad\": \"" + QByteArray(json::maxFileSize, 'x') + "\"}"
                                   << u"it is larger than 4.0 MB"_s;
        QTest::newRow("missing") << QByteArray("<none>") << u"it does not exist"_s;
        QTest::newRow("a folder") << QByteArray("<folder>") << u"it is a folder"_s;
    }

    void refusedFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        TestTree device;
        writeDevice(device, {});
        TestTree computer;
        QStringList sources = writeSources(computer, {{u"good.json"_s, paddedScene("good")}});
        const QString bad = computer.path(u"bad.json"_s);
        if (content == "<folder>")
            QVERIFY(QDir().mkpath(bad));
        else if (content != "<none>")
            computer.write(u"bad.json"_s, content);
        // The bad file goes first, so the good one can only be written if the batch goes on past a
        // refusal.
        sources.prepend(bad);

        const AddPlan plan = planAdd(device.path(), sources);
        QVERIFY(plan.items.first().refused());
        QVERIFY2(plan.items.first().refusal.startsWith(reason),
                 qPrintable(plan.items.first().refusal));
        // A refused item carries no content on to addScenes().
        QVERIFY(plan.items.first().bytes.isEmpty());
        const AddResult result = addScenes(plan, {});
        QCOMPARE(result.files.first().outcome, AddOutcome::Refused);
        QCOMPARE(describeAddedFile(result.files.first()),
                 u"bad.json cannot be added: "_s + plan.items.first().refusal);
        QCOMPARE(result.files.last().outcome, AddOutcome::Written);
        // One refused file is enough to make the result incomplete, although the rest was written.
        QVERIFY(!result.complete());
        QCOMPARE(sceneEntries(device), QStringList{u"good.json"_s});
    }

    // Without a show card the device gets the smallest one, and the scenes folder it names.
    void deviceWithoutShowcard()
    {
        TestTree device;
        TestTree computer;
        const QStringList sources = writeSources(computer, {{u"fire.json"_s, paddedScene("fire")}});
        const AddPlan plan = planAdd(device.path(), sources);
        // planAdd() only notes what is missing; the show card and the folder are made in
        // addScenes().
        QVERIFY(plan.createsShowcard);
        QVERIFY(plan.createsScenesDirectory);
        const AddResult result = addScenes(plan, {});
        QVERIFY(result.complete());
        QVERIFY(result.showcardCreated);
        QVERIFY(result.scenesDirectoryCreated);
        // Compared exactly: 43 bytes with no newline at the end, the figure the capacity test
        // counts on.
        QCOMPARE(device.read(u"showcard.json"_s),
                 QByteArray("{\n  \"scenes\": \"animations\",\n  \"order\": []\n}"));
        QCOMPARE(device.read(u"animations/fire.json"_s), paddedScene("fire"));
    }

    // A show card whose scenes folder is missing keeps its name for it, however deep; one that
    // leads off the drive takes nothing.
    void scenesFolderOfTheShowcard()
    {
        TestTree device;
        device.write(u"showcard.json"_s, sceneText("{'scenes': 'my/scenes', 'order': ['x']}"));
        TestTree computer;
        const QStringList sources = writeSources(computer, {{u"fire.json"_s, paddedScene("fire")}});
        const AddPlan plan = planAdd(device.path(), sources);
        QVERIFY(!plan.createsShowcard);
        QVERIFY(addScenes(plan, {}).complete());
        QCOMPARE(device.read(u"my/scenes/fire.json"_s), paddedScene("fire"));
        // Adding a scene leaves an existing show card alone, including its order, which does not
        // gain the new scene.
        QCOMPARE(device.read(u"showcard.json"_s),
                 sceneText("{'scenes': 'my/scenes', 'order': ['x']}"));

        // One path climbs out with "..", the other is absolute. Both must be refused while
        // planning, before anything is written.
        for (const char *scenes : {"../outside", "/tmp"}) {
            device.write(u"showcard.json"_s,
                         sceneText("{'scenes': '") + scenes + sceneText("', 'order': []}"));
            QVERIFY_THROWS_EXCEPTION(Failure, planAdd(device.path(), sources));
        }
        // A show card that is present but cannot be parsed is an error. It must not be taken for a
        // missing one, which would be replaced by a new card.
        device.write(u"showcard.json"_s, "{\"scenes\": ");
        QVERIFY_THROWS_EXCEPTION(Failure, planAdd(device.path(), sources));
    }

    // A batch beyond the capacity the app shows writes nothing at all, not even the show card.
    void capacityRefusalChangesNothing_data()
    {
        QTest::addColumn<bool>("showcard");
        QTest::newRow("device with a show card") << true;
        QTest::newRow("device without one") << false;
    }

    void capacityRefusalChangesNothing()
    {
        QFETCH(bool, showcard);
        TestTree device;
        if (showcard)
            writeDevice(device, {{u"fire.json"_s, paddedScene("old fire", 1000)}});
        // Leaves exactly 20000 bytes of deviceCapacityBytes free. With a show card, its own size
        // and the 1000 bytes of the old fire.json are already in use and are taken off the filler.
        const qint64 filler = deviceCapacityBytes - 20000
            - (showcard ? device.read(u"showcard.json"_s).size() + 1000 : 0);
        device.write(u"filler.bin"_s, QByteArray(filler, '\0'));
        TestTree computer;
        // 30000 bytes for 20000 free; replacing fire.json gives its 1000 back.
        const QStringList sources = writeSources(computer,
                                                 {{u"a.json"_s, paddedScene("a", 10000)},
                                                  {u"b.json"_s, paddedScene("b", 10000)},
                                                  {u"fire.json"_s, paddedScene("c", 10000)}});
        // Taken after the filler is in place, so the comparison at the end covers the whole
        // device.
        const auto before = treeSnapshot(device.path());

        const AddResult result =
            addScenes(planAdd(device.path(), sources), {CollisionChoice::Replace, {}});
        QVERIFY(result.noSpace);
        // With a show card: 3 x 10000 = 30000 needed, 20000 + 1000 = 21000 free. Without one there
        // is nothing to replace, so 20000 stay free, and the new card makes the need 30043.
        QVERIFY(!result.complete());
        // A new show card takes its 43 bytes.
        QCOMPARE(result.noSpace->capacity,
                 (showcard ? SpaceFigures{30000, 21000} : SpaceFigures{30043, 20000}));
        // A KB is 1024 bytes here: 30000 and 30043 both round to 29.3, 21000 to 20.5 and 20000 to
        // 19.5.
        QCOMPARE(notEnoughSpaceMessage(u"GLIMMERCUBE"_s, *result.noSpace),
                 showcard
                     ? u"Not enough space on GLIMMERCUBE: these files need 29.3 KB, 20.5 KB is "
                       u"free"_s
                     : u"Not enough space on GLIMMERCUBE: these files need 29.3 KB, 19.5 KB is "
                       u"free"_s);
        // The check covers the batch as a whole: files that would have fitted alone are not
        // written either.
        for (const AddedFile &file : result.files)
            QCOMPARE(file.outcome, AddOutcome::NotWritten);
        QCOMPARE(treeSnapshot(device.path()), before);
    }

    // A write that fails stops the batch: what was written stays whole, the rest is not written.
    void failedWriteStopsTheBatch()
    {
        TestTree device;
        writeDevice(device, {});
        TestTree computer;
        QList<QPair<QString, QByteArray>> files;
        for (int i = 0; i < 5; ++i)
            files.append(
                {QStringLiteral("scene%1.json").arg(i), paddedScene(QByteArray::number(i))});
        const AddPlan plan = planAdd(device.path(), writeSources(computer, files));
        int writes = 0;
        // The callback is run with a path ahead of each write, and throwing from it stands in for
        // a full disk. The third call belongs to scene2.json, as the device already has its show
        // card and needs no other write first.
        const AddResult result = addScenes(plan, {}, [&writes](const QString &path) {
            if (++writes == 3)
                throw Failure::fromSystem(u"Cannot write file '"_s + path
                                          + u"': No space left on device"_s);
        });
        QVERIFY(!result.complete());
        QVERIFY(result.failure.endsWith(QLatin1String("No space left on device")));
        // The file whose write failed is Failed; those after it were not tried and are NotWritten,
        // so a user can tell the two apart.
        const QList<AddOutcome> outcomes{AddOutcome::Written, AddOutcome::Written,
                                         AddOutcome::Failed, AddOutcome::NotWritten,
                                         AddOutcome::NotWritten};
        for (qsizetype i = 0; i < outcomes.size(); ++i)
            QCOMPARE(result.files.at(i).outcome, outcomes.at(i));
        // Nothing of scene2.json may remain, not even a temporary, which this listing would show.
        QCOMPARE(sceneEntries(device), QStringList({u"scene0.json"_s, u"scene1.json"_s}));
        QCOMPARE(device.read(u"animations/scene1.json"_s), paddedScene("1"));
    }

    // The user chooses while the device may change; a plan that no longer matches writes nothing.
    void deviceChangedSinceThePlan()
    {
        TestTree device;
        writeDevice(device, {});
        TestTree computer;
        const AddPlan plan =
            planAdd(device.path(), writeSources(computer, {{u"fire.json"_s, paddedScene("mine")}}));
        device.write(u"animations/fire.json"_s, paddedScene("theirs"));
        // No collision was known when the plan was made, so going on could overwrite a file the
        // user was never asked about. It throws instead of reporting an outcome per file.
        QVERIFY_THROWS_EXCEPTION(Failure, addScenes(plan, {}));
        QCOMPARE(device.read(u"animations/fire.json"_s), paddedScene("theirs"));
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(AddScenesTest)
#include "tst_add_scenes.moc"
