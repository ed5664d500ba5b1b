// The Linux finder and ejector against a udisks2 stand-in on a private bus.
#include "core/discovery/drive_eject.h"
#include "core/discovery/drive_watcher.h"
#include "core/discovery/udisks_drive_finder.h"
#include "core/support/failure.h"

#include "shared/scripted_drive_finder.h"
#include "shared/udisks_standin.h"

#include <QSignalSpy>
#include <QTest>

#include <future>

using namespace glimmercube;
using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

struct Volume
{
    QString name;
    QString label;
    QStringList mountPoints;
    QString drive;
    QString uuid = {};
    QString serial = {};
};

const QString blockPath = u"/org/freedesktop/UDisks2/block_devices/"_s;
const QString drivePath = u"/org/freedesktop/UDisks2/drives/"_s;

} // namespace

// Lets a list of volumes travel through the test table as a QVariant. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace and before the first use in
// addColumn.
Q_DECLARE_METATYPE(QList<Volume>)

class UdisksDiscoveryTest : public QObject
{
    Q_OBJECT

private:
    UdisksStandIn m_standIn;
    // Answers only when udisks2 does not: its answer shows that the fallback was asked.
    std::shared_ptr<ScriptedDriveFinder> m_fallback =
        std::make_shared<ScriptedDriveFinder>(QList<Step>{drives({u"fallback"_s})});

    // Gives false on failure, with the reason in m_standIn.error(); callers check it, since a
    // volume that is missing would make a test for an empty result pass.
    bool add(const Volume &volume)
    {
        return m_standIn.addFilesystem(volume.name, volume.label, volume.mountPoints, volume.drive,
                                       volume.uuid, volume.serial);
    }

private slots:
    void initTestCase()
    {
        // The address is read after start() has succeeded. A failure here makes Qt Test skip the
        // tests instead of running them on the real system bus.
        QVERIFY2(m_standIn.start(), qPrintable(m_standIn.error()));
        // Read when the finder first connects, which is after this.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_standIn.address().toUtf8());
    }

    // Unchecked: the last test takes the bus away.
    void cleanup() { m_standIn.reset(); }

    void findsMountedCubes_data()
    {
        QTest::addColumn<QList<Volume>>("volumes");
        QTest::addColumn<QStringList>("expected");

        // The empty answer is udisks2's own. Had the finder turned to the fallback, the result
        // would be the string fallback.
        QTest::newRow("no volume") << QList<Volume>{} << QStringList{};
        QTest::newRow("one cube, any folder name")
            << QList<Volume>{{u"sdb1"_s, u"GLIMMERCUBE"_s, {u"/run/media/u/disk"_s}, u"cube_a"_s}}
            << QStringList{u"/run/media/u/disk"_s};
        // sdc1 is added before sdb1 but expected after it, so the order of the answer does not
        // follow the order of arrival.
        QTest::newRow("two cubes with the same label") << QList<Volume>{
            {u"sdc1"_s, u"GLIMMERCUBE"_s, {u"/media/u/GLIMMERCUBE1"_s}, u"cube_b"_s},
            {u"sdb1"_s,
             u"GLIMMERCUBE"_s,
             {u"/media/u/GLIMMERCUBE"_s},
             u"cube_a"_s}} << QStringList{u"/media/u/GLIMMERCUBE"_s, u"/media/u/GLIMMERCUBE1"_s};
        QTest::newRow("cube not mounted")
            << QList<Volume>{{u"sdb1"_s, u"GLIMMERCUBE"_s, {}, u"cube_a"_s}} << QStringList{};
        // The label decides and has to match whole: a folder called GLIMMERCUBE does not help a
        // BACKUP volume, and GLIMMERCUBE2 is another label.
        QTest::newRow("other label, whatever the folder")
            << QList<Volume>{{u"sdb1"_s, u"BACKUP"_s, {u"/media/u/GLIMMERCUBE"_s}, u"stick"_s},
                             {u"sdd1"_s,
                              u"GLIMMERCUBE2"_s,
                              {u"/media/u/GLIMMERCUBE2"_s},
                              u"stick2"_s}}
            << QStringList{};
        QTest::newRow("label in another case, no drive")
            << QList<Volume>{{u"loop0"_s, u"GlimmerCube"_s, {u"/mnt/cube"_s}, QString()}}
            << QStringList{u"/mnt/cube"_s};
        QTest::newRow("first of several mount points, non-ASCII path")
            << QList<Volume>{{u"sdb1"_s,
                              u"glimmercube"_s,
                              {u"/media/ü/cube"_s, u"/srv/cube"_s},
                              u"cube_a"_s}}
            << QStringList{u"/media/ü/cube"_s};
    }

