// A restore on the kernel's FAT driver in the device VM that loses its stick part-way: pulled,
// or pulled with another stick mounted at the same path before the restore goes on. The
// restore stops and says so (exit 1, its document listing what was written and what was not):
// every file it reports written is the backup's on the first stick, every other one its old or
// its new version, nothing lands on the second stick or in the mount folder the first one left.
// And a backup of names FAT holds that Windows keeps for devices restores onto the stick.
#include "device_vm.h"
#include "sticks.h"
#include "write_paths.h"

#include "core/files/json_file.h"
#include "shared/files.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace glimmercube;
using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

const QString kGuestArchive = u"/run/gc/inputs/cube.zip"_s;
const QString kPidFile = u"/run/gc/restore.pid"_s;
constexpr int kNewScenes = 40;

QByteArray scene(int number)
{
    return "{\n  \"name\": \"Scene " + QByteArray::number(number) + "\",\n  \"frames\": []\n}";
}

QString newScene(int number)
{
    return u"animations/new-%1.json"_s.arg(number, 2, 10, QLatin1Char('0'));
}

QStringList stringsOf(const Json &array)
{
    QStringList strings;
    for (const Json &item : array)
        strings.append(QString::fromStdString(item.get<std::string>()));
    return strings;
}

} // namespace

class DeviceVmRestoreTest : public QObject
{
    Q_OBJECT

private:
    DeviceVm m_vm;
    StickFiles m_device; ///< the stick before
    StickFiles m_backedUp; ///< what the archive holds

    QString hostInputs() const { return m_vm.exchangeFolder() + u"/inputs"_s; }

    QString plug(FatImage &image, const StickFiles &files, const QString &id, const QString &serial,
                 const QString &volumeId)
    {
        if (!makeStick(image, files, u"GLIMMERCUBE"_s, volumeId).ok()
            || !m_vm.plug({id, image.image(), serial}))
            return {};
        return m_vm.mountStick(serial);
    }

    // Starts an exact restore of the archive onto `root`, and holds until it has written a few
    // of the new scenes; its pid is in kPidFile.
    int startRestore(const QString &root)
    {
        const int id = m_vm.start(u"echo $$ > %1; exec "_s.arg(kPidFile)
                                  + commandLine({u"restore"_s, u"--exact"_s, root, kGuestArchive}));
        const GuestRun started = m_vm.run(u"for _ in $(seq 1200); do\n"
                                          "    [ -e '%1/%2' ] && exit 0\n"
                                          "    sleep 0.05\n"
                                          "done\n"
                                          "exit 1"_s.arg(root, newScene(5)));
        return started.ok() ? id : -1;
    }

    // What is wrong with the first stick after the restore was cut off from it, going by what
    // its document says it wrote.
    QStringList faultsOf(const StickFiles &after, const Json &document)
    {
        QStringList faults;
        const QStringList written = stringsOf(document.at("written"));
        const QStringList removed = stringsOf(document.at("removed"));
        for (const QString &path : written) {
            if (after.value(path) != m_backedUp.value(path))
                faults.append(path + u" is reported written but is not the backup's"_s);
        }
        for (const QString &path : removed) {
            if (after.contains(path))
                faults.append(path + u" is reported removed but is there"_s);
        }
        for (auto file = after.cbegin(); file != after.cend(); ++file) {
            const bool temporary = json::isTemporaryFileName(QFileInfo(file.key()).fileName());
            const bool oldOrNew =
                (m_device.contains(file.key()) && m_device.value(file.key()) == file.value())
                || (m_backedUp.contains(file.key())
                    && m_backedUp.value(file.key()) == file.value());
            if (!temporary && !oldOrNew)
                faults.append(file.key() + u" is neither its old nor its new version"_s);
        }
        for (auto file = m_device.cbegin(); file != m_device.cend(); ++file) {
            if (!after.contains(file.key()) && !removed.contains(file.key())
                && m_backedUp.contains(file.key()))
                faults.append(file.key() + u" is missing"_s);
        }
        if (written.isEmpty() || stringsOf(document.at("notWritten")).isEmpty())
            faults.append(u"the restore was not cut off part-way"_s);
        return faults;
    }

