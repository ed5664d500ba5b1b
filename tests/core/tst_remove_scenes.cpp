// Removing scene files from a device so that the order never names a removed file, and sweeping
// the temporary files a killed writer leaves.
#include "core/content/device_scenes.h"
#include "core/editor/order_removal.h"
#include "core/files/json_file.h"
#include "core/support/failure.h"
#include "core/transfer/leftovers.h"
#include "core/transfer/remove_scenes.h"
#include "shared/scene_fixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

QStringList words(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// Sets the file's modification time `seconds` into the past.
void age(const QString &path, int seconds)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-seconds),
                             QFileDevice::FileModificationTime));
}

} // namespace

class RemoveScenesTest : public QObject
{
    Q_OBJECT

private slots:
    // The listing holds fire.json, fire.night.json (one identifier), clock.json and rain.json.
    void orderAfterRemoval_data()
    {
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("an entry naming only the file goes, every time")
            << words("clock.json") << words("clock|fire|clock|rain") << words("fire|rain");
        QTest::newRow("an entry naming another file too stays")
            << words("fire.json") << words("fire|fire.json|fire.night.json")
            << words("fire|fire.night.json");
        QTest::newRow("an entry whose files all go, goes")
            << words("fire.json|fire.night.json") << words("clock|fire|fire.night.json")
            << words("clock");
        QTest::newRow("entries naming no file stay")
            << words("rain.json") << words("ghost|rain|") << words("ghost");
        QTest::newRow("nothing removed")
            << QStringList() << words("rain|clock") << words("rain|clock");
    }

    void orderAfterRemoval()
    {
        QFETCH(QStringList, removed);
        QFETCH(QStringList, order);
        QFETCH(QStringList, kept);
        const OrderAfterRemoval rule(words("fire.json|fire.night.json|clock.json|rain.json"),
                                     removed);
        QCOMPARE(rule.apply(order), kept);
    }

    // What a removal does to the order on screen, for the question it asks: the rows that go, and
    // the other unsaved changes the save before it writes.
    void removalOfTheOrderOnScreen()
    {
        const QStringList listing = words("fire.json|fire.night.json|clock.json|rain.json");
        SceneOrderEditorState state;
        state.loadFirst(
            sceneOrderOf(Json::parse(R"(["fire", "clock", "rain", "clock", "ghost"])"), listing));
        const auto removal = [&](const char *file, int orderRows) {
            return orderRemoval(state, {QString::fromUtf8(file), 0, orderRows});
        };
        QCOMPARE(removal("rain.json", 1), (OrderRemoval{1, true, {}, {}}));
        // An entry naming another file too stays, and the device's order does not name the file.
        QCOMPARE(removal("fire.json", 0), (OrderRemoval{0, false, {}, {}}));
        QVERIFY(!orderWithout(state, u"fire.json"_s));

        // Row 3, rain, deleted and not saved: every row is marked.
        QVERIFY(state.toggleOrDeleteAt(3));
        QVERIFY(state.toggleOrDeleteAt(3));
        QCOMPARE(removal("clock.json", 2), (OrderRemoval{2, true, {0, 1, 4}, {u"rain"_s}}));
        QCOMPARE(removal("rain.json", 1), (OrderRemoval{0, true, {0, 1, 2, 3, 4}, {}}));
        const std::optional<SceneOrder> kept = orderWithout(state, u"clock.json"_s);
        QVERIFY(kept);
        QCOMPARE(kept->size(), 2);
        QCOMPARE(kept->at(1).text(), u"ghost"_s);
    }

