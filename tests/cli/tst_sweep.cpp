// Writes killed at their last moment (kill -9 as the temporary file would take its name) leave
// the writer's temporaries in the root, the scenes folder and a folder a restore wrote; every
// command that writes to the device removes them first, once a minute old, and no other file;
// a backup leaves the device as it is and removes the partial archives of killed backups.
#include "core/files/json_file.h"
#include "shared/cli_runner.h"
#include "shared/killed_write.h"
#include "shared/scene_fixtures.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kShowcard = sceneText("{'scenes': 'animations', 'order': ['fire', 'clock']}");

// The writer's temporary files below `root`, by their paths relative to it.
QStringList temporariesBelow(const QString &root)
{
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (json::isTemporaryFileName(it.fileName()))
            found.append(QDir(root).relativeFilePath(path));
    }
    found.sort();
    return found;
}

void age(const QString &path, int seconds)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-seconds),
                             QFileDevice::FileModificationTime));
}

QStringList filled(QStringList arguments, const TestTree &device, const TestTree &computer)
{
    for (QString &argument : arguments)
        argument.replace(u"{root}"_s, device.path()).replace(u"{computer}"_s, computer.path());
    return arguments;
}

} // namespace

class CliSweepTest : public QObject
{
    Q_OBJECT

private slots:
    void killedWritesSweptByTheNextWrite_data()
    {
        QTest::addColumn<QStringList>("next");
        QTest::addColumn<bool>("damaged"); // the show card is damaged before the next write
        QTest::addColumn<bool>("sweeps");
        QTest::newRow("save-order")
            << QStringList{u"save-order"_s, u"{root}"_s, u"Clock"_s, u"Fire"_s} << false << true;
        QTest::newRow("edit") << QStringList{u"edit"_s, u"{root}"_s, u"fire"_s, u"--text"_s,
                                             u"Warm"_s}
                              << false << true;
        QTest::newRow("add") << QStringList{u"add"_s, u"{root}"_s, u"{computer}/new.json"_s}
                             << false << true;
        QTest::newRow("remove") << QStringList{u"remove"_s, u"{root}"_s, u"birthday.json"_s}
                                << false << true;
        QTest::newRow("restore") << QStringList{u"restore"_s, u"{root}"_s, u"{computer}/cube.zip"_s}
                                 << false << true;
        QTest::newRow("repair") << QStringList{u"repair"_s, u"{root}"_s} << true << true;
        QTest::newRow("backup, which writes nothing on the device")
            << QStringList{u"backup"_s, u"{root}"_s, u"{computer}/other.zip"_s} << false << false;
    }

    void killedWritesSweptByTheNextWrite()
    {
        QFETCH(QStringList, next);
        QFETCH(bool, damaged);
        QFETCH(bool, sweeps);

        TestTree device;
        writeDevice(device,
                    {{u"fire.json"_s, sceneText("{'name': 'Fire', 'frames': [[['text', 'Hot']]]}")},
                     {u"clock.json"_s, sceneText("{'name': 'Clock', 'frames': []}")},
                     {u"birthday.json"_s, sceneText("{'name': 'Birthday', 'frames': []}")}},
                    kShowcard);
        TestTree computer;
        computer.write(u"new.json"_s, "{\"name\": \"New\"}");
        // A backup that holds a file in a folder the device does not have.
        {
            TestTree copy;
            writeDevice(copy, {{u"fire.json"_s, device.read(u"animations/fire.json"_s)}},
                        kShowcard);
            copy.write(u"extras/photo.json"_s, "{\"name\": \"Photo\"}");
            QCOMPARE(runCli({u"backup"_s, copy.path(), computer.path(u"cube.zip"_s)}).exitCode, 0);
        }

        // Three writes killed as they would rename: a save, an edit, and a restore in extras/.
        QVERIFY(
            runCliKilledAtRename({u"save-order"_s, device.path(), u"Clock"_s}, u"showcard.json"_s));
        QVERIFY(runCliKilledAtRename({u"edit"_s, device.path(), u"fire"_s, u"--text"_s, u"Cold"_s},
                                     u"fire.json"_s));
        QVERIFY(runCliKilledAtRename({u"restore"_s, device.path(), computer.path(u"cube.zip"_s)},
                                     u"photo.json"_s));
        const QStringList killed = temporariesBelow(device.path());
        QCOMPARE(killed.size(), 3);
        QCOMPARE(device.read(u"showcard.json"_s), kShowcard);
        for (const QString &path : killed)
            age(device.path(path), 120);
        // A write at work now, and the owner's files that look like temporaries.
        const QString live = u"animations/"_s + json::temporaryFileName(u"clock.json"_s, 7);
        const QStringList owners{u"animations/todo.1234567.tmp"_s, u"notes.json.0000001.tmp"_s};
        device.write(live, "{");
        for (const QString &path : owners) {
            device.write(path, "the owner's");
            age(device.path(path), 3600);
        }
        if (damaged)
            device.write(u"showcard.json"_s, "{\"scenes\": \"animations\", \"order\": [\"fi");

        const CliRun run = runCli(filled(next, device, computer));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QStringList expected = sweeps ? QStringList{live} : killed + QStringList{live};
        expected.sort();
        QCOMPARE(temporariesBelow(device.path()), expected);
        for (const QString &path : owners)
            QCOMPARE(device.read(path), QByteArray("the owner's"));
    }

    // A backup killed as its archive would take its name leaves a partial archive, which the
    // next backup into that folder removes, whatever it is called, once a minute old.
    void killedBackupsPartialArchiveGoes()
    {
        TestTree device;
        writeDevice(device, {{u"fire.json"_s, paddedScene("fire")}});
        TestTree computer;
        QVERIFY(runCliKilledAtRename({u"backup"_s, device.path(), computer.path(u"monday.zip"_s)},
                                     u"monday.zip"_s));
        const QStringList partial = QDir(computer.path()).entryList(QDir::Files);
        QCOMPARE(partial.size(), 1);
        QVERIFY2(json::isTemporaryFileName(partial.first()), qPrintable(partial.first()));
        QVERIFY(partial.first().startsWith(u"monday.zip"_s));
        computer.write(u"monday.zip.0000001.tmp"_s, "the owner's");

        // Younger than a minute it may be another backup at work.
        QCOMPARE(runCli({u"backup"_s, device.path(), computer.path(u"tuesday.zip"_s)}).exitCode, 0);
        QVERIFY(QFile::exists(computer.path(partial.first())));
        age(computer.path(partial.first()), 120);
        QCOMPARE(runCli({u"backup"_s, device.path(), computer.path(u"tuesday.zip"_s)}).exitCode, 0);
        QCOMPARE(QDir(computer.path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{u"monday.zip.0000001.tmp"_s, u"tuesday.zip"_s}));
    }
};

QTEST_GUILESS_MAIN(CliSweepTest)
#include "tst_sweep.moc"
