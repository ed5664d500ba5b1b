/*
 * Finds out whether this machine can run the device VM and prepares what it boots. The kernel
 * choice feeds the initramfs: its version selects the modules, which are copied with busybox and
 * the guest's init into a temporary folder and packed by cpio. Problems are returned as text for
 * the user, and an empty string means success. The check of the machine has to come first, because
 * the packing takes busybox, modprobe and cpio for granted and reports their absence less clearly.
 */
#include "boot_files.h"

#include "shared/fat_volume.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace glimmercube::testing {
namespace {

// What the initramfs must mount the host's root with, before anything else of the guest runs.
const QStringList kInitramfsModules{QStringLiteral("virtio_pci"), QStringLiteral("9pnet_virtio"),
                                    QStringLiteral("9p"), QStringLiteral("overlay")};

QString guestDirectory()
{
    return QStringLiteral(GLIMMERCUBE_SOURCE_DIR "/tests/device_vm/guest");
}

// The standard output of a program that ended well, or nothing.
std::optional<QByteArray> outputOf(const QString &program, const QStringList &arguments)
{
    // A program that cannot be started, runs longer than 30 seconds, crashes or returns a code
    // other than 0 gives the same empty result. What it wrote to standard error is dropped.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// The initramfs runs before any library is there: its busybox must be the static one.
bool isStaticProgram(const QString &path)
{
    // For a static program ldd prints a message instead of a list of libraries. Both output
    // channels are searched, so it does not matter which one carries it, and a missing file fails
    // the executable check.
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {path});
    ldd.waitForFinished(10000);
    return QFileInfo(path).isExecutable()
        && (ldd.readAllStandardOutput() + ldd.readAllStandardError())
               .contains("not a dynamic executable");
}

QString lacking(const QString &what, const QString &package)
{
    return QStringLiteral("the device VM needs %1, which is not installed (package %2; "
                          "scripts/bootstrap.sh installs it)")
        .arg(what, package);
}

} // namespace

GuestKernel findGuestKernel()
{
    QStringList versions;
    for (const QString &name :
         QDir(QStringLiteral("/boot")).entryList({QStringLiteral("vmlinuz-*")}, QDir::Files)) {
        const QString version = name.mid(int(qstrlen("vmlinuz-")));
        // An image without modules.dep is passed over, since modprobe needs that index to resolve
        // dependencies in writeInitramfs().
        if (QFileInfo::exists(QStringLiteral("/lib/modules/%1/modules.dep").arg(version)))
            versions.append(version);
    }
    if (versions.isEmpty())
        return {{},
                {},
                lacking(QStringLiteral("a kernel in /boot with its modules in /lib/modules"),
                        QStringLiteral("linux-image-amd64"))};
    // Numbers within the version compare as numbers: 6.1.0-61 ranks above 6.1.0-9, which plain
    // text order would reverse. The sort is descending, so the newest comes first.
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(),
              [&](const QString &a, const QString &b) { return numeric.compare(a, b) > 0; });
    return {versions.first(), QStringLiteral("/boot/vmlinuz-") + versions.first(), {}};
}

