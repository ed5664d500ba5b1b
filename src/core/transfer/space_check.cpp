/*
 * Judges a batch of writes by two measures: exact bytes against the capacity the app shows, and
 * whole clusters against the free space the file system reports. measureDeviceSpace takes the
 * figures once, release adjusts them for a removed file, and checkFit replays the writes on them
 * in order without touching the device. Its verdict goes through shortfall to become the user's
 * message.
 */
#include "core/transfer/space_check.h"

#include "core/content/directory_summary.h"
#include "core/files/json_file.h"
#include "core/support/format_utils.h"

#include <QDir>
#include <QStorageInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace glimmercube {
namespace {

constexpr qint64 kDirectoryEntryBytes = 32;
// A long name takes one entry for its short form and one for every 13 UTF-16 code units.
constexpr qint64 kNameUnitsPerEntry = 13;

qint64 directoryEntryBytes(qint64 nameLength)
{
    // The division rounds up: a 13-unit name takes 2 entries (64 bytes), a 14-unit name 3 (96
    // bytes).
    return kDirectoryEntryBytes * (1 + (nameLength + kNameUnitsPerEntry - 1) / kNameUnitsPerEntry);
}

qint64 clusterBytes(const QStorageInfo &storage)
{
#ifdef Q_OS_WIN
    // QStorageInfo leaves the block size unknown on Windows; the volume knows its clusters.
    DWORD sectorsPerCluster = 0;
    DWORD bytesPerSector = 0;
    DWORD freeClusters = 0;
    DWORD totalClusters = 0;
    const QString root = QDir::toNativeSeparators(storage.rootPath());
    if (::GetDiskFreeSpaceW(reinterpret_cast<const wchar_t *>(root.utf16()), &sectorsPerCluster,
                            &bytesPerSector, &freeClusters, &totalClusters)
        && sectorsPerCluster > 0 && bytesPerSector > 0)
        return qint64(sectorsPerCluster) * qint64(bytesPerSector);
#else
    // FAT drivers report the cluster as the file system's block.
    if (storage.blockSize() > 0)
        return storage.blockSize();
#endif
    return 512;
}

} // namespace

SpaceFigures FitVerdict::shortfall() const
{
    // Without file system figures the capacity's are returned even when they fit, so the empty
    // optional is never dereferenced.
    return !capacity.fits() || !fileSystem ? capacity : *fileSystem;
}

DeviceSpace measureDeviceSpace(const QString &devicePath)
{
    DeviceSpace space;
    const DirectorySummary summary = gatherDirectorySummary(devicePath);
    space.usedBytes = summary.usedBytes.value_or(0);
    space.capacityBytes = deviceCapacityBytes;
    const QStorageInfo storage(devicePath);
    // A total of zero leaves availableBytes absent, so checkFit skips that side instead of seeing
    // a full drive.
    if (storage.isValid() && storage.isReady() && storage.bytesTotal() > 0)
        space.availableBytes = storage.bytesAvailable();
    space.clusterBytes = clusterBytes(storage);
    return space;
}

qint64 DeviceSpace::clustered(qint64 bytes) const
{
    const qint64 cluster = qMax<qint64>(clusterBytes, 1);
    return bytes <= 0 ? 0 : (bytes + cluster - 1) / cluster * cluster;
}

void DeviceSpace::release(qint64 bytes)
{
    // The two figures move by different amounts: with 512-byte clusters, releasing 1000 bytes
    // lowers the used figure by 1000 and raises the free one by 1024.
    usedBytes -= bytes;
    if (availableBytes)
        *availableBytes += clustered(bytes);
}

FitVerdict checkFit(const DeviceSpace &space, const QList<PlannedWrite> &writes, int newDirectories)
{
    const qint64 cluster = qMax<qint64>(space.clusterBytes, 1);

    FitVerdict verdict;
    verdict.capacity.freeBytes = space.capacityBytes - space.usedBytes;
    qint64 held = 0; // clusters the batch has added so far
    qint64 peak = 0;
    qint64 entries = 0;
    qint64 temporaryEntry = 0;
    for (const PlannedWrite &write : writes) {
        verdict.capacity.neededBytes += write.bytes;
        verdict.capacity.freeBytes += write.replacedBytes.value_or(0);
        // The new copy is whole before the old one goes.
        peak = qMax(peak, held + space.clustered(write.bytes));
        // This can go below zero, so order counts. With 512-byte clusters, replacing 3000 bytes by
        // 1000 and then adding 2000 peaks at 1024; the other way round it peaks at 3072.
        held += space.clustered(write.bytes) - space.clustered(write.replacedBytes.value_or(0));
        if (!write.replacedBytes)
            entries += directoryEntryBytes(write.name.size());
        // Writes run one after another, so only the largest temporary entry counts, not their sum.
        temporaryEntry = qMax(temporaryEntry,
                              directoryEntryBytes(write.name.size() + json::temporarySuffixLength));
    }
    if (space.availableBytes) {
        verdict.fileSystem = SpaceFigures{peak + space.clustered(entries + temporaryEntry)
                                              + qint64(newDirectories) * cluster,
                                          *space.availableBytes};
    }
    return verdict;
}

QString notEnoughSpaceMessage(const QString &deviceName, const FitVerdict &verdict)
{
    const SpaceFigures figures = verdict.shortfall();
    // One arg call fills all three places in a single pass, so a "%2" inside the device name stays
    // as it is.
    return QStringLiteral("Not enough space on %1: these files need %2, %3 is free")
        .arg(deviceName, FormatUtils::formatBytes(figures.neededBytes),
             FormatUtils::formatBytes(qMax<qint64>(figures.freeBytes, 0)));
}

} // namespace glimmercube
