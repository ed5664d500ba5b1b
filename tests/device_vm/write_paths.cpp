/*
 * Holds the table of writes the device VM suites run, and works out on the host what each must
 * leave. A path from writePaths() goes to expectedResult(), which lays out its files in plain
 * folders, runs the command there and keeps the output and the files it leaves. The same
 * arguments, filled with the guest's folders by filledArguments() and quoted by commandLine(),
 * then run in the VM. asOnHost() turns the guest's folders in that output back into the host's, so
 * the two can be compared byte for byte. Archives are instead judged by archiveFault(), which
 * plans a restore from them.
 */
#include "write_paths.h"

#include "core/backup/restore.h"
#include "core/support/failure.h"
#include "shared/cli_runner.h"
#include "shared/files.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

namespace glimmercube::testing {
namespace {

const QString kShowcard = QStringLiteral("showcard.json");

// A scene with a single frame holding one fill. Both arguments go into the JSON unescaped, so they
// must hold no quotes or backslashes.
QByteArray scene(const char *name, const char *fill)
{
    return QByteArray("{\n  \"name\": \"") + name
        + "\",\n  \"frames\": [\n    [\n      [\n        \"fill\",\n        \"" + fill
        + "\"\n      ]\n    ]\n  ]\n}";
}

// The caller's environment with one variable overridden. Both kinds of host run, making archives
// and working out expected results, use it and so run under the same setting.
QProcessEnvironment hostEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GLIMMERCUBE_DRIVE_FINDER"), QStringLiteral("none"));
    return environment;
}

// A backup archive of `files`, made by the command line on the host, each file dated `time`.
QByteArray archiveOf(const StickFiles &files, const QDateTime &time)
{
    // The folder and all in it go when the function returns, so the archive is read into memory
    // before that.
    QTemporaryDir folder;
    const QString device = folder.filePath(QStringLiteral("device"));
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        const QString path = device + QLatin1Char('/') + file.key();
        // setFileTime() needs an open file, and ReadWrite opens it without truncating, where
        // WriteOnly alone would empty what writeFile() has just put there. The time is set after
        // the content, since writing would move it again.
        QFile written(path);
        if (!writeFile(path, file.value()) || !written.open(QIODevice::ReadWrite)
            || !written.setFileTime(time, QFileDevice::FileModificationTime))
            return {};
    }
    const QString archive = folder.filePath(QStringLiteral("cube.zip"));
    const CliRun run = runCli({QStringLiteral("backup"), device, archive}, hostEnvironment());
    // An empty result stands for a failed backup run.
    return run.exitCode == 0 ? readText(archive) : QByteArray();
}

// Stops at the first file that fails. Files already in the folder stay unless overwritten, so a
// caller that needs exactly `files` must pass a fresh folder.
bool writeFiles(const QString &folder, const StickFiles &files)
{
    // Made even when `files` is empty, so a path without inputs still has its inputs folder.
    QDir().mkpath(folder);
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        if (!writeFile(folder + QLatin1Char('/') + file.key(), file.value()))
            return false;
    }
    return true;
}

} // namespace

