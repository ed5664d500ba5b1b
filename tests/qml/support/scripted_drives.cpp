/*
 * Builds one script from the roots, volume identifiers and failure text that tests set, and gives
 * it to a finder shared with the device manager. Each setter rebuilds the whole script. A failure
 * text hides the roots without losing them, so clearing it brings them back.
 */
#include "support/scripted_drives.h"

#include "core/discovery/device_manager.h"
#include "shared/scripted_drive_finder.h"

namespace glimmercube {

using testing::ScriptedDriveFinder;

// A finder exists from the start, so the other methods can use it before install().
ScriptedDrives::ScriptedDrives(QObject *parent)
    : QObject(parent)
    , m_finder(std::make_shared<ScriptedDriveFinder>())
{
}

ScriptedDrives::~ScriptedDrives()
{
    release();
}

void ScriptedDrives::install()
{
    // Held lookups must go before the finder is replaced, since release() then reaches only the
    // new one.
    release();
    m_finder = std::make_shared<ScriptedDriveFinder>();
    m_roots.clear();
    m_volumeIds.clear();
    m_failure.clear();
    DeviceManager::instance().setDriveFinder(m_finder);
}

void ScriptedDrives::uninstall()
{
    release();
    DeviceManager::instance().setDriveFinder(nullptr);
}

void ScriptedDrives::setRoots(const QStringList &roots)
{
    setIdentifiedRoots(roots, {});
}

void ScriptedDrives::setIdentifiedRoots(const QStringList &roots, const QStringList &volumeIds)
{
    m_roots = roots;
    m_volumeIds = volumeIds;
    script();
}

void ScriptedDrives::setFailure(const QString &description)
{
    m_failure = description;
    script();
}

void ScriptedDrives::script()
{
    m_finder->setScript({m_failure.isEmpty() ? testing::identified(m_roots, m_volumeIds)
                                             : testing::failing(m_failure)});
}

void ScriptedDrives::hold()
{
    m_finder->hold();
}

void ScriptedDrives::release()
{
    m_finder->release();
}

int ScriptedDrives::lookups() const
{
    return m_finder->lookups();
}

} // namespace glimmercube
