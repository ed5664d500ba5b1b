#pragma once

#include "core/content/showcard.h"
#include "core/files/json_file.h"
#include "core/support/failure.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace glimmercube {

/// One scan of one device for one operation. It reads lazily and at most once each: whether the
/// show card exists, the show-card lookup, the scenes-directory listing and every scene file, so
/// that a whole screen's questions cost one read per file. Nothing survives the object: build a
/// new one for every operation, since device files may change between operations.
///
/// Not thread-safe: one worker owns an instance for the duration of its operation. The
/// constructor never throws; `lookup()` and `files()` throw the Failure they met, every time
/// they are asked.
class DeviceScenes
{
public:
    explicit DeviceScenes(const QString &devicePath);
    /// A scan that takes `lookup` for the device's show-card lookup (a show card rebuilt but not
    /// yet written) and reads everything else from the device.
    DeviceScenes(const QString &devicePath, ShowcardLookup lookup);

    const QString &devicePath() const { return m_devicePath; }

    /// Whether a regular file stands at drive root + "/showcard.json". Never fails.
    bool hasShowcardFile();

    /// The show-card lookup of the device. Throws Failure when the show card cannot be read or parsed.
    const ShowcardLookup &lookup();

    /// The scenes directory's file names in listing order; empty unless the lookup found the
    /// directory. Throws Failure when the lookup or the listing failed.
    const QStringList &files();

    /// The path of a scene file: drive root + "/" + scenes + "/" + fileName; empty when the
    /// lookup did not find the scenes directory. Never fails.
    QString scenePath(const QString &fileName);

    /// Whether `fileName` is a regular file of the scenes directory. Names that are no plain file
    /// name ("/", backslash, "..") never are, nor is the show card. Never fails.
    bool sceneFileExists(const QString &fileName);

    /// The parsed object of scene file `fileName`, or nullptr when it does not exist, cannot be
    /// read, is not JSON or not an object. Reads the file at most once. Never fails.
    const Json *scene(const QString &fileName);

private:
    void ensureListing();

    QString m_devicePath;
    std::optional<bool> m_hasShowcardFile;
    std::optional<ShowcardLookup> m_lookup;
    std::optional<Failure> m_lookupFailure;
    bool m_listed = false;
    QStringList m_files;
    QSet<QString> m_fileIndex;
    std::optional<Failure> m_listingFailure;
    // Node-based, so returned pointers stay valid while more scenes are read.
    std::map<QString, std::optional<Json>> m_scenes;
};

/// The scene name of a device file: its "name" trimmed when something is left, else `fileName`
/// without one trailing ".json" (also without a show card, without the file, or when it cannot
/// be read). Never fails.
QString getSceneNameFromDevice(const QString &fileName, DeviceScenes &device);

} // namespace glimmercube