// The entries are aggregates, filled in WritePath's field order. A {} in third place leaves
// backupStick unset, which makes writesBackupStick() false and the device the stick that is
// judged.
QList<WritePath> writePaths()
{
    const StickFiles demo = demoDevice();
    QList<WritePath> paths;

    paths.append(
        {QStringLiteral("save-order"),
         demo,
         {},
         {QStringLiteral("save-order"), QStringLiteral("{root}"), QStringLiteral("Party Lights"),
          QStringLiteral("Hello"), QStringLiteral("News Ticker")},
         {},
         {kShowcard},
         {},
         {}});

    paths.append({QStringLiteral("edit"),
                  demo,
                  {},
                  {QStringLiteral("edit"), QStringLiteral("{root}"), QStringLiteral("ticker"),
                   QStringLiteral("--text"), QStringLiteral("Sale ends Monday")},
                  {},
                  {QStringLiteral("animations/ticker.json")},
                  {},
                  {}});

    // A new scene, and one that replaces the device's file of its name.
    paths.append(
        {QStringLiteral("add"),
         demo,
         {},
         {QStringLiteral("add"), QStringLiteral("--replace"), QStringLiteral("{root}"),
          QStringLiteral("{inputs}/rainbow.json"), QStringLiteral("{inputs}/fire.json")},
         {{QStringLiteral("rainbow.json"), scene("Rainbow", "#8E24AA")},
          {QStringLiteral("fire.json"), scene("Campfire", "#FF3D00")}},
         {QStringLiteral("animations/rainbow.json"), QStringLiteral("animations/fire.json")},
         {},
         {}});

    // The order loses its rows for the removed scenes before their files go.
    paths.append({QStringLiteral("remove"),
                  demo,
                  {},
                  {QStringLiteral("remove"), QStringLiteral("{root}"), QStringLiteral("party.json"),
                   QStringLiteral("countdown.json")},
                  {},
                  {kShowcard, QStringLiteral("animations/party.json"),
                   QStringLiteral("animations/countdown.json")},
                  {},
                  {}});

    // Saved onto a second stick over an older backup of the same name.
    StickFiles older = demo;
    // Makes the old archive's contents differ from the device's, so it cannot pass for the backup
    // that is to replace it.
    older.remove(QStringLiteral("animations/party.json"));
    // Here writeOrder and archive are relative to the backup stick, as the device is only read.
    paths.append(
        {QStringLiteral("backup"),
         demo,
         StickFiles{
             {QStringLiteral("cube.zip"), archiveOf(older, QDateTime::currentDateTimeUtc())}},
         {QStringLiteral("backup"), QStringLiteral("{root}"), QStringLiteral("{backup}/cube.zip")},
         {},
         {QStringLiteral("cube.zip")},
         QStringLiteral("cube.zip"),
         {}});

    // A backup of another day: another order, a changed and a new scene, a file in folders the
    // device does not have; the device's files it lacks go (--exact), after the backup's files
    // are in place and before the show card. Its files are dated so that a time the restore
    // failed to keep shows.
    StickFiles backedUp = demo;
    backedUp.remove(QStringLiteral("animations/notes.txt"));
    backedUp.remove(QStringLiteral("animations/party.json"));
    backedUp[kShowcard] = "{\n  \"scenes\": \"animations\",\n  \"order\": [\n    \"fire\",\n    "
                          "\"aurora\",\n    \"hello\"\n  ]\n}";
    backedUp[QStringLiteral("animations/fire.json")] = scene("Campfire", "#BF360C");
    backedUp[QStringLiteral("animations/aurora.json")] = scene("Aurora", "#00E676");
    backedUp[QStringLiteral("extras/2001/photo.json")] = scene("Photo", "#FFFFFF");
    // The expected text drops the seconds: 04:05:06 becomes "2001-02-03 04:05". The second is even
    // because FAT keeps modification times in steps of two seconds.
    const QDateTime dated(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    QMap<QString, QString> times;
    QStringList restoreOrder;
    for (const QString &path :
         {QStringLiteral("animations/aurora.json"), QStringLiteral("animations/fire.json"),
          QStringLiteral("extras/2001/photo.json"), QStringLiteral("animations/notes.txt"),
          QStringLiteral("animations/party.json"), kShowcard}) {
        // The two files missing from the backup are deleted, so they have a place in the order but
        // no time: six paths in restoreOrder, four in times.
        if (backedUp.contains(path))
            times.insert(path, dated.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        restoreOrder.append(path);
    }
    paths.append({QStringLiteral("restore --exact"),
                  demo,
                  {},
                  {QStringLiteral("restore"), QStringLiteral("--exact"), QStringLiteral("{root}"),
                   QStringLiteral("{inputs}/cube.zip")},
                  {{QStringLiteral("cube.zip"), archiveOf(backedUp, dated)}},
                  restoreOrder,
                  {},
                  times});

    // A show card cut short: kept beside itself, then rebuilt.
    StickFiles damaged = demo;
    // Ends inside the string "fi", so it cannot be parsed as JSON.
    damaged[kShowcard] = "{\"scenes\": \"animations\", \"order\": [\"hello\", \"ticker\", \"fi";
    // With the damaged copy first in the order, a pulled stick whose show card has changed must
    // already hold that copy.
    paths.append({QStringLiteral("repair"),
                  damaged,
                  {},
                  {QStringLiteral("repair"), QStringLiteral("{root}")},
                  {},
                  {QStringLiteral("showcard.damaged.json"), kShowcard},
                  {},
                  {}});
    return paths;
}

QStringList filledArguments(const WritePath &path, const QString &root, const QString &backup,
                            const QString &inputs)
{
    QStringList arguments;
    // Each argument is copied because replace() changes the string in place. With `backup` as
    // /mnt/B, "{backup}/cube.zip" becomes "/mnt/B/cube.zip"; `backup` may be empty for a path
    // whose arguments do not name it.
    for (QString argument : path.arguments)
        arguments.append(argument.replace(QStringLiteral("{root}"), root)
                             .replace(QStringLiteral("{backup}"), backup)
                             .replace(QStringLiteral("{inputs}"), inputs));
    return arguments;
}

// `scratch` must be new for each path, as leftovers would be counted among the written files. The
// inputs written here also serve the guest, so this has to run before the guest's command.
Expected expectedResult(const WritePath &path, const QString &scratch, const QString &inputs)
{
    Expected expected;
    expected.hostRoot = scratch + QStringLiteral("/GLIMMERCUBE");
    expected.hostBackup = scratch + QStringLiteral("/BACKUP");
    if (!writeFiles(expected.hostRoot, path.device) || !writeFiles(inputs, path.inputs)
        || (path.backupStick && !writeFiles(expected.hostBackup, *path.backupStick))) {
        expected.failure = QStringLiteral("cannot write the host's copies below ") + scratch;
        return expected;
    }
    const CliRun run = runCli(filledArguments(path, expected.hostRoot, expected.hostBackup, inputs),
                              hostEnvironment());
    if (run.exitCode != 0) {
        // The error text is filled in last, so a "%1" inside it is not taken for a placeholder.
        expected.failure = QStringLiteral("on the host, %1 exits %2: %3")
                               .arg(path.name)
                               .arg(run.exitCode)
                               .arg(run.err);
        return expected;
    }
    expected.out = run.out;
    // Only the tree the command writes to is collected.
    expected.written =
        filesBelow(path.writesBackupStick() ? expected.hostBackup : expected.hostRoot);
    return expected;
}

QByteArray asOnHost(QByteArray out, const Expected &expected, const QString &root,
                    const QString &backup, const QString &inputs, const QString &hostInputs)
{
    for (const auto &[guest, host] :
         {std::pair{root, expected.hostRoot}, std::pair{backup, expected.hostBackup},
          std::pair{inputs, hostInputs}}) {
        // The backup folder is empty for a path without a backup stick, and an empty search text
        // names no folder to replace.
        if (!guest.isEmpty())
            out.replace(guest.toUtf8(), host.toUtf8());
    }
    return out;
}

// Single quotes keep bash from expanding anything in an argument; a quote inside closes the
// string, adds an escaped quote and reopens it, so it's becomes 'it'\''s'. The program's path goes
// in unquoted, and callers may append redirections or further commands.
QString commandLine(const QStringList &arguments)
{
    QString line = cliPath();
    for (QString argument : arguments)
        line += QStringLiteral(" '") + argument.replace(QLatin1Char('\''), QStringLiteral("'\\''"))
            + QLatin1Char('\'');
    return line;
}

// Rebuilds the device in a temporary folder on the host and only plans the restore, without
// carrying it out. An empty string means no fault.
QString archiveFault(const StickFiles &files, const QString &archive, const StickFiles &device)
{
    QTemporaryDir folder;
    const QString zip = folder.filePath(QStringLiteral("archive.zip"));
    const QString root = folder.filePath(QStringLiteral("device"));
    if (!writeFile(zip, files.value(archive)) || !writeFiles(root, device))
        return QStringLiteral("cannot write the archive's check below ") + folder.path();
    try {
        const RestorePlan plan = planRestore(root, zip);
        QStringList changes;
        for (const RestoreFile &file : plan.files) {
            // Any file the plan would change is a difference between archive and device, so a
            // faithful backup leaves this list empty.
            if (file.change != RestoreChange::Unchanged)
                changes.append(file.path);
        }
        return changes.isEmpty()
            ? QString()
            : QStringLiteral("the archive differs from the device in ") + changes.join(u", ");
    } catch (const Failure &failure) {
        return QStringLiteral("the archive is damaged: ") + failure.description();
    }
}

} // namespace glimmercube::testing
