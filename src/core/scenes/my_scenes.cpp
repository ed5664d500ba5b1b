/*
 * Looks up display names in the list from getScenes; as that list is empty, isMyScene answers
 * false and myScenesTextContent hands back its argument.
 */
#include "core/scenes/my_scenes.h"

#include <algorithm>

namespace glimmercube {

QList<MyScene> MyScenesService::getScenes()
{
    return {};
}

bool isMyScene(const QString &displayName) noexcept
{
    try {
        const QList<MyScene> scenes = MyScenesService::getScenes();
        return std::any_of(scenes.cbegin(), scenes.cend(),
                           [&](const MyScene &scene) { return scene.name == displayName; });
    } catch (...) {
        return false;
    }
}

QString myScenesTextContent(const QString &displayName) noexcept
{
    // An exception ends in the same fallback as a name without a match: the display name itself.
    try {
        const QList<MyScene> scenes = MyScenesService::getScenes();
        for (const MyScene &scene : scenes) {
            if (scene.name == displayName)
                return scene.textContent;
        }
    } catch (...) {
    }
    return displayName;
}

} // namespace glimmercube
