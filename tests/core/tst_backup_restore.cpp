// Backing a device up to one zip archive and restoring it: round trips on the device's own
// medium (FAT images mounted through FUSE, read back with mtools, checked with fsck.vfat), and
// hostile archives, built here with Python's zipfile, which write nothing.
#include "core/backup/backup.h"
#include "core/backup/restore.h"
#include "core/files/json_file.h"
#include "core/support/failure.h"
#include "core/transfer/leftovers.h"
#include "shared/demo_device.h"
#include "shared/fat_volume.h"
#include "shared/files.h"
#include "shared/scene_fixtures.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace glimmercube;
using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

// Every file below `root` with its modification time, in seconds.
QMap<QString, qint64> timesBelow(const QString &root)
{
    QMap<QString, qint64> times;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        times.insert(QDir(root).relativeFilePath(it.filePath()),
                     it.fileInfo().lastModified().toSecsSinceEpoch());
    }
    return times;
}

// A device of `count` scene files that together take `total` bytes: 50 in "animations", the
// rest in folders of 50 below "sets".
QMap<QString, QByteArray> generatedDevice(int count, qint64 total)
{
    const QByteArray showcard = "{\"scenes\": \"animations\", \"order\": []}";
    QMap<QString, QByteArray> files{{u"showcard.json"_s, showcard}};
    const qint64 each = (total - showcard.size()) / count;
    for (int i = 0; i < count; ++i) {
        const qint64 bytes = i == 0 ? total - showcard.size() - each * (count - 1) : each;
        const QString folder = i < 50
            ? u"animations"_s
            : QStringLiteral("sets/set%1").arg(i / 50, 2, 10, QLatin1Char('0'));
        files.insert(folder + QStringLiteral("/s%1.json").arg(i, 4, 10, QLatin1Char('0')),
                     paddedScene(QByteArray::number(i), int(bytes)));
    }
    return files;
}

// The Python that builds each hostile archive of the table: `python3 - CASE PATH`.
constexpr char kHostileArchives[] = R"PY(
import sys, zipfile
case, path = sys.argv[1], sys.argv[2]
def plain(entries, method=zipfile.ZIP_STORED):
    with zipfile.ZipFile(path, "w", method) as archive:
        for name, data in entries:
            archive.writestr(name, data)
def entry(name, mode):
    info = zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0))
    info.create_system = 3
    info.external_attr = mode << 16
    return info
def patched(old, new):
    data = open(path, "rb").read()
    assert data.count(old) >= 1
    open(path, "wb").write(data.replace(old, new))
ok = ("showcard.json", b'{"scenes": "animations", "order": []}')
if case == "absolute":
    plain([ok, ("/etc/evil.json", b"{}")])
elif case == "dot-dot":
    plain([ok, ("animations/../../evil.json", b"{}")])
elif case == "drive letter":
    plain([ok, ("C:/evil.json", b"{}")])
elif case == "backslashes":
    plain([ok, ("..\\..\\evil.json", b"{}")])
elif case == "link":
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr(*ok)
        archive.writestr(entry("animations/fire.json", mode=0o120777), b"/etc/passwd")
elif case == "same name":
    plain([ok, ("animations/fire.json", b"{}"), ("animations/fire.json", b"{}")])
elif case == "same name to FAT":
    plain([ok, ("animations/fire.json", b"{}"), ("Animations/FIRE.json", b"{}")])
elif case == "file and folder":
    plain([ok, ("animations", b"{}"), ("animations/fire.json", b"{}")])
elif case == "name FAT refuses":
    plain([ok, ("animations/what?.json", b"{}")])
elif case == "too many files":
    plain([ok] + [("f%d" % i, b"") for i in range(10001)])
elif case == "bomb":
    plain([ok, ("animations/zeros.json", bytes(4 * 1024 * 1024))], zipfile.ZIP_DEFLATED)
elif case == "bomb in parts":
    plain([ok] + [("z%d" % i, bytes(1024 * 1024)) for i in range(4)], zipfile.ZIP_DEFLATED)
