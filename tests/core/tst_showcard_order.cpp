/*
 * Checks how names and entries given for a show card order are matched to the scene files of a
 * device, and what a save of that order leaves on disk. Test devices are temporary directories
 * filled by buildDevice, and a DeviceScenes is built over one once its files are in place. The
 * matching tests inspect the resolved entries; the save tests go through writeShowcardOrder and
 * compare the raw bytes of showcard.json, also after a save that had to fail. Data functions
 * supply rows to the test of the same name, so their columns must agree with what it fetches.
 */
#include "core/content/device_scenes.h"
#include "core/content/showcard.h"
#include "core/content/showcard_order.h"
#include "core/files/json_file.h"
#include "core/support/failure.h"

#include "shared/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace glimmercube;
using namespace glimmercube::testing;

namespace {

// A device whose scenes cover every way a file can answer to a display name.
void buildDevice(const QString &root,
                 const QByteArray &showcard = R"({"scenes": "animations", "order": []})")
{
    // The temporary directory starts out empty and no folder is made here, so the tests count on
    // writeText to create "animations".
    writeText(root + QStringLiteral("/showcard.json"), showcard);
    const QString scenes = root + QStringLiteral("/animations/");
    // The display name differs from the identifier, so a match on "Campfire" can only come from
    // the file's contents.
    writeText(scenes + QStringLiteral("fire.json"), R"({"name": "Campfire", "frames": []})");
    // This file answers to the identifier "fire" too, which makes "fire" ambiguous beside
    // fire.json. Removing it would change the entries expected for both files.
    writeText(scenes + QStringLiteral("fire.night.json"), R"({"name": "Night Fire"})");
    writeText(scenes + QStringLiteral("rain.json"), R"({"frames": []})");
    writeText(scenes + QStringLiteral("nulled.json"), R"({"name": null})");
    writeText(scenes + QStringLiteral("broken.json"), R"({"name": )");
    // The text "Campfire" stands in an array and not under "name", so this file must not count as
    // a second Campfire.
    writeText(scenes + QStringLiteral("list.json"), R"(["Campfire"])");
    writeText(scenes + QStringLiteral("seven.json"), R"({"name": 7})");
    // An empty name is still a stored name. It differs from a missing one, for which the
    // identifier steps in.
    writeText(scenes + QStringLiteral("blank.json"), R"({"name": ""})");
    writeText(scenes + QStringLiteral("spaced.json"), R"({"name": " Big Clock "})");
    // Not a JSON file, yet the entry "notes" is expected to reach it.
    writeText(scenes + QStringLiteral("notes.txt"), "shop notes");
    writeText(scenes + QStringLiteral("bom.json"), R"({"name": "\ufeffBom"})");
}

// Writes `entries` as the show card's order, as a save writes the entries its rows carry.
void saveEntries(const QString &root, const QStringList &entries)
{
    // Building the device inside this call puts a Failure from the construction or from the write
    // within the caller's try block.
    DeviceScenes device(root);
    writeShowcardOrder(device, entries);
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot with the suffix _data first to fill the
// table for its namesake.
class ShowcardOrderTest : public QObject
{
    Q_OBJECT

private slots:
    // A name for a new order stands for every file that the order lists under it; only a name
    // of exactly one file gets an entry, the one that names that file alone.
    void resolvesNamesWithoutGuessing_data()
    {
        QTest::addColumn<QString>("name");
        // Listed in sorted order, because the test sorts the files it finds before comparing.
        QTest::addColumn<QStringList>("files");
        // Empty when no file has the name or when several share it.
        QTest::addColumn<QString>("entry");
        // The entry "fire" would also take in fire.night.json, so the full file name is needed to
        // mean this file alone.
        QTest::newRow("identifier shared: the file name")
            << "Campfire" << names({"fire.json"}) << "fire.json";
        QTest::newRow("dotted file, identifier shared")
            << "Night Fire" << names({"fire.night.json"}) << "fire.night.json";
        // The stored name is " Big Clock " with its blanks. The request without them finds
        // nothing, while the next row asks with them and gets spaced.json.
        QTest::newRow("stored names are not trimmed") << "Big Clock" << QStringList() << QString();
        QTest::newRow("names as stored") << " Big Clock " << names({"spaced.json"}) << "spaced";
        QTest::newRow("a file without a name goes by its identifier")
            << "rain" << names({"rain.json"}) << "rain";
        // Asking by file name still yields the shorter identifier as the entry, since no other
        // file shares "rain".
        QTest::newRow("a file name") << "rain.json" << names({"rain.json"}) << "rain";
        // seven.json holds the number 7 as its name, which is no string, so the identifier takes
        // its place.
        QTest::newRow("unreadable and non-string names go by the identifier")
            << "seven" << names({"seven.json"}) << "seven";
        // Matches blank.json alone: files with a missing, null or unreadable name go by their
        // identifiers and not by an empty name.
        QTest::newRow("the empty name") << "" << names({"blank.json"}) << "blank";
        QTest::newRow("no such file name") << "clock.json" << QStringList() << QString();
        // Both files are reported but no entry is chosen, so the caller can tell an ambiguous name
        // from an unknown one, which has no files.
        QTest::newRow("two files of one name")
            << "Twin" << names({"twin-a.json", "twin-b.json"}) << QString();
    }

    void resolvesNamesWithoutGuessing()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, files);
        QFETCH(QString, entry);
        QTemporaryDir dir;
        buildDevice(dir.path());
        // The twins exist in this test alone and must be on disk before the DeviceScenes below is
        // built.
        writeText(dir.filePath(QStringLiteral("animations/twin-a.json")), R"({"name": "Twin"})");
        writeText(dir.filePath(QStringLiteral("animations/twin-b.json")), R"({"name": "Twin"})");
        DeviceScenes device(dir.path());
        const QList<RequestedEntry> resolved = resolveOrderNames({name}, device);
        // One result per requested name, even if nothing matches it.
        QCOMPARE(resolved.size(), 1);
        QStringList found = resolved.first().files;
        // The order in which matching files are reported is left open.
        found.sort();
        QCOMPARE(found, files);
        QCOMPARE(resolved.first().entry, entry);
        // Identifiers run parallel to the files: two for "Twin", none for a name without a match.
        QCOMPARE(resolved.first().ids.size(), files.size());
    }

