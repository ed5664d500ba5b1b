// The sweep of the temporary files that killed writes leave: only names the guarded writer gives
// its own temporaries go, only once a minute old, from every folder of the device the app writes
// into, and from the folder of a backup archive on the computer.
#include "core/backup/backup.h"
#include "core/files/json_file.h"
#include "core/transfer/leftovers.h"
#include "shared/scene_fixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

// The writer's temporary name of `target` (a path), as a killed write leaves it.
QString temporaryOf(const QString &target, quint32 random = 0x2a1b3c)
{
    const qsizetype slash = target.lastIndexOf(u'/') + 1;
    return target.left(slash) + json::temporaryFileName(target.mid(slash), random);
}

// Sets the file's modification time `seconds` into the past.
void age(const QString &path, int seconds)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-seconds),
                             QFileDevice::FileModificationTime));
}

enum Kind { File, Folder, Link };

} // namespace

class LeftoversTest : public QObject
{
    Q_OBJECT

private slots:
    // One entry on a device whose show card names "my scenes", swept with the default age.
    void namesThatGoAndStay_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("goes");

        const int old = 3600;
        QTest::newRow("the show card's, in the root")
            << temporaryOf(u"showcard.json"_s) << int(File) << old << true;
        QTest::newRow("a scene's, in the scenes folder")
            << temporaryOf(u"my scenes/fire.json"_s) << int(File) << old << true;
        QTest::newRow("in a folder a restore wrote")
            << temporaryOf(u"extras/2001/photo.json"_s) << int(File) << old << true;
        QTest::newRow("in a folder that is no longer the scenes folder")
            << temporaryOf(u"animations/fire.json"_s) << int(File) << old << true;
        QTest::newRow("the largest number")
            << temporaryOf(u"my scenes/fire.json"_s, 0xffffffffu) << int(File) << old << true;
        QTest::newRow("a little over a minute old")
            << temporaryOf(u"my scenes/fire.json"_s) << int(File) << 62 << true;

