#pragma once

#include "core/files/json_file.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace glimmercube {

class DeviceScenes;

/// One entry of the show card's order with the scene files it names. The entry, not the row, is
/// the unit of the order: it moves, goes and is written as one, so an edit never changes the
/// entries nobody touched.
struct OrderEntry
{
    /// The entry as the show card holds it, of any JSON type, written back exactly so. A dropped
    /// scene's entry is its file's identifier.
    Json value;
    /// The scene files the entry names (by identifier or whole file name), in listing order;
    /// empty when it names none.
    QStringList files;

    /// The entry as text: a string as stored, any other value as its JSON text. Never fails.
    QString text() const;

    bool operator==(const OrderEntry &other) const = default;
};

/// The order the editor works on: the show card's entries, in order.
using SceneOrder = QList<OrderEntry>;

/// One row of the order list: file `file` of entry `entry` (a position in the order), or, with
/// `file` empty, an entry that names no file.
struct OrderRowRef
{
    int entry = 0;
    QString file;

    bool operator==(const OrderRowRef &other) const = default;
};

/// The rows `order` shows: one per file of each entry, in order, and one for each entry that
/// names no file. Never fails.
QList<OrderRowRef> orderRows(const SceneOrder &order);

/// The show-card entries `entries` (a JSON array, as read) with the files of the listing `files`
/// each names. Never fails.
SceneOrder sceneOrderOf(const Json &entries, const QStringList &files);

/// Names every entry's files anew from the listing `files`, as `sceneOrderOf` would. Returns
/// whether any entry's files changed. Never fails.
bool relinkOrder(SceneOrder &order, const QStringList &files);

/// The entry a scene file dropped into the order adds: the file's identifier, with every file of
/// the listing `files` that identifier names (the dropped one among them while it is listed).
/// Never fails.
OrderEntry droppedEntry(const QString &fileName, const QStringList &files);

/// A device's order as the editor loads it.
struct LoadedOrder
{
    SceneOrder order;
    /// The show card's bytes as read; absent when there is none or it could not be read.
    std::optional<QByteArray> showcard;
};

/// The device's order with the files of its scenes directory. Empty when there is no show card, no
/// scenes directory, or the show card or directory cannot be read. Reads no scene file. Never fails.
LoadedOrder readSceneOrder(DeviceScenes &device);

/// What a save of the order did.
struct OrderSave
{
    /// The show card no longer held the bytes the order was loaded from; nothing was written.
    bool changedOnDevice = false;
    /// The show card's bytes as found then, when it had changed on the device: a save that the
    /// user confirms writes over these bytes and no others.
    QByteArray found;
    /// The show card's bytes as written (empty when nothing was written).
    QByteArray written;
};

/// What a save of the order on a device too full to take it says to do: "Remove a scene the
/// order does not use first", as a removal of such a scene writes no show card. Never fails.
QString fullDeviceAdvice();

/// Writes `order` into the device's show card: every entry's value as it is, in order, with
/// "scenes" and the other members as read. With `loaded` given, a show card whose bytes differ
/// from it is left alone and answered as changed on the device. Throws Failure ("showcard.json
/// not found", "Scenes directory not found", a read, parse or write failure, the last followed by
/// `fullDeviceAdvice` when the device is full); nothing is written then.
OrderSave saveSceneOrder(DeviceScenes &device, const SceneOrder &order,
                         const std::optional<QByteArray> &loaded);

} // namespace glimmercube
