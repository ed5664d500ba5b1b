// add and remove through the real program: what they print, their exit statuses, a batch that
// does not fit, and a run killed part way.
#include "core/content/directory_summary.h"
#include "core/files/json_file.h"
#include "core/transfer/leftovers.h"
#include "shared/cli_runner.h"
#include "shared/scene_fixtures.h"

#include <QDir>
#include <QProcess>
#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

// Each outcome as "<name on the device>:<outcome>".
QStringList outcomes(const CliRun &run)
{
    // Output that does not parse, or lacks a key, becomes a list entry instead of an exception, so
    // the comparison in add() fails and shows what the program printed.
    QStringList list;
    try {
        const Json document = json::parse(run.out);
        for (const Json &file : document.at("files"))
            list.append(QString::fromStdString(file.at("name").get<std::string>() + ':'
                                               + file.at("outcome").get<std::string>()));
    } catch (...) {
        list.append(u"not JSON: "_s + QString::fromUtf8(run.out) + run.err);
    }
    return list;
}

QStringList sceneFiles(const TestTree &device)
{
    return QDir(device.path(u"animations"_s)).entryList(QDir::Files, QDir::Name);
}

} // namespace

class CliTransferTest : public QObject
{
    Q_OBJECT

private slots:
    // The same batch under each choice: a new file, a name FAT refuses, a file colliding with
    // the device's fire.json (FAT ignores case), and one that is no JSON object.
    void add_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("outcomes");
        QTest::addColumn<QString>("err");
        const QString refused = u"glimmercube-cli add: list.json cannot be added: it holds an "
                                u"array, not a JSON object"_s;
        const QStringList common{u"new.json:written"_s, u"what_.json:written"_s};
        // list.json is refused in all four rows, so the exit status is 1 even where the collision
        // is settled. Here two files fail, and both reasons stand in one line, joined by a
        // semicolon.
        QTest::newRow("no choice")
            << QStringList() << 1
            << common + QStringList{u"Fire.json:collides"_s, u"list.json:refused"_s}
            << u"glimmercube-cli add: Fire.json was not added: it collides with fire.json on the "
               u"device; choose --replace, --keep-both or --skip; list.json cannot be added: it "
               u"holds an array, not a JSON object"_s;
        // Replacing keeps the spelling on the device: the outcome names fire.json, not Fire.json,
        // and add() reads the new bytes back under that name.
        QTest::newRow("--replace")
            << QStringList{u"--replace"_s} << 1
            << common + QStringList{u"fire.json:replaced"_s, u"list.json:refused"_s} << refused;
        QTest::newRow("--keep-both")
            << QStringList{u"--keep-both"_s} << 1
            << common + QStringList{u"Fire (2).json:written"_s, u"list.json:refused"_s} << refused;
        QTest::newRow("--skip") << QStringList{u"--skip"_s} << 1
                                << common
                + QStringList{u"Fire.json:skipped"_s, u"list.json:refused"_s}
                                << refused;
    }

    void add()
    {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        // This local hides the function of the same name, which is why the call below is written
        // ::outcomes.
        QFETCH(QStringList, outcomes);
        QFETCH(QString, err);
        TestTree device;
        writeDevice(device, {{u"fire.json"_s, paddedScene("old fire")}},
                    sceneText("{'scenes': 'animations', 'order': ['fire']}"));
        TestTree computer;
        // The order counts: outcome i is checked against source i, and list.json stands last so
        // that removeLast() can drop it later. It is valid JSON, but an array.
        const QList<QPair<QString, QByteArray>> sources{{u"new.json"_s, paddedScene("new")},
                                                        {u"what?.json"_s, paddedScene("what")},
                                                        {u"Fire.json"_s, paddedScene("new fire")},
                                                        {u"list.json"_s, "[1, 2]"}};
        QStringList arguments{u"add"_s, device.path()};
        for (const auto &[name, bytes] : sources) {
            computer.write(name, bytes);
            arguments.append(computer.path(name));
        }

        const CliRun run = runCli(arguments + options);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(::outcomes(run), outcomes);
        QCOMPARE(run.err, err + u'\n');
        // Stops before list.json, which is not written. The name is the part before the colon, so
        // "Fire (2).json:written" reads animations/Fire (2).json and expects the bytes of
        // Fire.json.
        for (qsizetype i = 0; i < 3; ++i) {
            const QString name = outcomes.at(i).section(u':', 0, 0);
            if (!outcomes.at(i).endsWith(u":collides"_s) && !outcomes.at(i).endsWith(u":skipped"_s))
                QCOMPARE(device.read(u"animations/"_s + name), sources.at(i).second);
        }
        if (!options.contains(u"--replace"_s))
            QCOMPARE(device.read(u"animations/fire.json"_s), paddedScene("old fire"));

        // Without the refused file, everything is done.
        arguments.removeLast();
        // The first run has already put new.json and what_.json on the device, so this second run
        // needs a choice for collisions whichever options the row itself has.
        QCOMPARE(runCli(arguments + QStringList{u"--keep-both"_s}).exitCode, 0);
    }

    // The batch that does not fit writes nothing, and says what it needs.
    void addBeyondTheCapacity()
    {
        TestTree device;
        writeDevice(device, {});
        const qint64 used = gatherDirectorySummary(device.path()).usedBytes.value_or(0);
        // Fills the device up to 10240 bytes below its capacity, so 10.0 KB is free whatever the
        // show card takes. big.json needs 20480 bytes, which is 20.0 KB, twice the room.
        device.write(u"filler.bin"_s, QByteArray(deviceCapacityBytes - used - 10240, '\0'));
        TestTree computer;
        computer.write(u"big.json"_s, paddedScene("big", 20480));
        const auto before = treeSnapshot(device.path());

        const CliRun run =
            runCli({u"add"_s, u"--json"_s, device.path(), computer.path(u"big.json"_s)});
        QCOMPARE(run.exitCode, 1);
        const QString message = u"Not enough space on "_s + QFileInfo(device.path()).fileName()
            + u": these files need 20.0 KB, 10.0 KB is free"_s;
        // With --json the message appears twice: in the document on standard output, and as the
        // error on standard error, where a note that nothing was written and the exit status are
        // added.
        QCOMPARE(QString::fromStdString(json::parse(run.out).at("notEnoughSpace").at("message")),
                 message);
        QCOMPARE(run.err,
                 u"{\"error\":\""_s + message + u"; nothing was written\",\"code\":1}\n"_s);
        QCOMPARE(treeSnapshot(device.path()), before);
    }

    // remove takes the rows out of the order first; a name that is no scene file is reported.
    void remove()
    {
        TestTree device;
        // clock and fire are in the order, rain is not, so the call below removes one file that
        // changes the order and one that does not.
        writeDevice(device,
                    {{u"fire.json"_s, "{}"}, {u"clock.json"_s, "{}"}, {u"rain.json"_s, "{}"}},
                    sceneText("{'scenes': 'animations', 'order': ['clock', 'fire']}"));
        // Seen from the scenes folder, ../showcard.json does exist, so it is reported for lying
        // outside that folder, not for being absent. The other two names are still removed.
        const CliRun run = runCli(
            {u"remove"_s, device.path(), u"fire.json"_s, u"rain.json"_s, u"../showcard.json"_s});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(
            QString::fromStdString(json::parse(run.out).dump()),
            uR"({"removed":["fire.json","rain.json"],"notRemoved":[{"file":"../showcard.json","reason":"../showcard.json is not a file of the scenes folder"}],"orderChanged":true,"order":["clock"]})"_s);
        QCOMPARE(sceneFiles(device), QStringList{u"clock.json"_s});
        QCOMPARE(runCli({u"remove"_s, device.path(), u"clock.json"_s}).exitCode, 0);
        // at() throws when the key is absent, so the order must remain as an empty array after the
        // last scene goes.
        QCOMPARE(json::parse(device.read(u"showcard.json"_s)).at("order").size(), size_t(0));
    }

    // kill -9 of an add of 50 files (25 replacing older ones) at several moments: every scene
    // file is whole, old or new; the sweep leaves no temporary file; adding again completes.
    void killedMidBatch_data()
    {
        QTest::addColumn<int>("killAfter"); // new files on the device before the kill
        // Zero is a special case: the loop then waits for a temporary file, not for a count of new
        // files.
        QTest::newRow("during the first write") << 0;
        QTest::newRow("a fifth through") << 10;
        QTest::newRow("half way") << 25;
    }

    void killedMidBatch()
    {
        QFETCH(int, killAfter);
        // The two sizes must differ, because the polling loop tells new files from old ones by
        // size alone, without reading them.
        constexpr int oldBytes = 10000;
        constexpr int newBytes = 30000;
        TestTree device;
        QList<QPair<QString, QByteArray>> old;
        for (int i = 0; i < 25; ++i)
            old.append({QStringLiteral("scene%1.json").arg(i), paddedScene("old", oldBytes)});
        writeDevice(device, old);
        TestTree computer;
        QStringList arguments{u"add"_s, u"--replace"_s, device.path()};
        // scene0 to scene24 replace old files, scene25 to scene49 are new names. Each new file is
        // built from its own number, so bytes that end up under a wrong name are noticed.
        for (int i = 0; i < 50; ++i) {
            const QString name = QStringLiteral("scene%1.json").arg(i);
            computer.write(name, paddedScene(QByteArray::number(i), newBytes));
            arguments.append(computer.path(name));
        }

        QProcess add;
        add.start(QStringLiteral(GLIMMERCUBE_CLI_PATH), arguments);
        QVERIFY(add.waitForStarted());
        const QDir scenes(device.path(u"animations"_s));
        // A renamed file is whole at once, so a new size marks a new file; the first moment is
        // the first temporary file.
        for (bool landed = false; !landed && !add.waitForFinished(0);) {
            // Counted afresh on each pass. The loop also ends when the program finishes by itself,
            // so a batch that is done too early cannot hang the test.
            int written = 0;
            bool temporary = false;
            for (const QFileInfo &entry : scenes.entryInfoList(QDir::Files)) {
                temporary = temporary || json::isTemporaryFileName(entry.fileName());
                written += entry.size() == newBytes && !json::isTemporaryFileName(entry.fileName());
            }
            landed = killAfter == 0 ? temporary : written >= killAfter;
        }
        // On Unix this is SIGKILL, which the program cannot catch, so it has no chance to tidy up.
        add.kill();
        QVERIFY(add.waitForFinished());
        // Each moment leaves at least 25 writes with their syncs to go, so the kill lands.
        QVERIFY2(add.exitStatus() == QProcess::CrashExit, "the batch ended before the kill");

        int written = 0;
        for (const QString &name : scenes.entryList(QDir::Files)) {
            if (json::isTemporaryFileName(name))
                continue;
            const QByteArray bytes = device.read(u"animations/"_s + name);
            // Cuts off "scene" and the suffix: scene12.json gives 12. From 25 on there was no
            // older file, so the new bytes are the one valid content.
            const int number = name.mid(5).section(u'.', 0, 0).toInt();
            const bool isNew = bytes == paddedScene(QByteArray::number(number), newBytes);
            QVERIFY2(isNew || (number < 25 && bytes == paddedScene("old", oldBytes)),
                     qPrintable(name));
            written += isNew;
        }
        // More files may land between the last look and the kill, so the count may exceed
        // killAfter, but it must stay below 50.
        QVERIFY(written >= killAfter);
        QVERIFY(written < 50);

        // Swept before the second run, so that the check below tests the sweep and not what
        // another add might tidy.
        sweepLeftoverTemporaries(device.path(), std::chrono::seconds(0));
        for (const QString &name : scenes.entryList(QDir::Files))
            QVERIFY2(!json::isTemporaryFileName(name), qPrintable(name));
        const CliRun again = runCli(arguments);
        QCOMPARE(again.exitCode, 0);
        for (int i = 0; i < 50; ++i)
            QCOMPARE(device.read(QStringLiteral("animations/scene%1.json").arg(i)),
                     paddedScene(QByteArray::number(i), newBytes));
    }
};

QTEST_GUILESS_MAIN(CliTransferTest)
#include "tst_transfer.moc"
