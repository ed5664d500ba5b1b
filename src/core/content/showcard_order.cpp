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

QStringList updateShowcardOrder(const QString &devicePath, const QStringList &workingOrder)
{
    DeviceScenes device(devicePath);
    const ShowcardLookup &found = device.lookup();
    if (found.outcome == ShowcardOutcome::NoShowcard)
        throw Failure::raised(QStringLiteral("showcard.json not found"));
    if (found.outcome == ShowcardOutcome::NoScenesDirectory)
        throw Failure::raised(QStringLiteral("Scenes directory not found"));
    const QStringList &files = device.files();

    // Each file answers to one display name at most, so the first file in listing order for a
    // name is found from an index. The index grows only as far into the listing as the names
    // asked so far need, which keeps a short order from reading the whole device.
    QHash<QString, qsizetype> firstFileByName;
    qsizetype indexed = 0;
    auto fileFor = [&](const QString &name) -> qsizetype {
        if (const auto known = firstFileByName.constFind(name); known != firstFileByName.cend())
            return *known;
        while (indexed < files.size()) {
            const qsizetype position = indexed++;
            const QString &file = files.at(position);
            const std::optional<QString> answered = answeredDisplayName(device.scene(file), file);
            if (!answered || firstFileByName.contains(*answered))
                continue;
            firstFileByName.insert(*answered, position);
            if (*answered == name)
                return position;
        }
        return -1;
    };

    QStringList order;
    order.reserve(workingOrder.size());
    for (const QString &name : workingOrder) {
        const qsizetype match = fileFor(name);
        if (match >= 0)
            order.append(sceneIdentifier(files.at(match)));
        else
            order.append(name.endsWith(QLatin1String(".json")) ? sceneIdentifier(name) : name);
    }

    Showcard showcard = found.showcard;
    showcard.order = order;
    writeShowcard(devicePath, showcard);
    return order;
}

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
            if (file != byFileName.cend() && !positions.contains(*file))
                positions.insert(std::lower_bound(positions.begin(), positions.end(), *file)
                                     - positions.begin(),
                                 *file);
        }
        RequestedEntry entry = requested(name, positions, files, index, QString());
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
        resolved.append(
            requested(entry, positions, files, index, positions.isEmpty() ? QString() : entry));
    }
    return resolved;
}

void writeShowcardOrder(DeviceScenes &device, const QStringList &entries)
{
    sceneFilesForNewOrder(device);
    SceneOrder order;
    order.reserve(entries.size());
    for (const QString &entry : entries)
        order.append(OrderEntry{Json(entry.toStdString()), {}});
    saveSceneOrder(device, order, std::nullopt);
}

} // namespace glimmercube
