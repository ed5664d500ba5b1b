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

/// What the show card of a backup is.
enum class BackupShowcard {
    Sound, ///< a show card the device can read: the archive is a backup of a device
    Missing, ///< the archive holds no showcard.json: it is no backup of a device
    Damaged, ///< its showcard.json cannot be read as a show card: it is left out of the restore
};

/// A backup checked against one device, before anything is written.
struct RestorePlan
{
    QString devicePath;
    QString archivePath;
    QList<RestoreFile> files; ///< sorted by path
    /// The device's files (but the systems' own folders) with a digest of their bytes when
    /// checked, so that restoring notices any change, also one that keeps a file's size.
    QMap<QString, QByteArray> deviceFiles;
    /// Of the device's files, those its show card plays when checked, and the show card itself:
    /// removing any other leaves the device playing as it did.
    QStringList playedFiles;
    BackupShowcard showcard = BackupShowcard::Missing;
    /// Why the backup's show card is damaged, in words for people; empty unless Damaged.
    QString showcardDamage;
    /// The entries of the backup's order (Sound), and of the device's when checked (none when
    /// its show card is missing or cannot be read).
    std::optional<qsizetype> backupOrderEntries;
    std::optional<qsizetype> deviceOrderEntries;
    /// Whether the restore writes a scene order other than the device's.
    bool orderChanges = false;
    /// Why the files only on the device cannot be removed (a read-only one, "\"notes.txt\" is
    /// read-only on the device"): an exact restore is refused. Empty when they can.
    QString exactRefusal;

    /// The files of the plan with `change`, in its order.
    QList<RestoreFile> filesWith(RestoreChange change) const;
    /// Whether restoring it writes or (with `exact`) removes anything. Never fails.
    bool changesDevice(bool exact) const;
    /// Whether the archive is a backup of a device: it holds a show card that can be read.
    bool isDeviceBackup() const { return showcard == BackupShowcard::Sound; }
    bool operator==(const RestorePlan &other) const = default;
};

/// How a plan is to be restored, and what the user has agreed to.
struct RestoreChoice
{
    /// Make the device match the backup: the files only on the device are removed.
    bool exact = false;
    /// Restore an archive that is no backup of a device all the same (see `notABackupSentence`).
    bool notABackupAccepted = false;
    /// An exact restore that removes the show card or more than half of the device's files was
    /// asked about once more and confirmed (see `ExactRemoval`).
    bool removalConfirmed = false;
};

/// What an exact restore of a plan removes, against what the device holds.
struct ExactRemoval
{
    qsizetype removed = 0; ///< the files only on the device
    qsizetype deviceFiles = 0; ///< every file of the device when checked
    bool removesShowcard = false;

    /// Whether so much goes that the user is asked once more: the show card, or more than half
    /// of the device's files.
    bool needsConfirmation() const { return removesShowcard || removed * 2 > deviceFiles; }
};

/// What an exact restore of `plan` removes. Never fails.
ExactRemoval exactRemoval(const RestorePlan &plan);

/// "This removes 204 of 205 files from <deviceName>", the question asked once more. Never fails.
QString exactRemovalQuestion(const RestorePlan &plan, const QString &deviceName);

/// Why the archive of `plan` is no backup of a device ("cube.zip is not a backup of a device: it
/// holds no showcard.json", "...: its showcard.json is damaged and is not restored: <reason>");
/// empty when it is one. Never fails.
QString notABackupSentence(const RestorePlan &plan);

/// What the restore does to the device's scene order, in words ("The scene order will be
/// replaced: 150 → 148 entries"); empty when it keeps the order. Never fails.
QString orderChangeSentence(const RestorePlan &plan);

/// Why a restore is refused before anything is written.
struct RestoreRefusal
{
    enum Kind {
        None, ///< it may go on (whether it fits is `restoreFits`')
        NotABackup, ///< the archive is no backup of a device, and that was not accepted
        CannotRemove, ///< an exact restore of files only on the device that cannot be removed
        NotConfirmed, ///< an exact restore that removes much, not confirmed
    };
    Kind kind = None;
    QString words; ///< in words for people: `notABackupSentence`, `exactRefusal`, the question

