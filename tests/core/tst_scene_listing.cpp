/*
 * Checks how scene files on a device are turned into lists, using small device trees written into
 * temporary directories. One group of tests follows the order in showcard.json and compares
 * display names or whole rows; the other ignores that order and compares the sorted file names.
 * Each test writes its files first, then builds a DeviceScenes on that root and passes it to the
 * listing function. A show card that can't be used, or one naming a directory that doesn't exist,
 * has to give an empty list.
 */
#include "core/content/device_scenes.h"
#include "core/content/scene_listing.h"

#include "shared/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;

namespace {

// Files given as "relative/path=content"; a null show card means none is written.
void buildDevice(const QString &root, const QByteArray &showcard, const QStringList &files)
{
    // QVERIFY returns from this helper only, so a failure here marks the test as failed but the
    // calling test still runs on.
    QVERIFY(QDir().mkpath(root));
    // The test is for null, not empty: a non-null empty array would still be written, as an empty
    // showcard.json.
    if (!showcard.isNull())
        writeText(root + QStringLiteral("/showcard.json"), showcard);
    for (const QString &file : files) {
        // Only the first '=' splits, so the content may hold more of them but the path may not.
        const qsizetype split = file.indexOf(QLatin1Char('='));
        writeText(root + QLatin1Char('/') + file.left(split), file.mid(split + 1).toUtf8());
    }
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. The two must be renamed together.
class SceneListingTest : public QObject
{
    Q_OBJECT

private slots:
    void orderedListing_data()
    {
        QTest::addColumn<QByteArray>("showcard");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("expected");
        // These files are shared by most rows below. An entry without a dot lists all files whose
        // name up to the first dot equals it, so a second file starting with "hello." would add
        // names to the rows that expect a single "Hello".
        const QStringList scenes = names({
            R"(animations/hello.json={"name": "Hello"})",
            R"(animations/clock.json={"name": "  Big Clock "})",
            R"(animations/empty.json={"name": ""})",
            R"(animations/seven.json={"name": 7})",
            R"(animations/broken.json={"name": )",
            R"(animations/list.json=["name"])",
            R"(animations/nameless.json={"frames": []})",
            R"(animations/nulled.json={"name": null})",
            R"(animations/rain.night.json={"frames": []})",
            R"(animations/fire.night.json={"name": "Night Fire"})",
            R"(animations/fire.night={"name": "Exact"})",
        });
        // The scene files are present in this row and the next three, so the empty result comes
        // from the show card alone.
        QTest::newRow("no show card") << QByteArray() << scenes << QStringList();
        QTest::newRow("missing scenes directory")
            << QByteArray(R"({"scenes": "gone", "order": ["hello"]})") << scenes << QStringList();
        QTest::newRow("show card not json")
            << QByteArray(R"({"order": ["hello")") << scenes << QStringList();
        // The text is valid JSON, but order is a string where an array is needed; it is not taken
        // as a list of one.
        QTest::newRow("show card of the wrong shape")
            << QByteArray(R"({"order": "hello"})") << scenes << QStringList();
        QTest::newRow("entry without a file is skipped")
            << QByteArray(R"({"order": ["ghost", "hello"]})") << scenes << names({"Hello"});
        QTest::newRow("repeated entry repeats")
            << QByteArray(R"({"order": ["hello", "clock", "hello"]})") << scenes
            << names({"Hello", "  Big Clock ", "Hello"});
        // A string name comes back untrimmed. A number, null, missing name, top-level array or
        // broken JSON falls back to the identifier, so seven.json with the name 7 gives "seven",
        // not "7".
        QTest::newRow("names as stored, else identifier") << QByteArray(
            R"({"order": ["clock", "empty", "seven", "broken", "list", "nameless", "nulled"]})")
                                                          << scenes
                                                          << names({"  Big Clock ", "", "seven",
                                                                    "broken", "list", "nameless",
                                                                    "nulled"});
        // The only match is rain.night.json, which has no name, so its identifier "rain" is shown
        // rather than "rain.night".
        QTest::newRow("identifier stops at the first dot")
            << QByteArray(R"({"order": ["rain"]})") << scenes << names({"rain"});
        // The identifier of fire.night.json is "fire", so the entry "fire.night" doesn't reach it;
        // a looser match would add "Night Fire" here.
        QTest::newRow("dotted entry names only the exact file")
            << QByteArray(R"({"order": ["fire.night"]})") << scenes << names({"Exact"});
        QTest::newRow("whole file name")
            << QByteArray(R"({"order": ["hello.json", "fire.night.json"]})") << scenes
            << names({"Hello", "Night Fire"});
        // hello.json lies one level below the directory being listed, so its entry yields nothing.
        QTest::newRow("empty scenes lists the root")
            << QByteArray(R"({"scenes": "", "order": ["top", "hello"]})")
            << names({R"(top.json={"name": "Top"})", R"(animations/hello.json={"name": "Hello"})"})
            << names({"Top"});
        QTest::newRow("subdirectory is no scene")
            << QByteArray(R"({"order": ["sub"]})")
            << names({R"(animations/sub/x.json={"name": "X"})"}) << QStringList();
    }

    void orderedListing()
    {
        // QFETCH finds a column by the variable's name, so these names must match the addColumn
        // calls.
        QFETCH(QByteArray, showcard);
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        buildDevice(dir.path(), showcard, files);
        DeviceScenes device(dir.path());
        QCOMPARE(getOrderedSceneFilesFromDevice(device), expected);
    }

    void entryNamingSeveralFilesFollowsTheListing()
    {
        QTemporaryDir dir;
        // fireplace.json shares only the leading letters with the entry. It must stay out of the
        // list and must not be read.
        buildDevice(dir.path(), R"({"order": ["fire", "fire"]})",
                    names({R"(animations/fire.json={"name": "Campfire"})",
                           R"(animations/fire.bak={"name": "Old Fire"})",
                           R"(animations/fireplace.json={"name": "Hearth"})"}));
        QStringList once;
        // The expected names are built in the order listScenesDirectory returns, so the test
        // doesn't fix which of the two files comes first.
        for (const QString &file :
             listScenesDirectory(dir.filePath(QStringLiteral("animations")))) {
            if (file.startsWith(QLatin1String("fire.")))
                once.append(file == QLatin1String("fire.json") ? QStringLiteral("Campfire")
                                                               : QStringLiteral("Old Fire"));
        }
        // Without this check a listing that missed a file would shorten the expectation too, and
        // the comparison below could pass.
        QCOMPARE(once.size(), 2);

        // The counter keeps running across tests, so only the difference counts. It is taken
        // before the DeviceScenes exists so that no read escapes it.
        const quint64 readsBefore = json::filesRead();
        DeviceScenes device(dir.path());
        QCOMPARE(getOrderedSceneFilesFromDevice(device), once + once);
        // The show card and each of the two named files, once each, however often they are named.
        QCOMPARE(json::filesRead() - readsBefore, quint64(3));
    }

    // Each row carries the entry that listed it, its file, and the entry that names that file
    // alone: the identifier where no other file shares it, else the whole file name.
    void orderRowsCarryTheirEntryFileAndId()
    {
        QTemporaryDir dir;
        const QString scenes = dir.filePath(QStringLiteral("animations"));
        // Three files have the identifier "fire", so their id is the whole file name, while
        // hello.json is alone and gets "hello". The entry "clock" names both clock and clock.json,
        // which gives two rows with the same entry but different ids.
        buildDevice(dir.path(), R"({"order": ["hello", "fire.night", "fire.json", "clock"]})",
                    names({R"(animations/hello.json={"name": "Hello"})",
                           R"(animations/fire.json={"name": "Campfire"})",
                           R"(animations/fire.night.json={"name": "Night Fire"})",
                           R"(animations/fire.night={"name": "Exact"})",
                           R"(animations/clock={"name": "Bare"})",
                           R"(animations/clock.json={"frames": []})"}));
        // As the listing decides which clock file comes first, these rows are collected from it.
        // clock.json has no name and so shows its identifier.
        QList<OrderRow> clockRows;
        for (const QString &file : listScenesDirectory(scenes)) {
            if (file == QLatin1String("clock"))
                clockRows.append({QStringLiteral("Bare"), QStringLiteral("clock"), file, file});
            else if (file == QLatin1String("clock.json"))
                clockRows.append({QStringLiteral("clock"), QStringLiteral("clock"), file, file});
        }
        // The values in a row are name, entry, file and id, in that order.
        const QList<OrderRow> expected =
            QList<OrderRow>{
                {QStringLiteral("Hello"), QStringLiteral("hello"), QStringLiteral("hello.json"),
                 QStringLiteral("hello")},
                {QStringLiteral("Exact"), QStringLiteral("fire.night"),
                 QStringLiteral("fire.night"), QStringLiteral("fire.night")},
                {QStringLiteral("Campfire"), QStringLiteral("fire.json"),
                 QStringLiteral("fire.json"), QStringLiteral("fire.json")},
            }
            + clockRows;

        DeviceScenes device(dir.path());
        const QList<OrderRow> rows = getOrderedSceneRowsFromDevice(device);
        // The sizes must match before the loop, which uses one index for both lists.
        QCOMPARE(rows.size(), expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].name, expected[i].name);
            QCOMPARE(rows[i].entry, expected[i].entry);
            QCOMPARE(rows[i].file, expected[i].file);
            QCOMPARE(rows[i].id, expected[i].id);
        }
    }

