#pragma once

#include "app/common/job_runner.h"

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

private:
    JobRunner &m_jobs;
};

} // namespace glimmercube
