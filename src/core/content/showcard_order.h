#pragma once

#include <QString>
#include <QStringList>

namespace glimmercube {

class DeviceScenes;

/// The scene files of a device that has its show card and scenes directory, or the failure that
/// stops a new order from being written to it ("showcard.json not found", "Scenes directory not
/// found").
const QStringList &sceneFilesForNewOrder(DeviceScenes &device);

/// What one name or entry asked for in a new order stands for on the device.
struct RequestedEntry
{
    QString given;
    QStringList files; ///< the scene files it stands for, in listing order
    QStringList ids; ///< for each of `files`, the entry that names it alone
    QString entry; ///< what the show card gets for it; empty when it cannot be written

    bool operator==(const RequestedEntry &other) const = default;
};

/// Resolves display names for a new order without guessing: a name stands for every scene file
/// whose display name (as the order lists it) equals it and, for a name ending in ".json", for
/// the file of that name. A name that stands for exactly one file gets the entry that names that
/// file alone; one that stands for none or for several gets none. Reads each scene file at most
/// once. Throws Failure when the show card or the scenes directory is missing or unreadable.
QList<RequestedEntry> resolveOrderNames(const QStringList &names, DeviceScenes &device);

/// Resolves show-card entries for a new order: each stands for the files it names (by
/// identifier or whole file name) and is written as given, unless it names no file. Reads no
/// scene file. Throws Failure as `resolveOrderNames` does.
QList<RequestedEntry> resolveOrderEntries(const QStringList &entries, DeviceScenes &device);

/// Replaces the order of the device's show card with `entries` exactly, keeping its other
/// members. Throws Failure ("showcard.json not found", "Scenes directory not found", a read,
/// parse or write failure); nothing is written then.
void writeShowcardOrder(DeviceScenes &device, const QStringList &entries);

} // namespace glimmercube
