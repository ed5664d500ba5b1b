// The device's own medium: FAT12, FAT16 and FAT32 images mounted through FUSE, written by the core
// functions behind the app's Save and edit dialog (and the CLI's save-order and edit), then checked
// with tools that read the image itself rather than the mount.
#include "core/content/showcard_order.h"
#include "core/scenes/scene_rewrite.h"
#include "core/support/failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

using namespace glimmercube;

namespace {

struct FatType
{
    int bits;
    int kibibytes; // near the smallest size mkfs.vfat accepts for the type with 512-byte clusters
};

const FatType kFatTypes[] = {{12, 2048}, {16, 8192}, {32, 34000}};

enum class Operation { Save, Edit };

const QByteArray kShowcard =
    "{\n  \"scenes\": \"animations\",\n  \"order\": [\n    \"greeting\"\n  ]\n}";
const QByteArray kGreeting =
    "{\"name\": \"Greeting\", \"speed\": 2, \"frames\": [[[\"text\", \"Good morning\"]]]}";
const QByteArray kFire = "{\"name\": \"Fire\", \"frames\": [[[\"fill\", \"#f00\"]]]}";
const QStringList kSceneFiles{QStringLiteral("::/animations/fire.json"),
                              QStringLiteral("::/animations/greeting.json")};
const QStringList kRootEntries{QStringLiteral("::/animations/"),
                               QStringLiteral("::/showcard.json")};

struct ToolRun
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QString err;

    bool ok() const { return finished && exitCode == 0; }
    QString report() const { return QString::fromUtf8(out) + err; }
};

