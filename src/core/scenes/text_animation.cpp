#include "core/scenes/text_animation.h"

#include "core/content/device_scenes.h"
#include "core/scenes/packaged_scenes.h"
#include "core/scenes/scene_json.h"
#include "core/scenes/scene_search.h"

namespace glimmercube {

// The searches below are single questions put to the one index the order rows use, so a
// row and a single question can never answer differently.

bool isTextAnimation(const QString &fileName, const PackagedScenes &packaged) noexcept
{
    const Json *scene = packaged.scene(fileName);
    return scene && strictTest(*scene) == SceneTest::Passes;
}

bool isTextAnimationByDisplayName(const QString &displayName,
                                  const PackagedScenes &packaged) noexcept
{
    return SceneSearch(nullptr, &packaged).packagedNameIsTextAnimation(displayName);
}

bool isTextAnimationByTextContent(const QString &text, const PackagedScenes &packaged) noexcept
{
    return SceneSearch(nullptr, &packaged).packagedHasText(text);
}

bool isTextAnimationByTextContentFromDevice(const QString &text, DeviceScenes &device) noexcept
{
    return SceneSearch(&device, nullptr).deviceHasText(text);
}

bool isTextAnimationBySceneNameFromDevice(const QString &displayName, DeviceScenes &device) noexcept
{
    return SceneSearch(&device, nullptr).deviceNameIsTextAnimation(displayName);
}

bool isEditableSceneWithDevice(const QString &displayName, DeviceScenes &device,
                               const PackagedScenes &packaged) noexcept
{
    return SceneSearch(&device, &packaged).editable(displayName);
}

} // namespace glimmercube
