/*
 * Gathers what the rows of the scene order and of the available files show. Each entry point
 * builds one SceneSearch and passes it to a helper that fills one record per row. loadDeviceRows
 * covers both kinds of row: it first loads the two lists, then builds the search they share, and
 * fills rows just for the lists that loaded.
 */
#include "core/scenes/row_extras.h"

#include "core/content/device_scenes.h"
#include "core/content/scene_listing.h"
#include "core/content/scene_names.h"
#include "core/scenes/packaged_scenes.h"
#include "core/scenes/scene_edit.h"
#include "core/scenes/scene_search.h"
#include "core/scenes/text_content.h"
#include "core/support/failure.h"

#include <exception>

namespace glimmercube {
namespace {

std::vector<OrderRowExtras> orderRows(const QStringList &displayNames, const SceneSearch &search)
{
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

QHash<QString, OrderFileExtras> orderFiles(const QStringList &files, DeviceScenes &device,
                                           const SceneSearch &search)
{
    QHash<QString, OrderFileExtras> extras;
    extras.reserve(files.size());
    for (const QString &file : files) {
        const Json *scene = device.scene(file);
        OrderFileExtras row;
        // Set before the next line, which passes it as the order name: a file whose display name
        // is one of the user's own scenes is editable even without a text of its own.
        row.displayName = displayName(scene, file);
        row.editable = rowEditable(file, device, row.displayName);
        row.label = search.fileLabel(row.displayName, scene);
        // A file listed twice replaces its earlier entry, so the map has one entry per distinct
        // file.
        extras.insert(file, std::move(row));
    }
    return extras;
}

// The single operations here read one file by name, which the device and the packaged set each
// read once and keep for the rest of the scan; `search` answers the drag labels.
std::vector<AvailableRowExtras> availableRows(const QStringList &files, DeviceScenes &device,
                                              const PackagedScenes &packaged,
                                              const SceneSearch &search)
{
    std::vector<AvailableRowExtras> rows;
    rows.reserve(size_t(files.size()));
    for (const QString &file : files) {
        AvailableRowExtras row;
        row.file = file;
        row.sceneName = getSceneNameFromDevice(file, device);
        // No order name is passed, so the user's own scenes are not consulted and the file's
        // content alone decides.
        row.textAnimation = rowEditable(file, device);
        row.text = row.textAnimation ? getTextContentFromDevice(file, device) : row.sceneName;
        // This name comes from the packaged copy, so it can differ from sceneName, which is the
        // device's. The drag label below is looked up by it and needs it set first.
        row.dropName = getSceneNameFromBundledAsset(file, packaged);
        row.editText = editStart(file, device).text;
        row.dropLabel = search.label(row.dropName);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

std::vector<OrderRowExtras> orderRowExtras(const QStringList &displayNames, DeviceScenes &device,
                                           const PackagedScenes &packaged)
{
    return orderRows(displayNames, SceneSearch(&device, &packaged));
}

QHash<QString, OrderFileExtras> orderFileExtras(const QStringList &files, DeviceScenes &device,
                                                const PackagedScenes &packaged)
{
    return orderFiles(files, device, SceneSearch(&device, &packaged));
}

std::vector<AvailableRowExtras> availableRowExtras(const QStringList &files, DeviceScenes &device,
                                                   const PackagedScenes &packaged)
{
    return availableRows(files, device, packaged, SceneSearch(&device, nullptr));
}

DeviceRows loadDeviceRows(DeviceScenes &device, const PackagedScenes &packaged)
{
    DeviceRows rows;
    // The two loads are caught apart: a failure of one leaves its optional empty and its text in
    // the error field, and the other still counts.
    try {
        rows.available = loadAvailableScenesFromDevice(device);
    } catch (...) {
        rows.availableError = describeFailure(std::current_exception());
    }
    try {
        rows.ordered = readSceneOrder(device);
    } catch (...) {
        rows.orderedError = describeFailure(std::current_exception());
    }
    const SceneSearch search(&device, &packaged);
    if (rows.ordered) {
        try {
            // The device's whole listing is used, not just the files the order names. When it
            // fails, the map stays empty while the loaded order is kept.
            rows.orderFiles = orderFiles(device.files(), device, search);
        } catch (const Failure &) {
            // No listing, no rows to answer for.
        }
    }
    if (rows.available)
        rows.availableRows = availableRows(*rows.available, device, packaged, search);
    return rows;
}

} // namespace glimmercube
