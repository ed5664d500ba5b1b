#include "core/discovery/mount_drive_finder.h"

#include <QDir>
#include <QStorageInfo>

namespace glimmercube {

bool MountDriveFinder::isDeviceVolume(const QString &label, const QString &mountPoint)
{
    const QString name = label.isEmpty() ? QDir(mountPoint).dirName() : label;
    return name.compare(QLatin1String("GLIMMERCUBE"), Qt::CaseInsensitive) == 0;
}

QStringList MountDriveFinder::findDrives() const
{
    QStringList drives;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady()
            && isDeviceVolume(volume.name(), volume.rootPath()))
            drives.append(volume.rootPath());
    }
    return withoutDuplicates(drives);
}

} // namespace glimmercube
