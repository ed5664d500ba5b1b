#include "core/content/device_scenes.h"
#include "core/content/scene_names.h"
#include "core/content/scene_order.h"
#include "core/editor/scene_order_editor_state.h"
#include "core/support/failure.h"

#include "shared/scene_fixtures.h"

#include <QTest>

#include <algorithm>

using namespace glimmercube;
using namespace glimmercube::testing;

namespace {

// The show card as the device holds it after a save: the written form, spelled out here by hand
// so that the comparison is byte for byte and owes nothing to the writer.
QByteArray writtenShowcard(const QStringList &entries, const QByteArray &tail = QByteArray())
{
    QByteArray text = "{\n  \"scenes\": \"animations\",\n  \"order\": ";
    if (entries.isEmpty()) {
        text += "[]";
    } else {
        text += "[\n";
        for (qsizetype i = 0; i < entries.size(); ++i)
            text += "    " + entries.at(i).toUtf8() + (i + 1 < entries.size() ? ",\n" : "\n");
        text += "  ]";
    }
    return text + tail + "\n}";
}

// The entries of an order, each as its JSON text, sorted: reordering must leave this alone.
QStringList multiset(const SceneOrder &order)
{
    QStringList texts;
    for (const OrderEntry &entry : order)
        texts.append(json::compactForm(entry.value));
    texts.sort();
    return texts;
}

// What the order list shows: each row as "entry:file", "entry:-" for an entry naming no file.
QStringList shown(const SceneOrder &order)
{
    QStringList rows;
    for (const OrderRowRef &row : orderRows(order))
        rows.append(json::compactForm(order.at(row.entry).value) + QLatin1Char(':')
                    + (row.file.isEmpty() ? QStringLiteral("-") : row.file));
    return rows;
}

// Scenes every case can reach. Two files are named "Fire", the entries "rain" and "snow" name two
// files each, and the clock carries the name a user gave it on the device.
const QList<QPair<QString, QByteArray>> scenes = {
    {QStringLiteral("fire.json"), sceneText("{'name': 'Fire'}")},
    {QStringLiteral("fire_blue.json"), sceneText("{'name': 'Fire'}")},
    {QStringLiteral("clock.json"), sceneText("{'name': '  Desk Clock '}")},
    {QStringLiteral("hello.json"), sceneText("{'name': 'Hello'}")},
    {QStringLiteral("rain.json"), sceneText("{'name': 'Rain'}")},
    {QStringLiteral("rain.bak"), sceneText("{'name': 'Rain (old)'}")},
    {QStringLiteral("snow.json"), sceneText("{'name': 'Snow'}")},
    {QStringLiteral("snow.night.json"), sceneText("{'name': 'Night Snow'}")},
};

// Puts `showcard` in place of the device's show card; a null one leaves the device without any.
bool replaceShowcard(const TestTree &tree, const QByteArray &showcard)
{
    if (showcard.isNull())
        return QFile::remove(tree.path(QStringLiteral("showcard.json")));
    tree.write(QStringLiteral("showcard.json"), showcard);
    return true;
}

} // namespace

