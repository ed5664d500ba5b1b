#pragma once

#include "core/content/device_scenes.h"

#include <QList>
#include <QStringList>

namespace glimmercube {

/// One row of the device's scene order: a scene file that an entry of the show card names.
struct OrderRow
{
    QString name; ///< the display name the order shows
    QString entry; ///< the show-card entry that lists the file
    QString file; ///< the scene file's name
    QString id; ///< the entry that names this file alone (SceneEntryIndex::entryNamingOnly)

    bool operator==(const OrderRow &other) const = default;
};

/// The rows of the device's scene order: for each show-card entry, every scene file it names (by
/// identifier or whole file name), in listing order. Empty when there is no show card, no scenes
/// directory, or the show card or directory cannot be read. Never fails.
QList<OrderRow> getOrderedSceneRowsFromDevice(DeviceScenes &device);

/// The display names of `getOrderedSceneRowsFromDevice`. Never fails.
QStringList getOrderedSceneFilesFromDevice(DeviceScenes &device);

/// The file names of the scenes directory, every extension, sorted by UTF-16 code units. Empty on
/// any failure. Never fails.
QStringList loadAvailableScenesFromDevice(DeviceScenes &device);

} // namespace glimmercube
