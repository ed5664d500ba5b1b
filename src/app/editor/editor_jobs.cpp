/*
 * Scans a device and turns what the core functions find into plain values for the editor's models.
 * The two scan functions build a DeviceScenes, convert the core's extras to the models' types and
 * then mark the damaged files among them; the others answer for a single file or scene. Nothing is
 * kept between calls, so a rebuilt show card's lookup has to be passed to each scan that should
 * use it.
 */
#include "app/editor/editor_jobs.h"

#include "core/content/device_scenes.h"
#include "core/content/showcard_damage.h"
#include "core/scenes/my_scenes.h"
#include "core/scenes/packaged_scenes.h"
#include "core/scenes/row_extras.h"
#include "core/scenes/scene_damage.h"
#include "core/support/error_handler.h"
#include "core/support/failure.h"

#include <algorithm>
#include <exception>

namespace glimmercube::editorjobs {

namespace {

// Leaves the damage text unset; markDamaged adds it once the rows exist.
QHash<QString, OrderRowsModel::Extras>
modelOrderExtras(const QHash<QString, OrderFileExtras> &files)
{
    QHash<QString, OrderRowsModel::Extras> extras;
    extras.reserve(files.size());
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        extras.insert(it.key(), {it->displayName, it->editable, it->label, {}});
    return extras;
}

QHash<QString, AvailableRowsModel::Extras>
modelAvailableExtras(const std::vector<AvailableRowExtras> &available)
{
    QHash<QString, AvailableRowsModel::Extras> extras;
    for (const AvailableRowExtras &row : available) {
        AvailableRowsModel::Extras card;
        card.sceneName = row.sceneName;
        card.textAnimation = row.textAnimation;
        card.text = row.text;
        // The pill names what the drop puts into the order: the packaged scene, labelled as an
        // order row would label it, which need not be what the device's own card shows.
        card.previewText = row.dropLabel;
        // The scene file is the key, so a later row for the same file would replace an earlier
        // one.
        extras.insert(row.file, card);
    }
    return extras;
}

// Marks the rows of the ".json" files that hold no scene with why.
template<typename Extras>
void markDamaged(QHash<QString, Extras> &extras, const QMap<QString, QString> &damaged)
{
    for (auto it = damaged.cbegin(); it != damaged.cend(); ++it) {
        // Looked up with find, not operator[], so that a damaged file without a row here gains no
        // entry.
        const auto found = extras.find(it.key());
        if (found != extras.end())
            found->damage = ErrorHandler::asSentence(it.value());
    }
}

} // namespace

Listings loadListings(const QString &devicePath, const PackagedScenes &packaged,
                      const std::optional<ShowcardLookup> &rebuilt)
{
    // One DeviceScenes serves the rows, the damage and the files below, so all of them start from
    // the same lookup.
    DeviceScenes device = rebuilt ? DeviceScenes(devicePath, *rebuilt) : DeviceScenes(devicePath);
    DeviceRows rows = loadDeviceRows(device, packaged);
    Listings listings;
    listings.extras.order = modelOrderExtras(rows.orderFiles);
    listings.extras.available = modelAvailableExtras(rows.availableRows);
    listings.available = std::move(rows.available);
    listings.availableError = std::move(rows.availableError);
    // Without an order the show card's bytes stay unset too, which leads to the diagnosis further
    // down.
    if (rows.ordered) {
        listings.ordered = std::move(rows.ordered->order);
        listings.showcard = std::move(rows.ordered->showcard);
    }
    listings.orderedError = std::move(rows.orderedError);
    const QMap<QString, QString> damaged = damagedSceneFiles(device);
    // Has to follow the filling of both tables, since marking changes only entries that are
    // already there.
    markDamaged(listings.extras.order, damaged);
    markDamaged(listings.extras.available, damaged);
    // With a rebuilt lookup the listing may succeed although the device still holds the damaged
    // show card, so the device is diagnosed then as well. Damaged gives a text and true,
    // Unreadable a text and false; any other health leaves both fields at their defaults.
    if (rebuilt || !listings.showcard) {
        const ShowcardDiagnosis diagnosis = diagnoseShowcard(devicePath);
        if (diagnosis.health == ShowcardHealth::Damaged
            || diagnosis.health == ShowcardHealth::Unreadable) {
            listings.showcardDamage = ErrorHandler::asSentence(diagnosis.reason);
            listings.showcardRebuildable = diagnosis.health == ShowcardHealth::Damaged;
        }
    }
    try {
        const ShowcardLookup &found = device.lookup();
        if (found.outcome == ShowcardOutcome::Found) {
            // Set before the files are listed, so it is kept even if files() then throws.
            listings.scenesDirectory = found.scenesDirectory;
            listings.files = device.files();
        }
    } catch (const Failure &) {
        // Neither a scenes directory to watch nor files to name.
    }
    return listings;
}

QHash<QString, OrderRowsModel::Extras> scanOrderExtras(const QString &devicePath,
                                                       const QStringList &files,
                                                       const PackagedScenes &packaged,
                                                       const std::optional<ShowcardLookup> &rebuilt)
{
    DeviceScenes device = rebuilt ? DeviceScenes(devicePath, *rebuilt) : DeviceScenes(devicePath);
    // Converts and marks just as loadListings does, so extras merged in later match those of a
    // full load.
    QHash<QString, OrderRowsModel::Extras> extras =
        modelOrderExtras(orderFileExtras(files, device, packaged));
    markDamaged(extras, damagedSceneFiles(device));
    return extras;
}

OrderEntry dropEntry(const QString &devicePath, const QString &fileName)
{
    DeviceScenes device(devicePath);
    QStringList files;
    try {
        // A show card that is not found and a Failure both leave the list empty; droppedEntry gets
        // the file name in either case.
        if (device.lookup().outcome == ShowcardOutcome::Found)
            files = device.files();
    } catch (const Failure &) {
        // The entry then names no file: the row says so, and the save writes it all the same.
    }
    return droppedEntry(fileName, files);
}

EditStart editStart(const QString &devicePath, const QString &file, const QString &orderName)
{
    DeviceScenes device(devicePath);
    // The qualified name picks the core function, not this one of the same name.
    return glimmercube::editStart(file, device, orderName);
}

std::optional<QString> editMyScene(const QString &scene)
{
    try {
        // Runs inside the try so that a failing getScenes() and the refusal thrown below both
        // reach the caller as text.
        const QList<MyScene> scenes = MyScenesService::getScenes();
        const auto found = std::find_if(scenes.cbegin(), scenes.cend(),
                                        [&](const MyScene &mine) { return mine.name == scene; });
        if (found == scenes.cend())
            return std::nullopt;
        // The service keeps its scenes itself and offers no way to change them.
        throw Failure::raised(QStringLiteral("My Scenes cannot be changed from this device"));
    } catch (...) {
        return describeFailure(std::current_exception());
    }
}

} // namespace glimmercube::editorjobs
