#pragma once

#include "core/files/json_file.h"

#include <QString>
#include <QStringList>

namespace glimmercube {

/// The parsed show card (`showcard.json` at the drive root): the scenes directory, the order of
/// the scenes, and every other member as it was read, so a rewrite keeps the device's settings.
struct Showcard
{
    QString scenes = QStringLiteral("animations");
    QStringList order;
    /// Members other than "scenes" and "order", in the order they were read.
    Json otherMembers = Json::object();

    /// The show card held by a decoded JSON object: absent or null "scenes" is "animations",
    /// absent or null "order" is empty, non-string order items become their JSON text.
    /// Throws Failure when the value is not an object, "scenes" is not a string or "order" not an array.
    static Showcard fromJson(const Json &object);

    /// "scenes", then "order" (the texts of `order`), then the other members as read. Never fails.
    Json toJson() const;

    /// `toJson` with "order" holding `orderEntries` (a JSON array) as given. Never fails.
    Json toJson(const Json &orderEntries) const;

    bool operator==(const Showcard &other) const = default;
};

enum class ShowcardOutcome { NoShowcard, NoScenesDirectory, Found };

/// What the show-card lookup found. `showcard`, `entries` and `bytes` are filled for
/// NoScenesDirectory and Found; `scenesDirectory` (drive root + "/" + scenes) only for Found.
struct ShowcardLookup
{
    ShowcardOutcome outcome = ShowcardOutcome::NoShowcard;
    Showcard showcard;
    /// The order's entries as read, of any JSON type (an empty array when "order" is absent).
    Json entries = Json::array();
    QString scenesDirectory;
    /// The show card's bytes as read.
    QByteArray bytes;
};

/// The show-card file of a device: drive root + "/showcard.json".
QString showcardPath(const QString &devicePath);

/// True when something other than a directory stands at the show-card path (a regular file, or a
/// special file that reading will refuse), itself or through a link that stays on the drive.
/// Never fails.
bool showcardFileExists(const QString &devicePath);

/// Looks up the show card and its scenes directory. A show card linked from off the drive counts
/// as none; a "scenes" value that could leave the drive (a ".." component, an absolute path, a
/// drive letter, a link) counts as no scenes directory.
/// Throws Failure when the show card cannot be read or parsed.
ShowcardLookup lookupShowcard(const QString &devicePath);

/// Whether `directory` is the drive root `devicePath` itself, however it is spelled ("scenes"
/// being "", "." or "./"; a link to the root). Never fails.
bool isDriveRoot(const QString &devicePath, const QString &directory);

/// Whether `fileName` in `directory` is the device's show card, which is never a scene file:
/// `directory` is the drive root and the name is "showcard.json" in any case, as FAT finds it.
/// Never fails.
bool isShowcardFile(const QString &devicePath, const QString &directory, const QString &fileName);

/// The names of the regular files (after links) directly in `scenesDirectory`, in the order the
/// file system lists them, less the guarded writer's temporary files (`json::isTemporaryFileName`);
/// with a `deviceRoot`, links that lead off it are left out, and so is the show card where the
/// scenes directory is the drive root (`isShowcardFile`).
/// Throws Failure with the OS's words when the directory cannot be listed.
QStringList listScenesDirectory(const QString &scenesDirectory,
                                const QString &deviceRoot = QString());

/// Replaces the device's show card with the written form of `showcard`. A show card that is a
/// link staying on the drive is written at the link's target and the link stays; a link that
/// leads off the drive is refused. A failed write leaves the old file whole. Throws Failure.
void writeShowcard(const QString &devicePath, const Showcard &showcard);

/// `writeShowcard` of `object` (a show card built by `Showcard::toJson`); returns the bytes
/// written. Throws Failure.
QByteArray writeShowcardObject(const QString &devicePath, const Json &object);

} // namespace glimmercube
