// Every write of the app on the kernel's FAT driver in the device VM, the stick ejected after
// it as an owner does: the image holds exactly the bytes the same command writes on the host,
// with the times it sets, fsck.vfat finds nothing, and no temporary file is left.
#include "device_vm.h"
#include "judge.h"
#include "write_paths.h"

#include <QTest>

#include <memory>

using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

const QString kGuestInputs = u"/run/gc/inputs"_s;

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
};

QTEST_GUILESS_MAIN(DeviceVmWritesTest)
#include "tst_writes.moc"
