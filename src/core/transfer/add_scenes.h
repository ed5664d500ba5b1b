#pragma once

#include "core/transfer/space_check.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace glimmercube {

/// What to do with a file whose name is already taken on the device.
enum class CollisionChoice {
    Replace, ///< write over the device's file, keeping that file's name
    KeepBoth, ///< add it under a free name, such as "fire (2).json"
    Skip, ///< leave it out
};

/// One file to add, as checked before anything is written.
struct AddItem
{
    QString sourcePath; ///< as given
    QString sourceName; ///< its file name on the computer
    QByteArray bytes; ///< the file exactly as read and checked: what is written
    /// Why it cannot be added ("it is not JSON: ..."), to follow the file name; empty when it can.
    QString refusal;
    /// The name the device's FAT can hold: `sourceName`, or what `fatSafeFileName` made of it.
    QString deviceName;
    /// The scene files and folders on the device it collides with: the same name to FAT, which
    /// ignores case, or the same identifier, since the order would then name both. In the
    /// directory's order.
    QStringList collidesWith;
    /// The device file that Replace writes over, keeping that file's name so that the order
    /// entries naming it still do: the one with the same name, else the one with the same
    /// identifier. Empty when Replace is not possible: several files share the identifier and
    /// none the name, or a folder holds the name.
    QString replaceTarget;
    qint64 replaceTargetBytes = 0;
    /// The name Keep both gives it: FAT-safe, colliding with nothing on the device or in the
    /// batch. Empty when it collides with nothing.
    QString keepBothName;
    /// The earlier file of the batch it collides with (its source name); such a file is added
    /// under `keepBothName` without asking, since nothing on the device is at stake.
    QString sameAsEarlier;

    bool refused() const { return !refusal.isEmpty(); }
    /// Whether it collides with a device file, so Replace, Keep both or Skip must be chosen.
    bool needsChoice() const
    {
        return !refused() && sameAsEarlier.isEmpty() && !collidesWith.isEmpty();
    }
    bool operator==(const AddItem &other) const = default;
};

/// A batch of files checked against one device, before anything is written.
struct AddPlan
{
    QString devicePath;
    /// Where the files go: drive root + "/" + the show card's scenes directory ("animations"
    /// when there is no show card).
    QString scenesDirectory;
    /// The device has no show card; adding writes {"scenes": "animations", "order": []} first.
    bool createsShowcard = false;
    /// The scenes directory does not exist yet; adding creates it.
    bool createsScenesDirectory = false;
    QList<AddItem> items; ///< in the order given
    /// The scenes directory's entries when checked, so that adding notices a change.
    QStringList deviceEntries;

    /// The positions of the items that need a choice.
    QList<qsizetype> collisions() const;
    bool operator==(const AddPlan &other) const = default;
};

/// The choices for colliding files: one per item (by its position in the plan), else one for all.
struct CollisionChoices
{
    std::optional<CollisionChoice> forAll;
    QMap<qsizetype, CollisionChoice> perItem;

    std::optional<CollisionChoice> choiceFor(qsizetype item) const;
};

enum class AddOutcome {
    Written, ///< written as a new file
    Replaced, ///< written over the device file of the same name or identifier
    Skipped, ///< it collided and the choice was Skip
    Refused, ///< it cannot be added: `reason`; nothing of it was written
    Unresolved, ///< it collided and no usable choice was given: `reason`
    Failed, ///< its write failed (`reason`), and the batch stopped there
    NotWritten, ///< the batch stopped before it: no space, or an earlier write failed
};

/// What became of one file of the batch.
struct AddedFile
{
    QString sourcePath;
    QString sourceName;
    /// The name it has on the device, or would have had.
    QString deviceName;
    AddOutcome outcome = AddOutcome::NotWritten;
    QString reason; ///< for Refused, Unresolved, Failed and NotWritten

    /// Whether it landed (or would have) under another name than its own.
    bool renamed() const { return deviceName != sourceName; }
    bool done() const
    {
        return outcome == AddOutcome::Written || outcome == AddOutcome::Replaced
            || outcome == AddOutcome::Skipped;
    }
    bool operator==(const AddedFile &other) const = default;
};

/// What adding did.
struct AddResult
{
    QList<AddedFile> files; ///< one per item of the plan, in its order
    bool showcardCreated = false;
    bool scenesDirectoryCreated = false;
    /// Set when nothing was written because the batch does not fit; `notEnoughSpaceMessage`
    /// words it.
    std::optional<FitVerdict> noSpace;
    /// The failure that stopped the batch part way; empty when none did.
    QString failure;

    /// Whether every file was written, or skipped as chosen.
    bool complete() const;
    bool operator==(const AddResult &other) const = default;
};

/// Checks each file of `sourcePaths` (a JSON object the app can read, within its size and
/// nesting bounds), gives it a name FAT can hold, and finds what it collides with on the device
/// and among the files before it. Reads the files and the device; writes nothing. Throws Failure
/// when the device cannot take files: its show card cannot be read, or its scenes directory
/// leads off the drive or is no folder.
AddPlan planAdd(const QString &devicePath, const QStringList &sourcePaths);

/// Adds the files of `plan` as `choices` say: first checks that the scenes directory is as
/// planned and that the whole batch fits (see `checkFit`), then writes the show card and the
/// scenes directory where they are missing, then each file through the guarded writer, in
/// order. Nothing is written when the batch does not fit (`noSpace`). A write that fails
/// stops the batch: the files written before it stay whole, it and the rest are not written.
/// `beforeEachWrite`, when given, is called with each path just before it is written (the
/// place to check the device is still the one opened); a Failure it throws stops the batch as
/// a failed write does. Throws Failure when the device changed since `plan` was made or cannot
/// be measured; nothing is written then.
AddResult addScenes(const AddPlan &plan, const CollisionChoices &choices,
                    const std::function<void(const QString &path)> &beforeEachWrite = {});

/// What the file `item` of a result stands for, in a sentence: "fire.json cannot be added: it
/// is not JSON ...", "what?.json was added as what_.json". Never fails.
QString describeAddedFile(const AddedFile &file);

} // namespace glimmercube
