#pragma once

// Scripted stand-ins for the drive lookups, so that the watcher, the manager and the screens can
// be driven one lookup at a time.

#include "core/discovery/drive_finder.h"
#include "core/support/failure.h"

#include <QSemaphore>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace glimmercube::testing {

/// Holds a lookup until the test lets it finish, and tells the test when the lookup is waiting.
struct Gate
{
    QSemaphore entered;
    QSemaphore release;
};

/// One lookup's answer: drive roots (with the volume identifiers of the first ones), or a failure
/// with this text; optionally held by a gate.
struct Step
{
    QStringList drives;
    std::optional<QString> failure;
    std::shared_ptr<Gate> gate;
    QStringList volumeIds;
};

inline Step drives(const QStringList &roots)
{
    return {roots, std::nullopt, nullptr, {}};
}
/// Drive roots whose volumes have these identifiers, in the same order.
inline Step identified(const QStringList &roots, const QStringList &volumeIds)
{
    return {roots, std::nullopt, nullptr, volumeIds};
}
inline Step failing(const QString &text)
{
    return {{}, text, nullptr, {}};
}
inline Step held(const QStringList &roots, std::shared_ptr<Gate> gate)
{
    return {roots, std::nullopt, std::move(gate), {}};
}

/// Answers its steps in turn, one per lookup; the last step repeats once the script runs out. The
/// script can be replaced while lookups run, and every lookup, identity reads included, can be
/// held until the test lets them go.
class ScriptedDriveFinder final : public DriveFinder
{
public:
    explicit ScriptedDriveFinder(QList<Step> steps = {drives({})})
        : m_steps(std::move(steps))
    {
    }

    /// Replaces the script; the next lookup answers its first step.
    void setScript(QList<Step> steps)
    {
        std::lock_guard lock(m_mutex);
        m_steps = std::move(steps);
        m_next = 0;
    }

    /// Lookups and identity reads that start from now on wait until release().
    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_opened.notify_all();
    }
    /// Whether a lookup or an identity read waits in hold() now.
    bool waiting() const
    {
        std::lock_guard lock(m_mutex);
        return m_waiting > 0;
    }

    QStringList findDrives() const override { return rootsOf(findIdentifiedDrives()); }

    QList<FoundDrive> findIdentifiedDrives() const override
    {
        Step step;
        {
            std::unique_lock lock(m_mutex);
            waitWhileHeld(lock);
            step = m_steps.at(std::min<qsizetype>(m_next++, m_steps.size() - 1));
        }
        if (step.gate) {
            step.gate->entered.release();
            step.gate->release.acquire();
        }
        ++m_finished;
        if (step.failure)
            throw Failure::fromSystem(*step.failure);
        return foundIn(step);
    }

    /// The identity of the volume at `root` in the step the next lookup answers; counted as no
    /// lookup.
    DeviceIdentity identityAt(const QString &root) const override
    {
        std::unique_lock lock(m_mutex);
        waitWhileHeld(lock);
        const Step &step = m_steps.at(std::min<qsizetype>(m_next, m_steps.size() - 1));
        if (step.failure)
            return {};
        for (const FoundDrive &drive : foundIn(step)) {
            if (drive.root == root)
                return drive.identity;
        }
        return {};
    }

    int lookups() const
    {
        std::lock_guard lock(m_mutex);
        return int(m_next);
    }
    int finishedLookups() const { return m_finished; }

private:
    static QList<FoundDrive> foundIn(const Step &step)
    {
        QList<FoundDrive> found;
        for (qsizetype i = 0; i < step.drives.size(); ++i)
            found.append({step.drives.at(i), {step.volumeIds.value(i), {}}});
        return found;
    }

    void waitWhileHeld(std::unique_lock<std::mutex> &lock) const
    {
        ++m_waiting;
        m_opened.wait(lock, [this] { return !m_held; });
        --m_waiting;
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_opened;
    QList<Step> m_steps;
    mutable qsizetype m_next = 0;
    bool m_held = false;
    mutable int m_waiting = 0;
    mutable std::atomic<int> m_finished{0};
};

} // namespace glimmercube::testing
