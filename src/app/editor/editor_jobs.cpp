#include "app/editor/editor_jobs.h"

#include "core/content/device_scenes.h"
#include "core/content/scene_listing.h"
#include "core/content/showcard_order.h"
#include "core/scenes/my_scenes.h"
#include "core/scenes/packaged_scenes.h"
#include "core/scenes/row_extras.h"
#include "core/scenes/scene_rewrite.h"
#include "core/scenes/text_content.h"
#include "core/support/failure.h"

#include <algorithm>
#include <exception>

namespace glimmercube::editorjobs {

namespace {

// The rows' extras in the form the models keep them: order rows by display name, cards by file.
RowExtras modelExtras(const QStringList &displayNames, const std::vector<OrderRowExtras> &order,
                      const std::vector<AvailableRowExtras> &available)
{
    RowExtras extras;
    for (qsizetype i = 0; i < displayNames.size() && i < qsizetype(order.size()); ++i)
        extras.order.insert(displayNames.at(i), {order[i].editable, order[i].label});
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
    return extras;
}

} // namespace

Listings loadListings(const QString &devicePath, const PackagedScenes &packaged)
{
    DeviceScenes device(devicePath);
    DeviceRows rows = loadDeviceRows(device, packaged);
    Listings listings;
    listings.extras =
        modelExtras(rows.ordered.value_or(QStringList()), rows.orderRows, rows.availableRows);
    listings.available = std::move(rows.available);
    listings.availableError = std::move(rows.availableError);
    listings.ordered = std::move(rows.ordered);
    listings.orderedError = std::move(rows.orderedError);
    return listings;
}

RowExtras scanExtras(const QString &devicePath, const QStringList &displayNames,
                     const QStringList &files, const PackagedScenes &packaged)
{
    DeviceScenes device(devicePath);
    return modelExtras(displayNames, orderRowExtras(displayNames, device, packaged),
                       availableRowExtras(files, device, packaged));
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
    const bool written = updateTextAnimationFile(scene, EditResult{name, text}, devicePath);
    answer.outcome = written ? EditOutcome::Written : EditOutcome::NotWritten;
    return answer;
}

} // namespace glimmercube::editorjobs
