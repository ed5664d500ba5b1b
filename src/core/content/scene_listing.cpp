#include "core/content/scene_listing.h"

#include "core/content/scene_entries.h"
#include "core/content/scene_names.h"

#include <algorithm>

namespace glimmercube {

QList<OrderRow> getOrderedSceneRowsFromDevice(DeviceScenes &device)
{
    try {
        const ShowcardLookup &found = device.lookup();
        if (found.outcome != ShowcardOutcome::Found)
            return {};
        const QStringList &files = device.files();

        // Indexing the files once keeps a long order from comparing every entry with every file.
        const SceneEntryIndex index(files);
        QList<OrderRow> rows;
        rows.reserve(found.showcard.order.size());
        for (const QString &entry : found.showcard.order) {
            for (const qsizetype i : index.filesNamedBy(entry)) {
                const QString &file = files.at(i);
                rows.append(
                    {displayName(device.scene(file), file), entry, file, index.entryNamingOnly(i)});
            }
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
        QStringList files = device.files();
        // QString's operator< compares UTF-16 code units, unlike the locale-aware sorts.
        std::sort(files.begin(), files.end());
        return files;
    } catch (const Failure &) {
        return {};
    }
}

} // namespace glimmercube
