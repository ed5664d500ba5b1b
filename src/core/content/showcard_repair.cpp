/*
 * Proposes a new show card from what a damaged one still holds, filling the gaps from the
 * directories on the device, and writes it in place of the damaged one. `recoverShowcard` only
 * reads; `rebuildShowcard` also stores the damaged bytes in a copy of their own, and
 * `writeRebuiltShowcard` replaces the show card itself. `rebuiltOrder` presents the proposal like
 * an ordinary lookup with its order, which `saveRebuiltShowcard` puts back into the card. The
 * damaged bytes travel through these steps, as the replacement goes ahead only while the file
 * still holds them.
 */
#include "core/content/showcard_repair.h"

#include "core/content/scene_entries.h"
#include "core/content/scene_names.h"
#include "core/content/showcard.h"
#include "core/files/containment.h"
#include "core/files/fs_paths.h"
#include "core/support/failure.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace glimmercube {
namespace {

// Bounds the search for a free copy name: the unnumbered name, then (2) to (1000).
constexpr int kMostCopies = 1000;

// The directory that `scenes` names on the drive, by the checks of the show-card lookup: nothing
// when the name could leave the drive, or is no directory there, itself or through a link.
std::optional<QString> directoryOnDrive(const QString &devicePath, const QString &scenes)
{
    // Gives nothing instead of throwing, as a name that fails here only sends the recovery on to
    // its next choice. `chosenScenesDirectory` makes the same checks with a reason for each.
    if (!isSafeRelativePath(scenes))
        return std::nullopt;
    const QString directory = devicePath + QLatin1Char('/') + scenes;
    if (!QFileInfo(directory).isDir() || !staysInsideRoot(devicePath, directory))
        return std::nullopt;
    return directory;
}

// What a damaged text still holds of a show card, each part only where it was read whole.
struct Remains
{
    // Stays absent when "scenes" was cut short or is not a string.
    std::optional<Json> scenes;
    Json entries = Json::array();
    Json others = Json::object();
};

// A text whose top level is not an object leaves all parts empty, and the recovery then relies on
// the directories alone.
Remains remainsOf(const QByteArray &bytes)
{
    Remains remains;
    const json::PartialParse parsed = json::parsePartially(bytes);
    if (!parsed.value.is_object())
        return remains;
    for (const auto &[key, value] : parsed.value.items()) {
        // The key is appended as one reference token, so a member called "a/b" is still looked up
        // as a single member.
        const Json::json_pointer at = Json::json_pointer() / key;
        // Handled before the completeness test, because a list that was cut short is itself
        // incomplete and would be dropped with the entries it still has. If only the third of
        // three items is incomplete, the first two are kept.
        if (key == "order") {
            // A list cut short keeps the entries read before the cut.
            for (std::size_t item = 0; value.is_array() && item < value.size(); ++item) {
                if (parsed.isComplete(at / item))
                    remains.entries.push_back(value[item]);
            }
        } else if (!parsed.isComplete(at)) {
            // A half-read value is dropped, so a truncated setting is never written back as if it
            // were the device's own.
            continue;
        } else if (key == "scenes") {
            if (value.is_string())
                remains.scenes = value;
        } else {
            remains.others[key] = value;
        }
    }
    return remains;
}

// The entry that names each ".json" file of the scenes directory alone, sorted by file name. In
// the drive root the kept copies of the show card are no scenes either (the listing leaves out
// the show card itself).
Json sceneFileEntries(const QString &devicePath, const QString &directory)
{
    const QStringList files = listScenesDirectory(directory, devicePath);
    const bool inRoot = isDriveRoot(devicePath, directory);
    QList<qsizetype> scenes;
    for (qsizetype at = 0; at < files.size(); ++at) {
        const QString &file = files.at(at);
        // The identifier ends at the first ".", so "showcard.damaged (2).json" has the identifier
        // "showcard" and is left out. Outside the drive root such a name counts as a scene. The
        // ".json" ending is matched with its case.
        if (file.endsWith(QLatin1String(".json"))
            && !(inRoot
                 && sceneIdentifier(file).compare(QLatin1String("showcard"), Qt::CaseInsensitive)
                     == 0))
            scenes.append(at);
    }
    // Sorts positions and leaves `files` alone, because the index is built over that list and is
    // asked by position. The listing [b.json, a.json] gives the positions [0, 1], sorted to [1,
    // 0].
    std::sort(scenes.begin(), scenes.end(),
              [&files](qsizetype a, qsizetype b) { return files.at(a) < files.at(b); });
    const SceneEntryIndex index(files);
    Json entries = Json::array();
    for (const qsizetype at : scenes)
        entries.push_back(index.entryNamingOnly(at).toStdString());
    return entries;
}

} // namespace

