// A damaged show card explained and rebuilt: what the diagnosis says, what the rebuild recovers
// from the damaged text, and that nothing but the kept copy is written before the new show card.
#include "core/content/showcard.h"
#include "core/content/showcard_repair.h"
#include "core/support/failure.h"
#include "shared/scene_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>
#include <optional>

#include <sys/stat.h>

using namespace glimmercube;
using namespace glimmercube::testing;

namespace {

// A device whose "animations" holds three scenes and a note, and whose "shows" holds one scene.
void writeScenes(const TestTree &device, bool animations = true)
{
    // Passing false leaves out "animations", the folder a rebuild falls back on when the damaged
    // text names none it can use, so that the case of no known folder can be set up.
    if (animations) {
        for (const char *name : {"hello.json", "ticker.json", "clock.json"})
            device.write(QStringLiteral("animations/") + QString::fromUtf8(name),
                         sceneText("{'frames': []}"));
        // The rebuilt orders expected below do not list this file, which shows that only scene
        // files become entries.
        device.write(QStringLiteral("animations/notes.txt"), "not a scene");
    }
    device.write(QStringLiteral("shows/party.json"), sceneText("{'name': 'Party'}"));
}

// Blank space drops out, so two values compare equal however their text was laid out. The order of
// members still counts: the expected strings below put "scenes" before "order".
QString compact(const Json &value)
{
    return json::compactForm(value);
}

// Returns the description of a Failure, or nothing when the operation returns normally. Other
// exceptions pass through and are not mistaken for the expected refusal.
std::optional<QString> failureOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const Failure &failure) {
        return failure.description();
    }
    return std::nullopt;
}

// A show card of 200 entries whose last one is cut short.
QByteArray longOrderCutShort()
{
    QByteArray text = R"({"scenes": "animations", "order": [)";
    for (int entry = 1; entry <= 200; ++entry)
        text += "\"scene" + QByteArray::number(entry) + "\", ";
    // The text ends in `"scene200", `, and dropping its last four bytes leaves `"scene20`. That is
    // an unfinished string which looks like the name of entry 20, so a reader that kept it would
    // add a wrong entry rather than none.
    text.chop(4);
    return text;
}

QByteArray longOrderRebuilt()
{
    Json entries = Json::array();
    // Stops at 199, because the entry that was cut short must not be in the rebuilt order.
    for (int entry = 1; entry < 200; ++entry)
        entries.push_back("scene" + std::to_string(entry));
    return json::compactForm({{"scenes", "animations"}, {"order", entries}}).toUtf8();
}

} // namespace

