// The Linux finder and ejector against a udisks2 stand-in on a private bus.
#include "core/discovery/drive_eject.h"
#include "core/discovery/drive_watcher.h"
#include "core/discovery/udisks_drive_finder.h"
#include "core/support/failure.h"

#include "shared/scripted_drive_finder.h"
#include "shared/udisks_standin.h"

#include <QSignalSpy>
#include <QTest>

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
};

const QString blockPath = u"/org/freedesktop/UDisks2/block_devices/"_s;
const QString drivePath = u"/org/freedesktop/UDisks2/drives/"_s;

} // namespace

Q_DECLARE_METATYPE(QList<Volume>)

class UdisksDiscoveryTest : public QObject
{
    Q_OBJECT

private:
    UdisksStandIn m_standIn;
    QStringList m_added;
    // Answers only when udisks2 does not: its answer shows that the fallback was asked.
    std::shared_ptr<ScriptedDriveFinder> m_fallback =
        std::make_shared<ScriptedDriveFinder>(QList<Step>{drives({u"fallback"_s})});

    bool add(const Volume &volume)
    {
        m_added.append(volume.name);
        return m_standIn.addFilesystem(volume.name, volume.label, volume.mountPoints, volume.drive);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_standIn.start(), qPrintable(m_standIn.error()));
        // Read when the finder first connects, which is after this.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_standIn.address().toUtf8());
    }

    void cleanup()
    {
        for (const QString &name : std::as_const(m_added))
            m_standIn.removeFilesystem(name);
        m_added.clear();
        m_standIn.setFailure(u"Unmount"_s, QString(), QString());
        m_standIn.setFailure(u"PowerOff"_s, QString(), QString());
    }

    void findsMountedCubes_data()
    {
        QTest::addColumn<QList<Volume>>("volumes");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("no volume") << QList<Volume>{} << QStringList{};
        QTest::newRow("one cube, any folder name")
            << QList<Volume>{{u"sdb1"_s, u"GLIMMERCUBE"_s, {u"/run/media/u/disk"_s}, u"cube_a"_s}}
            << QStringList{u"/run/media/u/disk"_s};
        QTest::newRow("two cubes with the same label") << QList<Volume>{
            {u"sdc1"_s, u"GLIMMERCUBE"_s, {u"/media/u/GLIMMERCUBE1"_s}, u"cube_b"_s},
            {u"sdb1"_s,
             u"GLIMMERCUBE"_s,
             {u"/media/u/GLIMMERCUBE"_s},
             u"cube_a"_s}} << QStringList{u"/media/u/GLIMMERCUBE"_s, u"/media/u/GLIMMERCUBE1"_s};
        QTest::newRow("cube not mounted")
            << QList<Volume>{{u"sdb1"_s, u"GLIMMERCUBE"_s, {}, u"cube_a"_s}} << QStringList{};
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
        QSignalSpy changes(&watcher, &DriveWatcher::drivesChanged);
        watcher.addListener();
        QVERIFY(changes.wait(10000));
        QCOMPARE(changes.takeFirst().at(0).toStringList(), QStringList{});

        const QString mount = u"/media/u/GLIMMERCUBE"_s;
        QVERIFY(add({u"sdb1"_s, u"GLIMMERCUBE"_s, {}, u"cube_a"_s})); // plugged in, not mounted yet
        QVERIFY(m_standIn.setMountPoints(u"sdb1"_s, {mount})); // mounted: PropertiesChanged
        QTRY_COMPARE_WITH_TIMEOUT(watcher.lastEmitted(), QStringList{mount}, 10000);

        QVERIFY(
            add({u"sdc1"_s, u"GLIMMERCUBE"_s, {mount + u"1"_s}, u"cube_b"_s})); // InterfacesAdded
        QTRY_COMPARE_WITH_TIMEOUT(watcher.lastEmitted(), (QStringList{mount, mount + u"1"_s}),
                                  10000);

        QVERIFY(m_standIn.setMountPoints(u"sdb1"_s, {})); // unmounted
        QTRY_COMPARE_WITH_TIMEOUT(watcher.lastEmitted(), QStringList{mount + u"1"_s}, 10000);

        QVERIFY(m_standIn.removeFilesystem(u"sdc1"_s)); // InterfacesRemoved
        QTRY_COMPARE_WITH_TIMEOUT(watcher.lastEmitted(), QStringList{}, 10000);
        QVERIFY(changes.count() >= 4);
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
        QCOMPARE(m_standIn.calls(),
                 (QStringList{u"Unmount "_s + blockPath + u"sdb1"_s,
                              u"PowerOff "_s + drivePath + u"cube_a"_s}));
        QCOMPARE(UdisksDriveFinder(m_fallback).findDrives(), QStringList{u"/mnt/loop"_s});
        QVERIFY(!ejector.canEject(mount));

        // A file system on no drive has nothing to power off.
        ejector.eject(u"/mnt/loop"_s);
        QCOMPARE(m_standIn.calls().mid(2), QStringList{u"Unmount "_s + blockPath + u"loop0"_s});
        m_added.removeAll(u"sdb1"_s); // gone with its drive
    }

    void refusedEjectReportsTheReasonAndChangesNothing_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("errorName");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("callsMade");
        QTest::newRow("busy") << u"Unmount"_s << u"org.freedesktop.UDisks2.Error.DeviceBusy"_s
                              << u"Error unmounting /dev/sdb1: target is busy"_s << 1;
        QTest::newRow("not authorized")
            << u"Unmount"_s << u"org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain"_s
            << u"Not authorized to perform operation"_s << 1;
    }

    void refusedEjectReportsTheReasonAndChangesNothing()
    {
        QFETCH(QString, method);
        QFETCH(QString, errorName);
        QFETCH(QString, reason);
        QFETCH(int, callsMade);
        const QString mount = u"/media/u/GLIMMERCUBE"_s;
        QVERIFY(add({u"sdb1"_s, u"GLIMMERCUBE"_s, {mount}, u"cube_a"_s}));
        QVERIFY(m_standIn.setFailure(method, errorName, reason));
        const int before = int(m_standIn.calls().size());

        try {
            UdisksDriveEjector().eject(mount);
            QFAIL("a refused eject succeeded");
        } catch (const Failure &failure) {
            QCOMPARE(failure.description(), reason);
        }
        QCOMPARE(m_standIn.calls().size() - before, callsMade);
        QCOMPARE(UdisksDriveFinder(m_fallback).findDrives(), QStringList{mount});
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
        QVERIFY(add({u"sdb1"_s, u"GLIMMERCUBE"_s, {u"/media/u/GLIMMERCUBE"_s}, u"cube_a"_s}));
        QVERIFY(m_standIn.stopService());
        m_added.clear(); // gone with the service
        QCOMPARE(UdisksDriveFinder(m_fallback).findDrives(), QStringList{u"fallback"_s});
        QVERIFY(!UdisksDriveEjector().canEject(u"/media/u/GLIMMERCUBE"_s));
        QVERIFY_THROWS_EXCEPTION(Failure, UdisksDriveEjector().eject(u"/media/u/GLIMMERCUBE"_s));

        // Back on the bus, it answers again.
        QVERIFY2(m_standIn.startService(), qPrintable(m_standIn.error()));
        QCOMPARE(UdisksDriveFinder(m_fallback).findDrives(), QStringList{});
    }

    void noBusAtAllFallsBack()
    {
        m_standIn.stop();
        QCOMPARE(UdisksDriveFinder(m_fallback).findDrives(), QStringList{u"fallback"_s});
    }
};

QTEST_GUILESS_MAIN(UdisksDiscoveryTest)
#include "tst_udisks_discovery.moc"