ShowcardRecovery recoverShowcard(const QString &devicePath, const std::optional<QString> &scenes)
{
    ShowcardRecovery recovery;
    recovery.diagnosis = diagnoseShowcard(devicePath);
    // Any other state returns the diagnosis alone, with nothing recovered.
    if (recovery.diagnosis.health != ShowcardHealth::Damaged)
        return recovery;
    Remains remains = remainsOf(recovery.diagnosis.bytes);

    Json scenesValue;
    std::optional<QString> directory;
    // The sources are tried in order: the caller's choice, the name in the damaged text, then
    // "animations". A choice that cannot be used throws and does not fall through to the others,
    // while a failed attempt in a later branch leaves `directory` empty for the next one.
    if (scenes) {
        directory = chosenScenesDirectory(devicePath, *scenes);
        scenesValue = scenes->toStdString();
        recovery.scenesSource = ScenesSource::Chosen;
    } else if (remains.scenes
               && (directory = directoryOnDrive(
                       devicePath, json::textOf(remains.scenes->get_ref<const std::string &>())))) {
        scenesValue = *remains.scenes;
        recovery.scenesSource = ScenesSource::DamagedText;
    } else if ((directory = directoryOnDrive(devicePath, QStringLiteral("animations")))) {
        scenesValue = "animations";
        recovery.scenesSource = ScenesSource::Animations;
    }
    recovery.scenesDirectory = directory.value_or(QString());

    // An order that was read whole but is empty is treated like a lost one and filled from the
    // scene files. The source is recorded as the scene files even when there is no directory to
    // list.
    if (remains.entries.empty()) {
        recovery.orderSource = OrderSource::SceneFiles;
        if (directory)
            remains.entries = sceneFileEntries(devicePath, *directory);
    } else {
        recovery.orderSource = OrderSource::DamagedText;
    }

    Json &card = recovery.showcard;
    // Without a directory no "scenes" is added, and `writeRebuiltShowcard` refuses a card that
    // lacks it.
    if (directory)
        card["scenes"] = std::move(scenesValue);
    card["order"] = std::move(remains.entries);
    // `remainsOf` never puts "scenes" or "order" among the others, so this cannot overwrite the
    // two members above.
    for (const auto &[key, value] : remains.others.items())
        card[key] = value;
    return recovery;
}

QString chosenScenesDirectory(const QString &devicePath, const QString &scenes)
{
    // The text is checked before the disk is touched, and each check has its own message, since
    // the name was picked by the caller, who needs to know why it is refused.
    if (!isSafeRelativePath(scenes))
        throw Failure::stated(
            QStringLiteral("the scenes folder '%1' would lead off the device").arg(scenes));
    const QString directory = devicePath + QLatin1Char('/') + scenes;
    if (!QFileInfo(directory).isDir())
        throw Failure::stated(QStringLiteral("there is no folder '%1' on the device").arg(scenes));
    if (!staysInsideRoot(devicePath, directory))
        throw Failure::stated(QStringLiteral("the folder '%1' leads off the device").arg(scenes));
    return directory;
}

QStringList scenesDirectoryCandidates(const QString &devicePath)
{
    const QDir root(devicePath);
    // Tells a missing device from one that merely has no folders, which gives an empty list.
    if (!root.exists())
        throw Failure::stated(QStringLiteral("Cannot list directory '%1'").arg(devicePath));
    QStringList candidates;
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // Links to directories are listed too, so each name must pass the check for staying on the
        // drive.
        if (!name.startsWith(QLatin1Char('.')) && directoryOnDrive(devicePath, name))
            candidates.append(name);
    }
    return candidates;
}