elif case == "checksum":
    plain([ok, ("animations/fire.json", b"A" * 100)])
    patched(b"A" * 100, b"A" * 99 + b"B")
elif case == "size":
    data = b'{"name": "fire", "pad": "' + b"x" * 300 + b'"}'
    plain([ok, ("animations/fire.json", data)], zipfile.ZIP_DEFLATED)
    size = len(data).to_bytes(4, "little")
    patched(size, (len(data) - 10).to_bytes(4, "little"))
elif case == "encrypted":
    plain([("animations/fire.json", b"{}")])
    # zipfile writes no encryption, so its flag is set in both headers.
    patched(b"PK\x03\x04\x14\x00\x00\x00", b"PK\x03\x04\x14\x00\x01\x00")
    patched(b"PK\x01\x02\x14\x03\x14\x00\x00\x00", b"PK\x01\x02\x14\x03\x14\x00\x01\x00")
elif case == "not a zip":
    open(path, "wb").write(b'{"scenes": "animations"}')
elif case == "empty file":
    open(path, "wb").write(b"")
elif case == "cut short":
    plain([ok, ("animations/fire.json", b"{}" * 500)])
    data = open(path, "rb").read()
    open(path, "wb").write(data[: len(data) // 2])
else:
    sys.exit("unknown case " + case)
)PY";

// Sets the file's modification time `seconds` into the past.
void ageBy(const QString &path, int seconds)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-seconds),
                             QFileDevice::FileModificationTime));
}
} // namespace

class BackupRestoreTest : public QObject
{
    Q_OBJECT

private slots:
    // Proves: a round trip through FAT keeps bytes and 2-second times; cannot prove the times
    // and files last on a pulled stick (tests/device_vm checks that on the kernel's driver).
    // Back up, change the device (an edit, a removal, an addition), restore: every file comes
    // back byte for byte with its modification time (FAT keeps 2 seconds); the added file stays
    // until an exact restore removes it. The demo device on a FAT image; a full device of 1000
    // files in a plain folder, since fusefat takes minutes to look up that many names.
    void roundTrip_data()
    {
        QTest::addColumn<bool>("onFat");
        QTest::addColumn<int>("files"); // 0: the demo device
        QTest::newRow("FAT16, demo device") << true << 0;
        QTest::newRow("folder, 1000 files") << false << 1000;
    }

