/*
 * Looks at the device and the backup's show card ahead of a restore and says what stands in the
 * way. File contents and targets are examined through a DeviceRoot, while the file listing and the
 * show-card lookup go by path. `checkShowcards` needs the plan's `devicePath` and `deviceFiles`
 * filled in beforehand, and what it derives from them later decides which files may be removed
 * early.
 */
#include "core/backup/backup.h"
#include "core/backup/restore_internal.h"
#include "core/content/scene_entries.h"
#include "core/content/showcard.h"
#include "core/content/showcard_damage.h"
#include "core/files/device_root.h"
#include "core/files/json_file.h"
#include "core/support/failure.h"
#include "core/transfer/fat_names.h"

#include <QCryptographicHash>
#include <QSet>

namespace glimmercube::restore_detail {
namespace {

QString quoted(const QString &path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

// Why the file `path` cannot be written where it lands; empty when it can.
QString writeProblem(const DeviceRoot &root, const QString &path)
{
    const DeviceRoot::Entry entry = root.entryAt(path);
    // `at` can name something above `path`: where the device has a file "scenes", "scenes/a.json"
    // is stopped at "scenes", and the message has to name that instead of the target.
    const bool onTheWay = entry.at != path;
    switch (entry.kind) {
    case DeviceRoot::Entry::Missing:
    case DeviceRoot::Entry::File:
        if (!onTheWay && entry.readOnly)
            return quoted(path) + QStringLiteral(" is read-only on the device");
        if (onTheWay && entry.kind == DeviceRoot::Entry::File)
            return quoted(path)
                + QStringLiteral(" needs a folder where the device has the file %1")
                      .arg(quoted(entry.at));
        // What gets here is a writable file or a gap, possibly with folders still to be created;
        // only the lengths of its names remain to be checked.
        break;
    case DeviceRoot::Entry::Folder:
        return quoted(path) + QStringLiteral(" is a folder on the device");
    case DeviceRoot::Entry::Link:
        return onTheWay ? quoted(path)
                + QStringLiteral(" lies in %1, a link on the device").arg(quoted(entry.at))
                        : quoted(path) + QStringLiteral(" is a link on the device");
    case DeviceRoot::Entry::Other:
        return onTheWay ? quoted(path)
                + QStringLiteral(" needs a folder where the device has %1, no regular file")
                      .arg(quoted(entry.at))
                        : quoted(path) + QStringLiteral(" is no regular file on the device");
    }
    const QStringList parts = path.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        // The file is first written under a temporary name, so its own name needs room for the
        // suffix. Folders are created under their final names and need none.
        if (!root.nameFits(parts.at(i), last ? json::temporarySuffixLength : 0))
            return quoted(path)
                + QStringLiteral(" has a name longer than the device's file system takes");
    }
    if (!root.pathFits(path, json::temporarySuffixLength))
        return quoted(path) + QStringLiteral(" is a longer path than the system takes");
    return {};
}

} // namespace

QByteArray digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QMap<QString, DeviceFile> readDeviceFiles(const DeviceRoot &root)
{
    QMap<QString, DeviceFile> files;
    for (const BackupFile &file : deviceFilesToBackUp(root.path())) {
        const QByteArray bytes = root.readBytes(file.path);
        // The size is that of the bytes just read, so it belongs to the same content as the
        // digest.
        files.insert(file.path, {bytes.size(), digestOf(bytes)});
    }
    return files;
}

QString targetProblem(const DeviceRoot &root, const RestorePlan &plan, bool exact)
{
    for (const RestoreFile &file : plan.files) {
        QString problem;
        // `exact` selects the removals instead of adding them to the writes, so a caller planning
        // an exact restore has to ask twice.
        if (!exact
            && (file.change == RestoreChange::Added || file.change == RestoreChange::Replaced))
            problem = writeProblem(root, file.path);
        else if (exact && file.change == RestoreChange::OnlyOnDevice
                 && root.entryAt(file.path).readOnly)
            problem = quoted(file.path) + QStringLiteral(" is read-only on the device");
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

void checkShowcards(RestorePlan &plan, const std::optional<QByteArray> &backupShowcard)
{
    // Unset means no order could be read; an empty list is an order without entries.
    // `orderChanges` relies on the difference.
    std::optional<QStringList> backupOrder;
    if (!backupShowcard) {
        plan.showcard = BackupShowcard::Missing;
    } else if (const ShowcardDiagnosis backup = diagnoseShowcardText(*backupShowcard);
               backup.health != ShowcardHealth::Readable) {
        plan.showcard = BackupShowcard::Damaged;
        plan.showcardDamage = backup.reason;
    } else {
        plan.showcard = BackupShowcard::Sound;
        try {
            backupOrder = Showcard::fromJson(json::parse(*backupShowcard)).order;
        } catch (const Failure &) {
            // Readable by the diagnosis is readable by the lookup.
        }
        plan.backupOrderEntries = backupOrder ? backupOrder->size() : 0;
    }

    std::optional<QStringList> deviceOrder;
    // The show card counts as played from the start, even when it cannot be read, so that it is
    // never among the files removed early to make room.
    QSet<QString> played{fatNameKey(QStringLiteral("showcard.json"))};
    try {
        const ShowcardLookup lookup = lookupShowcard(plan.devicePath);
        // Taken before the scenes are listed, so the order can still be compared when no folder
        // was found or the listing fails.
        if (lookup.outcome != ShowcardOutcome::NoShowcard)
            deviceOrder = lookup.showcard.order;
        if (lookup.outcome == ShowcardOutcome::Found) {
            const QStringList files = listScenesDirectory(lookup.scenesDirectory, plan.devicePath);
            const SceneEntryIndex index(files);
            // Builds paths as `deviceFiles` spells them: "scenes" and "a.json" give
            // "scenes/a.json". With no folder named there must be no leading "/", or nothing would
            // match.
            const QString folder = lookup.showcard.scenes.isEmpty()
                ? QString()
                : lookup.showcard.scenes + QLatin1Char('/');
            for (const QString &entry : std::as_const(lookup.showcard.order)) {
                // One entry can name several files, and each counts as played. The positions refer
                // to `files`, the list the index was built from.
                for (const qsizetype position : index.filesNamedBy(entry))
                    played.insert(fatNameKey(folder + files.at(position)));
            }
        }
    } catch (const Failure &) {
        // A show card that cannot be read plays nothing.
    }
    plan.deviceOrderEntries =
        deviceOrder ? std::optional<qsizetype>(deviceOrder->size()) : std::nullopt;
    // Sequence matters, not just the number of entries: "a, b" against "b, a" is a change although
    // both count 2. A device without a readable order differs from any backup order, even an empty
    // one.
    plan.orderChanges = backupOrder && backupOrder != deviceOrder;
    plan.playedFiles.clear();
    // Matched by FAT key but stored in the device's own spelling, because `restoreSteps` looks
    // paths up in `playedFiles` by exact text.
    for (auto it = plan.deviceFiles.cbegin(); it != plan.deviceFiles.cend(); ++it) {
        if (played.contains(fatNameKey(it.key())))
            plan.playedFiles.append(it.key());
    }
}

} // namespace glimmercube::restore_detail
