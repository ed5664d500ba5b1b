/*
 * Derives the names of a scene from its file name and its parsed object, with the file name
 * standing in when no usable "name" is stored.
 */
#include "core/content/scene_names.h"

namespace glimmercube {

QString sceneIdentifier(const QString &fileName)
{
    // The first dot counts: "a.b.json" gives "a", and ".json" gives an empty identifier.
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

QString withoutJsonExtension(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".json")) ? fileName.chopped(5) : fileName;
}

std::optional<QString> storedSceneName(const Json *scene)
{
    if (!scene || !scene->is_object())
        return std::nullopt;
    const auto name = scene->find("name");
    if (name == scene->end() || !name->is_string())
        return std::nullopt;
    return json::textOf(name->get_ref<const std::string &>());
}

QString displayName(const Json *scene, const QString &fileName)
{
    // A stored name is taken even when empty or blank, unlike in `sceneName`.
    return storedSceneName(scene).value_or(sceneIdentifier(fileName));
}

QString sceneName(const Json *scene, const QString &fallback)
{
    const std::optional<QString> stored = storedSceneName(scene);
    if (!stored)
        return fallback;
    const QString trimmed = stored->trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

} // namespace glimmercube
