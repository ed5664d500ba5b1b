/*
 * Turns a checked plan into an ordered list of writes and removals and carries it out on the
 * device. `restoreSteps` makes that list together with its space verdict; `restoreFits` keeps only
 * the verdict, while `restoreBackup` also runs the steps. Before the first step, a refusal, a
 * changed device or an unusable target is thrown as a Failure. Once the steps run, a Failure ends
 * up in the result, next to the lists of what was done and what was not.
 */
#include "core/backup/restore.h"

#include "core/backup/restore_internal.h"
#include "core/files/device_root.h"
#include "core/files/json_file.h"
#include "core/support/failure.h"
#include "core/transfer/fat_names.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>

namespace glimmercube {
namespace {

// The folders above `path` that do not exist yet, nearest the root first.
QStringList missingFolders(const QString &root, const QString &path)
{
    QStringList missing;
    // The path of a bare file name is ".", which ends the walk up. The first folder that exists
    // ends it too, as those above it must exist as well: with only "scenes" on the device,
    // "scenes/new/a.json" gives just "scenes/new".
    for (QString folder = QFileInfo(path).path(); folder != QStringLiteral(".");
         folder = QFileInfo(folder).path()) {
        if (QFileInfo::exists(root + QLatin1Char('/') + folder))
            break;
        missing.prepend(folder);
    }
    return missing;
}

// One change of a restore: a file of the plan written, or (`remove`) removed.
struct RestoreStep
{
    // Points into the plan's `files`, so the plan must outlive the steps and stay unmodified while
    // they are in use.
    const RestoreFile *file = nullptr;
    bool remove = false;
};

// What a restore does, in the order it does it, and whether that fits.
struct RestoreSteps
{
    QList<RestoreStep> steps;
    FitVerdict fit;
};

// The backup's files first, the show card last, so that the device plays its old order until
// the new one is in place with every scene it names; the files only on the device go between,
// or, where the writes need their room, those the device's show card does not play go first.
RestoreSteps restoreSteps(const RestorePlan &plan, bool exact, DeviceSpace space)
{
    QList<RestoreStep> writes;
    QList<RestoreStep> showcard;
    QList<PlannedWrite> planned;
    // Keyed by FAT name so that a folder several files need counts once: two new files in a
    // missing "scenes/new" cost one folder, however each spells its case.
    QSet<QString> newFolders;
    for (const RestoreFile &file : plan.files) {
        if (file.change != RestoreChange::Added && file.change != RestoreChange::Replaced)
            continue;
        (sameNameOnFat(file.path, QStringLiteral("showcard.json")) ? showcard : writes)
            .append({&file, false});
        planned.append({QFileInfo(file.path).fileName(), file.bytes,
                        file.change == RestoreChange::Replaced ? file.deviceBytes : std::nullopt});
        for (const QString &folder : missingFolders(plan.devicePath, file.path))
            newFolders.insert(fatNameKey(folder));
    }
    QList<RestoreStep> roomFirst;
    QList<RestoreStep> removals;
    for (const RestoreFile &file : plan.files) {
        if (exact && file.change == RestoreChange::OnlyOnDevice)
            removals.append({&file, true});
    }
    RestoreSteps steps;
    // The first verdict counts no removal, since normally the writes come before them and cannot
    // use their room.
    steps.fit = checkFit(space, planned, int(newFolders.size()));
    if (!steps.fit.fits() && exact) {
        // Walking backwards keeps the indices still to come valid after `takeAt`, and prepending
        // puts the moved files back in plan order. Each removal the show card does not play moves,
        // even if fewer would give enough room. Played files stay behind the writes, so their
        // bytes are not released.
        for (qsizetype i = removals.size() - 1; i >= 0; --i) {
            if (plan.playedFiles.contains(removals.at(i).file->path))
                continue;
            // `space` is this function's own copy, so the caller's measure stays as it was for
            // another verdict.
            space.release(removals.at(i).file->bytes);
            roomFirst.prepend(removals.takeAt(i));
        }
        steps.fit = checkFit(space, planned, int(newFolders.size()));
    }
    steps.steps = roomFirst + writes + removals + showcard;
    return steps;
}

QString filesText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(count);
}

} // namespace

RestoreFits restoreFits(const RestorePlan &plan)
{
    // Measured once, so that the two verdicts differ by the removals and not by a change in free
    // space between them.
    const DeviceSpace space = measureDeviceSpace(plan.devicePath);
    return {restoreSteps(plan, false, space).fit, restoreSteps(plan, true, space).fit};
}

ExactRemoval exactRemoval(const RestorePlan &plan)
{
    ExactRemoval removal;
    removal.deviceFiles = plan.deviceFiles.size();
    for (const RestoreFile &file : plan.files) {
        if (file.change != RestoreChange::OnlyOnDevice)
            continue;
        ++removal.removed;
        removal.removesShowcard =
            removal.removesShowcard || sameNameOnFat(file.path, QStringLiteral("showcard.json"));
    }
    return removal;
}

QString exactRemovalQuestion(const RestorePlan &plan, const QString &deviceName)
{
    const ExactRemoval removal = exactRemoval(plan);
    // The count goes in first and the two texts together, so a "%1" within the device name is not
    // taken for a placeholder.
    return QStringLiteral("This removes %1 of %2 from %3")
        .arg(removal.removed)
        .arg(filesText(removal.deviceFiles), deviceName);
}

