// backup and restore through the real program: the dry run's change list, refusals and exit
// statuses, and restores killed at seeded moments.
#include "core/files/json_file.h"
#include "core/transfer/leftovers.h"
#include "shared/cli_runner.h"
#include "shared/scene_fixtures.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

// Enough files that a restore can be caught partway; killedRestore draws its kill moment from this
// count.
constexpr int kScenes = 100;
constexpr int kOldBytes = 1000;
// Must differ from kOldBytes, because killedRestore tells a restored scene from an old one by file
// size alone while the program runs.
constexpr int kNewBytes = 3000;

// The two versions of the show card differ only in the tag, and both are valid JSON, so a whole
// file can be matched byte for byte with one or the other.
QByteArray showcardWith(const char *tag)
{
    return "{\n  \"scenes\": \"animations\",\n  \"order\": [],\n  \"tag\": \"" + QByteArray(tag)
        + "\"\n}";
}

// The device as it was (old) or as the backup holds it (new): a show card and 100 scenes.
void writeVersion(const TestTree &device, bool isNew)
{
    // Both versions use the same file names, so restoring the new one over the old replaces every
    // scene and adds none.
    QList<QPair<QString, QByteArray>> scenes;
    for (int i = 0; i < kScenes; ++i)
        scenes.append({QStringLiteral("scene%1.json").arg(i),
                       paddedScene(QByteArray::number(i), isNew ? kNewBytes : kOldBytes)});
    writeDevice(device, scenes, showcardWith(isNew ? "new" : "old"));
}

// In `computer`, photos.zip, a zip of a photo alone (no backup of a device), and card.zip, the
// backup of a show card alone, both made by the backup.
void writeOddArchives(const TestTree &computer)
{
    // The doubled folder is intended: the archive is made from the outer one, so its only entry is
    // photos/cat.jpg.
    computer.write(u"photos/photos/cat.jpg"_s, "a cat");
    computer.write(u"card/showcard.json"_s, "{}");
    for (const QString &source : {u"photos"_s, u"card"_s})
        QCOMPARE(runCli({u"backup"_s, computer.path(source), computer.path(source + u".zip"_s)})
                     .exitCode,
                 0);
}

} // namespace

// Each test builds its own device and computer folders and judges the program by its exit status,
// its output and the files left behind. Most runs go through runCli, which returns after the
// program has ended; killedRestore starts the process itself because it has to stop it midway.
class CliBackupTest : public QObject
{
    Q_OBJECT

private slots:
    // The dry run prints the change list and writes nothing; the restore writes it.
    void dryRunThenRestore()
    {
        TestTree device;
        writeDevice(device, {{u"fire.json"_s, paddedScene("fire")}, {u"rain.json"_s, "{}"}});
        TestTree computer;
        const QString archive = computer.path(u"b.zip"_s);
        const CliRun backup = runCli({u"backup"_s, device.path(), archive});
        QCOMPARE(backup.exitCode, 0);
        // Parsing and dumping again removes the layout, so only content and key order are
        // compared. The byte total is 60 for fire.json, 2 for rain.json and 37 for the show card,
        // 99 in all.
        QCOMPARE(QString::fromStdString(json::parse(backup.out).dump()),
                 u"{\"archive\":\""_s + archive
                     + u"\",\"files\":[\"animations/fire.json\",\"animations/rain.json\","
                       u"\"showcard.json\"],\"bytes\":"_s
                     + QString::number(60 + 2 + 37) + u'}');

        // These three changes put one file in each group of the list: fire.json is replaced,
        // rain.json is added back, new.json is only on the device, and the untouched show card is
        // unchanged.
        device.write(u"animations/fire.json"_s, "{}");
        QVERIFY(QFile::remove(device.path(u"animations/rain.json"_s)));
        device.write(u"animations/new.json"_s, "{}");
        const auto before = treeSnapshot(device.path());
        const CliRun dry =
            runCli({u"restore"_s, u"--dry-run"_s, u"--exact"_s, device.path(), archive});
        QCOMPARE(dry.exitCode, 0);
        // For a replaced file, bytes is the size in the archive and deviceBytes the size it has
        // now, here 60 against 2.
        QCOMPARE(
            QString::fromStdString(json::parse(dry.out).dump()),
            uR"({"added":[{"path":"animations/rain.json","bytes":2}],"replaced":[{"path":"animations/fire.json","bytes":60,"deviceBytes":2}],"unchanged":[{"path":"showcard.json","bytes":37}],"onlyOnDevice":[{"path":"animations/new.json","bytes":2}],"exact":true,"backupShowcard":"sound","orderChange":null,"notEnoughSpace":null})"_s);
        QCOMPARE(treeSnapshot(device.path()), before);

        const CliRun restore = runCli({u"restore"_s, u"--exact"_s, device.path(), archive});
        QCOMPARE(restore.exitCode, 0);
        const Json done = json::parse(restore.out);
        // Replaced and added files come back in one list ordered by path, unlike the dry run's
        // separate groups. The unchanged show card is not written again.
        QCOMPARE(QString::fromStdString(done.at("written").dump()),
                 uR"(["animations/fire.json","animations/rain.json"])"_s);
        QCOMPARE(QString::fromStdString(done.at("removed").dump()),
                 uR"(["animations/new.json"])"_s);
        QCOMPARE(device.read(u"animations/fire.json"_s), paddedScene("fire"));
    }

