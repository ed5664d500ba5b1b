#pragma once

#include "app/editor/available_rows_model.h"
#include "app/editor/order_rows_model.h"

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
    QHash<QString, OrderRowsModel::Extras> order;
    QHash<QString, AvailableRowsModel::Extras> available;
};

struct Listings
{
    std::optional<QStringList> available;
    QString availableError;
    std::optional<QStringList> ordered;
    QString orderedError;
    /// The extras of the loaded order's rows and of the available cards, from the same scan.
    RowExtras extras;
};

struct EditStart
{
    QString name;
    QString text;
};

enum class EditOutcome { Written, NotWritten, MySceneMissing, MySceneFailed };

struct EditAnswer
{
    EditOutcome outcome = EditOutcome::NotWritten;
    QString failure;
};

/// Both listings of the device and the extras of their rows from one scan; a listing that
/// throws carries its failure text.
Listings loadListings(const QString &devicePath, const PackagedScenes &packaged);

/// Every order row's and available card's extras from one scan of the device.
RowExtras scanExtras(const QString &devicePath, const QStringList &displayNames,
                     const QStringList &files, const PackagedScenes &packaged);

/// The name a dropped scene enters the order under; the file name itself when the lookup fails.
QString dropName(const QString &fileName, const PackagedScenes &packaged);

/// Writes `order` into the show card; the failure's description, or nothing on success.
std::optional<QString> saveOrder(const QString &devicePath, const QStringList &order);

/// What the edit dialog starts from for an order row (`fromOrder`: text as the device shows it)
/// or an available file (the packaged copy's text).
EditStart editStart(const QString &devicePath, const QString &scene, bool fromOrder,
                    const PackagedScenes &packaged);

/// Writes a confirmed edit. Order rows that are one of the user's own scenes go to that service
/// instead of the device.
EditAnswer applyEdit(const QString &devicePath, const QString &scene, const QString &name,
                     const QString &text, bool fromOrder);

} // namespace editorjobs
} // namespace glimmercube