// Each test builds its own device in a temporary tree and damages the show card there. Where a
// test must show that nothing was written, it takes filesBelow() before the call and compares the
// whole map afterwards, so a stray file fails it just as a changed one does.
class ShowcardRepairTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the damaged bytes, the exact reason, the show card expected from the rebuild
    // and where its folder and its order came from. The rebuilt text is parsed before it is
    // compared, so its spacing is free. For a text cut short, the column is the one just after the
    // last byte.
    void rebuildsADamagedShowcard_data()
    {
        QTest::addColumn<QByteArray>("showcard");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QByteArray>("rebuilt");
        QTest::addColumn<ScenesSource>("scenesFrom");
        QTest::addColumn<OrderSource>("orderFrom");
        const ScenesSource named = ScenesSource::DamagedText;
        const ScenesSource animations = ScenesSource::Animations;
        const OrderSource read = OrderSource::DamagedText;
        const OrderSource files = OrderSource::SceneFiles;
        // What a rebuild gives when the text yields neither folder nor order: the scene files of
        // "animations" by name, without their extension. They are sorted, since writeScenes()
        // creates them as hello, ticker, clock.
        const QByteArray everyScene =
            R"({"scenes": "animations", "order": ["clock", "hello", "ticker"]})";

        // The text has 52 characters on its one line, so the end is reported at column 53. Both
        // entries are closed strings and are kept although the list itself is not closed.
        QTest::newRow("cut short in the order")
            << QByteArray(R"({"scenes": "animations", "order": ["hello", "ticker")")
            << "it is cut short at line 1, column 53"
            << QByteArray(R"({"scenes": "animations", "order": ["hello", "ticker"]})") << named
            << read;
        // The open string `"hel` is dropped rather than kept as an entry "hel" or completed to
        // "hello".
        QTest::newRow("cut short inside an entry")
            << QByteArray("{\"scenes\": \"shows\", \"order\": [\"party\", \"hel")
            << "it is cut short at line 1, column 44"
            << QByteArray(R"({"scenes": "shows", "order": ["party"]})") << named << read;
        // Line and column both count from 1, and the column starts again after a line break: the
        // third line has nine characters, hence column 10. With no list begun, the order comes
        // from the files of the folder that was named.
        QTest::newRow("cut short after the order's name, on line 3")
            << QByteArray("{\n  \"scenes\": \"shows\",\n  \"order\"")
            << "it is cut short at line 3, column 10"
            << QByteArray(R"({"scenes": "shows", "order": ["party"]})") << named << files;
        // A list cut off before its first entry counts as no order at all, so the files fill it
        // instead of leaving it empty.
        QTest::newRow("an empty order cut short")
            << QByteArray(R"({"scenes": "shows", "order": [)")
            << "it is cut short at line 1, column 31"
            << QByteArray(R"({"scenes": "shows", "order": ["party"]})") << named << files;
        // Half a folder name is not used, not even to look for a folder that begins with it: "sho"
        // leads to "animations", not to "shows". The order was read whole before it and stays.
        QTest::newRow("cut short in the scenes name")
            << QByteArray("{\"order\": [\"clock\"], \"scenes\": \"sho")
            << "it is cut short at line 1, column 36"
            << QByteArray(R"({"scenes": "animations", "order": ["clock"]})") << animations << read;
        // Entries that are not strings are kept as they stand, so that a rebuild loses nothing it
        // could read. The nested list was never closed and goes as a whole, its finished "x"
        // included.
        QTest::newRow("scalars as read, a nested entry cut short")
            << QByteArray(R"({"order": ["hello", 3, null, ["x",)")
            << "it is cut short at line 1, column 35"
            << QByteArray(R"({"scenes": "animations", "order": ["hello", 3, null]})") << animations
            << read;
        // "brightness" is kept and "timer" is dropped, because its value was still open at the
        // end. The rebuilt card puts "scenes" and "order" first and the other members after them,
        // whatever their order in the damaged text.
        QTest::newRow("members read whole are kept")
            << QByteArray(R"({"brightness": 80, "scenes": "animations", "order": ["hello"], )"
                          R"("timer": {"on": [1,)")
            << "it is cut short at line 1, column 83"
            << QByteArray(R"({"scenes": "animations", "order": ["hello"], "brightness": 80})")
            << named << read;
        // The text is one line of ASCII, so its size in bytes plus one is the column after its
        // end.
        QTest::newRow("200 entries, the last cut short")
            << longOrderCutShort()
            << QStringLiteral("it is cut short at line 1, column %1")
                   .arg(longOrderCutShort().size() + 1)
            << longOrderRebuilt() << named << read;
        // The name is complete but climbs out of the device, so it is treated like a missing one.
        // Refusing the folder does not cost the order, which is still taken from the text.
        QTest::newRow("a scenes name that leads off the device")
            << QByteArray(R"({"scenes": "../shows", "order": ["clock")")
            << "it is cut short at line 1, column 41"
            << QByteArray(R"({"scenes": "animations", "order": ["clock"]})") << animations << read;
        // The byte E9 would have to begin a longer UTF-8 sequence, but the letter s follows it.
        // Reading ends there, so "clock" is not recovered although it is well formed, and neither
        // is the entry that holds the byte.
        QTest::newRow("invalid UTF-8")
            << QByteArray("{\"order\": [\"hello\", \"t\xe9st\", \"clock\"]}")
            << "it is not UTF-8 text (an invalid byte at line 1, column 23)"
            << QByteArray(R"({"scenes": "animations", "order": ["hello"]})") << animations << read;
        // The three bytes of the mark are not counted: the garbage after them is reported at
        // column 1, where an editor would show it.
        QTest::newRow("a byte-order mark before garbage")
            << QByteArray("\xEF\xBB\xBFgarbage")
            << "it is not valid JSON (unexpected 'garbage' at line 1, column 1)" << everyScene
            << animations << files;
        // Recovery goes no further than the point of the error. "hello" is a whole string, yet it
        // is the unexpected token itself and is left out.
        QTest::newRow("a comma missing")
            << QByteArray(R"({"scenes": "shows", "order": ["party" "hello"]})")
            << R"(it is not valid JSON (unexpected '"hello"' at line 1, column 39))"
            << QByteArray(R"({"scenes": "shows", "order": ["party"]})") << named << read;
        QTest::newRow("an empty file")
            << QByteArray() << "the file is empty" << everyScene << animations << files;
        QTest::newRow("blank space")
            << QByteArray(" \r\n") << "the file holds nothing but blank space" << everyScene
            << animations << files;
        // The entries of a bare list are not taken for an order: the result has the three scenes
        // from the files, not the two listed here.
        QTest::newRow("an array at the top")
            << QByteArray(R"(["hello", "ticker"])") << "its top level is an array, not an object"
            << everyScene << animations << files;
        // This text is valid JSON, so the other members are read in full. The order stays as
        // written, ticker before hello, which a list made from the files would have sorted the
        // other way.
        QTest::newRow("scenes of the wrong type")
            << QByteArray(R"({"scenes": 5, "order": ["ticker", "hello"], "brightness": 80})")
            << R"("scenes" is a number, not a folder name)"
            << QByteArray(
                   R"({"scenes": "animations", "order": ["ticker", "hello"], "brightness": 80})")
            << animations << read;
        // The string is not turned into a list of one. The "party" in the result comes from the
        // file in "shows", as the expected source says.
        QTest::newRow("order of the wrong type")
            << QByteArray(R"({"scenes": "shows", "order": "party"})")
            << R"("order" is a string, not a list)"
            << QByteArray(R"({"scenes": "shows", "order": ["party"]})") << named << files;
        // Both faults are told in one reason, joined by a semicolon. A boolean is named by its
        // value, the other types by their kind.
        QTest::newRow("both of the wrong type")
            << QByteArray(R"({"scenes": ["shows"], "order": false})")
            << R"("scenes" is an array, not a folder name; "order" is false, not a list)"
            << everyScene << animations << files;
    }

    void rebuildsADamagedShowcard()
    {
        QFETCH(QByteArray, showcard);
        QFETCH(QString, reason);
        QFETCH(QByteArray, rebuilt);
        QFETCH(ScenesSource, scenesFrom);
        QFETCH(OrderSource, orderFrom);
        TestTree device;
        writeScenes(device);
        device.write(QStringLiteral("showcard.json"), showcard);
        // Taken after the damaged card is written, so the map holds its bytes under showcard.json.
        QMap<QString, QByteArray> files = filesBelow(device.path());

        // The lookup refuses the show card, and the diagnosis says why.
        QVERIFY(failureOf([&] { lookupShowcard(device.path()); }));
        const ShowcardDiagnosis diagnosis = diagnoseShowcard(device.path());
        QCOMPARE(diagnosis.health, ShowcardHealth::Damaged);
        QCOMPARE(diagnosis.reason, reason);

        const ShowcardRebuild rebuild = rebuildShowcard(device.path());
        const ShowcardRecovery &recovery = rebuild.recovery;
        QCOMPARE(recovery.diagnosis.reason, reason);
        // Both sides go through the same compact form, so only values and the order of members are
        // compared.
        QCOMPARE(compact(recovery.showcard), compact(json::parse(rebuilt)));
        QCOMPARE(recovery.scenesSource, scenesFrom);
        QCOMPARE(recovery.orderSource, orderFrom);
        QCOMPARE(
            recovery.scenesDirectory,
            device.path(QString::fromStdString(recovery.showcard.at("scenes").get<std::string>())));

        // Nothing but the copy is written, and it holds the damaged bytes.
        QCOMPARE(rebuild.keptCopy, device.path(QStringLiteral("showcard.damaged.json")));
        // The map still has the damaged bytes under showcard.json, so this comparison also shows
        // that the rebuild by itself does not replace the show card.
        files.insert(QStringLiteral("showcard.damaged.json"), showcard);
        QCOMPARE(filesBelow(device.path()), files);

        // The last argument is what the caller believes is on the device; the write is refused
        // when the file holds anything else.
        writeRebuiltShowcard(device.path(), recovery.showcard, showcard);
        QCOMPARE(device.read(QStringLiteral("showcard.json")),
                 json::writtenForm(recovery.showcard));
        // The same lookup that failed above must now find the folder the rebuild announced.
        const ShowcardLookup lookup = lookupShowcard(device.path());
        QCOMPARE(lookup.outcome, ShowcardOutcome::Found);
        QCOMPARE(lookup.scenesDirectory, recovery.scenesDirectory);
        QCOMPARE(diagnoseShowcard(device.path()).health, ShowcardHealth::Readable);
        QCOMPARE(device.read(QStringLiteral("showcard.damaged.json")), showcard);
    }

    // What is no damaged show card is left alone: nothing is kept, nothing is rebuilt.
    void leavesOtherShowcardsAlone_data()
    {
        // The layout is a word the test turns into something on disk, because a row is made before
        // its device exists. For the same reason the reason says ROOT where the device's path will
        // stand.
        QTest::addColumn<QString>("layout");
        QTest::addColumn<ShowcardHealth>("health");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a readable show card")
            << "readable" << ShowcardHealth::Readable << QString();
        QTest::newRow("no show card") << "none" << ShowcardHealth::NoShowcard << QString();
        QTest::newRow("a directory named showcard.json")
            << "directory" << ShowcardHealth::NoShowcard << QString();
        // Unlike a directory, a FIFO is reported as unreadable. It must be recognised before it is
        // opened in the ordinary way: opening a FIFO for reading blocks until a writer comes, and
        // the test would hang.
        QTest::newRow("a FIFO named showcard.json")
            << "fifo" << ShowcardHealth::Unreadable
            << "Cannot read file 'ROOT/showcard.json': Not a regular file";
    }

    void leavesOtherShowcardsAlone()
    {
        QFETCH(QString, layout);
        QFETCH(ShowcardHealth, health);
        QFETCH(QString, reason);
        TestTree device;
        writeScenes(device);
        const QString card = device.path(QStringLiteral("showcard.json"));
        // The entry 3 is no scene name, but it does not make the show card damaged.
        if (layout == QLatin1String("readable"))
            device.write(QStringLiteral("showcard.json"), sceneText("{'order': ['hello', 3]}"));
        else if (layout == QLatin1String("directory"))
            QVERIFY(QDir().mkpath(card));
        else if (layout == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(card).constData(), 0600), 0);
        reason.replace(QStringLiteral("ROOT"), device.path());
        const QMap<QString, QByteArray> files = filesBelow(device.path());

        const ShowcardRebuild rebuild = rebuildShowcard(device.path());
        QCOMPARE(rebuild.recovery.diagnosis.health, health);
        QCOMPARE(rebuild.recovery.diagnosis.reason, reason);
        QCOMPARE(rebuild.keptCopy, QString());
        // Without damage there is nothing to recover, and the show card in the result is an empty
        // object.
        QCOMPARE(compact(rebuild.recovery.showcard), QStringLiteral("{}"));
        QCOMPARE(filesBelow(device.path()), files);
    }

    // With no scenes folder to be told, the user chooses one; until then nothing is written, and a
    // choice that is no folder of the device is refused.
    void takesTheChosenScenesFolder()
    {
        TestTree device;
        writeScenes(device, false);
        QVERIFY(QDir().mkpath(device.path(QStringLiteral("empty"))));
        // The name "away" looks harmless, and following the link is what shows that it ends
        // outside the device.
        QVERIFY(QFile::link(QDir::tempPath(), device.path(QStringLiteral("away"))));
        // The folder named here does not exist, and "animations" was not created either, so
        // neither the text nor the fallback gives a folder.
        const QByteArray damaged = R"({"scenes": "gone", "order": [)";
        device.write(QStringLiteral("showcard.json"), damaged);
        const QMap<QString, QByteArray> files = filesBelow(device.path());

        ShowcardRebuild rebuild = rebuildShowcard(device.path());
        QCOMPARE(rebuild.recovery.scenesSource, ScenesSource::Unknown);
        // The result has no "scenes" member at all, and its order is empty because there is no
        // folder whose files could fill it.
        QCOMPARE(compact(rebuild.recovery.showcard), QStringLiteral(R"({"order":[]})"));
        QCOMPARE(rebuild.keptCopy, QString());
        QCOMPARE(filesBelow(device.path()), files);
        QCOMPARE(
            failureOf(
                [&] { writeRebuiltShowcard(device.path(), rebuild.recovery.showcard, damaged); }),
            QStringLiteral("the rebuilt show card names no scenes folder; nothing was written"));

        // The three refusals are a name that climbs with "..", a name with nothing behind it, and
        // a real folder reached through a link. The comparison after the loop shows that each
        // comes before the damaged card is copied.
        for (const auto &[scenes, failure] :
             {std::pair{"../shows", "the scenes folder '../shows' would lead off the device"},
              std::pair{"missing", "there is no folder 'missing' on the device"},
              std::pair{"away", "the folder 'away' leads off the device"}}) {
            QCOMPARE(failureOf([&] { rebuildShowcard(device.path(), QString::fromUtf8(scenes)); }),
                     QString::fromUtf8(failure));
        }
        QCOMPARE(filesBelow(device.path()), files);

        // The choice takes the place of the folder named in the text, and now that a folder is
        // known the copy is made.
        rebuild = rebuildShowcard(device.path(), QStringLiteral("shows"));
        QCOMPARE(rebuild.recovery.scenesSource, ScenesSource::Chosen);
        QCOMPARE(compact(rebuild.recovery.showcard),
                 QStringLiteral(R"({"scenes":"shows","order":["party"]})"));
        QCOMPARE(device.read(QStringLiteral("showcard.damaged.json")), damaged);

        // An empty folder gives an empty order, which is still a show card.
        rebuild = rebuildShowcard(device.path(), QStringLiteral("empty"));
        QCOMPARE(compact(rebuild.recovery.showcard),
                 QStringLiteral(R"({"scenes":"empty","order":[]})"));
    }

    // A copy never replaces anything: the next name is taken whatever its case, whatever stands
    // there, and each rebuild keeps its own copy.
    void keepsEachCopyUnderAFreeName()
    {
        TestTree device;
        writeScenes(device);
        // The first name is taken in capitals, the second by a directory, the third by a link to
        // nothing. On a file system that ignores case, such as FAT, a name in other letters is the
        // same file. A plain existence check follows the link and would call the third name free.
        device.write(QStringLiteral("SHOWCARD.DAMAGED.JSON"), "older copy");
        QVERIFY(QDir().mkpath(device.path(QStringLiteral("showcard.damaged (2).json"))));
        QVERIFY(QFile::link(QStringLiteral("nowhere"),
                            device.path(QStringLiteral("Showcard.Damaged (3).json"))));
        const QByteArray first = R"({"order": ["hello")";
        device.write(QStringLiteral("showcard.json"), first);

        QCOMPARE(rebuildShowcard(device.path()).keptCopy,
                 device.path(QStringLiteral("showcard.damaged (4).json")));
        // Different bytes from the first time, so that the checks below can tell the two copies
        // apart.
        const QByteArray second = R"({"order": ["ticker")";
        device.write(QStringLiteral("showcard.json"), second);
        QCOMPARE(rebuildShowcard(device.path()).keptCopy,
                 device.path(QStringLiteral("showcard.damaged (5).json")));

        QCOMPARE(device.read(QStringLiteral("showcard.damaged (4).json")), first);
        QCOMPARE(device.read(QStringLiteral("showcard.damaged (5).json")), second);
        QCOMPARE(device.read(QStringLiteral("SHOWCARD.DAMAGED.JSON")), QByteArray("older copy"));
        // Still a link: the copy was not written through it to the place it names.
        QVERIFY(QFileInfo(device.path(QStringLiteral("Showcard.Damaged (3).json"))).isSymLink());
    }

    // The editor opens the rebuilt entries with the files they name, and its save writes the
    // order as edited into the rebuilt show card, its other members kept.
    void rebuiltOrderOpensAndSavesAsEdited()
    {
        TestTree device;
        writeScenes(device);
        // "ticker" and "gone" are whole, while the last entry is cut off and lost. No scene file
        // is called "gone", and "loop" is a member the rebuild has to carry along.
        const QByteArray damaged =
            "{\"scenes\": \"animations\", \"loop\": 2, \"order\": [\"ticker\", \"gone\", \"he";
        device.write(QStringLiteral("showcard.json"), damaged);
        const ShowcardRebuild rebuild = rebuildShowcard(device.path());
        const RebuiltOrder opened = rebuiltOrder(device.path(), rebuild.recovery);
        QCOMPARE(opened.lookup.outcome, ShowcardOutcome::Found);
        // The lookup carries the damaged bytes, not the rebuilt ones, since those are what still
        // lies on the device and what a save has to compare with.
        QCOMPARE(opened.lookup.bytes, damaged);
        QCOMPARE(opened.lookup.scenesDirectory, device.path(QStringLiteral("animations")));
        QCOMPARE(opened.files.size(), 4);
        QCOMPARE(opened.order.size(), 2);
        QCOMPARE(opened.order.at(0).files, QStringList{QStringLiteral("ticker.json")});
        // An entry without a file stays in the order with an empty list, so that opening the card
        // does not silently remove it.
        QVERIFY(opened.order.at(1).files.isEmpty());

        // The two entries change places, so the saved order can come only from the editor's list
        // and not from the rebuilt card.
        const SceneOrder edited{opened.order.at(1), opened.order.at(0)};
        const QByteArray written =
            saveRebuiltShowcard(device.path(), rebuild.recovery.showcard, edited, damaged);
        QCOMPARE(written, device.read(QStringLiteral("showcard.json")));
        QCOMPARE(compact(json::parse(written)),
                 QStringLiteral(R"({"scenes":"animations","order":["gone","ticker"],"loop":2})"));
        QCOMPARE(device.read(QStringLiteral("showcard.damaged.json")), damaged);
    }

    // The rebuilt show card replaces only the damaged bytes it was rebuilt from.
    void refusesAShowcardChangedSinceItWasRead()
    {
        TestTree device;
        writeScenes(device);
        device.write(QStringLiteral("showcard.json"), R"({"order": ["hello")");
        const ShowcardRebuild rebuild = rebuildShowcard(device.path());
        // A valid show card, as if somebody had repaired it by hand between the rebuild and the
        // write.
        const QByteArray meanwhile = R"({"order": ["ticker"]})";
        device.write(QStringLiteral("showcard.json"), meanwhile);

        QCOMPARE(failureOf([&] {
                     writeRebuiltShowcard(device.path(), rebuild.recovery.showcard,
                                          rebuild.recovery.diagnosis.bytes);
                 }),
                 QStringLiteral("showcard.json has changed on the device since it was read; "
                                "nothing was written"));
        QCOMPARE(device.read(QStringLiteral("showcard.json")), meanwhile);
    }
};

// The test needs no window system, only a core application. The class with Q_OBJECT is defined in
// this source file, so the moc output is included after it.
QTEST_GUILESS_MAIN(ShowcardRepairTest)
#include "tst_showcard_repair.moc"
