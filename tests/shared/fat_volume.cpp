#include "shared/fat_volume.h"

#include "shared/files.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#ifdef Q_OS_LINUX
#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace glimmercube::testing {

namespace {

// Blocks until the tool ends or 60 seconds pass. A tool that cannot start, crashes or overruns
// comes back with finished false, so ok() fails whatever its exit code; what it printed is kept
// for report().
ToolRun runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // mtools checks a floppy's geometry, which an image file has none of.
    environment.insert(QStringLiteral("MTOOLS_SKIP_CHECK"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ToolRun run;
    // A crashed tool also makes waitForFinished return true, so the exit status has to be asked
    // too.
    run.finished = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// On PATH, or in the administrator's directories, which a plain user's PATH may leave out.
QString findTool(const QString &name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    return onPath.isEmpty() ? QStandardPaths::findExecutable(
               name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                            : onPath;
}

// Mount points as the kernel lists them, with its octal escapes for blanks and the like undone.
bool isMountPoint(const QString &path)
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return false;
    static const QRegularExpression escape(QStringLiteral("\\\\([0-7]{3})"));
    // Files in /proc report a size of 0, so the list is read in one go instead of line by line
    // until atEnd().
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The mount point is the fifth field; the empty piece after the last newline has only one
        // and is skipped here.
        if (fields.size() < 5)
            continue;
        QString point = QString::fromUtf8(fields.at(4));
        QRegularExpressionMatch match;
        // A blank arrives as \040: the digits 040 read as octal give 32, and four characters
        // become one. Each pass shortens the string, so the loop ends.
        while ((match = escape.match(point)).hasMatch())
            point.replace(match.capturedStart(), 4, QChar(match.captured(1).toInt(nullptr, 8)));
        if (point == path)
            return true;
    }
    return false;
}

} // namespace

QString missingImageTool()
{
    for (const char *tool : {"mkfs.vfat", "fsck.vfat", "mtype", "mdir", "mcopy", "mmd", "mlabel"}) {
        if (findTool(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("%1 is not installed (packages dosfstools, mtools; "
                                  "scripts/bootstrap.sh)")
                .arg(QString::fromLatin1(tool));
    }
    return {};
}

FatImage::FatImage(FatType type)
    : m_type(type)
    , m_image(m_dir.filePath(QStringLiteral("device.img")))
{
}

ToolRun FatImage::format(const QString &label, const QString &volumeId)
{
    QStringList arguments{QStringLiteral("-F"), QString::number(m_type.bits),
                          QStringLiteral("-s"), QString::number(m_type.sectorsPerCluster),
                          QStringLiteral("-S"), QStringLiteral("512"),
                          QStringLiteral("-n"), label};
    if (!volumeId.isEmpty())
        arguments << QStringLiteral("-i") << volumeId;
    arguments << QStringLiteral("-C") << m_image << QString::number(m_type.kibibytes);
    return runTool(findTool(QStringLiteral("mkfs.vfat")), arguments);
}

ToolRun FatImage::makeDirectory(const QString &path)
{
    return mtools(QStringLiteral("mmd"), {path});
}

ToolRun FatImage::writeToImage(const QString &path, const QByteArray &content)
{
    const QString source = scratchPath(QStringLiteral("copy-source"));
    if (!writeFile(source, content))
        return {};
    return mtools(QStringLiteral("mcopy"), {QStringLiteral("-o"), source, path});
}

ToolRun FatImage::fill()
{
    const ToolRun listing = mtools(QStringLiteral("mdir"), {QStringLiteral("::/")});
    const QList<QByteArray> lines = listing.out.trimmed().split('\n');
    const QString lastLine = QString::fromUtf8(lines.last());
    if (!listing.ok() || !lastLine.contains(QLatin1String("bytes free")))
        return listing;
    const qint64 free = lastLine.left(lastLine.indexOf(QLatin1String("bytes")))
                            .remove(QLatin1Char(' '))
                            .toLongLong();
    const QString filler = scratchPath(QStringLiteral("filler"));
    QFile file(filler);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(free))
        return {};
    file.close();
    return mtools(QStringLiteral("mcopy"), {filler, QStringLiteral("::/filler")});
}

ToolRun FatImage::mtools(const QString &tool, const QStringList &arguments) const
{
    return runTool(findTool(tool), QStringList{QStringLiteral("-i"), m_image} + arguments);
}

QByteArray FatImage::readFromImage(const QString &path) const
{
    const ToolRun run = mtools(QStringLiteral("mtype"), {path});
    return run.ok() ? run.out : QByteArray("<unreadable: ") + run.err.toUtf8() + '>';
}

QStringList FatImage::filesInImage(const QString &directory, bool recursive) const
{
    QStringList arguments{QStringLiteral("-b"), directory};
    if (recursive)
        arguments.prepend(QStringLiteral("-/"));
    QStringList files = QString::fromUtf8(mtools(QStringLiteral("mdir"), arguments).out)
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    files.sort();
    return files;
}

ToolRun FatImage::check() const
{
    return runTool(findTool(QStringLiteral("fsck.vfat")), {QStringLiteral("-n"), m_image});
}

QString FatVolume::missingPrerequisite()
{
#ifndef Q_OS_LINUX
    return QStringLiteral("FUSE mounts of FAT images need Linux");
#else
    if (::geteuid() != 0)
        return QStringLiteral("mounting FAT images through FUSE needs root");
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        return QStringLiteral("/dev/fuse is not available");
    for (const char *tool : {"fusefat", "fusermount"}) {
        if (findTool(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("%1 is not installed (package fusefat; scripts/bootstrap.sh)")
                .arg(QString::fromLatin1(tool));
    }
    return missingImageTool();
#endif
}

FatVolume::FatVolume(FatType type)
    : FatImage(type)
    , m_root(scratchPath(QStringLiteral("mnt")))
{
}

FatVolume::~FatVolume()
{
    // True when the volume was never mounted or unmount() has already seen the driver end.
    if (m_fuse.state() == QProcess::NotRunning)
        return;
    // A file still open below the root makes the plain unmount fail; the lazy one detaches the
    // mount even then.
    if (!runTool(findTool(QStringLiteral("fusermount")), {QStringLiteral("-u"), m_root}).ok())
        runTool(findTool(QStringLiteral("umount")), {QStringLiteral("-l"), m_root});
    // The driver works on the image inside m_dir, so it has to be gone before the members are
    // destroyed and the directory is removed.
    if (!m_fuse.waitForFinished(30000)) {
        m_fuse.kill();
        m_fuse.waitForFinished();
    }
}

bool FatVolume::mount()
{
    QDir().mkpath(m_root);
    m_fuse.setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_LINUX
    // Should the test die before its destructors run, the driver dies with it, and auto_unmount
    // takes the mount away with the driver.
    m_fuse.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    // The driver answers a read that starts at a file's end with bytes from past it, where a file
    // system answers none; the kernel sends it such reads whenever it does not keep the file's
    // pages itself, and a show card then reads as damaged. With kernel_cache the kernel keeps
    // them: nothing changes the image behind the mount's back while it is mounted. -s serves one
    // request at a time, as the driver is not written for more.
    m_fuse.start(findTool(QStringLiteral("fusefat")),
                 {QStringLiteral("-f"), QStringLiteral("-s"), QStringLiteral("-o"),
                  QStringLiteral("rw+,auto_unmount,kernel_cache"), image(), m_root});
    // The driver stays in the foreground for as long as the volume is mounted, so the mount is
    // awaited, not the process; a driver that ends first has failed.
    const QDeadlineTimer deadline(10000);
    while (!isMounted() && !deadline.hasExpired()) {
        if (m_fuse.state() == QProcess::NotRunning || m_fuse.waitForFinished(50))
            break;
    }
    if (!isMounted())
        return false;
    // The mount point shows up before the driver has read the image: until then the root may
    // list as empty. The volume is ready once the root lists everything the image holds there
    // (fusefat lists the volume label too), in whatever case the driver spells the names (it
    // lists FILLER where mtools wrote filler).
    QStringList expected;
    for (const QString &entry : filesInImage(QStringLiteral("::/")))
        expected.append(entry.mid(3).chopped(entry.endsWith(QLatin1Char('/')) ? 1 : 0));
    const auto ready = [&] {
        const QStringList listed =
            QDir(m_root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        return std::all_of(expected.cbegin(), expected.cend(), [&](const QString &name) {
            return listed.contains(name, Qt::CaseInsensitive);
        });
    };
    while (!ready() && !deadline.hasExpired())
        m_fuse.waitForFinished(20);
    return isMounted();
}

// There is no lazy fallback here: a volume still in use gives false and stays mounted, which
// leaves it to the destructor.
bool FatVolume::unmount()
{
    if (!runTool(findTool(QStringLiteral("fusermount")), {QStringLiteral("-u"), m_root}).ok())
        return false;
    return m_fuse.waitForFinished(30000) && m_fuse.exitStatus() == QProcess::NormalExit
        && !isMountPoint(m_root);
}

bool FatVolume::isMounted() const
{
    return isMountPoint(m_root);
}

QString FatVolume::fuseOutput()
{
    // Reading takes the output away, so a second call returns only what was printed since.
    return QString::fromUtf8(m_fuse.readAll());
}

} // namespace glimmercube::testing
