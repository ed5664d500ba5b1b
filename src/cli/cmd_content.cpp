/*
 * Provides the commands that read a device's size, scene order and scene files, and the one that
 * writes a new order. Each handler opens the device through openDevice, passes it or its path to a
 * core function and prints the result as JSON. Saving an order is all or nothing: the given names
 * are resolved first, the refusals are gathered into one message, and the show card is written
 * only when there are none. The table at the end binds the handlers to their help.
 */
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "core/content/directory_summary.h"
#include "core/content/scene_entries.h"
#include "core/content/scene_listing.h"
#include "core/content/showcard_order.h"

namespace glimmercube::cli {
namespace {

// Only the path of the opened device is used; opening it still matters, since that rejects a
// missing folder or an unreadable show card before the tree is added up.
int summary(const Invocation &invocation)
{
    const DeviceScenes device = openDevice(invocation.arguments.first());
    const DirectorySummary summary = gatherDirectorySummary(device.devicePath());
    return printJson(
        {{"usedBytes", toJson(summary.usedBytes)}, {"totalBytes", toJson(summary.totalBytes)}});
}

// Prints one element per row, in the order of the rows. An entry that names two scene files gives
// two rows, so the array can be longer than the order stored in the show card.
int order(const Invocation &invocation)
{
    DeviceScenes device = openDevice(invocation.arguments.first());
    const QList<OrderRow> rows = getOrderedSceneRowsFromDevice(device);
    Json out = Json::array();
    for (const OrderRow &row : rows) {
        if (invocation.has(QStringLiteral("--ids")))
            out.push_back(
                {{"name", toJson(row.name)}, {"id", toJson(row.id)}, {"file", toJson(row.file)}});
        else
            out.push_back(toJson(row.name));
    }
    return printJson(out);
}

// Does not ask for a scenes folder: a device without a show card is a valid one here and has no
// files to list.
int available(const Invocation &invocation)
{
    DeviceScenes device = openDevice(invocation.arguments.first());
    return printJson(toJson(loadAvailableScenesFromDevice(device)));
}

// Why one name or entry cannot be written, in words that show the way out.
QString refusal(const RequestedEntry &requested, bool ids, const SceneEntryIndex &index)
{
    // The text is shown as the user typed it, so the message can be matched to the command line.
    const QString given = QLatin1Char('"') + requested.given + QLatin1Char('"');
    // With --ids an entry may name several files, so naming none is the only ground for refusal
    // and there are no candidates to list.
    if (ids)
        return given + QStringLiteral(" names no scene file");
    if (requested.files.isEmpty()) {
        // If the text names files as an identifier, the user most likely copied an id without
        // giving --ids, so the message points to that option.
        QString text = given + QStringLiteral(" stands for no scene file");
        if (!index.filesNamedBy(requested.given).isEmpty())
            text += QStringLiteral(" (it is an identifier, which --ids takes)");
        return text;
    }
    // The files and ids are parallel lists: position i of both describes the same scene, and they
    // must have equal length. Two scenes called Sun give: "Sun" stands for 2 scene files: 'a.json'
    // (id "x"), 'b.json' (id "y").
    QStringList candidates;
    for (qsizetype i = 0; i < requested.files.size(); ++i)
        candidates.append(QStringLiteral("%1 (id \"%2\")")
                              .arg(quoted(requested.files.at(i)), requested.ids.at(i)));
    return given
        + QStringLiteral(" stands for %1 scene files: %2")
              .arg(QString::number(requested.files.size()), candidates.join(QStringLiteral(", ")));
}

// Works in three steps: resolve the names, refuse if one of them failed, then write. The write
// comes last because a partly resolved order would drop scenes from the show card.
int saveOrder(const Invocation &invocation)
{
    const bool ids = invocation.has(QStringLiteral("--ids"));
    // The first argument is ROOT; the scene names start after it.
    const QStringList given = invocation.arguments.mid(1);
    // Emptying the order has to be asked for, so a forgotten list of names cannot wipe it. The
    // check comes before the device is opened, which makes this a usage error whatever state the
    // device is in. When names are given, --empty changes nothing.
    if (given.isEmpty() && !invocation.has(QStringLiteral("--empty")))
        failWith(UsageError,
                 QStringLiteral("no NAME given; --empty writes an empty order; see "
                                "'glimmercube-cli save-order --help'"));

    DeviceScenes device = openDevice(invocation.arguments.first());
    // openDevice also accepts a folder without a show card or scenes folder; here there would be
    // no card to write the order into.
    requireScenesFolder(device);
    // Both functions give the same kind of result, so the rest of the method need not know which
    // one ran. An empty entry marks a name that was refused.
    const QList<RequestedEntry> resolved =
        ids ? resolveOrderEntries(given, device) : resolveOrderNames(given, device);
    // Serves the refusal messages only; the entries to write come from the resolved list.
    const SceneEntryIndex index(device.files());
    QStringList entries;
    QStringList refusals;
    bool several = false;
    for (const RequestedEntry &requested : resolved) {
        if (requested.entry.isEmpty()) {
            // A name given twice is explained once.
            const QString reason = refusal(requested, ids, index);
            if (!refusals.contains(reason))
                refusals.append(reason);
            // Remembers whether a refusal came from too many matches. Only then can ids settle the
            // choice, so a name that matches nothing does not bring up that hint.
            several = several || requested.files.size() > 1;
        }
        // A refused name adds an empty string here. It cannot reach the show card, because one
        // refusal is enough to make the check below throw.
        entries.append(requested.entry);
    }
    // The reasons are reported together, so the user can correct them in one go. With Sun, Sun and
    // Moon all unknown, the message holds two reasons: one for Sun, one for Moon.
    if (!refusals.isEmpty()) {
        QString message =
            QStringLiteral("nothing was written: ") + refusals.join(QStringLiteral("; "));
        if (several)
            message += QStringLiteral("; give the ids with --ids to name files exactly");
        failWith(Failed, message);
    }
    // A dry run skips this call alone, so it goes through the same checks and prints the same
    // entries as a real run. If the write throws, nothing is printed.
    if (!invocation.has(QStringLiteral("--dry-run")))
        writeShowcardOrder(device, entries);
    return printJson(toJson(entries));
}

} // namespace

// ROOT is the first argument of each entry, as the handlers expect. The save-order entry accepts
// any number of names, including none, which is why saveOrder itself has to check for an empty
// list. It also spells out its exit statuses instead of using rootExitStatus, since a missing NAME
// is one more usage error to describe.
std::vector<Command> contentCommands()
{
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
                        "writes showcard.json (nothing with --dry-run)."),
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
    };
}

} // namespace glimmercube::cli