    bool operator==(const RestoreRefusal &other) const = default;
};

/// Why restoring `plan` as `choice` says is refused before anything is written. Never fails.
RestoreRefusal restoreRefusal(const RestorePlan &plan, const RestoreChoice &choice);

/// What a restore did.
struct RestoreResult
{
    QStringList written; ///< relative paths, in the order written; the show card last
    QStringList removed; ///< by an exact restore
    /// What a restore that stopped did not write or remove, in the order it would have.
    QStringList notWritten;
    QStringList notRemoved;
    /// Files whose bytes landed but whose modification time the file system refused.
    QStringList timesNotSet;
    /// Set when nothing was done because the files do not fit; `notEnoughSpaceMessage` words it.
    std::optional<FitVerdict> noSpace;
    /// The failure that stopped the restore part way; empty when none did.
    QString failure;

    bool complete() const { return !noSpace && failure.isEmpty(); }
    bool operator==(const RestoreResult &other) const = default;
};

/// Reads the backup at `archivePath` whole and checks it against the device at `devicePath`:
/// which files it adds, replaces or leaves, and which the device alone has (the systems' own
/// folders left out), what its show card is, and whether every change can be made. Writes
/// nothing. Throws Failure ("<archive> cannot be restored: <reason>") for a file that is not a
/// zip archive or is damaged, and for a hostile one: an entry that leads outside the device (an
/// absolute path, "..", a drive letter, backslashes), a link, an encrypted entry, two entries
/// FAT takes for one file (it ignores case) or a file where a folder is, a name `backupNameFault`
/// refuses, more than `maxBackupFiles` entries, more than `maxBackupBytes` unpacked (counted as
/// unpacked, whatever the archive declares), an entry whose size or checksum does not match its
/// bytes; also when a file of the backup cannot be written where it lands: a folder, a link, a
/// read-only file or no regular file there or on its way, a name or path longer than the
/// device's file system takes; and when the device cannot be listed or read.
RestorePlan planRestore(const QString &devicePath, const QString &archivePath);

/// Whether restoring a plan fits, both ways it can be restored.
struct RestoreFits
{
    FitVerdict keeping; ///< the files only on the device stay
    FitVerdict exact; ///< they are removed

    /// The verdict for a restore that removes the files only on the device (`removing`) or not.
    const FitVerdict &of(bool removing) const { return removing ? exact : keeping; }
    bool operator==(const RestoreFits &other) const = default;
};

/// Whether the writes of restoring `plan` fit on its device now (see `checkFit`), both keeping
/// the files only on the device and removing them (which gives room only where the restore may
/// remove them first, see `restoreBackup`), from one measure of the device: the check
/// `restoreBackup` makes before it writes. Throws Failure when the device cannot be measured.
/// Writes nothing.
RestoreFits restoreFits(const RestorePlan &plan);

/// Restores `plan` as one run on one device: refuses what `restoreRefusal` refuses; holds the
/// device's root folder open (see DeviceRoot) and checks that every file of the device holds the
/// bytes it held when checked and every target is still one the plan can write; checks that
/// the writes fit (see `checkFit`). Then writes each added or replaced file through the guarded
/// writer relative to the root held, its folders created and its modification time restored,
/// then, with `exact`, removes the files only on the device, and writes the show card last, so
/// that the device plays its old order or its new one at every step. Where the writes fit only
/// once the files only on the device are gone, those the device's show card does not play go
/// first. Before each step `beforeEachWrite`, when given, is called with the step's full path
/// (the place to check the device is still the one opened); a Failure it throws stops the
/// restore. Before and after each step the root at the path must still be the one held: a
/// mount that vanished or another device at the path stops the restore, and the step that it
/// cut off counts as not done. A stop is told in `failure`, with what was done and what was not.
/// Nothing is written when the files do not fit (`noSpace`). Throws Failure, having written
/// nothing, when the restore is refused, the device changed since `plan` was made, or it
/// cannot be opened or measured.
RestoreResult restoreBackup(const RestorePlan &plan, const RestoreChoice &choice,
                            const std::function<void(const QString &path)> &beforeEachWrite = {});

} // namespace glimmercube
