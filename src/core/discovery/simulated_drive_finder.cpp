/*
 * Reads drive roots from an environment variable, dropping entries that are not existing
 * directories and then repeats; identities stay unknown through the base class.
 */
#include "core/discovery/simulated_drive_finder.h"

#include <QDir>
#include <QFileInfo>

namespace glimmercube {

QStringList SimulatedDriveFinder::findDrives() const
{
    QStringList drives;
    const QString listed = qEnvironmentVariable("GLIMMERCUBE_SIMULATED_DRIVES");
    for (const QString &entry : listed.split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        if (QFileInfo(entry).isDir())
            drives.append(entry);
    }
    return withoutDuplicates(drives);
}

} // namespace glimmercube
