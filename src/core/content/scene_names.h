#pragma once

#include "core/files/json_file.h"

#include <QString>

#include <optional>

namespace glimmercube {

/// A scene file's name up to its first "." (the whole name when it has none). Never fails.
QString sceneIdentifier(const QString &fileName);

/// `fileName` without one trailing ".json"; other names unchanged. Never fails.
QString withoutJsonExtension(const QString &fileName);

/// The "name" member of a scene object when it is a string, as stored; nothing otherwise
/// (no object, no "name", or a "name" of another type). Never fails.
std::optional<QString> storedSceneName(const Json *scene);

/// The name a device scene stands under in the scene order: "name" as stored when it is a
/// string, else the file's identifier. `scene` is nullptr for an unreadable file. Never fails.
QString displayName(const Json *scene, const QString &fileName);

/// The scene name shown to people: "name" trimmed of Unicode white space when something is left,
/// else `fallback`. `scene` is nullptr for an unreadable file. Never fails.
QString sceneName(const Json *scene, const QString &fallback);

} // namespace glimmercube