class SceneOrderTest : public QObject
{
    Q_OBJECT

private slots:
    // Each case loads an order, applies the script as the editor would (rows are what the screen
    // shows), saves, and compares the whole show card with what the user was shown. Steps:
    //   move FROM TO      a reorder drag of row FROM to the boundary TO (counted before removal)
    //   delete ROW        the badge tapped twice
    //   drop FILE ROW     FILE dropped into the slot above ROW (ROW = row count: the end slot)
    //   after FILE ROW    FILE dropped onto the bottom quarter of ROW
    //   replace FILE ROW  FILE dropped onto the middle of ROW
    void savesWhatTheScreenShows_data()
    {
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("written");

        QTest::newRow("same-name scenes keep their own files")
            << QByteArray(R"(["fire", "clock", "fire_blue"])") << "move 0 3"
            << names({"\"clock\"", "\"fire_blue\"", "\"fire\""});
        QTest::newRow("a two-file entry moves as one and is written once")
            << QByteArray(R"(["hello", "rain", "clock"])") << "move 3 0"
            << names({"\"clock\"", "\"hello\"", "\"rain\""});
        QTest::newRow("a move into a two-file entry goes to its nearer edge")
            << QByteArray(R"(["hello", "rain", "clock"])") << "move 0 2; move 3 2"
            << names({"\"hello\"", "\"clock\"", "\"rain\""});
        QTest::newRow("deleting one row of a two-file entry deletes the entry")
            << QByteArray(R"(["hello", "rain", "clock"])") << "delete 2"
            << names({"\"hello\"", "\"clock\""});
        QTest::newRow("an entry that names no file is kept and moves")
            << QByteArray(R"(["hello", "ghost", "clock"])") << "move 1 3"
            << names({"\"hello\"", "\"clock\"", "\"ghost\""});
        QTest::newRow("non-string entries go back as read") << QByteArray(
            R"(["hello", 3, null, {"a": [1, true]}, 1e400, -0, 123456789012345678901234567890])")
                                                            << "move 0 7"
                                                            << names({"3", "null",
                                                                      "{\n      \"a\": [\n        "
                                                                      "1,\n        true\n      ]\n "
                                                                      "   }",
                                                                      "1e400", "-0",
                                                                      "1234567890123456789012345678"
                                                                      "90",
                                                                      "\"hello\""});
        QTest::newRow("a dropped scene enters as its identifier, not its name")
            << QByteArray(R"(["hello"])") << "drop clock.json 1"
            << names({"\"hello\"", "\"clock\""});
        QTest::newRow("a dropped file's identifier brings every file it names")
            << QByteArray(R"(["hello", "clock"])") << "drop snow.night.json 1; move 3 0"
            << names({"\"clock\"", "\"hello\"", "\"snow\""});
        QTest::newRow("a drop between the rows of one entry lands at its edge")
            << QByteArray(R"(["rain", "clock"])") << "drop hello.json 1; after fire.json 1"
            << names({"\"hello\"", "\"rain\"", "\"fire\"", "\"clock\""});
        QTest::newRow("a drop onto a row replaces its whole entry")
            << QByteArray(R"(["hello", "rain"])") << "replace fire_blue.json 2"
            << names({"\"hello\"", "\"fire_blue\""});
        QTest::newRow("delete, drop and move")
            << QByteArray(R"(["fire", 7, "rain", "fire_blue", "fire"])")
            << "delete 0; drop clock.json 0; move 0 6; delete 1; drop fire_blue.json 2; move 3 0"
            << names({"\"fire\"", "7", "\"fire_blue\"", "\"fire_blue\"", "\"clock\""});
        QTest::newRow("deleting everything writes an empty order")
            << QByteArray(R"(["ghost", 3])") << "delete 0; delete 0" << QStringList();
    }