    void availableListing_data()
    {
        QTest::addColumn<QByteArray>("showcard");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("expected");
        // The card has no scenes key, so animations is listed. 'A' (0x41) sorts before 'a' (0x61),
        // and sub is left out together with the file inside it.
        QTest::newRow("sorted by code unit, every extension, no directories")
            << QByteArray("{}")
            << names({"animations/b.json={}", "animations/A.json={}", "animations/a.json={}",
                      "animations/notes.txt=notes", "animations/sub/inner.json={}"})
            << names({"A.json", "a.json", "b.json", "notes.txt"});
        // U+1F600 is stored as the surrogates D83D DE00, which sort before U+FF21.
        QTest::newRow("utf-16 order, not code point order")
            << QByteArray("{}")
            << names({"animations/Ａ.json={}", "animations/😀.json={}", "animations/é.json={}",
                      "animations/z.json={}"})
            << names({"z.json", "é.json", "😀.json", "Ａ.json"});
        QTest::newRow("no show card")
            << QByteArray() << names({"animations/a.json={}"}) << QStringList();
        // An array is valid JSON but no show card, so it counts the same as a missing one.
        QTest::newRow("unreadable show card")
            << QByteArray("[]") << names({"animations/a.json={}"}) << QStringList();
        QTest::newRow("missing scenes directory")
            << QByteArray(R"({"scenes": "other"})") << names({"animations/a.json={}"})
            << QStringList();
    }

    void availableListing()
    {
        QFETCH(QByteArray, showcard);
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        buildDevice(dir.path(), showcard, files);
        DeviceScenes device(dir.path());
        QCOMPARE(loadAvailableScenesFromDevice(device), expected);
    }
};

// This main creates no GUI application, so the test runs without a display. The moc include after
// it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(SceneListingTest)
#include "tst_scene_listing.moc"