    void roundTrip()
    {
        QFETCH(bool, onFat);
        QFETCH(int, files);
        if (const QString missing = FatVolume::missingPrerequisite(); onFat && !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QMap<QString, QByteArray> device;
        if (files == 0) {
            QTemporaryDir demo;
            const QString copied = copyDemoDevice(demo);
            QVERIFY(!copied.isEmpty());
            device = filesBelow(copied);
        } else {
            // Room for the file added before the first restore, which keeps it.
            device = generatedDevice(files, deviceCapacityBytes - 1024);
        }
        // fusefat cannot find a file whose long-name entries straddle two clusters of its
        // folder, so the folders get 4 KB clusters, which hold these entries in one.
        FatVolume volume(FatType{16, 20480, 8});
        QTemporaryDir folder;
        QString root = folder.path();
        if (onFat) {
            ToolRun run = volume.format();
            QSet<QString> folders;
            for (const QString &name : device.keys()) {
                const QString directory = name.section(u'/', 0, -2);
                if (!directory.isEmpty() && !folders.contains(directory) && run.ok())
                    run = volume.makeDirectory(u"::/"_s + directory);
                folders.insert(directory);
            }
            QVERIFY2(run.ok(), qPrintable(run.report()));
            QVERIFY2(volume.mount(), qPrintable(volume.fuseOutput()));
            root = volume.root();
        }
        // Written through the mount, as the device's own files are, with long names.
        for (const auto &[name, bytes] : device.asKeyValueRange())
            writeText(root + u'/' + name, bytes);
        const QMap<QString, QByteArray> original = filesBelow(root);
        const QMap<QString, qint64> originalTimes = timesBelow(root);
        const QStringList scenes = original.keys().filter(QRegularExpression(u"^animations/"_s));
        const QString edited = scenes.last();
        const QString removed = scenes.first();

        QTemporaryDir computer;
        const QString archive = computer.filePath(u"GLIMMERCUBE-2026-12-16.zip"_s);
        const BackupResult backup = backUpDevice(root, archive);
        QCOMPARE(backup.files.size(), original.size());
        if (files)
            QCOMPARE(backup.totalBytes(), deviceCapacityBytes - 1024);
        QCOMPARE(QDir(computer.path()).entryList(QDir::Files),
                 QStringList{archive.section(u'/', -1)});

        // Changed as the app changes files: fusefat corrupts its FAT when a file rewritten in
        // place is then replaced by a rename.
        json::writeBytes(root + u'/' + edited, "{\"edited\": true}");
        json::removeFile(root + u'/' + removed);
        json::writeBytes(root + u"/animations/added.json"_s, "{}");

        const RestorePlan plan = planRestore(root, archive);
        auto paths = [&plan](RestoreChange change) {
            QStringList list;
            for (const RestoreFile &file : plan.filesWith(change))
                list.append(file.path);
            return list;
        };
        QCOMPARE(paths(RestoreChange::Added), QStringList{removed});
        QCOMPARE(paths(RestoreChange::Replaced), QStringList{edited});
        QCOMPARE(paths(RestoreChange::OnlyOnDevice), QStringList{u"animations/added.json"_s});
        QCOMPARE(paths(RestoreChange::Unchanged).size(), original.size() - 2);

        const RestoreResult kept = restoreBackup(plan, {});
        QVERIFY2(kept.complete(), qPrintable(kept.failure));
        QCOMPARE(kept.timesNotSet, QStringList());
        QMap<QString, QByteArray> withAdded = original;
        withAdded.insert(u"animations/added.json"_s, "{}");
        QCOMPARE(filesBelow(root), withAdded);

        const RestoreResult exact = restoreBackup(planRestore(root, archive), {.exact = true});
        QVERIFY2(exact.complete(), qPrintable(exact.failure));
        // Restored, the device has nothing left for the backup to change.
        QVERIFY(!planRestore(root, archive).changesDevice(true));
        QCOMPARE(exact.removed, QStringList{u"animations/added.json"_s});
        QCOMPARE(exact.written, QStringList());
        QCOMPARE(filesBelow(root), original);
        const QMap<QString, qint64> times = timesBelow(root);
        for (const QString &name : originalTimes.keys())
            QVERIFY2(qAbs(times.value(name) - originalTimes.value(name)) <= 2, qPrintable(name));

        if (onFat) {
            QVERIFY(volume.unmount());
            QCOMPARE(volume.readFromImage(u"::/"_s + edited), original.value(edited));
            QCOMPARE(volume.readFromImage(u"::/"_s + removed), original.value(removed));
            const ToolRun checked = volume.check();
            QVERIFY2(checked.ok(), qPrintable(checked.report()));
        }
    }

    // Each hostile archive is refused with its reason before anything is written: the device,
    // which holds other bytes for every file the archive names, stays byte for byte as it was.
    void hostileArchives_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::newRow("absolute") << u"\"/etc/evil.json\" leads outside the device"_s;
        QTest::newRow("dot-dot") << u"\"animations/../../evil.json\" leads outside the device"_s;
        QTest::newRow("drive letter") << u"\"C:/evil.json\" leads outside the device"_s;
        QTest::newRow("backslashes") << u"\"..\\..\\evil.json\" leads outside the device"_s;
        QTest::newRow("link") << u"\"animations/fire.json\" is a link"_s;
        QTest::newRow("same name") << u"it holds two files of the same name"_s;
        QTest::newRow("same name to FAT")
            << u"\"animations/fire.json\" and \"Animations/FIRE.json\" are one file on the device, "
               u"whose FAT ignores case"_s;
        QTest::newRow("file and folder") << u"\"animations\" is both a file and a folder in it"_s;
        QTest::newRow("name FAT refuses")
            << u"\"animations/what?.json\" is no name the device's FAT can hold"_s;
        QTest::newRow("too many files")
            << u"it holds 10002 files, more than the 10000 a device backup holds"_s;
        QTest::newRow("bomb") << u"it unpacks to more than 3.8 MB, twice the device's capacity"_s;
        QTest::newRow("bomb in parts")
            << u"it unpacks to more than 3.8 MB, twice the device's capacity"_s;
        QTest::newRow("checksum") << u"\"animations/fire.json\" does not match its checksum"_s;
        QTest::newRow("size") << u"\"animations/fire.json\" does not match its recorded size"_s;
        QTest::newRow("encrypted") << u"\"animations/fire.json\" is encrypted"_s;
        QTest::newRow("not a zip") << u"it is not a zip archive"_s;
        QTest::newRow("empty file") << u"it is not a zip archive"_s;
        QTest::newRow("cut short") << u"it is not a zip archive"_s;
    }

