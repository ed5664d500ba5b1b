#include "core/backup/restore.h"

#include "core/files/containment.h"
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
    for (QString folder = QFileInfo(path).path(); folder != QStringLiteral(".");
         folder = QFileInfo(folder).path()) {
        if (QFileInfo::exists(root + QLatin1Char('/') + folder))
            break;
        missing.prepend(folder);
    }
    return missing;
}

// Creates the folders above `path` (a full path), after checking that the nearest one that
// exists lies on the device, so that no folder is made through a link that leaves it.
void createFolders(const QString &root, const QString &path)
{
    QString existing = QFileInfo(path).path();
    while (!QFileInfo::exists(existing))
        existing = QFileInfo(existing).path();
    if (existing == QFileInfo(path).path())
        return;
    if (!staysInsideRoot(root, existing))
        throw Failure::fromSystem(
            QStringLiteral("Cannot write file '%1': the file links outside the device").arg(path));
    json::createFolders(QFileInfo(path).path());
}

// What a restore writes, in the order it writes it, and what the fit check counts of it.
struct RestoreWrites
{
    QList<RestoreFile> files; ///< the added and replaced files, the show card last
    QList<PlannedWrite> planned;
    int newFolders = 0;
};

RestoreWrites restoreWrites(const RestorePlan &plan)
{
    RestoreWrites writes;
    QSet<QString> newFolders;
    qsizetype showcard = -1;
    for (const RestoreFile &file : plan.files) {
        if (file.change != RestoreChange::Added && file.change != RestoreChange::Replaced)
            continue;
        if (sameNameOnFat(file.path, QStringLiteral("showcard.json")))
            showcard = writes.files.size();
        writes.files.append(file);
        writes.planned.append(
            {QFileInfo(file.path).fileName(), file.bytes,
             file.change == RestoreChange::Replaced ? file.deviceBytes : std::nullopt});
        for (const QString &folder : missingFolders(plan.devicePath, file.path))
            newFolders.insert(fatNameKey(folder));
    }
    // The scenes the show card names are in place before it is.
    if (showcard >= 0)
        writes.files.move(showcard, writes.files.size() - 1);
    writes.newFolders = int(newFolders.size());
    return writes;
}

FitVerdict fitOf(const RestorePlan &plan, bool exact, const RestoreWrites &writes,
                 DeviceSpace space)
{
    if (exact) {
        // Removed before anything is written, so their room is free for the backup's files.
        for (const RestoreFile &file : plan.filesWith(RestoreChange::OnlyOnDevice))
            space.release(file.bytes);
    }
    return checkFit(space, writes.planned, writes.newFolders);
}

} // namespace

RestoreFits restoreFits(const RestorePlan &plan)
{
    const RestoreWrites writes = restoreWrites(plan);
    const DeviceSpace space = measureDeviceSpace(plan.devicePath);
    return {fitOf(plan, false, writes, space), fitOf(plan, true, writes, space)};
}

RestoreResult restoreBackup(const RestorePlan &plan, bool exact,
                            const std::function<void(const QString &path)> &beforeEachWrite)
{
    if (restorableDeviceFiles(plan.devicePath) != plan.deviceFiles)
        throw Failure::stated(QStringLiteral(
            "The files on the device changed since the backup was checked; restore it again"));

    const RestoreWrites writes = restoreWrites(plan);
    RestoreResult result;
    const FitVerdict verdict = fitOf(plan, exact, writes, measureDeviceSpace(plan.devicePath));
    if (!verdict.fits()) {
        result.noSpace = verdict;
        return result;
    }

    const QString root = plan.devicePath + QLatin1Char('/');
    try {
        if (exact) {
            for (const RestoreFile &file : plan.filesWith(RestoreChange::OnlyOnDevice)) {
                if (beforeEachWrite)
                    beforeEachWrite(root + file.path);
                json::removeFile(root + file.path);
                result.removed.append(file.path);
            }
        }
        for (const RestoreFile &file : writes.files) {
            const QString path = root + file.path;
            if (beforeEachWrite)
                beforeEachWrite(path);
            createFolders(plan.devicePath, path);
            // The time goes with the bytes, so that both last on a stick pulled after.
            const QString target = writeTargetInsideRoot(plan.devicePath, path);
            const bool timeSet = json::writeBytes(target, file.content, file.modified);
            result.written.append(file.path);
            if (!timeSet)
                result.timesNotSet.append(file.path);
        }
    } catch (const Failure &failure) {
        result.failure = failure.description();
    }
    return result;
}

} // namespace glimmercube