QString writeInitramfs(const GuestKernel &kernel, const QString &path)
{
    // -S asks about the chosen kernel instead of the running one, -a takes several module names,
    // and --show-depends prints the steps without loading anything.
    const std::optional<QByteArray> depends =
        outputOf(QStringLiteral("modprobe"),
                 QStringList{QStringLiteral("-a"), QStringLiteral("-S"), kernel.version,
                             QStringLiteral("--show-depends")}
                     + kInitramfsModules);
    if (!depends)
        return QStringLiteral("modprobe cannot tell the modules of %1").arg(kernel.version);
    QStringList modules; // in load order, each once
    for (const QByteArray &line : depends->split('\n')) {
        // A useful line reads "insmod" and then the path of a module file. Modules built into the
        // kernel are printed with another word and need no copying. A dependency shared by two
        // modules keeps its first place, ahead of both.
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() >= 2 && words.first() == "insmod"
            && !modules.contains(QString::fromLocal8Bit(words.at(1))))
            modules.append(QString::fromLocal8Bit(words.at(1)));
    }

    QTemporaryDir stage;
    const QDir root(stage.path());
    // Empty folders are made here too, because the guest's init starts with nothing but what the
    // archive holds.
    for (const char *folder : {"bin", "lib/modules", "proc", "dev", "lower", "rw", "newroot"})
        root.mkpath(QString::fromLatin1(folder));
    bool copied =
        QFile::copy(QStringLiteral("/bin/busybox"), root.filePath(QStringLiteral("bin/busybox")))
        && QFile::copy(guestDirectory() + QStringLiteral("/init"),
                       root.filePath(QStringLiteral("init")));
    // Numbered, so that the init's glob loads them in dependency order.
    for (qsizetype i = 0; i < modules.size() && copied; ++i)
        copied = QFile::copy(modules.at(i),
                             root.filePath(QStringLiteral("lib/modules/%1-%2")
                                               .arg(i, 2, 10, QLatin1Char('0'))
                                               .arg(QFileInfo(modules.at(i)).fileName())));
    if (!copied)
        return QStringLiteral("cannot put the initramfs together in %1").arg(stage.path());

    // Directories are listed along with files, because the kernel does not create missing parents
    // when it unpacks the archive. The names are relative to the stage, where cpio runs, so they
    // become paths from the guest's root.
    QStringList entries;
    QDirIterator it(stage.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(root.relativeFilePath(it.next()));
    QProcess cpio;
    cpio.setWorkingDirectory(stage.path());
    cpio.setStandardOutputFile(path);
    // With -o cpio reads the names to pack from standard input, and newc is a format the kernel
    // can unpack. Closing the write channel below ends the list; without it cpio would wait for
    // more names.
    cpio.start(QStringLiteral("cpio"),
               {QStringLiteral("-o"), QStringLiteral("-H"), QStringLiteral("newc"),
                QStringLiteral("--quiet")});
    cpio.write(entries.join(QLatin1Char('\n')).toLocal8Bit() + '\n');
    cpio.closeWriteChannel();
    if (!cpio.waitForFinished(30000) || cpio.exitStatus() != QProcess::NormalExit
        || cpio.exitCode() != 0)
        return QStringLiteral("cpio could not write the initramfs: ")
            + QString::fromLocal8Bit(cpio.readAllStandardError());
    return {};
}

// Reports the first thing that is lacking and looks no further, so a machine without several of
// them learns of one at a time.
QString deviceVmMissing()
{
#ifndef Q_OS_LINUX
    return QStringLiteral("the device VM runs on Linux only");
#else
    const GuestKernel kernel = findGuestKernel();
    if (!kernel.missing.isEmpty())
        return kernel.missing;
    const std::pair<const char *, const char *> programs[] = {
        {"qemu-system-x86_64", "qemu-system-x86"},
        {"cpio", "cpio"},
        {"modprobe", "kmod"},
        {"udevadm", "udev"},
        {"dbus-daemon", "dbus-daemon"},
        {"udisksctl", "udisks2"},
    };
    for (const auto &[program, package] : programs) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return lacking(QString::fromLatin1(program), QString::fromLatin1(package));
    }
    // These daemons lie outside the usual search path, so they are checked at their full paths.
    const std::pair<const char *, const char *> files[] = {
        {"/usr/libexec/udisks2/udisksd", "udisks2"},
        {"/usr/lib/polkit-1/polkitd", "polkitd"},
        {"/lib/systemd/systemd-udevd", "udev"}};
    for (const auto &[file, package] : files) {
        if (!QFileInfo(QString::fromLatin1(file)).isExecutable())
            return lacking(QString::fromLatin1(file), QString::fromLatin1(package));
    }
    if (!isStaticProgram(QStringLiteral("/bin/busybox")))
        return lacking(QStringLiteral("a static /bin/busybox"), QStringLiteral("busybox-static"));
    return missingImageTool();
#endif
}

} // namespace glimmercube::testing
