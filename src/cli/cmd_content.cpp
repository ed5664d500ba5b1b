/*
 * Answers the subcommands that measure, list, reorder and repair the content of a mounted device,
 * and describes them in a table for the command line. A handler takes the parsed Invocation, whose
 * first argument is ROOT, calls the core content functions, prints JSON and hands back printJson's
 * result as its exit status. Failures leave through failWith with a status and a message. The two
 * writing handlers, saveOrder and repair, call sweepBeforeWriting ahead of the write to the show
 * card, and with --dry-run they skip both. The handlers share no state.
 */
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "core/content/directory_summary.h"
#include "core/content/scene_entries.h"
#include "core/content/scene_listing.h"
#include "core/content/showcard_order.h"
#include "core/content/showcard_repair.h"
#include "core/support/failure.h"

namespace glimmercube::cli {
namespace {

// The device is opened first, so a ROOT that openDevice refuses is reported before any sizes are
// gathered. The two numbers are printed as gatherDirectorySummary gives them; nothing is computed
// here.
int summary(const Invocation &invocation)
{
    const DeviceScenes device = openDevice(invocation.arguments.first());
    const DirectorySummary summary = gatherDirectorySummary(device.devicePath());
    return printJson(
        {{"usedBytes", toJson(summary.usedBytes)}, {"totalBytes", toJson(summary.totalBytes)}});
}

// The rows arrive in the order to print, so the loop must keep their sequence. For scenes Gem and
// Tide the output is two plain strings, or with --ids two objects of name, id and file. The ids
// are meant to be fed back to save-order --ids, so both commands must agree on what an id is.
int order(const Invocation &invocation)
{
    DeviceScenes device = openDevice(invocation.arguments.first());
    const QList<OrderRow> rows = getOrderedSceneRowsFromDevice(device);
    // Starting from an explicit array makes an empty order print as [] and not as null.
    Json out = Json::array();
    for (const OrderRow &row : rows) {
        // Scenes that share a display name look alike in the plain form; the object form tells
        // them apart by id and file.
        if (invocation.has(QStringLiteral("--ids")))
            out.push_back(
                {{"name", toJson(row.name)}, {"id", toJson(row.id)}, {"file", toJson(row.file)}});
        else
            out.push_back(toJson(row.name));
    }
    return printJson(out);
}

// The listing is printed as loadAvailableScenesFromDevice returns it, with no filter or sort
// applied here, so a change to either belongs in that function. The inspect command builds its
// available rows from the same call.
int available(const Invocation &invocation)
{
    DeviceScenes device = openDevice(invocation.arguments.first());
    return printJson(toJson(loadAvailableScenesFromDevice(device)));
}

// Why one name or entry cannot be written, in words that show the way out.
QString refusal(const RequestedEntry &requested, bool ids, const SceneEntryIndex &index)
{
    // The text is repeated as the user typed it, so the message can be matched to the argument
    // even when nothing was found for it.
    const QString given = QLatin1Char('"') + requested.given + QLatin1Char('"');
    // Entries taken with --ids get this one explanation. The cases below, with no file or several
    // candidates, are for display names and file names.
    if (ids)
        return given + QStringLiteral(" names no scene file");
    if (requested.files.isEmpty()) {
        QString text = given + QStringLiteral(" stands for no scene file");
        // An identifier typed without --ids finds no scene by name, yet the index may know it. The
        // hint is added just in that case, so a plain typing mistake is not sent towards --ids.
        if (!index.filesNamedBy(requested.given).isEmpty())
            text += QStringLiteral(" (it is an identifier, which --ids takes)");
        return text;
    }
    // The lists files and ids run in parallel: ids.at(i) belongs to files.at(i), so ids must be at
    // least as long as files. A name carried by two files gives two candidates, each a file with
    // the id that picks it.
    QStringList candidates;
    for (qsizetype i = 0; i < requested.files.size(); ++i)
        candidates.append(QStringLiteral("%1 (id \"%2\")")
                              .arg(quoted(requested.files.at(i)), requested.ids.at(i)));
    // Passing both values to one arg call fills %1 and %2 in a single pass, so a file name that
    // itself contains %1 or %2 is not expanded. Chained calls would not give that.
    return given
        + QStringLiteral(" stands for %1 scene files: %2")
              .arg(QString::number(requested.files.size()), candidates.join(QStringLiteral(", ")));
}

// Works in three stages: resolve the arguments to entries, collect a reason for each one that did
// not resolve, and write if there are no reasons. The write is all or nothing: with three names of
// which one is unknown, the other two are not written either.
int saveOrder(const Invocation &invocation)
{
    const bool ids = invocation.has(QStringLiteral("--ids"));
    // The first argument is ROOT, so the names start at index 1; with ROOT alone this list is
    // empty.
    const QStringList given = invocation.arguments.mid(1);
    // An empty order would clear the device's list, so it has to be asked for with --empty. The
    // test comes before the device is opened, so this usage error does not depend on ROOT. When
    // names are given, --empty changes nothing.
    if (given.isEmpty() && !invocation.has(QStringLiteral("--empty")))
        failWith(UsageError,
                 QStringLiteral("no NAME given; --empty writes an empty order; see "
                                "'glimmercube-cli save-order --help'"));

    DeviceScenes device = openDevice(invocation.arguments.first());
    requireScenesFolder(device);
    // Both resolvers return the same type, with an empty entry as the mark of an argument that
    // could not be settled. The rest of the method therefore treats ids and names alike, apart
    // from the wording in refusal.
    const QList<RequestedEntry> resolved =
        ids ? resolveOrderEntries(given, device) : resolveOrderNames(given, device);
    // Used by refusal to recognise identifiers; the resolving above does not depend on it.
    const SceneEntryIndex index(device.files());
    QStringList entries;
    QStringList refusals;
    bool several = false;
    for (const RequestedEntry &requested : resolved) {
        if (requested.entry.isEmpty()) {
            // A name given twice is explained once.
            const QString reason = refusal(requested, ids, index);
            // Reasons are compared as finished text. Giving an unknown name twice yields the same
            // sentence both times, so it is kept once, while two different names stay two reasons.
            if (!refusals.contains(reason))
                refusals.append(reason);
            // Once true this stays true, so a later name with no file at all does not cancel the
            // hint about --ids.
            several = several || requested.files.size() > 1;
        }
        // An unresolved argument adds an empty string here. That does no harm as long as the check
        // for refusals below comes before the entries are used.
        entries.append(requested.entry);
    }
    // The loop has finished by now, so one run reports the problems of the whole list together,
    // joined by semicolons, and the user need not correct names one by one.
    if (!refusals.isEmpty()) {
        QString message =
            QStringLiteral("nothing was written: ") + refusals.join(QStringLiteral("; "));
        if (several)
            message += QStringLiteral("; give the ids with --ids to name files exactly");
        failWith(Failed, message);
    }
    // Everything above also runs with --dry-run, so a trial run meets the same refusals as a real
    // one. New steps that change the device belong inside this block.
    if (!invocation.has(QStringLiteral("--dry-run"))) {
        sweepBeforeWriting(device.devicePath());
        writeShowcardOrder(device, entries);
    }
    // The same list is printed whether or not it was written, so the output of a trial run can be
    // compared with that of the real one.
    return printJson(toJson(entries));
}

// Gives the value of scenesFrom in the output of repair. These strings are quoted in the command's
// help text, so they must be changed in both places.
Json fromWords(ScenesSource source)
{
    // There is no default label, which lets a compiler warn when a new enumerator is left out.
    // Unknown leaves the switch and becomes null; repair refuses that source before it prints, so
    // its output does not carry the null.
    switch (source) {
    case ScenesSource::DamagedText:
        return "show card";
    case ScenesSource::Animations:
        return "animations folder";
    case ScenesSource::Chosen:
        return "--scenes";
    case ScenesSource::Unknown:
        break;
    }
    return nullptr;
}

// Diagnoses first and acts on the result: a missing, unreadable or undamaged show card ends the
// command early, and just a damaged one whose scenes folder is known reaches the write at the end.
int repair(const Invocation &invocation)
{
    const QString root = invocation.arguments.first();
    requireFolder(root);
    // Kept optional so that an absent --scenes differs from one with a value: without a value the
    // recovery looks for the folder itself.
    std::optional<QString> scenes;
    if (invocation.has(QStringLiteral("--scenes"))) {
        scenes = invocation.value(QStringLiteral("--scenes"));
        try {
            // Called for its check alone; the result is dropped. A DIR it rejects becomes a usage
            // error here, before the recovery starts. Without this step the same mistake would not
            // be told apart from other failures.
            chosenScenesDirectory(root, *scenes);
        } catch (const Failure &failure) {
            failWith(UsageError, failure.description());
        }
    }

    const bool dryRun = invocation.has(QStringLiteral("--dry-run"));
    // Both branches give the same type, so the code below can read one recovery. The dry run calls
    // recoverShowcard directly and leaves keptCopy empty, since no copy is kept then.
    const ShowcardRebuild rebuild = dryRun
        ? ShowcardRebuild{recoverShowcard(root, scenes), QString()}
        : rebuildShowcard(root, scenes);
    const ShowcardRecovery &recovery = rebuild.recovery;
    const QString card = showcardPath(root);
    // The first two cases rely on failWith not returning; if it did, a missing show card would run
    // on into the next case. Damaged is the one case that continues after the switch.
    switch (recovery.diagnosis.health) {
    case ShowcardHealth::NoShowcard:
        failWith(Failed,
                 QStringLiteral("no show card: %1 does not exist; there is nothing to repair")
                     .arg(quoted(card)));
    case ShowcardHealth::Unreadable:
        // A show card that cannot be read at all ends with NotADevice, unlike one that was read
        // but holds damaged text.
        failWith(NotADevice, plainWords(recovery.diagnosis.reason));
    case ShowcardHealth::Readable:
        // This object has neither reason nor written, so a script should look at damaged before it
        // reads other members.
        return printJson({{"damaged", false},
                          {"showcard", toJson(card)},
                          {"message", "the show card is not damaged; nothing was written"}});
    case ShowcardHealth::Damaged:
        break;
    }
    // Without a scenes folder there is nothing to point the new show card at. The test applies to
    // a dry run too, so a trial run shows that --scenes is needed.
    if (recovery.scenesSource == ScenesSource::Unknown)
        failWith(Failed,
                 QStringLiteral("the show card %1 is damaged (%2), and the scenes folder cannot be "
                                "told: the damaged text names no folder of the device, and there "
                                "is no folder 'animations'; name it with --scenes DIR. Nothing was "
                                "written")
                     .arg(quoted(card), recovery.diagnosis.reason));

    // In a dry run keptCopy is empty, so the path is asked of damagedCopyPath to give the output
    // something to show.
    const QString copy = dryRun ? damagedCopyPath(root) : rebuild.keptCopy;
    if (!dryRun) {
        sweepBeforeWriting(root);
        try {
            writeRebuiltShowcard(root, recovery.showcard, recovery.diagnosis.bytes);
        } catch (...) {
            // Names the kept copy so the user knows where the damaged content is when the write
            // fails. The current exception must be read inside this handler; after it, there is
            // none to describe.
            failWith(
                Failed,
                QStringLiteral("the damaged show card was kept as %1, but %2 was not "
                               "rewritten: %3")
                    .arg(quoted(copy), quoted(card), describePlainly(std::current_exception())));
        }
    }
    // The values come from the recovered show card, the same object handed to the write, so a dry
    // run prints what a real run would store. Reading with at requires both scenes and order to be
    // present in it.
    return printJson(
        {{"damaged", true},
         {"reason", toJson(recovery.diagnosis.reason)},
         {"showcard", toJson(card)},
         {"damagedCopy", toJson(copy)},
         {"scenes", recovery.showcard.at("scenes")},
         {"scenesFrom", fromWords(recovery.scenesSource)},
         {"order", recovery.showcard.at("order")},
         {"orderFrom",
          recovery.orderSource == OrderSource::DamagedText ? "show card" : "scene files"},
         {"written", !dryRun}});
}

} // namespace

// Ties each handler to its help text, arguments, options and exit meanings. The entries are filled
// by position, so their members must keep the order that Command declares. The handlers take ROOT
// with arguments.first(), which depends on rootArgument() being listed first, and the option names
// here must match the strings the handlers ask for.
std::vector<Command> contentCommands()
{
    // Appended to the output text of the order command, where it explains what --ids changes.
    const QString orderIds = QStringLiteral(
        "With --ids, each row is an object {\"name\": ..., \"id\": ..., \"file\": ...}: its "
        "display name, the show-card entry that names its file alone (the file's identifier, or "
        "its file name when another file shares the identifier), and the scene file.");
    return {
        {QStringLiteral("summary"),
         QStringLiteral("how many bytes the device's files take"),
         QStringLiteral("Adds up the sizes of all files below ROOT, without following links, "
                        "against the device's fixed capacity. Reads the folder tree; writes "
                        "nothing."),
         {rootArgument()},
         {},
         QStringLiteral("An object {\"usedBytes\": N, \"totalBytes\": 1990656}; usedBytes is null "
                        "when ROOT holds no file."),
         rootExitStatus(QStringLiteral("the summary was printed"),
                        QStringLiteral("a folder below ROOT cannot be listed")),
         summary,
         true},
        {QStringLiteral("order"),
         QStringLiteral("list the device's scene order"),
         QStringLiteral("Lists the scene order of the show card: for each entry, every scene "
                        "file it names (by identifier or whole file name), under its display "
                        "name (the scene's \"name\" as stored, else its identifier). Reads the "
                        "show card and the scene files; writes nothing. A folder without a show "
                        "card, or whose show card names a missing scenes folder, has an empty "
                        "order."),
         {rootArgument()},
         {{QStringLiteral("--ids"),
           {},
           {},
           ValueKind::Text,
           QStringLiteral("Print each row's id and file beside its name; save-order --ids takes "
                          "the ids back, also where scenes share a name.")}},
         QStringLiteral("A JSON array of display names, in order. ") + orderIds,
         rootExitStatus(QStringLiteral("the order was printed"),
                        QStringLiteral("the scenes folder cannot be listed")),
         order,
         true},
        {QStringLiteral("available"),
         QStringLiteral("list the files of the device's scenes folder"),
         QStringLiteral("Lists every file of the scenes folder that the show card names, "
                        "whatever its extension. Reads the show card and the folder; writes "
                        "nothing. A folder without a show card has no files to list."),
         {rootArgument()},
         {},
         QStringLiteral("A JSON array of file names, sorted."),
         rootExitStatus(QStringLiteral("the files were printed"),
                        QStringLiteral("the scenes folder cannot be listed")),
         available,
         true},
        {QStringLiteral("save-order"),
         QStringLiteral("write a new scene order into the device's show card"),
         QStringLiteral("Replaces the order of the show card, keeping its other members. Each "
                        "NAME is a display name as order prints it, or a scene's file name "
                        "ending in .json; it must stand for exactly one scene file, and the show "
                        "card gets the entry that names that file alone. When a NAME stands for "
                        "no file or for several, nothing is written and the message lists the "
                        "candidates with their ids. Reads the show card and the scene files; "
                        "writes showcard.json (nothing with --dry-run). ")
             + sweepHelp(),
         {rootArgument(),
          {QStringLiteral("NAME"),
           QStringLiteral("The scenes of the new order, first to last; ids with --ids."),
           ValueKind::Text, Argument::Any}},
         {{QStringLiteral("--ids"),
           {},
           {},
           ValueKind::Text,
           QStringLiteral("Take show-card entries instead of display names: ids as order --ids "
                          "prints them, identifiers or file names. Each must name at least one "
                          "scene file and is written as given.")},
          {QStringLiteral("--empty"),
           {},
           {},
           ValueKind::Text,
           QStringLiteral("Allow an empty order: without a NAME, the device's order is emptied.")},
          {QStringLiteral("--dry-run"),
           {},
           {},
           ValueKind::Text,
           QStringLiteral("Check the order and print it, but write nothing.")}},
         QStringLiteral("A JSON array of the entries written (with --dry-run: that would be "
                        "written), in order."),
         {{Done, QStringLiteral("the order was written, or checked with --dry-run")},
          {Failed,
           QStringLiteral("nothing was written: ROOT has no show card or scenes folder, a NAME "
                          "stands for no scene file or for several, or the write failed (the "
                          "show card is left as it was)")},
          {UsageError,
           QStringLiteral("usage error: unknown option, missing ROOT, or no NAME without "
                          "--empty")},
          notADeviceExit()},
         saveOrder,
         true},
        {QStringLiteral("repair"),
         QStringLiteral("explain and rebuild a damaged show card"),
         QStringLiteral("Says what is wrong with a show card that cannot be read (cut short, not "
                        "UTF-8, not JSON, or \"scenes\" or \"order\" of the wrong type) and "
                        "rebuilds it. The damaged file is kept beside it, byte for byte, as "
                        "showcard.damaged.json or the next free name (showcard.damaged (2).json "
                        "and so on); then a new show card is written. Its scenes folder is the "
                        "one the damaged text names, if that is a folder of ROOT, else "
                        "animations; its order holds the entries that can be read from the "
                        "damaged text (a list cut short keeps its complete entries), else every "
                        ".json file of the scenes folder, sorted by name. Other members read "
                        "whole are kept. A show card that is not damaged is left alone. Reads the "
                        "show card and the scenes folder; writes the kept copy and showcard.json "
                        "(nothing with --dry-run). ")
             + sweepHelp(),
         {rootArgument()},
         {{QStringLiteral("--scenes"),
           {},
           QStringLiteral("DIR"),
           ValueKind::Text,
           QStringLiteral("Take DIR, a folder of ROOT named as the show card names it, as the "
                          "scenes folder; needed when the damaged text names no folder of ROOT "
                          "and ROOT holds no animations folder.")},
          {QStringLiteral("--dry-run"),
           {},
           {},
           ValueKind::Text,
           QStringLiteral("Explain and print what would be rebuilt, but write nothing.")}},
         QStringLiteral("An object {\"damaged\": true, \"reason\": ..., \"showcard\": PATH, "
                        "\"damagedCopy\": PATH, \"scenes\": ..., \"scenesFrom\": \"show card\", "
                        "\"animations folder\" or \"--scenes\", \"order\": [...], \"orderFrom\": "
                        "\"show card\" or \"scene files\", \"written\": true, or false with "
                        "--dry-run}; for a show card that is not damaged {\"damaged\": false, "
                        "\"showcard\": PATH, \"message\": ...}."),
         {{Done,
           QStringLiteral("the show card was rebuilt (or explained with --dry-run), or it is not "
                          "damaged")},
          {Failed,
           QStringLiteral("ROOT has no show card, the scenes folder cannot be told (give "
                          "--scenes), or a write failed; the message says what was written")},
          {UsageError,
           QStringLiteral("usage error: unknown option, missing or extra argument, or DIR is no "
                          "folder of ROOT")},
          {NotADevice,
           QStringLiteral("ROOT does not exist or is no folder, or its show card cannot be read "
                          "at all (no permission, not a file)")}},
         repair,
         true},
    };
}

} // namespace glimmercube::cli
