#pragma once

// Scripted stand-ins for the drive lookups, so the watcher and the manager can be driven one
// poll at a time.

#include "core/discovery/drive_finder.h"
#include "core/support/failure.h"

#include <QMutex>
#include <QSemaphore>
#include <QStringList>

#include <atomic>
#include <memory>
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

/// Answers its steps in turn, one per lookup; the last step repeats once the script runs out.
class ScriptedDriveFinder final : public DriveFinder
{
public:
    explicit ScriptedDriveFinder(QList<Step> steps)
        : m_steps(std::move(steps))
    {
    }

    QStringList findDrives() const override { return rootsOf(findIdentifiedDrives()); }

    QList<FoundDrive> findIdentifiedDrives() const override
    {
        Step step;
        {
            QMutexLocker lock(&m_mutex);
            step = m_steps.at(std::min<qsizetype>(m_next++, m_steps.size() - 1));
        }
        if (step.gate) {
            step.gate->entered.release();
            step.gate->release.acquire();
        }
        ++m_finished;
        if (step.failure)
            throw Failure::fromSystem(*step.failure);
        QList<FoundDrive> found;
        for (qsizetype i = 0; i < step.drives.size(); ++i)
            found.append({step.drives.at(i), {step.volumeIds.value(i), {}}});
        return found;
    }

    int lookups() const
    {
        QMutexLocker lock(&m_mutex);
        return int(m_next);
    }
    int finishedLookups() const { return m_finished; }

private:
    mutable QMutex m_mutex;
    QList<Step> m_steps;
    mutable qsizetype m_next = 0;
    mutable std::atomic<int> m_finished{0};
};

} // namespace glimmercube::testing
