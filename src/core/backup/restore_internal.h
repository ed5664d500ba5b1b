#pragma once

#include "core/backup/restore.h"

#include <QByteArray>
#include <QMap>
#include <QString>

// Shared between planning a restore and carrying it out; not for other callers.
namespace glimmercube {

class DeviceRoot;

namespace restore_detail {

/// The digest a plan keeps of a file's bytes.
QByteArray digestOf(const QByteArray &bytes);

/// One file of the device as a restore checks it.
struct DeviceFile
{
    qint64 bytes = 0;
    QByteArray digest; ///< see `digestOf`
};

/// The device's files a restore compares with a backup (those a backup holds, see
/// `deviceFilesToBackUp`), by path, each read through `root`. Throws Failure when a folder
/// cannot be listed or a file read.
QMap<QString, DeviceFile> readDeviceFiles(const DeviceRoot &root);

/// What the show card of the archive and the device's own say about `plan`: fills its
/// `showcard`, `showcardDamage`, the order entries and `orderChanges` from the archive's
/// show-card bytes (none when it holds none) and the device, and its `playedFiles`. Never fails.
void checkShowcards(RestorePlan &plan, const std::optional<QByteArray> &backupShowcard);

/// Why a file of `plan` cannot be written where it lands, or (`exact`) a file only on the device
/// cannot be removed, in words that follow "<archive> cannot be restored: "; empty when every
/// change can be made. Looks, never writes. Never fails.
QString targetProblem(const DeviceRoot &root, const RestorePlan &plan, bool exact);

} // namespace restore_detail
} // namespace glimmercube
