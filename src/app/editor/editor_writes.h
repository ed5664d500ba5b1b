#pragma once

#include "app/common/job_runner.h"
#include "core/editor/device_check.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace glimmercube {

class DriveFinder;

/// Where every job of the scene order editor starts that writes to its device (a save, a text
/// edit) or changes the order from what the device answers (a drop). A condition that must hold
/// before any of them touches the device is checked here once, for all of them: that the device
/// at the editor's path is still the one it opened.
class EditorWrites
{
public:
    /// The show card's bytes as the editor holds them now; asked on the editor's thread.
    using LoadedShowcard = std::function<std::optional<QByteArray>()>;

    EditorWrites(JobRunner &jobs, LoadedShowcard loadedShowcard);

    /// Runs `work` on a worker and hands its value to `apply` on `receiver`'s thread, as
    /// JobRunner::run does.
    template<typename Work, typename Apply> void run(QObject *receiver, Work work, Apply apply)
    {
        m_jobs.run(receiver, std::move(work), std::move(apply));
    }

    /// The device the editor opened: its root, and its identity as read when it loaded, through
    /// `finder` (the one its writes read the identity through again). Set once per device.
    void setOpened(const QString &root, const DeviceIdentity &identity,
                   std::shared_ptr<const DriveFinder> finder);

    /// Tells, on a worker just before it writes, whether the device at the editor's path is still
    /// the one the editor opened: an empty string when it is, else the reason the write is refused.
    /// It reads the identity at the path anew and, where identities cannot tell two devices
    /// apart, compares the show card's bytes with those the editor holds (sameDeviceRefusal).
    /// Nothing is refused while no identity was read at opening.
    using DeviceCheck = std::function<QString()>;
    /// Take it on the editor's thread; the copy may be called on any thread, after the editor has
    /// gone too.
    DeviceCheck deviceCheck() const { return check(ShowcardCompare::Here); }
    /// The check for a write that compares the show card's bytes itself (a save, which asks the
    /// user when they differ): identities only.
    DeviceCheck identityCheck() const { return check(ShowcardCompare::ByWriter); }

private:
    DeviceCheck check(ShowcardCompare compare) const;

    JobRunner &m_jobs;
    LoadedShowcard m_loadedShowcard;
    QString m_root;
    DeviceIdentity m_identity;
    std::shared_ptr<const DriveFinder> m_finder;
};

/// Throws, as a Failure, the reason `check` gives for refusing a write, so that the write it guards
/// does not happen; returns when the device is the one opened.
void requireSameDevice(const EditorWrites::DeviceCheck &check);

} // namespace glimmercube
