/*
 * Works out what adding a batch of files to a device would do, before a scene is written. Each
 * source is read and checked, given a name that suits the device, and compared with what the
 * scenes folder holds and with the names earlier files of the batch may take. The resulting plan
 * carries the bytes, the clashes and the possible names, along with a snapshot of the folder.
 * addScenes() takes the same snapshot again and refuses the plan if the two differ.
 */
#include "core/transfer/add_scenes.h"

#include "core/content/scene_names.h"
#include "core/content/showcard.h"
#include "core/files/containment.h"
#include "core/files/json_file.h"
#include "core/support/failure.h"
#include "core/support/format_utils.h"
#include "core/transfer/fat_names.h"
#include "core/transfer/transfer_internal.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace glimmercube {
namespace {

// Words the top-level type for a refusal. readSource() calls it only for values that are not
// objects, so objects have no branch here.
QString kindOf(const Json &value)
{
    if (value.is_array())
        return QStringLiteral("an array");
    if (value.is_string())
        return QStringLiteral("a string");
    if (value.is_number())
        return QStringLiteral("a number");
    if (value.is_boolean())
        return QStringLiteral("true or false");
    return QStringLiteral("null");
}

// The parser's words without its "[json.exception.parse_error.101]" code.
QString parserWords(const Failure &failure)
{
    static const QRegularExpression code(
        QStringLiteral("\\[json\\.exception\\.[a-z_]+\\.\\d+\\] "));
    // message() returns a copy, so removing the prefix and the code leaves the failure itself
    // unchanged.
    return failure.message().remove(QStringLiteral("FormatException: ")).remove(code);
}

// Reads and checks one file: its bytes, or why it cannot be added.
std::pair<QByteArray, QString> readSource(const QString &path)
{
    // On success the second member is empty, and that is what marks the file as usable; every
    // refusal returns empty bytes with a reason.
    const QFileInfo info(path);
    if (!info.exists())
        return {{}, QStringLiteral("it does not exist")};
    if (info.isDir())
        return {{}, QStringLiteral("it is a folder")};
    if (!info.isFile())
        return {{}, QStringLiteral("it is not a regular file")};
    // Checked before reading, so an oversized file is never loaded into memory. A file of exactly
    // the maximum size passes.
    if (info.size() > json::maxFileSize)
        return {{},
                QStringLiteral("it is larger than %1")
                    .arg(FormatUtils::formatBytes(json::maxFileSize))};
    QByteArray bytes;
    try {
        bytes = json::readBytes(path);
    } catch (const Failure &failure) {
        return {{}, QStringLiteral("it cannot be read: ") + failure.description()};
    }
    // Parsing is only a test here: the parsed value is dropped and the original bytes are
    // returned, so formatting and key order reach the device unchanged.
    try {
        const Json value = json::parse(bytes);
        if (!value.is_object())
            return {{}, QStringLiteral("it holds %1, not a JSON object").arg(kindOf(value))};
    } catch (const Failure &failure) {
        // The parser's own refusals carry its code; the reader's bounds are worded by us.
        return {{},
                (failure.message().contains(QLatin1String("[json.exception."))
                     ? QStringLiteral("it is not JSON: ")
                     : QStringLiteral("it is beyond what the app reads: "))
                    + parserWords(failure)};
    }
    return {bytes, QString()};
}

// What a name may not collide with: the FAT names and the identifiers already taken.
class TakenNames
{
public:
    // Separate from addIdentifier() because any entry of the folder blocks its file name, while
    // only scene files block an identifier.
    void addName(const QString &name) { m_keys.insert(fatNameKey(name)); }
    void addIdentifier(const QString &name) { m_identifiers.insert(sceneIdentifier(name)); }
    void add(const QString &name)
    {
        addName(name);
        addIdentifier(name);
    }
    // One match is enough: a name with a free FAT key is still taken when its identifier is in
    // use.
    bool takes(const QString &name) const
    {
        return m_keys.contains(fatNameKey(name)) || m_identifiers.contains(sceneIdentifier(name));
    }

private:
    QSet<QString> m_keys;
    QSet<QString> m_identifiers;
};

} // namespace

namespace transfer_detail {

// Describes the scenes folder as it is now, or throws a Failure when it cannot be used. planAdd()
// and addScenes() both call it, which makes their snapshots comparable.
DeviceFolder inspectDeviceFolder(const QString &devicePath)
{
    DeviceFolder folder;
    const ShowcardLookup lookup = lookupShowcard(devicePath);
    folder.hasShowcard = lookup.outcome != ShowcardOutcome::NoShowcard;
    // Without a show card the default folder name applies, the same default that addScenes()
    // writes into the card it creates.
    const QString scenes = folder.hasShowcard ? lookup.showcard.scenes : Showcard().scenes;
    folder.path = devicePath + QLatin1Char('/') + scenes;
    if (!isSafeRelativePath(scenes))
        throw Failure::stated(
            QStringLiteral("The scenes folder '%1' that the show card names is outside the device")
                .arg(scenes));

    const QFileInfo info(folder.path);
    if (info.exists() && !info.isDir())
        throw Failure::stated(QStringLiteral("'%1' is not a folder").arg(folder.path));
    // A folder still to be made is judged by the nearest folder above it that exists.
    QString existing = folder.path;
    // The length test stops the climb at the device's root. With device "/mnt/d" and scenes "a/b",
    // neither folder made yet, the path goes from "/mnt/d/a/b" to "/mnt/d/a" to "/mnt/d" and ends
    // there.
    while (!QFileInfo::exists(existing) && existing.size() > devicePath.size())
        existing = QFileInfo(existing).absolutePath();
    if (!staysInsideRoot(devicePath, existing))
        throw Failure::stated(
            QStringLiteral("The scenes folder '%1' leads outside the device").arg(folder.path));
    folder.exists = info.isDir();
    if (folder.exists) {
        // files holds the scenes, entries everything that occupies a name, folders and hidden
        // items included. Sorting by name matters because addScenes() compares the entry lists in
        // order.
        folder.files = listScenesDirectory(folder.path, devicePath);
        // Without the writer's temporaries, which the sweep before the write may remove: no
        // added file takes such a name (see fatSafeFileName).
        const QStringList entries =
            QDir(folder.path)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name);
        for (const QString &entry : entries) {
            if (!json::isTemporaryFileName(entry))
                folder.entries.append(entry);
        }
    }
    return folder;
}

} // namespace transfer_detail

