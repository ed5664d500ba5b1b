// The command line's device commands on Linux against a udisks2 stand-in on a private bus, and
// its lifetime with a hung Windows tool.
#include "shared/cli_runner.h"
#include "shared/process_state.h"
#include "shared/udisks_standin.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

QStringList pathsIn(const QByteArray &json)
{
    QStringList paths;
    for (const QJsonValue &value : QJsonDocument::fromJson(json).array())
        paths.append(value.toObject().value(u"path"_s).toString());
    return paths;
}

// Object path prefixes: the short names given to add() complete them, so block + "sdb1" is the
// path expected in a recorded Unmount call, and drive + "cube_a" the one in PowerOff.
const QString block = u"/org/freedesktop/UDisks2/block_devices/"_s;
const QString drive = u"/org/freedesktop/UDisks2/drives/"_s;

} // namespace

class CliUdisksTest : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase() and kept for the whole run, so its record of calls grows
    // across tests; tests compare only what was added after a count they took themselves.
    UdisksStandIn m_standIn;
    // Names cleanup() has to remove. A filesystem that reaches the service by another way than
    // add() must be appended by hand, or it stays for the next test.
    QStringList m_added;

    // Starts from an empty environment, not the system's, so no bus address or drive finder
    // setting of the machine running the tests gets in by way of it.
    QProcessEnvironment udisksEnvironment() const
    {
        QProcessEnvironment environment;
        environment.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, m_standIn.address());
        environment.insert(u"GLIMMERCUBE_DRIVE_FINDER"_s, u"udisks2"_s);
        return environment;
    }

    bool add(const QString &name, const QString &label, const QStringList &mounts,
             const QString &driveName, const QString &uuid = QString(),
             const QString &serial = QString())
    {
        // Recorded before the call, so that cleanup() also tries the name when adding it reports a
        // failure.
        m_added.append(name);
        return m_standIn.addFilesystem(name, label, mounts, driveName, uuid, serial);
    }

