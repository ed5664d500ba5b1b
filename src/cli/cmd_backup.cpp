#include "cli/cli_support.h"
#include "cli/commands.h"
#include "core/backup/backup.h"
#include "core/backup/restore.h"
#include "core/discovery/device_info.h"

namespace glimmercube::cli {
namespace {

const QString kExact = QStringLiteral("--exact");
const QString kDryRun = QStringLiteral("--dry-run");

Argument archiveArgument(const QString &help)
{
    return {QStringLiteral("ARCHIVE"), help, ValueKind::Text};
}

Json pathsWith(const RestorePlan &plan, RestoreChange change)
{
    Json files = Json::array();
    for (const RestoreFile &file : plan.filesWith(change)) {
        Json entry = {{"path", toJson(file.path)}, {"bytes", file.bytes}};
        if (change == RestoreChange::Replaced)
            entry["deviceBytes"] = toJson(file.deviceBytes);
        files.push_back(entry);
    }
    return files;
}

Json planJson(const RestorePlan &plan, bool exact)
{
    return {{"added", pathsWith(plan, RestoreChange::Added)},
            {"replaced", pathsWith(plan, RestoreChange::Replaced)},
            {"unchanged", pathsWith(plan, RestoreChange::Unchanged)},
            {"onlyOnDevice", pathsWith(plan, RestoreChange::OnlyOnDevice)},
            {"exact", exact}};
}

int backup(const Invocation &invocation)
{
    const QString root = invocation.arguments.at(0);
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
    const bool exact = invocation.has(kExact);
    requireFolder(root);
    if (invocation.has(kDryRun))
        return printJson(planJson(planRestore(root, invocation.arguments.at(1)), exact));

    // A refused archive writes nothing; a taken one first sweeps, which may make room.
    const RestorePlan plan = planRestore(root, invocation.arguments.at(1));
    const QStringList swept = sweepBeforeWriting(root);
    const RestoreResult result = restoreBackup(plan, exact);

    Json document = planJson(plan, exact);
    document["written"] = toJson(result.written);
    document["removed"] = toJson(result.removed);
    document["timesNotSet"] = toJson(result.timesNotSet);
    document["notEnoughSpace"] = nullptr;
    document["failure"] =
        result.failure.isEmpty() ? Json(nullptr) : toJson(plainWords(result.failure));
    document["sweptTemporaryFiles"] = toJson(swept);
    QString problem;
    if (result.noSpace) {
        const SpaceFigures figures = result.noSpace->shortfall();
        const QString message =
            notEnoughSpaceMessage(DeviceInfo::fromPath(root).displayName(), *result.noSpace);
        document["notEnoughSpace"] = {{"message", toJson(message)},
                                      {"neededBytes", figures.neededBytes},
                                      {"freeBytes", figures.freeBytes}};
        problem = message + QStringLiteral("; nothing was written");
    } else if (!result.failure.isEmpty()) {
        problem = QStringLiteral("the restore stopped: ") + plainWords(result.failure);
    }
    printJson(document);
    return problem.isEmpty() ? Done : reportError(Failed, problem);
}

} // namespace

std::vector<Command> backupCommands()
{
    const Argument root = rootArgument();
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
             "Reads the zip archive ARCHIVE whole and checks it before anything is written: an "
             "archive with a file that leads outside the device (an absolute path, \"..\", a "
             "drive letter), a link, an encrypted or damaged file, two files FAT takes for one "
             "(it ignores case), more than 10000 files or more than 3.8 MB unpacked is refused "
             "and nothing is written. Then compares it with the device: files the backup adds, "
             "replaces or leaves unchanged, and files only on the device, which are kept (removed "
             "with --exact; the systems' own folders are never touched). Nothing is written when "
             "the files do not fit. Each file is written through a temporary file that is "
             "checked and renamed, with its modification time, the show card last. ")
             + sweepHelp(),
         {root, archiveArgument(QStringLiteral("The zip archive written by backup."))},
         {{kExact,
           {},
           {},
           ValueKind::Text,
           QStringLiteral("Make the device match the backup exactly: remove the files only on "
                          "the device.")},
          {kDryRun,
           {},
           {},
           ValueKind::Text,
           QStringLiteral("Print what would change and write nothing.")}},
         QStringLiteral(
             "An object {\"added\": [{\"path\", \"bytes\"}...], \"replaced\": [{\"path\", "
             "\"bytes\", \"deviceBytes\"}...], \"unchanged\": [...], \"onlyOnDevice\": [...], "
             "\"exact\"}; without --dry-run also \"written\": [PATH...], \"removed\": [PATH...], "
             "\"timesNotSet\": [PATH...], \"notEnoughSpace\": null or {\"message\", "
             "\"neededBytes\", \"freeBytes\"}, \"failure\" and \"sweptTemporaryFiles\"."),
         rootExitStatus(
             QStringLiteral("the device holds the backup's files (or, with --dry-run, the "
                            "archive can be restored)"),
             QStringLiteral("the archive is refused or cannot be read (nothing was written), "
                            "the files do not fit (nothing was written), or a write failed (the "
                            "files before it stay whole)")),
         restore,
         true},
    };
}

} // namespace glimmercube::cli
