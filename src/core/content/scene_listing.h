#pragma once

#include "core/content/device_scenes.h"

#include <QStringList>

namespace glimmercube {

/// The display names of the device's scene order: for each show-card entry, every scene file it
/// names (by identifier or whole file name), in listing order. Empty when there is no show card,
/// no scenes directory, or the show card or directory cannot be read. Never fails.
QStringList getOrderedSceneFilesFromDevice(DeviceScenes &device);

/// The file names of the scenes directory, every extension, sorted by UTF-16 code units. Empty on
/// any failure. Never fails.
QStringList loadAvailableScenesFromDevice(DeviceScenes &device);

} // namespace glimmercube
