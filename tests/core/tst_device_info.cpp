/*
 * Checks how a device's root path becomes the name people see, when two devices count as equal,
 * and what can be concluded from two identity readings. A slot ending in _data fills a table, and
 * Qt Test then runs the slot of the same name once for each row. A name is first made from one
 * path alone; a list of roots then goes through DeviceManager, which can put folders in front of a
 * name that several roots share. Everything is built from strings, so no drive is needed, and no
 * test leaves state for another.
 */
#include "core/discovery/device_info.h"
#include "core/discovery/device_manager.h"

#include <QSet>
#include <QTest>

using namespace glimmercube;
using namespace Qt::StringLiterals;

class DeviceInfoTest : public QObject
{
    Q_OBJECT

private slots:
    // The name is the last path component, with either slash as separator, except in two cases: a
    // bare drive root gets a label after it, and a path ending in a separator is kept whole
    // because nothing follows the last separator.
    void fromPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");

        QTest::newRow("drive root") << u"E:"_s << u"E: GLIMMERCUBE"_s;
        // The character before the colon need not be a letter. Together with "E/" further down,
        // this shows that the colon is what makes a two-character path a drive root.
        QTest::newRow("digit drive root") << u"1:"_s << u"1: GLIMMERCUBE"_s;
        QTest::newRow("root with separator kept whole") << u"E:\\"_s << u"E:\\"_s;
        QTest::newRow("backslashes") << u"D:\\media\\cube"_s << u"cube"_s;
        QTest::newRow("slashes") << u"D:/media/cube"_s << u"cube"_s;
        QTest::newRow("repeated separators") << u"D:/media//cube"_s << u"cube"_s;
        // A backslash directly followed by a slash acts as one break, so no stray separator is
        // left at the front of the name.
        QTest::newRow("mixed separators") << u"/media/user\\/GLIMMERCUBE"_s << u"GLIMMERCUBE"_s;
        QTest::newRow("mount point with trailing slash") << u"/media/cube/"_s << u"/media/cube/"_s;
        QTest::newRow("two characters, no colon") << u"E/"_s << u"E/"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void fromPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        const DeviceInfo device = DeviceInfo::fromPath(path);
        // The path is stored as given, even where the name differs from it. Counts and lists start
        // empty, since only the path has been looked at.
        QCOMPARE(device.path, path);
        QCOMPARE(device.name, name);
        QCOMPARE(device.files, 0);
        QCOMPARE(device.dirs, 0);
        QVERIFY(device.fileList.isEmpty() && device.dirList.isEmpty());
    }

    // Counts and file lists can change while the device stays the same one, so they must stay out
    // of both equality and hash. Putting them in one but not the other would break the rule that
    // equal values hash alike.
    void equalityAndHashUsePathAndNameOnly()
    {
        const DeviceInfo e1 = DeviceInfo::fromPath(u"E:"_s);
        DeviceInfo e2 = DeviceInfo::fromPath(u"E:"_s);
        e2.files = 7;
        e2.dirs = 3;
        e2.fileList = {u"a.json"_s};
        QCOMPARE(e1, e2);
        QCOMPARE(qHash(e1), qHash(e2));
        // QSet passes a seed of its own to qHash, so equal devices have to agree with a seed as
        // well as without one.
        QCOMPARE(qHash(e1, 42), qHash(e2, 42));
        QVERIFY(e1 != DeviceInfo::fromPath(u"F:"_s));

        DeviceInfo renamed = e1;
        renamed.name = u"E: other"_s;
        QVERIFY(e1 != renamed);

        // Three entries go in, but e1 and e2 are equal despite their different counts, so two
        // remain.
        const QSet<DeviceInfo> set{e1, e2, DeviceInfo::fromPath(u"F:"_s)};
        QCOMPARE(set.size(), 2);
    }

    void displayNameIsWhatTheTileShows_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("drive root") << u"E:"_s << u"E: GLIMMERCUBE"_s;
        QTest::newRow("second cube's mount point")
            << u"/media/u/GLIMMERCUBE1"_s << u"GLIMMERCUBE1"_s;
        QTest::newRow("mount point with trailing slash")
            << u"/media/u/GLIMMERCUBE/"_s << u"/media/u/GLIMMERCUBE/"_s;
    }

    void displayNameIsWhatTheTileShows()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QCOMPARE(DeviceInfo::fromPath(path).displayName(), shown);
    }

    void sameNamedDevicesAreToldApart_data()
    {
        QTest::addColumn<QStringList>("roots");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("nearest folder")
            << QStringList{u"/media/alice/GLIMMERCUBE"_s, u"/media/bob/GLIMMERCUBE"_s}
            << QStringList{u"alice: GLIMMERCUBE"_s, u"bob: GLIMMERCUBE"_s};
        QTest::newRow("names no one shares stay")
            << QStringList{u"/media/u/GLIMMERCUBE"_s, u"/media/u/GLIMMERCUBE1"_s, u"E:"_s}
            << QStringList{u"GLIMMERCUBE"_s, u"GLIMMERCUBE1"_s, u"E: GLIMMERCUBE"_s};
        // Only the third cube needs two folders: its nearest one is shared, the next is not.
        QTest::newRow("as many folders as it takes")
            << QStringList{u"/a/x/GLIMMERCUBE"_s, u"/b/x/GLIMMERCUBE"_s, u"/a/y/GLIMMERCUBE"_s}
            << QStringList{u"a \u203a x: GLIMMERCUBE"_s, u"b \u203a x: GLIMMERCUBE"_s,
                           u"y: GLIMMERCUBE"_s};
        // Both nearest folders are "mnt". The first root has nothing above that and stops there,
        // while the second goes one step further to "run", which is enough to separate them.
        QTest::newRow("one root inside the other's folders")
            << QStringList{u"/mnt/GLIMMERCUBE"_s, u"/run/mnt/GLIMMERCUBE"_s}
            << QStringList{u"mnt: GLIMMERCUBE"_s, u"run \u203a mnt: GLIMMERCUBE"_s};
        QTest::newRow("a root with no folder above keeps its name")
            << QStringList{u"/GLIMMERCUBE"_s, u"/mnt/GLIMMERCUBE"_s}
            << QStringList{u"GLIMMERCUBE"_s, u"mnt: GLIMMERCUBE"_s};
        QTest::newRow("windows folders")
            << QStringList{u"D:\\cubes\\GLIMMERCUBE"_s, u"D:/spare/GLIMMERCUBE"_s}
            << QStringList{u"cubes: GLIMMERCUBE"_s, u"spare: GLIMMERCUBE"_s};
    }

    // The tile shows the last component of the name, so what tells two cubes apart must survive
    // it: no separator ever enters the name.
    void sameNamedDevicesAreToldApart()
    {
        QFETCH(QStringList, roots);
        QFETCH(QStringList, names);
        // Names are compared by position, so the devices must come back in the order of the roots.
        const QList<DeviceInfo> devices = DeviceManager::devicesFromPaths(roots);
        QStringList shown;
        for (const DeviceInfo &device : devices)
            shown.append(device.displayName());
        QCOMPARE(shown, names);
        // Every message about a device names it the same way, also once it has left the list.
        for (qsizetype i = 0; i < roots.size(); ++i)
            QCOMPARE(DeviceManager::tileName(roots.at(i)), names.at(i));
    }

    // Same needs both serials present and equal. A differing volume serial is enough for
    // Different, whereas equal volume serials with a drive serial absent on either side settle
    // nothing and give CannotTell.
    void compareIdentities_data()
    {
        QTest::addColumn<DeviceIdentity>("opened");
        QTest::addColumn<DeviceIdentity>("now");
        QTest::addColumn<IdentityMatch>("match");
        const DeviceIdentity a{u"AAAA-0001"_s, u"SER-A"_s};
        QTest::newRow("volume and drive serial equal") << a << a << IdentityMatch::Same;
        QTest::newRow("ignoring case")
            << a << DeviceIdentity{u"aaaa-0001"_s, u"ser-a"_s} << IdentityMatch::Same;
        QTest::newRow("other volume")
            << a << DeviceIdentity{u"BBBB-0002"_s, u"SER-A"_s} << IdentityMatch::Different;
        // Cubes imaged at the factory share a FAT serial; their drives tell them apart.
        QTest::newRow("shared volume serial, other drive")
            << a << DeviceIdentity{u"AAAA-0001"_s, u"SER-B"_s} << IdentityMatch::Different;
        QTest::newRow("shared volume serial, no drive serial")
            << DeviceIdentity{u"AAAA-0001"_s, {}} << DeviceIdentity{u"AAAA-0001"_s, {}}
            << IdentityMatch::CannotTell;
        QTest::newRow("other volume, no drive serial")
            << DeviceIdentity{u"AAAA-0001"_s, {}} << DeviceIdentity{u"BBBB-0002"_s, {}}
            << IdentityMatch::Different;
        QTest::newRow("drive serial read on one side only")
            << a << DeviceIdentity{u"AAAA-0001"_s, {}} << IdentityMatch::CannotTell;
        QTest::newRow("nothing read now") << a << DeviceIdentity{} << IdentityMatch::CannotTell;
        QTest::newRow("nothing read when opened")
            << DeviceIdentity{} << a << IdentityMatch::CannotTell;
    }

    void compareIdentities()
    {
        QFETCH(DeviceIdentity, opened);
        QFETCH(DeviceIdentity, now);
        QFETCH(IdentityMatch, match);
        // The namespace is spelled out because this slot has the same name and would hide the
        // function.
        QCOMPARE(glimmercube::compareIdentities(opened, now), match);
        // The screens carry it as a map.
        QCOMPARE(DeviceIdentity::fromVariantMap(opened.toVariantMap()), opened);
    }

    void textForm()
    {
        DeviceInfo device = DeviceInfo::fromPath(u"E:"_s);
        QCOMPARE(device.toString(),
                 u"DeviceInfo(path: E:, name: E: GLIMMERCUBE, files: 0, dirs: 0)"_s);
        // Numbers are printed as they are: a negative count is not clamped, and 9000000000 does
        // not fit in 32 bits, so a narrower type for dirs would show here.
        device.files = -12;
        device.dirs = 9000000000;
        QCOMPARE(device.toString(),
                 u"DeviceInfo(path: E:, name: E: GLIMMERCUBE, files: -12, dirs: 9000000000)"_s);
    }
};

QTEST_GUILESS_MAIN(DeviceInfoTest)
#include "tst_device_info.moc"