    void findsMountedCubes()
    {
        QFETCH(QList<Volume>, volumes);
        QFETCH(QStringList, expected);
        for (const Volume &volume : volumes)
            QVERIFY2(add(volume), qPrintable(m_standIn.error()));
        QCOMPARE(UdisksDriveFinder(m_fallback).findDrives(), expected);
    }

    void signalsTriggerAPollAtOnce()
    {
        // The timer never fires within the test: every poll after the first comes from a signal.
        DriveWatcher watcher(std::make_shared<UdisksDriveFinder>(m_fallback));
        watcher.setPollInterval(24 * 3600 * 1000);
        // Attached before addListener(), which sets off the first poll, so that the first emission
        // is caught.
        QSignalSpy changes(&watcher, &DriveWatcher::drivesChanged);
        watcher.addListener();
        QVERIFY(changes.wait(10000));
        // The first poll reports even an empty list. Taking it out of the spy leaves the count
        // below to the changes made by the test.
        QCOMPARE(changes.takeFirst().at(0).value<QList<FoundDrive>>(), QList<FoundDrive>{});

        const QString mount = u"/media/u/GLIMMERCUBE"_s;
        QVERIFY(add({u"sdb1"_s, u"GLIMMERCUBE"_s, {}, u"cube_a"_s})); // plugged in, not mounted yet
        QVERIFY(m_standIn.setMountPoints(u"sdb1"_s, {mount})); // mounted: PropertiesChanged
        // The macro keeps the event loop running while it waits, so the watcher can react in the
        // meantime.
        QTRY_COMPARE_WITH_TIMEOUT(watcher.lastEmittedRoots(), QStringList{mount}, 10000);

        QVERIFY(
            add({u"sdc1"_s, u"GLIMMERCUBE"_s, {mount + u"1"_s}, u"cube_b"_s})); // InterfacesAdded
        QTRY_COMPARE_WITH_TIMEOUT(watcher.lastEmittedRoots(), (QStringList{mount, mount + u"1"_s}),
                                  10000);

        QVERIFY(m_standIn.setMountPoints(u"sdb1"_s, {})); // unmounted
        QTRY_COMPARE_WITH_TIMEOUT(watcher.lastEmittedRoots(), QStringList{mount + u"1"_s}, 10000);

        QVERIFY(m_standIn.removeFilesystem(u"sdc1"_s)); // InterfacesRemoved
        QTRY_COMPARE_WITH_TIMEOUT(watcher.lastEmittedRoots(), QStringList{}, 10000);
        // One emission each for mounting sdb1, adding sdc1, unmounting sdb1 and removing sdc1.
        // More are allowed, so the check does not depend on how many polls a step causes.
        QVERIFY(changes.count() >= 4);
    }

