// Sticks pulled without an eject in the device VM, on the kernel's FAT driver: during each of the
// app's writes at seeded random moments, and a few seconds after each write said it was done.
// A write the app reports done must be on the stick; one that a pull cuts short leaves every
// file whole, old or new (see judge.h).
//
// GLIMMERCUBE_VM_PULLS=N pulls N times during each write (3 by default) and N/5 times after
// (at least once); GLIMMERCUBE_VM_SEED picks the moments (printed with every fault).
#include "device_vm.h"
#include "judge.h"
#include "write_paths.h"

#include "core/files/json_file.h"
#include "shared/files.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

#include <memory>

using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

const QString kGuestInputs = u"/run/gc/inputs"_s;

int fromEnvironment(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

class DeviceVmPullsTest : public QObject
{
    Q_OBJECT

private:
    // The sticks of one attempt, plugged and mounted.
    struct Sticks
    {
        std::unique_ptr<FatImage> device;
        std::unique_ptr<FatImage> backup;
        QString root;
        QString backupRoot;
    };

    DeviceVm m_vm;
    QList<WritePath> m_paths;
    QTemporaryDir m_scratch;
    quint32 m_seed = 20261216;
    QRandomGenerator m_random;
    int m_pullsDuring = 3;
    int m_pullsAfter = 1;

    QString hostInputs() const { return m_vm.exchangeFolder() + u"/inputs"_s; }

    // Plugs a stick of `image`, or of fresh `files` when `files` is given, and mounts it.
    QString plugStick(std::unique_ptr<FatImage> &image, const StickFiles *files, const QString &id,
                      const QString &label)
    {
        if (files) {
            image = std::make_unique<FatImage>(kDeviceStick);
            if (!makeStick(*image, *files, label).ok())
                return {};
        }
        const QString serial = id == u"device"_s ? u"GC0001"_s : u"GC0002"_s;
        if (!m_vm.plug({id, image->image(), serial}))
            return {};
        return m_vm.mountStick(serial);
    }

    bool plugFresh(const WritePath &path, Sticks &sticks)
    {
        sticks.root = plugStick(sticks.device, &path.device, u"device"_s, u"GLIMMERCUBE"_s);
        if (!sticks.root.isEmpty() && path.backupStick)
            sticks.backupRoot =
                plugStick(sticks.backup, &*path.backupStick, u"backup"_s, u"BACKUP"_s);
        return !sticks.root.isEmpty() && (!path.backupStick || !sticks.backupRoot.isEmpty());
    }

    QString command(const WritePath &path, const Sticks &sticks) const
    {
        return commandLine(filledArguments(path, sticks.root, sticks.backupRoot, kGuestInputs));
    }

    // What is wrong with a run of the write that ended: it must succeed and say what the host's
    // run says.
    QString runFault(const GuestRun &run, const Expected &expected, const Sticks &sticks) const
    {
        if (!run.ok())
            return u"the write failed on a stick that stayed: "_s + run.report();
        const QByteArray out =
            asOnHost(run.out, expected, sticks.root, sticks.backupRoot, kGuestInputs, hostInputs());
        return out == expected.out ? QString()
                                   : u"it printed\n%1\nwhere the host's run printed\n%2"_s.arg(
                                       QString::fromUtf8(out), QString::fromUtf8(expected.out));
    }

    // The write that follows a pull finds the temporaries the pull left and removes them: the
    // next backup beside its archive, the next restore in the backup's folders, an add in the
    // device's root and scenes folder. The guest's clock is put forward, as they spare files
    // younger than a minute, which a live writer may still be writing.
    QString sweepFault(const WritePath &path, Sticks &sticks)
    {
        if (!m_vm.run(u"date -s @$(( $(date +%s) + 120 )) >/dev/null"_s).ok())
            return u"the guest's clock cannot be put forward"_s;
        std::unique_ptr<FatImage> &image = path.writesBackupStick() ? sticks.backup : sticks.device;
        if (path.writesBackupStick()) {
            sticks.root = plugStick(sticks.device, &path.device, u"device"_s, u"GLIMMERCUBE"_s);
            sticks.backupRoot = plugStick(image, nullptr, u"backup"_s, u"BACKUP"_s);
        } else {
            sticks.root = plugStick(image, nullptr, u"device"_s, u"GLIMMERCUBE"_s);
        }
        // A show card the pull left damaged is rebuilt first: add opens no damaged device.
        const bool sweepsItself =
            path.writesBackupStick() || path.arguments.first() == u"restore"_s;
        const QString write = sweepsItself
            ? command(path, sticks)
            : commandLine({u"repair"_s, sticks.root}) + u" >/dev/null && "_s
                + commandLine({u"add"_s, sticks.root, kGuestInputs + u"/sweep.json"_s});
        const GuestRun run = m_vm.run(write);
        QString failure = run.ok() ? QString() : run.report();
        if (!m_vm.ejectStick(path.writesBackupStick() ? u"GC0002"_s : u"GC0001"_s))
            failure += m_vm.error();
        m_vm.pull(u"device"_s);
        if (path.writesBackupStick())
            m_vm.pull(u"backup"_s);
        if (!failure.isEmpty())
            return u"the write after the pull failed: "_s + failure;
        QStringList left;
        for (const QString &file : filesOnStick(*image).keys()) {
            if (glimmercube::json::isTemporaryFileName(QFileInfo(file).fileName()))
                left.append(file);
        }
        // The driver keeps the dirty bit it found at the mount, and nothing reclaims clusters
        // the pull left unnamed.
        int lost = 0;
        const QString fsck = fsckComplaints(*image, true, &lost);
        return left.isEmpty() && fsck.isEmpty()
            ? QString()
            : u"after the next write: temporaries %1; fsck.vfat -n: %2"_s.arg(left.join(u", "),
                                                                              fsck);
    }

private slots:
    void initTestCase()
    {
        m_seed = quint32(fromEnvironment("GLIMMERCUBE_VM_SEED", int(m_seed)));
        m_random.seed(m_seed);
        m_pullsDuring = fromEnvironment("GLIMMERCUBE_VM_PULLS", m_pullsDuring);
        m_pullsAfter = qMax(1, m_pullsDuring / 5);
        QVERIFY2(m_vm.boot(), qPrintable(m_vm.error()));
        m_paths = writePaths();
        QVERIFY(glimmercube::testing::writeFile(hostInputs() + u"/sweep.json"_s,
                                                "{\n  \"name\": \"Sweep\",\n  \"frames\": []\n}"));
        qInfo("seed %u; %d pulls during each write, %d after it", m_seed, m_pullsDuring,
              m_pullsAfter);
    }

    void cleanup()
    {
        m_vm.pull(u"device"_s);
        m_vm.pull(u"backup"_s);
    }

    void pullsLeaveEveryFileWhole_data()
    {
        QTest::addColumn<int>("index");
        for (qsizetype i = 0; i < m_paths.size(); ++i)
            QTest::newRow(qPrintable(m_paths.at(i).name)) << int(i);
    }

    void pullsLeaveEveryFileWhole()
    {
        QFETCH(int, index);
        const WritePath &path = m_paths.at(index);
        const Expected expected =
            expectedResult(path, m_scratch.filePath(QString::number(index)), hostInputs());
        QVERIFY2(expected.failure.isEmpty(), qPrintable(expected.failure));
        const QString written = path.writesBackupStick() ? u"backup"_s : u"device"_s;

        QStringList faults;
        qint64 longest = 0;
        int during = 0, after = 0, changed = 0, unchanged = 0, temporaries = 0, faulty = 0,
            lost = 0;
        // The pulls after a success come first: they measure how long the write takes, and
        // the moments during it are picked in that span.
        for (int attempt = 0; attempt < m_pullsAfter + m_pullsDuring; ++attempt) {
            const bool whileWriting = attempt >= m_pullsAfter;
            const qint64 moment = whileWriting ? qint64(m_random.bounded(quint32(longest) + 1))
                                               : qint64(m_random.bounded(3000u));
            const QString which = u"pull %1 (seed %2), %3 ms after the write %4"_s.arg(attempt)
                                      .arg(m_seed)
                                      .arg(moment)
                                      .arg(whileWriting ? u"started"_s : u"succeeded"_s);
            Sticks sticks;
            QVERIFY2(plugFresh(path, sticks), qPrintable(m_vm.error()));
            const int id = m_vm.start(command(path, sticks));
            QVERIFY(id >= 0);
            std::optional<GuestRun> ended;
            if (!whileWriting)
                ended = m_vm.wait(id);
            m_vm.serveFor(moment);
            if (!ended && m_vm.hasEnded(id))
                ended = m_vm.wait(id);
            QVERIFY2(m_vm.pull(written), qPrintable(m_vm.error()));
            if (ended) {
                longest = qMax(longest, ended->elapsedMs);
                if (const QString fault = runFault(*ended, expected, sticks); !fault.isEmpty())
                    faults.append(which + u": "_s + fault);
            } else {
                // Cut off from its stick, the write ends with an error.
                QVERIFY2(m_vm.wait(id).finished, qPrintable(m_vm.error()));
            }
            m_vm.pull(written == u"device"_s ? u"backup"_s : u"device"_s);

            const bool succeeded = ended && ended->ok();
            ++(succeeded ? after : during);
            const qsizetype faultsBefore = faults.size();
            const PulledStick verdict =
                judgePulledStick(path.writesBackupStick() ? *sticks.backup : *sticks.device, path,
                                 expected, succeeded);
            for (const QString &fault : verdict.faults)
                faults.append(which + u": "_s + fault);
            changed += verdict.changed;
            lost += verdict.lostClusters > 0 ? 1 : 0;
            unchanged += verdict.unchanged;
            if (!verdict.temporaries.isEmpty() && verdict.faults.isEmpty()) {
                ++temporaries;
                if (const QString fault = sweepFault(path, sticks); !fault.isEmpty())
                    faults.append(which + u": "_s + fault);
            }
            if (faults.size() > faultsBefore)
                ++faulty;
        }
        qInfo().noquote()
            << u"%1: %2 pulls during the write, %3 after it succeeded (it takes "
               "up to %4 ms); files found new %5 times, old %6 times; %7 pulls "
               "left temporaries, %8 clusters that no file names; %9 pulls found faults"_s
                   .arg(path.name)
                   .arg(during)
                   .arg(after)
                   .arg(longest)
                   .arg(changed)
                   .arg(unchanged)
                   .arg(temporaries)
                   .arg(lost)
                   .arg(faulty);
        // One line each: QtTest cuts a long failure message short.
        for (const QString &fault : std::as_const(faults))
            qWarning().noquote() << fault;
        QVERIFY2(faults.isEmpty(), "the faults are listed above");
    }
};

QTEST_GUILESS_MAIN(DeviceVmPullsTest)
#include "tst_pulls.moc"