private slots:
    // Qt Test runs this once before the first test; when it fails, the tests are not run at all.
    void initTestCase() { QVERIFY2(m_standIn.start(), qPrintable(m_standIn.error())); }

    // Runs after every test and data row, also after a failed one, so a row that returned early at
    // a failed check does not pass its state on to the next.
    void cleanup()
    {
        for (const QString &name : std::as_const(m_added))
            m_standIn.removeFilesystem(name);
        m_added.clear();
        m_standIn.setFailure(u"Unmount"_s, QString(), QString());
        m_standIn.setFailure(u"PowerOff"_s, QString(), QString());
        m_standIn.setDelay(u"Unmount"_s, 0);
        // Needed when a test stops between holding an answer and releasing it itself; the held
        // Unmount would otherwise stay pending into later tests.
        m_standIn.releaseCalls();
    }

    // Two of the four filesystems are expected. The label counts whatever its case, and the
    // printed name is the mount folder's, not the label: "glimmercube" mounted at GLIMMERCUBE1 is
    // listed as GLIMMERCUBE1. A shared volume ID does not merge two cubes.
    void devicesListsEveryMountedCube()
    {
        // A cube whose drive tells its serial, and a cheap one that tells none.
        QVERIFY(add(u"sdb1"_s, u"GLIMMERCUBE"_s, {u"/media/u/GLIMMERCUBE"_s}, u"cube_a"_s,
                    u"1234-ABCD"_s, u"AA0001"_s));
        QVERIFY(add(u"sdc1"_s, u"glimmercube"_s, {u"/media/u/GLIMMERCUBE1"_s}, u"cube_b"_s,
                    u"1234-ABCD"_s));
        // Left out of the list for having no mount point, although the label fits.
        QVERIFY(add(u"sdd1"_s, u"GLIMMERCUBE"_s, {}, u"cube_c"_s));
        // Left out for its label, although it is mounted.
        QVERIFY(add(u"sde1"_s, u"PHOTOS"_s, {u"/media/u/PHOTOS"_s}, u"stick"_s));
        const CliRun run = runCli({u"devices"_s}, udisksEnvironment());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // Compared byte for byte, so the order of entries and keys and the indentation are fixed
        // too. An unknown serial is printed as null, not dropped.
        QCOMPARE(run.out,
                 QByteArray("[\n"
                            "  {\n"
                            "    \"path\": \"/media/u/GLIMMERCUBE\",\n"
                            "    \"name\": \"GLIMMERCUBE\",\n"
                            "    \"identity\": {\n"
                            "      \"volumeId\": \"1234-ABCD\",\n"
                            "      \"driveSerial\": \"AA0001\"\n"
                            "    }\n"
                            "  },\n"
                            "  {\n"
                            "    \"path\": \"/media/u/GLIMMERCUBE1\",\n"
                            "    \"name\": \"GLIMMERCUBE1\",\n"
                            "    \"identity\": {\n"
                            "      \"volumeId\": \"1234-ABCD\",\n"
                            "      \"driveSerial\": null\n"
                            "    }\n"
                            "  }\n"
                            "]\n"));
    }

    // Four lists are expected, one JSON line each: empty, the first cube, the cube that took its
    // place, empty again. Each line is read before the next change is made, because two quick
    // changes could otherwise end up in one list and the count of four would not be reached.
    void watchFollowsTheServiceSignals()
    {
        QProcess watch;
        watch.setProcessEnvironment(udisksEnvironment());
        watch.start(QString::fromUtf8(GLIMMERCUBE_CLI_PATH), {u"watch"_s, u"--count"_s, u"4"_s});
        QVERIFY(watch.waitForStarted());
        // The first list must be out before the cube is added; otherwise it might already hold the
        // cube.
        QTRY_VERIFY_WITH_TIMEOUT(watch.canReadLine(), 20000);
        QCOMPARE(watch.readLine(), QByteArray("[]\n"));

        QVERIFY(add(u"sdb1"_s, u"GLIMMERCUBE"_s, {u"/media/u/GLIMMERCUBE"_s}, u"cube_a"_s,
                    u"1111-AAAA"_s));
        QTRY_VERIFY_WITH_TIMEOUT(watch.canReadLine(), 20000);
        QCOMPARE(watch.readLine(),
                 QByteArray(R"([{"path":"/media/u/GLIMMERCUBE","name":"GLIMMERCUBE",)"
                            R"("identity":{"volumeId":"1111-AAAA","driveSerial":null}}])"
                            "\n"));

        // Another cube at the same mount point is a change, although the paths are the same.
        m_added.append(u"sdc1"_s);
        QVERIFY(m_standIn.swapFilesystem(u"sdb1"_s, u"sdc1"_s, u"2222-BBBB"_s, u"cube_b"_s,
                                         u"BB0002"_s));
        QTRY_VERIFY_WITH_TIMEOUT(watch.canReadLine(), 20000);
        QCOMPARE(watch.readLine(),
                 QByteArray(R"([{"path":"/media/u/GLIMMERCUBE","name":"GLIMMERCUBE",)"
                            R"("identity":{"volumeId":"2222-BBBB","driveSerial":"BB0002"}}])"
                            "\n"));

        QVERIFY(m_standIn.removeFilesystem(u"sdc1"_s));
        // The fourth list ends the command by itself. Reading the rest only after it has finished
        // also shows that nothing was printed beyond that list.
        QVERIFY(watch.waitForFinished(20000));
        QCOMPARE(watch.readAll(), QByteArray("[]\n"));
        QCOMPARE(watch.exitCode(), 0);
    }

    void ejectReportsTheOutcome_data()
    {
        QTest::addColumn<QString>("given"); // how ROOT is given: "path", "relative" or "link"
        QTest::addColumn<QString>("failing"); // the method udisks2 refuses, or empty
        QTest::addColumn<QString>("errorName"); // the D-Bus error it refuses with
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>(
            "message"); // on standard output when done, else on standard error
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("mountedAfter");

        const QString unmount = u"Unmount "_s + block + u"sdb1"_s;
        // The order counts: the filesystem is unmounted first, then its drive is powered off.
        const QStringList ejected{unmount, u"PowerOff "_s + drive + u"cube_a"_s};
        // The mount folder is GLIMMERCUBE1, as for the second of two cubes: messages name it so.
        const QString removable = u"GLIMMERCUBE1 can be removed safely"_s;
        QTest::newRow("ejected") << u"path"_s << QString() << QString() << 0 << removable << ejected
                                 << false;
        QTest::newRow("ejected by a relative path")
            << u"relative"_s << QString() << QString() << 0 << removable << ejected << false;
        QTest::newRow("ejected through a link to the mount point")
            << u"link"_s << QString() << QString() << 0 << removable << ejected << false;
        // Once unmounted the cube can be pulled out, so a refused PowerOff changes neither the
        // message nor exit code 0. The call itself is still expected in the record.
        QTest::newRow("power-off refused: unmounted is ejected")
            << u"path"_s << u"PowerOff"_s << u"org.freedesktop.UDisks2.Error.Failed"_s << 0
            << removable << ejected << false;
        // A refused Unmount ends the attempt: no PowerOff is expected, and the cube is still
        // listed afterwards.
        QTest::newRow("busy")
            << u"path"_s << u"Unmount"_s << u"org.freedesktop.UDisks2.Error.DeviceBusy"_s << 1
            << u"GLIMMERCUBE1 is in use. Close any files or windows that use it, then try again."_s
            << QStringList{unmount} << true;
        // The last sentence of this message is the error text handed to setFailure() in the test,
        // so the system's own words must get through to the user.
        QTest::newRow("refused for another reason")
            << u"path"_s << u"Unmount"_s << u"org.freedesktop.UDisks2.Error.Failed"_s << 1
            << u"GLIMMERCUBE1 could not be ejected. The system said no"_s << QStringList{unmount}
            << true;
    }

    void ejectReportsTheOutcome()
    {
        QFETCH(QString, given);
        QFETCH(QString, failing);
        QFETCH(QString, errorName);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(QStringList, calls);
        QFETCH(bool, mountedAfter);
        QTemporaryDir mounts;
        QVERIFY(QDir(mounts.path()).mkpath(u"media/GLIMMERCUBE1"_s));
        // The temporary folder may itself be reached through a link. The canonical path is what
        // the service is given as mount point and what the output is expected to show, whichever
        // way ROOT was written.
        const QString mount =
            QFileInfo(mounts.filePath(u"media/GLIMMERCUBE1"_s)).canonicalFilePath();
        QVERIFY(add(u"sdb1"_s, u"GLIMMERCUBE"_s, {mount}, u"cube_a"_s));
        if (!failing.isEmpty())
            QVERIFY(m_standIn.setFailure(failing, errorName, u"The system said no"_s));
        QString root = mount;
        // Resolves only against the working folder passed to runCli() below. The ".." and the
        // trailing slash make sure the path is resolved, not just compared as text.
        if (given == u"relative"_s)
            root = u"media/../media/GLIMMERCUBE1/"_s;
        if (given == u"link"_s) {
            root = mounts.filePath(u"cube"_s);
            QVERIFY(QFile::link(mount, root));
        }
        // Earlier rows left their calls in the record; only those from this index on belong to
        // this row.
        const qsizetype before = m_standIn.calls().size();

        const CliRun run = runCli({u"eject"_s, root}, udisksEnvironment(), 60000, mounts.path());
        QCOMPARE(run.exitCode, exitCode);
        // Success prints JSON on standard output; failure leaves that empty and prints one line on
        // standard error, prefixed with the command's name.
        if (exitCode == 0) {
            QCOMPARE(run.out,
                     QByteArray("{\n  \"ejected\": \"" + mount.toUtf8() + "\",\n  \"message\": \""
                                + message.toUtf8() + "\"\n}\n"));
        } else {
            QCOMPARE(run.out, QByteArray());
            QCOMPARE(run.err, u"glimmercube-cli eject: "_s + message + u'\n');
        }
        QCOMPARE(m_standIn.calls().mid(before), calls);
        // A second run of the program, so the mount state is checked as a user would see it.
        QCOMPARE(pathsIn(runCli({u"devices"_s}, udisksEnvironment()).out),
                 mountedAfter ? QStringList{mount} : QStringList());
    }

    // udisks2 holds the unmount: past its wait the command says so and ends at once, leaving the
    // request with udisks2, which unmounts when it gets to it. Its worker still waits for the
    // answer as the program ends, which must not outlive what it uses (the sanitizer build runs
    // this too).
    void ejectNotAnsweredInTimeEndsWithoutWaiting()
    {
        QTemporaryDir mounts;
        QVERIFY(QDir(mounts.path()).mkpath(u"media/GLIMMERCUBE1"_s));
        const QString mount =
            QFileInfo(mounts.filePath(u"media/GLIMMERCUBE1"_s)).canonicalFilePath();
        QVERIFY(add(u"sdb1"_s, u"GLIMMERCUBE"_s, {mount}, u"cube_a"_s));
        QVERIFY(m_standIn.setDelay(u"Unmount"_s, UdisksStandIn::neverAnswer));
        const qsizetype before = m_standIn.calls().size();

        // The limit for the whole run is far above the wait asked for, so a command that kept
        // waiting for the answer would fail here and not hang the suite.
        const CliRun run =
            runCli({u"eject"_s, u"--wait"_s, u"1"_s, mount}, udisksEnvironment(), 20000);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err,
                 u"glimmercube-cli eject: GLIMMERCUBE1 did not answer; it may still be in "
                 "use. Try again, or close programs that use it\n"_s);
        // Without an answer to Unmount the command must not go on to PowerOff.
        QCOMPARE(m_standIn.calls().mid(before), QStringList{u"Unmount "_s + block + u"sdb1"_s});
        QCOMPARE(pathsIn(runCli({u"devices"_s}, udisksEnvironment()).out), QStringList{mount});
        QVERIFY(m_standIn.releaseCalls());
        // The held unmount is carried out some time after its release, so the list is asked for
        // again until it is empty.
        QTRY_COMPARE(pathsIn(runCli({u"devices"_s}, udisksEnvironment()).out), QStringList());
    }

    void ejectRefusesWhatItCannotEject_data()
    {
        QTest::addColumn<QString>("root"); // relative to a folder that holds both mount points
        QTest::addColumn<bool>("withService");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a device")
            << u"PHOTOS"_s << true << u"is not a device this system can eject"_s;
        // An empty root stands for the folder above both mount points: containing a cube does not
        // make a folder a device.
        QTest::newRow("a plain folder")
            << QString() << true << u"is not a device this system can eject"_s;
        QTest::newRow("no udisks2 on the bus")
            << u"GLIMMERCUBE"_s << false << u"is not a device this system can eject"_s;
        // The path lies below a mounted cube, yet its absence is reported before any question of
        // what it belongs to.
        QTest::newRow("nothing there") << u"GLIMMERCUBE/gone"_s << true << u"does not exist"_s;
    }

    void ejectRefusesWhatItCannotEject()
    {
        QFETCH(QString, root);
        QFETCH(bool, withService);
        QFETCH(QString, reason);
        QTemporaryDir mounts;
        const QString folder = QFileInfo(mounts.path()).canonicalFilePath();
        QVERIFY(QDir(folder).mkpath(u"GLIMMERCUBE"_s) && QDir(folder).mkpath(u"PHOTOS"_s));
        QVERIFY(add(u"sdb1"_s, u"GLIMMERCUBE"_s, {folder + u"/GLIMMERCUBE"_s}, u"cube_a"_s));
        QVERIFY(add(u"sde1"_s, u"PHOTOS"_s, {folder + u"/PHOTOS"_s}, u"stick"_s));
        root = root.isEmpty() ? folder : folder + u'/' + root;
        if (!withService) {
            QVERIFY(m_standIn.stopService());
            // The filesystems were added to the service that has just been stopped, so cleanup()
            // must not ask the restarted one to remove them.
            m_added.clear();
        }
        // After a restart the record is expected to begin empty, hence 0 and not the old count.
        const qsizetype before = withService ? m_standIn.calls().size() : 0;
        const CliRun run = runCli({u"eject"_s, root}, udisksEnvironment());
        // Restarted before the comparisons: a failing QCOMPARE returns from the test at once and
        // would leave later tests without a service.
        if (!withService)
            QVERIFY2(m_standIn.startService(), qPrintable(m_standIn.error()));
        // Refusing the argument gives 3, unlike the 1 of an eject that was tried and failed.
        QCOMPARE(run.exitCode, 3);
        QCOMPARE(run.err, u"glimmercube-cli eject: '"_s + root + u"' "_s + reason + u'\n');
        QCOMPARE(m_standIn.calls().size(), before);
    }

    void watchEndsAtOnceDespiteAHungTool()
    {
        // The first powershell run hangs; the next prints a device. Once that list is printed
        // the command ends, killing the hung run instead of waiting for it.
        QTemporaryDir tools;
        QFile script(tools.filePath(u"powershell"_s));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Each run appends its process ID to "pids" and counts the lines. The first finds 1 and
        // turns into sleep; exec keeps the process ID, so the recorded one is the hung process
        // itself. The second finds 2 and prints "E:". The script sets its own PATH because the one
        // it inherits holds only the tools folder, where wc and sleep are not found.
        script.write("#!/bin/sh\nPATH=/usr/bin:/bin\n"
                     "echo $$ >> '"
                     + QFile::encodeName(tools.filePath(u"pids"_s))
                     + "'\n"
                       "if [ \"$(wc -l < '"
                     + QFile::encodeName(tools.filePath(u"pids"_s))
                     + "')\" -eq 1 ]; then exec sleep 600; fi\n"
                       "printf 'E:\\r\\n'\n");
        // Linux refuses to execute a file that is still open for writing, and closing also flushes
        // the text.
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
        QProcessEnvironment environment;
        environment.insert(u"PATH"_s, tools.path());
        environment.insert(u"GLIMMERCUBE_DRIVE_FINDER"_s, u"windows"_s);

        // Far below the 30 s a hung tool is given, and the 600 s it would hang.
        const CliRun run = runCli({u"watch"_s, u"--count"_s, u"1"_s}, environment, 15000);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out,
                 QByteArray(R"([{"path":"E:","name":"E: GLIMMERCUBE",)"
                            R"("identity":{"volumeId":null,"driveSerial":null}}])"
                            "\n"));
        QFile pids(tools.filePath(u"pids"_s));
        QVERIFY(pids.open(QIODevice::ReadOnly));
        const QList<QByteArray> started = pids.readAll().trimmed().split('\n');
        // Exactly two runs: the hung one and the one that answered.
        QCOMPARE(started.size(), 2);
        // The killed process may take a moment to disappear after the command has ended, so this
        // polls.
        QTRY_VERIFY_WITH_TIMEOUT(processGone(started.first().toLongLong()), 5000);
    }
};

QTEST_GUILESS_MAIN(CliUdisksTest)
#include "tst_udisks.moc"
