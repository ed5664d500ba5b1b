/*
 * Checks how a device's path becomes its name, which fields decide whether two devices are equal,
 * and how volume and drive serials tell whether a cube is still the one that was opened. Most
 * cases are table rows that go through DeviceInfo::fromPath or compareIdentities. The rest change
 * fields of a DeviceInfo by hand and look at equality, hashing and the text form.
 */
#include "core/discovery/device_info.h"

#include <QSet>
#include <QTest>

using namespace glimmercube;
using namespace Qt::StringLiterals;

class DeviceInfoTest : public QObject
{
    Q_OBJECT

private slots:
    // Taken together, the rows give these rules: two characters ending in a colon get the volume
    // name added, a path ending in a separator is its own name, and otherwise the name is what
    // follows the last slash or backslash.
    void fromPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");

        QTest::newRow("drive root") << u"E:"_s << u"E: GLIMMERCUBE"_s;
        // The colon decides, not whether a letter stands before it.
        QTest::newRow("digit drive root") << u"1:"_s << u"1: GLIMMERCUBE"_s;
        QTest::newRow("root with separator kept whole") << u"E:\\"_s << u"E:\\"_s;
        QTest::newRow("backslashes") << u"D:\\media\\cube"_s << u"cube"_s;
        QTest::newRow("slashes") << u"D:/media/cube"_s << u"cube"_s;
        QTest::newRow("repeated separators") << u"D:/media//cube"_s << u"cube"_s;
        // The backslash and slash stand side by side, so the empty piece between them must not
        // become the name.
        QTest::newRow("mixed separators") << u"/media/user\\/GLIMMERCUBE"_s << u"GLIMMERCUBE"_s;
        QTest::newRow("mount point with trailing slash") << u"/media/cube/"_s << u"/media/cube/"_s;
        // As long as a drive root, but without the colon, so the trailing separator rule applies
        // and nothing is added.
        QTest::newRow("two characters, no colon") << u"E/"_s << u"E/"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void fromPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        const DeviceInfo device = DeviceInfo::fromPath(path);
        // The path is kept exactly as given, and the counts and lists start out empty.
        QCOMPARE(device.path, path);
        QCOMPARE(device.name, name);
        QCOMPARE(device.files, 0);
        QCOMPARE(device.dirs, 0);
        QVERIFY(device.fileList.isEmpty() && device.dirList.isEmpty());
    }

    void equalityAndHashUsePathAndNameOnly()
    {
        const DeviceInfo e1 = DeviceInfo::fromPath(u"E:"_s);
        DeviceInfo e2 = DeviceInfo::fromPath(u"E:"_s);
        // Only fields outside the comparison change here, so e2 must still equal e1.
        e2.files = 7;
        e2.dirs = 3;
        e2.fileList = {u"a.json"_s};
        QCOMPARE(e1, e2);
        QCOMPARE(qHash(e1), qHash(e2));
        // Hash containers pass a seed, so equal devices must also hash alike with one.
        QCOMPARE(qHash(e1, 42), qHash(e2, 42));
        QVERIFY(e1 != DeviceInfo::fromPath(u"F:"_s));

        DeviceInfo renamed = e1;
        renamed.name = u"E: other"_s;
        // The path is still the same; the name alone is enough to make them differ.
        QVERIFY(e1 != renamed);

        // e1 and e2 collapse into one entry, which leaves E: and F:.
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

    // The first part is the volume serial, the second the drive serial. A difference in a part
    // known on both sides means Different, Same needs both parts to be equal, and the rest is
    // CannotTell.
    void compareIdentities_data()
    {
        QTest::addColumn<DeviceIdentity>("opened");
        QTest::addColumn<DeviceIdentity>("now");
        QTest::addColumn<IdentityMatch>("match");
        const DeviceIdentity a{u"AAAA-0001"_s, u"SER-A"_s};
        QTest::newRow("volume and drive serial equal") << a << a << IdentityMatch::Same;
        QTest::newRow("ignoring case")
            << a << DeviceIdentity{u"aaaa-0001"_s, u"ser-a"_s} << IdentityMatch::Same;
        // The equal drive serial doesn't outweigh the different volume.
        QTest::newRow("other volume")
            << a << DeviceIdentity{u"BBBB-0002"_s, u"SER-A"_s} << IdentityMatch::Different;
        // Cubes imaged at the factory share a FAT serial; their drives tell them apart.
        QTest::newRow("shared volume serial, other drive")
            << a << DeviceIdentity{u"AAAA-0001"_s, u"SER-B"_s} << IdentityMatch::Different;
        // An equal volume serial alone proves nothing, because several cubes can share it.
        QTest::newRow("shared volume serial, no drive serial")
            << DeviceIdentity{u"AAAA-0001"_s, {}} << DeviceIdentity{u"AAAA-0001"_s, {}}
            << IdentityMatch::CannotTell;
        QTest::newRow("other volume, no drive serial")
            << DeviceIdentity{u"AAAA-0001"_s, {}} << DeviceIdentity{u"BBBB-0002"_s, {}}
            << IdentityMatch::Different;
        // A serial missing on one side counts as unknown, not as a difference.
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
        // The namespace is spelled out because this slot has the same name and would hide the free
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
        device.files = -12;
        // Nine billion doesn't fit in 32 bits, so this also checks that the count is stored and
        // printed without being cut. The negative count above is printed as it is.
        device.dirs = 9000000000;
        QCOMPARE(device.toString(),
                 u"DeviceInfo(path: E:, name: E: GLIMMERCUBE, files: -12, dirs: 9000000000)"_s);
    }
};

QTEST_GUILESS_MAIN(DeviceInfoTest)
#include "tst_device_info.moc"