ToolRun runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // mtools checks a floppy's geometry, which an image file has none of.
    environment.insert(QStringLiteral("MTOOLS_SKIP_CHECK"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ToolRun run;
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

QString findTool(const QString &name)
{
    return QStandardPaths::findExecutable(name).isEmpty() ? QStandardPaths::findExecutable(
               name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                                                          : QStandardPaths::findExecutable(name);
}

// Why the bed cannot run here, or nothing.
QString missingPrerequisite()
{
#ifndef Q_OS_LINUX
    return QStringLiteral("FUSE mounts of FAT images need Linux");
#else
    if (::geteuid() != 0)
        return QStringLiteral("mounting FAT images through FUSE needs root");
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        return QStringLiteral("/dev/fuse is not available");
    for (const char *tool : {"mkfs.vfat", "fsck.vfat", "fusefat", "fusermount", "mtype", "mdir",
                             "mcopy", "mmd", "mlabel"}) {
        if (findTool(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("%1 is not installed (packages dosfstools, mtools, fusefat; "
                                  "scripts/bootstrap.sh)")
                .arg(QString::fromLatin1(tool));
    }
    return {};
#endif
}

// Mount points as the kernel lists them, with its octal escapes for blanks and the like undone.
bool isMountPoint(const QString &path)
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return false;
    static const QRegularExpression escape(QStringLiteral("\\\\([0-7]{3})"));
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5)
            continue;
        QString point = QString::fromUtf8(fields.at(4));
        QRegularExpressionMatch match;
        while ((match = escape.match(point)).hasMatch())
            point.replace(match.capturedStart(), 4, QChar(match.captured(1).toInt(nullptr, 8)));
        if (point == path)
            return true;
    }
    return false;
}

// One FAT image in a temporary directory and its FUSE mount. Whatever happens in the test, the
// destructor unmounts and waits for the file-system process, so nothing stays mounted.
class FatVolume
{
public:
    explicit FatVolume(const FatType &type)
        : m_type(type)
        , m_image(m_dir.filePath(QStringLiteral("device.img")))
        , m_root(m_dir.filePath(QStringLiteral("mnt")))
    {
    }

    ~FatVolume()
    {
        if (m_fuse.state() == QProcess::NotRunning)
            return;
        if (!runTool(findTool(QStringLiteral("fusermount")), {QStringLiteral("-u"), m_root}).ok())
            runTool(findTool(QStringLiteral("umount")), {QStringLiteral("-l"), m_root});
        if (!m_fuse.waitForFinished(30000)) {
            m_fuse.kill();
            m_fuse.waitForFinished();
        }
    }

    FatVolume(const FatVolume &) = delete;
    FatVolume &operator=(const FatVolume &) = delete;

    const QString &root() const { return m_root; }
    const QString &image() const { return m_image; }

    /// Formats the image and copies a small device onto it with mtools, before any mount.
    ToolRun format()
    {
        QDir().mkpath(m_root);
        ToolRun run =
            runTool(findTool(QStringLiteral("mkfs.vfat")),
                    {QStringLiteral("-F"), QString::number(m_type.bits), QStringLiteral("-s"),
                     QStringLiteral("1"), QStringLiteral("-S"), QStringLiteral("512"),
                     QStringLiteral("-n"), QStringLiteral("GLIMMERCUBE"), QStringLiteral("-C"),
                     m_image, QString::number(m_type.kibibytes)});
        if (!run.ok())
            return run;
        run = mtools(QStringLiteral("mmd"), {QStringLiteral("::/animations")});
        for (const auto &[name, content] :
             {std::pair{QStringLiteral("showcard.json"), kShowcard},
              std::pair{QStringLiteral("animations/greeting.json"), kGreeting},
              std::pair{QStringLiteral("animations/fire.json"), kFire}}) {
            if (run.ok())
                run = copyIn(content, QStringLiteral("::/") + name);
        }
        return run;
    }

    /// Takes every free cluster with one file in the root directory.
    ToolRun fill()
    {
        const ToolRun listing = mtools(QStringLiteral("mdir"), {QStringLiteral("::/")});
        const QList<QByteArray> lines = listing.out.trimmed().split('\n');
        const QString lastLine = QString::fromUtf8(lines.last());
        if (!listing.ok() || !lastLine.contains(QLatin1String("bytes free")))
            return listing;
        const qint64 free = lastLine.left(lastLine.indexOf(QLatin1String("bytes")))
                                .remove(QLatin1Char(' '))
                                .toLongLong();
        const QString filler = m_dir.filePath(QStringLiteral("filler"));
        QFile file(filler);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(free))
            return {};
        file.close();
        return mtools(QStringLiteral("mcopy"), {filler, QStringLiteral("::/filler")});
    }

    void startMount()
    {
        m_fuse.setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_LINUX
        // Should this test die before its destructors run, the driver dies with it, and
        // auto_unmount takes the mount away with the driver.
        m_fuse.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
        m_fuse.start(findTool(QStringLiteral("fusefat")),
                     {QStringLiteral("-f"), QStringLiteral("-o"),
                      QStringLiteral("rw+,auto_unmount"), m_image, m_root});
    }

    bool fuseRunning() const
    {
        return m_fuse.state() != QProcess::NotRunning;
    }
    QString fuseOutput()
    {
        return QString::fromUtf8(m_fuse.readAll());
    }

    /// Unmounts and waits until the file-system process has written everything and ended.
    bool unmount()
    {
        if (!runTool(findTool(QStringLiteral("fusermount")), {QStringLiteral("-u"), m_root}).ok())
            return false;
        return m_fuse.waitForFinished(30000) && m_fuse.exitStatus() == QProcess::NormalExit
            && !isMountPoint(m_root);
    }

    ToolRun mtools(const QString &tool, const QStringList &arguments) const
    {
        return runTool(findTool(tool), QStringList{QStringLiteral("-i"), m_image} + arguments);
    }

    /// The file's bytes as the image holds them, read past the mount.
    QByteArray readFromImage(const QString &path) const
    {
        const ToolRun run = mtools(QStringLiteral("mtype"), {path});
        return run.ok() ? run.out : QByteArray("<unreadable: ") + run.err.toUtf8() + '>';
    }

    /// Every file below a directory of the image, sorted.
    QStringList filesInImage(const QString &directory) const
    {
        QStringList files =
            QString::fromUtf8(mtools(QStringLiteral("mdir"), {QStringLiteral("-b"), directory}).out)
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        files.sort();
        return files;
    }

    ToolRun check() const
    {
        return runTool(findTool(QStringLiteral("fsck.vfat")), {QStringLiteral("-n"), m_image});
    }

private:
    ToolRun copyIn(const QByteArray &content, const QString &target)
    {
        const QString source = m_dir.filePath(QStringLiteral("copy-source"));
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(content) != content.size())
            return {};
        file.close();
        return mtools(QStringLiteral("mcopy"), {source, target});
    }

    FatType m_type;
    QTemporaryDir m_dir;
    QString m_image;
    QString m_root;
    QProcess m_fuse;
};

std::optional<QString> attempt(Operation operation, const QString &root, const QString &text)
{
    try {
        if (operation == Operation::Save)
            updateShowcardOrder(root, {QStringLiteral("Fire"), QStringLiteral("Greeting")});
        else
            rewriteTextAnimationFile(QStringLiteral("Greeting"), {QStringLiteral("Grüße"), text},
                                     root);
    } catch (const Failure &failure) {
        return failure.description();
    }
    return std::nullopt;
}

QString fsckSummary(const ToolRun &run)
{
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    return QString::fromUtf8(lines.last()) + QStringLiteral(" (exit %1)").arg(run.exitCode);
}

} // namespace

class FatVolumeTest : public QObject
{
    Q_OBJECT

private:
    // Formats, prepares and mounts; fails the running test when that is not possible.
    void mount(FatVolume &volume, bool full)
    {
        const ToolRun formatted = volume.format();
        QVERIFY2(formatted.ok(), qPrintable(formatted.report()));
        if (full) {
            const ToolRun filled = volume.fill();
            QVERIFY2(filled.ok(), qPrintable(filled.report()));
        }
        volume.startMount();
        QTRY_VERIFY_WITH_TIMEOUT(isMountPoint(volume.root()) || !volume.fuseRunning(), 10000);
        QVERIFY2(isMountPoint(volume.root()), qPrintable(volume.fuseOutput()));
    }

private slots:
    void init()
    {
        const QString missing = missingPrerequisite();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
    }