QString notABackupSentence(const RestorePlan &plan)
{
    const QString archive = QFileInfo(plan.archivePath).fileName();
    switch (plan.showcard) {
    case BackupShowcard::Sound:
        break;
    case BackupShowcard::Missing:
        return QStringLiteral("%1 is not a backup of a device: it holds no showcard.json")
            .arg(archive);
    case BackupShowcard::Damaged:
        return QStringLiteral("%1 is not a backup of a device: its showcard.json is damaged and "
                              "is not restored: %2")
            .arg(archive, plan.showcardDamage);
    }
    return {};
}

QString orderChangeSentence(const RestorePlan &plan)
{
    // The second test also guards the dereferences of `backupOrderEntries` below.
    if (!plan.orderChanges || !plan.backupOrderEntries)
        return {};
    const auto entries = [](qsizetype count) {
        return count == 1 ? QStringLiteral("1 entry") : QStringLiteral("%1 entries").arg(count);
    };
    if (!plan.deviceOrderEntries)
        return QStringLiteral("The device has no scene order it can read; the backup's is "
                              "written: %1")
            .arg(entries(*plan.backupOrderEntries));
    return QStringLiteral("The scene order will be replaced: %1 → %2")
        .arg(*plan.deviceOrderEntries)
        .arg(entries(*plan.backupOrderEntries));
}

RestoreRefusal restoreRefusal(const RestorePlan &plan, const RestoreChoice &choice)
{
    // The first reason that applies is the one returned, so accepting an archive that is no backup
    // can still lead to a refusal for a file that cannot be removed, and the question about
    // removals comes last.
    if (!plan.isDeviceBackup() && !choice.notABackupAccepted)
        return {RestoreRefusal::NotABackup, notABackupSentence(plan)};
    if (choice.exact && !plan.exactRefusal.isEmpty())
        return {RestoreRefusal::CannotRemove, plan.exactRefusal};
    // Exactly half passes without a question: removing 2 of 4 files does (4 > 4 is false), while 3
    // of 5 needs confirmation (6 > 5).
    if (choice.exact && !choice.removalConfirmed && exactRemoval(plan).needsConfirmation())
        return {RestoreRefusal::NotConfirmed,
                exactRemovalQuestion(plan, QStringLiteral("the device"))
                    + QStringLiteral(", and that was not confirmed")};
    return {};
}

RestoreResult restoreBackup(const RestorePlan &plan, const RestoreChoice &choice,
                            const std::function<void(const QString &path)> &beforeEachWrite)
{
    if (const RestoreRefusal refusal = restoreRefusal(plan, choice);
        refusal.kind != RestoreRefusal::None)
        throw Failure::stated(refusal.words);
    // Every step from here on goes relative to this folder: a device that leaves the path
    // takes the restore's writes with it, or fails them, and never leaves them at the path.
    const DeviceRoot root(plan.devicePath);
    QMap<QString, QByteArray> digests;
    const QMap<QString, restore_detail::DeviceFile> device = restore_detail::readDeviceFiles(root);
    for (auto it = device.cbegin(); it != device.cend(); ++it)
        digests.insert(it.key(), it->digest);
    // Comparing the whole maps also catches a file that was added, removed or renamed since the
    // check, not just changed bytes.
    if (digests != plan.deviceFiles)
        throw Failure::stated(QStringLiteral(
            "The files on the device changed since the backup was checked; restore it again"));
    // `targetProblem` looks either at the writes or at the removals, so an exact restore needs
    // both passes. Otherwise the second pass repeats the first.
    for (const bool exact : {false, choice.exact}) {
        if (const QString problem = restore_detail::targetProblem(root, plan, exact);
            !problem.isEmpty())
            throw Failure::stated(QStringLiteral("%1 cannot be restored: %2")
                                      .arg(QFileInfo(plan.archivePath).fileName(), problem));
    }
    // The measure below goes by path and not through the held root, so the path must still lead to
    // that root.
    root.requireInPlace();

    RestoreResult result;
    const RestoreSteps steps =
        restoreSteps(plan, choice.exact, measureDeviceSpace(plan.devicePath));
    // Too little space is a result and not a Failure; the lists stay empty because no step was
    // tried.
    if (!steps.fit.fits()) {
        result.noSpace = steps.fit;
        return result;
    }

    // Declared outside the `try` so that the handler knows where the run stopped. It advances only
    // after a step's last check: if the step at index 3 of 10 fails, 3 are done and indices 3 to 9
    // are reported as not done.
    qsizetype done = 0;
    try {
        for (; done < steps.steps.size(); ++done) {
            const RestoreStep &step = steps.steps.at(done);
            // Called ahead of the root check, so that a device swapped while the callback runs is
            // noticed before the step touches anything.
            if (beforeEachWrite)
                beforeEachWrite(root.pathOf(step.file->path));
            root.requireInPlace();
            if (step.remove) {
                root.removeFile(step.file->path);
            } else if (!root.writeBytes(step.file->path, step.file->content, step.file->modified)) {
                // The bytes are in place here and only the time is missing, so the file still
                // counts as written.
                result.timesNotSet.append(step.file->path);
            }
            // A device that left during the step may hold it or not: it counts as not done.
            root.requireInPlace();
            (step.remove ? result.removed : result.written).append(step.file->path);
        }
    } catch (const Failure &failure) {
        result.failure = failure.description();
        for (qsizetype i = done; i < steps.steps.size(); ++i) {
            const RestoreStep &step = steps.steps.at(i);
            (step.remove ? result.notRemoved : result.notWritten).append(step.file->path);
        }
        // The step that was cut off may already have been noted here before the second root check
        // threw. It is now listed as not written, so it must not also appear as written without
        // its time.
        if (done < steps.steps.size())
            result.timesNotSet.removeAll(steps.steps.at(done).file->path);
    }
    return result;
}

} // namespace glimmercube