// The positions index items, and are the keys that CollisionChoices::perItem expects.
QList<qsizetype> AddPlan::collisions() const
{
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).needsChoice())
            positions.append(i);
    }
    return positions;
}

std::optional<CollisionChoice> CollisionChoices::choiceFor(qsizetype item) const
{
    // A choice made for one item wins over the general one: with forAll set to Skip and item 2 set
    // to KeepBoth, only item 2 is written. With neither set the result is empty, and addScenes()
    // reports the file as unresolved.
    const auto own = perItem.constFind(item);
    return own != perItem.cend() ? std::optional(*own) : forAll;
}

// Keeps one item per source path, in the given order, refused ones too, so that positions stay
// valid for choices and results. The bytes are held in the plan, so what is written later is what
// was checked here, even if the source has changed since.
AddPlan planAdd(const QString &devicePath, const QStringList &sourcePaths)
{
    const transfer_detail::DeviceFolder folder = transfer_detail::inspectDeviceFolder(devicePath);
    AddPlan plan;
    plan.devicePath = devicePath;
    plan.scenesDirectory = folder.path;
    plan.createsShowcard = !folder.hasShowcard;
    plan.createsScenesDirectory = !folder.exists;
    plan.deviceEntries = folder.entries;

    const QSet<QString> sceneFiles(folder.files.cbegin(), folder.files.cend());
    TakenNames onDevice;
    for (const QString &entry : folder.entries)
        onDevice.addName(entry);
    for (const QString &file : folder.files)
        onDevice.addIdentifier(file);
    TakenNames inBatch;
    QList<std::pair<QString, QString>> batchNames; // each name an earlier file may take, by whom

    for (const QString &sourcePath : sourcePaths) {
        AddItem item;
        item.sourcePath = sourcePath;
        item.sourceName = QFileInfo(sourcePath).fileName();
        item.deviceName = fatSafeFileName(item.sourceName);
        std::tie(item.bytes, item.refusal) = readSource(sourcePath);
        // A refused file claims no name, so later files are not held to clash with it.
        if (item.refused()) {
            plan.items.append(item);
            continue;
        }

        const QString key = fatNameKey(item.deviceName);
        const QString identifier = sceneIdentifier(item.deviceName);
        // Set only by an entry with the same FAT name, which decides the replace target ahead of a
        // shared identifier. If no entry has the name but two scenes share the identifier,
        // collidesWith holds both and replaceTarget stays empty, since one file cannot stand for
        // two.
        QString sameName;
        for (const QString &entry : folder.entries) {
            if (fatNameKey(entry) == key)
                sameName = entry;
            if (fatNameKey(entry) == key
                || (sceneFiles.contains(entry) && sceneIdentifier(entry) == identifier))
                item.collidesWith.append(entry);
        }
        // A folder of the name leaves nothing to replace, even where a file shares the identifier.
        if (!sameName.isEmpty())
            item.replaceTarget = sceneFiles.contains(sameName) ? sameName : QString();
        else if (item.collidesWith.size() == 1)
            item.replaceTarget = item.collidesWith.first();
        // addScenes() passes this size to the space check along with the new size.
        if (!item.replaceTarget.isEmpty())
            item.replaceTargetBytes =
                QFileInfo(folder.path + QLatin1Char('/') + item.replaceTarget).size();

        // Finds the first earlier file that may take this name. Given "a.json" from two folders,
        // the second gets sameAsEarlier "a.json" and a numbered name below, even if the device has
        // no such file.
        for (const auto &[name, source] : batchNames) {
            if (fatNameKey(name) == key || sceneIdentifier(name) == identifier) {
                item.sameAsEarlier = source;
                break;
            }
        }
        // Counts up from 2 until a name is free both on the device and in the batch; if number 2
        // is taken, 3 is tried. Without a clash keepBothName stays empty.
        if (!item.collidesWith.isEmpty() || !item.sameAsEarlier.isEmpty()) {
            for (int number = 2; item.keepBothName.isEmpty(); ++number) {
                const QString candidate = numberedFileName(item.deviceName, number);
                if (!onDevice.takes(candidate) && !inBatch.takes(candidate))
                    item.keepBothName = candidate;
            }
        }
        // Whichever choice is made later, this file may take either name.
        for (const QString &name : {item.deviceName, item.keepBothName}) {
            if (!name.isEmpty()) {
                // inBatch answers quickly whether a candidate is free; batchNames also remembers
                // which source claimed the name, for sameAsEarlier.
                inBatch.add(name);
                batchNames.append({name, item.sourceName});
            }
        }
        plan.items.append(item);
    }
    return plan;
}

} // namespace glimmercube
