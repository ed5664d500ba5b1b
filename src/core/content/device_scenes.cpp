#include "core/content/device_scenes.h"

#include "core/content/scene_names.h"
#include "core/files/containment.h"

#include <QFileInfo>

namespace glimmercube {

DeviceScenes::DeviceScenes(const QString &devicePath)
    : m_devicePath(devicePath)
{
}

DeviceScenes::DeviceScenes(const QString &devicePath, ShowcardLookup lookup)
    : m_devicePath(devicePath)
    , m_lookup(std::move(lookup))
{
}

bool DeviceScenes::hasShowcardFile()
{
    // A lookup already at hand settles the question without touching the drive, which matters for
    // a show card not yet written.
    if (!m_hasShowcardFile)
        m_hasShowcardFile = m_lookup ? m_lookup->outcome != ShowcardOutcome::NoShowcard
                                     : showcardFileExists(m_devicePath);
    return *m_hasShowcardFile;
}

const ShowcardLookup &DeviceScenes::lookup()
{
    if (m_lookupFailure)
        throw *m_lookupFailure;
    if (!m_lookup) {
        try {
            m_lookup = lookupShowcard(m_devicePath);
        } catch (const Failure &failure) {
            m_lookupFailure = failure;
            throw;
        }
    }
    return *m_lookup;
}

void DeviceScenes::ensureListing()
{
    if (m_listed)
        return;
    const ShowcardLookup &found = lookup();
    // Set only after `lookup()` succeeded, so a failed lookup throws again on the next call, and
    // before the listing, so a failed listing is not retried.
    m_listed = true;
    if (found.outcome != ShowcardOutcome::Found)
        return;
    try {
        m_files = listScenesDirectory(found.scenesDirectory, m_devicePath);
        m_fileIndex = QSet<QString>(m_files.cbegin(), m_files.cend());
    } catch (const Failure &failure) {
        // Kept rather than thrown: `files()` throws it, while `sceneFileExists` falls back to
        // asking for the file by name.
        m_listingFailure = failure;
    }
}

const QStringList &DeviceScenes::files()
{
    ensureListing();
    if (m_listingFailure)
        throw *m_listingFailure;
    return m_files;
}

QString DeviceScenes::scenePath(const QString &fileName)
{
    try {
        const ShowcardLookup &found = lookup();
        if (found.outcome == ShowcardOutcome::Found)
            return found.scenesDirectory + QLatin1Char('/') + fileName;
    } catch (const Failure &) {
    }
    return {};
}

bool DeviceScenes::sceneFileExists(const QString &fileName)
{
    if (!isSafeFileName(fileName))
        return false;
    try {
        ensureListing();
    } catch (const Failure &) {
        return false;
    }
    if (m_listingFailure) {
        // The directory could not be listed, but a file in it may still be reachable by name.
        const QString path = scenePath(fileName);
        return !path.isEmpty() && QFileInfo(path).isFile() && staysInsideRoot(m_devicePath, path)
            && !isShowcardFile(m_devicePath, lookup().scenesDirectory, fileName)
            && !json::isTemporaryFileName(fileName);
    }
    return m_fileIndex.contains(fileName);
}

const Json *DeviceScenes::scene(const QString &fileName)
{
    auto found = m_scenes.find(fileName);
    if (found == m_scenes.end()) {
        std::optional<Json> parsed;
        if (sceneFileExists(fileName))
            parsed = json::tryReadObject(scenePath(fileName));
        // An empty result is stored too, so a missing or unparsable file is not tried again.
        found = m_scenes.emplace(fileName, std::move(parsed)).first;
    }
    return found->second ? &*found->second : nullptr;
}

QString getSceneNameFromDevice(const QString &fileName, DeviceScenes &device)
{
    return sceneName(device.scene(fileName), withoutJsonExtension(fileName));
}

} // namespace glimmercube
