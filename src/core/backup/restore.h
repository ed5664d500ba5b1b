#pragma once

#include "core/transfer/space_check.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace glimmercube {

/// What a restore does to one file.
enum class RestoreChange {
    Added, ///< in the backup, not on the device: written
    Replaced, ///< on both, with other bytes: written over the device's file
    Unchanged, ///< on both, the same bytes: left alone
    OnlyOnDevice, ///< on the device, not in the backup: kept, or removed by an exact restore
};

/// One file of a restore plan.
struct RestoreFile
{
    /// Relative to the drive root, "/"-separated; a file the device has is spelled as the device
    /// spells it (FAT ignores case).
    QString path;
    RestoreChange change = RestoreChange::Added;
    qint64 bytes = 0; ///< the backup's size; the device's for OnlyOnDevice
    std::optional<qint64> deviceBytes; ///< the device's size, for Replaced and Unchanged
    QDateTime modified; ///< the backup's modification time; invalid for OnlyOnDevice
    QByteArray content; ///< the backup's bytes, read and checked; empty for OnlyOnDevice

    bool operator==(const RestoreFile &other) const = default;
};

/// A backup checked against one device, before anything is written.
struct RestorePlan
{
    QString devicePath;
    QString archivePath;
    QList<RestoreFile> files; ///< sorted by path
    /// The device's files (but the systems' own folders) and their sizes when checked, so that
    /// restoring notices a change.
    QMap<QString, qint64> deviceFiles;

    /// The files of the plan with `change`, in its order.
    QList<RestoreFile> filesWith(RestoreChange change) const;
    /// Whether restoring it writes or (with `exact`) removes anything. Never fails.
    bool changesDevice(bool exact) const;
    bool operator==(const RestorePlan &other) const = default;
};

/// What a restore did.
struct RestoreResult
{
    QStringList written; ///< relative paths, in the order written; the show card last
    QStringList removed; ///< by an exact restore
    /// Files whose bytes landed but whose modification time the file system refused.
    QStringList timesNotSet;
    /// Set when nothing was done because the files do not fit; `notEnoughSpaceMessage` words it.
    std::optional<FitVerdict> noSpace;
    /// The failure that stopped the restore part way; empty when none did.
    QString failure;

    bool complete() const { return !noSpace && failure.isEmpty(); }
    bool operator==(const RestoreResult &other) const = default;
};

/// The files of the device a restore compares with a backup, by path, with their sizes: those a
/// backup holds (see `deviceFilesToBackUp`). Throws Failure when a folder cannot be listed.
QMap<QString, qint64> restorableDeviceFiles(const QString &devicePath);

/// Reads the backup at `archivePath` whole and checks it against the device at `devicePath`:
/// which files it adds, replaces or leaves, and which the device alone has (the systems' own
/// folders left out). Writes nothing. Throws Failure ("<archive> cannot be restored: <reason>")
/// for a file that is not a zip archive or is damaged, and for a hostile one: an entry that
/// leads outside the device (an absolute path, "..", a drive letter, backslashes), a link, an
/// encrypted entry, two entries FAT takes for one file (it ignores case) or a file where a
/// folder is, a name FAT cannot hold, more than `maxBackupFiles` entries, more than
/// `maxBackupBytes` unpacked (counted as unpacked, whatever the archive declares), an entry
/// whose size or checksum does not match its bytes; also when a file of the backup would land
/// where the device has a folder, or the device cannot be listed.
RestorePlan planRestore(const QString &devicePath, const QString &archivePath);

/// Whether restoring a plan fits, both ways it can be restored.
struct RestoreFits
{
    FitVerdict keeping; ///< the files only on the device stay
    FitVerdict exact; ///< they are removed first and give their space back

    /// The verdict for a restore that removes the files only on the device (`removing`) or not.
    const FitVerdict &of(bool removing) const { return removing ? exact : keeping; }
    bool operator==(const RestoreFits &other) const = default;
};

/// Whether the writes of restoring `plan` fit on its device now (see `checkFit`), both keeping
/// the files only on the device and removing them, from one measure of the device: the check
/// `restoreBackup` makes before it writes. Throws Failure when the device cannot be measured.
/// Writes nothing.
RestoreFits restoreFits(const RestorePlan &plan);

/// Restores `plan`: checks that the device's files are as planned and that the writes fit (see
/// `checkFit`; with `exact`, the files only on the device give their space back), removes, with
/// `exact`, the files only on the device, then writes each added or replaced file through the
/// guarded writer, its folders created and its modification time restored, the show card last.
/// Nothing is written when the files do not fit (`noSpace`). A write that fails stops the
/// restore: the files written before it stay whole. `beforeEachWrite`, when given, is called
/// with each full path just before it is written or removed (the place to check the device is
/// still the one opened); a Failure it throws stops the restore as a failed write does. Throws
/// Failure when the device changed since `plan` was made or cannot be measured; nothing is
/// written then.
RestoreResult restoreBackup(const RestorePlan &plan, bool exact,
                            const std::function<void(const QString &path)> &beforeEachWrite = {});

} // namespace glimmercube
