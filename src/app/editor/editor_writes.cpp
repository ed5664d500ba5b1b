/*
 * Builds self-contained checks that compare the device now at the path with the one setOpened
 * recorded, and lets requireSameDevice turn a refusal into a thrown Failure.
 */
#include "app/editor/editor_writes.h"

#include "core/discovery/drive_finder.h"
#include "core/support/failure.h"

namespace glimmercube {

EditorWrites::EditorWrites(JobRunner &jobs, LoadedShowcard loadedShowcard)
    : m_jobs(jobs)
    , m_loadedShowcard(std::move(loadedShowcard))
{
}

void EditorWrites::setOpened(const QString &root, const DeviceIdentity &identity,
                             std::shared_ptr<const DriveFinder> finder)
{
    m_root = root;
    m_identity = identity;
    m_finder = std::move(finder);
}

EditorWrites::DeviceCheck EditorWrites::check(ShowcardCompare compare) const
{
    if (!m_identity.isKnown() || !m_finder)
        return [] { return QString(); };
    // The show card's bytes are taken when the check is made, not when it runs; ByWriter passes
    // none.
    OpenedDevice opened{m_root, m_identity,
                        compare == ShowcardCompare::Here ? m_loadedShowcard() : std::nullopt};
    // Captures copies, so a later setOpened changes no check already handed out.
    return [opened = std::move(opened), finder = m_finder, compare] {
        return sameDeviceRefusal(opened, readDeviceIdentity(opened.root, finder), compare);
    };
}

void requireSameDevice(const EditorWrites::DeviceCheck &check)
{
    if (const QString refusal = check(); !refusal.isEmpty())
        throw Failure::stated(refusal);
}

} // namespace glimmercube
