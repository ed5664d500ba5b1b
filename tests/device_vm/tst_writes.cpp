// Every write of the app on the kernel's FAT driver in the device VM, the stick ejected after
// it as an owner does: the image holds exactly the bytes the same command writes on the host,
// with the times it sets, fsck.vfat finds nothing, and no temporary file is left.
#include "device_vm.h"
#include "judge.h"
#include "write_paths.h"

#include "core/files/json_file.h"
#include "shared/files.h"

#include <QTest>

#include <memory>

using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

const QString kGuestInputs = u"/run/gc/inputs"_s;

// A shell word of `text`, for the guest's bash.
QString quoted(const QString &text)
{
    return u"'"_s + QString(text).replace(u"'"_s, u"'\\''"_s) + u"'"_s;
}

} // namespace

class DeviceVmWritesTest : public QObject
{
    Q_OBJECT

private:
    DeviceVm m_vm;
    QList<WritePath> m_paths;
    QTemporaryDir m_scratch;

    QString hostInputs() const { return m_vm.exchangeFolder() + u"/inputs"_s; }

    QString plug(FatImage &image, const StickFiles &files, const QString &id, const QString &serial,
                 const QString &label)
    {
        if (!makeStick(image, files, label).ok() || !m_vm.plug({id, image.image(), serial}))
            return {};
        return m_vm.mountStick(serial);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_vm.boot(), qPrintable(m_vm.error()));
        m_paths = writePaths();
    }

    void cleanup()
    {
        m_vm.pull(u"device"_s);
        m_vm.pull(u"backup"_s);
    }

    void writeHoldsWhatTheCommandSays_data()
    {
        QTest::addColumn<int>("index");
        for (qsizetype i = 0; i < m_paths.size(); ++i)
            QTest::newRow(qPrintable(m_paths.at(i).name)) << int(i);
    }

    void writeHoldsWhatTheCommandSays()
    {
        QFETCH(int, index);
        const WritePath &path = m_paths.at(index);
        const Expected expected =
            expectedResult(path, m_scratch.filePath(QString::number(index)), hostInputs());
        QVERIFY2(expected.failure.isEmpty(), qPrintable(expected.failure));

        FatImage device(kDeviceStick);
        FatImage backup(kDeviceStick);
        const QString root = plug(device, path.device, u"device"_s, u"GC0001"_s, u"GLIMMERCUBE"_s);
        QVERIFY2(!root.isEmpty(), qPrintable(m_vm.error()));
        QString backupRoot;
        if (path.backupStick) {
            backupRoot = plug(backup, *path.backupStick, u"backup"_s, u"GC0002"_s, u"BACKUP"_s);
            QVERIFY2(!backupRoot.isEmpty(), qPrintable(m_vm.error()));
        }

        const GuestRun run =
            m_vm.run(commandLine(filledArguments(path, root, backupRoot, kGuestInputs)));
        QVERIFY2(run.ok(), qPrintable(run.report()));
        QCOMPARE(asOnHost(run.out, expected, root, backupRoot, kGuestInputs, hostInputs()),
                 expected.out);
        // The device with the app's eject; a backup stick, which the app does not eject, as
        // the desktop does.
        const GuestRun ejected = m_vm.run(commandLine({u"eject"_s, root}));
        QVERIFY2(ejected.ok(), qPrintable(ejected.report()));
        if (path.backupStick)
            QVERIFY2(m_vm.ejectStick(u"GC0002"_s), qPrintable(m_vm.error()));
        m_vm.pull(u"device"_s);
        m_vm.pull(u"backup"_s);

        FatImage &written = path.writesBackupStick() ? backup : device;
        QCOMPARE(fsckComplaints(written, false), QString());
        const PulledStick verdict = judgePulledStick(written, path, expected, true);
        QVERIFY2(verdict.faults.isEmpty(), qPrintable(verdict.faults.join(u'\n')));
        if (path.writesBackupStick())
            QCOMPARE(filesOnStick(device), path.device);
    }

    // What killed writes left (the writer's temporaries, in the root, the scenes folder and a
    // folder a restore wrote into, an hour old) goes with the next write of the app on the
    // kernel's FAT, a save-order here; the owner's files that only look like temporaries stay,
    // and so does a temporary written just now, which may be another instance's live write.
    void nextWriteSweepsOnFat()
    {
        const QByteArray cut = "{\"cut\": ";
        const QStringList killed{
            glimmercube::json::temporaryFileName(u"showcard.json"_s, 1),
            u"animations/"_s + glimmercube::json::temporaryFileName(u"fire.json"_s, 2),
            u"extras/"_s + glimmercube::json::temporaryFileName(u"photo.json"_s, 3)};
        const QStringList owners{u"todo.1234567.tmp"_s, u"animations/fire.json.0000002.tmp"_s,
                                 u"extras/notes.json.~gc00000003.tmp"_s};
        const QString live =
            u"animations/"_s + glimmercube::json::temporaryFileName(u"hello.json"_s, 4);
        StickFiles files = demoDevice();
        for (const QString &path : killed + owners)
            files.insert(path, cut);
        FatImage device(kDeviceStick);
        const QString root = plug(device, files, u"device"_s, u"GC0001"_s, u"GLIMMERCUBE"_s);
        QVERIFY2(!root.isEmpty(), qPrintable(m_vm.error()));

        QString script;
        for (const QString &path : killed + owners)
            script +=
                u"touch -d @$(( $(date +%s) - 3600 )) %1 && "_s.arg(quoted(root + u'/' + path));
        script += u"printf '{' > %1 && "_s.arg(quoted(root + u'/' + live));
        script += commandLine({u"save-order"_s, root, u"Party Lights"_s, u"Hello"_s});
        const GuestRun run = m_vm.run(script);
        QVERIFY2(run.ok(), qPrintable(run.report()));
        const GuestRun ejected = m_vm.run(commandLine({u"eject"_s, root}));
        QVERIFY2(ejected.ok(), qPrintable(ejected.report()));
        m_vm.pull(u"device"_s);

        const StickFiles after = filesOnStick(device);
        for (const QString &path : killed)
            QVERIFY2(!after.contains(path), qPrintable(path));
        for (const QString &path : owners)
            QCOMPARE(after.value(path), cut);
        QCOMPARE(after.value(live), QByteArray("{"));
        QCOMPARE(fsckComplaints(device, false), QString());
    }

    // "scenes" naming the root ("./"), with the show card's name in another case as FAT may hold
    // it: the show card is listed as no scene, and neither remove nor add --replace of a file of
    // that name takes its place.
    void showcardIsNoSceneOnFat()
    {
        const QByteArray showcard =
            "{\n  \"scenes\": \"./\",\n  \"order\": [\n    \"fire\"\n  ]\n}";
        const QByteArray fire = "{\n  \"name\": \"Fire\",\n  \"frames\": []\n}";
        QVERIFY(glimmercube::testing::writeFile(hostInputs() + u"/card/showcard.json"_s, fire));
        FatImage device(kDeviceStick);
        const QString root = plug(device, {{u"ShowCard.JSON"_s, showcard}, {u"fire.json"_s, fire}},
                                  u"device"_s, u"GC0001"_s, u"GLIMMERCUBE"_s);
        QVERIFY2(!root.isEmpty(), qPrintable(m_vm.error()));

        const GuestRun listed = m_vm.run(commandLine({u"available"_s, root}));
        QVERIFY2(listed.ok(), qPrintable(listed.report()));
        QVERIFY2(listed.out.contains("fire.json") && !listed.out.toLower().contains("showcard"),
                 listed.out.constData());
        const GuestRun removed = m_vm.run(commandLine({u"remove"_s, root, u"ShowCard.JSON"_s}));
        QVERIFY2(!removed.ok() && removed.finished, qPrintable(removed.report()));
        const GuestRun replaced = m_vm.run(
            commandLine({u"add"_s, u"--replace"_s, root, kGuestInputs + u"/card/showcard.json"_s}));
        QVERIFY2(replaced.finished, qPrintable(replaced.report()));
        const GuestRun ejected = m_vm.run(commandLine({u"eject"_s, root}));
        QVERIFY2(ejected.ok(), qPrintable(ejected.report()));
        m_vm.pull(u"device"_s);

        const StickFiles after = filesOnStick(device);
        QCOMPARE(after.value(u"ShowCard.JSON"_s), showcard);
        QCOMPARE(after.value(u"fire.json"_s), fire);
        QCOMPARE(fsckComplaints(device, false), QString());
    }
};

QTEST_GUILESS_MAIN(DeviceVmWritesTest)
#include "tst_writes.moc"
