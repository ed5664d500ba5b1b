#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace glimmercube {

/// One file a batch will write (adding scenes, restoring a backup).
struct PlannedWrite
{
    QString name; ///< the file's name; its length decides the directory entries it takes
    qint64 bytes = 0; ///< what will be written
    /// The size of the file it replaces, which stays on the device until the new one is renamed
    /// over it; absent for a new file.
    std::optional<qint64> replacedBytes;

    bool operator==(const PlannedWrite &other) const = default;
};

/// How much room a device has, as the app shows it and as its file system has it.
struct DeviceSpace
{
    qint64 usedBytes = 0; ///< the directory summary's figure: all regular files' sizes
    qint64 capacityBytes = 0; ///< the device capacity the app shows
    /// What the file system says is free; absent when it reports no figures (some FUSE drivers
    /// answer zero for every count).
    std::optional<qint64> availableBytes;
    qint64 clusterBytes = 512; ///< the unit FAT gives files space in

    /// `bytes` as the clusters they take: rounded up to whole clusters, nothing for none.
    qint64 clustered(qint64 bytes) const;
    /// The space once a file of `bytes` is removed: its bytes leave the used figure and its
    /// clusters return to the free space.
    void release(qint64 bytes);
    bool operator==(const DeviceSpace &other) const = default;
};

/// One side of the check: what the batch needs and what there is.
struct SpaceFigures
{
    qint64 neededBytes = 0;
    qint64 freeBytes = 0;

    bool fits() const { return neededBytes <= freeBytes; }
    bool operator==(const SpaceFigures &other) const = default;
};

/// Whether a batch fits, with the figures of both checks.
struct FitVerdict
{
    /// Against the capacity the app shows: the bytes written, and the capacity less what is used
    /// plus what the replaced files give back.
    SpaceFigures capacity;
    /// Against the file system: the most clusters the batch holds at any moment (each file
    /// rounded up to whole clusters, a replaced file's old copy kept until its rename, the new
    /// directory entries and folders), and the free space. Absent when the file system reports
    /// no figures.
    std::optional<SpaceFigures> fileSystem;

    bool fits() const { return capacity.fits() && (!fileSystem || fileSystem->fits()); }
    /// The figures to tell the user: the capacity's when it is short, else the file system's.
    SpaceFigures shortfall() const;
    bool operator==(const FitVerdict &other) const = default;
};

/// The device's space: the directory summary for the used bytes, the device capacity, and the
/// file system's free space and cluster size. Throws Failure when the drive cannot be walked.
DeviceSpace measureDeviceSpace(const QString &devicePath);

/// Whether `writes`, done one after the other, and `newDirectories` folders fit in `space`.
/// Never fails.
FitVerdict checkFit(const DeviceSpace &space, const QList<PlannedWrite> &writes,
                    int newDirectories = 0);

/// "Not enough space on <deviceName>: these files need 48.0 KB, 12.3 KB is free", with the
/// figures of `verdict.shortfall()` (a free figure below zero reads 0). Never fails.
QString notEnoughSpaceMessage(const QString &deviceName, const FitVerdict &verdict);

} // namespace glimmercube
