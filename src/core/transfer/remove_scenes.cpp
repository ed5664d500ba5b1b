#include "core/transfer/remove_scenes.h"

#include "core/content/device_scenes.h"
#include "core/content/showcard_order.h"
#include "core/files/json_file.h"
#include "core/support/failure.h"
#include "core/transfer/space_check.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace glimmercube {
namespace {

QString notAScene(const QString &file)
{
    return QStringLiteral("%1 is not a file of the scenes folder").arg(file);
}

// Whether the show card's write failed for want of room: the guarded writer needs a whole second
// copy beside it until the rename, so a full device cannot take even a shorter order.
bool showcardFoundNoRoom(const QString &devicePath, const Failure &failure)
{
    if (json::isNoSpaceFailure(failure.description()))
        return true;
    try {
        const qint64 bytes = QFileInfo(devicePath + QStringLiteral("/showcard.json")).size();
        return !checkFit(measureDeviceSpace(devicePath),
                         {PlannedWrite{QStringLiteral("showcard.json"), bytes, bytes}})
                    .fits();
    } catch (const Failure &) {
        return false;
    }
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
        // Counts entries that name this file, even if they name others too, so removing it alone
        // may drop fewer rows than this number.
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
            // Caught per file, so the remaining files are still tried and the result keeps one
            // entry per requested name, in order.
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
    const QStringList order = device.lookup().showcard.order;
    // The files no entry of the order names go before the show card is written: the order never
    // names them, and on a full device their room is what the new order is written into.
    QSet<qsizetype> named;
    const SceneEntryIndex index(listing);
    for (const QString &entry : order) {
        for (const qsizetype position : index.filesNamedBy(entry))
            named.insert(position);
    }
    QStringList present;
    QStringList unnamed;
    QStringList rest;
    QList<bool> early; // for each file asked for, whether it is among `unnamed`
    for (const QString &file : files) {
        const bool exists = device.sceneFileExists(file);
        if (exists)
            present.append(file);
        early.append(exists && !named.contains(listing.indexOf(file)) && !unnamed.contains(file));
        (early.last() ? unnamed : rest).append(file);
    }

    RemoveResult result;
    const QList<RemovedFile> first = deleteSceneFiles(devicePath, unnamed);
    result.order = OrderAfterRemoval(listing, present).apply(order);
    result.orderChanged = result.order != order;
    QList<RemovedFile> second;
    try {
        if (result.orderChanged)
            writeShowcardOrder(device, result.order);
        second = deleteSceneFiles(devicePath, rest);
    } catch (const Failure &failure) {
        // The order still names every file that stays; those it names stay with it.
        const bool noRoom = showcardFoundNoRoom(devicePath, failure);
        if (first.isEmpty() && !noRoom)
            throw;
        QString reason = failure.description();
        if (noRoom && !reason.endsWith(fullDeviceAdvice()))
            reason += QStringLiteral(". ") + fullDeviceAdvice();
        result.order = order;
        result.orderChanged = false;
        for (const QString &file : rest)
            second.append({file, false, reason});
    }
    // One outcome per file asked for, in that order.
    qsizetype fromFirst = 0;
    qsizetype fromSecond = 0;
    for (const bool isEarly : early)
        result.files.append(isEarly ? first.at(fromFirst++) : second.at(fromSecond++));
    return result;
}

} // namespace glimmercube
