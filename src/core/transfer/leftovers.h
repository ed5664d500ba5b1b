#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

namespace glimmercube {

/// What a sweep of leftover temporary files did. Paths are full paths on the device.
struct LeftoverSweep
{
    QStringList removed;
    QStringList spared; ///< younger than the minimum age: a writer may still be at work
    QStringList failed; ///< "Cannot remove file '<path>': <reason>"

    bool operator==(const LeftoverSweep &other) const = default;
};

/// Removes the temporary files that the guarded writer leaves when its process is killed
/// (`json::isTemporaryFileName`: "<name>.<random>.tmp", nothing else) from the drive root and
/// the scenes directory, sparing those changed less than `minimumAge` ago. Only regular files
/// go, never links or folders. Never fails: a show card that cannot be read leaves the scenes
/// directory unswept, and a file that cannot be removed is reported.
LeftoverSweep sweepLeftoverTemporaries(const QString &devicePath,
                                       std::chrono::seconds minimumAge = std::chrono::minutes(1));

} // namespace glimmercube
