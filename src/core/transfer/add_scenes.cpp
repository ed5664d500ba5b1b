/*
 * Carries out a plan made by planAdd(). It first checks that the device still matches the plan,
 * then settles the fate of each file from the user's choices, and then checks that all planned
 * writes fit. Only after that does it write: the show card if missing, the scenes folder if
 * missing, then the files in order. The first failed write ends the batch, and what was written
 * before it stays. The result has one entry per planned item, which describeAddedFile() turns into
 * a sentence.
 */
#include "core/transfer/add_scenes.h"

#include "core/content/showcard.h"
#include "core/files/containment.h"
#include "core/files/json_file.h"
#include "core/support/failure.h"
#include "core/transfer/transfer_internal.h"

#include <QFileInfo>

#include <algorithm>

namespace glimmercube {
namespace {

// One file the batch writes.
struct Target
{
    // Index into both plan.items and result.files, which run in parallel.
    qsizetype item;
    QString name;
    // Decides whether the write goes through writeTargetInsideRoot(), whether an old size enters
    // the space check, and which outcome is recorded.
    bool replaces;
};

// Decides, for each item, what becomes of it, and collects the files to write.
QList<Target> decide(const AddPlan &plan, const CollisionChoices &choices, AddResult &result)
{
    // Expects result.files to hold one entry per item already. Items that become targets keep the
    // outcome NotWritten until their write succeeds.
    QList<Target> targets;
    for (qsizetype i = 0; i < plan.items.size(); ++i) {
        const AddItem &item = plan.items.at(i);
        AddedFile &file = result.files[i];
        file.deviceName = item.deviceName;
        if (item.refused()) {
            file.outcome = AddOutcome::Refused;
            file.reason = item.refusal;
            continue;
        }
        // Comes before the question of a choice: a file that clashes with an earlier one of the
        // batch takes its numbered name without asking. planAdd() picked that name to be free on
        // the device as well.
        if (!item.sameAsEarlier.isEmpty()) {
            file.deviceName = item.keepBothName;
            targets.append({i, item.keepBothName, false});
            continue;
        }
        if (!item.needsChoice()) {
            targets.append({i, item.deviceName, false});
            continue;
        }
        const std::optional<CollisionChoice> choice = choices.choiceFor(i);
        const QString taken = QStringLiteral("it collides with %1 on the device")
                                  .arg(item.collidesWith.join(QStringLiteral(", ")));
        if (!choice) {
            file.outcome = AddOutcome::Unresolved;
            file.reason = taken;
        } else if (*choice == CollisionChoice::Skip) {
            file.outcome = AddOutcome::Skipped;
        } else if (*choice == CollisionChoice::KeepBoth) {
            file.deviceName = item.keepBothName;
            targets.append({i, item.keepBothName, false});
        } else if (item.replaceTarget.isEmpty()) {
            // Replace was chosen, but planAdd() found no single scene to overwrite, so the file is
            // left out rather than one being picked for the user.
            file.outcome = AddOutcome::Unresolved;
            file.reason = taken + QStringLiteral(", so there is no one file to replace");
        } else {
            file.deviceName = item.replaceTarget;
            targets.append({i, item.replaceTarget, true});
        }
    }
    return targets;
}

// The folders between the nearest existing one and `path`, which creating it adds.
int missingFolders(const QString &path)
{
    // With only "/mnt/d" present, "/mnt/d/a/b" gives 2; an existing path gives 0.
    int count = 0;
    for (QString folder = path; !QFileInfo::exists(folder);) {
        ++count;
        const QString above = QFileInfo(folder).path();
        // A root is its own parent, so without this test a path whose root does not exist would
        // loop forever.
        if (above == folder)
            break;
        folder = above;
    }
    return count;
}

} // namespace

bool AddResult::complete() const
{
    // failure is tested apart from the files because creating the show card can fail even when no
    // file was due to be written.
    if (noSpace || !failure.isEmpty())
        return false;
    return std::all_of(files.cbegin(), files.cend(),
                       [](const AddedFile &file) { return file.done(); });
}

// Throws a Failure if the device no longer matches the plan. A Failure during the writes is caught
// and reported in the result instead, so the caller still learns which files arrived.
AddResult addScenes(const AddPlan &plan, const CollisionChoices &choices,
                    const std::function<void(const QString &path)> &beforeEachWrite)
{
    const transfer_detail::DeviceFolder folder =
        transfer_detail::inspectDeviceFolder(plan.devicePath);
    // The two == tests look inverted but are not: createsShowcard was stored as the negation of
    // hasShowcard, so equal values mean that the card has appeared or vanished since. The same
    // goes for the folder.
    if (folder.path != plan.scenesDirectory || folder.hasShowcard == plan.createsShowcard
        || folder.exists == plan.createsScenesDirectory || folder.entries != plan.deviceEntries)
        throw Failure::stated(QStringLiteral(
            "The scenes on the device changed since the files were checked; add them again"));

    AddResult result;
    // Must run before decide(), which fills these entries by index.
    for (const AddItem &item : plan.items)
        result.files.append(
            {item.sourcePath, item.sourceName, item.deviceName, AddOutcome::NotWritten, {}});
    const QList<Target> targets = decide(plan, choices, result);

    // Built once, so the size given to the space check is that of the bytes written later.
    const QByteArray showcard = json::writtenForm(Showcard().toJson());
    QList<PlannedWrite> writes;
    if (plan.createsShowcard)
        writes.append({QStringLiteral("showcard.json"), showcard.size(), std::nullopt});
    for (const Target &target : targets) {
        const AddItem &item = plan.items.at(target.item);
        writes.append({target.name, item.bytes.size(),
                       target.replaces ? std::optional(item.replaceTargetBytes) : std::nullopt});
    }
    const FitVerdict verdict =
        checkFit(measureDeviceSpace(plan.devicePath), writes,
                 plan.createsScenesDirectory ? missingFolders(plan.scenesDirectory) : 0);
    // Nothing has been written yet at this point. Only targets get this reason; skipped, refused
    // and unresolved files keep what decide() recorded.
    if (!verdict.fits()) {
        result.noSpace = verdict;
        for (const Target &target : targets)
            result.files[target.item].reason = QStringLiteral("there is not enough space");
        return result;
    }

    // The callback is optional. It gets the exact path about to be written, for the show card too,
    // but is not called when folders are created.
    auto write = [&](const QString &path, const QByteArray &bytes) {
        if (beforeEachWrite)
            beforeEachWrite(path);
        json::writeBytes(path, bytes);
    };
    // Both live outside the try block so that the handler can tell how far the batch came.
    qsizetype next = 0;
    bool writingFiles = false;
    try {
        if (plan.createsShowcard) {
            write(showcardPath(plan.devicePath), showcard);
            result.showcardCreated = true;
        }
        if (plan.createsScenesDirectory) {
            json::createFolders(plan.scenesDirectory);
            result.scenesDirectoryCreated = true;
        }
        writingFiles = true;
        for (; next < targets.size(); ++next) {
            const Target &target = targets.at(next);
            const QString path = plan.scenesDirectory + QLatin1Char('/') + target.name;
            // A replaced scene may be a link that stays on the drive: it is written through.
            write(target.replaces ? writeTargetInsideRoot(plan.devicePath, path) : path,
                  plan.items.at(target.item).bytes);
            // Reached only when the write has returned, so a file whose write threw is not marked
            // as done.
            result.files[target.item].outcome =
                target.replaces ? AddOutcome::Replaced : AddOutcome::Written;
        }
    } catch (const Failure &failure) {
        result.failure = failure.description();
        // If the second of three targets fails, next is 1: the first keeps its outcome, the second
        // becomes Failed and the third stays NotWritten with the general reason. If the show card
        // or the folder fails, writingFiles is still false and all targets get the general reason.
        for (qsizetype i = next; i < targets.size(); ++i) {
            AddedFile &file = result.files[targets.at(i).item];
            if (writingFiles && i == next) {
                file.outcome = AddOutcome::Failed;
                file.reason = failure.description();
            } else {
                file.reason = QStringLiteral("the batch stopped at a failed write");
            }
        }
    }
    return result;
}

QString describeAddedFile(const AddedFile &file)
{
    switch (file.outcome) {
    case AddOutcome::Written:
        // The name on the device is mentioned only when it differs, so the user can find the file
        // there.
        return file.renamed()
            ? QStringLiteral("%1 was added as %2").arg(file.sourceName, file.deviceName)
            : QStringLiteral("%1 was added").arg(file.sourceName);
    case AddOutcome::Replaced:
        return QStringLiteral("%1 replaced %2").arg(file.sourceName, file.deviceName);
    case AddOutcome::Skipped:
        return QStringLiteral("%1 was skipped").arg(file.sourceName);
    case AddOutcome::Refused:
        return QStringLiteral("%1 cannot be added: %2").arg(file.sourceName, file.reason);
    case AddOutcome::Unresolved:
        return QStringLiteral("%1 was not added: %2").arg(file.sourceName, file.reason);
    case AddOutcome::Failed:
        return QStringLiteral("%1 could not be written: %2").arg(file.sourceName, file.reason);
    // Leaves the switch for the shared return below, whose reason was set by the space check or by
    // the stopped batch.
    case AddOutcome::NotWritten:
        break;
    }
    return QStringLiteral("%1 was not written: %2").arg(file.sourceName, file.reason);
}

} // namespace glimmercube