    void identitiesFollowTheCubes()
    {
        const QString mount = u"/media/u/GLIMMERCUBE"_s;
        const DeviceIdentity cubeA{u"AAAA-0001"_s, u"SER-A"_s};
        QVERIFY(add({u"sdb1"_s,
                     u"GLIMMERCUBE"_s,
                     {mount},
                     u"cube_a"_s,
                     cubeA.volumeId,
                     cubeA.driveSerial}));
        // A cheap device reports no serial.
        QVERIFY(add({u"sdc1"_s, u"GLIMMERCUBE"_s, {mount + u"1"_s}, u"cube_b"_s, u"BBBB-0002"_s}));
        // Not a cube, so the finder leaves it out of its list, but identityAt() below knows it all
        // the same.
        QVERIFY(add({u"sdd1"_s,
                     u"BACKUP"_s,
                     {u"/media/u/BACKUP"_s},
                     u"stick"_s,
                     u"CCCC-0003"_s,
                     u"SER-C"_s}));
        const UdisksDriveFinder finder(m_fallback);
        QCOMPARE(finder.findIdentifiedDrives(),
                 (QList<FoundDrive>{{mount, cubeA}, {mount + u"1"_s, {u"BBBB-0002"_s, {}}}}));

        // What is mounted at a path now, whatever its label; nothing for a path that is no mount.
        QCOMPARE(finder.identityAt(mount + u"/"_s), cubeA);
        QCOMPARE(finder.identityAt(u"/media/u/BACKUP"_s),
                 (DeviceIdentity{u"CCCC-0003"_s, u"SER-C"_s}));
        // This is the parent directory of the three mount points and no mount point itself: the
        // lookup wants the exact path, give or take a final slash.
        QCOMPARE(finder.identityAt(u"/media/u"_s), DeviceIdentity{});

        // The platform finder reads it where the environment points it, and nowhere else.
        qputenv("GLIMMERCUBE_DRIVE_FINDER", "udisks2");
        QCOMPARE(readDeviceIdentity(mount), cubeA);
        qputenv("GLIMMERCUBE_DRIVE_FINDER", "none");
        QCOMPARE(readDeviceIdentity(mount), DeviceIdentity{});

        // Cube A swapped for cube E at the same mount point between two lookups: the watcher
        // reports it, though the mount points are the same as before.
        DriveWatcher watcher(std::make_shared<UdisksDriveFinder>(m_fallback));
        watcher.setPollInterval(24 * 3600 * 1000);
        QSignalSpy changes(&watcher, &DriveWatcher::drivesChanged);
        watcher.addListener();
        // The watcher must have reported cube A before the swap, or there would be no earlier
        // state for the change to differ from.
        QVERIFY(changes.wait(10000));
        const DeviceIdentity cubeE{u"EEEE-0005"_s, u"SER-E"_s};
        // sdb1 gives way to sde1 on another drive while the mount point stays, so the paths alone
        // would show no change.
        QVERIFY(m_standIn.swapFilesystem(u"sdb1"_s, u"sde1"_s, cubeE.volumeId, u"cube_e"_s,
                                         cubeE.driveSerial));
        QCOMPARE(finder.identityAt(mount), cubeE);
        QCOMPARE(compareIdentities(cubeA, finder.identityAt(mount)), IdentityMatch::Different);
        QTRY_VERIFY_WITH_TIMEOUT(watcher.lastEmitted().contains(FoundDrive{mount, cubeE}), 10000);
        QCOMPARE(watcher.lastEmittedRoots(), (QStringList{mount, mount + u"1"_s}));
    }

    void ejectUnmountsThenPowersOff()
    {
        const QString mount = u"/media/u/GLIMMERCUBE"_s;
        QVERIFY(add({u"sdb1"_s, u"GLIMMERCUBE"_s, {mount}, u"cube_a"_s}));
        QVERIFY(add({u"loop0"_s, u"GLIMMERCUBE"_s, {u"/mnt/loop"_s}, QString()}));
        QVERIFY(add({u"sdd1"_s, u"BACKUP"_s, {u"/media/u/BACKUP"_s}, u"stick"_s}));
        UdisksDriveEjector ejector;

        QVERIFY(ejector.canEject(mount));
        QVERIFY(ejector.canEject(mount + u"/"_s));
        QVERIFY(!ejector.canEject(u"/media/u/BACKUP"_s)); // not a device
        QVERIFY(!ejector.canEject(u"/tmp"_s));

        ejector.eject(mount);
        // The order is part of the check: Unmount comes first, then PowerOff of the drive behind
        // the volume. The canEject() calls above have left no entry in the record.
        QCOMPARE(m_standIn.calls(),
                 (QStringList{u"Unmount "_s + blockPath + u"sdb1"_s,
                              u"PowerOff "_s + drivePath + u"cube_a"_s}));
        QCOMPARE(UdisksDriveFinder(m_fallback).findDrives(), QStringList{u"/mnt/loop"_s});
        QVERIFY(!ejector.canEject(mount));

        // A file system on no drive has nothing to power off.
        ejector.eject(u"/mnt/loop"_s);
        // mid(2) skips the two calls of the first eject; what is left is a single Unmount.
        QCOMPARE(m_standIn.calls().mid(2), QStringList{u"Unmount "_s + blockPath + u"loop0"_s});
    }

