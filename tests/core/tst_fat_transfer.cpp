// Adding and removing scene files on the device's own medium: FAT12 and FAT16 images mounted
// through FUSE, read back past the mount with mtools and checked with fsck.vfat.
#include "core/transfer/add_scenes.h"
#include "core/transfer/remove_scenes.h"
#include "shared/fat_volume.h"

#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

QByteArray sceneOf(const QByteArray &tag)
{
    return "{\"name\": \"" + tag + "\", \"frames\": [[[\"text\", \"" + QByteArray(700, 'x')
        + "\"]]]}";
}

const QByteArray kShowcard =
    "{\n  \"scenes\": \"animations\",\n  \"order\": [\n    \"fire\",\n    \"clock\"\n  ]\n}";

// The device before each test: kShowcard, and fire.json (holding `fire`), clock.json and
// rain.json in its scenes folder.
ToolRun formatWithScenes(FatVolume &volume, const QByteArray &fire)
{
    ToolRun run = volume.format();
    if (run.ok())
        run = volume.makeDirectory(u"::/animations"_s);
    for (const auto &[name, bytes] : {std::pair{u"::/showcard.json"_s, kShowcard},
                                      std::pair{u"::/animations/fire.json"_s, fire},
                                      std::pair{u"::/animations/clock.json"_s, sceneOf("clock")},
                                      std::pair{u"::/animations/rain.json"_s, sceneOf("rain")}}) {
        if (run.ok())
            run = volume.writeToImage(name, bytes);
    }
    return run;
}

} // namespace

class FatTransferTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        const QString missing = FatVolume::missingPrerequisite();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
    }

    // Proves: names FAT cannot hold or takes for one are handled, and the bytes land; cannot
    // prove a pull during the batch leaves every file whole (FUSE's rename is not the kernel's).
    // 20 files onto a device holding fire.json (in the order), clock.json (in the order) and
    // rain.json: 18 plain ones, "what?.json", which FAT cannot hold, and "FIRE.json", which
    // collides with fire.json; then clock.json and rain.json are removed.
    void addAndRemoveOnFat_data()
    {
        QTest::addColumn<FatType>("type");
        QTest::addColumn<CollisionChoice>("choice");
        QTest::addColumn<QString>("fireName"); // where FIRE.json's bytes land, if anywhere
        // fusefat cannot find a file whose long-name entries straddle two clusters of its
        // folder (plain mv on the mount fails alike), so the folder gets 4 KB clusters, which
        // hold this batch's entries in one.
        for (const FatType &type : {FatType{12, 2048, 8}, FatType{16, 20480, 8}}) {
            for (const auto &[choice, label, name] :
                 {std::tuple{CollisionChoice::Replace, "replace", u"fire.json"_s},
                  std::tuple{CollisionChoice::KeepBoth, "keep both", u"FIRE (2).json"_s},
                  std::tuple{CollisionChoice::Skip, "skip", QString()}})
                QTest::addRow("FAT%d, %s", type.bits, label) << type << choice << name;
        }
    }

    void addAndRemoveOnFat()
    {
        QFETCH(FatType, type);
        QFETCH(CollisionChoice, choice);
        QFETCH(QString, fireName);
        FatVolume volume(type);
        const ToolRun run = formatWithScenes(volume, sceneOf("old fire"));
        QVERIFY2(run.ok(), qPrintable(run.report()));
        QVERIFY2(volume.mount(), qPrintable(volume.fuseOutput()));

        QTemporaryDir computer;
        QStringList sources;
        QMap<QString, QByteArray> expected{{u"fire.json"_s, sceneOf("old fire")}};
        auto source = [&](const QString &name, const QByteArray &bytes) {
            QFile file(computer.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
            sources.append(file.fileName());
        };
        for (int i = 1; i <= 18; ++i) {
            const QString name = QStringLiteral("scene %1.json").arg(i);
            source(name, sceneOf(name.toUtf8()));
            expected.insert(name, sceneOf(name.toUtf8()));
        }
        source(u"what?.json"_s, sceneOf("what"));
        expected.insert(u"what_.json"_s, sceneOf("what"));
        source(u"FIRE.json"_s, sceneOf("new fire"));
        if (!fireName.isEmpty())
            expected.insert(fireName, sceneOf("new fire"));

        const AddResult added = addScenes(planAdd(volume.root(), sources), {choice, {}});
        QVERIFY2(added.complete(), qPrintable(added.failure));
        QCOMPARE(added.files.at(18).deviceName, u"what_.json"_s);
        const RemoveResult removed = removeScenes(volume.root(), {u"clock.json"_s, u"rain.json"_s});
        QVERIFY(removed.complete());
        QCOMPARE(removed.order, QStringList{u"fire"_s});
        QVERIFY(volume.unmount());

        QStringList names = expected.keys();
        names.sort(Qt::CaseInsensitive);
        QStringList inImage = volume.filesInImage(u"::/animations"_s);
        inImage.sort(Qt::CaseInsensitive);
        QStringList paths;
        for (const QString &name : names)
            paths.append(u"::/animations/"_s + name);
        QCOMPARE(inImage, paths);
        for (const QString &name : names)
            QCOMPARE(volume.readFromImage(u"::/animations/"_s + name), expected.value(name));
        QCOMPARE(
            volume.readFromImage(u"::/showcard.json"_s),
            QByteArray("{\n  \"scenes\": \"animations\",\n  \"order\": [\n    \"fire\"\n  ]\n}"));
        QCOMPARE(volume.filesInImage(u"::/"_s),
                 QStringList({u"::/animations/"_s, u"::/showcard.json"_s}));
        const ToolRun checked = volume.check();
        QVERIFY2(checked.ok(), qPrintable(checked.report()));
    }

    // A device filled to its last cluster: the show card's new order needs room of its own
    // before the old one goes, so removing a scene the order names alone is refused with what to
    // do, and nothing changes; removed together with a scene the order does not use, that one
    // goes first and makes the room.
    void removeOnAFullDevice()
    {
        FatVolume volume(FatType{12, 2048, 8});
        ToolRun run = formatWithScenes(volume, sceneOf("fire"));
        if (run.ok())
            run = volume.fill();
        QVERIFY2(run.ok(), qPrintable(run.report()));
        QVERIFY2(volume.mount(), qPrintable(volume.fuseOutput()));

        const RemoveResult refused = removeScenes(volume.root(), {u"clock.json"_s});
        QCOMPARE(refused.files.size(), 1);
        QVERIFY(!refused.files.at(0).removed);
        QVERIFY2(refused.files.at(0).reason.endsWith(
                     u"No space left on device. Remove a scene the order does not use first"_s),
                 qPrintable(refused.files.at(0).reason));
        QVERIFY(!refused.orderChanged);
        QCOMPARE(refused.order, (QStringList{u"fire"_s, u"clock"_s}));

        const RemoveResult removed = removeScenes(volume.root(), {u"clock.json"_s, u"rain.json"_s});
        QVERIFY(removed.complete());
        QCOMPARE(removed.order, QStringList{u"fire"_s});
        QVERIFY(volume.unmount());

        QCOMPARE(volume.filesInImage(u"::/animations"_s),
                 QStringList{u"::/animations/fire.json"_s});
        QCOMPARE(volume.readFromImage(u"::/animations/fire.json"_s), sceneOf("fire"));
        QCOMPARE(
            volume.readFromImage(u"::/showcard.json"_s),
            QByteArray("{\n  \"scenes\": \"animations\",\n  \"order\": [\n    \"fire\"\n  ]\n}"));
        const ToolRun checked = volume.check();
        QVERIFY2(checked.ok(), qPrintable(checked.report()));
    }
};

QTEST_GUILESS_MAIN(FatTransferTest)
#include "tst_fat_transfer.moc"
