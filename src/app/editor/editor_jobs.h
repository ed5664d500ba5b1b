#pragma once

#include "app/editor/available_rows_model.h"
#include "app/editor/order_rows_model.h"
#include "core/content/scene_order.h"
#include "core/content/showcard.h"
#include "core/scenes/scene_edit.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace glimmercube {

class PackagedScenes;

// The device work of the scene order editor. Each function is one job on a worker thread: it
// builds its own scan of the device, never throws, and returns a plain value for the UI thread.
namespace editorjobs {

struct RowExtras
{
    /// By scene file: an order row shows what its own file answers.
    QHash<QString, OrderRowsModel::Extras> order;
    QHash<QString, AvailableRowsModel::Extras> available;
};

struct Listings
{
    std::optional<QStringList> available;
    QString availableError;
    std::optional<SceneOrder> ordered;
    QString orderedError;
    /// The show card's bytes as read, when it could be.
    std::optional<QByteArray> showcard;
    /// The scenes directory's files in listing order (empty without one).
    QStringList files;
    /// What to watch for changes: the drive root, the show card and, when there is one, the
    /// scenes directory.
    QString scenesDirectory;
    /// The extras of every file's order rows and of the available cards, from the same scan.
    RowExtras extras;
    /// The device at the path is not the one the editor opened: nothing was listed.
    bool otherDevice = false;
    /// Nothing of the device was at the path: nothing was listed.
    bool away = false;
    /// Why the show card, which exists, cannot be read (empty when it can or there is none), and
    /// whether its bytes could be read, so that it can be rebuilt.
    QString showcardDamage;
    bool showcardRebuildable = false;
};

/// The order, the available files and the extras of their rows from one scan; a listing that
/// throws carries its failure text. With `rebuilt`, the scan takes it for the show card's lookup
/// (a rebuilt show card waiting for its Save); the damage is told all the same.
Listings loadListings(const QString &devicePath, const PackagedScenes &packaged,
                      const std::optional<ShowcardLookup> &rebuilt = std::nullopt);

/// The extras of the order rows of `files` from one scan of the device.
QHash<QString, OrderRowsModel::Extras>
scanOrderExtras(const QString &devicePath, const QStringList &files, const PackagedScenes &packaged,
                const std::optional<ShowcardLookup> &rebuilt = std::nullopt);

/// The entry a scene file dropped into the order adds, naming the files of the device's listing
/// as it is now. Reads the show card alone: the rows' extras are the scans'.
OrderEntry dropEntry(const QString &devicePath, const QString &fileName);

/// What the edit dialog of scene file `file` starts from (core editStart); `orderName` is the
/// display name of the order row it starts from, null for an available card.
EditStart editStart(const QString &devicePath, const QString &file, const QString &orderName);

/// Applies an edit to the user's own scene `scene`: nothing when the user has none of that name
/// (the edit stops), else the description of why it failed.
std::optional<QString> editMyScene(const QString &scene);

} // namespace editorjobs
} // namespace glimmercube
