/*
 * Rebuilds a damaged showcard.json on the device and opens the resulting order for editing. The
 * damage shown comes from the session's listings, while the rebuild is a job on the write path
 * that examines the device afresh. That job ends with a rebuilt order or with folders to choose
 * from, and a choice runs it again from the start. The rebuilt state is held until the order
 * editing drops it, and no other rebuild starts before that.
 */
#include "app/editor/showcard_repair_flow.h"

#include "app/editor/device_session.h"
#include "app/editor/editor_access.h"
#include "app/editor/editor_jobs.h"
#include "app/editor/order_editing.h"
#include "app/editor/write_path.h"
#include "core/content/showcard_repair.h"
#include "core/support/failure.h"

#include <QFileInfo>

namespace glimmercube {

namespace {

// Either candidates is set and the other fields stay empty, or it is unset and both others are
// filled.
struct RebuildAnswer
{
    /// No scenes folder can be told: these are the ones to choose from.
    std::optional<QStringList> candidates;
    ShowcardRepairFlow::Rebuilt rebuilt;
    RebuiltOrder opened;
};

RebuildAnswer rebuildJob(const QString &devicePath, const std::optional<QString> &scenes)
{
    RebuildAnswer answer;
    const ShowcardRecovery recovery = recoverShowcard(devicePath, scenes);
    // The listing that offered the repair may be older than the file, so the damage is checked
    // again before anything is rebuilt.
    if (recovery.diagnosis.health != ShowcardHealth::Damaged)
        throw Failure::stated(QStringLiteral("showcard.json is no longer damaged"));
    if (recovery.scenesSource == ScenesSource::Unknown) {
        answer.candidates = scenesDirectoryCandidates(devicePath);
        return answer;
    }
    const ShowcardRebuild rebuild = rebuildShowcard(devicePath, scenes);
    // From here on the rebuild's own recovery counts, not the earlier look, so what is reported
    // matches what was rebuilt.
    const ShowcardRecovery &done = rebuild.recovery;
    answer.rebuilt = {done.showcard, done.diagnosis.bytes, rebuild.keptCopy};
    answer.opened = rebuiltOrder(devicePath, done);
    return answer;
}

} // namespace

ShowcardRepairFlow::ShowcardRepairFlow(WritePath &writes, DeviceSession &session,
                                       OrderEditing &order, const EditorAccess &access,
                                       QObject *parent)
    : QObject(parent)
    , m_writes(writes)
    , m_session(session)
    , m_order(order)
    , m_access(access)
{
    connect(&session, &DeviceSession::listed, this, &ShowcardRepairFlow::applyListed);
    connect(&order, &OrderEditing::rebuiltDropped, this, &ShowcardRepairFlow::clearRebuilt);
}

// Only the file name, without its folder; empty while nothing is rebuilt.
QString ShowcardRepairFlow::keptCopy() const
{
    return m_rebuilt ? QFileInfo(m_rebuilt->keptCopy).fileName() : QString();
}

void ShowcardRepairFlow::applyListed(const editorjobs::Listings &listings)
{
    if (listings.showcardDamage == m_damage && listings.showcardRebuildable == m_rebuildable)
        return;
    m_damage = listings.showcardDamage;
    m_rebuildable = listings.showcardRebuildable;
    emit changed();
}

// Also takes the rebuilt lookup back from the session. A second call finds nothing held and emits
// nothing.
void ShowcardRepairFlow::clearRebuilt()
{
    if (!m_rebuilt)
        return;
    m_rebuilt.reset();
    m_session.setRebuiltLookup(std::nullopt);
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

// Emits without comparing values; the editor hears changed and copies the flag to the access
// object.
void ShowcardRepairFlow::setRebuilding(bool rebuilding)
{
    m_rebuilding = rebuilding;
    emit changed();
}

void ShowcardRepairFlow::start(const std::optional<QString> &scenes)
{
    if (!m_access.canRepair() || m_rebuilt)
        return;
    setRebuilding(true);
    // The kept copy is the first write.
    m_writes.write(
        this,
        [scenes](const WritePath::Writing &writing) { return rebuildJob(writing.root(), scenes); },
        [this](Answer<RebuildAnswer> answer) {
            if (!answer.value) {
                setRebuilding(false);
                emit failed(QStringLiteral("Failed to rebuild the scene order: ") + answer.failure);
                return;
            }
            if (answer.value->candidates) {
                // Lowered before the question, so the flag is no longer up when rebuildWith comes
                // back through canRepair().
                setRebuilding(false);
                emit scenesDirectoryRequested(*answer.value->candidates);
                return;
            }
            // Set before the flag falls, so whoever hears changed finds the rebuilt state in
            // place. The session gets the lookup before the order that goes with it is opened.
            m_rebuilt = std::move(answer.value->rebuilt);
            m_session.setRebuiltLookup(answer.value->opened.lookup);
            setRebuilding(false);
            m_order.openRebuilt(answer.value->opened.order);
            // The scenes directory is now known: the available list and the labels follow from it.
            m_session.rescan();
        });
}

} // namespace glimmercube