    // A refused Unmount ends the eject with an error after one call, while a refused PowerOff, the
    // second call, still counts as ejected. The messages name the device by the last part of its
    // mount point, GLIMMERCUBE1, not by its label GLIMMERCUBE.
    void ejectOutcomes_data()
    {
        QTest::addColumn<QString>("method"); // the call that is refused
        QTest::addColumn<QString>("errorName");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("ejected");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("callsMade");
        const QString busyText = u"Error unmounting /dev/sdb1: target is busy"_s;
        QTest::newRow("busy") << u"Unmount"_s << u"org.freedesktop.UDisks2.Error.DeviceBusy"_s
                              << busyText << false
                              << u"GLIMMERCUBE1 is in use. Close any files or windows that use "
                                 "it, then try again."_s
                              << 1;
        // Busy is udisks2's error name, not its wording.
        QTest::newRow("busy words, other error")
            << u"Unmount"_s << u"org.freedesktop.UDisks2.Error.Failed"_s << busyText << false
            << u"GLIMMERCUBE1 could not be ejected. "_s + busyText << 1;
        QTest::newRow("not authorized")
            << u"Unmount"_s << u"org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain"_s
            << u"Not authorized to perform operation"_s << false
            << u"GLIMMERCUBE1 could not be ejected. Not authorized to perform operation"_s << 1;
        // Unmounted is what makes it safe to pull; the drive staying powered does not matter.
        QTest::newRow("power-off refused")
            << u"PowerOff"_s << u"org.freedesktop.UDisks2.Error.Failed"_s
            << u"Error powering off drive: No usb device"_s << true
            << u"GLIMMERCUBE1 can be removed safely"_s << 2;
    }

    void ejectOutcomes()
    {
        QFETCH(QString, method);
        QFETCH(QString, errorName);
        QFETCH(QString, reason);
        QFETCH(bool, ejected);
        QFETCH(QString, message);
        QFETCH(int, callsMade);
        const QString mount = u"/media/u/GLIMMERCUBE1"_s;
        QVERIFY(add({u"sdb1"_s, u"GLIMMERCUBE"_s, {mount}, u"cube_a"_s}));
        QVERIFY(m_standIn.setFailure(method, errorName, reason));
        const int before = int(m_standIn.calls().size());

        // Kept so that the checks after the call can look at it; it stays null when eject()
        // returns normally.
        std::exception_ptr error;
        EjectResult result;
        try {
            result = UdisksDriveEjector().eject(mount);
        } catch (...) {
            error = std::current_exception();
        }
        // The refused call is in the record too, so a refused Unmount gives 1 and not 0.
        QCOMPARE(m_standIn.calls().size() - before, callsMade);
        if (ejected) {
            QVERIFY(!error);
            // The volume is unmounted and the drive still has power; the reason for that goes into
            // detail instead of an exception.
            QCOMPARE(result.poweredOff, false);
            QCOMPARE(result.detail, reason);
            QCOMPARE(ejectSucceededMessage(mount), message);
            QCOMPARE(UdisksDriveFinder(m_fallback).findDrives(), QStringList{});
        } else {
            QVERIFY(error);
            QCOMPARE(describeFailure(error), reason);
            QCOMPARE(ejectFailedMessage(mount, error), message);
            QCOMPARE(UdisksDriveFinder(m_fallback).findDrives(), QStringList{mount});
        }
    }

