// A restore as one run on one device: hostile archives and device states, each refused with
// nothing written or restored whole; a mount that vanishes, or another device at the path,
// between two files stops it with nothing written anywhere else; and a backup of names FAT
// holds restores, while one its restore would refuse is refused. The archives are made with
// Python's zipfile (the hostile ones) or by the backup itself; the vanishing mount is a tmpfs.
#include "core/backup/backup.h"
#include "core/backup/restore.h"
#include "core/support/failure.h"
#include "shared/files.h"
#include "shared/scene_fixtures.h"
#include "shared/tmpfs_mount.h"

#include <QProcess>
#include <QTest>

#include <sys/stat.h>

using namespace glimmercube;
using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

using Entries = QList<QPair<QString, QByteArray>>;

const QByteArray kShowcard =
    sceneText("{'scenes': 'animations', 'order': ['fire', 'rain', 'sun']}");
const QByteArray kBackupShowcard = sceneText("{'scenes': 'animations', 'order': ['fire', 'rain']}");

// The device every case starts from: a show card and three scenes.
void writeCube(const QString &root)
{
    writeText(root + u"/showcard.json"_s, kShowcard);
    for (const char *scene : {"fire", "rain", "sun"})
        writeText(root + u"/animations/"_s + QString::fromLatin1(scene) + u".json"_s,
                  paddedScene(scene));
}

// A zip archive of `entries`, written by Python's zipfile.
bool writeZip(const QString &path, const Entries &entries)
{
    QByteArray list = "[";
    for (const auto &[name, bytes] : entries)
        list += "[\"" + name.toUtf8() + "\", \"" + bytes.toBase64() + "\"],";
    if (list.endsWith(','))
        list.chop(1);
    list += "]";
    QProcess python;
    python.start(u"python3"_s,
                 {u"-c"_s,
                  u"import base64, json, sys, zipfile\n"
                  "with zipfile.ZipFile(sys.argv[1], 'w') as archive:\n"
                  "    for name, data in json.load(sys.stdin):\n"
                  "        info = zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0))\n"
                  "        archive.writestr(info, base64.b64decode(data))\n"_s,
                  path});
    python.write(list);
    python.closeWriteChannel();
    return python.waitForFinished(60000) && python.exitCode() == 0;
}

// The backup of the usual device after a day of use: another order and a changed scene.
Entries aBackup()
{
    return {{u"showcard.json"_s, kBackupShowcard},
            {u"animations/fire.json"_s, paddedScene("fire, restored")},
            {u"animations/rain.json"_s, paddedScene("rain")}};
}

enum class Case {
    NameTooLongForFat,
    NameTooLongForTheFileSystem,
    FifoAtATarget,
    ReadOnlyTarget,
    FolderLinkLeavingTheDevice,
    FileLinkLeavingTheDevice,
    OnlyAPhoto,
    EmptyZip,
    ShowcardNotJson,
    SameLengthChangeAfterTheCheck,
    ExactRemovesMost,
};

} // namespace

Q_DECLARE_METATYPE(Case)
Q_DECLARE_METATYPE(glimmercube::RestoreChoice)

