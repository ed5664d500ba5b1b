#pragma once

#include "core/content/scene_order.h"
#include "core/content/showcard.h"
#include "core/content/showcard_damage.h"
#include "core/files/json_file.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace glimmercube {

/// Where a rebuilt show card's scenes directory comes from.
enum class ScenesSource {
    DamagedText, ///< named in the damaged show card, and a directory on the drive
    Animations, ///< "animations", a directory on the drive
    Chosen, ///< chosen by the user
    Unknown, ///< none of these: the user is to choose one
};

/// Where a rebuilt show card's order comes from.
enum class OrderSource {
    DamagedText, ///< the entries read whole from the damaged show card, as read
    SceneFiles, ///< one entry for every ".json" file of the scenes directory, sorted by file name
};

/// What can be rebuilt of a device's damaged show card.
struct ShowcardRecovery
{
    /// The show card's state; unless it is Damaged, nothing below is filled.
    ShowcardDiagnosis diagnosis;
    /// The rebuilt show card: "scenes", "order", then the other members of the damaged text that
    /// were read whole, as read. Without "scenes" while the scenes directory is Unknown.
    Json showcard = Json::object();
    ScenesSource scenesSource = ScenesSource::Unknown;
    OrderSource orderSource = OrderSource::SceneFiles;
    /// Drive root + "/" + scenes; empty while Unknown.
    QString scenesDirectory;
};

/// What can be rebuilt of the device's show card when it is damaged. The scenes directory is
/// `scenes` when given, else the one the damaged text names if it is a directory that stays on the
/// drive, else "animations" if it is one, else Unknown. The order is the entries read whole from
/// the damaged text (a list cut short keeps its complete entries) or, when none can be read, the
/// entry that names each ".json" file of the scenes directory alone, sorted by file name. Reads
/// the show card once; writes nothing. Throws Failure when `scenes` is no directory on the drive
/// (see `chosenScenesDirectory`) or the scenes directory cannot be listed for the order.
ShowcardRecovery recoverShowcard(const QString &devicePath,
                                 const std::optional<QString> &scenes = std::nullopt);

/// The path of scenes directory `scenes`, a name relative to the drive root as the show card holds
/// it ("" is the root itself). Throws Failure in words for people when it could leave the drive
/// or is no directory there.
QString chosenScenesDirectory(const QString &devicePath, const QString &scenes);

/// The folders directly in the drive root that could hold a rebuilt show card's scenes, by name
/// as the show card would hold them, sorted: hidden ones and links that leave the drive are left
/// out. Writes nothing. Throws Failure when the root cannot be listed.
QStringList scenesDirectoryCandidates(const QString &devicePath);

/// Where the damaged show card is kept: drive root + "/showcard.damaged.json", or else
/// "showcard.damaged (2).json", "(3)" and so on, the first name that nothing in the drive root
/// takes, compared ignoring case as FAT does. Writes nothing. Throws Failure when the root
/// cannot be listed.
QString damagedCopyPath(const QString &devicePath);

/// What `rebuildShowcard` did.
struct ShowcardRebuild
{
    ShowcardRecovery recovery;
    /// The copy of the damaged show card; empty when nothing was written.
    QString keptCopy;
};

/// `recoverShowcard`, then, for a damaged show card whose scenes directory is known, keeps its
/// bytes, byte for byte, at `damagedCopyPath` through the guarded writer. Writes nothing else,
/// and nothing at all for a show card that is not damaged or while the scenes directory is
/// Unknown. Throws Failure as `recoverShowcard` does, and when the copy cannot be written.
ShowcardRebuild rebuildShowcard(const QString &devicePath,
                                const std::optional<QString> &scenes = std::nullopt);

/// A rebuilt show card as the editor opens it: the order of its entries, the scenes directory's
/// listing whose files they name, and what the device's scans take for its show card until it is
/// saved.
struct RebuiltOrder
{
    SceneOrder order;
    QStringList files;
    ShowcardLookup lookup;
};

/// The rebuilt order of `recovery`, a recovery of the show card of `devicePath` whose scenes
/// directory is known. Reads the scenes directory's listing; writes nothing. Throws Failure when
/// the listing cannot be read.
RebuiltOrder rebuiltOrder(const QString &devicePath, const ShowcardRecovery &recovery);

/// Writes the rebuilt `showcard` with the entries of `order` as its "order" in place of the
/// damaged show card whose bytes are `damagedBytes`, as writeRebuiltShowcard does; returns the
/// show card's bytes as written. Throws Failure as writeRebuiltShowcard does.
QByteArray saveRebuiltShowcard(const QString &devicePath, Json showcard, const SceneOrder &order,
                               const QByteArray &damagedBytes);

/// Replaces the damaged show card with `showcard` (a rebuilt one, with the order the user made)
/// in the written form, unless the device's show card no longer holds `damagedBytes`. Throws
/// Failure when it does not, when `showcard` names no scenes directory, or when the read or the
/// write fails; nothing is written then.
void writeRebuiltShowcard(const QString &devicePath, const Json &showcard,
                          const QByteArray &damagedBytes);

} // namespace glimmercube