    void hostileArchives()
    {
        QFETCH(QString, reason);
        TestTree device;
        writeDevice(device, {{u"fire.json"_s, paddedScene("fire")}},
                    sceneText("{'scenes': 'animations', 'order': ['fire']}"));
        TestTree computer;
        const QString archive = computer.path(u"hostile.zip"_s);
        QProcess python;
        python.start(u"python3"_s, {u"-"_s, QString::fromUtf8(QTest::currentDataTag()), archive});
        python.write(kHostileArchives);
        python.closeWriteChannel();
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        const auto before = treeSnapshot(device.path());

        try {
            const RestorePlan plan = planRestore(device.path(), archive);
            restoreBackup(plan, {.exact = true});
            QFAIL("the archive was taken");
        } catch (const Failure &failure) {
            const QString expected = u"hostile.zip cannot be restored: "_s + reason;
            QVERIFY2(failure.description().startsWith(expected), qPrintable(failure.description()));
        }
        QCOMPARE(treeSnapshot(device.path()), before);
    }

    // A backup that cannot be written leaves nothing under the archive's name, and an earlier
    // archive of that name stays whole; one asked for on the device itself writes nothing there.
    void failedBackupLeavesNoArchive()
    {
        TestTree device;
        writeDevice(device, {{u"fire.json"_s, paddedScene("fire")}});
        TestTree computer;
        const QString archive = computer.path(u"backup.zip"_s);
        backUpDevice(device.path(), archive);
        const QByteArray earlier = readText(archive);

        // More than a restore takes.
        device.write(u"big.bin"_s, QByteArray(maxBackupBytes, 'x'));
        QVERIFY_THROWS_EXCEPTION(Failure, backUpDevice(device.path(), archive));
        QCOMPARE(readText(archive), earlier);
        QCOMPARE(QDir(computer.path()).entryList(QDir::Files), QStringList{u"backup.zip"_s});
        QVERIFY_THROWS_EXCEPTION(Failure,
                                 backUpDevice(device.path(), computer.path(u"no/b.zip"_s)));
        QCOMPARE(QDir(computer.path()).entryList(QDir::Files), QStringList{u"backup.zip"_s});

        QFile::remove(device.path(u"big.bin"_s));
        const auto before = treeSnapshot(device.path());
        for (const QString &onDevice :
             {device.path(u"b.zip"_s), device.path(u"animations/b.zip"_s)})
            QVERIFY_THROWS_EXCEPTION(Failure, backUpDevice(device.path(), onDevice));
        QCOMPARE(treeSnapshot(device.path()), before);
    }