class RestoreTransactionTest : public QObject
{
    Q_OBJECT

private slots:
    // Each case is refused with nothing written (the device and what its links lead to stay
    // byte for byte), or is restored whole: exactly the files of the plan, the show card as
    // the plan has it.
    void nothingOrTheWholePlan_data()
    {
        QTest::addColumn<Case>("kind");
        QTest::addColumn<RestoreChoice>("choice");
        QTest::addColumn<QString>("refusal"); // a part of it; empty: it is restored
        QTest::addColumn<QStringList>("written");

        const RestoreChoice plain;
        const RestoreChoice exact{.exact = true};
        const RestoreChoice forced{.notABackupAccepted = true};
        QTest::newRow("a name longer than the device takes")
            << Case::NameTooLongForFat << exact
            << u"has a name longer than the 240 characters the device takes"_s << QStringList();
        QTest::newRow("a name longer than the file system takes")
            << Case::NameTooLongForTheFileSystem << exact
            << u"has a name longer than the device's file system takes"_s << QStringList();
        QTest::newRow("a FIFO at a target")
            << Case::FifoAtATarget << exact
            << u"\"animations/fire.json\" is no regular file on the device"_s << QStringList();
        QTest::newRow("a read-only file at a target")
            << Case::ReadOnlyTarget << exact
            << u"\"animations/fire.json\" is read-only on the device"_s << QStringList();
        QTest::newRow("a folder linked off the device")
            << Case::FolderLinkLeavingTheDevice << plain
            << u"lies in \"animations\", a link on the device"_s << QStringList();
        QTest::newRow("a file linked off the device")
            << Case::FileLinkLeavingTheDevice << plain
            << u"\"animations/fire.json\" is a link on the device"_s << QStringList();
        QTest::newRow("only a photo, exact")
            << Case::OnlyAPhoto << exact
            << u"photo.zip is not a backup of a device: it holds no showcard.json"_s
            << QStringList();
        QTest::newRow("only a photo")
            << Case::OnlyAPhoto << plain << u"it holds no showcard.json"_s << QStringList();
        QTest::newRow("only a photo, accepted")
            << Case::OnlyAPhoto << forced << QString() << QStringList{u"photos/cat.jpg"_s};
        QTest::newRow("an empty zip, accepted and exact")
            << Case::EmptyZip << RestoreChoice{.exact = true, .notABackupAccepted = true}
            << u"This removes 4 of 4 files from the device, and that was not confirmed"_s
            << QStringList();
        QTest::newRow("an empty zip, accepted")
            << Case::EmptyZip << forced << QString() << QStringList();
        QTest::newRow("a show card that is not JSON")
            << Case::ShowcardNotJson << plain
            << u"its showcard.json is damaged and is not restored: it is not valid JSON"_s
            << QStringList();
        QTest::newRow("a show card that is not JSON, accepted")
            << Case::ShowcardNotJson << forced << QString()
            << QStringList{u"animations/fire.json"_s};
        QTest::newRow("a change of the same length after the check")
            << Case::SameLengthChangeAfterTheCheck << plain
            << u"The files on the device changed since the backup was checked"_s << QStringList();
        QTest::newRow("exact, removing most files")
            << Case::ExactRemovesMost << exact << u"This removes 3 of 4 files from the device"_s
            << QStringList();
        QTest::newRow("exact, removing most files, confirmed")
            << Case::ExactRemovesMost << RestoreChoice{.exact = true, .removalConfirmed = true}
            << QString() << QStringList{u"showcard.json"_s};
    }

