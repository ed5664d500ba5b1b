#include "core/transfer/remove_scenes.h"

#include "core/content/device_scenes.h"
#include "core/content/showcard_order.h"
#include "core/files/json_file.h"
#include "core/support/failure.h"

#include <QFileInfo>

#include <algorithm>

namespace glimmercube {
namespace {

QString notAScene(const QString &file)
{
    return QStringLiteral("%1 is not a file of the scenes folder").arg(file);
}

} // namespace

bool leavesOrderWith(const OrderEntry &entry, const QStringList &removed)
{
    return !entry.files.isEmpty()
        && std::all_of(entry.files.cbegin(), entry.files.cend(),
                       [&removed](const QString &file) { return removed.contains(file); });
}

OrderAfterRemoval::OrderAfterRemoval(const QStringList &listing, const QStringList &removed)
    : m_listing(listing)
    , m_index(listing)
    , m_removed(removed)
{
}

bool OrderAfterRemoval::drops(const QString &entry) const
{
    OrderEntry named;
    for (const qsizetype position : m_index.filesNamedBy(entry))
        named.files.append(m_listing.at(position));
    return leavesOrderWith(named, m_removed);
}

QStringList OrderAfterRemoval::apply(const QStringList &order) const
{
    QStringList kept;
    for (const QString &entry : order) {
        if (!drops(entry))
            kept.append(entry);
    }
    return kept;
}

SceneRemovalInfo describeRemoval(DeviceScenes &device, const QString &file)
{
    const QStringList &files = sceneFilesForNewOrder(device);
    const qsizetype position = files.indexOf(file);
    if (position < 0)
        throw Failure::stated(notAScene(file));
    const SceneEntryIndex index(files);
    SceneRemovalInfo info{file, QFileInfo(device.scenePath(file)).size(), 0};
    for (const QString &entry : device.lookup().showcard.order) {
        if (index.filesNamedBy(entry).contains(position))
            ++info.orderRows;
    }
    return info;
}

bool RemoveResult::complete() const
{
    return std::all_of(files.cbegin(), files.cend(),
                       [](const RemovedFile &file) { return file.removed; });
}

QList<RemovedFile> deleteSceneFiles(const QString &devicePath, const QStringList &files)
{
    DeviceScenes device(devicePath);
    sceneFilesForNewOrder(device);
    QList<RemovedFile> removed;
    for (const QString &file : files) {
        RemovedFile outcome{file, false, {}};
        if (!device.sceneFileExists(file)) {
            outcome.reason = notAScene(file);
        } else {
            try {
                json::removeFile(device.scenePath(file));
                outcome.removed = true;
            } catch (const Failure &failure) {
                outcome.reason = failure.description();
            }
        }
        removed.append(outcome);
    }
    return removed;
}

RemoveResult removeScenes(const QString &devicePath, const QStringList &files)
{
    DeviceScenes device(devicePath);
    const QStringList &listing = sceneFilesForNewOrder(device);
    QStringList present;
    for (const QString &file : files) {
        if (device.sceneFileExists(file))
            present.append(file);
    }
    RemoveResult result;
    const QStringList &order = device.lookup().showcard.order;
    result.order = OrderAfterRemoval(listing, present).apply(order);
    result.orderChanged = result.order != order;
    if (result.orderChanged)
        writeShowcardOrder(device, result.order);
    result.files = deleteSceneFiles(devicePath, files);
    return result;
}

} // namespace glimmercube