    // What a backup or a restore cut off left (the guarded writer's temporaries) goes with
    // their next run, once a minute old; nothing else does, and a restore's dates last with its
    // files.
    void leftoversOfACutOffRunGo()
    {
        TestTree device;
        writeDevice(device, {{u"fire.json"_s, paddedScene("fire")}});
        device.write(u"extras/photo.json"_s, "{}");
        TestTree computer;
        const QStringList old{json::temporaryFileName(u"backup.zip"_s, 1),
                              json::temporaryFileName(u"other.zip"_s, 2)};
        const QStringList kept{json::temporaryFileName(u"backup.zip"_s, 0xabcde),
                               u"backup.zip.0000002.tmp"_s, u"backup.zip.part"_s};
        for (const QString &file : old + kept)
            computer.write(file, "cut off");
        for (const QString &file : old + kept.mid(1))
            ageBy(computer.path(file), 3600);
        backUpDevice(device.path(), computer.path(u"backup.zip"_s));
        QStringList expected = kept + QStringList{u"backup.zip"_s};
        expected.sort();
        QCOMPARE(QDir(computer.path()).entryList(QDir::Files, QDir::Name), expected);

        // In a folder of the backup that is neither the root nor the scenes folder, swept as
        // every write of the app is before it writes.
        const QString cut = json::temporaryFileName(u"photo.json"_s, 3);
        device.write(u"extras/"_s + cut, "cut off");
        device.write(u"extras/notes.json.0000004.tmp"_s, "the owner's");
        ageBy(device.path(u"extras/"_s + cut), 3600);
        ageBy(device.path(u"extras/notes.json.0000004.tmp"_s), 3600);
        device.write(u"extras/photo.json"_s, "{\"changed\": true}");
        const RestorePlan plan = planRestore(device.path(), computer.path(u"backup.zip"_s));
        QCOMPARE(sweepLeftoverTemporaries(device.path()).removed,
                 QStringList{device.path(u"extras/"_s + cut)});
        const RestoreResult result = restoreBackup(plan, {});
        QVERIFY(result.complete());
        QCOMPARE(QDir(device.path(u"extras"_s)).entryList(QDir::Files, QDir::Name),
                 (QStringList{u"notes.json.0000004.tmp"_s, u"photo.json"_s}));
        const auto photo =
            std::find_if(plan.files.cbegin(), plan.files.cend(), [](const RestoreFile &file) {
                return file.path == u"extras/photo.json"_s;
            });
        QVERIFY(photo != plan.files.cend());
        QCOMPARE(QFileInfo(device.path(u"extras/photo.json"_s)).lastModified().toUTC(),
                 photo->modified.toUTC());
    }

    // The systems' own folders are neither backed up nor touched by an exact restore; names
    // are kept as the device spells them when the backup spells them in another case.
    void systemFoldersAndCase()
    {
        TestTree device;
        writeDevice(device, {{u"fire.json"_s, paddedScene("fire")}});
        device.write(u"System Volume Information/IndexerVolumeGuid"_s, "guid");
        device.write(u".Trash-1000/files/old.json"_s, "{}");
        TestTree computer;
        const QString archive = computer.path(u"b.zip"_s);
        const BackupResult backup = backUpDevice(device.path(), archive);
        QStringList saved;
        for (const BackupFile &file : backup.files)
            saved.append(file.path);
        QCOMPARE(saved, (QStringList{u"animations/fire.json"_s, u"showcard.json"_s}));

        QVERIFY(QDir(device.path()).rename(u"animations"_s, u"Animations"_s));
        device.write(u"Animations/fire.json"_s, paddedScene("edited"));
        const RestorePlan plan = planRestore(device.path(), archive);
        const RestoreResult result = restoreBackup(plan, {.exact = true});
        QVERIFY2(result.complete(), qPrintable(result.failure));
        QCOMPARE(result.written, QStringList{u"Animations/fire.json"_s});
        QCOMPARE(result.removed, QStringList());
        QCOMPARE(device.read(u"Animations/fire.json"_s), paddedScene("fire"));
        QCOMPARE(device.read(u"System Volume Information/IndexerVolumeGuid"_s), "guid");
        QCOMPARE(device.read(u".Trash-1000/files/old.json"_s), "{}");
    }

