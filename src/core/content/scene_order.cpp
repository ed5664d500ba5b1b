/*
 * Links the entries of a show card's "order" with the scene files they name, flattens them into
 * rows, and writes them back. An entry's JSON value is what gets saved; its file list is derived
 * from a directory listing and can be renewed by `relinkOrder` without touching the value. Loading
 * hands out the show card's raw bytes beside the order, and saving takes them back to notice a
 * change in between. Loading turns a Failure into an empty order, while saving passes it on.
 */
#include "core/content/scene_order.h"

#include "core/content/device_scenes.h"
#include "core/content/scene_entries.h"
#include "core/content/scene_names.h"
#include "core/content/showcard.h"
#include "core/support/failure.h"

namespace glimmercube {
namespace {

// `positions` must come from an index built over this same `files` list, as `at` requires
// positions in range.
QStringList filesOf(const QList<qsizetype> &positions, const QStringList &files)
{
    QStringList named;
    named.reserve(positions.size());
    for (const qsizetype position : positions)
        named.append(files.at(position));
    return named;
}

} // namespace

// The number 7 and the string "7" both give the text 7, so they link to the same files, yet each
// is written back in its own type.
QString OrderEntry::text() const
{
    if (value.is_string())
        return json::textOf(value.get_ref<const std::string &>());
    return json::compactForm(value);
}

QList<OrderRowRef> orderRows(const SceneOrder &order)
{
    QList<OrderRowRef> rows;
    rows.reserve(order.size());
    // Entries naming [a, b], nothing and [c] give the rows (0, a), (0, b), (1, empty), (2, c), so
    // a row's position is not its entry's position.
    for (qsizetype entry = 0; entry < order.size(); ++entry) {
        const QStringList &files = order.at(entry).files;
        if (files.isEmpty())
            rows.append({int(entry), QString()});
        for (const QString &file : files)
            rows.append({int(entry), file});
    }
    return rows;
}

SceneOrder sceneOrderOf(const Json &entries, const QStringList &files)
{
    // One index keeps a long order from comparing every entry with every file.
    const SceneEntryIndex index(files);
    SceneOrder order;
    if (!entries.is_array())
        return order;
    order.reserve(qsizetype(entries.size()));
    for (const Json &value : entries) {
        OrderEntry entry{value, {}};
        entry.files = filesOf(index.filesNamedBy(entry.text()), files);
        order.append(std::move(entry));
    }
    return order;
}

bool relinkOrder(SceneOrder &order, const QStringList &files)
{
    const SceneEntryIndex index(files);
    bool changed = false;
    for (OrderEntry &entry : order) {
        QStringList named = filesOf(index.filesNamedBy(entry.text()), files);
        // The lists are compared in order, so the same files listed in another sequence count as a
        // change too.
        if (named != entry.files) {
            entry.files = std::move(named);
            changed = true;
        }
    }
    return changed;
}

OrderEntry droppedEntry(const QString &fileName, const QStringList &files)
{
    const QString identifier = sceneIdentifier(fileName);
    return {Json(identifier.toStdString()),
            filesOf(SceneEntryIndex(files).filesNamedBy(identifier), files)};
}

LoadedOrder readSceneOrder(DeviceScenes &device)
{
    LoadedOrder loaded;
    try {
        const ShowcardLookup &found = device.lookup();
        if (found.outcome == ShowcardOutcome::NoShowcard)
            return loaded;
        // Kept before the outcome is narrowed down: without a scenes directory, or when listing it
        // fails, the order is empty but the bytes are still handed out.
        loaded.showcard = found.bytes;
        if (found.outcome == ShowcardOutcome::Found)
            loaded.order = sceneOrderOf(found.entries, device.files());
    } catch (const Failure &) {
        loaded.order.clear();
    }
    return loaded;
}

QString fullDeviceAdvice()
{
    return QStringLiteral("Remove a scene the order does not use first");
}

OrderSave saveSceneOrder(DeviceScenes &device, const SceneOrder &order,
                         const std::optional<QByteArray> &loaded)
{
    OrderSave save;
    const ShowcardLookup *found = nullptr;
    try {
        found = &device.lookup();
    } catch (const Failure &) {
        // The loaded bytes parsed, so a show card that now reads but no longer parses has
        // changed; one that cannot be read at all fails the save.
        if (loaded && showcardFileExists(device.devicePath())) {
            QByteArray bytes = json::readBytes(showcardPath(device.devicePath()));
            if (bytes != *loaded) {
                save.changedOnDevice = true;
                save.found = std::move(bytes);
                return save;
            }
        }
        // Reached with no loaded bytes, no show card file, or unchanged bytes; the lookup's own
        // failure then stands.
        throw;
    }
    if (found->outcome == ShowcardOutcome::NoShowcard)
        throw Failure::raised(QStringLiteral("showcard.json not found"));
    // Tested before the scenes directory, so a changed show card is answered as changed even when
    // its directory is missing. Without `loaded` nothing is compared and the order goes over
    // whatever show card was found.
    if (loaded && found->bytes != *loaded) {
        save.changedOnDevice = true;
        save.found = found->bytes;
        return save;
    }
    if (found->outcome == ShowcardOutcome::NoScenesDirectory)
        throw Failure::raised(QStringLiteral("Scenes directory not found"));

    // Built from the values, not from `text()`, which would turn the number 7 into a string.
    Json entries = Json::array();
    for (const OrderEntry &entry : order)
        entries.push_back(entry.value);
    try {
        save.written = writeShowcardObject(device.devicePath(), found->showcard.toJson(entries));
    } catch (const Failure &failure) {
        // The old show card stays until the new one is whole beside it, so a full device takes
        // no new order; removing a scene the order does not use needs no write of it.
        if (!json::isNoSpaceFailure(failure.description()))
            throw;
        throw Failure::fromSystem(failure.description() + QStringLiteral(". ")
                                  + fullDeviceAdvice());
    }
    return save;
}

} // namespace glimmercube
