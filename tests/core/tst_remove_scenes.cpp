// Removing scene files from a device so that the order never names a removed file.
#include "core/content/device_scenes.h"
#include "core/editor/order_removal.h"
#include "core/files/json_file.h"
#include "core/support/failure.h"
#include "core/transfer/remove_scenes.h"
#include "shared/scene_fixtures.h"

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
};

QTEST_GUILESS_MAIN(RemoveScenesTest)
#include "tst_remove_scenes.moc"
