/*
 * Finds the ".json" files of a scenes directory that yield no scene and puts the reason in words.
 * The device's scan decides first: only a file it returns no scene for is read again here, to turn
 * that bare miss into a reason.
 */
#include "core/scenes/scene_damage.h"

#include "core/content/device_scenes.h"
#include "core/files/json_damage.h"
#include "core/support/failure.h"

#include <QFileInfo>

namespace glimmercube {

std::optional<QString> sceneFileDamage(const QString &path)
{
    QByteArray bytes;
    try {
        bytes = json::readBytes(path);
    } catch (...) {
        // A file that went away since it was listed is no damaged file.
        if (!QFileInfo::exists(path))
            return std::nullopt;
        return describeFailure(std::current_exception());
    }
    if (const std::optional<json::TextDamage> damage =
            json::describeObjectDamage(bytes, json::parsePartially(bytes)))
        return damage->reason;
    return std::nullopt;
}

QMap<QString, QString> damagedSceneFiles(DeviceScenes &device)
{
    QMap<QString, QString> damaged;
    // A Failure thrown partway ends the loop but keeps the entries already inserted.
    try {
        for (const QString &file : device.files()) {
            if (!file.endsWith(QLatin1String(".json")) || device.scene(file))
                continue;
            if (const std::optional<QString> reason = sceneFileDamage(device.scenePath(file)))
                damaged.insert(file, *reason);
        }
    } catch (const Failure &) {
    }
    return damaged;
}

} // namespace glimmercube
