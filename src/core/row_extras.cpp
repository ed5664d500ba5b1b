/*
 * Computes the extra data for two kinds of list rows, one result per input in input order, so
 * callers can pair them by index. Order rows are answered by a SceneSearch over the device and the
 * packaged set. Available rows combine lookups by file name in both sources, and use a search
 * given the device alone for the drop label.
 */
#include "core/row_extras.h"

#include "core/device_scenes.h"
#include "core/packaged_scenes.h"
#include "core/scene_search.h"
#include "core/text_animation.h"
#include "core/text_content.h"

namespace glimmercube {

std::vector<OrderRowExtras> orderRowExtras(const QStringList &displayNames, DeviceScenes &device,
                                           const PackagedScenes &packaged)
{
    const SceneSearch search(&device, &packaged);

    std::vector<OrderRowExtras> rows;
    rows.reserve(size_t(displayNames.size()));
    for (const QString &name : displayNames) {
        OrderRowExtras row;
        row.editable = search.editable(name);
        row.label = search.label(name);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<AvailableRowExtras> availableRowExtras(const QStringList &files, DeviceScenes &device,
                                                   const PackagedScenes &packaged)
{
    // The other single operations here read one file by name, which the device and the packaged
    // set each read once and keep for the rest of the scan.
    const SceneSearch search(&device, nullptr);

    std::vector<AvailableRowExtras> rows;
    rows.reserve(size_t(files.size()));
    for (const QString &file : files) {
        AvailableRowExtras row;
        row.file = file;
        row.sceneName = getSceneNameFromDevice(file, device);
        row.textAnimation = isTextAnimation(file, packaged);
        // Needs textAnimation and sceneName set first: a text animation shows its text content
        // from the device, any other file repeats the scene name.
        row.text = row.textAnimation ? getTextContentFromDevice(file, device) : row.sceneName;
        row.dropName = getSceneNameFromBundledAsset(file, packaged);
        row.editText = getTextContentFromFileName(file, packaged);
        // Looked up by the packaged name just stored in dropName, not by the device's sceneName.
        row.dropLabel = search.label(row.dropName);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace glimmercube