    void savesWhatTheScreenShows()
    {
        QFETCH(QByteArray, order);
        QFETCH(QString, script);
        QFETCH(QStringList, written);
        TestTree tree;
        writeDevice(tree, scenes, "{\"scenes\": \"animations\", \"order\": " + order + "}");

        DeviceScenes loadScan(tree.path());
        const LoadedOrder loaded = readSceneOrder(loadScan);
        const QStringList files = loadScan.files();
        SceneOrderEditorState state;
        QVERIFY(state.loadFirst(loaded.order));

        for (const QString &rawStep : script.split(QLatin1Char(';'))) {
            const QStringList w = rawStep.trimmed().split(QLatin1Char(' '));
            const SceneOrder before = *state.workingOrder();
            if (w[0] == QLatin1String("move")) {
                QVERIFY(state.onReorder(w[1].toInt(), w[2].toInt()));
                QCOMPARE(multiset(*state.workingOrder()), multiset(before));
            } else if (w[0] == QLatin1String("delete")) {
                const int row = w[1].toInt();
                const OrderEntry gone = before.at(state.rows().at(row).entry);
                QVERIFY(state.toggleOrDeleteAt(row));
                QVERIFY(state.toggleOrDeleteAt(row));
                QStringList expected = multiset(before);
                expected.removeOne(json::compactForm(gone.value));
                QCOMPARE(multiset(*state.workingOrder()), expected);
            } else if (w[0] == QLatin1String("drop") || w[0] == QLatin1String("after")
                       || w[0] == QLatin1String("replace")) {
                const OrderEntry entry = droppedEntry(w[1], files);
                QVERIFY(entry.value == Json(sceneIdentifier(w[1]).toStdString()));
                QVERIFY(entry.files.contains(w[1]));
                QStringList expected = multiset(before);
                if (w[0] == QLatin1String("drop")) {
                    state.insertDroppedEntry(entry, w[2].toInt());
                } else if (w[0] == QLatin1String("after")) {
                    state.insertDroppedEntry(entry, w[2].toInt() + 1,
                                             SceneOrderEditorState::Snap::Down);
                } else {
                    expected.removeOne(
                        json::compactForm(before.at(state.rows().at(w[2].toInt()).entry).value));
                    state.replaceWithDroppedEntry(entry, w[2].toInt());
                }
                expected.append(json::compactForm(entry.value));
                expected.sort();
                QCOMPARE(multiset(*state.workingOrder()), expected);
            } else {
                QFAIL(qPrintable(QStringLiteral("unknown step ") + rawStep));
            }
        }
        const QStringList onScreen = shown(*state.workingOrder());

        DeviceScenes saveScan(tree.path());
        const OrderSave save = saveSceneOrder(saveScan, *state.workingOrder(), loaded.showcard);
        QVERIFY(!save.changedOnDevice);
        QCOMPARE(tree.read(QStringLiteral("showcard.json")), writtenShowcard(written));
        QCOMPARE(save.written, writtenShowcard(written));

        // Read back, the device shows exactly the rows the screen showed.
        DeviceScenes reloadScan(tree.path());
        QCOMPARE(shown(readSceneOrder(reloadScan).order), onScreen);
    }

    // Rows come from the entries: one per file an entry names, in listing order, and one for an
    // entry that names none.
    void rowsOfTheLoadedOrder()
    {
        TestTree tree;
        writeDevice(tree, scenes, sceneText("{'order': ['ghost', 'rain', 'rain.bak', 'fire']}"));
        DeviceScenes scan(tree.path());
        const LoadedOrder loaded = readSceneOrder(scan);
        QStringList rain;
        for (const QString &file : scan.files()) {
            if (file.startsWith(QLatin1String("rain.")))
                rain.append(QStringLiteral("\"rain\":") + file);
        }
        const QStringList expected = QStringList{QStringLiteral("\"ghost\":-")} + rain
            + names({"\"rain.bak\":rain.bak", "\"fire\":fire.json"});
        QCOMPARE(shown(loaded.order), expected);
        QCOMPARE(loaded.showcard, tree.read(QStringLiteral("showcard.json")));
        QCOMPARE(loaded.order.at(0).text(), QStringLiteral("ghost"));
    }

    void loadsNothingFromAnUnreadableDevice_data()
    {
        QTest::addColumn<QByteArray>("showcard");
        QTest::addColumn<bool>("bytesKept");
        QTest::newRow("no show card") << QByteArray() << false;
        QTest::newRow("not json") << QByteArray(R"({"order": [)") << false;
        QTest::newRow("no scenes directory")
            << QByteArray(R"({"scenes": "gone", "order": ["a"]})") << true;
    }

    void loadsNothingFromAnUnreadableDevice()
    {
        QFETCH(QByteArray, showcard);
        QFETCH(bool, bytesKept);
        TestTree tree;
        writeDevice(tree, scenes);
        QVERIFY(replaceShowcard(tree, showcard));
        DeviceScenes scan(tree.path());
        const LoadedOrder loaded = readSceneOrder(scan);
        QVERIFY(loaded.order.isEmpty());
        QCOMPARE(loaded.showcard.has_value(), bytesKept);
    }