    void saveAndEditOnFat_data()
    {
        QTest::addColumn<FatType>("type");
        for (const FatType &type : kFatTypes)
            QTest::newRow("FAT" + QByteArray::number(type.bits)) << type;
    }

    void saveAndEditOnFat()
    {
        QFETCH(FatType, type);
        FatVolume volume(type);
        mount(volume, false);
        if (QTest::currentTestFailed())
            return;

        const std::optional<QString> saved = attempt(Operation::Save, volume.root(), QString());
        QVERIFY2(!saved, qPrintable(saved.value_or(QString())));
        const std::optional<QString> edited =
            attempt(Operation::Edit, volume.root(), QStringLiteral("Gute Nacht\n☃"));
        QVERIFY2(!edited, qPrintable(edited.value_or(QString())));
        QVERIFY(volume.unmount());

        QCOMPARE(volume.readFromImage(QStringLiteral("::/showcard.json")),
                 QByteArray("{\n  \"scenes\": \"animations\",\n  \"order\": [\n    \"fire\",\n    "
                            "\"greeting\"\n  ]\n}"));
        QCOMPARE(volume.readFromImage(QStringLiteral("::/animations/greeting.json")),
                 QByteArray("{\n  \"name\": \"Grüße\",\n  \"speed\": 2,\n  \"frames\": [\n    [\n  "
                            "    [\n        \"text\",\n"
                            "        \"Gute Nacht\\n☃\"\n      ]\n    ]\n  ]\n}"));
        QCOMPARE(volume.readFromImage(QStringLiteral("::/animations/fire.json")), kFire);
        // No temporary file is left on the volume.
        QCOMPARE(volume.filesInImage(QStringLiteral("::/")), kRootEntries);
        QCOMPARE(volume.filesInImage(QStringLiteral("::/animations")), kSceneFiles);
        QVERIFY(
            volume.mtools(QStringLiteral("mlabel"), {QStringLiteral("-s"), QStringLiteral("::")})
                .out.contains("GLIMMERCUBE"));
        const ToolRun fsck = volume.check();
        QVERIFY2(fsck.ok(), qPrintable(fsck.report()));
        qInfo("FAT%d: save ok, edit ok; fsck.vfat -n: %s", type.bits,
              qPrintable(fsckSummary(fsck)));
    }

    void fullVolumeKeepsOldFile_data()
    {
        QTest::addColumn<FatType>("type");
        QTest::addColumn<Operation>("operation");
        for (const FatType &type : kFatTypes) {
            const QByteArray name = "FAT" + QByteArray::number(type.bits);
            QTest::newRow(name + ": save") << type << Operation::Save;
            QTest::newRow(name + ": edit") << type << Operation::Edit;
        }
    }

    void fullVolumeKeepsOldFile()
    {
        QFETCH(FatType, type);
        QFETCH(Operation, operation);
        FatVolume volume(type);
        mount(volume, true);
        if (QTest::currentTestFailed())
            return;
#ifdef Q_OS_LINUX
        struct statvfs space
        {};
        QCOMPARE(::statvfs(QFile::encodeName(volume.root()).constData(), &space), 0);
        QCOMPARE(quint64(space.f_bavail), quint64(0));
#endif

        // Longer than the scene, so the rewrite needs a cluster the volume no longer has.
        const std::optional<QString> failure =
            attempt(operation, volume.root(), QString(600, QLatin1Char('x')));
        QVERIFY2(failure.has_value(), "the write was reported as a success");
        QVERIFY2(failure->contains(QLatin1String("No space left on device")), qPrintable(*failure));
        QVERIFY(volume.unmount());

        QCOMPARE(volume.readFromImage(QStringLiteral("::/showcard.json")), kShowcard);
        QCOMPARE(volume.readFromImage(QStringLiteral("::/animations/greeting.json")), kGreeting);
        QCOMPARE(
            volume.filesInImage(QStringLiteral("::/")),
            (QStringList{kRootEntries.first(), QStringLiteral("::/filler"), kRootEntries.last()}));
        QCOMPARE(volume.filesInImage(QStringLiteral("::/animations")), kSceneFiles);
        const ToolRun fsck = volume.check();
        QVERIFY2(fsck.ok(), qPrintable(fsck.report()));
        qInfo("FAT%d full: %s refused with \"%s\"; fsck.vfat -n: %s", type.bits,
              operation == Operation::Save ? "save" : "edit", qPrintable(*failure),
              qPrintable(fsckSummary(fsck)));
    }
};

QTEST_GUILESS_MAIN(FatVolumeTest)
#include "tst_fat_volume.moc"
