/*
 * Lets a test decide what drive lookups return, when they return and whether they fail.
 * ScriptedDrives writes the script and ScriptedDriveFinder reads it, both through one shared
 * ScriptedDriveState. The shared pointer keeps that state valid for a finder that outlives the
 * ScriptedDrives object.
 */
#include "support/scripted_drives.h"

#include "core/discovery/device_manager.h"
#include "core/discovery/drive_finder.h"
#include "core/support/failure.h"

#include <condition_variable>
#include <mutex>

namespace glimmercube {

// The mutex guards every plain field; `opened` is notified after `held` turns false.
struct ScriptedDriveState
{
    std::mutex mutex;
    std::condition_variable opened;
    QStringList roots;
    QString failure;
    bool held = false;
    int lookups = 0;
};

namespace {

class ScriptedDriveFinder final : public DriveFinder
{
public:
    explicit ScriptedDriveFinder(std::shared_ptr<ScriptedDriveState> state)
        : m_state(std::move(state))
    {
    }

    QStringList findDrives() const override
    {
        std::unique_lock lock(m_state->mutex);
        // Waiting gives up the mutex, so the script can still be changed while a lookup is held.
        // The lookup reads it only after the gate opens, and is counted only then, even if it goes
        // on to throw.
        m_state->opened.wait(lock, [this] { return !m_state->held; });
        ++m_state->lookups;
        if (!m_state->failure.isEmpty())
            throw Failure::fromSystem(m_state->failure);
        return m_state->roots;
    }

private:
    std::shared_ptr<ScriptedDriveState> m_state;
};

} // namespace

ScriptedDrives::ScriptedDrives(QObject *parent)
    : QObject(parent)
    , m_state(std::make_shared<ScriptedDriveState>())
{
}

ScriptedDrives::~ScriptedDrives()
{
    // Without this, a lookup blocked at the gate could wait forever, as no one would be left to
    // open it.
    release();
}

void ScriptedDrives::install()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->roots.clear();
        m_state->failure.clear();
        m_state->held = false;
        m_state->lookups = 0;
    }
    m_state->opened.notify_all();
    DeviceManager::instance().setDriveFinder(std::make_shared<ScriptedDriveFinder>(m_state));
}

void ScriptedDrives::uninstall()
{
    release();
    DeviceManager::instance().setDriveFinder(nullptr);
}

void ScriptedDrives::setRoots(const QStringList &roots)
{
    std::lock_guard lock(m_state->mutex);
    m_state->roots = roots;
}

void ScriptedDrives::setFailure(const QString &description)
{
    std::lock_guard lock(m_state->mutex);
    m_state->failure = description;
}

void ScriptedDrives::hold()
{
    std::lock_guard lock(m_state->mutex);
    m_state->held = true;
}

void ScriptedDrives::release()
{
    {
        std::lock_guard lock(m_state->mutex);
        // Cleared under the mutex so that a lookup between testing `held` and going to sleep
        // cannot miss the notification.
        m_state->held = false;
    }
    m_state->opened.notify_all();
}

int ScriptedDrives::lookups() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->lookups;
}

} // namespace glimmercube
