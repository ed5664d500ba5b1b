/*
 * Checks how a mounted volume is recognised as the device and how it is told apart from another
 * volume at the same place. Label matching and the UUID lookup run anywhere links can be made, the
 * latter against a fake device directory. The remaining tests mount real tmpfs volumes, and skip
 * themselves without Linux, root or permission to mount. A tmpfs accepts any text as its source,
 * so naming a fake device file there ties a real mount to a made-up UUID.
 */
#include "core/discovery/mount_drive_finder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

using namespace glimmercube;
using namespace Qt::StringLiterals;

namespace {

/// A small tmpfs mounted for the lifetime of the object; unmounted however the test ends. Its
/// source, which the system reports as the volume's device, is free text.
class TmpfsMount
{
public:
    // A failed mount does not throw. The caller has to ask mounted() and can show error() as the
    // reason.
    explicit TmpfsMount(const QString &mountPoint, const QString &source = u"tmpfs"_s)
        : m_mountPoint(mountPoint)
    {
        QProcess mount;
        mount.start(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=64k"_s, source, mountPoint});
        // waitForFinished() is false when the program cannot be started as well as after ten
        // seconds. A crash and a non-zero exit code are checked separately, as both count as
        // finished.
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit
            || mount.exitCode() != 0)
            m_error = QString::fromLocal8Bit(mount.readAllStandardError()).trimmed()
                + mount.errorString();
        else
            m_mounted = true;
    }
    ~TmpfsMount()
    {
        // Only a mount made here is undone. The -l option detaches it at once even if something
        // still uses it.
        if (m_mounted)
            QProcess::execute(u"umount"_s, {u"-l"_s, m_mountPoint});
    }
    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }

private:
    QString m_mountPoint;
    QString m_error;
    bool m_mounted = false;
};

/// A stand-in for /dev: device files, and a by-uuid directory whose entries link to them the way
/// udev makes them ("../../sdb1").
class FakeDevices
{
public:
    FakeDevices()
    {
        QDir(m_dir.path()).mkpath(u"dev/disk/by-uuid"_s);
        QDir(m_dir.path()).mkpath(u"dev/disk/by-label"_s);
    }
    QString byUuid() const { return m_dir.filePath(u"dev/disk/by-uuid"_s); }
    QString device(const QString &name) const { return m_dir.filePath(u"dev/"_s + name); }

    bool addDevice(const QString &name)
    {
        QFile file(device(name));
        // Opening for writing is what creates the file; it is empty and closes itself on return.
        // An ordinary file is enough, since only its path matters.
        return file.open(QIODevice::WriteOnly);
    }
    bool link(const QString &directory, const QString &name, const QString &target)
    {
        // The target is stored as given, so a relative one is resolved from the link's own
        // directory: "../../sdb1" in dev/disk/by-uuid leads to dev/sdb1.
        return QFile::link(target, m_dir.filePath(u"dev/disk/"_s + directory + u"/"_s + name));
    }

private:
    QTemporaryDir m_dir;
};

// Fills in `why` only when it returns false, for use as the skip message.
bool rootAvailable(QString *why)
{
#ifndef Q_OS_LINUX
    *why = u"mounts a tmpfs, which needs Linux"_s;
    return false;
#else
    if (geteuid() != 0) {
        *why = u"needs root to mount a tmpfs; run the suite as root to cover the mount backend"_s;
        return false;
    }
    return true;
#endif
}

} // namespace

class MountDriveFinderTest : public QObject
{
    Q_OBJECT

private slots:
    void deviceVolume_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("mountPoint");
        QTest::addColumn<bool>("device");

