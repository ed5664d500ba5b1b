#pragma once

#include <QString>
#include <QStringList>

// Shared between the adding and removing halves of the transfer module; not for other callers.
namespace glimmercube::transfer_detail {

/// Where a device keeps its scenes, as adding and removing see it.
struct DeviceFolder
{
    QString path; ///< drive root + "/" + the show card's scenes ("animations" without one)
    bool hasShowcard = false;
    bool exists = false;
    QStringList files; ///< its scene files, as the scenes-directory listing gives them
    QStringList entries; ///< every entry, folders and links included, sorted; no temporary file
};

/// The scenes directory of the device, listed. Throws Failure when the show card cannot be read,
/// or the directory leads off the drive or is no folder.
DeviceFolder inspectDeviceFolder(const QString &devicePath);

} // namespace glimmercube::transfer_detail
