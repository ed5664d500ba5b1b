/*
 * Works out which scene files the names or entries of a new order stand for, and writes such an
 * order to the show card. Both resolvers take the device's file list from sceneFilesForNewOrder,
 * turn each request into positions in that list, and let requested() build the answer from them.
 * Resolving writes nothing; writeShowcardOrder is a separate step that takes the final entries.
 */
#include "core/content/showcard_order.h"

#include "core/content/device_scenes.h"
#include "core/content/scene_entries.h"
#include "core/content/scene_names.h"
#include "core/content/scene_order.h"
#include "core/content/showcard.h"
#include "core/support/failure.h"

#include <QHash>

#include <algorithm>

namespace glimmercube {

const QStringList &sceneFilesForNewOrder(DeviceScenes &device)
{
    const ShowcardLookup &found = device.lookup();
    if (found.outcome == ShowcardOutcome::NoShowcard)
        throw Failure::stated(QStringLiteral("showcard.json not found"));
    if (found.outcome == ShowcardOutcome::NoScenesDirectory)
        throw Failure::stated(QStringLiteral("Scenes directory not found"));
    return device.files();
}

namespace {

// `positions` index into `files`, the same list that `index` was built from. Each one adds a file
// and an id together, so the two result lists stay parallel.
RequestedEntry requested(const QString &given, const QList<qsizetype> &positions,
                         const QStringList &files, const SceneEntryIndex &index,
                         const QString &entry)
{
    RequestedEntry result{given, {}, {}, entry};
    for (const qsizetype position : positions) {
        result.files.append(files.at(position));
        result.ids.append(index.entryNamingOnly(position));
    }
    return result;
}

} // namespace

QList<RequestedEntry> resolveOrderNames(const QStringList &names, DeviceScenes &device)
{
    const QStringList &files = sceneFilesForNewOrder(device);
    const SceneEntryIndex index(files);
    QHash<QString, QList<qsizetype>> byDisplayName;
    QHash<QString, qsizetype> byFileName;
    // Files are visited in listing order, so the positions under a shared display name are
    // ascending, which the lower_bound below relies on.
    for (qsizetype i = 0; i < files.size(); ++i) {
        byDisplayName[displayName(device.scene(files.at(i)), files.at(i))].append(i);
        byFileName.insert(files.at(i), i);
    }

    QList<RequestedEntry> resolved;
    resolved.reserve(names.size());
    for (const QString &name : names) {
        QList<qsizetype> positions = byDisplayName.value(name);
        if (name.endsWith(QLatin1String(".json"))) {
            const auto file = byFileName.constFind(name);
            // The file is put in at its sorted place: display-name matches 0 and 4 with file 2
            // give 0, 2, 4. The contains() check matters because a file counted twice would yield
            // two ids, and the name would then seem ambiguous.
            if (file != byFileName.cend() && !positions.contains(*file))
                positions.insert(std::lower_bound(positions.begin(), positions.end(), *file)
                                     - positions.begin(),
                                 *file);
        }
        RequestedEntry entry = requested(name, positions, files, index, QString());
        // With none or several matches the entry stays empty, which marks the name as one that
        // cannot be written.
        if (entry.ids.size() == 1)
            entry.entry = entry.ids.first();
        resolved.append(entry);
    }
    return resolved;
}

QList<RequestedEntry> resolveOrderEntries(const QStringList &entries, DeviceScenes &device)
{
    const QStringList &files = sceneFilesForNewOrder(device);
    const SceneEntryIndex index(files);
    QList<RequestedEntry> resolved;
    resolved.reserve(entries.size());
    for (const QString &entry : entries) {
        const QList<qsizetype> positions = index.filesNamedBy(entry);
        // Unlike a display name, an entry that names several files is still written as given; only
        // one that names no file is left empty.
        resolved.append(
            requested(entry, positions, files, index, positions.isEmpty() ? QString() : entry));
    }
    return resolved;
}

void writeShowcardOrder(DeviceScenes &device, const QStringList &entries)
{
    // Called for its exceptions alone: it stops here when the card or the scenes directory is
    // missing, before anything is saved.
    sceneFilesForNewOrder(device);
    SceneOrder order;
    order.reserve(entries.size());
    for (const QString &entry : entries)
        order.append(OrderEntry{Json(entry.toStdString()), {}});
    saveSceneOrder(device, order, std::nullopt);
}

} // namespace glimmercube
