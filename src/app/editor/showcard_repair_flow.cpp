/*
 * Rebuilds the order of a damaged show card on a worker and holds the result until clearRebuilt().
 * Both ways to begin go through start(), whose job ends in a failure, in a question about the
 * scenes folder, or in an order handed to m_openOrder. While a rebuilt order is held, no further
 * rebuild starts. saveJob later writes that order as edited; it takes what it needs as arguments
 * and touches no member.
 */
#include "app/editor/showcard_repair_flow.h"

#include "app/editor/editor_jobs.h"
#include "core/content/showcard.h"
#include "core/content/showcard_repair.h"
#include "core/files/json_file.h"
#include "core/support/failure.h"

#include <QFileInfo>

#include <exception>

namespace glimmercube {

namespace {

// Read failure first, then candidates, and the rest only when both are empty: an exception late in
// the job leaves rebuilt filled beside a failure.
struct RebuildAnswer
{
    /// The failure's description; nothing when the order was rebuilt or a folder is to be chosen.
    std::optional<QString> failure;
    /// No scenes folder can be told: these are the ones to choose from.
    std::optional<QStringList> candidates;
    ShowcardRepairFlow::Rebuilt rebuilt;
    SceneOrder order;
    QStringList files;
};

// Examines the show card first and rebuilds only when that finds it damaged and its scenes folder
// known, so the early returns leave the device unwritten.
RebuildAnswer rebuildJob(const QString &devicePath, const std::optional<QString> &scenes,
                         const EditorWrites::DeviceCheck &deviceCheck)
{
    RebuildAnswer answer;
    try {
        const ShowcardRecovery recovery = recoverShowcard(devicePath, scenes);
        // The show card may have changed since the damage was shown, and one that is no longer
        // damaged must not be replaced.
        if (recovery.diagnosis.health != ShowcardHealth::Damaged) {
            answer.failure = QStringLiteral("showcard.json is no longer damaged");
            return answer;
        }
        if (recovery.scenesSource == ScenesSource::Unknown) {
            // The job ends here with the question; the chosen folder comes back through
            // rebuildWith(), which runs the whole job again.
            answer.candidates = scenesDirectoryCandidates(devicePath);
            return answer;
        }
        // The kept copy is the first write.
        if (const QString refused = deviceCheck(); !refused.isEmpty()) {
            answer.failure = refused;
            return answer;
        }
        const ShowcardRebuild rebuild = rebuildShowcard(devicePath, scenes);
        // From here on the rebuild's own recovery is used, not the earlier one, as the device may
        // have changed between the two.
        const ShowcardRecovery &done = rebuild.recovery;
        ShowcardLookup lookup;
        // Puts the rebuilt show card into the form of an ordinary successful lookup, while bytes
        // stay those the diagnosis read.
        lookup.outcome = ShowcardOutcome::Found;
        lookup.showcard = Showcard::fromJson(done.showcard);
        lookup.entries = done.showcard.at("order");
        lookup.scenesDirectory = done.scenesDirectory;
        lookup.bytes = done.diagnosis.bytes;
        answer.rebuilt = {done.showcard, done.diagnosis.bytes, rebuild.keptCopy, std::move(lookup)};
        // Listed before the order is made, because the entries find their files in this list.
        answer.files = listScenesDirectory(done.scenesDirectory, devicePath);
        answer.order = sceneOrderOf(done.showcard.at("order"), answer.files);
    } catch (...) {
        answer.failure = describeFailure(std::current_exception());
    }
    return answer;
}

} // namespace

ShowcardRepairFlow::ShowcardRepairFlow(EditorWrites &writes, OpenOrder openOrder, QObject *parent)
    : QObject(parent)
    , m_writes(writes)
    , m_openOrder(std::move(openOrder))
{
}

// Gives the file name without its folder, or an empty string when no rebuilt order is held.
QString ShowcardRepairFlow::keptCopy() const
{
    return m_rebuilt ? QFileInfo(m_rebuilt->keptCopy).fileName() : QString();
}

std::optional<ShowcardLookup> ShowcardRepairFlow::lookup() const
{
    if (!m_rebuilt)
        return std::nullopt;
    return m_rebuilt->lookup;
}

void ShowcardRepairFlow::setDamage(const QString &damage, bool rebuildable)
{
    if (damage == m_damage && rebuildable == m_rebuildable)
        return;
    // Both values are set before the one signal, so a receiver never sees a new damage text with
    // the old rebuildable.
    m_damage = damage;
    m_rebuildable = rebuildable;
    emit changed();
}

void ShowcardRepairFlow::clearRebuilt()
{
    if (!m_rebuilt)
        return;
    // This also lets start() run again.
    m_rebuilt.reset();
    emit changed();
}

void ShowcardRepairFlow::rebuild()
{
    start(std::nullopt);
}

void ShowcardRepairFlow::rebuildWith(const QString &scenes)
{
    start(scenes);
}

void ShowcardRepairFlow::start(const std::optional<QString> &scenes)
{
    // A held rebuilt order blocks another rebuild, which would replace the rows opened from it.
    if (m_rebuilding || m_rebuilt || m_devicePath.isEmpty())
        return;
    m_rebuilding = true;
    emit changed();
    m_writes.run(
        this,
        [path = m_devicePath, scenes, check = m_writes.deviceCheck()] {
            return rebuildJob(path, scenes, check);
        },
        [this](RebuildAnswer answer) {
            // Cleared before any signal, so a receiver of scenesDirectoryRequested can call
            // rebuildWith() at once without being refused.
            m_rebuilding = false;
            if (answer.failure) {
                emit changed();
                emit failed(QStringLiteral("Failed to rebuild the scene order: ")
                            + *answer.failure);
                return;
            }
            if (answer.candidates) {
                emit changed();
                emit scenesDirectoryRequested(*answer.candidates);
                return;
            }
            // Set before m_openOrder runs, because the editor's hasChanges() relies on rebuilt()
            // to count even an order without rows as unsaved.
            m_rebuilt = std::move(answer.rebuilt);
            emit changed();
            m_openOrder(answer.order, answer.files);
        });
}

editorjobs::SaveAnswer ShowcardRepairFlow::saveJob(const QString &devicePath, Json showcard,
                                                   const QByteArray &damagedBytes,
                                                   const SceneOrder &order,
                                                   const EditorWrites::DeviceCheck &deviceCheck)
{
    editorjobs::SaveAnswer answer;
    try {
        // Made an array explicitly: with no entries it is written as [], where a default Json
        // value would be null.
        Json entries = Json::array();
        for (const OrderEntry &entry : order)
            entries.push_back(entry.value);
        // Replaces the order alone; the other keys of the rebuilt show card stay. showcard is this
        // job's own copy.
        showcard["order"] = std::move(entries);
        // Asked last, directly before the write, so that little time is left for the device to be
        // exchanged.
        if (const QString refused = deviceCheck(); !refused.isEmpty()) {
            answer.failure = refused;
            return answer;
        }
        writeRebuiltShowcard(devicePath, showcard, damagedBytes);
        // Read back from the device, so written holds the bytes of the file itself and not a
        // second serialisation.
        answer.written = json::readBytes(showcardPath(devicePath));
    } catch (...) {
        answer.failure = describeFailure(std::current_exception());
    }
    return answer;
}

} // namespace glimmercube