    // Entries already written in an order keep their text, even where a new name would be refused
    // as ambiguous. "fire" stands for two files here and still comes back as the entry "fire".
    void resolvesEntriesAsGiven()
    {
        QTemporaryDir dir;
        buildDevice(dir.path());
        DeviceScenes device(dir.path());
        const QList<RequestedEntry> resolved =
            resolveOrderEntries(names({"fire", "fire.night.json", "notes", "ghost"}), device);
        QCOMPARE(resolved.size(), 4);
        QStringList fires = resolved[0].files;
        fires.sort();
        QCOMPARE(fires, names({"fire.json", "fire.night.json"}));
        QCOMPARE(resolved[0].entry, QStringLiteral("fire"));
        QCOMPARE(resolved[1].files, names({"fire.night.json"}));
        QCOMPARE(resolved[1].entry, QStringLiteral("fire.night.json"));
        QCOMPARE(resolved[2].files, names({"notes.txt"}));
        QCOMPARE(resolved[2].entry, QStringLiteral("notes"));
        // An entry that reaches no file loses its text in the result, but keeps its place so that
        // results line up with the request.
        QCOMPARE(resolved[3].files, QStringList());
        QCOMPARE(resolved[3].entry, QString());
    }

    // Saving does no matching of its own: "fire.json" is not shortened and "Clock Face", which
    // fits no file, is kept. The card had no "scenes", so the default is written out, and
    // "brightness" moves behind the two leading members.
    void writesEntriesExactly()
    {
        QTemporaryDir dir;
        buildDevice(dir.path(), R"({"brightness": 80, "order": ["x"]})");
        DeviceScenes device(dir.path());
        writeShowcardOrder(device, names({"fire.json", "Clock Face"}));
        QCOMPARE(readText(dir.filePath(QStringLiteral("showcard.json"))),
                 QByteArray("{\n  \"scenes\": \"animations\",\n  \"order\": [\n    \"fire.json\",\n"
                            "    \"Clock Face\"\n  ],\n  \"brightness\": 80\n}"));

        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("showcard.json"))));
        // The construction stands outside the throwing check, so a device without a show card must
        // be accepted here and the failure must come from the write.
        DeviceScenes withoutCard(dir.path());
        QVERIFY_THROWS_EXCEPTION(Failure, writeShowcardOrder(withoutCard, names({"fire"})));
        // A failed save must not create the card it missed.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("showcard.json"))));
    }

    void writesTheWholeShowcard_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // The seven lines are the two braces, the scenes, the opening and closing of the order and
        // its two entries. No newline follows the last brace.
        QTest::newRow("seven lines") << QByteArray(R"({"scenes": "animations", "order": ["x"]})")
                                     << QByteArray("{\n  \"scenes\": \"animations\",\n  \"order\": "
                                                   "[\n    \"fire\",\n    \"Clock Face\"\n  ]\n}");
        QTest::newRow("missing scenes is written out")
            << QByteArray(R"({"order": []})")
            << QByteArray("{\n  \"scenes\": \"animations\",\n  \"order\": [\n    \"fire\",\n    "
                          "\"Clock Face\"\n  ]\n}");
        // "scenes" and "order" come first whatever their place before. The other members follow in
        // their old sequence with their values untouched, nested ones indented by two more spaces.
        QTest::newRow("device settings are kept") << QByteArray(
            R"({"brightness": 80, "order": ["x"], "scenes": "animations", "schedule": {"off": "22:00"}})")
                                                  << QByteArray(
                                                         "{\n  \"scenes\": \"animations\",\n  "
                                                         "\"order\": [\n    \"fire\",\n    \"Clock "
                                                         "Face\"\n  ],\n"
                                                         "  \"brightness\": 80,\n  \"schedule\": "
                                                         "{\n    \"off\": \"22:00\"\n  }\n}");
    }

    void writesTheWholeShowcard()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir device;
        buildDevice(device.path(), before);
        saveEntries(device.path(), names({"fire", "Clock Face"}));
        QCOMPARE(readText(device.filePath(QStringLiteral("showcard.json"))), after);
    }

    void failsWithoutWriting_data()
    {
        // Either a keyword, "delete" or "directory", or else the text to put in the show card.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("description");
        QTest::newRow("no show card") << "delete"
                                      << "showcard.json not found";
        // A directory of that name counts as no show card, so the message is the same as for a
        // deleted one.
        QTest::newRow("show card is a directory") << "directory"
                                                  << "showcard.json not found";
        // buildDevice creates no folder called "gone".
        QTest::newRow("no scenes directory") << R"({"scenes": "gone", "order": ["a"]})"
                                             << "Scenes directory not found";
        // The path climbs out of the device and is reported like a folder that does not exist.
        QTest::newRow("scenes directory off the drive")
            << R"({"scenes": "../animations", "order": ["a"]})"
            << "Scenes directory not found";
        QTest::newRow("show card not json") << R"({"order": )"
                                            << "FormatException";
        // Valid JSON is not enough: an order that is a string fails with the same kind of message
        // as broken text.
        QTest::newRow("order of the wrong type") << R"({"order": "a"})"
                                                 << "FormatException";
    }

    void failsWithoutWriting()
    {
        QFETCH(QString, setup);
        QFETCH(QString, description);
        QTemporaryDir device;
        buildDevice(device.path());
        const QString card = device.filePath(QStringLiteral("showcard.json"));
        if (setup == QLatin1String("delete")) {
            QVERIFY(QFile::remove(card));
        } else if (setup == QLatin1String("directory")) {
            QVERIFY(QFile::remove(card));
            QVERIFY(QDir(device.path()).mkdir(QStringLiteral("showcard.json")));
        } else {
            writeText(card, setup.toUtf8());
        }
        // Read after the setup, so the comparison at the end is with the state the save met.
        const QByteArray before = readText(card);

        try {
            saveEntries(device.path(), names({"fire"}));
            // Reached when nothing was thrown; without it a save that went through would pass
            // unnoticed.
            QFAIL("the save should have failed");
        } catch (const Failure &failure) {
            // A prefix is compared, as the rows give just the beginning of the message.
            QVERIFY2(failure.description().startsWith(description),
                     qPrintable(failure.description()));
        }
        QCOMPARE(readText(card), before);
        // The card must be a plain file afterwards exactly when it was one before. A null read
        // marks the deleted card, and the directory is ruled out by its keyword.
        QCOMPARE(QFileInfo(card).isFile(), !before.isNull() && setup != QLatin1String("directory"));
    }

    // A show card that is there but cannot be read fails the save as unreadable, whatever kind of
    // file it is, and never as a missing one.
    void unreadableShowcardFailsAsUnreadable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("fifo") << "fifo"
                              << "Not a regular file";
        QTest::newRow("too large") << "oversized"
                                   << "File too large";
    }

    void unreadableShowcardFailsAsUnreadable()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir device;
        buildDevice(device.path());
        const QString card = device.filePath(QStringLiteral("showcard.json"));
        // mkfifo fails on a path that exists, so the card made by buildDevice has to go first.
        QVERIFY(QFile::remove(card));
        if (kind == QLatin1String("fifo")) {
            // A blocking open of a FIFO waits for a writer, and there is none here, so the save
            // must notice the kind of file without such a wait.
            QCOMPARE(::mkfifo(QFile::encodeName(card).constData(), 0644), 0);
        } else {
            writeText(card, "{}");
            // One byte above the limit is already too much.
            QVERIFY(QFile(card).resize(json::maxFileSize + 1));
        }

        // The whole message is compared here. Passing both values to one arg call keeps a percent
        // sign in the path from being taken for a placeholder.
        const QString expected = QStringLiteral("Cannot read file '%1': %2").arg(card, reason);
        try {
            saveEntries(device.path(), names({"fire"}));
            QFAIL("the save should have failed");
        } catch (const Failure &failure) {
            QCOMPARE(failure.description(), expected);
        }
        // A FIFO reports size 0, and the large file must keep its full length, which shows that
        // the failed save did not put a new card in its place.
        QCOMPARE(QFileInfo(card).size(), kind == QLatin1String("fifo") ? 0 : json::maxFileSize + 1);
    }

    // A show card linked to another file on the device is saved at the link's target and stays a link.
    void linkOnTheDeviceIsWrittenThrough_data()
    {
        QTest::addColumn<QString>(
            "linkTarget"); // relative to the show card, or absolute below the device
        QTest::newRow("relative") << "cards/main.json";
        // The device path is known only at run time, so ABSOLUTE holds its place until the test
        // fills it in.
        QTest::newRow("absolute") << "ABSOLUTE/cards/main.json";
        // Two steps: the show card leads to cards/current.json, which leads to main.json. The save
        // must reach the last one.
        QTest::newRow("link to a link") << "cards/current.json";
    }

    void linkOnTheDeviceIsWrittenThrough()
    {
        QFETCH(QString, linkTarget);
        QTemporaryDir device;
        buildDevice(device.path());
        const QString card = device.filePath(QStringLiteral("showcard.json"));
        const QString main = device.filePath(QStringLiteral("cards/main.json"));
        writeText(main, R"({"scenes": "animations", "order": ["x"]})");
        // The target is relative to the link's own folder, so it means cards/main.json.
        QVERIFY(QFile::link(QStringLiteral("main.json"),
                            device.filePath(QStringLiteral("cards/current.json"))));
        QVERIFY(QFile::remove(card));
        // replace changes linkTarget itself, and the check of the link further down relies on the
        // filled-in path.
        QCOMPARE(::symlink(QFile::encodeName(
                               linkTarget.replace(QStringLiteral("ABSOLUTE"), device.path()))
                               .constData(),
                           QFile::encodeName(card).constData()),
                 0);

        saveEntries(device.path(), names({"fire"}));
        QCOMPARE(
            readText(main),
            QByteArray("{\n  \"scenes\": \"animations\",\n  \"order\": [\n    \"fire\"\n  ]\n}"));
        QVERIFY(QFileInfo(card).isSymLink());
        // symLinkTarget gives the absolute path of the next step and not of the final file. For
        // the link to a link that is cards/current.json, so the chain must be unchanged.
        QCOMPARE(QFileInfo(card).symLinkTarget(),
                 QFileInfo(linkTarget.startsWith(QLatin1Char('/')) ? linkTarget
                                                                   : device.filePath(linkTarget))
                     .absoluteFilePath());
        // Hidden and system entries are listed as well, so a temporary file left beside the target
        // would be noticed.
        QCOMPARE(QDir(device.filePath(QStringLiteral("cards")))
                     .entryList(QDir::Files | QDir::System | QDir::Hidden),
                 names({"current.json", "main.json"}));
    }

    // Guards the cost of a save: with 50 entries over 11 scene files, at most 12 reads are
    // allowed, one for each scene file and one for the show card.
    void readsEachSceneFileOnce()
    {
        QTemporaryDir device;
        buildDevice(device.path());
        const qsizetype sceneFiles =
            QDir(device.filePath(QStringLiteral("animations"))).entryList(QDir::Files).size();
        QStringList working;
        // Unknown and repeated entries are mixed, so a save that searched the files anew for each
        // entry would far exceed the limit.
        for (int i = 0; i < 25; ++i)
            working << QStringLiteral("no such scene %1").arg(i) << QStringLiteral("fire.night");

        // The counter keeps running across tests, so the difference is what counts.
        const quint64 before = json::filesRead();
        saveEntries(device.path(), working);
        QVERIFY(json::filesRead() - before <= quint64(sceneFiles + 1));
    }
};

// Runs without a GUI application. The moc output is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(ShowcardOrderTest)
#include "tst_showcard_order.moc"
