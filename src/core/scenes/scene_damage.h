#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace glimmercube {

class DeviceScenes;

/// Why the scene file at `path` cannot be used as a scene, in words for people: its text holds no
/// JSON ("it is cut short at line 3, column 9"), its top level is no object, or the file cannot be
/// read (the read's failure). Nothing when it holds a JSON object, and nothing for a file that is
/// not there. Never fails.
std::optional<QString> sceneFileDamage(const QString &path);

/// The files of the device's scenes directory whose names end in ".json" and that cannot be used
/// as scenes, each with its `sceneFileDamage`. Files the device's scan read as objects are not
/// read again. Empty when the device has no readable show card or scenes directory. Never fails.
QMap<QString, QString> damagedSceneFiles(DeviceScenes &device);

} // namespace glimmercube
