/*
 * Splits a show card into its scenes path, order and remaining members, builds its JSON again, and
 * finds and lists the scenes directory it names. The lookup goes in stages, from file to parsed
 * card to directory, and its outcome tells how far it got; an unreadable or malformed card is a
 * Failure instead. The lookup keeps the raw order entries and the file's bytes beside the parsed
 * card, so that callers can write entries back in their own types and compare bytes later. Both
 * write functions end in `writeShowcardObject`.
 */
#include "core/content/showcard.h"

#include "core/files/containment.h"
#include "core/files/fs_paths.h"
#include "core/support/failure.h"

#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace glimmercube {
namespace {

// The type is lost here: 7 and "7" both become the text 7. `lookupShowcard` therefore keeps the
// entries as read as well.
QString textForm(const Json &value)
{
    if (value.is_string())
        return json::textOf(value.get_ref<const std::string &>());
    return json::compactForm(value);
}

Failure listingFailure(const QString &directory, const std::error_code &error)
{
    // Both arguments go in with one `arg` call, so a "%2" inside the directory name is not taken
    // for a placeholder.
    return Failure::fromSystem(QStringLiteral("Cannot list directory '%1': %2")
                                   .arg(directory, QString::fromLocal8Bit(error.message())));
}

} // namespace

Showcard Showcard::fromJson(const Json &object)
{
    if (!object.is_object())
        throw Failure::fromSystem(
            QStringLiteral("FormatException: the show card is not a JSON object"));

    Showcard card;
    // A null "scenes" or "order" leaves the default in place. For example, "scenes" null with
    // "order" ["a", 7] gives the directory "animations" and the order texts a and 7.
    for (const auto &[key, value] : object.items()) {
        if (key == "scenes") {
            if (value.is_string())
                card.scenes = json::textOf(value.get_ref<const std::string &>());
            else if (!value.is_null())
                throw Failure::fromSystem(
                    QStringLiteral("FormatException: \"scenes\" of the show card is not a string"));
        } else if (key == "order") {
            if (value.is_array()) {
                for (const Json &entry : value)
                    card.order.append(textForm(entry));
            } else if (!value.is_null()) {
                throw Failure::fromSystem(
                    QStringLiteral("FormatException: \"order\" of the show card is not an array"));
            }
        } else {
            card.otherMembers[key] = value;
        }
    }
    return card;
}

// Writes each entry as a string, so an entry read as the number 7 comes out as "7"; the overload
// taking JSON entries keeps the types.
Json Showcard::toJson() const
{
    Json texts = Json::array();
    for (const QString &entry : order)
        texts.push_back(entry.toStdString());
    return toJson(texts);
}

Json Showcard::toJson(const Json &orderEntries) const
{
    Json object = Json::object();
    object["scenes"] = scenes.toStdString();
    object["order"] = orderEntries;
    // `items()` of an array would yield its indices as keys, so anything but an object is passed
    // over. The key test below keeps a stray "scenes" or "order" in `otherMembers` from replacing
    // the two members set above.
    if (otherMembers.is_object()) {
        for (const auto &[key, value] : otherMembers.items()) {
            if (key != "scenes" && key != "order")
                object[key] = value;
        }
    }
    return object;
}

QString showcardPath(const QString &devicePath)
{
    return devicePath + QStringLiteral("/showcard.json");
}

bool showcardFileExists(const QString &devicePath)
{
    // Whatever stands there but a directory is a show card, to be read or found unreadable; a
    // FIFO or device node must fail like any other unreadable show card, not pass for a missing one.
    const QFileInfo info(showcardPath(devicePath));
    // `exists` and `isDir` follow links, so a dangling link counts as no show card. Only a link
    // needs the containment check, since the path itself lies directly in the root.
    return info.exists() && !info.isDir()
        && (!info.isSymLink() || staysInsideRoot(devicePath, info.filePath()));
}

