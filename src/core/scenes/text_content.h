#pragma once

#include <QString>

namespace glimmercube {

class DeviceScenes;
class PackagedScenes;

/// The text of the packaged scene `fileName` (element test). Never fails: without a text
/// (no such file, no text element, a null or non-string text) it answers `fileName` unchanged.
QString getTextContentFromFileName(const QString &fileName,
                                   const PackagedScenes &packaged) noexcept;

/// The text of the device scene `fileName` (element test). Never fails: without a show card or
/// without the file it answers `fileName` less one trailing ".json"; in every other case
/// without a text it answers `fileName` unchanged.
QString getTextContentFromDevice(const QString &fileName, DeviceScenes &device) noexcept;

/// The text of the scene standing in the order as `displayName`: the user's own scene of that
/// name first, else the first device scene, in listing order, named exactly `displayName`
/// (unreadable files, non-string names and misshapen frames or texts are skipped). Never fails:
/// without a text it answers `displayName`.
QString getTextContentFromDisplayNameDevice(const QString &displayName,
                                            DeviceScenes &device) noexcept;

} // namespace glimmercube
