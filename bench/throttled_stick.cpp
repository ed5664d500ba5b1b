// The app's reads and writes at a real stick's speed: a full device (900 one-cluster scene files
// on the 1,944 KiB FAT image) on a USB stick throttled to about 1 MB/s in the device VM of
// tests/device_vm, timed in the guest beside what the system's own tools take for the same
// bytes: `cat` of every file against the app's backup, `cp -r` and `sync` onto an empty stick
// against the app's restore, and a save of a 900-entry order. The time of a command-line run
// that does nothing is subtracted from the app's. Run by bench/throttled_stick.sh; exits 2 when
// a budget is missed (backup at most 1.2 times the cat, restore at most 1.2 times cp + sync).
#include "device_vm.h"
#include "sticks.h"

#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

using namespace glimmercube::testing;
using namespace Qt::StringLiterals;

namespace {

constexpr int kScenes = 900;
constexpr qint64 kBytesPerSecond = 1000000;

QString sceneName(int i)
{
    return u"scene-%1"_s.arg(i, 4, 10, QLatin1Char('0'));
}

// Every scene takes one 2,048-byte cluster; the show card plays them all.
StickFiles fullDevice()
{
    StickFiles files;
    QByteArray order;
    for (int i = 0; i < kScenes; ++i) {
        QByteArray scene = "{\n  \"name\": \"" + sceneName(i).toUtf8()
            + "\",\n  \"frames\": [\n    [\n      [\n        \"fill\",\n        \"#"
            + QByteArray::number(0x100000 + i * 997, 16)
            + "\"\n      ]\n    ]\n  ],\n  \"notes\": \"";
        scene += QByteArray(1900 - scene.size() - 4, 'x') + "\"\n}";
        files.insert(u"animations/"_s + sceneName(i) + u".json"_s, scene);
        order += QByteArray(i == 0 ? "" : ",\n") + "    \"" + sceneName(i).toUtf8() + '"';
    }
    files.insert(u"showcard.json"_s,
                 "{\n  \"scenes\": \"animations\",\n  \"order\": [\n" + order + "\n  ]\n}");
    return files;
}

class Bench
{
public:
    bool start()
    {
        if (!m_vm.boot())
            return fail(m_vm.error());
        return true;
    }

    // A throttled stick of `files`, plugged and mounted; its mount point.
    QString plugStick(FatImage &image, const StickFiles &files, const QString &serial)
    {
        if (!makeStick(image, files).ok()
            || !m_vm.plug({u"stick"_s + serial, image.image(), serial, kBytesPerSecond}))
            return fail(u"stick %1: %2"_s.arg(serial, m_vm.error())), QString();
        const QString root = m_vm.mountStick(serial);
        if (root.isEmpty())
            fail(m_vm.error());
        return root;
    }

    // The guest's own time of `command`, in seconds, with nothing of the stick cached.
    double timed(const QString &command)
    {
        const GuestRun run = m_vm.run(u"sync; echo 3 > /proc/sys/vm/drop_caches\n"
                                      "start=$(date +%s%N)\n"_s
                                          + command
                                          + u" >/dev/null || exit 1\n"
                                            "echo $(( $(date +%s%N) - start ))"_s,
                                      900000);
        if (!run.ok()) {
            fail(command + u": "_s + run.report());
            return -1;
        }
        return run.out.trimmed().toLongLong() / 1e9;
    }

    DeviceVm &vm() { return m_vm; }

    bool fail(const QString &why)
    {
        std::fprintf(stderr, "throttled_stick: %s\n", qPrintable(why));
        m_failed = true;
        return false;
    }
    bool failed() const { return m_failed; }

private:
    DeviceVm m_vm;
    bool m_failed = false;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    Bench bench;
    if (!bench.start())
        return 1;
    const QString cli = cliPath();
    const StickFiles device = fullDevice();

    FatImage full(kDeviceStick);
    const QString root = bench.plugStick(full, device, u"GC0001"_s);
    if (root.isEmpty())
        return 1;
    QList<double> idle;
    for (int i = 0; i < 3; ++i)
        idle.append(bench.timed(cli + u" --help"_s));
    std::sort(idle.begin(), idle.end());
    const double nothing = idle.at(1);
    const double cat = bench.timed(u"cat %1/showcard.json %1/animations/*"_s.arg(root));
    const double backup = bench.timed(cli + u" backup %1 /tmp/full.zip"_s.arg(root));
    QString names;
    for (int i = kScenes - 1; i >= 0; --i)
        names += u' ' + sceneName(i) + u".json"_s;
    const double save = bench.timed(cli + u" save-order "_s + root + names);
    // The same files for cp, on the guest's memory.
    if (!bench.vm().run(u"mkdir /tmp/files && cp -r %1/. /tmp/files/"_s.arg(root)).ok())
        return bench.fail(u"cannot copy the device's files"_s), 1;

    FatImage forCopy(kDeviceStick);
    const QString copyRoot = bench.plugStick(forCopy, {}, u"GC0002"_s);
    const double copy = bench.timed(u"cp -r /tmp/files/. %1/ && sync"_s.arg(copyRoot));
    FatImage forRestore(kDeviceStick);
    const QString restoreRoot = bench.plugStick(forRestore, {}, u"GC0003"_s);
    const double restore = bench.timed(cli + u" restore %1 /tmp/full.zip"_s.arg(restoreRoot));
    if (bench.failed())
        return 1;

    const double backupRatio = (backup - nothing) / cat;
    const double restoreRatio = (restore - nothing) / copy;
    QTextStream out(stdout);
    out << "| on a full device, 1 MB/s | seconds | less a run that does nothing | ratio |\n"
        << "|---|---:|---:|---:|\n"
        << u"| glimmercube-cli --help (does nothing) | %1 | | |\n"_s.arg(nothing, 0, 'f', 2)
        << u"| cat of every file | %1 | | 1.00 |\n"_s.arg(cat, 0, 'f', 2)
        << u"| glimmercube-cli backup | %1 | %2 | %3 × cat |\n"_s.arg(backup, 0, 'f', 2)
               .arg(backup - nothing, 0, 'f', 2)
               .arg(backupRatio, 0, 'f', 2)
        << u"| cp -r + sync onto an empty stick | %1 | | 1.00 |\n"_s.arg(copy, 0, 'f', 2)
        << u"| glimmercube-cli restore onto an empty stick | %1 | %2 | %3 × cp + sync |\n"_s
               .arg(restore, 0, 'f', 2)
               .arg(restore - nothing, 0, 'f', 2)
               .arg(restoreRatio, 0, 'f', 2)
        << u"| glimmercube-cli save-order of %1 entries | %2 | %3 | |\n"_s.arg(kScenes)
               .arg(save, 0, 'f', 2)
               .arg(save - nothing, 0, 'f', 2);
    out.flush();
    const bool kept = backupRatio <= 1.2 && restoreRatio <= 1.2;
    std::fprintf(stderr,
                 "throttled_stick: budget (backup <= 1.2 x cat, restore <= 1.2 x cp + "
                 "sync) %s\n",
                 kept ? "kept" : "missed");
    return kept ? 0 : 2;
}
