#include "core/discovery/mount_drive_finder.h"
#include "shared/tmpfs_mount.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

using namespace glimmercube;
using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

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
        QTest::newRow("other label wins over directory")
            << u"BACKUP"_s << u"/media/u/GLIMMERCUBE"_s << false;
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

    void findsARealMountByItsDirectoryName()
    {
#ifndef Q_OS_LINUX
        QSKIP("mounts a tmpfs, which needs Linux");
#else
        if (geteuid() != 0)
            QSKIP("needs root to mount a tmpfs; run the suite as root to cover the mount backend");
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

        const QStringList found = MountDriveFinder().findDrives();
        QVERIFY2(found.contains(device), qPrintable(found.join(u", "_s)));
        QVERIFY(!found.contains(other));
        QCOMPARE(found.count(device), 1);
#endif
    }
};

QTEST_GUILESS_MAIN(MountDriveFinderTest)
#include "tst_mount_drive_finder.moc"
