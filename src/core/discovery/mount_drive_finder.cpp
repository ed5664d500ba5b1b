/*
 * Picks device volumes out of the mounted ones by label or directory name, and gets each UUID by
 * matching the volume's device against the links of a directory. Both list methods share one walk
 * over the mounts, while identityAt() examines a single mount point whatever its label.
 */
#include "core/discovery/mount_drive_finder.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace glimmercube {

MountDriveFinder::MountDriveFinder(QString byUuidDirectory)
    : m_byUuidDirectory(std::move(byUuidDirectory))
{
}

bool MountDriveFinder::isDeviceVolume(const QString &label, const QString &mountPoint)
{
    // The directory name counts only when the label is empty: a volume labelled "BACKUP" mounted
    // at /media/GLIMMERCUBE is no device.
    const QString name = label.isEmpty() ? QDir(mountPoint).dirName() : label;
    return name.compare(QLatin1String("GLIMMERCUBE"), Qt::CaseInsensitive) == 0;
}

QString MountDriveFinder::uuidOfDevice(const QString &device, const QString &byUuidDirectory)
{
    if (!QDir::isAbsolutePath(device))
        return {};
    const QString target = QFileInfo(device).canonicalFilePath();
    // A link whose target is gone also resolves to an empty path, so an empty target would match
    // it and return a wrong UUID.
    if (target.isEmpty())
        return {};
    const QDir directory(byUuidDirectory);
    // The links point at block devices: System lists those, and links whose target is gone.
    for (const QString &name :
         directory.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (QFileInfo(directory.filePath(name)).canonicalFilePath() == target)
            return name;
    }
    return {};
}

QStringList MountDriveFinder::findDrives() const
{
    return rootsOf(findIdentifiedDrives());
}

QList<FoundDrive> MountDriveFinder::findIdentifiedDrives() const
{
    QList<FoundDrive> drives;
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        // A mount point can be listed more than once; the first entry is kept.
        if (!volume.isValid() || !volume.isReady()
            || !isDeviceVolume(volume.name(), volume.rootPath())
            || roots.contains(volume.rootPath()))
            continue;
        roots.append(volume.rootPath());
        drives.append(
            {volume.rootPath(),
             {uuidOfDevice(QString::fromLocal8Bit(volume.device()), m_byUuidDirectory), {}}});
    }
    return drives;
}

DeviceIdentity MountDriveFinder::identityAt(const QString &root) const
{
    // A path that only leads to the mount point (through a link, with a trailing slash) still
    // names it; a folder inside the volume does not.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return {};
    const QStorageInfo volume(canonicalRoot);
    // QStorageInfo accepts a path anywhere inside a volume and reports that volume's root. For
    // /media/cube/docs it gives /media/cube, which differs, so the identity stays unknown.
    if (!volume.isValid() || QFileInfo(volume.rootPath()).canonicalFilePath() != canonicalRoot)
        return {};
    return {uuidOfDevice(QString::fromLocal8Bit(volume.device()), m_byUuidDirectory), {}};
}

} // namespace glimmercube