ShowcardLookup lookupShowcard(const QString &devicePath)
{
    ShowcardLookup lookup;
    if (!showcardFileExists(devicePath))
        return lookup;

    lookup.bytes = json::readBytes(showcardPath(devicePath));
    const Json object = json::parse(lookup.bytes);
    lookup.showcard = Showcard::fromJson(object);
    // `fromJson` has already thrown for an "order" that is neither an array nor null, so this test
    // only leaves out null, and `entries` stays an empty array then.
    if (const auto order = object.find("order"); order != object.end() && order->is_array())
        lookup.entries = *order;
    // Set before the path checks, so each early return below reports a card that was read but has
    // no usable directory.
    lookup.outcome = ShowcardOutcome::NoScenesDirectory;
    if (!isSafeRelativePath(lookup.showcard.scenes))
        return lookup;

    const QString directory = devicePath + QLatin1Char('/') + lookup.showcard.scenes;
    // A harmless-looking relative path can still be a link or pass through one, so the directory
    // on disk is checked as well as the text.
    if (!QFileInfo(directory).isDir() || !staysInsideRoot(devicePath, directory))
        return lookup;
    lookup.outcome = ShowcardOutcome::Found;
    lookup.scenesDirectory = directory;
    return lookup;
}

bool isDriveRoot(const QString &devicePath, const QString &directory)
{
    std::error_code error;
    // Compares the file system objects, not the spelling; a path that cannot be examined counts as
    // not the root.
    return std::filesystem::equivalent(toFsPath(devicePath), toFsPath(directory), error) && !error;
}

bool isShowcardFile(const QString &devicePath, const QString &directory, const QString &fileName)
{
    // The name is compared first, so the file system is asked only about a file that is called
    // showcard.json.
    return fileName.compare(QLatin1String("showcard.json"), Qt::CaseInsensitive) == 0
        && isDriveRoot(devicePath, directory);
}

QStringList listScenesDirectory(const QString &scenesDirectory, const QString &deviceRoot)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(toFsPath(scenesDirectory), error);
    if (error)
        throw listingFailure(scenesDirectory, error);
    const bool inRoot = !deviceRoot.isEmpty() && isDriveRoot(deviceRoot, scenesDirectory);

    QStringList names;
    for (const fs::directory_iterator end; it != end;) {
        // Following links: an entry counts by what it points to.
        std::error_code statusError;
        // `is_symlink` looks at the entry itself, `is_regular_file` at its target. An entry whose
        // status cannot be read fails both tests and is left out without failing the whole
        // listing.
        const bool linkedOff = !deviceRoot.isEmpty() && it->is_symlink(statusError)
            && !staysInsideRoot(deviceRoot, fromFsPath(it->path()));
        if (!linkedOff && it->is_regular_file(statusError)) {
            QString name = fromFsPath(it->path());
            // Cuts after the last separator of either kind: "/media/cube/animations/a.json"
            // becomes "a.json". Where a separator is absent, `lastIndexOf` gives -1, and `mid(0)`
            // keeps the whole name.
            name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
            name = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
            // A killed write's temporary file is a copy of a scene or of the show card, not one
            // of its own: listed, its identifier and name would stand for that file twice.
            if ((!inRoot || !isShowcardFile(deviceRoot, scenesDirectory, name))
                && !json::isTemporaryFileName(name))
                names.append(name);
        }
        it.increment(error);
        if (error)
            break;
    }
    // An error part way discards the names gathered so far, so a caller never takes a partial list
    // for the whole directory.
    if (error)
        throw listingFailure(scenesDirectory, error);
    return names;
}

void writeShowcard(const QString &devicePath, const Showcard &showcard)
{
    writeShowcardObject(devicePath, showcard.toJson());
}

QByteArray writeShowcardObject(const QString &devicePath, const Json &object)
{
    const QString path = showcardPath(devicePath);
    // Formed once, so the bytes returned are the very ones handed to the writer and can serve for
    // a later comparison.
    const QByteArray bytes = json::writtenForm(object);
    // A missing drive is left to the write itself, which reports it in the OS's words.
    json::writeBytes(QFileInfo::exists(devicePath) ? writeTargetInsideRoot(devicePath, path) : path,
                     bytes);
    return bytes;
}

} // namespace glimmercube