    // What each failure exits with, and says.
    void failures_data()
    {
        // PHOTOS and CARD stand for the two odd archives, and NAME, in the messages, for the
        // device's folder name.
        QTest::addColumn<QStringList>("arguments"); // ROOT and ARCHIVE stand for the fixtures
        // The rows expect 1 when the archive or the restore is refused, 2 for a wrong command line
        // and 3 when the device folder does not exist.
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        QTest::newRow("not a zip")
            << QStringList{u"restore"_s, u"ROOT"_s, u"ROOT/showcard.json"_s} << 1
            << u"glimmercube-cli restore: showcard.json cannot be restored: "
               u"it is not a zip archive"_s;
        QTest::newRow("no archive")
            << QStringList{u"restore"_s, u"ROOT"_s, u"ROOT/none.zip"_s} << 1
            << u"glimmercube-cli restore: none.zip cannot be restored: it does not exist"_s;
        QTest::newRow("no device") << QStringList{u"restore"_s, u"ROOT/none"_s, u"ARCHIVE"_s} << 3
                                   << u"glimmercube-cli restore: 'ROOT/none' does not exist"_s;
        QTest::newRow("no device to back up")
            << QStringList{u"backup"_s, u"ROOT/none"_s, u"ARCHIVE"_s} << 3
            << u"glimmercube-cli backup: 'ROOT/none' does not exist"_s;
        QTest::newRow("no archive given")
            << QStringList{u"restore"_s, u"ROOT"_s} << 2
            << u"glimmercube-cli restore: missing argument ARCHIVE; see "
               u"'glimmercube-cli restore --help'"_s;
        // What is no backup of a device, and an exact restore that empties it, write nothing
        // without the word that allows them; the dry run says the same.
        for (const QString &dryRun : {QString(), u"--dry-run"_s}) {
            const QStringList asked = dryRun.isEmpty() ? QStringList() : QStringList{dryRun};
            // Keeps the row names of the dry run apart from those of the real run.
            const QByteArray tag = dryRun.isEmpty() ? "" : ", dry run";
            QTest::newRow("not a backup" + tag)
                << QStringList{u"restore"_s} + asked + QStringList{u"ROOT"_s, u"PHOTOS"_s} << 1
                << u"glimmercube-cli restore: photos.zip is not a backup of a device: it holds no "
                   u"showcard.json; add --force to restore its files all the same"_s;
            // The device holds three scenes and a show card, and card.zip only a show card, so an
            // exact restore would remove 3 of 4 files.
            QTest::newRow("exact, removing most files" + tag)
                << QStringList{u"restore"_s, u"--exact"_s} + asked
                    + QStringList{u"ROOT"_s, u"CARD"_s}
                << 1
                << u"glimmercube-cli restore: This removes 3 of 4 files from NAME; add --yes to "
                   u"do so"_s;
            // The word --force only lifts the demand for a show card. The photo archive shares no
            // file with the device, so all 4 would go, and that still needs --yes.
            QTest::newRow("not a backup, forced and exact" + tag)
                << QStringList{u"restore"_s, u"--force"_s, u"--exact"_s} + asked
                    + QStringList{u"ROOT"_s, u"PHOTOS"_s}
                << 1
                << u"glimmercube-cli restore: This removes 4 of 4 files from NAME; add --yes to "
                   u"do so"_s;
        }
    }

    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        TestTree device;
        writeDevice(device,
                    {{u"fire.json"_s, "{}"}, {u"rain.json"_s, "{}"}, {u"sun.json"_s, "{}"}});
        TestTree computer;
        const QString archive = computer.path(u"b.zip"_s);
        QCOMPARE(runCli({u"backup"_s, device.path(), archive}).exitCode, 0);
        writeOddArchives(computer);
        // The folders are made anew for each row, so their paths are known only here; the table
        // has to use placeholder words.
        for (QString &argument : arguments)
            argument.replace(u"ROOT"_s, device.path())
                .replace(u"ARCHIVE"_s, archive)
                .replace(u"PHOTOS"_s, computer.path(u"photos.zip"_s))
                .replace(u"CARD"_s, computer.path(u"card.zip"_s));
        // Taken after the backup and the odd archives are made, so that only the run under test
        // can change the device.
        const auto before = treeSnapshot(device.path());
        const CliRun run = runCli(arguments);
        QCOMPARE(run.exitCode, exitCode);
        // The whole error output is compared, so a second line or a missing final newline fails
        // too.
        QCOMPARE(run.err,
                 QString(err)
                         .replace(u"ROOT"_s, device.path())
                         .replace(u"NAME"_s, QFileInfo(device.path()).fileName())
                     + u'\n');
        QCOMPARE(treeSnapshot(device.path()), before);
    }

    // With the word that allows it, each of those restores is made.
    void forcedAndConfirmed()
    {
        TestTree device;
        writeDevice(device,
                    {{u"fire.json"_s, "{}"}, {u"rain.json"_s, "{}"}, {u"sun.json"_s, "{}"}});
        TestTree computer;
        writeOddArchives(computer);
        // Without --exact the photo is added beside the four files already there, which leaves
        // five.
        const CliRun photo =
            runCli({u"restore"_s, u"--force"_s, device.path(), computer.path(u"photos.zip"_s)});
        QCOMPARE(photo.exitCode, 0);
        QCOMPARE(QString::fromStdString(json::parse(photo.out).at("written").dump()),
                 uR"(["photos/cat.jpg"])"_s);
        QCOMPARE(device.read(u"photos/cat.jpg"_s), "a cat");
        // Four of the five files are removed here, the photo among them, which is why --yes is
        // given.
        const CliRun card = runCli(
            {u"restore"_s, u"--exact"_s, u"--yes"_s, device.path(), computer.path(u"card.zip"_s)});
        QCOMPARE(card.exitCode, 0);
        QCOMPARE(filesBelow(device.path()).keys(), QStringList{u"showcard.json"_s});
        QCOMPARE(device.read(u"showcard.json"_s), "{}");
    }

    // kill -9 of a restore of 100 scenes and the show card at 20 seeded moments: every file is
    // whole, old or new; the show card parses; the sweep leaves no temporary file; restoring
    // again completes. GLIMMERCUBE_TEST_SEED replays a run.
    void killedRestore()
    {
        // The seed fixes the write counts at which the kills come, not the exact instant, which
        // still depends on how fast the program and this loop run.
        const quint32 seed = qEnvironmentVariableIsSet("GLIMMERCUBE_TEST_SEED")
            ? quint32(qEnvironmentVariableIntValue("GLIMMERCUBE_TEST_SEED"))
            : QRandomGenerator::global()->generate();
        qInfo("killedRestore: GLIMMERCUBE_TEST_SEED=%u", seed);
        QRandomGenerator random(seed);
        TestTree source;
        // The source holds the new version and each device starts with the old one, so every file
        // is due to be replaced.
        writeVersion(source, true);
        TestTree computer;
        const QString archive = computer.path(u"b.zip"_s);
        QCOMPARE(runCli({u"backup"_s, source.path(), archive}).exitCode, 0);

        for (int moment = 0; moment < 20; ++moment) {
            // New files on the device before the kill; 0 is the first temporary file.
            // At least 25 writes with their syncs are left, so the kill lands.
            const int killAfter = random.bounded(kScenes - 25);
            // A fresh device for each moment; scenes restored in an earlier round would otherwise
            // be counted as written.
            TestTree device;
            writeVersion(device, false);
            QProcess restore;
            restore.start(QStringLiteral(GLIMMERCUBE_CLI_PATH),
                          {u"restore"_s, device.path(), archive});
            QVERIFY(restore.waitForStarted());
            const QDir scenes(device.path(u"animations"_s));
            // A wait of 0 only asks whether the program has ended, so the loop keeps looking at
            // the folder until the moment comes or the restore finishes by itself. The second case
            // is caught by the exit status check below.
            for (bool landed = false; !landed && !restore.waitForFinished(0);) {
                int written = 0;
                bool temporary = false;
                for (const QFileInfo &entry : scenes.entryInfoList(QDir::Files)) {
                    const bool isTemporary = json::isTemporaryFileName(entry.fileName());
                    temporary = temporary || isTemporary;
                    // A temporary file may already have the full size, but a scene counts only
                    // under its final name.
                    written += !isTemporary && entry.size() == kNewBytes;
                }
                // Several scenes may appear between two looks: with killAfter 30, counts of 28 and
                // then 33 still land, where a test for equality would miss the moment.
                landed = killAfter == 0 ? temporary : written >= killAfter;
            }
            // On Unix this is SIGKILL, which the program cannot catch, so it gets no chance to
            // tidy up.
            restore.kill();
            // The process must be gone before the files are read, or they could still change.
            QVERIFY(restore.waitForFinished());
            const QByteArray tag =
                "moment " + QByteArray::number(moment) + ", after " + QByteArray::number(killAfter);
            // QProcess reports a killed program as a crash. A normal exit means the restore ended
            // first and this moment tested nothing.
            QVERIFY2(restore.exitStatus() == QProcess::CrashExit, tag + ": the restore ended");

            for (int i = 0; i < kScenes; ++i) {
                // Size is not enough here: the full bytes must match one version, so a torn or
                // mixed file fails. Different scenes may be from different versions.
                const QByteArray bytes =
                    device.read(QStringLiteral("animations/scene%1.json").arg(i));
                QVERIFY2(bytes == paddedScene(QByteArray::number(i), kOldBytes)
                             || bytes == paddedScene(QByteArray::number(i), kNewBytes),
                         tag + ": scene " + QByteArray::number(i));
            }
            const QByteArray showcard = device.read(u"showcard.json"_s);
            QVERIFY2(showcard == showcardWith("old") || showcard == showcardWith("new"), tag);
            QVERIFY(json::parse(showcard).is_object());
            // With a duration of zero the sweep must also take files left only a moment ago, as
            // the loop below checks.
            sweepLeftoverTemporaries(device.path(), std::chrono::seconds(0));
            // The show card lies in the device's root and the scenes in their own folder, so
            // leftovers are looked for in both.
            for (const QString &folder : {device.path(), scenes.path()}) {
                for (const QString &name : QDir(folder).entryList(QDir::Files))
                    QVERIFY2(!json::isTemporaryFileName(name), tag + ": " + name.toUtf8());
            }
            // Every fifth moment, so 0, 5, 10 and 15, runs the restore again over the
            // half-restored device; the result must equal the source, with no file missing or
            // extra.
            if (moment % 5 == 0) {
                QCOMPARE(runCli({u"restore"_s, device.path(), archive}).exitCode, 0);
                QCOMPARE(filesBelow(device.path()), filesBelow(source.path()));
            }
        }
    }
};

QTEST_GUILESS_MAIN(CliBackupTest)
#include "tst_backup.moc"
