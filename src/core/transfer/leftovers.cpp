/*
 * Clears old temporary files out of the drive root and, when the show card names another folder,
 * the scenes directory. Each candidate ends up in one of three lists: removed, spared for its age,
 * or failed with a reason.
 */
#include "core/transfer/leftovers.h"

#include "core/content/showcard.h"
#include "core/files/json_file.h"
#include "core/support/failure.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace glimmercube {

LeftoverSweep sweepLeftoverTemporaries(const QString &devicePath, std::chrono::seconds minimumAge)
{
    QStringList folders{devicePath};
    try {
        const ShowcardLookup lookup = lookupShowcard(devicePath);
        // When the scenes directory is the root itself, adding it would sweep the same folder
        // twice.
        if (lookup.outcome == ShowcardOutcome::Found
            && QFileInfo(lookup.scenesDirectory) != QFileInfo(devicePath))
            folders.append(lookup.scenesDirectory);
    } catch (const Failure &) {
        // The root is still swept; the show card's folder is unknown.
    }

    LeftoverSweep sweep;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QString &folder : folders) {
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo &entry : entries) {
            if (entry.isSymLink() || !entry.isFile()
                || !json::isTemporaryFileName(entry.fileName()))
                continue;
            const QString path = folder + QLatin1Char('/') + entry.fileName();
            // The age is in whole seconds: with a minimum of 60, a file aged 59 is spared and one
            // aged 60 goes. A modification time in the future gives a negative age, so that file
            // is spared too.
            if (entry.lastModified().toUTC().secsTo(now) < minimumAge.count()) {
                sweep.spared.append(path);
                continue;
            }
            // Caught per file, so one that cannot be removed does not end the sweep.
            try {
                json::removeFile(path);
                sweep.removed.append(path);
            } catch (const Failure &failure) {
                sweep.failed.append(failure.description());
            }
        }
    }
    return sweep;
}

} // namespace glimmercube
