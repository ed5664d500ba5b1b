#pragma once

#include "app/common/job_runner.h"

#include <QString>

#include <functional>
#include <utility>

namespace glimmercube {

/// Where every job of the scene order editor starts that writes to its device (a save, a text
/// edit) or changes the order from what the device answers (a drop). A condition that must hold
/// before any of them touches the device is checked here once, for all of them.
class EditorWrites
{
public:
    explicit EditorWrites(JobRunner &jobs)
        : m_jobs(jobs)
    {
    }

    /// Runs `work` on a worker and hands its value to `apply` on `receiver`'s thread, as
    /// JobRunner::run does.
    template<typename Work, typename Apply> void run(QObject *receiver, Work work, Apply apply)
    {
        m_jobs.run(receiver, std::move(work), std::move(apply));
    }

    /// Tells, on a worker just before it writes, whether the device at the editor's path is still
    /// the one the editor opened: an empty string when it is, else the reason the write is refused.
    using DeviceCheck = std::function<QString()>;
    /// A copy that may be called on any thread, after the editor has gone too.
    DeviceCheck deviceCheck() const { return m_deviceCheck; }
    void setDeviceCheck(DeviceCheck check) { m_deviceCheck = std::move(check); }

private:
    JobRunner &m_jobs;
    DeviceCheck m_deviceCheck = [] { return QString(); };
};

} // namespace glimmercube