        QTest::newRow("label") << u"GLIMMERCUBE"_s << u"/media/u/disk"_s << true;
        QTest::newRow("label in other case") << u"GlimmerCube"_s << u"/media/u/disk"_s << true;
        // A known label decides alone, even if the directory carries the device's name. The
        // directory is consulted only when the label is empty.
        QTest::newRow("other label wins over directory")
            << u"BACKUP"_s << u"/media/u/GLIMMERCUBE"_s << false;
        // The whole name has to match; a common beginning is not enough.
        QTest::newRow("longer label") << u"GLIMMERCUBE2"_s << u"/media/u/GLIMMERCUBE2"_s << false;
        QTest::newRow("unknown label, directory name")
            << QString() << u"/media/u/glimmercube"_s << true;
        QTest::newRow("unknown label, trailing slash")
            << QString() << u"/Volumes/GLIMMERCUBE/"_s << true;
        QTest::newRow("unknown label, other directory")
            << QString() << u"/media/u/GLIMMERCUBE 1"_s << false;
        QTest::newRow("root") << QString() << u"/"_s << false;
    }

    void deviceVolume()
    {
        QFETCH(QString, label);
        QFETCH(QString, mountPoint);
        QFETCH(bool, device);
        QCOMPARE(MountDriveFinder::isDeviceVolume(label, mountPoint), device);
    }

    void uuidOfDevice_data()
    {
        QTest::addColumn<QString>("device"); // under the fake /dev, or as written when absolute
        QTest::addColumn<QString>("uuid");
        QTest::newRow("linked relatively") << u"sdb1"_s << u"AAAA-0001"_s;
        QTest::newRow("linked absolutely") << u"sdc1"_s << u"BBBB-0002"_s;
        // by-label/GLIMMERCUBE and by-uuid/AAAA-0001 both lead to sdb1, so the two links must be
        // followed to the end before they are compared.
        QTest::newRow("given through another link")
            << u"disk/by-label/GLIMMERCUBE"_s << u"AAAA-0001"_s;
        // sdd1 exists but no by-uuid entry points to it, while sde1 in the next row is never
        // created.
        QTest::newRow("no file system UUID") << u"sdd1"_s << QString();
        QTest::newRow("no such device") << u"sde1"_s << QString();
        QTest::newRow("not a path") << u"tmpfs"_s << QString();
    }

    void uuidOfDevice()
    {
        QFETCH(QString, device);
        QFETCH(QString, uuid);
        FakeDevices dev;
        for (const QString &name : {u"sdb1"_s, u"sdc1"_s, u"sdd1"_s})
            QVERIFY(dev.addDevice(name));
        QVERIFY(dev.link(u"by-uuid"_s, u"AAAA-0001"_s, u"../../sdb1"_s));
        QVERIFY(dev.link(u"by-uuid"_s, u"BBBB-0002"_s, dev.device(u"sdc1"_s)));
        // Both this target and sde1 are missing. If unresolved paths were compared as equal, sde1
        // would wrongly get this UUID.
        QVERIFY(dev.link(u"by-uuid"_s, u"CCCC-0003"_s, u"../../gone"_s)); // dangling
        QVERIFY(dev.link(u"by-label"_s, u"GLIMMERCUBE"_s, u"../../sdb1"_s));
        // "tmpfs" is passed as it stands, because a mount's source need not be a path.
        const QString path = device == u"tmpfs"_s ? device : dev.device(device);
        QCOMPARE(MountDriveFinder::uuidOfDevice(path, dev.byUuid()), uuid);
        // A system without the by-uuid directory gives an empty UUID, whatever the device.
        QCOMPARE(MountDriveFinder::uuidOfDevice(path, dev.byUuid() + u"-missing"_s), QString());
    }

    void identifiesARealMountAndWhatReplacesIt()
    {
        QString why;
        if (!rootAvailable(&why))
            QSKIP(qPrintable(why));
        FakeDevices dev;
        QVERIFY(dev.addDevice(u"sdb1"_s) && dev.addDevice(u"sdc1"_s));
        QVERIFY(dev.link(u"by-uuid"_s, u"AAAA-0001"_s, u"../../sdb1"_s));
        QVERIFY(dev.link(u"by-uuid"_s, u"BBBB-0002"_s, u"../../sdc1"_s));
        QTemporaryDir dir;
        // The system reports mount points with links resolved, so a temporary directory reached
        // through a link would otherwise not compare equal.
        const QString root = QDir(dir.path()).canonicalPath() + u"/GLIMMERCUBE"_s;
        QVERIFY(QDir().mkpath(root));
        const MountDriveFinder finder(dev.byUuid());
        // The directory already exists, but no volume has its root there, so the identity is
        // empty.
        QCOMPARE(finder.identityAt(root), DeviceIdentity{}); // nothing mounted yet
        const DeviceIdentity cubeA{u"AAAA-0001"_s, {}};
        {
            // The inner block ends this mount before the next one starts. Both mounts are also
            // declared after the temporary directory and so are unmounted before it is removed.
            const TmpfsMount cube(root, dev.device(u"sdb1"_s));
            if (!cube.mounted())
                QSKIP(qPrintable(u"mounting a tmpfs is not permitted here: "_s + cube.error()));
            QVERIFY(finder.findIdentifiedDrives().contains(FoundDrive{root, cubeA}));
            QCOMPARE(finder.identityAt(root + u"/"_s), cubeA);
            // Created after mounting, so it lies on the volume; a directory made earlier would be
            // hidden beneath the mount.
            QVERIFY(QDir().mkpath(root + u"/inside"_s));
            QCOMPARE(finder.identityAt(root + u"/inside"_s), DeviceIdentity{}); // not its root
        }
        // Another volume mounted where the first one was.
        const TmpfsMount other(root, dev.device(u"sdc1"_s));
        // Mounting worked a moment ago, so a failure here is an error and no reason to skip.
        QVERIFY2(other.mounted(), qPrintable(other.error()));
        QCOMPARE(compareIdentities(cubeA, finder.identityAt(root)), IdentityMatch::Different);
    }

    void findsARealMountByItsDirectoryName()
    {
        QString why;
        if (!rootAvailable(&why))
            QSKIP(qPrintable(why));
#ifdef Q_OS_LINUX
        QTemporaryDir dir;
        const QString base = QDir(dir.path()).canonicalPath();
        const QString device = base + u"/GLIMMERCUBE"_s;
        const QString other = base + u"/OTHER"_s;
        QVERIFY(QDir().mkpath(device));
        QVERIFY(QDir().mkpath(other));

        const TmpfsMount deviceMount(device);
        if (!deviceMount.mounted())
            QSKIP(qPrintable(u"mounting a tmpfs is not permitted here: "_s + deviceMount.error()));
        const TmpfsMount otherMount(other);
        QVERIFY2(otherMount.mounted(), qPrintable(otherMount.error()));

        // A default finder looks at the real system, which may have other volumes mounted. The
        // checks therefore ask only about the two directories made here.
        const QStringList found = MountDriveFinder().findDrives();
        QVERIFY2(found.contains(device), qPrintable(found.join(u", "_s)));
        QVERIFY(!found.contains(other));
        // One mount must not be reported twice.
        QCOMPARE(found.count(device), 1);
#endif
    }
};

QTEST_GUILESS_MAIN(MountDriveFinderTest)
#include "tst_mount_drive_finder.moc"
