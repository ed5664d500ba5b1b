// The ejectors that need no bus: diskutil (macOS), run here as a stand-in script on PATH, and
// the choice of ejector that follows the drive finder's.
#include "core/discovery/drive_eject.h"
#include "core/support/failure.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace glimmercube;
using namespace Qt::StringLiterals;

class DriveEjectTest : public QObject
{
    Q_OBJECT

private slots:
    // A root is accepted when it names a direct child of /Volumes. One trailing slash makes no
    // difference, but the folder itself, deeper paths and paths elsewhere are refused.
    void diskutilCanEject_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("ejectable");
        QTest::newRow("volume") << u"/Volumes/GLIMMERCUBE"_s << true;
        QTest::newRow("volume, trailing slash") << u"/Volumes/GLIMMERCUBE 1/"_s << true;
        QTest::newRow("the volumes folder") << u"/Volumes"_s << false;
        QTest::newRow("below a volume") << u"/Volumes/GLIMMERCUBE/animations"_s << false;
        QTest::newRow("elsewhere") << u"/tmp/GLIMMERCUBE"_s << false;
    }

    void diskutilCanEject()
    {
        QFETCH(QString, root);
        QFETCH(bool, ejectable);
        QCOMPARE(DiskutilDriveEjector().canEject(root), ejectable);
    }

    void diskutilEject_data()
    {
        QTest::addColumn<QByteArray>("script"); // the stand-in's body after the shebang
        QTest::addColumn<QString>("failure"); // empty: the eject succeeds
        QTest::newRow("ejected") << QByteArray("echo \"Disk $2 ejected\"\n") << QString();
        // What the tool writes to standard error becomes the Failure's description, without the
        // newline that echo adds.
        QTest::newRow("busy") << QByteArray(
            "echo 'Volume GLIMMERCUBE on disk4s1 failed to eject' >&2\nexit 1\n")
                              << u"Volume GLIMMERCUBE on disk4s1 failed to eject"_s;
        // With nothing on standard error the description falls back to a sentence that names the
        // root.
        QTest::newRow("silent failure")
            << QByteArray("exit 1\n") << u"diskutil could not eject /Volumes/GLIMMERCUBE"_s;
    }

    void diskutilEject()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, failure);
        QTemporaryDir tools;
        QFile tool(tools.filePath(u"diskutil"_s));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        // The script first writes its arguments to the args file, one per line, and then runs the
        // row's body. They are therefore recorded even when the body exits with 1.
        tool.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '"
                   + QFile::encodeName(tools.filePath(u"args"_s)) + "'\n" + script);
        // The file has to be closed before it is run: that flushes the text, and Linux refuses to
        // execute a file still open for writing.
        tool.close();
        QVERIFY(tool.setPermissions(tool.permissions() | QFileDevice::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // The temporary folder comes first, so this script is found before a real diskutil.
        qputenv("PATH", QFile::encodeName(tools.path()) + ":/usr/bin:/bin");

        // Stays null when nothing is thrown, which compares equal to the empty failure text of the
        // "ejected" row.
        QString caught;
        try {
            DiskutilDriveEjector().eject(u"/Volumes/GLIMMERCUBE"_s);
        } catch (const Failure &error) {
            caught = error.description();
        }
        // PATH is restored before the comparisons, because a failing one returns from the test and
        // would leave the changed value to later tests.
        qputenv("PATH", path);
        QCOMPARE(caught, failure);
        QFile args(tools.filePath(u"args"_s));
        QVERIFY(args.open(QIODevice::ReadOnly));
        // Exactly two arguments are expected, the verb and the unchanged root, for failing ejects
        // too.
        QCOMPARE(args.readAll(), QByteArray("eject\n/Volumes/GLIMMERCUBE\n"));
    }

    void noEjectorWhereThePlatformFinderIsOff()
    {
        qputenv("GLIMMERCUBE_DRIVE_FINDER", "none");
        // With the finder set to "none", neither a mount path nor a drive letter is ejectable, and
        // eject() throws instead of silently doing nothing.
        QVERIFY(!platformDriveEjector()->canEject(u"/media/u/GLIMMERCUBE"_s));
        QVERIFY(!platformDriveEjector()->canEject(u"E:"_s));
        QVERIFY_THROWS_EXCEPTION(Failure, platformDriveEjector()->eject(u"E:"_s));
    }
};

QTEST_GUILESS_MAIN(DriveEjectTest)
#include "tst_drive_eject.moc"
