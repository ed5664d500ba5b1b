// A show card whose "scenes" makes the drive root the scenes folder: every other file of the root
// is a scene file, but the show card never is, whichever spelling names the root. Listings do not
// show it, the order does not name it, and removing, adding, editing and repairing never take it
// for a scene, so it is neither deleted nor overwritten.
#include "core/content/device_scenes.h"
#include "core/content/scene_listing.h"
#include "core/content/showcard_repair.h"
#include "core/scenes/scene_rewrite.h"
#include "core/support/failure.h"
#include "core/transfer/add_scenes.h"
#include "core/transfer/remove_scenes.h"
#include "shared/scene_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kFire = sceneText("{'name': 'Fire', 'frames': [[['text', 'Hot']]]}");

// The show card of a device whose scenes are in the folder `scenes` names, ordering the show
// card by its identifier and whole name beside the one scene.
QByteArray showcardNaming(const QString &scenes)
{
    return QByteArray("{\n  \"scenes\": \"") + scenes.toUtf8()
        + "\",\n  \"order\": [\n    \"showcard\",\n    \"fire\",\n    \"showcard.json\"\n  ]\n}";
}

} // namespace

class RootScenesTest : public QObject
{
    Q_OBJECT

private slots:
    void showcardIsNoScene_data()
    {
        QTest::addColumn<QString>("scenes");
        QTest::addColumn<bool>("throughLink"); // "scenes" names a link to the root
        QTest::newRow("empty") << u""_s << false;
        QTest::newRow("a dot") << u"."_s << false;
        QTest::newRow("a dot and a slash") << u"./"_s << false;
        QTest::newRow("dots and slashes") << u"././"_s << false;
        QTest::newRow("a link to the root") << u"here"_s << true;
    }

    void showcardIsNoScene()
    {
        QFETCH(QString, scenes);
        QFETCH(bool, throughLink);
        TestTree device;
        const QByteArray showcard = showcardNaming(scenes);
        device.write(u"showcard.json"_s, showcard);
        device.write(u"fire.json"_s, kFire);
        device.write(u"notes.txt"_s, "not a scene, but a file of the scenes folder");
        if (throughLink)
            QVERIFY(QFile::link(device.path(), device.path(scenes)));
        const auto unchanged = [&] {
            return device.read(u"showcard.json"_s) == showcard
                && device.read(u"fire.json"_s) == kFire;
        };

        // Listed: every file of the root but the show card.
        DeviceScenes scan(device.path());
        QVERIFY2(scan.lookup().outcome == ShowcardOutcome::Found, qPrintable(scenes));
        QCOMPARE(loadAvailableScenesFromDevice(scan),
                 (QStringList{u"fire.json"_s, u"notes.txt"_s}));
        QVERIFY(!scan.sceneFileExists(u"showcard.json"_s));
        QVERIFY(!scan.sceneFileExists(u"SHOWCARD.JSON"_s));
        QCOMPARE(getOrderedSceneFilesFromDevice(scan), QStringList{u"Fire"_s});

        // Removed: refused, with the order and the show card as they were.
        QVERIFY_THROWS_EXCEPTION(Failure, describeRemoval(scan, u"showcard.json"_s));
        const RemoveResult removed = removeScenes(device.path(), {u"showcard.json"_s});
        QCOMPARE(removed.files,
                 (QList<RemovedFile>{{u"showcard.json"_s, false,
                                      u"showcard.json is not a file of the scenes folder"_s}}));
        QVERIFY(!removed.orderChanged);
        QVERIFY(unchanged());

        // Added as a file of that name: it collides with the show card, which it cannot replace.
        TestTree computer;
        computer.write(u"showcard.json"_s, kFire);
        const AddPlan plan = planAdd(device.path(), {computer.path(u"showcard.json"_s)});
        QCOMPARE(plan.items.first().collidesWith, QStringList{u"showcard.json"_s});
        QCOMPARE(plan.items.first().replaceTarget, QString());
        const AddResult replaced = addScenes(plan, {CollisionChoice::Replace, {}});
        QCOMPARE(replaced.files.first().outcome, AddOutcome::Unresolved);
        QVERIFY(unchanged());
        const AddResult kept = addScenes(plan, {CollisionChoice::KeepBoth, {}});
        QCOMPARE(kept.files.first().outcome, AddOutcome::Written);
        QCOMPARE(kept.files.first().deviceName, u"showcard (2).json"_s);
        QCOMPARE(device.read(u"showcard (2).json"_s), kFire);
        QVERIFY(unchanged());

        // Edited by its file name: no scene file of that name.
        QVERIFY(!updateTextAnimationFile(u"showcard.json"_s, {u"Card"_s, u"Hi"_s}, device.path()));
        QVERIFY(unchanged());
    }

    // A damaged show card of such a device is rebuilt from the scene files of the root: neither
    // it nor the copy the repair keeps of it becomes an entry.
    void repairOrdersNoShowcard()
    {
        TestTree device;
        device.write(u"showcard.json"_s, "{\"scenes\": \"\", \"order\": [\"fi");
        device.write(u"fire.json"_s, kFire);
        const ShowcardRebuild rebuild = rebuildShowcard(device.path(), std::nullopt);
        QCOMPARE(rebuild.keptCopy, device.path(u"showcard.damaged.json"_s));
        const ShowcardRecovery again = recoverShowcard(device.path(), std::nullopt);
        QCOMPARE(QString::fromStdString(again.showcard.at("order").dump()), u"[\"fire\"]"_s);
        const RebuiltOrder order = rebuiltOrder(device.path(), again);
        QVERIFY(!order.files.contains(u"showcard.json"_s));
    }
};

QTEST_GUILESS_MAIN(RootScenesTest)
#include "tst_root_scenes.moc"
