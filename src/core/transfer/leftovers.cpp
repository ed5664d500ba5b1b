#include "core/transfer/leftovers.h"

#include "core/content/directory_summary.h"
#include "core/support/failure.h"

#include <QFileInfo>

namespace glimmercube {

LeftoverSweep sweepLeftoverTemporaries(const QString &devicePath, std::chrono::seconds minimumAge)
{
    LeftoverSweep sweep;
    if (!QFileInfo(devicePath).isDir())
        return sweep;
    // A restore writes into any folder a backup holds, so every folder is looked at; the names
    // are gathered first, so that no folder changes while it is being listed.
    QStringList candidates;
    try {
        walkRegularFiles(
            devicePath,
            [&](const QString &relativePath, qint64) {
                const QString name =
                    relativePath.mid(relativePath.lastIndexOf(QLatin1Char('/')) + 1);
                if (json::isTemporaryFileName(name))
                    candidates.append(devicePath + QLatin1Char('/') + relativePath);
            },
            isSystemFolder);
    } catch (const Failure &failure) {
        // What was found before the folder that cannot be listed still goes.
        sweep.failed.append(failure.description());
    }
    json::sweepTemporaryFiles(candidates, sweep, minimumAge);
    return sweep;
}

} // namespace glimmercube
