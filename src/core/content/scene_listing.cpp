/*
 * Builds the lists of scenes shown for a device. The ordered rows start from the show card's
 * entries, take their files from the listing and their names from the parsed scene files; the
 * available scenes come from the listing alone. Failures end in an empty list.
 */
#include "core/content/scene_listing.h"

#include "core/content/scene_entries.h"
#include "core/content/scene_names.h"
#include "core/content/scene_order.h"

#include <QHash>

#include <algorithm>

namespace glimmercube {

QList<OrderRow> getOrderedSceneRowsFromDevice(DeviceScenes &device)
{
    // The rows come from the order model the editor reads, less the entries that name no file.
    const SceneOrder order = readSceneOrder(device).order;
    if (order.isEmpty())
        return {};
    try {
        const QStringList &files = device.files();
        const SceneEntryIndex index(files);
        QHash<QString, qsizetype> positions;
        // Turns file names back into listing positions, the form `entryNamingOnly` takes.
        for (qsizetype i = 0; i < files.size(); ++i)
            positions.insert(files.at(i), i);
        QList<OrderRow> rows;
        rows.reserve(order.size());
        for (const OrderEntry &entry : order) {
            const QString text = entry.text();
            // An entry without files adds no row, and a file named by two entries gets a row under
            // each, though `device` parses it once.
            for (const QString &file : entry.files)
                rows.append({displayName(device.scene(file), file), text, file,
                             index.entryNamingOnly(positions.value(file))});
        }
        return rows;
    } catch (const Failure &) {
        return {};
    }
}

QStringList getOrderedSceneFilesFromDevice(DeviceScenes &device)
{
    QStringList names;
    for (const OrderRow &row : getOrderedSceneRowsFromDevice(device))
        names.append(row.name);
    return names;
}

QStringList loadAvailableScenesFromDevice(DeviceScenes &device)
{
    try {
        if (device.lookup().outcome != ShowcardOutcome::Found)
            return {};
        // A copy, so that sorting leaves the listing order cached in `device` alone.
        QStringList files = device.files();
        // QString's operator< compares UTF-16 code units, unlike the locale-aware sorts.
        std::sort(files.begin(), files.end());
        return files;
    } catch (const Failure &) {
        return {};
    }
}

} // namespace glimmercube
