#pragma once

// The device's medium for the suites: a FAT image made with mkfs.vfat in a temporary directory,
// mounted through FUSE (fusefat -o rw+), and read back past the mount with mtools and fsck.vfat,
// so a test checks what the image holds rather than what the mount shows. The FUSE driver is not
// the FAT driver of an owner's computer and has faults of its own (a rename over a file clears
// both entries first; statfs reports 1 KiB blocks), so what a FUSE suite shows is the core's
// layout on FAT (names, clusters, a full volume); what survives a pulled stick is shown on the
// kernel's driver, in tests/device_vm, which boots a guest with FatImage files as USB sticks.
//
//     if (const QString missing = FatVolume::missingPrerequisite(); !missing.isEmpty())
//         QSKIP(qPrintable(missing));
//     FatVolume volume(kFatTypes[0]);
//     QVERIFY(volume.format().ok());          // then makeDirectory, writeToImage, fill
//     QVERIFY2(volume.mount(), qPrintable(volume.fuseOutput()));
//     ... write below volume.root() ...
//     QVERIFY(volume.unmount());
//     QCOMPARE(volume.readFromImage(u"::/showcard.json"_s), expected);
//     QVERIFY(volume.check().ok());

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace glimmercube::testing {

struct FatType
{
    int bits; ///< 12, 16 or 32
    int kibibytes; ///< the image's size
    int sectorsPerCluster = 1; ///< of 512 bytes
};

/// FAT12, FAT16 and FAT32, each near the smallest size mkfs.vfat accepts for the type with
/// 512-byte clusters.
inline constexpr FatType kFatTypes[] = {{12, 2048}, {16, 8192}, {32, 34000}};

/// How one run of an outside tool ended, and what it printed.
struct ToolRun
{
    bool finished = false; ///< ended on its own within the time allowed
    int exitCode = -1;
    QByteArray out;
    QString err;

    bool ok() const { return finished && exitCode == 0; }
    QString report() const { return QString::fromUtf8(out) + err; }
};

/// Why FAT images cannot be made or read here (a tool missing), or an empty string.
QString missingImageTool();

/// One FAT image file in a temporary directory of its own, made and read with mkfs.vfat, mtools
/// and fsck.vfat: what the image itself holds, whichever driver wrote it.
class FatImage
{
public:
    explicit FatImage(FatType type);
    virtual ~FatImage() = default;
    FatImage(const FatImage &) = delete;
    FatImage &operator=(const FatImage &) = delete;

    const QString &image() const { return m_image; }
    /// A path beside the image, in its temporary directory.
    QString scratchPath(const QString &name) const { return m_dir.filePath(name); }

    /// Makes the image: 512-byte sectors, as many a cluster as the type says, labelled `label`,
    /// with the volume serial `volumeId` (8 hex digits) when one is given.
    ToolRun format(const QString &label = QStringLiteral("GLIMMERCUBE"),
                   const QString &volumeId = QString());

    // Fill the image with mtools. Paths in the image read "::/dir/file".
    ToolRun makeDirectory(const QString &path);
    /// Copies `content` into the image as the file `path`; its directory must exist.
    ToolRun writeToImage(const QString &path, const QByteArray &content);
    /// Takes every free cluster with one file, ::/filler.
    ToolRun fill();

    /// Runs one of the mtools on the image.
    ToolRun mtools(const QString &tool, const QStringList &arguments) const;
    /// The file's bytes as the image holds them; a marker naming the error when it cannot be
    /// read.
    QByteArray readFromImage(const QString &path) const;
    /// Every entry of a directory of the image, sorted, directories ending in "/"; with
    /// `recursive`, those of every directory below it too.
    QStringList filesInImage(const QString &directory, bool recursive = false) const;
    /// fsck.vfat -n: checks the image and changes nothing.
    ToolRun check() const;

private:
    FatType m_type;
    QTemporaryDir m_dir;
    QString m_image;
};

/// One FAT image and its FUSE mount. Whatever happens in the test, the destructor unmounts and
/// waits for the file-system process, so nothing stays mounted.
class FatVolume : public FatImage
{
public:
    /// Why FAT images cannot be mounted here (not Linux, not root, no /dev/fuse, a tool missing),
    /// or an empty string; suites skip with it.
    static QString missingPrerequisite();

    explicit FatVolume(FatType type);
    ~FatVolume() override;

    /// The mount point.
    const QString &root() const { return m_root; }

    /// Mounts the image read-write at root() and waits until the mount is there; false, with
    /// fuseOutput() saying why, when it did not come up.
    bool mount();
    /// Unmounts and waits until the file-system process has written everything and ended.
    bool unmount();
    bool isMounted() const;
    /// What the file-system process printed.
    QString fuseOutput();

private:
    QString m_root;
    QProcess m_fuse;
};

} // namespace glimmercube::testing
