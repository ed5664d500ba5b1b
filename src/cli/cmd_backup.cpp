/*
 * Saves a device into a zip archive and puts one back, as the backup and restore commands. Each
 * handler takes the parsed invocation, leaves the file work to the core functions, prints one JSON
 * document and returns the exit status. A restore runs in the order plan, refusal check, sweep,
 * write, report; a dry run shares the first two steps and then ends with the space verdict.
 * Refusals are thrown before a document is printed, while a lack of space or a stopped restore is
 * reported after it. The handlers read their arguments by position, so the order declared in
 * backupCommands must match.
 */
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "core/backup/backup.h"
#include "core/backup/restore.h"
#include "core/discovery/device_info.h"

#include <QHash>

namespace glimmercube::cli {
namespace {

// The option table and the has() calls share these constants, so an option cannot be declared
// under one spelling and looked up under another. They are built during program start, so
// backupCommands must not be called from another file's static initialisation.
const QString kExact = QStringLiteral("--exact");
const QString kDryRun = QStringLiteral("--dry-run");
const QString kForce = QStringLiteral("--force");
const QString kYes = QStringLiteral("--yes");

Argument archiveArgument(const QString &help)
{
    return {QStringLiteral("ARCHIVE"), help, ValueKind::Text};
}

Json pathsWith(const RestorePlan &plan, RestoreChange change)
{
    // Starts as an array, so a group without files prints as [] and not as null.
    Json files = Json::array();
    for (const RestoreFile &file : plan.filesWith(change)) {
        Json entry = {{"path", toJson(file.path)}, {"bytes", file.bytes}};
        // Only a replaced file has two sizes to compare: "bytes" is the backup's and "deviceBytes"
        // the one on the device. The other groups leave the key out.
        if (change == RestoreChange::Replaced)
            entry["deviceBytes"] = toJson(file.deviceBytes);
        files.push_back(entry);
    }
    return files;
}

Json planJson(const RestorePlan &plan, bool exact)
{
    // The words are part of the printed format. A value missing from this table would come out as
    // an empty string, so a new BackupShowcard value needs an entry here.
    static const QHash<BackupShowcard, QString> showcards{
        {BackupShowcard::Sound, QStringLiteral("sound")},
        {BackupShowcard::Missing, QStringLiteral("missing")},
        {BackupShowcard::Damaged, QStringLiteral("damaged")}};
    // Stays null when the order does not change, so the key is present in every document. A change
    // from 12 to 15 entries prints as {"from": 12, "to": 15}.
    Json orderChange = nullptr;
    if (plan.orderChanges)
        orderChange = {{"from", toJson(plan.deviceOrderEntries)},
                       {"to", toJson(plan.backupOrderEntries)}};
    // Each inner list is a pair that begins with a string, which is what makes the JSON library
    // build an object here and not an array. The restore help spells out these keys, so both have
    // to change together.
    return {{"added", pathsWith(plan, RestoreChange::Added)},
            {"replaced", pathsWith(plan, RestoreChange::Replaced)},
            {"unchanged", pathsWith(plan, RestoreChange::Unchanged)},
            {"onlyOnDevice", pathsWith(plan, RestoreChange::OnlyOnDevice)},
            {"exact", exact},
            {"backupShowcard", toJson(showcards.value(plan.showcard))},
            {"orderChange", orderChange}};
}

// What the run and the dry run alike refuse, writing nothing: the same verdict for both.
void refuseWhatTheCoreRefuses(const RestorePlan &plan, const RestoreChoice &choice,
                              const QString &root)
{
    // The choice goes in with the plan, because --exact, --force and --yes decide what counts as a
    // refusal. Each kind but None ends in failWith, which does not return, so no case falls into
    // the next. A new kind needs its own case, or the restore would go ahead.
    const RestoreRefusal refusal = restoreRefusal(plan, choice);
    switch (refusal.kind) {
    case RestoreRefusal::None:
        return;
    case RestoreRefusal::NotABackup:
        failWith(Failed,
                 refusal.words + QStringLiteral("; add --force to restore its files all the same"));
    // No option is suggested here, unlike in the cases around it, because none of them lifts this
    // refusal.
    case RestoreRefusal::CannotRemove:
        failWith(Failed, refusal.words);
    case RestoreRefusal::NotConfirmed:
        failWith(Failed,
                 exactRemovalQuestion(plan, DeviceInfo::fromPath(root).displayName())
                     + QStringLiteral("; add --yes to do so"));
    }
}

// Gives the figures as JSON and the sentence through `message`, so the document and the line on
// standard error use the same words. Both callers reach it only with a verdict that does not fit.
Json notEnoughSpace(const QString &root, const FitVerdict &verdict, QString &message)
{
    const SpaceFigures figures = verdict.shortfall();
    message = notEnoughSpaceMessage(DeviceInfo::fromPath(root).displayName(), verdict);
    return {{"message", toJson(message)},
            {"neededBytes", figures.neededBytes},
            {"freeBytes", figures.freeBytes}};
}

int backup(const Invocation &invocation)
{
    const QString root = invocation.arguments.at(0);
    // Asks only for a folder and does not use openDevice, so a damaged show card does not stop a
    // backup at this point.
    requireFolder(root);
    const BackupResult result = backUpDevice(root, invocation.arguments.at(1));
    QStringList paths;
    for (const BackupFile &file : result.files)
        paths.append(file.path);
    return printJson({{"archive", toJson(result.archivePath)},
                      {"files", toJson(paths)},
                      {"bytes", result.totalBytes()}});
}

int restore(const Invocation &invocation)
{
    const QString root = invocation.arguments.at(0);
    // Filled by position: exact, force, yes. All three are plain flags, so a swapped pair would
    // still compile and, for instance, let --force confirm a removal.
    const RestoreChoice choice{invocation.has(kExact), invocation.has(kForce),
                               invocation.has(kYes)};
    requireFolder(root);
    // This branch calls neither the sweep nor restoreBackup, and both of its ways out return
    // before the code that does.
    if (invocation.has(kDryRun)) {
        const RestorePlan plan = planRestore(root, invocation.arguments.at(1));
        refuseWhatTheCoreRefuses(plan, choice, root);
        Json document = planJson(plan, choice.exact);
        // Set to null first, so the key is there whether or not the files fit.
        document["notEnoughSpace"] = nullptr;
        // The verdict depends on --exact, since removing files that are only on the device can
        // change the room there is.
        const FitVerdict fit = restoreFits(plan).of(choice.exact);
        if (fit.fits())
            return printJson(document);
        QString message;
        document["notEnoughSpace"] = notEnoughSpace(root, fit, message);
        // The document is printed even though the run fails: the caller gets the full plan with
        // the missing space on standard output, then the message on standard error and the status
        // Failed.
        printJson(document);
        return reportError(Failed, message + QStringLiteral("; nothing would be written"));
    }

    // A refused archive writes nothing; a taken one first sweeps, which may make room.
    const RestorePlan plan = planRestore(root, invocation.arguments.at(1));
    // Has to come before the sweep, which already deletes files from the device.
    refuseWhatTheCoreRefuses(plan, choice, root);
    const QStringList swept = sweepBeforeWriting(root);
    // A restore that stops partway comes back as a result with `failure` or `noSpace` set, so the
    // document below can still say how far it got.
    const RestoreResult result = restoreBackup(plan, choice);

    // The plan's groups say what was meant to happen, and the lists added below say what did;
    // after a stopped restore the two differ.
    Json document = planJson(plan, choice.exact);
    document["written"] = toJson(result.written);
    document["removed"] = toJson(result.removed);
    document["notWritten"] = toJson(result.notWritten);
    document["notRemoved"] = toJson(result.notRemoved);
    document["timesNotSet"] = toJson(result.timesNotSet);
    document["notEnoughSpace"] = nullptr;
    document["failure"] =
        result.failure.isEmpty() ? Json(nullptr) : toJson(plainWords(result.failure));
    document["sweptTemporaryFiles"] = toJson(swept);
    QString problem;
    // Tested before `failure`, because in this case nothing was written and a count of written
    // files would mislead.
    if (result.noSpace) {
        QString message;
        document["notEnoughSpace"] = notEnoughSpace(root, *result.noSpace, message);
        problem = message + QStringLiteral("; nothing was written");
    } else if (!result.failure.isEmpty()) {
        // Removals count as changes along with writes. With 5 files written, 1 removed, 2 not
        // written and 1 not removed, the message ends in "6 written, 3 not".
        problem = QStringLiteral("the restore stopped: %1; %2 written, %3 not")
                      .arg(plainWords(result.failure))
                      .arg(result.written.size() + result.removed.size())
                      .arg(result.notWritten.size() + result.notRemoved.size());
    }
    printJson(document);
    // Only a lack of space or a failure changes the status. Entries in timesNotSet show up in the
    // document but still end in Done.
    return problem.isEmpty() ? Done : reportError(Failed, problem);
}

} // namespace

// The handlers have internal linkage, so this table is the way the rest of the program reaches
// them.
std::vector<Command> backupCommands()
{
    const Argument root = rootArgument();
    // Entries are filled by position, from the name and help texts through arguments and options
    // to the handler. Limits in the help, such as 10000 files or 3.8 MB, are only text here:
    // nothing in the table enforces them, so a changed limit needs its sentence changed too. The
    // same goes for the described output, which has to follow the keys the handlers write.
    return {
        {QStringLiteral("backup"),
         QStringLiteral("save every file of the device into one zip archive"),
         QStringLiteral(
             "Writes every regular file of the device (the files its disk usage counts, less the "
             "systems' own folders such as System Volume Information and .Trash-*) into the zip "
             "archive ARCHIVE, stored uncompressed with its relative path and modification time. "
             "The archive is written under a temporary name beside ARCHIVE and read back, every "
             "file's size, checksum and bytes checked, before it takes the name ARCHIVE, "
             "replacing a file of that name; a backup that fails leaves no archive. The partial "
             "archives that killed backups left in the folder of ARCHIVE (named "
             "<archive>.~gc<7 letters or digits>.tmp, older than a minute) are removed first. "
             "Nothing is written on the device."),
         {root,
          archiveArgument(QStringLiteral("The zip archive to write, such as "
                                         "GLIMMERCUBE-2026-12-16.zip."))},
         {},
         QStringLiteral("An object {\"archive\": ARCHIVE, \"files\": [PATH...], \"bytes\": N}: "
                        "the files saved, by their paths on the device, and their total size."),
         rootExitStatus(QStringLiteral("the archive was written and read back whole"),
                        QStringLiteral("no archive was written: a device file cannot be read, "
                                       "the device holds more than a restore takes, or the "
                                       "archive cannot be written or reads back different")),
         backup,
         true},
        {QStringLiteral("restore"),
         QStringLiteral("put the files of a backup back onto the device"),
         QStringLiteral(
             "Reads the zip archive ARCHIVE whole and checks it, and every change it makes to the "
             "device, before anything is written: an archive with a file that leads outside the "
             "device (an absolute path, \"..\", a drive letter), a link, an encrypted or damaged "
             "file, two files FAT takes for one (it ignores case), a name FAT cannot hold or "
             "longer than 240 characters, more than 10000 files or more than 3.8 MB unpacked is "
             "refused, and so is one whose file would land on a folder, a link, a read-only or "
             "special file, or a name or path longer than the device's file system takes; "
             "nothing is written then. An archive without a show card the device can read is "
             "not a backup of a device: it is refused unless --force is given, and its damaged "
             "show card is never written. Then compares it with the device: files the backup "
             "adds, replaces or leaves unchanged, and files only on the device, which are kept "
             "(removed with --exact; the systems' own folders are never touched); an --exact "
             "that removes the show card or more than half of the device's files needs --yes. "
             "Nothing is written when the files do not fit. The restore holds the device's root "
             "folder open and makes every change relative to it, so a device that is pulled, "
             "unmounted or replaced by another at ROOT stops it, with nothing written anywhere "
             "else. The backup's files are written first, each through a temporary file that is "
             "checked and renamed, with its modification time, then the files only on the "
             "device are removed (first, where the writes need their room and the show card "
             "does not play them), and the show card last, so the device plays its old order or "
             "its new one at every step. --dry-run gives the verdict the restore would. ")
             + sweepHelp(),
         {root, archiveArgument(QStringLiteral("The zip archive written by backup."))},
         {{kExact,
           {},
           {},
           ValueKind::Text,
           QStringLiteral("Make the device match the backup exactly: remove the files only on "
                          "the device.")},
          {kForce,
           {},
           {},
           ValueKind::Text,
           QStringLiteral("Restore an archive that is not a backup of a device (it holds no "
                          "show card the device can read).")},
          {kYes,
           {},
           {},
           ValueKind::Text,
           QStringLiteral("Let --exact remove the show card or more than half of the device's "
                          "files.")},
          {kDryRun,
           {},
           {},
           ValueKind::Text,
           QStringLiteral("Print what would change and write nothing.")}},
         QStringLiteral(
             "An object {\"added\": [{\"path\", \"bytes\"}...], \"replaced\": [{\"path\", "
             "\"bytes\", \"deviceBytes\"}...], \"unchanged\": [...], \"onlyOnDevice\": [...], "
             "\"exact\", \"backupShowcard\": \"sound\", \"missing\" or \"damaged\", "
             "\"orderChange\": null or {\"from\": N or null, \"to\": N}, \"notEnoughSpace\": "
             "null or {\"message\", \"neededBytes\", \"freeBytes\"}}; without --dry-run also "
             "\"written\": [PATH...], \"removed\": [PATH...], \"notWritten\": [PATH...], "
             "\"notRemoved\": [PATH...], \"timesNotSet\": [PATH...], \"failure\" and "
             "\"sweptTemporaryFiles\"."),
         rootExitStatus(
             QStringLiteral("the device holds the backup's files (or, with --dry-run, the "
                            "archive can be restored)"),
             QStringLiteral("the archive is refused or cannot be read, it is no backup of a "
                            "device and --force is missing, --exact needs --yes, or the files "
                            "do not fit (nothing was written; --dry-run says the same), or the "
                            "restore stopped (the document says what was written and what was "
                            "not; the device plays its old order or its new one)")),
         restore,
         true},
    };
}

} // namespace glimmercube::cli
