#pragma once

#include "app/common/device_write_gate.h"
#include "app/common/job_runner.h"
#include "app/editor/device_session.h"
#include "core/editor/device_check.h"
#include "core/support/failure.h"

#include <QString>

#include <memory>
#include <type_traits>
#include <utility>

namespace glimmercube {

/// The one way the device screen's writes reach its device: a save, a text edit, an add, a
/// removal, a backup, a restore, a rebuild and the sweep of leftovers all start in write(). It
/// holds the device's pass through the DeviceWriteGate while the write runs, so that no eject
/// starts meanwhile, and on the worker it checks that the device at the path is still the one
/// the screen opened before the write's work is called at all. The work gets the device only
/// from the Writing this hands it, so there is no way to write that skips the check.
class WritePath
{
public:
    /// What a write's work gets on its worker once the device check has let it through.
    class Writing
    {
    public:
        /// The device's root, for the core's writers.
        const QString &root() const { return m_root; }
        /// Throws, as a Failure, the reason for refusing to go on when the device at the path is
        /// no longer the one opened: for writes of many files, before each one. `compare` as for
        /// DeviceSession::deviceCheck.
        void requireSameDevice(ShowcardCompare compare = ShowcardCompare::Here) const;

    private:
        friend class WritePath;
        Writing(QString root, DeviceSession::DeviceCheck here, DeviceSession::DeviceCheck identity)
            : m_root(std::move(root))
            , m_here(std::move(here))
            , m_identity(std::move(identity))
        {
        }

        QString m_root;
        DeviceSession::DeviceCheck m_here;
        DeviceSession::DeviceCheck m_identity;
    };

    WritePath(JobRunner &jobs, DeviceSession &session)
        : m_jobs(jobs)
        , m_session(session)
    {
    }

    /// Runs `work(const Writing &)` on a worker once the device at the session's path has passed
    /// the device check (`compare`: whether it compares the show card's bytes, see
    /// DeviceSession::deviceCheck; a save, which asks the user when they differ, compares
    /// identities only), and hands `apply` on `receiver`'s thread an Answer: the work's value, or
    /// the refusal or failure in the user's words. Nothing is written while the device is being
    /// ejected. `work` may throw.
    template<typename Work, typename Apply>
    void write(QObject *receiver, Work work, Apply apply,
               ShowcardCompare compare = ShowcardCompare::Here)
    {
        using Value = std::invoke_result_t<Work, const Writing &>;
        std::shared_ptr<DeviceWriteGate::Pass> pass =
            DeviceWriteGate::instance().enter(m_session.devicePath());
        m_jobs.run(
            receiver,
            [pass, compare,
             writing = Writing(m_session.devicePath(), m_session.deviceCheck(ShowcardCompare::Here),
                               m_session.deviceCheck(ShowcardCompare::ByWriter)),
             work = std::move(work)]() mutable {
                Answer<Value> answer;
                if (!pass) {
                    answer.failure = beingEjected();
                    return answer;
                }
                answer = answerOf([&] {
                    writing.requireSameDevice(compare);
                    return work(std::as_const(writing));
                });
                // Before the answer travels: once it is told, an eject may start.
                pass->end();
                return answer;
            },
            [this, apply = std::move(apply)](Answer<Value> answer) mutable {
                m_session.written();
                apply(std::move(answer));
            });
    }

private:
    static QString beingEjected();

    JobRunner &m_jobs;
    DeviceSession &m_session;
};

} // namespace glimmercube
