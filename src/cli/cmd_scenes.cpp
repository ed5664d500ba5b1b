/*
 * Shows the scenes of a device in one JSON document and rewrites the name and text of a single
 * scene. Reading combines three sources: the size summary, the scenes on the device, and a
 * packaged scene set that is needed to work out the extra columns of the rows. Writing goes from a
 * loose name to one file, then through a sweep to the rewrite. Both handlers open the device from
 * the first argument and keep nothing between runs; the table at the end binds them to their
 * options and exit meanings.
 */
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "core/content/directory_summary.h"
#include "core/content/scene_listing.h"
#include "core/scenes/packaged_scenes.h"
#include "core/scenes/row_extras.h"
#include "core/scenes/scene_rewrite.h"

#include <QFileInfo>

namespace glimmercube::cli {
namespace {

// Gathers the whole document before printing any of it, so a failure in the order or the available
// files leaves no partial output. Just the summary may fail without stopping the command.
int inspect(const Invocation &invocation)
{
    // Set in both branches below, since the row builders take it by dereferencing.
    std::shared_ptr<const PackagedScenes> packaged;
    if (invocation.has(QStringLiteral("--assets"))) {
        const QString assets = invocation.value(QStringLiteral("--assets"));
        // Checked before the device is opened, so a wrong DIR is a usage error whatever the state
        // of ROOT.
        if (!QFileInfo(assets).isDir())
            failWith(UsageError,
                     QStringLiteral("the assets folder %1 does not exist").arg(quoted(assets)));
        packaged = PackagedScenes::fromDirectory(assets);
    } else {
        packaged = PackagedScenes::builtIn();
    }
    DeviceScenes device = openDevice(invocation.arguments.first());

    // A summary that cannot be gathered does not hide the rows: it is printed as null, and the
    // exit status says that something failed.
    Json summary = nullptr;
    // Has a value exactly when gathering failed; it carries the reason past the printing to the
    // choice of exit status.
    std::optional<QString> summaryFailure;
    try {
        const DirectorySummary gathered = gatherDirectorySummary(device.devicePath());
        summary = {{"usedBytes", toJson(gathered.usedBytes)},
                   {"totalBytes", toJson(gathered.totalBytes)}};
    } catch (...) {
        // The text is taken inside the handler, because the current exception is gone once the
        // handler ends. The summary stays null, as the assignment above was not completed.
        summaryFailure = describePlainly(std::current_exception());
    }

    const QStringList names = getOrderedSceneFilesFromDevice(device);
    // Returns one row of extras for each name, in the same sequence; the loop below pairs them by
    // index. The vector is read with unchecked brackets, so it must not be shorter than names.
    const std::vector<OrderRowExtras> orderRows = orderRowExtras(names, device, *packaged);
    Json order = Json::array();
    for (qsizetype i = 0; i < names.size(); ++i) {
        order.push_back({{"name", toJson(names[i])},
                         {"editable", orderRows[size_t(i)].editable},
                         {"label", toJson(orderRows[size_t(i)].label)}});
    }
    Json available = Json::array();
    // The file list is the one the available command prints; here each file is joined with its
    // names and text, worked out with the packaged set.
    for (const AvailableRowExtras &extras :
         availableRowExtras(loadAvailableScenesFromDevice(device), device, *packaged)) {
        available.push_back({{"file", toJson(extras.file)},
                             {"sceneName", toJson(extras.sceneName)},
                             {"textAnimation", extras.textAnimation},
                             {"text", toJson(extras.text)},
                             {"dropName", toJson(extras.dropName)},
                             {"editText", toJson(extras.editText)}});
    }
    // Printed before the failure is reported, so a script gets the rows even when the exit status
    // is Failed.
    printJson({{"summary", summary}, {"order", order}, {"available", available}});
    if (summaryFailure)
        return reportError(Failed, QStringLiteral("summary unavailable: ") + *summaryFailure);
    return Done;
}

// Each step narrows the target before anything is changed: an unusable ROOT, a missing scenes
// folder or an unknown scene ends the command before the sweep and the rewrite.
int edit(const Invocation &invocation)
{
    DeviceScenes device = openDevice(invocation.arguments.at(0));
    requireScenesFolder(device);
    // SCENE may be a file name, a display name or an identifier, and this call settles on one
    // file. What follows works on that file and no longer on the text typed.
    const QString file = findSceneFileByAnyName(invocation.arguments.at(1), device);
    sweepBeforeWriting(device.devicePath());
    // The braces are filled by position, name first and text second. Both are strings, so swapping
    // them would still compile and would store each in the other's place.
    const SceneRewrite rewrite = rewriteSceneFile(
        file,
        {invocation.value(QStringLiteral("--name")), invocation.value(QStringLiteral("--text"))},
        device);
    // The textStored value matters because the command also succeeds for a scene that is no text
    // animation, where just the name is changed.
    return printJson({{"file", toJson(rewrite.path)}, {"textStored", rewrite.textStored}});
}

} // namespace

// Builds the table entries for inspect and edit by position, so the members must follow the order
// of Command. In edit, ROOT has to stay ahead of SCENE, as the handler reads them at indexes 0 and
// 1.
std::vector<Command> sceneCommands()
{
    const Argument root = rootArgument();
    // Kept as a variable and not written in place, because one of its meanings is extended below.
    QList<ExitMeaning> inspectExits = rootExitStatus(
        QStringLiteral("the document was printed"),
        QStringLiteral("the summary could not be gathered: the document is printed with "
                       "\"summary\": null and the reason goes to standard error; or the scenes "
                       "folder cannot be listed"));
    // Adds the case of a wrong --assets folder to the third meaning, which has to be the usage
    // error that inspect reports for it. This depends on the sequence in which rootExitStatus
    // lists its entries: if that changes, the words would land on another status.
    inspectExits[2].meaning += QStringLiteral(", or a DIR that does not exist");
    return {
        {QStringLiteral("inspect"),
         QStringLiteral("everything the device screen shows, in one document"),
         QStringLiteral("Answers what the device screen shows: the summary, each row of the "
                        "order with whether it can be edited and the label it shows, and each "
                        "file of the scenes folder with its names and text. Reads the whole "
                        "device and the packaged scene set; writes nothing."),
         {root},
         {{QStringLiteral("--assets"),
           {},
           QStringLiteral("DIR"),
           ValueKind::Directory,
           QStringLiteral("Read the packaged scene set from DIR (the folder that holds "
                          "on_device/mk_I/animations) instead of the set built into the "
                          "program. The packaged set decides which entries of the order count as "
                          "text animations and the names that dropped scenes enter the order "
                          "under; a file's own content decides whether its card can be edited.")}},
         QStringLiteral("An object {\"summary\": {...}, \"order\": [{\"name\", \"editable\", "
                        "\"label\"}...], \"available\": [{\"file\", \"sceneName\", "
                        "\"textAnimation\", \"text\", \"dropName\", \"editText\"}...]}."),
         inspectExits,
         inspect,
         true},
        {QStringLiteral("edit"),
         QStringLiteral("rewrite the name and text of one scene"),
         QStringLiteral("Rewrites one scene file on the device: TEXT becomes the text of its "
                        "first frame's text element and, with --name, NAME its name; every other "
                        "member of the file is kept. SCENE is a file name ending in .json, a "
                        "display name (the first file in listing order that carries it) or, "
                        "failing both, an identifier or file name that names exactly one file. "
                        "A scene that is no text animation gets the new name only, and "
                        "\"textStored\" says so. Reads the show card and the scene files; "
                        "writes the one scene file. ")
             + sweepHelp(),
         {root,
          {QStringLiteral("SCENE"),
           QStringLiteral("The scene: a file name, a display name or an id.")}},
         {{QStringLiteral("--text"),
           {},
           QStringLiteral("TEXT"),
           ValueKind::Text,
           QStringLiteral("The new text, stored exactly as given."),
           true},
          {QStringLiteral("--name"),
           {},
           QStringLiteral("NAME"),
           ValueKind::Text,
           QStringLiteral("The new name, trimmed; an empty one keeps the scene's name.")}},
         QStringLiteral("An object {\"file\": PATH, \"textStored\": true or false}."),
         rootExitStatus(QStringLiteral("the scene file was rewritten, also when its text was not "
                                       "stored"),
                        QStringLiteral("nothing was written: ROOT has no show card or scenes "
                                       "folder, no scene answers to SCENE or its id names "
                                       "several files, or the file cannot be read or written")),
         edit,
         true},
    };
}

} // namespace glimmercube::cli
