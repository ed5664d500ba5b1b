#pragma once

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

/// What a row of the available scenes shows, and what dragging or editing it starts from.
struct AvailableRowExtras
{
    QString file;
    QString sceneName; ///< getSceneNameFromDevice
    bool textAnimation = false; ///< isTextAnimation of the packaged file of that name
    QString text; ///< getTextContentFromDevice when a text animation, else sceneName
    QString dropName; ///< getSceneNameFromBundledAsset: the entry a drop inserts
    QString editText; ///< getTextContentFromFileName: the edit dialog's starting text
    QString dropLabel; ///< SceneSearch::label of dropName: the drag preview's label

    bool operator==(const AvailableRowExtras &other) const = default;
};

/// The extras of every order row, in the rows' order, from one SceneSearch over the device and
/// the packaged set. Never fails.
std::vector<OrderRowExtras> orderRowExtras(const QStringList &displayNames, DeviceScenes &device,
                                           const PackagedScenes &packaged);

/// The extras of every available file, in the files' order; one SceneSearch over the device
/// answers the drag labels. Never fails.
std::vector<AvailableRowExtras> availableRowExtras(const QStringList &files, DeviceScenes &device,
                                                   const PackagedScenes &packaged);

/// What the scene order editor shows of a device when it loads it: both listings, each with the
/// text of the failure that stopped it, and the extras of the rows of whichever listings
/// succeeded, all from one scan and one SceneSearch.
struct DeviceRows
{
    std::optional<QStringList> ordered; ///< getOrderedSceneFilesFromDevice
    QString orderedError;
    std::optional<QStringList> available; ///< loadAvailableScenesFromDevice
    QString availableError;
    std::vector<OrderRowExtras> orderRows;
    std::vector<AvailableRowExtras> availableRows;
};

/// Lists `device` and gives every row its extras. Reads the show card and each scene file at
/// most once. Never fails.
DeviceRows loadDeviceRows(DeviceScenes &device, const PackagedScenes &packaged);

} // namespace glimmercube