QString damagedCopyPath(const QString &devicePath)
{
    namespace fs = std::filesystem;
    std::error_code error;
    QStringList taken;
    for (fs::directory_iterator it(toFsPath(devicePath), error);
         !error && it != fs::directory_iterator(); it.increment(error))
        taken.append(fromFsPath(it->path().filename()));
    // A listing that broke off might lack a name that is in use, so it fails here before any name
    // is judged free.
    if (error)
        throw Failure::fromSystem(QStringLiteral("Cannot list directory '%1': %2")
                                      .arg(devicePath, QString::fromLocal8Bit(error.message())));

    // FAT takes names that differ in case for the same name.
    for (int copy = 1; copy <= kMostCopies; ++copy) {
        // The first copy has no number, the second is "showcard.damaged (2).json". If the device
        // holds "SHOWCARD.DAMAGED.JSON", the first name counts as taken.
        const QString name = copy == 1 ? QStringLiteral("showcard.damaged.json")
                                       : QStringLiteral("showcard.damaged (%1).json").arg(copy);
        if (!taken.contains(name, Qt::CaseInsensitive))
            return devicePath + QLatin1Char('/') + name;
    }
    throw Failure::stated(QStringLiteral("the device holds %1 kept copies of showcard.json already")
                              .arg(kMostCopies));
}

ShowcardRebuild rebuildShowcard(const QString &devicePath, const std::optional<QString> &scenes)
{
    ShowcardRebuild rebuild{recoverShowcard(devicePath, scenes), QString()};
    const ShowcardRecovery &recovery = rebuild.recovery;
    // With no damage, or no scenes directory found, nothing is written and `keptCopy` stays empty.
    if (recovery.diagnosis.health != ShowcardHealth::Damaged
        || recovery.scenesSource == ScenesSource::Unknown)
        return rebuild;
    const QString copy = damagedCopyPath(devicePath);
    json::writeBytes(writeTargetInsideRoot(devicePath, copy), recovery.diagnosis.bytes);
    // Set only once the copy is written; a failed write throws first. The show card itself is not
    // touched here.
    rebuild.keptCopy = copy;
    return rebuild;
}

void writeRebuiltShowcard(const QString &devicePath, const Json &showcard,
                          const QByteArray &damagedBytes)
{
    // A show card without "scenes" would be read as naming "animations", a directory the recovery
    // may not have found, so it is refused before any reading or writing. `contains` must come
    // before `at`, which throws for a missing member.
    if (!showcard.is_object() || !showcard.contains("scenes") || !showcard.at("scenes").is_string())
        throw Failure::stated(
            QStringLiteral("the rebuilt show card names no scenes folder; nothing was written"));
    const QString path = showcardPath(devicePath);
    // Compared right before the write, so a show card that was mended or replaced since the
    // diagnosis is not overwritten.
    if (json::readBytes(path) != damagedBytes)
        throw Failure::stated(QStringLiteral("showcard.json has changed on the device since it was "
                                             "read; nothing was written"));
    json::writeFile(writeTargetInsideRoot(devicePath, path), showcard);
}

// Needs a recovery from a damaged card with its directory found: the outcome is set to Found
// without a check, `at` throws when "order" is missing, and the directory is listed as given.
RebuiltOrder rebuiltOrder(const QString &devicePath, const ShowcardRecovery &recovery)
{
    RebuiltOrder rebuilt;
    rebuilt.lookup.outcome = ShowcardOutcome::Found;
    rebuilt.lookup.showcard = Showcard::fromJson(recovery.showcard);
    rebuilt.lookup.entries = recovery.showcard.at("order");
    rebuilt.lookup.scenesDirectory = recovery.scenesDirectory;
    // These are the damaged bytes still on the device, not the text of the proposed card, as a
    // later save must compare with what the file holds.
    rebuilt.lookup.bytes = recovery.diagnosis.bytes;
    rebuilt.files = listScenesDirectory(recovery.scenesDirectory, devicePath);
    rebuilt.order = sceneOrderOf(rebuilt.lookup.entries, rebuilt.files);
    return rebuilt;
}

QByteArray saveRebuiltShowcard(const QString &devicePath, Json showcard, const SceneOrder &order,
                               const QByteArray &damagedBytes)
{
    Json entries = Json::array();
    for (const OrderEntry &entry : order)
        entries.push_back(entry.value);
    // Replaces the proposed order with the edited one; the values keep their JSON types, and the
    // other members of the card stay as they are.
    showcard["order"] = std::move(entries);
    writeRebuiltShowcard(devicePath, showcard, damagedBytes);
    // Read back from the device, so the caller gets the bytes to compare with at the next save. A
    // failure here comes after the show card has been replaced.
    return json::readBytes(showcardPath(devicePath));
}

} // namespace glimmercube
