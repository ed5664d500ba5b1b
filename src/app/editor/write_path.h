#pragma once

#include "app/common/device_write_gate.h"
#include "app/common/job_runner.h"
#include "app/editor/device_session.h"
#include "core/editor/device_check.h"
#include "core/support/failure.h"
#include "core/transfer/leftovers.h"

#include <QString>

#include <memory>
#include <type_traits>
#include <utility>

namespace glimmercube {

/// The one way the device screen's writes reach its device: a save, a text edit, an add, a
/// removal, a backup, a restore and a rebuild all start here. It holds the device's pass through
/// the DeviceWriteGate while the write runs, so that no eject starts meanwhile, and on the
/// worker it checks that the device at the path is still the one the screen opened before the
/// write's work is called at all. The work gets the device only from the Writing this hands it,
/// so there is no way to write that skips the check. Every write to the device first sweeps the
/// leftover temporary files of killed writes (sweepLeftoverTemporaries), so that none outlives
/// the next write of the screen.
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
    /// identities only) and its leftover temporary files are swept, and hands `apply` on
    /// `receiver`'s thread an Answer: the work's value, or the refusal or failure in the user's
    /// words. Nothing is written while the device is being ejected. `work` may throw.
    template<typename Work, typename Apply>
    void write(QObject *receiver, Work work, Apply apply,
               ShowcardCompare compare = ShowcardCompare::Here)
    {
        run(receiver, std::move(work), std::move(apply), compare, true);
    }

    /// `write` for work that only reads the device and writes elsewhere (a backup onto the
    /// computer): the device is checked and kept from being ejected, and nothing is swept on it.
    template<typename Work, typename Apply>
    void writeOffDevice(QObject *receiver, Work work, Apply apply)
    {
        run(receiver, std::move(work), std::move(apply), ShowcardCompare::Here, false);
    }

    /// A write of nothing but the sweep, as the screen opens.
    void sweep(QObject *receiver)
    {
        write(
            receiver, [](const Writing &) { return true; }, [](const Answer<bool> &) {});
    }

private:
    template<typename Work, typename Apply>
    void run(QObject *receiver, Work work, Apply apply, ShowcardCompare compare, bool sweeps)
    {
        using Value = std::invoke_result_t<Work, const Writing &>;
        // The answer, and whether the sweep removed anything.
        using Outcome = std::pair<Answer<Value>, bool>;
        std::shared_ptr<DeviceWriteGate::Pass> pass =
            DeviceWriteGate::instance().enter(m_session.devicePath());
        m_jobs.run(
            receiver,
            [pass, compare, sweeps,
             writing = Writing(m_session.devicePath(), m_session.deviceCheck(ShowcardCompare::Here),
                               m_session.deviceCheck(ShowcardCompare::ByWriter)),
             work = std::move(work)]() mutable {
                Outcome outcome{{}, false};
                if (!pass) {
                    outcome.first.failure = beingEjected();
                    return outcome;
                }
                outcome.first = answerOf([&] {
                    writing.requireSameDevice(compare);
                    if (sweeps)
                        outcome.second =
                            !sweepLeftoverTemporaries(writing.root()).removed.isEmpty();
                    return work(std::as_const(writing));
                });
                // Before the answer travels: once it is told, an eject may start.
                pass->end();
                return outcome;
            },
            [this, apply = std::move(apply)](Outcome outcome) mutable {
                m_session.written();
                // The swept files counted in the usage figures.
                if (outcome.second)
                    m_session.rescan();
                apply(std::move(outcome.first));
            });
    }

    static QString beingEjected();

    JobRunner &m_jobs;
    DeviceSession &m_session;
};

} // namespace glimmercube
