/*
 * Compares the files of a stick's image with their state before and after a write, and gathers
 * each contradiction as a line in the verdict's faults. The file system is checked first; then
 * temporaries are taken out of the listing, each remaining path is classed as old or new, and
 * those classes serve to check the write order. A fault does not end the judging, so one verdict
 * can report several. A succeeded write is held to more: new versions only, no temporaries, and
 * the recorded times.
 */
#include "judge.h"

#include "core/files/json_file.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace glimmercube::testing {
namespace {

// Tells a missing file from an empty one, which reads "0 bytes".
QString sizeOf(const StickFiles &files, const QString &path)
{
    return files.contains(path) ? QStringLiteral("%1 bytes").arg(files.value(path).size())
                                : QStringLiteral("absent");
}

} // namespace

PulledStick judgePulledStick(const FatImage &image, const WritePath &path, const Expected &expected,
                             bool succeeded)
{
    PulledStick verdict;
    // With a null pointer fsckComplaints reports lost clusters as complaints; during a write they
    // are counted instead.
    if (const QString fsck =
            fsckComplaints(image, true, succeeded ? nullptr : &verdict.lostClusters);
        !fsck.isEmpty())
        verdict.faults.append(QStringLiteral("fsck.vfat -n: ") + fsck);

    StickFiles files = filesOnStick(image);
    // The pattern is the core's: whatever the writer names its temporaries, only those pass.
    for (auto file = files.begin(); file != files.end();) {
        if (json::isTemporaryFileName(QFileInfo(file.key()).fileName())) {
            verdict.temporaries.append(file.key());
            file = files.erase(file);
        } else {
            ++file;
        }
    }
    if (succeeded && !verdict.temporaries.isEmpty())
        verdict.faults.append(QStringLiteral("temporary files left after the write succeeded: ")
                              + verdict.temporaries.join(u", "));

    // The old state is that of the stick written to: the backup stick's files when the write goes
    // there, otherwise the device's.
    const StickFiles &before = path.writesBackupStick() ? *path.backupStick : path.device;
    const StickFiles &after = expected.written;
    // The union of all three sets brings up files missing from the stick as well as files that
    // belong to neither state.
    QSet<QString> paths(before.keyBegin(), before.keyEnd());
    paths.unite(QSet<QString>(after.keyBegin(), after.keyEnd()));
    paths.unite(QSet<QString>(files.keyBegin(), files.keyEnd()));
    QMap<QString, bool> holdsNew; // the files the write changes
    for (const QString &file : paths) {
        if (!before.contains(file) && !after.contains(file)) {
            verdict.faults.append(
                QStringLiteral("%1 (%2) is no file of the write").arg(file, sizeOf(files, file)));
            continue;
        }
        const bool present = files.contains(file);
        // Where a state lacks the file, absence is what matches it: a file yet to be created
        // counts as old while missing, and a deleted one as new once missing.
        const bool isOld =
            before.contains(file) ? present && files.value(file) == before.value(file) : !present;
        bool isNew =
            after.contains(file) ? present && files.value(file) == after.value(file) : !present;
        // The archive is not compared byte for byte with the expected one, but judged by
        // archiveFault against the device's files.
        if (file == path.archive)
            isNew = present && archiveFault(files, file, path.device).isEmpty();
        if (succeeded ? !isNew : !isNew && !isOld) {
            verdict.faults.append(QStringLiteral("%1 is %2: its old version is %3, its new one %4")
                                      .arg(file,
                                           present
                                               ? sizeOf(files, file) + QStringLiteral(" of neither")
                                               : QStringLiteral("missing"),
                                           sizeOf(before, file), sizeOf(after, file)));
            continue;
        }
        // A file equal in both states is old and new at once and says nothing about progress.
        // value() gives empty contents for a missing path, so contains() is needed to tell an
        // empty file from none.
        if (before.value(file) != after.value(file) || before.contains(file) != after.contains(file)
            || file == path.archive) {
            holdsNew.insert(file, isNew);
            ++(isNew ? verdict.changed : verdict.unchanged);
        }
    }

    // The write makes each file durable before it starts the next.
    QString firstOld;
    // With the order A, B, C, finding new, old, new makes B the first old file and C a fault; new,
    // new, old passes. Files already faulted above are not in holdsNew and are skipped.
    for (const QString &file : path.writeOrder) {
        if (!holdsNew.contains(file))
            continue;
        if (!holdsNew.value(file) && firstOld.isEmpty())
            firstOld = file;
        else if (holdsNew.value(file) && !firstOld.isEmpty())
            verdict.faults.append(QStringLiteral("%1 holds its new version, but %2, written "
                                                 "before it, still its old one")
                                      .arg(file, firstOld));
    }
    if (succeeded) {
        for (auto time = path.times.cbegin(); time != path.times.cend(); ++time) {
            const QString stored = modifiedOnStick(image, time.key());
            if (stored != time.value())
                verdict.faults.append(QStringLiteral("%1 is dated %2, the write set %3")
                                          .arg(time.key(), stored, time.value()));
        }
    }
    return verdict;
}

} // namespace glimmercube::testing
