#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace glimmercube {

/// How full a device is: the bytes its files take and the device's fixed capacity.
struct DirectorySummary
{
    /// Sum of the sizes of all regular files below the drive root; absent until a size was added.
    std::optional<qint64> usedBytes;
    /// The device capacity; absent when no directory exists at the drive root.
    std::optional<qint64> totalBytes;

    bool operator==(const DirectorySummary &other) const = default;
};

/// The capacity of every GlimmerCube device, in bytes.
inline constexpr qint64 deviceCapacityBytes = 1990656;

/// Walks the whole drive without following links and adds up its regular files' sizes; a size
/// that cannot be read is skipped. A missing drive root gives both members absent. Throws Failure
/// with the OS's words when a directory cannot be listed.
DirectorySummary gatherDirectorySummary(const QString &devicePath);

/// Whether `relativePath`, a folder of the drive root, is one the operating systems keep for
/// themselves ("System Volume Information", "$RECYCLE.BIN", ".Trash-1000", ".Trashes",
/// ".Spotlight-V100", ".fseventsd"), in any case. The app writes nothing into them: backups leave
/// them out, restores and the sweep of leftovers never touch them. Never fails.
bool isSystemFolder(const QString &relativePath);

/// The walk `gatherDirectorySummary` adds up: calls `visit` with each regular file below
/// `devicePath` (its path relative to it, "/"-separated, and its size), without following links
/// and skipping a file whose size cannot be read. A folder for which `skipFolder` (given its
/// relative path) answers true is not entered. Throws Failure as `gatherDirectorySummary` does.
void walkRegularFiles(const QString &devicePath,
                      const std::function<void(const QString &relativePath, qint64 bytes)> &visit,
                      const std::function<bool(const QString &relativePath)> &skipFolder = {});

} // namespace glimmercube