    void nothingOrTheWholePlan()
    {
        QFETCH(Case, kind);
        QFETCH(RestoreChoice, choice);
        QFETCH(QString, refusal);
        QFETCH(QStringList, written);
        TestTree tree;
        const QString root = tree.path(u"cube"_s);
        const QString elsewhere = tree.path(u"elsewhere"_s);
        writeCube(root);
        writeText(elsewhere + u"/fire.json"_s, "the computer's own file");

        Entries entries = aBackup();
        const QString fire = root + u"/animations/fire.json"_s;
        switch (kind) {
        case Case::NameTooLongForFat:
            entries.append({u"animations/"_s + QString(250, u'x') + u".json"_s, "{}"});
            break;
        case Case::NameTooLongForTheFileSystem:
            // 85 characters FAT holds, 245 bytes of UTF-8, and the writer's temporary longer.
            entries.append({u"animations/"_s + QString(80, QChar(0x3042)) + u".json"_s, "{}"});
            break;
        case Case::FifoAtATarget:
            QVERIFY(QFile::remove(fire));
            QCOMPARE(::mkfifo(QFile::encodeName(fire).constData(), 0644), 0);
            break;
        case Case::ReadOnlyTarget:
            QVERIFY(QFile::setPermissions(fire, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
            break;
        case Case::FolderLinkLeavingTheDevice:
            QVERIFY(QDir(root + u"/animations"_s).removeRecursively());
            QVERIFY(QFile::link(elsewhere, root + u"/animations"_s));
            break;
        case Case::FileLinkLeavingTheDevice:
            QVERIFY(QFile::remove(fire));
            QVERIFY(QFile::link(elsewhere + u"/fire.json"_s, fire));
            break;
        case Case::OnlyAPhoto:
            entries = {{u"photos/cat.jpg"_s, "\xFF\xD8 a cat"}};
            break;
        case Case::EmptyZip:
            entries.clear();
            break;
        case Case::ShowcardNotJson:
            entries.first().second = "this is not JSON";
            break;
        case Case::SameLengthChangeAfterTheCheck:
        case Case::ExactRemovesMost:
            break;
        }
        if (kind == Case::ExactRemovesMost)
            entries = {{u"showcard.json"_s, kBackupShowcard}};
        const QString archive = tree.path(kind == Case::OnlyAPhoto ? u"photo.zip"_s : u"b.zip"_s);
        QVERIFY(writeZip(archive, entries));
        const auto before = treeSnapshot(tree.path());

        std::optional<RestoreResult> result;
        try {
            const RestorePlan plan = planRestore(root, archive);
            if (kind == Case::SameLengthChangeAfterTheCheck)
                writeText(root + u"/animations/sun.json"_s, paddedScene("moo"));
            const auto checked = treeSnapshot(tree.path());
            // The dry run's verdict is the run's.
            const RestoreRefusal verdict = restoreRefusal(plan, choice);
            try {
                result = restoreBackup(plan, choice);
            } catch (const Failure &) {
                QCOMPARE(treeSnapshot(tree.path()), checked);
                throw;
            }
            QCOMPARE(verdict.kind, RestoreRefusal::None);
        } catch (const Failure &failure) {
            QVERIFY2(!refusal.isEmpty(), qPrintable(failure.description()));
            QVERIFY2(failure.description().contains(refusal), qPrintable(failure.description()));
            if (kind != Case::SameLengthChangeAfterTheCheck)
                QCOMPARE(treeSnapshot(tree.path()), before);
            return;
        }
        QVERIFY2(refusal.isEmpty(), "it was restored");
        QVERIFY2(result->complete(), qPrintable(result->failure));
        QCOMPARE(result->written, written);
        QMap<QString, QByteArray> expected = filesBelow(root);
        for (const auto &[name, bytes] : entries) {
            if (written.contains(name))
                QCOMPARE(expected.value(name), bytes);
        }
        // A damaged show card never takes the place of the device's own.
        QCOMPARE(readText(root + u"/showcard.json"_s),
                 written.contains(u"showcard.json"_s) ? kBackupShowcard : kShowcard);
        if (kind == Case::ExactRemovesMost)
            QCOMPARE(filesBelow(root).keys(), QStringList{u"showcard.json"_s});
        QCOMPARE(readText(elsewhere + u"/fire.json"_s), "the computer's own file");
    }

    // The backup's files go first and the show card last, the files only on the device between
    // them, so that the device plays its old order or its new one at every step.
    void theShowcardGoesLast()
    {
        TestTree tree;
        const QString root = tree.path(u"cube"_s);
        writeCube(root);
        writeText(root + u"/notes.txt"_s, "mine");
        const QString archive = tree.path(u"b.zip"_s);
        Entries entries = aBackup();
        entries.append({u"animations/moon.json"_s, paddedScene("moon")});
        QVERIFY(writeZip(archive, entries));
        QStringList steps;
        const RestoreResult result =
            restoreBackup(planRestore(root, archive), {.exact = true},
                          [&](const QString &path) { steps.append(path.mid(root.size() + 1)); });
        QVERIFY2(result.complete(), qPrintable(result.failure));
        QCOMPARE(steps,
                 (QStringList{u"animations/fire.json"_s, u"animations/moon.json"_s,
                              u"animations/sun.json"_s, u"notes.txt"_s, u"showcard.json"_s}));
    }

    // The device's mount goes between two files, and nothing else or another device takes its
    // place: the restore stops at once and says what it wrote and what it did not; the folder
    // now at the path, the empty mount point or the other device, is left as it was.
    void deviceLeavesPartWay_data()
    {
        QTest::addColumn<bool>("anotherDevice");
        QTest::newRow("the mount vanishes") << false;
        QTest::newRow("another device at the path") << true;
    }

    void deviceLeavesPartWay()
    {
        QFETCH(bool, anotherDevice);
        TestTree tree;
        const QString root = tree.path(u"cube"_s);
        QVERIFY(QDir().mkpath(root));
        const TmpfsMount cube(root, u"1m"_s);
        if (!cube.mounted())
            QSKIP(qPrintable(u"cannot mount a tmpfs here: "_s + cube.error()));
        writeCube(root);
        const QString archive = tree.path(u"b.zip"_s);
        Entries entries = aBackup();
        for (const char *scene : {"a", "b", "c", "d"})
            entries.append({u"animations/new-"_s + QString::fromLatin1(scene) + u".json"_s,
                            paddedScene(scene)});
        QVERIFY(writeZip(archive, entries));
        const RestorePlan plan = planRestore(root, archive);

        std::unique_ptr<TmpfsMount> other;
        QMap<QString, QByteArray> otherFiles;
        int steps = 0;
        const RestoreResult result = restoreBackup(plan, {}, [&](const QString &) {
            if (++steps != 3)
                return;
            QCOMPARE(QProcess::execute(u"umount"_s, {u"-l"_s, root}), 0);
            if (anotherDevice) {
                other = std::make_unique<TmpfsMount>(root, u"1m"_s);
                QVERIFY(other->mounted());
                writeText(root + u"/showcard.json"_s, "{\"scenes\": \"other\"}");
            }
            otherFiles = filesBelow(root);
        });
        QVERIFY(!result.complete());
        QVERIFY2(result.failure.contains(root), qPrintable(result.failure));
        QCOMPARE(result.written,
                 (QStringList{u"animations/fire.json"_s, u"animations/new-a.json"_s}));
        QCOMPARE(result.notWritten,
                 (QStringList{u"animations/new-b.json"_s, u"animations/new-c.json"_s,
                              u"animations/new-d.json"_s, u"showcard.json"_s}));
        QCOMPARE(filesBelow(root), otherFiles);
    }

    // Backup and restore take the same names: a backup of names FAT holds (those Windows keeps
    // for its devices among them) restores onto the device; one its restore would refuse is
    // refused when the backup is made, naming the file, and leaves no archive.
    void backupsRestore_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        for (const QString &name : {u"aux.json"_s, u"CON"_s, u"nul.json"_s, u"com1.txt"_s})
            QTest::newRow(qPrintable(name)) << name << QString();
        QTest::newRow("what?.json")
            << u"what?.json"_s
            << u"\"animations/what?.json\" is no name the device's FAT can hold"_s;
        QTest::newRow("a trailing dot")
            << u"notes."_s << u"\"animations/notes.\" is no name the device's FAT can hold"_s;
        QTest::newRow("250 characters")
            << QString(250, u'y')
            << u"has a name longer than the 240 characters the device takes"_s;
    }

    void backupsRestore()
    {
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        TestTree tree;
        const QString root = tree.path(u"cube"_s);
        writeCube(root);
        const QString file = root + u"/animations/"_s + name;
        writeText(file, "{\"name\": \"kept\"}");
        const QString archive = tree.path(u"b.zip"_s);
        try {
            backUpDevice(root, archive);
            QVERIFY2(refusal.isEmpty(), "the backup was made");
        } catch (const Failure &failure) {
            QVERIFY2(failure.description().contains(refusal) && !refusal.isEmpty(),
                     qPrintable(failure.description()));
            QVERIFY(!QFile::exists(archive));
            return;
        }
        const QMap<QString, QByteArray> original = filesBelow(root);
        QVERIFY(QFile::remove(file));
        writeText(root + u"/animations/fire.json"_s, paddedScene("edited"));
        const RestoreResult result = restoreBackup(planRestore(root, archive), {});
        QVERIFY2(result.complete(), qPrintable(result.failure));
        QCOMPARE(filesBelow(root), original);
    }
};

QTEST_GUILESS_MAIN(RestoreTransactionTest)
#include "tst_restore_transaction.moc"
