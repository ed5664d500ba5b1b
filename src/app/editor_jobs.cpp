/*
 * Does the editor's device and packaged-scene work as plain functions that return values, so the
 * scene order editor can run them on a worker and apply the answers on its own thread.
 * loadListings reads both lists and then the row extras through one DeviceScenes, while the
 * scanExtras that takes a path serves names that come in later. Failures come back as text, as
 * fallback names or as an outcome. Nothing here keeps state between calls.
 */
#include "app/editor_jobs.h"

#include "core/device_scenes.h"
#include "core/failure.h"
#include "core/my_scenes.h"
#include "core/packaged_scenes.h"
#include "core/row_extras.h"
#include "core/scene_listing.h"
#include "core/scene_rewrite.h"
#include "core/showcard_order.h"
#include "core/text_content.h"

#include <algorithm>
#include <exception>

namespace glimmercube::editorjobs {

Listings loadListings(const QString &devicePath, const PackagedScenes &packaged)
{
    Listings listings;
    DeviceScenes device(devicePath);
    // Each listing has its own try, so one that fails leaves its optional empty and sets its error
    // text while the other can still be shown.
    try {
        listings.available = loadAvailableScenesFromDevice(device);
    } catch (...) {
        listings.availableError = describeFailure(std::current_exception());
    }
    try {
        listings.ordered = getOrderedSceneFilesFromDevice(device);
    } catch (...) {
        listings.orderedError = describeFailure(std::current_exception());
    }
    listings.extras = scanExtras(device, listings.ordered.value_or(QStringList()),
                                 listings.available.value_or(QStringList()), packaged);
    return listings;
}

RowExtras scanExtras(const QString &devicePath, const QStringList &displayNames,
                     const QStringList &files, const PackagedScenes &packaged)
{
    DeviceScenes device(devicePath);
    return scanExtras(device, displayNames, files, packaged);
}

RowExtras scanExtras(DeviceScenes &device, const QStringList &displayNames,
                     const QStringList &files, const PackagedScenes &packaged)
{
    RowExtras extras;
    try {
        const std::vector<OrderRowExtras> order = orderRowExtras(displayNames, device, packaged);
        // Extras are paired with names by position, up to the shorter list. They are stored by
        // name, so for a, b, a the map ends with two entries and the third row's extras stand for
        // both a rows.
        for (qsizetype i = 0; i < displayNames.size() && i < qsizetype(order.size()); ++i)
            extras.order.insert(displayNames.at(i), {order[i].editable, order[i].label});
        const std::vector<AvailableRowExtras> available =
            availableRowExtras(files, device, packaged);
        for (const AvailableRowExtras &row : available) {
            AvailableRowsModel::Extras card;
            card.sceneName = row.sceneName;
            card.textAnimation = row.textAnimation;
            card.text = row.text;
            card.dropName = row.dropName;
            // The pill shows the dropped entry as an order row would label it.
            card.previewText = row.dropLabel;
            extras.available.insert(row.file, card);
        }
    } catch (const std::exception &) {
        // Rows keep their fallbacks: a failed lookup is never shown as an error.
    }
    return extras;
}

QString dropName(const QString &fileName, const PackagedScenes &packaged)
{
    try {
        return getSceneNameFromBundledAsset(fileName, packaged);
    } catch (const std::exception &) {
        return fileName;
    }
}

std::optional<QString> saveOrder(const QString &devicePath, const QStringList &order)
{
    try {
        updateShowcardOrder(devicePath, order);
        return std::nullopt;
    } catch (...) {
        return describeFailure(std::current_exception());
    }
}

EditStart editStart(const QString &devicePath, const QString &scene, bool fromOrder,
                    const PackagedScenes &packaged)
{
    EditStart start;
    try {
        // The name is set before the text is read, because the fallback depends on how far this
        // got. If the name lookup throws, name and text both become scene; if only the text lookup
        // throws, the name found stays and is also offered as the text.
        start.name = getSceneNameFromBundledAsset(scene, packaged);
        if (fromOrder) {
            DeviceScenes device(devicePath);
            start.text = getTextContentFromDisplayNameDevice(scene, device);
        } else {
            start.text = getTextContentFromFileName(scene, packaged);
        }
    } catch (const std::exception &) {
        if (start.name.isEmpty())
            start.name = scene;
        if (start.text.isEmpty())
            start.text = start.name;
    }
    return start;
}

EditAnswer applyEdit(const QString &devicePath, const QString &scene, const QString &name,
                     const QString &text, bool fromOrder)
{
    EditAnswer answer;
    if (fromOrder && isMyScene(scene)) {
        try {
            const QList<MyScene> scenes = MyScenesService::getScenes();
            const auto found =
                std::find_if(scenes.cbegin(), scenes.cend(),
                             [&](const MyScene &mine) { return mine.name == scene; });
            // Finding the scene still ends in a failure: the throw is caught in this function, so
            // its text reaches the editor as MySceneFailed. A name missing from the list leaves
            // early as MySceneMissing, which the editor passes over without a message.
            if (found == scenes.cend()) {
                answer.outcome = EditOutcome::MySceneMissing;
                return answer;
            }
            // The service keeps its scenes itself and offers no way to change them.
            throw Failure::raised(QStringLiteral("My Scenes cannot be changed from this device"));
        } catch (...) {
            answer.outcome = EditOutcome::MySceneFailed;
            answer.failure = describeFailure(std::current_exception());
        }
        return answer;
    }
    // name may be empty here: the editor sends that for an order row whose name was kept, meaning
    // no new name.
    const bool written = updateTextAnimationFile(scene, EditResult{name, text}, devicePath);
    answer.outcome = written ? EditOutcome::Written : EditOutcome::NotWritten;
    return answer;
}

} // namespace glimmercube::editorjobs