    // A show card changed on the device since the order was loaded is never overwritten blindly;
    // saving over it anyway is the caller's choice (no bytes to compare).
    void changedShowcardIsNotOverwritten()
    {
        TestTree tree;
        const QByteArray original = sceneText("{'order': ['hello', 'clock'], 'brightness': 80}");
        writeDevice(tree, scenes, original);
        DeviceScenes loadScan(tree.path());
        const LoadedOrder loaded = readSceneOrder(loadScan);
        SceneOrder reversed{loaded.order.at(1), loaded.order.at(0)};

        // A rewrite that changes one blank is a change: times on FAT are too coarse to tell.
        const QByteArray elsewhere = sceneText("{'order': ['hello', 'clock'],  'brightness': 80}");
        tree.write(QStringLiteral("showcard.json"), elsewhere);
        DeviceScenes conflictScan(tree.path());
        const OrderSave refused = saveSceneOrder(conflictScan, reversed, loaded.showcard);
        QVERIFY(refused.changedOnDevice);
        QVERIFY(refused.written.isEmpty());
        QCOMPARE(tree.read(QStringLiteral("showcard.json")), elsewhere);

        tree.write(QStringLiteral("showcard.json"), "{\"order\": [");
        DeviceScenes brokenScan(tree.path());
        QVERIFY(saveSceneOrder(brokenScan, reversed, loaded.showcard).changedOnDevice);

        tree.write(QStringLiteral("showcard.json"), elsewhere);
        DeviceScenes overwriteScan(tree.path());
        const OrderSave overwritten = saveSceneOrder(overwriteScan, reversed, std::nullopt);
        QCOMPARE(tree.read(QStringLiteral("showcard.json")),
                 writtenShowcard(names({"\"clock\"", "\"hello\""}), ",\n  \"brightness\": 80"));
        QCOMPARE(overwritten.written, tree.read(QStringLiteral("showcard.json")));

        // The bytes written are the ones a later save compares with.
        DeviceScenes againScan(tree.path());
        QVERIFY(!saveSceneOrder(againScan, loaded.order, overwritten.written).changedOnDevice);
    }

    void saveFailsWithoutWriting_data()
    {
        QTest::addColumn<QByteArray>("showcard");
        QTest::addColumn<QString>("description");
        QTest::newRow("no show card") << QByteArray() << "Exception: showcard.json not found";
        QTest::newRow("no scenes directory") << QByteArray(R"({"scenes": "gone", "order": []})")
                                             << "Exception: Scenes directory not found";
    }

    void saveFailsWithoutWriting()
    {
        QFETCH(QByteArray, showcard);
        QFETCH(QString, description);
        TestTree tree;
        writeDevice(tree, scenes);
        QVERIFY(replaceShowcard(tree, showcard));
        DeviceScenes scan(tree.path());
        try {
            saveSceneOrder(scan, {droppedEntry(QStringLiteral("hello.json"), {})}, showcard);
            QFAIL("the save should have failed");
        } catch (const Failure &failure) {
            QCOMPARE(failure.description(), description);
        }
        QCOMPARE(tree.read(QStringLiteral("showcard.json")), showcard);
    }

    // Files that come and go on the device add and remove rows; the entries stay as they are.
    void relinkFollowsTheFiles()
    {
        SceneOrder order = sceneOrderOf(Json::parse(R"(["rain", "ghost", 3])"),
                                        names({"rain.json", "clock.json"}));
        QCOMPARE(order.at(0).files, names({"rain.json"}));
        QVERIFY(relinkOrder(order, names({"rain.bak", "ghost.json", "3.json", "rain.json"})));
        QCOMPARE(order.at(0).files, names({"rain.bak", "rain.json"}));
        QCOMPARE(order.at(1).files, names({"ghost.json"}));
        QCOMPARE(order.at(2).files, names({"3.json"}));
        QVERIFY(order.at(2).value == Json(3));
        QVERIFY(!relinkOrder(order, names({"rain.bak", "ghost.json", "3.json", "rain.json"})));
        QVERIFY(relinkOrder(order, {}));
        QVERIFY(std::all_of(order.cbegin(), order.cend(),
                            [](const OrderEntry &entry) { return entry.files.isEmpty(); }));
    }
};

QTEST_GUILESS_MAIN(SceneOrderTest)
#include "tst_scene_order.moc"