    void aRefusedUnmountOfAVolumeUnmountedMeanwhileIsSuccess()
    {
        // The Unmount is held until another program has unmounted the volume; its error then
        // says nothing about the volume, which is safe to pull.
        const QString mount = u"/media/u/GLIMMERCUBE"_s;
        QVERIFY(add({u"sdb1"_s, u"GLIMMERCUBE"_s, {mount}, u"cube_a"_s}));
        const QString reason = u"Error unmounting /dev/sdb1: not mounted"_s;
        QVERIFY(
            m_standIn.setFailure(u"Unmount"_s, u"org.freedesktop.UDisks2.Error.Failed"_s, reason));
        // Without an answer the eject stays waiting inside Unmount until releaseCalls() below lets
        // the prepared error through.
        QVERIFY(m_standIn.setDelay(u"Unmount"_s, UdisksStandIn::neverAnswer));
        const int before = int(m_standIn.calls().size());
        // eject() blocks until Unmount is answered, so it runs on a thread of its own while this
        // one plays the other program.
        std::future<EjectResult> eject =
            std::async(std::launch::async, [mount] { return UdisksDriveEjector().eject(mount); });
        // The eject must have reached Unmount before the volume goes away. If it were unmounted
        // earlier, eject() would fail with the error that ejectOfAGoneDeviceFails expects.
        QTRY_COMPARE_WITH_TIMEOUT(m_standIn.calls().size(), before + 1, 10000);
        QVERIFY(m_standIn.setMountPoints(u"sdb1"_s, {}));
        QVERIFY(m_standIn.releaseCalls());

        const EjectResult result = eject.get();
        QCOMPARE(result.detail, reason);
        // With the volume gone from its mount point the eject goes on to the drive, so PowerOff
        // follows the refused Unmount.
        QVERIFY(result.poweredOff);
        QCOMPARE(m_standIn.calls().mid(before),
                 (QStringList{u"Unmount "_s + blockPath + u"sdb1"_s,
                              u"PowerOff "_s + drivePath + u"cube_a"_s}));
    }

    void ejectOfAGoneDeviceFails()
    {
        try {
            UdisksDriveEjector().eject(u"/media/u/GLIMMERCUBE"_s);
            QFAIL("ejecting nothing succeeded");
        } catch (const Failure &failure) {
            QCOMPARE(failure.description(), u"/media/u/GLIMMERCUBE is no longer mounted"_s);
        }
    }

    void withoutUdisksTheFallbackAnswers()
    {
        // A mounted cube that udisks2 would report, so that the answer fallback proves that
        // udisks2 was not heard.
        QVERIFY(add({u"sdb1"_s, u"GLIMMERCUBE"_s, {u"/media/u/GLIMMERCUBE"_s}, u"cube_a"_s}));
        QVERIFY(m_standIn.stopService());
        QCOMPARE(UdisksDriveFinder(m_fallback).findDrives(), QStringList{u"fallback"_s});
        QVERIFY(!UdisksDriveEjector().canEject(u"/media/u/GLIMMERCUBE"_s));
        QVERIFY_THROWS_EXCEPTION(Failure, UdisksDriveEjector().eject(u"/media/u/GLIMMERCUBE"_s));

        // Back on the bus, it answers again.
        QVERIFY2(m_standIn.startService(), qPrintable(m_standIn.error()));
        // Empty and not fallback: udisks2 is asked again. The cube added before the stop is not
        // there any more.
        QCOMPARE(UdisksDriveFinder(m_fallback).findDrives(), QStringList{});
    }

    // Has to stay last, as Qt Test runs the slots in the order of declaration and nothing here
    // brings the bus back.
    void noBusAtAllFallsBack()
    {
        m_standIn.stop();
        QCOMPARE(UdisksDriveFinder(m_fallback).findDrives(), QStringList{u"fallback"_s});
    }
};

QTEST_GUILESS_MAIN(UdisksDiscoveryTest)
#include "tst_udisks_discovery.moc"