    // The order is written without the removed file's rows, other show card members kept; the
    // file goes; a name that is no scene file of the device is reported and the others go on.
    void removeScenesFromADevice()
    {
        TestTree device;
        writeDevice(device,
                    {{u"fire.json"_s, sceneText("{'name': 'Fire'}")},
                     {u"clock.json"_s, sceneText("{'name': 'Clock, with a longer text'}")},
                     {u"rain.json"_s, sceneText("{'name': 'Rain'}")}},
                    sceneText("{'scenes': 'animations', 'order': ['clock', 'fire', 'clock'], "
                              "'brightness': 80}"));
        {
            DeviceScenes scenes(device.path());
            QCOMPARE(describeRemoval(scenes, u"clock.json"_s),
                     (SceneRemovalInfo{u"clock.json"_s, 37, 2}));
            QCOMPARE(describeRemoval(scenes, u"rain.json"_s),
                     (SceneRemovalInfo{u"rain.json"_s, 16, 0}));
            QVERIFY_THROWS_EXCEPTION(Failure, describeRemoval(scenes, u"../showcard.json"_s));
        }

        const RemoveResult result =
            removeScenes(device.path(), words("clock.json|rain.json|../showcard.json|ghost.json"));
        QVERIFY(result.orderChanged);
        QCOMPARE(result.order, words("fire"));
        QVERIFY(!result.complete());
        QCOMPARE(result.files.size(), 4);
        QCOMPARE(result.files.at(0), (RemovedFile{u"clock.json"_s, true, {}}));
        QCOMPARE(result.files.at(1), (RemovedFile{u"rain.json"_s, true, {}}));
        QCOMPARE(result.files.at(2).reason,
                 u"../showcard.json is not a file of the scenes folder"_s);
        QVERIFY(!result.files.at(3).removed);
        const Json showcard = json::parse(device.read(u"showcard.json"_s));
        QCOMPARE(QString::fromStdString(showcard.at("order").dump()), u"[\"fire\"]"_s);
        QCOMPARE(showcard.at("brightness").get<int>(), 80);
        QCOMPARE(QDir(device.path(u"animations"_s)).entryList(QDir::Files), words("fire.json"));

        // The last row's file goes with its row; a file no row uses leaves the show card as it was.
        const RemoveResult last = removeScenes(device.path(), words("fire.json"));
        QVERIFY(last.complete());
        QCOMPARE(last.order, QStringList());
        const QByteArray emptied = device.read(u"showcard.json"_s);
        QVERIFY(json::parse(emptied).at("order").empty());
        device.write(u"animations/x.json"_s, "{}");
        const RemoveResult unused = removeScenes(device.path(), words("x.json"));
        QVERIFY(unused.complete());
        QVERIFY(!unused.orderChanged);
        QCOMPARE(device.read(u"showcard.json"_s), emptied);
    }

    // A device without a show card or scenes folder has nothing to remove, and nothing changes.
    void removeFromNoDevice()
    {
        TestTree device;
        device.write(u"animations/fire.json"_s, "{}");
        QVERIFY_THROWS_EXCEPTION(Failure, removeScenes(device.path(), words("fire.json")));
        device.write(u"showcard.json"_s, sceneText("{'scenes': 'gone', 'order': []}"));
        QVERIFY_THROWS_EXCEPTION(Failure, removeScenes(device.path(), words("fire.json")));
        QVERIFY(QFile::exists(device.path(u"animations/fire.json"_s)));
    }

    // Only the writer's own temporary names go, and only once old enough; in the root and the
    // scenes folder, never below or elsewhere.
    void sweepLeftovers()
    {
        TestTree device;
        writeDevice(device, {{u"fire.json"_s, "{}"}},
                    sceneText("{'scenes': 'my scenes', 'order': []}"));
        const QStringList old{u"showcard.json.0000001.tmp"_s, u"my scenes/fire.json.1z141z3.tmp"_s};
        const QStringList young{u"my scenes/rain.json.00abcde.tmp"_s};
        const QStringList others{
            u"my scenes/fire.json"_s,          u"my scenes/notes.tmp"_s,
            u"my scenes/x.json.123.tmp"_s,     u"my scenes/x.json.1z141z4.tmp"_s, // beyond 32 bits
            u"my scenes/x.json.ABCDEFG.tmp"_s, u"my scenes/deeper/y.json.0000001.tmp"_s,
            u"animations/z.json.0000001.tmp"_s};
        for (const QString &file : old + young + others)
            device.write(file, "{}");
        QVERIFY(QDir().mkpath(device.path(u"my scenes/folder.json.0000002.tmp"_s)));
        QVERIFY(QFile::link(device.path(u"my scenes/fire.json"_s),
                            device.path(u"link.json.0000003.tmp"_s)));
        for (const QString &file : old + others)
            age(device.path(file), 3600);
        age(device.path(young.first()), 30);

        const LeftoverSweep sweep = sweepLeftoverTemporaries(device.path());
        QStringList removed;
        for (const QString &file : old)
            removed.append(device.path(file));
        removed.sort();
        QStringList swept = sweep.removed;
        swept.sort();
        QCOMPARE(swept, removed);
        QCOMPARE(sweep.spared, QStringList{device.path(young.first())});
        QCOMPARE(sweep.failed, QStringList());
        for (const QString &file : old)
            QVERIFY(!QFile::exists(device.path(file)));
        for (const QString &file : young + others)
            QVERIFY2(QFile::exists(device.path(file)), qPrintable(file));
        QVERIFY(QFileInfo(device.path(u"my scenes/folder.json.0000002.tmp"_s)).isDir());
        QVERIFY(QFileInfo(device.path(u"link.json.0000003.tmp"_s)).isSymLink());

        // The age is the caller's: with none, the young one goes too.
        QCOMPARE(sweepLeftoverTemporaries(device.path(), std::chrono::seconds(0)).removed,
                 QStringList{device.path(young.first())});
    }
};

QTEST_GUILESS_MAIN(RemoveScenesTest)
#include "tst_remove_scenes.moc"