    // A restore that does not fit writes nothing; one whose device changed since the plan
    // refuses; the hook sees every write and removal before it happens, and stops the restore.
    void guards()
    {
        TestTree device;
        writeDevice(device, {{u"fire.json"_s, paddedScene("fire")}});
        TestTree computer;
        const QString archive = computer.path(u"b.zip"_s);
        computer.write(u"big/showcard.json"_s, "{}");
        computer.write(u"big/animations/fire.json"_s, paddedScene("big", 300000));
        backUpDevice(computer.path(u"big"_s), archive);
        device.write(u"filler.bin"_s, QByteArray(deviceCapacityBytes - 200000, '\0'));
        const auto before = treeSnapshot(device.path());
        // The preview's verdict is the one the restore acts on.
        const RestorePlan tooBig = planRestore(device.path(), archive);
        const RestoreFits fits = restoreFits(tooBig);
        QVERIFY(!fits.keeping.fits());
        QVERIFY(fits.exact.fits());
        const RestoreResult full = restoreBackup(tooBig, {});
        QVERIFY(full.noSpace.has_value());
        // The host's free space moves while other programs write; the capacity's figures do not.
        QCOMPARE(full.noSpace->capacity, fits.keeping.capacity);
        QCOMPARE(treeSnapshot(device.path()), before);
        // With the filler only on the device, an exact restore has the room.
        QStringList seen;
        const RestoreResult exact =
            restoreBackup(planRestore(device.path(), archive), {.exact = true},
                          [&seen](const QString &path) { seen.append(path.section(u'/', -2)); });
        QVERIFY2(exact.complete(), qPrintable(exact.failure));
        QCOMPARE(seen,
                 (QStringList{device.path().section(u'/', -1) + u"/filler.bin"_s,
                              u"animations/fire.json"_s,
                              device.path().section(u'/', -1) + u"/showcard.json"_s}));

        const RestorePlan plan = planRestore(device.path(), archive);
        device.write(u"animations/new.json"_s, "{}");
        QVERIFY_THROWS_EXCEPTION(Failure, restoreBackup(plan, {}));
        device.write(u"animations/fire.json"_s, "{}");
        const RestoreResult stopped =
            restoreBackup(planRestore(device.path(), archive), {}, [](const QString &) {
                throw Failure::stated(u"This is not the device that was opened"_s);
            });
        QCOMPARE(stopped.failure, u"This is not the device that was opened"_s);
        QCOMPARE(device.read(u"animations/fire.json"_s), "{}");
    }

#ifdef Q_OS_UNIX
    // The archive is a file of the user's like any other they create: its mode follows the
    // umask, not the writer's private temporary. A replaced archive keeps the mode it had.
    void archiveModeFollowsTheUmask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        QTest::newRow("022") << 022 << 0644;
        QTest::newRow("002") << 002 << 0664;
        QTest::newRow("077") << 077 << 0600;
    }

    void archiveModeFollowsTheUmask()
    {
        QFETCH(int, mask);
        QFETCH(int, mode);
        TestTree device;
        writeDevice(device, {{u"fire.json"_s, paddedScene("fire")}});
        TestTree computer;
        const QString archive = computer.path(u"backup.zip"_s);
        const mode_t before = ::umask(mode_t(mask));
        const auto restoreMask = qScopeGuard([before] { ::umask(before); });
        auto modeOf = [&archive] {
            struct stat status
            {};
            return ::stat(QFile::encodeName(archive).constData(), &status) == 0
                ? int(status.st_mode & 07777)
                : -1;
        };
        backUpDevice(device.path(), archive);
        QCOMPARE(modeOf(), mode);

        QVERIFY(::chmod(QFile::encodeName(archive).constData(), 0640) == 0);
        backUpDevice(device.path(), archive);
        QCOMPARE(modeOf(), 0640);
    }
#endif

    void defaultName()
    {
        QCOMPARE(defaultBackupName(u"GLIMMERCUBE"_s, QDate(2026, 12, 16)),
                 u"GLIMMERCUBE-2026-12-16.zip"_s);
        QCOMPARE(defaultBackupName(u"E: GLIMMERCUBE"_s, QDate(2026, 1, 2)),
                 u"E_ GLIMMERCUBE-2026-01-02.zip"_s);
    }
};

QTEST_GUILESS_MAIN(BackupRestoreTest)
#include "tst_backup_restore.moc"