    // The restore's run after it was cut off: it failed, saying so, with its document.
    Json documentOf(const GuestRun &run)
    {
        if (!run.finished || run.exitCode != 1 || !run.err.contains(u"the restore stopped"_s)) {
            qWarning().noquote() << run.report();
            return {};
        }
        Json document = json::parse(run.out);
        qInfo().noquote() << u"%1 written, %2 not: %3"_s.arg(document.at("written").size())
                                 .arg(document.at("notWritten").size())
                                 .arg(QString::fromStdString(document.at("failure").dump()));
        return document;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_vm.boot(), qPrintable(m_vm.error()));
        m_device = demoDevice();
        m_backedUp = m_device;
        m_backedUp.remove(u"animations/party.json"_s);
        m_backedUp[u"animations/fire.json"_s] = scene(-1);
        m_backedUp[u"showcard.json"_s] =
            "{\n  \"scenes\": \"animations\",\n  \"order\": [\n    \"fire\"\n  ]\n}";
        for (int i = 0; i < kNewScenes; ++i)
            m_backedUp[newScene(i)] = scene(i);
        QTemporaryDir folder;
        for (auto file = m_backedUp.cbegin(); file != m_backedUp.cend(); ++file)
            QVERIFY(writeFile(folder.filePath(u"cube/"_s + file.key()), file.value()));
        // The archive is the host's backup of those files, as an owner's computer makes it.
        QVERIFY(QDir().mkpath(hostInputs()));
        QProcess backup;
        backup.start(cliPath(),
                     {u"backup"_s, folder.filePath(u"cube"_s), hostInputs() + u"/cube.zip"_s});
        QVERIFY(backup.waitForFinished(60000));
        QVERIFY2(backup.exitCode() == 0, backup.readAllStandardError().constData());
    }

    void cleanup()
    {
        m_vm.pull(u"device"_s);
        m_vm.pull(u"other"_s);
    }

    void pulledPartWay()
    {
        FatImage device(kDeviceStick);
        const QString root = plug(device, m_device, u"device"_s, u"GC0001"_s, u"1234ABCD"_s);
        QVERIFY2(!root.isEmpty(), qPrintable(m_vm.error()));
        const int id = startRestore(root);
        QVERIFY2(id >= 0, qPrintable(m_vm.error()));
        QVERIFY2(m_vm.pull(u"device"_s), qPrintable(m_vm.error()));
        const Json document = documentOf(m_vm.wait(id));
        QVERIFY(document.is_object());

        // Nothing of the backup lands on the guest's own disk where the stick was mounted.
        const GuestRun left = m_vm.run(u"find '%1' -type f 2>/dev/null | wc -l"_s.arg(root));
        QVERIFY2(left.ok() && left.out.trimmed() == "0", qPrintable(left.report()));
        const QStringList faults = faultsOf(filesOnStick(device), document);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        int lost = 0;
        QCOMPARE(fsckComplaints(device, true, &lost), QString());
    }

    void anotherStickAtThePathPartWay()
    {
        FatImage device(kDeviceStick);
        FatImage other(kDeviceStick);
        const QString root = plug(device, m_device, u"device"_s, u"GC0001"_s, u"1234ABCD"_s);
        QVERIFY2(!root.isEmpty(), qPrintable(m_vm.error()));
        const int id = startRestore(root);
        QVERIFY2(id >= 0, qPrintable(m_vm.error()));
        // Held between two of its steps while the stick is swapped, as a slow stick would.
        QVERIFY(m_vm.run(u"kill -STOP $(cat %1)"_s.arg(kPidFile)).ok());
        QVERIFY2(m_vm.pull(u"device"_s), qPrintable(m_vm.error()));
        const StickFiles otherFiles{{u"showcard.json"_s, "{\"scenes\": \"animations\"}"},
                                    {u"animations/fire.json"_s, scene(99)}};
        QCOMPARE(plug(other, otherFiles, u"other"_s, u"GC0003"_s, u"5E2109F3"_s), root);
        QVERIFY(m_vm.run(u"kill -CONT $(cat %1)"_s.arg(kPidFile)).ok());
        const Json document = documentOf(m_vm.wait(id));
        QVERIFY(document.is_object());

        QVERIFY2(m_vm.ejectStick(u"GC0003"_s), qPrintable(m_vm.error()));
        QVERIFY(m_vm.pull(u"other"_s));
        QCOMPARE(filesOnStick(other), otherFiles);
        QCOMPARE(fsckComplaints(other, false), QString());
        const QStringList faults = faultsOf(filesOnStick(device), document);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // Backed up and restored on the kernel's driver, which holds these names as any other.
    void namesWindowsKeepsForDevices()
    {
        StickFiles files = m_device;
        for (const QString &name : {u"animations/aux.json"_s, u"nul.json"_s, u"com1.txt"_s})
            files.insert(name, "{\"kept\": true}");
        FatImage device(kDeviceStick);
        const QString root = plug(device, files, u"device"_s, u"GC0001"_s, u"1234ABCD"_s);
        QVERIFY2(!root.isEmpty(), qPrintable(m_vm.error()));
        const GuestRun run = m_vm.run(
            commandLine({u"backup"_s, root, u"/run/gc/names.zip"_s}) + u" >/dev/null && rm "_s
            + root + u"/animations/aux.json "_s + root + u"/nul.json && echo changed > "_s + root
            + u"/com1.txt && "_s + commandLine({u"restore"_s, root, u"/run/gc/names.zip"_s})
            + u" >/dev/null"_s);
        QVERIFY2(run.ok(), qPrintable(run.report()));
        QVERIFY2(m_vm.ejectStick(u"GC0001"_s), qPrintable(m_vm.error()));
        QVERIFY(m_vm.pull(u"device"_s));
        QCOMPARE(filesOnStick(device), files);
        QCOMPARE(fsckComplaints(device, false), QString());
    }
};

QTEST_GUILESS_MAIN(DeviceVmRestoreTest)
#include "tst_restore.moc"
