/*
 * Finds the words to show for a scene, answering with a name where there is none. Both lookups by
 * file name hand the parsed scene to textOr, which decides what counts as a text, while the lookup
 * by display name leaves the search to SceneSearch.
 */
#include "core/scenes/text_content.h"

#include "core/content/device_scenes.h"
#include "core/content/scene_names.h"
#include "core/scenes/packaged_scenes.h"
#include "core/scenes/scene_json.h"
#include "core/scenes/scene_search.h"

namespace glimmercube {
namespace {

// The scene's text when the element test passes and the text is a string; `fallback` for a
// pass with a null text and for everything else.
QString textOr(const Json *scene, const QString &fallback)
{
    if (!scene)
        return fallback;
    const ElementTest test = elementTest(*scene);
    return test.readingOutcome() == SceneTest::Passes && test.item == TextItem::String ? test.text
                                                                                       : fallback;
}

} // namespace

QString getTextContentFromFileName(const QString &fileName, const PackagedScenes &packaged) noexcept
{
    return textOr(packaged.scene(fileName), fileName);
}

QString getTextContentFromDevice(const QString &fileName, DeviceScenes &device) noexcept
{
    const QString withoutExtension = withoutJsonExtension(fileName);
    try {
        // hasShowcardFile() is asked first, so lookup() runs only when there is a card file. If
        // either throws, the name keeps its extension, unlike the plain absence of a card.
        if (!device.hasShowcardFile() || device.lookup().outcome == ShowcardOutcome::NoShowcard)
            return withoutExtension;
    } catch (...) {
        return fileName;
    }
    // Asked apart from reading the scene: an absent file loses its extension, whereas one that is
    // present but gives no scene falls back to the full name.
    if (!device.sceneFileExists(fileName))
        return withoutExtension;
    return textOr(device.scene(fileName), fileName);
}

QString getTextContentFromDisplayNameDevice(const QString &displayName,
                                            DeviceScenes &device) noexcept
{
    return SceneSearch::labelOf(displayName, device);
}

} // namespace glimmercube