        QTest::newRow("younger than a minute: a live write")
            << temporaryOf(u"my scenes/fire.json"_s) << int(File) << 30 << false;
        QTest::newRow("dated ahead of the clock")
            << temporaryOf(u"my scenes/fire.json"_s) << int(File) << -600 << false;
        QTest::newRow("the owner's, in the old pattern")
            << u"todo.1234567.tmp"_s << int(File) << old << false;
        QTest::newRow("a scene's name in the old pattern")
            << u"my scenes/fire.json.0000001.tmp"_s << int(File) << old << false;
        QTest::newRow("the mark in capitals")
            << u"my scenes/fire.json.~GC0000001.tmp"_s << int(File) << old << false;
        QTest::newRow("a capital digit")
            << u"my scenes/fire.json.~gc000000A.tmp"_s << int(File) << old << false;
        QTest::newRow("six digits")
            << u"my scenes/fire.json.~gc000001.tmp"_s << int(File) << old << false;
        QTest::newRow("eight digits")
            << u"my scenes/fire.json.~gc00000001.tmp"_s << int(File) << old << false;
        QTest::newRow("beyond 32 bits")
            << u"my scenes/fire.json.~gc1z141z4.tmp"_s << int(File) << old << false;
        QTest::newRow("a blank for a digit")
            << u"my scenes/fire.json.~gc 000001.tmp"_s << int(File) << old << false;
        QTest::newRow("no name before the mark")
            << u"my scenes/.~gc0000001.tmp"_s << int(File) << old << false;
        QTest::newRow("other endings")
            << u"my scenes/fire.json.~gc0000001.temp"_s << int(File) << old << false;
        QTest::newRow("another program's") << u"my scenes/notes.tmp"_s << int(File) << old << false;
        QTest::newRow("a partial download") << u"backup.zip.part"_s << int(File) << old << false;
        QTest::newRow("a folder of the name")
            << temporaryOf(u"my scenes/fire.json"_s) << int(Folder) << old << false;
        QTest::newRow("a link of the name")
            << temporaryOf(u"my scenes/fire.json"_s) << int(Link) << old << false;
        QTest::newRow("in the systems' trash")
            << temporaryOf(u".Trash-1000/files/fire.json"_s) << int(File) << old << false;
        QTest::newRow("in the systems' own folder")
            << temporaryOf(u"System Volume Information/fire.json"_s) << int(File) << old << false;
    }

    void namesThatGoAndStay()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        QFETCH(int, ageSeconds);
        QFETCH(bool, goes);

        TestTree device;
        writeDevice(device, {}, sceneText("{'scenes': 'my scenes', 'order': ['fire']}"));
        device.write(u"my scenes/fire.json"_s, "{}");
        const QString full = device.path(path);
        QVERIFY(QDir().mkpath(QFileInfo(full).absolutePath()));
        if (kind == Folder) {
            QVERIFY(QDir().mkpath(full));
        } else if (kind == Link) {
            QVERIFY(QFile::link(device.path(u"my scenes/fire.json"_s), full));
        } else {
            device.write(path, "{\"cut\": ");
            age(full, ageSeconds);
        }

        const LeftoverSweep sweep = sweepLeftoverTemporaries(device.path());
        QCOMPARE(sweep.removed, goes ? QStringList{full} : QStringList());
        QCOMPARE(sweep.failed, QStringList());
        QCOMPARE(QFileInfo::exists(full) || QFileInfo(full).isSymLink(), !goes);
        // A young temporary of the writer's is spared, and said so.
        QCOMPARE(sweep.spared.contains(full),
                 !goes && json::isTemporaryFileName(path.section(u'/', -1)) && kind == File
                     && ageSeconds < 60);
        // Nothing else on the device is touched, the link's target included.
        QCOMPARE(device.read(u"my scenes/fire.json"_s), QByteArray("{}"));
        QVERIFY(QFile::exists(device.path(u"showcard.json"_s)));
    }

    // The age is the caller's: with none, a temporary written this very moment goes too.
    void minimumAgeIsTheCallers()
    {
        TestTree device;
        writeDevice(device, {});
        const QString young = device.path(temporaryOf(u"animations/fire.json"_s));
        device.write(temporaryOf(u"animations/fire.json"_s), "{");
        QCOMPARE(sweepLeftoverTemporaries(device.path()).spared, QStringList{young});
        QCOMPARE(sweepLeftoverTemporaries(device.path(), std::chrono::seconds(0)).removed,
                 QStringList{young});
    }

    // A device without a show card, or with a damaged one, is swept all the same: the sweep
    // needs nothing from it.
    void needsNoShowcard()
    {
        TestTree device;
        device.write(u"showcard.json"_s, "{\"scenes\": \"anim");
        device.write(temporaryOf(u"showcard.json"_s), "{}");
        device.write(temporaryOf(u"anim/fire.json"_s), "{}");
        age(device.path(temporaryOf(u"showcard.json"_s)), 3600);
        age(device.path(temporaryOf(u"anim/fire.json"_s)), 3600);
        QCOMPARE(sweepLeftoverTemporaries(device.path()).removed.size(), 2);
        QCOMPARE(QDir(device.path()).entryList(QDir::Files), QStringList{u"showcard.json"_s});
        QCOMPARE(QDir(device.path(u"anim"_s)).entryList(QDir::Files), QStringList());
    }

    // A backup holds the owner's files that merely look like temporaries, and none of the
    // writer's. (What a killed backup left beside its archive is the backup suite's.)
    void backupsKeepLookAlikes()
    {
        TestTree device;
        writeDevice(device, {{u"fire.json"_s, paddedScene("fire")}});
        device.write(u"animations/todo.1234567.tmp"_s, "owner's");
        device.write(temporaryOf(u"animations/fire.json"_s), "cut");
        QStringList paths;
        for (const BackupFile &file : deviceFilesToBackUp(device.path()))
            paths.append(file.path);
        QCOMPARE(paths,
                 (QStringList{u"animations/fire.json"_s, u"animations/todo.1234567.tmp"_s,
                              u"showcard.json"_s}));
    }
};

QTEST_GUILESS_MAIN(LeftoversTest)
#include "tst_leftovers.moc"
