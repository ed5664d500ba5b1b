/*
 * Lists the device's scenes either as display names in showcard order or as sorted file names.
 * Both require the showcard lookup to be Found first, and answer an empty list for another outcome
 * or a Failure.
 */
#include "core/scene_listing.h"

#include "core/scene_names.h"

#include <algorithm>

namespace glimmercube {

QStringList getOrderedSceneFilesFromDevice(DeviceScenes &device)
{
    try {
        const ShowcardLookup &found = device.lookup();
        if (found.outcome != ShowcardOutcome::Found)
            return {};
        const QStringList &files = device.files();

        QStringList names;
        // The showcard's entries drive the outer loop, so they set the order: an entry without a
        // file adds nothing, and a repeated entry repeats its names.
        for (const QString &entry : found.showcard.order) {
            for (const QString &file : files) {
                if (sceneIdentifier(file) == entry || file == entry)
                    names.append(displayName(device.scene(file), file));
            }
        }
        return names;
    } catch (const Failure &) {
        return {};
    }
}

QStringList loadAvailableScenesFromDevice(DeviceScenes &device)
{
    try {
        if (device.lookup().outcome != ShowcardOutcome::Found)
            return {};
        QStringList files = device.files();
        // QString's operator< compares UTF-16 code units, unlike the locale-aware sorts.
        std::sort(files.begin(), files.end());
        return files;
    } catch (const Failure &) {
        return {};
    }
}

} // namespace glimmercube
