/*
 * Supplies the two commands that change scene files on a device, one copying files onto it and one
 * deleting them, together with their table entries. Each handler takes the first positional
 * argument as the device root and the rest as files, rejects a bad command line before it opens
 * the device, sweeps leftovers, and leaves the real work to the core. It then turns the per-file
 * results into one JSON document and a list of problems. The document is printed first, and
 * whether that list is empty decides the exit status, so a partly done batch still reports every
 * file.
 */
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "core/discovery/device_info.h"
#include "core/transfer/add_scenes.h"
#include "core/transfer/remove_scenes.h"

namespace glimmercube::cli {
namespace {

// The positions carry meaning: chosen() maps index 0 to Replace, 1 to KeepBoth and 2 to Skip, and
// transferCommands() attaches its help texts by the same indexes. Reordering this list alone would
// make an option do something other than what its name says.
const QStringList kChoiceOptions{QStringLiteral("--replace"), QStringLiteral("--keep-both"),
                                 QStringLiteral("--skip")};

// These words are part of the printed document and are spelled out again in the output text of the
// "add" entry, so the two have to change together. Unresolved is the one whose word differs from
// its enumerator: it prints as "collides".
QString outcomeWord(AddOutcome outcome)
{
    switch (outcome) {
    case AddOutcome::Written:
        return QStringLiteral("written");
    case AddOutcome::Replaced:
        return QStringLiteral("replaced");
    case AddOutcome::Skipped:
        return QStringLiteral("skipped");
    case AddOutcome::Refused:
        return QStringLiteral("refused");
    case AddOutcome::Unresolved:
        return QStringLiteral("collides");
    case AddOutcome::Failed:
        return QStringLiteral("failed");
    // Leaves the switch for the return below it, which also covers a value outside the
    // enumerators. With no default label, a compiler can still warn when a new enumerator is not
    // handled.
    case AddOutcome::NotWritten:
        break;
    }
    return QStringLiteral("not written");
}

// Returns no value when none of the three flags is given, which add() passes on as an undecided
// collision policy. Two or more flags are a usage error that names them all: with --replace and
// --skip the message ends "not --replace and --skip", in the order of kChoiceOptions rather than
// as typed.
std::optional<CollisionChoice> chosen(const Invocation &invocation)
{
    QStringList given;
    for (const QString &option : kChoiceOptions) {
        if (invocation.has(option))
            given.append(option);
    }
    if (given.size() > 1)
        failWith(UsageError,
                 QStringLiteral("choose one of %1, not %2")
                     .arg(kChoiceOptions.join(QStringLiteral(", ")),
                          given.join(QStringLiteral(" and "))));
    if (given.isEmpty())
        return std::nullopt;
    if (given.first() == kChoiceOptions.at(0))
        return CollisionChoice::Replace;
    return given.first() == kChoiceOptions.at(1) ? CollisionChoice::KeepBoth
                                                 : CollisionChoice::Skip;
}

// Both usage checks come before openDevice(), so conflicting flags or a lack of files is reported
// without touching the device.
int add(const Invocation &invocation)
{
    const std::optional<CollisionChoice> choice = chosen(invocation);
    // Drops ROOT: [ROOT, a.json, b.json] leaves [a.json, b.json]. An empty argument list gives an
    // empty result too, so the check below also guards the later call to first().
    const QStringList sources = invocation.arguments.mid(1);
    if (sources.isEmpty())
        failWith(UsageError, QStringLiteral("no FILE given"));
    const DeviceScenes device = openDevice(invocation.arguments.first());

    // The sweep runs ahead of planAdd() so that the plan is made against the device as the sweep
    // leaves it. What it returns is reported as "sweptTemporaryFiles".
    const QStringList swept = sweepBeforeWriting(device.devicePath());
    const AddPlan plan = planAdd(device.devicePath(), sources);
    const AddResult result = addScenes(plan, {choice, {}});

    Json files = Json::array();
    QStringList problems;
    for (const AddedFile &file : result.files) {
        files.push_back({{"file", toJson(file.sourcePath)},
                         {"name", toJson(file.deviceName)},
                         {"outcome", toJson(outcomeWord(file.outcome))},
                         {"renamed", file.renamed()},
                         {"reason", file.reason.isEmpty() ? Json(nullptr) : toJson(file.reason)}});
        if (file.done())
            continue;
        // From here on the file is not done. Its entry is already in the document; what follows
        // concerns the error message alone.
        QString problem = plainWords(describeAddedFile(file));
        if (file.outcome == AddOutcome::Unresolved && !choice)
            problem += QStringLiteral("; choose --replace, --keep-both or --skip");
        // A batch that does not fit gets one message for the whole batch below, and files that
        // were not reached add nothing of their own. With enough space, one Refused and two
        // NotWritten files give three entries in the document but a single problem from this loop.
        if (!result.noSpace && file.outcome != AddOutcome::NotWritten)
            problems.append(problem);
    }
    Json noSpace = nullptr;
    // The JSON value stays null when space was sufficient. Otherwise the loop above has added no
    // problems, so this message opens the error text, and a batch failure, if there is one,
    // follows it.
    if (result.noSpace) {
        const SpaceFigures figures = result.noSpace->shortfall();
        const QString message =
            notEnoughSpaceMessage(DeviceInfo::fromPath(device.devicePath()).name, *result.noSpace);
        noSpace = {{"message", toJson(message)},
                   {"neededBytes", figures.neededBytes},
                   {"freeBytes", figures.freeBytes}};
        problems.prepend(message + QStringLiteral("; nothing was written"));
    }
    if (!result.failure.isEmpty())
        problems.append(QStringLiteral("the batch stopped: ") + plainWords(result.failure));
    printJson(
        {{"files", files},
         {"showcardCreated", result.showcardCreated},
         {"scenesFolderCreated", result.scenesDirectoryCreated},
         {"notEnoughSpace", noSpace},
         {"failure", result.failure.isEmpty() ? Json(nullptr) : toJson(plainWords(result.failure))},
         {"sweptTemporaryFiles", toJson(swept)}});
    // Failed is the process exit status 1 from ExitCode, not AddOutcome::Failed, which needs its
    // scope. The problems are joined into one message with "; ".
    return problems.isEmpty() ? Done : reportError(Failed, problems.join(QStringLiteral("; ")));
}

// Inside this namespace the name hides the C library's remove(), so the table entry below refers
// to this function.
int remove(const Invocation &invocation)
{
    const QStringList files = invocation.arguments.mid(1);
    if (files.isEmpty())
        failWith(UsageError, QStringLiteral("no FILE given"));
    DeviceScenes device = openDevice(invocation.arguments.first());
    // Checked before the sweep, so a device that does not pass is left unswept. add() has no such
    // check because adding can create the folder, as its "scenesFolderCreated" member shows.
    requireScenesFolder(device);
    sweepBeforeWriting(device.devicePath());
    const RemoveResult result = removeScenes(device.devicePath(), files);

    QStringList removed;
    Json notRemoved = Json::array();
    QStringList problems;
    // Each result lands in exactly one of the two lists, and one that was not removed also becomes
    // a problem. If two of three files are deleted, "removed" holds two names, "notRemoved" one,
    // and the exit status is Failed although the deletions stand.
    for (const RemovedFile &file : result.files) {
        if (file.removed) {
            removed.append(file.file);
            continue;
        }
        notRemoved.push_back({{"file", toJson(file.file)}, {"reason", toJson(file.reason)}});
        problems.append(plainWords(file.reason));
    }
    printJson({{"removed", toJson(removed)},
               {"notRemoved", notRemoved},
               {"orderChanged", result.orderChanged},
               {"order", toJson(result.order)}});
    return problems.isEmpty() ? Done : reportError(Failed, problems.join(QStringLiteral("; ")));
}

} // namespace

// The entries are filled by position in the member order of Command, Argument and Option, so a
// member added in the middle of one of those structs shifts the values here. The three choice
// options leave valueName empty, which makes them flags that take no value. ROOT has to stay the
// first argument, since both handlers read it from there, and FILE is declared with Argument::Any,
// so the handlers themselves reject an empty list.
std::vector<Command> transferCommands()
{
    const Argument root = rootArgument();
    return {
        {QStringLiteral("add"),
         QStringLiteral("copy scene files from the computer onto the device"),
         QStringLiteral(
             "Copies each FILE into the scenes folder of the show card, byte for byte, through a "
             "temporary file that is checked and renamed, so a pulled cable leaves no half file. "
             "A FILE must be a JSON object the app can read (at most 4.0 MB, nested at most 256 "
             "levels); another is refused and nothing of it is written. A name the device's FAT "
             "cannot hold is changed to one it can. A FILE collides with a scene file of the same "
             "name (FAT ignores case) or the same identifier (fire.night.json beside fire.json); "
             "--replace, --keep-both or --skip decides for every collision, and without one a "
             "colliding FILE is not added. Nothing is written when the whole batch does not fit. "
             "A device without a show card gets {\"scenes\": \"animations\", \"order\": []}. "
             "The order is not changed: save-order adds the new scenes to it. ")
             + sweepHelp(),
         {root,
          {QStringLiteral("FILE"), QStringLiteral("The scene files to add."), ValueKind::Text,
           Argument::Any}},
         {{kChoiceOptions.at(0),
           {},
           {},
           ValueKind::Text,
           QStringLiteral("A colliding FILE replaces the device's file, under that file's name, "
                          "so the order still names it.")},
          {kChoiceOptions.at(1),
           {},
           {},
           ValueKind::Text,
           QStringLiteral("A colliding FILE is added under a free name, such as \"fire "
                          "(2).json\".")},
          {kChoiceOptions.at(2),
           {},
           {},
           ValueKind::Text,
           QStringLiteral("A colliding FILE is left out.")}},
         QStringLiteral(
             "An object {\"files\": [{\"file\", \"name\", \"outcome\", \"renamed\", "
             "\"reason\"}...], "
             "\"showcardCreated\", \"scenesFolderCreated\", \"notEnoughSpace\": null or "
             "{\"message\", \"neededBytes\", \"freeBytes\"}, \"failure\", "
             "\"sweptTemporaryFiles\"}. Each FILE's outcome is \"written\", \"replaced\", "
             "\"skipped\", \"refused\", \"collides\", \"failed\" or \"not written\"; \"name\" is "
             "its name on the device and \"renamed\" whether that differs from its own."),
         rootExitStatus(
             QStringLiteral("every FILE was written, or skipped as chosen"),
             QStringLiteral("not everything was done: a FILE was refused or collided without a "
                            "choice, the batch does not fit (nothing was written), or a write "
                            "failed (the files before it stay whole, the rest were not "
                            "written); the document lists each FILE's outcome")),
         add,
         true},
        {QStringLiteral("remove"),
         QStringLiteral("delete scene files from the device"),
         QStringLiteral("Deletes each FILE, a file name of the scenes folder, from the device. "
                        "The show card's order never names a removed file: the files the order "
                        "does not use are deleted first, then the entries that named only "
                        "removed files are taken out of the order and the show card is written "
                        "(its other members kept), then the other files are deleted. On a device "
                        "too full for the new show card, the files the order uses stay and their "
                        "reason says to remove a scene the order does not use first. This cannot "
                        "be undone. ")
             + sweepHelp(),
         {root,
          {QStringLiteral("FILE"),
           QStringLiteral("The file names to delete, as available lists "
                          "them."),
           ValueKind::Text, Argument::Any}},
         {},
         QStringLiteral("An object {\"removed\": [FILE...], \"notRemoved\": [{\"file\", "
                        "\"reason\"}...], \"orderChanged\": true or false, \"order\": [...]}, "
                        "\"order\" being the show card's order afterwards."),
         rootExitStatus(QStringLiteral("every FILE was removed"),
                        QStringLiteral("not everything was done: ROOT has no show card or scenes "
                                       "folder, a FILE is no file of the scenes folder or could "
                                       "not be deleted, or the show card could not be written "
                                       "(nothing was deleted then)")),
         remove,
         true},
    };
}

} // namespace glimmercube::cli
