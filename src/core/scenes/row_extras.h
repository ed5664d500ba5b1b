#pragma once

#include "core/content/scene_order.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace glimmercube {

class DeviceScenes;
class PackagedScenes;
class SceneSearch;

/// What a row of the scene order shows besides its display name.
struct OrderRowExtras
{
    bool editable = false; ///< SceneSearch::editable
    QString label; ///< SceneSearch::label

    bool operator==(const OrderRowExtras &other) const = default;
};

/// What an order row standing for one scene file shows: the row is tied to the file, so this is
/// answered per file, whichever entry lists it.
struct OrderFileExtras
{
    QString displayName; ///< the file's display name: "name" as stored, else its identifier
    /// rowEditable: decided by the file the row's pencil writes, never by another file of the
    /// same display name
    bool editable = false;
    QString label; ///< SceneSearch::fileLabel

    bool operator==(const OrderFileExtras &other) const = default;
};

/// What a row of the available scenes shows, and what dragging or editing it starts from.
struct AvailableRowExtras
{
    QString file;
    QString sceneName; ///< getSceneNameFromDevice
    /// rowEditable of the device's file: its card offers the edit and shows its text. The packaged
    /// copy of that name plays no part, since the edit writes the device's file.
    bool textAnimation = false;
    QString text; ///< getTextContentFromDevice when a text animation, else sceneName
    QString dropName; ///< getSceneNameFromBundledAsset: the entry a drop inserts
    QString editText; ///< editStart: the edit dialog's starting text, the device file's own
    QString dropLabel; ///< SceneSearch::label of dropName: the drag preview's label

    bool operator==(const AvailableRowExtras &other) const = default;
};

/// The extras of every order row, in the rows' order, from one SceneSearch over the device and
/// the packaged set. Never fails.
std::vector<OrderRowExtras> orderRowExtras(const QStringList &displayNames, DeviceScenes &device,
                                           const PackagedScenes &packaged);

/// The extras of the order rows of `files` (scene files of the device), keyed by file, from one
/// SceneSearch over the device and the packaged set. Never fails.
QHash<QString, OrderFileExtras> orderFileExtras(const QStringList &files, DeviceScenes &device,
                                                const PackagedScenes &packaged);

/// The extras of every available file, in the files' order; one SceneSearch over the device
/// answers the drag labels. Never fails.
std::vector<AvailableRowExtras> availableRowExtras(const QStringList &files, DeviceScenes &device,
                                                   const PackagedScenes &packaged);

/// What the scene order editor shows of a device when it loads it: the order and the available
/// files, each with the text of the failure that stopped it, and the extras of the rows of
/// whichever succeeded, all from one scan and one SceneSearch.
struct DeviceRows
{
    std::optional<LoadedOrder> ordered; ///< readSceneOrder
    QString orderedError;
    std::optional<QStringList> available; ///< loadAvailableScenesFromDevice
    QString availableError;
    /// Every file of the scenes directory, so rows that a later drop or relink brings in are
    /// answered too.
    QHash<QString, OrderFileExtras> orderFiles;
    std::vector<AvailableRowExtras> availableRows;
};

/// Lists `device` and gives every row its extras. Reads the show card and each scene file at
/// most once. Never fails.
DeviceRows loadDeviceRows(DeviceScenes &device, const PackagedScenes &packaged);

} // namespace glimmercube
