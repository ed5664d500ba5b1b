#pragma once

#include "core/content/scene_entries.h"
#include "core/content/scene_order.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace glimmercube {

class DeviceScenes;

/// What the user confirms when removing a scene file.
struct SceneRemovalInfo
{
    QString file;
    qint64 bytes = 0;
    /// The rows of the scene order that show the file: one for each order entry naming it.
    int orderRows = 0;

    bool operator==(const SceneRemovalInfo &other) const = default;
};

/// Whether `entry` leaves the order when the scene files `removed` go: it names at least one file,
/// and none but those. Never fails.
bool leavesOrderWith(const OrderEntry &entry, const QStringList &removed);

/// The scene order once some files are gone: an entry that named only removed files leaves it;
/// an entry that names a file that stays, and one that names no file at all, stay.
class OrderAfterRemoval
{
public:
    /// `listing` is the scenes directory's listing; `removed` the files of it that go. Never fails.
    OrderAfterRemoval(const QStringList &listing, const QStringList &removed);

    /// Whether `entry` leaves the order, as leavesOrderWith tells for the files it names. Never
    /// fails.
    bool drops(const QString &entry) const;

    /// `order` without the entries that leave it, the others kept in order. Never fails.
    QStringList apply(const QStringList &order) const;

private:
    QStringList m_listing;
    SceneEntryIndex m_index;
    QStringList m_removed;
};

/// The size of scene file `file` and the rows of the device's order that show it. Throws
/// Failure when the device has no show card or scenes directory, or `file` is no scene file of it.
SceneRemovalInfo describeRemoval(DeviceScenes &device, const QString &file);

/// What became of one file asked to be removed.
struct RemovedFile
{
    QString file;
    bool removed = false;
    QString reason; ///< why it was not removed

    bool operator==(const RemovedFile &other) const = default;
};

/// What removing did.
struct RemoveResult
{
    QList<RemovedFile> files; ///< one per file asked for, in that order
    bool orderChanged = false; ///< the show card was written with `order`
    QStringList order; ///< the show card's order after the removal

    /// Whether every file asked for was removed.
    bool complete() const;
    bool operator==(const RemoveResult &other) const = default;
};

/// Deletes scene files of the device, each a plain name of its scenes directory; the show card's
/// order must no longer name them. A file that is not in the scenes directory, or whose removal
/// fails, is reported and the others go on. Throws Failure when the device has no show card or
/// scenes directory; nothing is removed then.
QList<RemovedFile> deleteSceneFiles(const QString &devicePath, const QStringList &files);

/// Removes scene files so that the order never names a removed file: deletes those no order
/// entry names, then writes the show card's order without the entries that named only the others
/// (its other members kept; nothing is written when the order does not change), then deletes the
/// others. When that write fails, the files the order names stay and are reported with its
/// reason, which on a full device ends "Remove a scene the order does not use first". Throws
/// Failure when the device has no show card or scenes directory, or the show card cannot be
/// written and nothing was deleted before it for another cause than a full device.
RemoveResult removeScenes(const QString &devicePath, const QStringList &files);

} // namespace glimmercube
