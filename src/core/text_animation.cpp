/*
 * Decides whether a name or a text belongs to a text animation, and from that whether an entry of
 * the order may be edited. The packaged searches walk the manifest's files, and the device
 * searches walk the list that deviceSceneFiles provides. Scenes that cannot be had come back as
 * null and are passed over. Searches by name stop at the first scene that decides, whereas
 * searches by text go on until one passes.
 */
#include "core/text_animation.h"

#include "core/device_scenes.h"
#include "core/my_scenes.h"
#include "core/packaged_scenes.h"
#include "core/scene_json.h"

namespace glimmercube {
namespace {

// The device's scene files in listing order, or nothing when there is no show card, no scenes
// directory, or the show card or the listing cannot be read.
const QStringList *deviceSceneFiles(DeviceScenes &device) noexcept
{
    // The callers are noexcept, so an exception that left this function would end the process. The
    // pointer refers to the list held by the device object and must not outlive it.
    try {
        if (device.lookup().outcome != ShowcardOutcome::Found)
            return nullptr;
        return &device.files();
    } catch (...) {
        return nullptr;
    }
}

} // namespace

bool isTextAnimation(const QString &fileName, const PackagedScenes &packaged) noexcept
{
    const Json *scene = packaged.scene(fileName);
    return scene && strictTest(*scene) == SceneTest::Passes;
}

bool isTextAnimationByDisplayName(const QString &displayName, const PackagedScenes &packaged) noexcept
{
    for (const QString &fileName : packaged.fileNames()) {
        const Json *scene = packaged.scene(fileName);
        // The first scene of this name settles the answer even when it fails the strict test; a
        // later one with the same name is not tried.
        if (scene && nameMember(*scene).equals(displayName))
            return isTextAnimation(fileName, packaged);
    }
    return false;
}

bool isTextAnimationByTextContent(const QString &text, const PackagedScenes &packaged) noexcept
{
    for (const QString &fileName : packaged.fileNames()) {
        const Json *scene = packaged.scene(fileName);
        if (scene && elementTest(*scene).hasText(text))
            return true;
    }
    return false;
}

bool isTextAnimationByTextContentFromDevice(const QString &text, DeviceScenes &device) noexcept
{
    const QStringList *files = deviceSceneFiles(device);
    if (!files)
        return false;
    for (const QString &fileName : *files) {
        const Json *scene = device.scene(fileName);
        if (scene && elementTest(*scene).hasText(text))
            return true;
    }
    return false;
}

bool isTextAnimationBySceneNameFromDevice(const QString &displayName, DeviceScenes &device) noexcept
{
    const QStringList *files = deviceSceneFiles(device);
    if (!files)
        return false;
    for (const QString &fileName : *files) {
        const Json *scene = device.scene(fileName);
        if (!scene || !nameMember(*scene).equals(displayName))
            continue;
        const ElementTest test = elementTest(*scene);
        // A shape error decides nothing, so the search moves on to the next file of that name. A
        // plain failure does decide, and answers false.
        if (test.outcome != SceneTest::ShapeError)
            return test.passes();
    }
    return false;
}

bool isEditableSceneWithDevice(const QString &displayName, DeviceScenes &device,
                               const PackagedScenes &packaged) noexcept
{
    // The name is also tried as a text. The packaged searches come first, so a hit there spares
    // the device from being read.
    return isTextAnimationByDisplayName(displayName, packaged)
        || isTextAnimationByTextContent(displayName, packaged)
        || isTextAnimationByTextContentFromDevice(displayName, device)
        || isTextAnimationBySceneNameFromDevice(displayName, device)
        || isMyScene(displayName);
}

} // namespace glimmercube
